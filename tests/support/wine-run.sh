#!/bin/sh
# Runs one test program of the Windows build under Wine, as CTest's emulator for a build made
# on Linux for Windows: usage wine-run.sh TEST.exe [ARGS...]
#
# What the caller prepares, once for the whole run:
#   WINEPREFIX  a prefix made for the tests (wineboot -i with WINEDLLOVERRIDES="mscoree,mshtml="
#               and Wine's fonts copied into drive_c/windows/Fonts). Required: the user's own
#               ~/.wine is never used, nor made. Without a window manager, Wine waits 2 s for
#               one at every window it hides; in a prefix where Wine manages no window itself,
#                 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
#               the window tests run some ten times faster.
#   DISPLAY     an X server, such as an Xvfb of the caller's own, for the runs on Windows' own
#               platform (QT_QPA_PLATFORM=windows: the NAME_x11 runs), whose windows Wine shows
#               there. The offscreen runs and the tests without windows need none.
#   WINE        optional: the wine program to start (default: wine).
#   WINEDEBUG   optional (default: -all, which also silences the note on a missing 32-bit Wine).
# Everything else in the environment goes through to the test, QT_QPA_PLATFORM and the other
# QT_ variables too (Wine hides those from Windows programs; this passes them on).
#
# Under Wine, what a QtTest program writes to its standard output is not seen, so its report
# goes to a file (-o FILE,txt), which is printed once the test has ended. The exit code is the
# test's. Killed (a CTest timeout), this ends the test as well and prints what it reported.
set -u

if [ $# -lt 1 ]; then
    echo "usage: $0 TEST.exe [ARGS...]" >&2
    exit 2
fi
if [ -z "${WINEPREFIX:-}" ]; then
    echo "$0: set WINEPREFIX to a Wine prefix made for the tests" >&2
    exit 2
fi
case "$WINEPREFIX" in
    "${HOME:-}/.wine" | "${HOME:-}/.wine/")
        echo "$0: WINEPREFIX must not be the user's own ~/.wine" >&2
        exit 2
        ;;
esac
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "$0: $WINEPREFIX is no prepared Wine prefix (wineboot -i makes one)" >&2
    exit 2
fi
if [ "${QT_QPA_PLATFORM:-}" = windows ] && [ -z "${DISPLAY:-}" ]; then
    echo "$0: set DISPLAY to an X server (an Xvfb of its own) for Wine's windows" >&2
    exit 2
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine gives a Windows program no QT_ variable of the Unix environment, only the one of the same
# name behind a WINE prefix.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\${$name}\""
done
wine=${WINE:-wine}

program=$1
shift

# Where the caller chose the output itself, there is nothing to collect.
for argument in "$@"; do
    case "$argument" in
        -o | -junitxml | -xml | -lightxml | -csv | -teamcity | -tap)
            exec "$wine" "$program" "$@"
            ;;
    esac
done

report=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 2
# Wine's drive Z: is the Unix root.
windows_report="Z:$(printf '%s' "$report/report.txt" | tr '/' '\\')"

"$wine" "$program" "$@" -o "$windows_report,txt" &
test_pid=$!
stop() {
    kill -TERM "$test_pid" 2>/dev/null
    wait "$test_pid"
    [ -f "$report/report.txt" ] && cat "$report/report.txt"
    echo "wine-run.sh: $program was stopped" >&2
    rm -rf "$report"
    exit 1
}
trap stop HUP INT TERM
wait "$test_pid"
status=$?
trap - HUP INT TERM

if [ -f "$report/report.txt" ]; then
    cat "$report/report.txt"
else
    echo "wine-run.sh: $program wrote no report (exit code $status)" >&2
    [ "$status" -eq 0 ] && status=1
fi
rm -rf "$report"
exit "$status"
