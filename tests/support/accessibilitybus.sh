#!/bin/sh
# Runs a test on a session bus of its own with the accessibility bus started, under Xvfb, as a
# screen reader's desktop would: usage accessibilitybus.sh BUS-LAUNCHER XVFB-RUN TEST [ARGS...]
launcher=$1
xvfb=$2
shift 2
"$launcher" --launch-immediately &
bus=$!
"$xvfb" -a -s "-screen 0 1024x768x24" "$@"
status=$?
kill "$bus"
wait "$bus"
exit $status
