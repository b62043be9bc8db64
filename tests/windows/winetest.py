"""What the Windows tests under Wine share: an X display, a Wine prefix of each test's own, the
program's windows found by their titles, screen pixels, and mouse and keys sent through XTEST.

Every wait here has a deadline; a test that waits longer fails. Nothing here touches the user's
own Wine (~/.wine) or files: prefixes and game folders live in temporary folders, and only the
processes a test started are ended (its Xvfb by SIGTERM, its prefix's processes through
`wineserver -k` with that prefix).
"""

import contextlib
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

try:
    from Xlib import X, XK, Xatom, display, error
    from Xlib.ext import xtest
except ImportError:  # pragma: no cover - reported by require_tools()
    display = None

# The exit code CTest takes for "skipped" (SKIP_RETURN_CODE).
SKIP = 77

# Wine's own noise off (also its note on a missing 32-bit Wine), and no Mono or Gecko
# installer asking to download anything.
WINEDEBUG = "-all"
WINEDLLOVERRIDES = "mscoree,mshtml="

POLL = 0.02


class Skip(Exception):
    """A tool the test needs is missing: the test is skipped, not failed."""


class Hang(Exception):
    """A step took longer than its deadline."""


class Stopped(BaseException):
    """The test was told to stop (SIGTERM, SIGHUP): no further case runs."""


def log(*parts):
    print("[%6.2f]" % (time.monotonic() - _START), *parts, file=sys.stderr, flush=True)


_START = time.monotonic()


def require_tools(*programs):
    if display is None:
        raise Skip("python3-xlib is missing (apt-get install python3-xlib), for this python: "
                   + sys.executable)
    for program in programs:
        if shutil.which(program) is None:
            raise Skip("%s not found (apt-get install wine wine64 fonts-wine xvfb)" % program)


def wait_for(what, condition, timeout, interval=POLL):
    """Polls condition() until it returns something true, which is returned; Hang after timeout
    seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Hang("%s: not within %.1f s" % (what, timeout))
        time.sleep(interval)


@contextlib.contextmanager
def watchdog(seconds, what):
    """Interrupts whatever runs (also a blocking X request) after seconds with Hang."""

    def expire(signum, frame):
        raise Hang("%s: still running after %d s" % (what, seconds))

    previous = signal.signal(signal.SIGALRM, expire)
    signal.alarm(seconds)
    try:
        yield
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


def run(command, timeout, env=None, cwd=None, check=True):
    """Runs a command to its end within timeout seconds and returns its CompletedProcess."""
    result = subprocess.run(command, env=env, cwd=cwd, timeout=timeout, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if check and result.returncode != 0:
        raise AssertionError("%s failed with %d:\n%s" % (" ".join(command), result.returncode,
                                                         result.stdout.decode(errors="replace")))
    return result


# --- The display ------------------------------------------------------------------------------


class Xvfb:
    """An X server of the test's own on a free display number, at 96 dots per inch."""

    # Display numbers tried, the first free one taken: well above those people start by hand.
    NUMBERS = range(181, 260)

    def __init__(self):
        self.process = None
        self.name = None

    def start(self):
        if shutil.which("Xvfb") is None:
            raise Skip("DISPLAY is not set and Xvfb is missing (apt-get install xvfb)")
        for number in self.NUMBERS:
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists(
                    "/tmp/.X11-unix/X%d" % number):
                continue
            process = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-screen", "0", "1280x1024x24", "-dpi", "96",
                 "-nolisten", "tcp"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
            try:
                wait_for("Xvfb :%d" % number,
                         lambda: os.path.exists("/tmp/.X11-unix/X%d" % number)
                         or process.poll() is not None, 10)
            except Hang:
                self._stop(process)
                raise
            if process.poll() is None:
                self.process, self.name = process, ":%d" % number
                return self.name
        raise Skip("no free display number for an Xvfb of the test's own")

    @staticmethod
    def _stop(process):
        # SIGTERM: Xvfb then removes its lock file and socket (SIGKILL would leave them).
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(10)

    def stop(self):
        if self.process is not None:
            self._stop(self.process)
            self.process = None


# --- Wine prefixes ----------------------------------------------------------------------------


def wine_version():
    return run(["wine", "--version"], 30, env=base_environment(None, None, None)).stdout.strip()


def base_environment(prefix, display_name, home):
    """The whole environment of every Wine process a test starts: nothing of the caller's but
    PATH (and XAUTHORITY, which an X server with access control needs)."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "WINEDEBUG": WINEDEBUG,
           "WINEDLLOVERRIDES": WINEDLLOVERRIDES}
    if prefix is not None:
        env["WINEPREFIX"] = prefix
    if display_name is not None:
        env["DISPLAY"] = display_name
    if home is not None:
        env["HOME"] = home
    if os.environ.get("XAUTHORITY"):
        env["XAUTHORITY"] = os.environ["XAUTHORITY"]
    return env


def make_prefix(prefix, display_name, home):
    """A new 64-bit Wine prefix without any question, with Wine's fonts where Wine finds them
    (it does not read /usr/share/wine/fonts itself: Qt would draw in a serif fallback)."""
    env = base_environment(prefix, display_name, home)
    try:
        run(["wineboot", "-i"], 180, env=env)
        run(["wineserver", "-w"], 180, env=env)
    finally:
        run(["wineserver", "-k"], 30, env=env, check=False)
    # Wine links the user's Desktop, Documents and the like to the HOME it was made with, which
    # is a test's temporary one: plain folders instead keep the prefix to itself (Wine's file
    # dialog crashes on a Desktop that leads nowhere).
    users = os.path.join(prefix, "drive_c", "users")
    for user in os.listdir(users):
        for name in os.listdir(os.path.join(users, user)):
            path = os.path.join(users, user, name)
            if os.path.islink(path):
                os.remove(path)
                os.mkdir(path)
    fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for name in os.listdir("/usr/share/wine/fonts"):
        if name.lower().endswith(".ttf"):
            shutil.copy(os.path.join("/usr/share/wine/fonts", name), fonts)


def prepared_prefix(cache, display_name, home):
    """A prefix made once in the folder cache and then only copied; made again when Wine's
    version changes. Several tests may ask at once: one makes it, the others wait."""
    os.makedirs(cache, exist_ok=True)
    template = os.path.join(cache, "prefix")
    stamp = os.path.join(cache, "complete")
    version = wine_version()
    with open(os.path.join(cache, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            with open(stamp, "rb") as file:
                if file.read() == version:
                    return template
        except FileNotFoundError:
            pass
        log("making the Wine prefix once, in", template)
        with contextlib.suppress(FileNotFoundError):
            os.remove(stamp)
        shutil.rmtree(template, ignore_errors=True)
        make_prefix(template, display_name, home)
        with open(stamp, "wb") as file:
            file.write(version)
        return template


class WinePrefix:
    """A Wine prefix of one test's own, in its temporary folder."""

    def __init__(self, folder, display_name, cache=None):
        self.folder = folder
        self.path = os.path.join(folder, "prefix")
        self.home = os.path.join(folder, "home")
        self.display = display_name
        self.cache = cache
        os.makedirs(self.home, exist_ok=True)

    @property
    def env(self):
        return base_environment(self.path, self.display, self.home)

    def create(self):
        if self.cache:
            template = prepared_prefix(self.cache, self.display, self.home)
            run(["cp", "-a", template, self.path], 120)
        else:
            make_prefix(self.path, self.display, self.home)

    @property
    def drive_c(self):
        return os.path.join(self.path, "drive_c")

    def wine(self, *arguments, timeout=120, cwd=None, check=True):
        return run(["wine", *arguments], timeout, env=self.env, cwd=cwd, check=check)

    def start(self, *arguments, cwd=None, output=None):
        """Starts a Windows program without waiting for it; what Wine and the program write to
        stdout and stderr goes to the file output (default: nowhere)."""
        sink = open(output, "ab") if output else subprocess.DEVNULL
        try:
            return subprocess.Popen(["wine", *arguments], env=self.env, cwd=cwd,
                                    stdin=subprocess.DEVNULL, stdout=sink, stderr=sink)
        finally:
            if output:
                sink.close()

    def wait_idle(self, timeout=120):
        """Waits until every process of the prefix has ended and wineserver has written the
        registry files."""
        run(["wineserver", "-w"], timeout, env=self.env)

    def kill(self):
        """Ends every process of this prefix: through its wineserver, and any process of it
        still left after that (found by its WINEPREFIX) by its PID."""
        if os.path.isdir(self.path):
            with contextlib.suppress(subprocess.TimeoutExpired):
                run(["wineserver", "-k"], 60, env=self.env, check=False)
        with contextlib.suppress(Hang):
            wait_for("the prefix's processes ended", lambda: not self.processes(), 10)
        for pid in self.processes():
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)

    def set_dpi(self, dpi):
        # Wine's DPI is this registry value, not the X server's.
        self.wine("reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                  "REG_DWORD", "/d", str(dpi), "/f")
        self.wait_idle()

    def registry(self, name):
        with open(os.path.join(self.path, name), encoding="utf-8", errors="replace") as file:
            return file.read()

    def processes(self, image=None):
        """Unix processes of this prefix (wineserver included), or only those whose Windows
        program file is named image (case is ignored)."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as file:
                    environ = file.read().split(b"\0")
                with open("/proc/%s/cmdline" % entry, "rb") as file:
                    command = file.read().split(b"\0")[0]
            except OSError:
                continue
            if b"WINEPREFIX=" + os.fsencode(self.path) not in environ or not running(int(entry)):
                continue
            base = command.replace(b"\\", b"/").rsplit(b"/", 1)[-1]
            if image is None or base.lower() == os.fsencode(image).lower():
                found.append(int(entry))
        return sorted(found)


def running(pid):
    """Whether a process runs (a zombie, ended but not yet reaped by its parent, does not)."""
    try:
        with open("/proc/%d/stat" % pid, "rb") as file:
            stat = file.read()
    except OSError:
        return False
    # pid (name) state ...: the name may hold spaces and parentheses.
    return stat[stat.rindex(b")") + 2:][:1] not in (b"Z", b"X")


def windows_path(path):
    """The Windows name of a Unix path: Wine's drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


# --- The screen, windows and input ------------------------------------------------------------


class Screen:
    """The X display: top-level windows by title, pixels, and input through XTEST."""

    def __init__(self, name, owners=None):
        """owners: a function giving the PIDs whose windows count (the test's own prefix's
        processes), so that windows of others on the same display are not taken for ours."""
        self.display = display.Display(name)
        self.owners = owners
        if not self.display.has_extension("XTEST"):
            raise Skip("the X server %s has no XTEST extension" % name)
        self.root = self.display.screen().root
        self.net_wm_name = self.display.intern_atom("_NET_WM_NAME")
        self.net_wm_pid = self.display.intern_atom("_NET_WM_PID")
        self.utf8 = self.display.intern_atom("UTF8_STRING")
        # The places measured are those without a window manager (Wine then draws no frames).
        check = self.root.get_full_property(
            self.display.intern_atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW)
        if check is not None and len(check.value):
            raise Skip("a window manager runs on %s: give the tests an X server without one"
                       % name)
        # Keys go to the window under the pointer, where the test clicks; as on a fresh Xvfb.
        self.display.set_input_focus(X.PointerRoot, X.RevertToPointerRoot, X.CurrentTime)
        self.display.sync()

    def close(self):
        self.display.close()

    def title(self, window):
        value = window.get_full_property(self.net_wm_name, self.utf8)
        if value is not None and value.value:
            raw = value.value
            return raw.decode("utf-8", "replace") if isinstance(raw, bytes) else raw
        value = window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
        if value is None:
            return None
        raw = value.value
        return raw.decode("latin-1") if isinstance(raw, bytes) else raw

    def pid(self, window):
        value = window.get_full_property(self.net_wm_pid, Xatom.CARDINAL)
        return int(value.value[0]) if value is not None and len(value.value) else None

    def windows(self, title=None, everyone=False):
        """The mapped top-level windows of the owners' processes (of everyone's with everyone
        or without owners), optionally only those with this title: list of (window, title)."""
        found = []
        pids = None if everyone or self.owners is None else set(self.owners())

        def visit(window, depth):
            try:
                attributes = window.get_attributes()
                if attributes.map_state != X.IsViewable:
                    return
                name = self.title(window)
                if name is not None:
                    if pids is None or self.pid(window) in pids:
                        found.append((window, name))
                    return
                if depth < 2:
                    for child in window.query_tree().children:
                        visit(child, depth + 1)
            except (error.BadWindow, error.BadDrawable, error.BadMatch):
                pass

        for child in self.root.query_tree().children:
            visit(child, 0)
        if title is None:
            return found
        return [(window, name) for window, name in found if name == title]

    def wait_window(self, title, timeout, count=1):
        """Waits until exactly count mapped windows have this title; returns the windows."""

        def present():
            windows = [window for window, _ in self.windows(title)]
            return windows if len(windows) == count else None

        return wait_for("%d window(s) %r" % (count, title), present, timeout)

    def wait_gone(self, title, timeout):
        wait_for("window %r gone" % title, lambda: not self.windows(title), timeout)

    def geometry(self, window):
        """(x, y, width, height) of a window's inside, in root coordinates."""
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return (-origin.x, -origin.y, geometry.width, geometry.height)

    def pixel(self, x, y):
        """The colour of one screen pixel as 0xRRGGBB."""
        data = self.root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
        return data[2] << 16 | data[1] << 8 | data[0]

    def wait_pixel(self, x, y, colour, timeout):
        return wait_for("pixel %d,%d = #%06x (is #%06x)" % (x, y, colour, self.pixel(x, y)),
                        lambda: self.pixel(x, y) == colour, timeout)

    def _sync(self):
        self.display.sync()

    def move(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self._sync()

    def click(self, x, y, button=1):
        self.move(x, y)
        time.sleep(0.05)
        xtest.fake_input(self.display, X.ButtonPress, button)
        self._sync()
        time.sleep(0.05)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self._sync()

    def _keycode(self, keysym):
        """The keycode of a keysym and whether Shift is needed for it."""
        code = self.display.keysym_to_keycode(keysym)
        if code == 0:
            raise AssertionError("no key for keysym 0x%x on this display" % keysym)
        shifted = self.display.keycode_to_keysym(code, 0) != keysym
        return code, shifted

    def key(self, name, modifiers=()):
        """Presses and releases the key with this keysym name (for example "Return", "s"),
        holding the modifiers (keysym names such as "Control_L")."""
        keysym = XK.string_to_keysym(name)
        if keysym == 0:
            raise AssertionError("unknown keysym %r" % name)
        code, shifted = self._keycode(keysym)
        held = [self.display.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
        if shifted:
            held.append(self.display.keysym_to_keycode(XK.XK_Shift_L))
        for modifier in held:
            xtest.fake_input(self.display, X.KeyPress, modifier)
        xtest.fake_input(self.display, X.KeyPress, code)
        self._sync()
        time.sleep(0.02)
        xtest.fake_input(self.display, X.KeyRelease, code)
        for modifier in reversed(held):
            xtest.fake_input(self.display, X.KeyRelease, modifier)
        self._sync()
        time.sleep(0.02)

    _NAMES = {" ": "space", ":": "colon", "\\": "backslash", "/": "slash", ".": "period",
              "-": "minus", "_": "underscore", "+": "plus", ",": "comma"}

    def type(self, text):
        for character in text:
            self.key(self._NAMES.get(character, character))


# --- Files ------------------------------------------------------------------------------------


def factory_level_list():
    """DATEN.DAT as the game comes with it: 28 lines ended by CR LF."""
    lines = ["NoName"] + ["raum%d.kvr" % n for n in range(1, 17)] + ["ENDE"] + ["---LEER---0"] * 10
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def level_bytes(walls):
    """A level file holding these wall cells: each number and CR, in ascending order, then
    CR LF."""
    return b"".join(b"%d\r" % cell for cell in sorted(walls)) + b"\r\n"


# --- Running one case -------------------------------------------------------------------------


class Session:
    """One test's world: a display (the caller's DISPLAY, or an Xvfb of its own), a temporary
    folder with a Wine prefix in it, and the screen. Used as a context manager; ends the
    prefix's processes and its own Xvfb and removes the folder, also on failure."""

    def __init__(self, prefix_cache=None, keep=False):
        self.prefix_cache = prefix_cache
        self.keep = keep
        self.xvfb = None
        self.folder = None
        self.prefix = None
        self.screen = None

    def __enter__(self):
        require_tools("wine", "wineserver", "wineboot")
        try:
            display_name = os.environ.get("DISPLAY")
            if not display_name:
                self.xvfb = Xvfb()
                display_name = self.xvfb.start()
            self.folder = tempfile.mkdtemp(prefix="zizoravir-wine-")
            self.prefix = WinePrefix(self.folder, display_name, self.prefix_cache)
            self.prefix.create()
            self.screen = Screen(display_name, self.prefix.processes)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, kind, value, traceback):
        # The cleaning up has deadlines of its own: no watchdog may cut it short.
        signal.alarm(0)
        if self.screen is not None:
            with contextlib.suppress(Exception):
                self.screen.close()
        if self.prefix is not None:
            with contextlib.suppress(Exception):
                self.prefix.kill()
        if self.folder is not None:
            if self.keep or os.environ.get("ZIZORAVIR_KEEP_WINE_FOLDER"):
                log("kept", self.folder)
            else:
                shutil.rmtree(self.folder, ignore_errors=True)
        if self.xvfb is not None:
            self.xvfb.stop()
        return False


def main(cases, argv):
    """Runs the cases (name -> function(argument, prefix_cache)) named on the command line:
    script [--prefix-cache DIR] FILE [CASE...]. Exit code 0 passed, 1 failed, 77 skipped."""
    arguments = list(argv[1:])
    cache = None
    if arguments[:1] == ["--prefix-cache"]:
        cache = os.path.abspath(arguments[1])
        arguments = arguments[2:]
    if not arguments:
        print("usage: %s [--prefix-cache DIR] FILE [CASE...]\ncases: %s"
              % (argv[0], " ".join(cases)), file=sys.stderr)
        return 2
    # Stopped from outside (CTest's timeout, Ctrl+C): end the prefix and the Xvfb on the way out.
    def stop(signum, frame):
        raise Stopped("stopped by signal %d" % signum)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)
    target = os.path.abspath(arguments[0])
    chosen = arguments[1:] or list(cases)
    if not os.path.isfile(target):
        print("SKIP: %s does not exist (scripts/windows.sh makes it)" % target)
        return SKIP
    status = 0
    for name in chosen:
        started = time.monotonic()
        try:
            cases[name](target, cache)
        except Skip as reason:
            print("SKIP %s: %s" % (name, reason), flush=True)
            return SKIP
        except Exception as failure:  # every failure, a Hang too, fails the case
            import traceback
            traceback.print_exc()
            print("FAIL %s (%.1f s): %s" % (name, time.monotonic() - started, failure),
                  flush=True)
            status = 1
        else:
            print("PASS %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
    return status
