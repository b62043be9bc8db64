#!/usr/bin/env bash
# Builds the Windows program and its installer on Debian, and tests them under Wine:
#   scripts/windows.sh            everything: Qt (once), the program, the zip, the installer, the tests
#   scripts/windows.sh -R NAME    as above, but only the Windows tests matching NAME (ctest -R)
#   scripts/windows.sh --no-tests the program, the zip and the installer, without the tests
# Leaves build-windows/Zizoravir.exe, build-windows/ZizorAvir-1.00-win64.zip,
# build-windows/ZizorAvir-1.00-setup.exe and their checksums, build-windows/SHA256SUMS.
#
# Qt for Windows is built from Debian's own source of the Linux Qt, static, with MinGW-w64. It
# is kept in a cache outside the checkout (ZIZORAVIR_CACHE, default ~/.cache/zizoravir), under a
# name made of Qt's version and a checksum of the build's options, so a clean clone reuses it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

WIN_DIR="$ROOT/build-windows"
CACHE_DIR="${ZIZORAVIR_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zizoravir}"
TOOLCHAIN_DIR="$ROOT/cmake/windows"

# MinGW-w64 builds for Windows; Debian's host Qt supplies moc, rcc and uic; dpkg-dev unpacks
# Qt's source; Wine, its fonts and Xvfb run the tests; nsis makes the installer; zip the archive;
# qt6-translations-l10n has Qt's German texts, which the program carries; python3-xlib drives
# the program's window from the tests.
ensure_packages "${BUILD_PACKAGES[@]}" qt6-base-dev-tools qt6-translations-l10n ninja-build perl \
    dpkg-dev debian-archive-keyring g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    wine wine64 fonts-wine xvfb xauth nsis zip python3 python3-xlib x11-utils file

# Every time a file keeps (rcc's resources, the zip's entries, the installer's copy of the
# program) is that of the last commit, or of debian/changelog outside a git checkout, so that the
# same source gives the same files, bit for bit.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null \
        || dpkg-parsechangelog -l "$ROOT/debian/changelog" -STimestamp)
fi
export SOURCE_DATE_EPOCH

# The Windows Qt is the same release as the Linux one: its Debian source package and version.
QT_SOURCE_VERSION=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
QT_CONFIGURE_OPTIONS=(-release -static -static-runtime -xplatform win32-g++ -qt-host-path /usr
    -nomake examples -nomake tests -no-dbus -no-opengl -no-feature-tabletevent
    -no-feature-network -no-feature-sql -no-feature-printsupport -no-feature-concurrent
    -no-feature-xml -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -no-icu)
# The prefix compiled into Qt (QLibraryInfo's) is this fixed one, not the cache's folder, which
# Qt is installed into as its staging prefix; and the paths of Qt's source and build folders are
# mapped to "." (-ffile-prefix-map). So no path of this machine enters the program, and a cache
# elsewhere gives the same Qt and the same Zizoravir.exe.
QT_BUILT_PREFIX=/opt/zizoravir-qt
QT_KEY=$( { printf '%s\n' "$QT_SOURCE_VERSION" "${QT_CONFIGURE_OPTIONS[@]}"
            printf '%s\n' "-prefix $QT_BUILT_PREFIX" "-ffile-prefix-map"
            cat "$TOOLCHAIN_DIR/mingw64-toolchain.cmake"
            x86_64-w64-mingw32-g++-posix --version | head -n 1; } | sha256sum | cut -c1-12)
QT_PREFIX="$CACHE_DIR/qt-$QT_SOURCE_VERSION-win64-$QT_KEY"

# The first deb line of the system's apt sources for Debian's main archive: its source packages
# are fetched from the same place, with the same key, without changing the system's sources.
debian_archive() {
    local uri
    uri=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null \
        | tr ' ' '\n' | grep -v -- '-security' | head -n 1 || true)
    if [ -z "$uri" ]; then
        uri=$(sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*\).*/\2/p' \
            /etc/apt/sources.list 2>/dev/null | grep -v -- '-security' | head -n 1 || true)
    fi
    [ -n "$uri" ] || { echo "No Debian archive found in the apt sources" >&2; exit 1; }
    printf '%s\n' "$uri"
}

# fetch_qt_source FOLDER: Debian's qt6-base source of QT_SOURCE_VERSION, unpacked in FOLDER.
# apt checks the archive's signature and the files' SHA256 sums against the signed index;
# dpkg-source checks them against the .dsc again while it unpacks and applies Debian's patches.
fetch_qt_source() {
    local folder=$1 codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mkdir -p "$folder/apt/lists/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(debian_archive) $codename main" \
        > "$folder/apt/sources.list"
    local apt_options=(-o "Dir::Etc::SourceList=$folder/apt/sources.list" -o Dir::Etc::SourceParts=-
        -o "Dir::State::Lists=$folder/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
        -o APT::Sandbox::User=root)
    apt-get "${apt_options[@]}" -q update
    (cd "$folder" && apt-get "${apt_options[@]}" -q source "qt6-base=$QT_SOURCE_VERSION")
}

build_qt() {
    if [ -f "$QT_PREFIX/.complete" ]; then
        echo "== Qt $QT_SOURCE_VERSION for Windows: cached in $QT_PREFIX"
        return 0
    fi
    echo "== Qt $QT_SOURCE_VERSION for Windows: building it once into $QT_PREFIX"
    local work="$QT_PREFIX.build"
    rm -rf "$work" "$QT_PREFIX"
    mkdir -p "$work"
    fetch_qt_source "$work/src"
    local source
    source=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    mkdir -p "$work/build"
    # Qt's own resources keep the time of its last Debian change, not of the unpacking.
    local prefix_map="-ffile-prefix-map=$work=."
    (cd "$work/build" \
        && export SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$source/debian/changelog" -STimestamp)" \
        && "$source/configure" -prefix "$QT_BUILT_PREFIX" -extprefix "$QT_PREFIX" \
        "${QT_CONFIGURE_OPTIONS[@]}" \
        -- -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_DIR/mingw64-toolchain.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -G Ninja \
        -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map" \
        && cmake --build . --parallel "$JOBS" && cmake --install .)
    # Where the source came from, for the notice that goes with the program.
    cp "$source/LICENSES/LGPL-3.0-only.txt" "$QT_PREFIX/LICENSE.LGPL3" 2>/dev/null \
        || cp "$source/LICENSE.LGPL3" "$QT_PREFIX/LICENSE.LGPL3"
    printf '%s\n' "$QT_SOURCE_VERSION" > "$QT_PREFIX/debian-source-version"
    rm -rf "$work"
    touch "$QT_PREFIX/.complete"
}

# The program, and with it the tests, cross-built against that Qt; warnings are errors.
build_program() {
    echo "== The program for Windows"
    # A build made against another Qt starts afresh: CMake would keep finding the old one.
    if [ -f "$WIN_DIR/CMakeCache.txt" ] \
        && ! grep -qxF "Qt6_DIR:PATH=$QT_PREFIX/lib/cmake/Qt6" "$WIN_DIR/CMakeCache.txt"; then
        rm -rf "$WIN_DIR/CMakeCache.txt" "$WIN_DIR/CMakeFiles"
    fi
    # The checkout's path, and the cache's, where Qt's headers are, stay out of the program:
    # the checkout is ".", the cache Qt's own prefix.
    local prefix_map="-ffile-prefix-map=$ROOT=. -ffile-prefix-map=$QT_PREFIX=$QT_BUILT_PREFIX"
    cmake -S "$ROOT" -B "$WIN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIZORAVIR_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_DIR/zizoravir-toolchain.cmake" \
        -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map" \
        -DZIZORAVIR_WINDOWS_QT="$QT_PREFIX" -DBUILD_TESTING="$BUILD_TESTS"
    cmake --build "$WIN_DIR" --parallel "$JOBS"
    x86_64-w64-mingw32-strip -o "$WIN_DIR/Zizoravir.exe" "$WIN_DIR/bin/Zizoravir.exe"
    x86_64-w64-mingw32-strip -o "$WIN_DIR/zizoravir-thumbnails.dll" \
        "$WIN_DIR/src/thumbnails/zizoravir-thumbnails.dll"
}

# The zip and the installer, from the program, the licences and a note of Qt's source.
package_program() {
    echo "== The zip and the installer"
    local stage="$WIN_DIR/package"
    rm -rf "$stage"
    mkdir -p "$stage/ZizorAvir-$VERSION"
    local folder="$stage/ZizorAvir-$VERSION"
    cp "$WIN_DIR/Zizoravir.exe" "$folder/Zizoravir.exe"
    # Windows users read the texts with Notepad: CR LF line ends, Windows' own code page.
    sed 's/$/\r/' "$ROOT/LICENSE" > "$folder/LICENSE.txt"
    sed 's/$/\r/' "$QT_PREFIX/LICENSE.LGPL3" > "$folder/Qt-LICENSE.LGPL3.txt"
    sed "s#@QT_SOURCE_VERSION@#$QT_SOURCE_VERSION#g; s#@QT_CONFIGURE_OPTIONS@#${QT_CONFIGURE_OPTIONS[*]}#; s/\$/\r/" \
        "$ROOT/packaging/windows/Qt-Hinweis.txt.in" | iconv -f UTF-8 -t WINDOWS-1252 \
        > "$folder/Qt-Hinweis.txt"
    # The same modes and times whatever the umask and the clock, and the entries in one order:
    # the zip and the installer keep them.
    find "$stage" -type d -exec chmod 0755 {} +
    find "$stage" -type f -exec chmod 0644 {} +
    chmod 0755 "$folder/Zizoravir.exe"
    find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    local zip="$WIN_DIR/ZizorAvir-$VERSION-win64.zip"
    rm -f "$zip"
    (cd "$stage" && find "ZizorAvir-$VERSION" | LC_ALL=C sort \
        | TZ=UTC zip -q -X -9 -@ "$zip")

    # The installer keeps each file's time: the DLL gets the commit's, as the staged files have.
    touch -d "@$SOURCE_DATE_EPOCH" "$WIN_DIR/zizoravir-thumbnails.dll"
    local size_kb
    size_kb=$(( ($(stat -c %s "$folder/Zizoravir.exe") + $(stat -c %s "$WIN_DIR/zizoravir-thumbnails.dll") + 1023) / 1024 ))
    makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DPROGRAM="$folder/Zizoravir.exe" \
        -DTHUMBNAILS="$WIN_DIR/zizoravir-thumbnails.dll" \
        -DICON="$ROOT/packaging/icons/zizoravir.ico" -DLICENSE="$folder/LICENSE.txt" \
        -DSIZE_KB="$size_kb" -DOUTFILE="$WIN_DIR/ZizorAvir-$VERSION-setup.exe" \
        "$ROOT/packaging/windows/installer.nsi"
    file "$WIN_DIR/Zizoravir.exe" "$WIN_DIR/zizoravir-thumbnails.dll" \
        "$WIN_DIR/ZizorAvir-$VERSION-setup.exe"
    # What a user checks a download against: sha256sum -c SHA256SUMS.
    (cd "$WIN_DIR" && sha256sum "ZizorAvir-$VERSION-win64.zip" "ZizorAvir-$VERSION-setup.exe" \
        > SHA256SUMS)
    cat "$WIN_DIR/SHA256SUMS"
}

STARTED_XVFB=
STARTED_PREFIX=
MOUNTED_DRIVE=
stop_wine_desktop() {
    if [ -n "$MOUNTED_DRIVE" ]; then
        umount "$MOUNTED_DRIVE" 2>/dev/null || true
    fi
    if [ -n "$STARTED_PREFIX" ]; then
        WINEPREFIX="$STARTED_PREFIX" wineserver -k 2>/dev/null || true
    fi
    if [ -n "$STARTED_XVFB" ]; then
        kill -TERM "$STARTED_XVFB" 2>/dev/null || true
        wait "$STARTED_XVFB" 2>/dev/null || true
    fi
}

# A display and a Windows of the tests' own: an Xvfb at 96 DPI on a free display number and a
# fresh Wine prefix in build-windows/prefix, with Wine's fonts where Wine finds them.
start_wine_desktop() {
    local display=90
    while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
        display=$((display + 1))
    done
    Xvfb ":$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
    STARTED_XVFB=$!
    trap stop_wine_desktop EXIT
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
    # Wine links the prefix's Desktop and Documents into HOME: a home of the tests' own, so that
    # no dialog under test browses, or writes into, the real one.
    export DISPLAY=":$display" WINEPREFIX="$WIN_DIR/prefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" HOME="$WIN_DIR/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" \
        XDG_DATA_HOME="$HOME/.local/share"
    rm -rf "$WINEPREFIX" "$HOME"
    mkdir -p "$HOME"
    STARTED_PREFIX=$WINEPREFIX
    wineboot -i >/dev/null 2>&1
    # There is no window manager on this display: Wine need not wait for one each time a window
    # is hidden (two seconds each, minutes over the suite).
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

    # A drive of 64 KiB, T:, for the full-disk test; only root may mount it, else that test skips.
    local drive="$WIN_DIR/fulldrive"
    mkdir -p "$drive"
    if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=64k,mode=0777 tmpfs "$drive"; then
        MOUNTED_DRIVE=$drive
        ln -sfn "$drive" "$WINEPREFIX/dosdevices/t:"
        export ZIZORAVIR_TEST_FULL_DRIVE=T:
    fi
}

VERSION=1.00
BUILD_TESTS=ON
if [ "${1:-}" = --no-tests ]; then
    BUILD_TESTS=OFF
    shift
fi
build_qt
build_program
package_program
[ "$BUILD_TESTS" = OFF ] && exit 0

echo "== The Windows tests under Wine"
start_wine_desktop
ctest --test-dir "$WIN_DIR" --output-on-failure --no-tests=error --parallel "$JOBS" "$@"
