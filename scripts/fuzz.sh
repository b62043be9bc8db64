#!/usr/bin/env bash
# Fuzzes the level file reader and the DATEN.DAT reader with libFuzzer, each for SECONDS
# (default 60), starting from files the program's writers produce. Fails on any finding.
# usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

SECONDS_EACH=${1:-60}
FUZZ_BUILD="$ROOT/build-fuzz"

ensure_packages cmake make clang libclang-rt-14-dev
CXX=clang++ cmake -S "$ROOT" -B "$FUZZ_BUILD" -DZIZORAVIR_FUZZ=ON -DZIZORAVIR_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$FUZZ_BUILD" --parallel "$JOBS" >/dev/null

corpus="$FUZZ_BUILD/corpus"
findings="$FUZZ_BUILD/findings"
mkdir -p "$corpus/levelfile" "$corpus/levellist" "$findings"
"$FUZZ_BUILD/fuzz/fuzz_seeds" "$corpus/levelfile" "$corpus/levellist"
cp "$ROOT"/examples/*.KVR "$corpus/levelfile/" 2>/dev/null || true
cp "$ROOT"/tests/fuzz/regressions/levelfile/* "$corpus/levelfile/" 2>/dev/null || true
cp "$ROOT"/tests/fuzz/regressions/levellist/* "$corpus/levellist/" 2>/dev/null || true

failed=0
for target in levelfile levellist; do
    log="$FUZZ_BUILD/fuzz_$target.log"
    status=0
    "$FUZZ_BUILD/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
        -rss_limit_mb=2048 -artifact_prefix="$findings/$target-" "$corpus/$target" \
        >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    if [ "$status" -eq 0 ]; then
        echo "fuzz_$target: ${runs:-?} executions in ${SECONDS_EACH} s, nothing found"
    else
        failed=1
        echo "fuzz_$target: FOUND A FAULT after ${runs:-?} executions (exit $status):"
        grep -E '^(level file|DATEN.DAT):|ERROR|SUMMARY' "$log" | head -n 5 || tail -n 20 "$log"
        echo "  The input is in $findings/. Keep it as a regression case:"
        echo "  copy it to tests/fuzz/regressions/$target/ under a name that says what it shows."
    fi
done
exit "$failed"
