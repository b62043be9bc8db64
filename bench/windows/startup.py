#!/usr/bin/env python3
"""Start-up of the Windows program under Wine against a bare Qt window of the same static Qt:
the time from starting `wine PROGRAM` until a known pixel of its window is on the screen.

usage: startup.py [--runs N] [--limit RATIO] [--prefix-cache DIR] Zizoravir.exe barewindow.exe

Both files should be stripped, as they ship. In one warm Wine prefix with a persistent
wineserver (`wineserver -p`), the two programs start in turn, N times each (default 9; the
order swaps every round), after one start each that is not counted. Each run polls one screen
pixel every 5 ms: the program's first start cell, the middle of the bare window's label; once
it shows its final colour the program is killed and the pixel must go back to the screen's
black before the next run. Prints the medians and ranges, the ratio of the medians
program/bare window, and both file sizes; exits 1 if that ratio exceeds the limit (default
1.10), 77 if a tool is missing.

DISPLAY: the X server to use; without it an Xvfb of its own is started (and stopped).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "windows"))
import winetest  # noqa: E402

BLACK = 0x000000
POLL = 0.005

# Where to look: the program's first start cell (its field's corner is at 220,179 at 96 DPI,
# cells 8 px), and the bare window's label (the widget at 600,400, its client 23 px lower).
PROBES = {"program": (224, 183), "bare window": (700, 463)}


def start_and_watch(prefix, exe, folder, probe, colour, screen, timeout=60):
    """Seconds from starting exe until the probe pixel shows colour; then kills it and waits
    until the pixel is black again and the process is gone."""
    x, y = probe
    winetest.wait_for("pixel %d,%d black before the start" % probe,
                      lambda: screen.pixel(x, y) == BLACK, 20)
    started = time.monotonic()
    process = prefix.start(exe, cwd=folder)
    try:
        deadline = started + timeout
        while screen.pixel(x, y) != colour:
            if time.monotonic() > deadline:
                raise winetest.Hang("%s: pixel %d,%d not #%06x within %d s"
                                    % (exe, x, y, colour, timeout))
            if process.poll() is not None:
                raise AssertionError("%s ended (%d) before it showed its window"
                                     % (exe, process.returncode))
            time.sleep(POLL)
        elapsed = time.monotonic() - started
    finally:
        process.kill()
        process.wait(30)
    winetest.wait_for("pixel %d,%d black after the end" % probe,
                      lambda: screen.pixel(x, y) == BLACK, 20)
    name = os.path.basename(exe)
    winetest.wait_for("%s gone" % name, lambda: not prefix.processes(name), 20)
    return elapsed


def final_colour(prefix, exe, folder, probe, screen):
    """The start that is not counted: waits for the window, lets it settle and returns the
    probe pixel's colour."""
    x, y = probe
    process = prefix.start(exe, cwd=folder)
    try:
        winetest.wait_for("%s shows something at %d,%d" % (exe, x, y),
                          lambda: screen.pixel(x, y) != BLACK, 120)
        time.sleep(2)
        return screen.pixel(x, y)
    finally:
        process.kill()
        process.wait(30)
        winetest.wait_for("pixel %d,%d black" % probe, lambda: screen.pixel(x, y) == BLACK, 20)


def describe(times):
    return "median %.3f s, range %.3f-%.3f s (%s)" % (
        statistics.median(times), min(times), max(times),
        " ".join("%.3f" % t for t in times))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--limit", type=float, default=1.10)
    parser.add_argument("--prefix-cache")
    parser.add_argument("program")
    parser.add_argument("bare")
    options = parser.parse_args()
    if options.runs < 1:
        parser.error("--runs must be at least 1")
    for path in (options.program, options.bare):
        if not os.path.isfile(path):
            print("SKIP: %s does not exist" % path)
            return winetest.SKIP

    began = time.monotonic()
    try:
        with winetest.Session(options.prefix_cache and os.path.abspath(options.prefix_cache)) \
                as session:
            prefix, screen = session.prefix, session.screen
            folder = os.path.join(session.folder, "game")
            os.makedirs(folder)
            with open(os.path.join(folder, "DATEN.DAT"), "wb") as file:
                file.write(winetest.factory_level_list())
            programs = {"program": os.path.join(folder, "Zizoravir.exe"),
                        "bare window": os.path.join(folder, "barewindow.exe")}
            shutil.copyfile(options.program, programs["program"])
            shutil.copyfile(options.bare, programs["bare window"])

            # The server stays up between the runs, as it does on a desktop where Wine runs.
            # (It goes to the background; its output must not hold a pipe open.)
            subprocess.run(["wineserver", "-p"], env=prefix.env, timeout=30, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            colours = {}
            for name, exe in programs.items():
                colours[name] = final_colour(prefix, exe, folder, PROBES[name], screen)
            if colours["program"] != 0x00FF00:
                raise AssertionError("the program's first start cell is #%06x, not green"
                                     % colours["program"])

            times = {name: [] for name in programs}
            order = list(programs)
            for round_ in range(options.runs):
                for name in order if round_ % 2 == 0 else reversed(order):
                    times[name].append(start_and_watch(prefix, programs[name], folder,
                                                       PROBES[name], colours[name], screen))
    except winetest.Skip as reason:
        print("SKIP:", reason)
        return winetest.SKIP

    program, bare = (statistics.median(times[name]) for name in ("program", "bare window"))
    ratio = program / bare
    print("Start-up under Wine (%s), until the first known pixel shows, %d runs each,"
          " alternating, warm prefix, persistent wineserver; load %s:"
          % (winetest.wine_version().decode(), options.runs,
             " ".join(open("/proc/loadavg").read().split()[:3])))
    print("  program:     " + describe(times["program"]))
    print("  bare window: " + describe(times["bare window"]))
    print("  ratio of the medians program/bare window: %.3f (limit %.2f)" % (ratio,
                                                                            options.limit))
    rounds = [p / b for p, b in zip(times["program"], times["bare window"])]
    print("  (for comparison, the median of the rounds' own ratios: %.3f)"
          % statistics.median(rounds))
    for name, path in (("program", options.program), ("bare window", options.bare)):
        print("  %-12s %s: %d bytes (%.2f MB)" % (name + ":", os.path.basename(path),
                                                 os.path.getsize(path),
                                                 os.path.getsize(path) / 1e6))
    print("  (%.0f s in all)" % (time.monotonic() - began))
    return 1 if ratio > options.limit else 0


if __name__ == "__main__":
    sys.exit(main())
