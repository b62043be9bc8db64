#!/usr/bin/env bash
# scripts/run.sh without a display: it says so and stops before it installs or builds anything.
# usage: runwithoutdisplay.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Stand-ins that note every call: none of them may run.
mkdir "$scratch/bin"
for tool in cmake apt-get sudo dpkg-query; do
    printf '#!/bin/sh\necho %s "$@" >> "%s/calls"\nexit 1\n' "$tool" "$scratch" >"$scratch/bin/$tool"
    chmod +x "$scratch/bin/$tool"
done

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$scratch/bin:$PATH" \
    timeout 20 bash "$source_dir/scripts/run.sh" >"$scratch/out" 2>&1 || status=$?

[ "$status" -eq 1 ] || { cat "$scratch/out"; echo "FAIL: exit status $status, not 1"; exit 1; }
grep -q "No display found" "$scratch/out" || { cat "$scratch/out"; echo "FAIL: no message"; exit 1; }
if [ -e "$scratch/calls" ]; then
    echo "FAIL: it ran before it looked for a display:"
    cat "$scratch/calls"
    exit 1
fi
echo "PASS: no display, said so, nothing installed or built"
