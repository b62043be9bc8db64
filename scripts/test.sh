#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
# Extra arguments go to ctest, e.g. scripts/test.sh -R tst_levelgrid
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# xvfb and xauth run the keyboard tests on a real X server; clang-format checks the layout;
# desktop-file-utils, appstream, dpkg-dev and file check the desktop entry and the package.
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth clang-format desktop-file-utils appstream dpkg-dev file

configure_and_build -DZIZORAVIR_WERROR=ON
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" "$@"
