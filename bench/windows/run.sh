#!/usr/bin/env bash
# The Windows program's start-up under Wine against a bare Qt window: builds the bare window
# with the same static Qt and toolchain, strips it, and runs startup.py on both stripped files.
# usage: bench/windows/run.sh BUILD_FOLDER QT_PREFIX [RUNS]
#   BUILD_FOLDER  the Windows build, holding the stripped Zizoravir.exe (scripts/windows.sh's
#                 build-windows); the bare window and a Wine prefix go below it, into
#                 bench-windows/.
#   QT_PREFIX     the static Qt for Windows the program was built with.
#   RUNS          starts of each program (default 9).
# DISPLAY: the X server to use; without it startup.py starts an Xvfb of its own.
# Exit code: 0 within the limit (program/bare window <= 1.10), 1 above it, 77 a tool missing.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_FOLDER QT_PREFIX [RUNS]" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
qt=$2
runs=${3:-9}
work="$build/bench-windows"

cmake -S "$here/barewindow" -B "$work/barewindow" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows/zizoravir-toolchain.cmake" \
    -DZIZORAVIR_WINDOWS_QT="$qt" >/dev/null
cmake --build "$work/barewindow" >/dev/null
x86_64-w64-mingw32-strip -o "$work/barewindow.exe" "$work/barewindow/barewindow.exe"

# Debian's own Python: python3-xlib is installed for it.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/startup.py" --runs "$runs" --prefix-cache "$work/wine-prefix" \
    "$build/Zizoravir.exe" "$work/barewindow.exe"
