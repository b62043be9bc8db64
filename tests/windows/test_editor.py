#!/usr/bin/env python3
"""The Windows program under Wine, as a user meets it: started in the game's folder with
nothing in its environment but what Wine needs, its window and field at their places, a wall
drawn with the mouse, the level saved through the file dialog and checked byte for byte, "Neu"
starting a fresh copy, and "Beenden" ending it.

usage: test_editor.py [--prefix-cache DIR] Zizoravir.exe [CASE...]
cases: at_96_dpi (the whole walk), at_192_dpi (window, field and a click at 200 %)
DISPLAY: the X server to use (an Xvfb of the caller's); without it the test starts its own.
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winetest  # noqa: E402
from winetest import Hang, log  # noqa: E402

TITLE = "ZizorAvir"
SAVE_TITLE = "Speichern unter"
GREEN, GREY, BLACK = 0x00FF00, 0xC0C0C0, 0x000000


class Layout:
    """Where the window, its field and each cell are at one DPI, without a window manager
    (Wine then draws no frame: the X window is the client area, menu bar included)."""

    # DPI: (the field's top-left corner, the menu bar's height). The field's place is the
    # window's 3300, 2685 twips; the menu bar's text grows with the font, not by the pixel.
    MEASURED = {96: ((220, 179), 18), 192: ((440, 358), 34)}

    def __init__(self, dpi):
        (x0, y0), menu = self.MEASURED[dpi]
        scale = dpi // 96
        self.field = (x0, y0)
        # 2430 x 3135 twips below the menu bar.
        self.client = (x0, y0 - menu, 162 * scale, 209 * scale + menu)
        # Cells every 120 twips, 135 wide: neighbours share their outline.
        self.pitch = 8 * scale
        self.line = scale

    def cell_centre(self, row, column):
        x0, y0 = self.field
        inside = self.line + (self.pitch - self.line) // 2
        return (x0 + self.pitch * (column - 1) + inside, y0 + self.pitch * (row - 1) + inside)


def cell_number(row, column):
    return (row - 1) * 20 + column


class Editor:
    """One session with the program: its game folder, its process and its window."""

    def __init__(self, session, exe):
        self.session = session
        self.screen = session.screen
        self.prefix = session.prefix
        self.game = os.path.join(session.folder, "game")
        os.makedirs(self.game)
        with open(os.path.join(self.game, "DATEN.DAT"), "wb") as file:
            file.write(winetest.factory_level_list())
        # Where an installation puts it: beside DATEN.DAT, under the name "Neu" starts.
        self.exe = os.path.join(self.game, "Zizoravir.exe")
        shutil.copyfile(exe, self.exe)
        self.output = os.path.join(session.folder, "program-output.txt")
        self.process = None

    def start(self):
        self.process = self.prefix.start(self.exe, cwd=self.game, output=self.output)
        return self.process

    def diagnosis(self):
        """What is on the screen and what Wine said, for a failure's message."""
        lines = []
        try:
            ours = {window.id for window, _ in self.screen.windows()}
            for window, name in self.screen.windows(everyone=True):
                lines.append("  window %r at %s%s" % (
                    name, self.screen.geometry(window),
                    "" if window.id in ours else " (not this test's)"))
        except Exception as problem:  # the report must not hide the failure itself
            lines.append("  (windows not listed: %s)" % problem)
        try:
            with open(self.output, "rb") as file:
                text = file.read().decode(errors="replace").strip()
            if text:
                lines.append("  program output:\n    " + text.replace("\n", "\n    "))
        except OSError:
            pass
        hint = ""
        if any("'Zizoravir' at" in line and "not this" not in line for line in lines):
            hint = ("\n  (a window 'Zizoravir' is Qt's message box, e.g. 'no Qt platform plugin "
                    "could be initialized')")
        if any("'Program Error' at" in line and "not this" not in line for line in lines):
            hint += "\n  (a 'Program Error' window: the program crashed)"
        return "\n".join(lines) + hint

    def window(self, timeout=60):
        """The program's window, once it shows; fails at once when instead Wine reports a crash
        ("Program Error") or Qt its message box, which is titled with the file's name."""

        def shown():
            windows = self.screen.windows()
            for _, name in windows:
                if name in ("Program Error", "Zizoravir"):
                    raise AssertionError("window %r instead of the program's" % name)
            found = [window for window, name in windows if name == TITLE]
            return found if len(found) == 1 else None

        return winetest.wait_for("one window %r" % TITLE, shown, timeout)


def check_window(editor, layout):
    """The window at its place and size, the field's border, start cells and an empty cell."""
    screen = editor.screen
    window = editor.window()[0]
    geometry = winetest.wait_for(
        "window at %s" % (layout.client,),
        lambda: screen.geometry(window) == layout.client and screen.geometry(window), 10)
    log("window", geometry)
    x0, y0 = layout.field
    # The first cell's inside shows once the field is painted.
    screen.wait_pixel(x0 + layout.line, y0 + layout.line, GREEN, 20)
    assert screen.pixel(x0, y0) == BLACK, "field's top-left border at %d,%d is #%06x" % (
        x0, y0, screen.pixel(x0, y0))
    if layout.line > 1:
        assert screen.pixel(x0 + layout.line - 1, y0 + layout.line - 1) == BLACK, \
            "the border is %d px wide" % layout.line
    # The field's right border, 20 cells further (its bottom line lies under the buttons),
    # and the line between rows 19 and 20.
    _, y = layout.cell_centre(20, 20)
    x1 = x0 + 20 * layout.pitch + layout.line - 1
    assert screen.pixel(x1, y) == BLACK, "field's right border at %d,%d is #%06x" % (
        x1, y, screen.pixel(x1, y))
    assert screen.pixel(x1 + 1, y) != BLACK, "field wider than 20 cells"
    x, _ = layout.cell_centre(20, 20)
    y1 = y0 + 19 * layout.pitch + layout.line - 1
    assert screen.pixel(x, y1) == BLACK, "line above row 20 at %d,%d is #%06x" % (
        x, y1, screen.pixel(x, y1))
    # The row above the field is the menu bar's, not the field's.
    assert screen.pixel(x0 + 2 * layout.line, y0 - 1) != BLACK, "field starts above %d" % y0
    for column, colour in ((1, GREEN), (2, GREEN), (3, GREEN), (4, GREY), (20, GREY)):
        x, y = layout.cell_centre(1, column)
        assert screen.pixel(x, y) == colour, "cell (1,%d) at %d,%d is #%06x, not #%06x" % (
            column, x, y, screen.pixel(x, y), colour)
    x, y = layout.cell_centre(20, 20)
    assert screen.pixel(x, y) == GREY, "cell (20,20) is #%06x" % screen.pixel(x, y)
    return window


def draw_wall(editor, layout, row, column):
    x, y = layout.cell_centre(row, column)
    assert editor.screen.pixel(x, y) == GREY, "cell (%d,%d) is not empty" % (row, column)
    editor.screen.click(x, y)
    editor.screen.wait_pixel(x, y, BLACK, 10)
    # Only the cell itself turns black: the next cell's inside is still grey.
    assert editor.screen.pixel(x + layout.pitch, y) == GREY, "the cell right of it changed"


def command(editor, key, title, timeout=15):
    """Ctrl+key, and the window with that title it opens."""
    editor.screen.key(key, ("Control_L",))
    try:
        return editor.screen.wait_window(title, timeout)[0]
    except Hang:
        raise Hang("Ctrl+%s: no window %r within %d s" % (key.upper(), title, timeout))


def save_level(editor, name):
    """Ctrl+S, the full name typed into the dialog's name field, Enter; Wine's own file
    dialog, should Enter not reach it, by a click on its Save button."""
    screen = editor.screen
    dialog = command(editor, "s", SAVE_TITLE)
    log("save dialog", screen.geometry(dialog))
    target = os.path.join(editor.game, name)
    # The name field has the focus once the dialog is shown: give it a moment to take it. It
    # holds "*.KVR", which the typed name replaces.
    time.sleep(0.5)
    screen.key("End")
    screen.key("Home", ("Shift_L",))
    screen.type(winetest.windows_path(target))
    screen.key("Return")
    try:
        screen.wait_gone(SAVE_TITLE, 8)
    except Hang:
        x, y, width, height = screen.geometry(dialog)
        # Wine's dialog: "Save" 105 px left of and 16 px above its bottom-right corner.
        log("Enter left the dialog open: clicking its Save button")
        screen.click(x + width - 105 * (width // 660 or 1), y + height - 16)
        screen.wait_gone(SAVE_TITLE, 8)
    return target


def read_when_written(path, expected, timeout=10):
    """The file's bytes once they are what is expected, or the last ones seen."""
    seen = [None]

    def written():
        try:
            with open(path, "rb") as file:
                seen[0] = file.read()
        except OSError:
            return False
        return seen[0] == expected

    try:
        winetest.wait_for("file " + path, written, timeout)
    except Hang:
        pass
    return seen[0]


def quit_program(editor, pid):
    """Ctrl+E, "Ende" asks, Enter (Ja, the default button) ends the program."""
    command(editor, "e", "Ende")
    editor.screen.key("Return")
    winetest.wait_for("program %d ended" % pid, lambda: not winetest.running(pid), 20)
    winetest.wait_for("no Zizoravir.exe left in the prefix",
                      lambda: not editor.prefix.processes("Zizoravir.exe"), 20)
    editor.screen.wait_gone(TITLE, 10)


def at_96_dpi(exe, cache):
    with winetest.watchdog(300, "at_96_dpi"), winetest.Session(cache) as session:
        editor = Editor(session, exe)
        try:
            walk_at_96_dpi(editor)
        except Exception as failure:
            raise AssertionError("%s\n%s" % (failure, editor.diagnosis())) from failure


def walk_at_96_dpi(editor):
    layout = Layout(96)
    screen = editor.screen
    first = editor.start()
    started = time.monotonic()
    check_window(editor, layout)
    log("window painted %.2f s after the start" % (time.monotonic() - started))

    # Two walls, drawn in descending order; the file lists them ascending.
    walls = [(12, 17), (3, 5)]
    for row, column in walls:
        draw_wall(editor, layout, row, column)
    # A start cell refuses: "Hinweis" says why, and the cell stays green.
    x, y = layout.cell_centre(1, 2)
    screen.click(x, y)
    screen.wait_window("Hinweis", 10)
    screen.key("Return")
    screen.wait_gone("Hinweis", 10)
    assert screen.pixel(x, y) == GREEN, "start cell (1,2) is #%06x" % screen.pixel(x, y)

    target = save_level(editor, "A.KVR")
    # Cells (3,5) = 2 * 20 + 5 = 45 and (12,17) = 11 * 20 + 17 = 237: each number and CR,
    # ascending, then CR LF.
    expected = winetest.level_bytes(cell_number(r, c) for r, c in walls)
    assert expected == b"45\r237\r\r\n"
    written = read_when_written(target, expected)
    assert written == expected, "A.KVR holds %r, not %r" % (written, expected)
    log("A.KVR:", written.hex(" "))
    assert first.poll() is None, "the program ended after saving"

    # "Neu": the question, Ja; a fresh copy with an empty field starts and this one ends.
    first_window = editor.window()[0]
    first_pid = screen.pid(first_window) or first.pid
    command(editor, "n", "Neu")
    screen.key("Return")
    try:
        first.wait(20)
    except subprocess.TimeoutExpired:
        raise Hang("the first copy still runs 20 s after \"Neu\"") from None

    def fresh_copy():
        windows = [window for window, _ in screen.windows(TITLE)]
        if len(windows) != 1 or windows[0].id == first_window.id:
            return None
        pids = editor.prefix.processes("Zizoravir.exe")
        pid = screen.pid(windows[0])
        return (windows[0], pid) if pids == [pid] and pid != first_pid else None

    second_window, second_pid = winetest.wait_for(
        "one new window %r of a second Zizoravir.exe" % TITLE, fresh_copy, 60)
    log("\"Neu\": copy %d ended, copy %d shows its window" % (first_pid, second_pid))
    check_window(editor, layout)
    for row, column in walls:
        x, y = layout.cell_centre(row, column)
        assert screen.pixel(x, y) == GREY, "the new copy shows cell (%d,%d) as #%06x" % (
            row, column, screen.pixel(x, y))

    # "Beenden" (Ctrl+E) asks "Ende"; Enter says Ja and the program ends.
    quit_program(editor, second_pid)
    # Saving wrote nothing else into the game's folder.
    assert sorted(os.listdir(editor.game)) == ["A.KVR", "DATEN.DAT", "Zizoravir.exe"], \
        os.listdir(editor.game)
    with open(os.path.join(editor.game, "DATEN.DAT"), "rb") as file:
        assert file.read() == winetest.factory_level_list(), "DATEN.DAT changed"
    # Qt's file dialog notes its history in the registry (HKCU\Software\QtProject); the
    # program takes that away again before it ends.
    editor.prefix.wait_idle()
    assert "[Software\\\\QtProject" not in editor.prefix.registry("user.reg"), \
        "the program left HKCU\\Software\\QtProject in the registry"


def at_192_dpi(exe, cache):
    with winetest.watchdog(300, "at_192_dpi"), winetest.Session(cache) as session:
        session.prefix.set_dpi(192)
        editor = Editor(session, exe)
        try:
            layout = Layout(192)
            process = editor.start()
            check_window(editor, layout)
            # 16 px cells: a click in the middle of cell (7,9) turns just that cell black.
            draw_wall(editor, layout, 7, 9)
            quit_program(editor, editor.screen.pid(editor.window()[0]) or process.pid)
        except Exception as failure:
            raise AssertionError("%s\n%s" % (failure, editor.diagnosis())) from failure


if __name__ == "__main__":
    sys.exit(winetest.main({"at_96_dpi": at_96_dpi, "at_192_dpi": at_192_dpi}, sys.argv))
