#!/usr/bin/env bash
# Builds the editor alone and starts it in the work folder work/ (ignored by git), where it
# reads and writes its files. Without a display it says so before building anything.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<'MSG'
No display found: the editor needs a desktop session to show its window.
  - Run this command from a terminal inside your desktop, or
  - over SSH, connect with X forwarding (ssh -X) and run it again, or
  - on a machine without a screen, use a virtual one: xvfb-run -a scripts/run.sh
MSG
    exit 1
fi

# qt6-translations-l10n: Qt's own texts in German (the file dialog's menus and columns).
ensure_packages "${BUILD_PACKAGES[@]}" qt6-translations-l10n
# Only the program: the tests, fuzz targets and pictures are scripts/test.sh's to build.
configure_in "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target zizoravir

WORK_DIR="$ROOT/work"
mkdir -p "$WORK_DIR"
# A first start finds the game's factory DATEN.DAT and a few example levels there. A file of the
# same name (even a dangling link) is the user's and stays as it is.
for example in "$ROOT"/examples/DATEN.DAT "$ROOT"/examples/*.KVR; do
    target="$WORK_DIR/$(basename "$example")"
    if [ ! -e "$target" ] && [ ! -L "$target" ]; then
        cp -n "$example" "$target"
    fi
done
cd "$WORK_DIR"
exec "$BUILD_DIR/src/app/zizoravir"
