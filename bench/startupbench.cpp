// Start-up to the first painted frame, seen from the X server: each program is started, its
// top-level windows are watched with the DAMAGE extension, and the clock stops at the first
// damage of a mapped window. Peak resident memory is read at that moment. The editor and the
// bare reference window are started alternately; each round gives one ratio.
//
// usage: startupbench ROUNDS EDITOR REFERENCE WORKDIR   (DISPLAY must name an X server)
#include "stats.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

// Outcome of one start. While `painted` is false the two figures are still zero and stand for no
// measurement, so test it before dividing by them.
struct Launch
{
    bool painted = false;
    double seconds = 0;
    double peakMiB = 0;
};

// Xlib's default handler ends the process on a protocol error; this one lets the run go on. Xlib
// ignores the return value.
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0; // windows of a killed program vanish under their damage objects
}

// Scans the process's status file key by key for the high-water mark of resident memory, given in
// kB: 51200 becomes 50 MiB. Returns 0 when the file cannot be opened or has no such line, so it
// must be called while the program is still running.
double peakResidentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        // Skips the rest of the line, so that the next extraction starts at a key and not at a
        // value.
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// Starts one program and follows X events until a mapped window is damaged or ten seconds have
// passed, then kills it in either case. `damageEventBase` is the number the server assigned to the
// extension's first event.
Launch launch(Display *display, int damageEventBase, const char *program, const char *workDir)
{
    const Window root = DefaultRootWindow(display);
    // Selected before the fork, so that no creation or mapping of a top-level window is missed.
    // XSync with True also throws away events left in the queue.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    // The clock starts before the fork, so process creation and library loading count as start-up.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child leaves with _exit so that it neither runs the parent's exit handlers nor
        // flushes its copied stdio buffers. The exit codes are not looked at: a program that
        // cannot be run shows up as one that never painted.
        if (chdir(workDir) != 0)
            _exit(126);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }

    Launch result;
    std::set<Window> mapped;
    std::map<Window, Damage> damages;
    while (!result.painted && bench::secondsSince(start) < 10.0) {
        // XNextEvent would block without a limit. Waiting at most 5 ms on the connection instead
        // lets the loop condition check the ten seconds again.
        if (!XPending(display)) {
            pollfd fd {ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 5);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            const Window window = event.xcreatewindow.window;
            // Damage is watched from the window's creation, ahead of its mapping, so that the
            // first paint is already covered. The flush sends the request at once instead of
            // leaving it in Xlib's buffer.
            damages[window] = XDamageCreate(display, window, XDamageReportNonEmpty);
            XFlush(display);
        } else if (event.type == MapNotify) {
            mapped.insert(event.xmap.window);
        } else if (event.type == damageEventBase + XDamageNotify) {
            const auto *damage = reinterpret_cast<XDamageNotifyEvent *>(&event);
            // Damage to a window that has not been mapped is passed over, since nothing of it is
            // on the screen. The time is taken before the memory, so that reading /proc is not
            // counted.
            if (mapped.count(damage->drawable)) {
                result.seconds = bench::secondsSince(start);
                result.peakMiB = peakResidentMiB(pid);
                result.painted = true;
            }
        }
    }
    // Waiting for the killed process reaps it and makes sure it no longer runs when the next
    // program starts.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: startupbench ROUNDS EDITOR REFERENCE WORKDIR\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    // The programs start in the work folder, so their own paths must not be relative to here.
    char editorPath[PATH_MAX], referencePath[PATH_MAX];
    if (!realpath(argv[2], editorPath) || !realpath(argv[3], referencePath)) {
        std::fprintf(stderr, "startupbench: cannot find the programs\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startupbench: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXErrors);
    int damageEventBase = 0;
    int damageErrorBase = 0;
    // Extension events have no fixed numbers; the server hands out the base that launch() adds to
    // XDamageNotify.
    if (!XDamageQueryExtension(display, &damageEventBase, &damageErrorBase)) {
        std::fprintf(stderr, "startupbench: the X server has no DAMAGE extension\n");
        return 1;
    }

    constexpr int WarmUp = 3;
    std::vector<double> timeRatios, memoryRatios, editorTimes, referenceTimes, editorMiB,
            referenceMiB;
    // Negative rounds run both programs but record nothing, so that files read from disk for the
    // first time do not distort the results. With ROUNDS 10 each program starts 13 times and 10
    // ratios are kept.
    for (int round = -WarmUp; round < rounds; ++round) {
        const Launch editor = launch(display, damageEventBase, editorPath, argv[4]);
        const Launch reference = launch(display, damageEventBase, referencePath, argv[4]);
        if (!editor.painted || !reference.painted) {
            std::fprintf(stderr, "startupbench: a window was never painted\n");
            return 1;
        }
        if (round < 0)
            continue;
        // Dividing within a round lets slow drift of the machine act on both sides alike: 210 ms
        // against 200 ms gives 1.05, whatever other rounds took.
        timeRatios.push_back(editor.seconds / reference.seconds);
        memoryRatios.push_back(editor.peakMiB / reference.peakMiB);
        editorTimes.push_back(editor.seconds * 1000);
        referenceTimes.push_back(reference.seconds * 1000);
        editorMiB.push_back(editor.peakMiB);
        referenceMiB.push_back(reference.peakMiB);
    }
    char absolute[128];
    // These medians are taken separately for each program, so their quotient need not equal the
    // median ratio printed beside them.
    std::snprintf(absolute, sizeof absolute, "editor %.1f ms, bare window %.1f ms",
                  bench::summarise(editorTimes).median, bench::summarise(referenceTimes).median);
    bench::printRatio("start-up to first painted frame", bench::summarise(timeRatios), 1.10,
                      absolute);
    std::snprintf(absolute, sizeof absolute, "editor %.1f MiB, bare window %.1f MiB",
                  bench::summarise(editorMiB).median, bench::summarise(referenceMiB).median);
    bench::printRatio("peak resident memory once painted", bench::summarise(memoryRatios), 1.10,
                      absolute);
    XCloseDisplay(display);
    return 0;
}
