#!/usr/bin/env bash
# Builds and runs every test: the suite with warnings as errors, the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded fuzz run of both file readers.
#   scripts/test.sh                  everything (ZIZORAVIR_FUZZ_SECONDS per fuzz target, default 60)
#   scripts/test.sh -R tst_levelgrid only the normal suite, with these arguments for ctest
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# xvfb and xauth run the keyboard tests on a real X server, openbox the window tests under a
# window manager, dbus-daemon and at-spi2-core the field's accessibility test on the
# accessibility bus; clang-format checks the layout;
# desktop-file-utils, appstream, dpkg-dev and file check the desktop entry and the package;
# lintian checks the package and its manual pages; clang and its runtime build the fuzz
# targets; xfsprogs makes the file system a power cut is tried on; shared-mime-info checks the
# level files' type; strace shows that the thumbnailer syncs nothing; dbus-x11 (dbus-launch,
# which starts a bus where none runs) and x11-utils let the start without a session bus be tried;
# libx11-dev and libxdamage-dev build the benchmarks; ntfs-3g, exfatprogs, exfat-fuse, dosfstools
# and fusefat make and mount the Windows disks (NTFS, exFAT, FAT) that saves are tried on;
# debhelper builds the Debian package from debian/, and autopkgtest runs its tests.
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth clang-format desktop-file-utils appstream \
    dpkg-dev file lintian clang libclang-rt-14-dev xfsprogs openbox shared-mime-info dbus-daemon \
    at-spi2-core strace dbus-x11 x11-utils libx11-dev libxdamage-dev ntfs-3g exfatprogs \
    exfat-fuse dosfstools fusefat debhelper autopkgtest

echo "== The test suite"
# The benchmarks are built too, not run (bench/run.sh runs them), so that they keep compiling.
configure_and_build -DZIZORAVIR_WERROR=ON -DZIZORAVIR_BENCH=ON
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error --parallel "$JOBS" "$@"
[ $# -gt 0 ] && exit 0

echo "== The test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
# The package tests would build and install a second, instrumented package: the suite above
# has checked the package already.
build_in "$ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DZIZORAVIR_WERROR=ON \
    -DZIZORAVIR_SANITIZE=ON
ctest --test-dir "$ROOT/build-sanitize" --output-on-failure --parallel "$JOBS" -E '^package_'

echo "== Fuzzing the level file reader and the DATEN.DAT reader"
bash "$ROOT/scripts/fuzz.sh" "${ZIZORAVIR_FUZZ_SECONDS:-60}"
