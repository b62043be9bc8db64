#!/usr/bin/env bash
# Builds the benchmarks and prints their table of ratios. Every figure is a ratio to a floor
# measured in the same run, in alternating rounds; the median of the per-round ratios counts.
# usage: bench/run.sh [ROUNDS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

ROUNDS=${1:-30}
BENCH_BUILD="$ROOT/build-bench"

ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth libx11-dev libxdamage-dev
cmake -S "$ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release -DZIZORAVIR_BENCH=ON >/dev/null
cmake --build "$BENCH_BUILD" --parallel "$JOBS" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 0700 "$scratch/runtime" "$scratch/work"
export XDG_RUNTIME_DIR="$scratch/runtime"

echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min)," \
     "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "Rounds: $ROUNDS per measurement, alternating with the floor"
echo
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -e
    source "$1/bench/stats-header.sh"
    "$2/bench/bench_startup" "$3" "$2/src/app/zizoravir" "$2/bench/bench_referencewindow" "$4/work"
    QT_QPA_PLATFORM=xcb "$2/bench/bench_paint" "$3"
' run "$ROOT" "$BENCH_BUILD" "$ROUNDS" "$scratch"
# The file readers and writers need no display; their test files go into the scratch folder.
mkdir "$scratch/files"
"$BENCH_BUILD/bench/bench_levelfile" "$ROUNDS" "$scratch/files"
"$BENCH_BUILD/bench/bench_levellist" "$ROUNDS" "$scratch/files"
# The settings window with the largest lists DATEN.DAT may hold, offscreen.
QT_QPA_PLATFORM=offscreen "$BENCH_BUILD/bench/bench_settings" "$ROUNDS" "$scratch/files"
