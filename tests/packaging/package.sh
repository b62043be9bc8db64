#!/usr/bin/env bash
# The Debian package, one step per CTest test:
#   package.sh build CPACK BUILD_DIR OUT_DIR   builds it with cpack into OUT_DIR
#   package.sh contents OUT_DIR                checks what it holds and what it depends on
#   package.sh install OUT_DIR                 as root: installs it, starts the installed program
#                                              once, removes it again
set -euo pipefail
shopt -s nullglob

readonly AppId=org.example.zizoravir
readonly SkipCode=77

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "SKIP: $*"
    exit "$SkipCode"
}

the_package() {
    local packages=("$1"/zizoravir_*.deb)
    [ ${#packages[@]} -eq 1 ] || fail "expected one zizoravir package in $1, found ${#packages[@]}"
    printf '%s\n' "${packages[0]}"
}

build() {
    local cpack=$1 build_dir=$2 out=$3
    rm -rf "$out"
    mkdir -p "$out"
    "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out"
    the_package "$out" >/dev/null
}

contents() {
    local package
    package=$(the_package "$1")
    local listing
    listing=$(dpkg-deb -c "$package" | awk '{ print $6 }')
    local path
    for path in /usr/bin/zizoravir \
        /usr/share/applications/$AppId.desktop \
        /usr/share/metainfo/$AppId.metainfo.xml \
        /usr/share/icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/zizoravir.png \
        /usr/share/icons/hicolor/scalable/apps/zizoravir.svg; do
        grep -qxF ".$path" <<<"$listing" || fail "the package lacks $path"
    done

    local field expected
    for field in Package:zizoravir Version:1.00 Section:games Architecture:"$(dpkg --print-architecture)"; do
        expected=${field#*:}
        field=${field%%:*}
        [ "$(dpkg-deb -f "$package" "$field")" = "$expected" ] \
            || fail "$field is '$(dpkg-deb -f "$package" "$field")', not '$expected'"
    done

    # dpkg-shlibdeps found the libraries the program links, with versions from their symbols.
    local depends dependency
    depends=$(dpkg-deb -f "$package" Depends)
    echo "Depends: $depends"
    for dependency in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
        grep -qE "(^|, )${dependency//+/\\+} \(>= [^)]+\)(,|$)" <<<"$depends" \
            || fail "Depends lacks $dependency with a version"
    done
    grep -qE "(^|, )qt6-qpa-plugins(,|$)" <<<"$depends" || fail "Depends lacks qt6-qpa-plugins"

    local tree="$1/tree"
    rm -rf "$tree"
    dpkg-deb -x "$package" "$tree"
    file -b "$tree/usr/bin/zizoravir" | grep -q '^ELF .* executable' \
        || fail "/usr/bin/zizoravir is no executable: $(file -b "$tree/usr/bin/zizoravir")"
    [ -x "$tree/usr/bin/zizoravir" ] || fail "/usr/bin/zizoravir may not be run"
    # The metadata, its desktop entry and the program as they lie installed, checked together.
    appstreamcli validate-tree --no-net --strict --pedantic "$tree"
    desktop-file-validate "$tree/usr/share/applications/$AppId.desktop"
    echo "the package holds the program, its desktop entry, metadata and icons"
}

remove_package() {
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=300 zizoravir
}

install() {
    [ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
    command -v apt-get >/dev/null || skip "no apt-get here"
    local package
    package=$(the_package "$1")

    # Build folders of one checkout may run this at the same time; one at a time installs.
    local lock_dir=/run/lock
    [ -d "$lock_dir" ] || lock_dir=/tmp
    exec 9>"$lock_dir/zizoravir-package-test.lock"
    flock -w 600 9 || fail "another package test holds the lock"
    if [ "$(dpkg-query -W -f='${Status}' zizoravir 2>/dev/null)" = "install ok installed" ]; then
        skip "zizoravir is installed on this system already, and this test leaves it alone"
    fi

    trap remove_package EXIT
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=300 "$package"
    [ "$(dpkg-query -S /usr/bin/zizoravir)" = "zizoravir: /usr/bin/zizoravir" ] \
        || fail "/usr/bin/zizoravir does not come from the package"

    local run_dir log pid
    run_dir=$(mktemp -d)
    log="$run_dir/output.txt"
    (cd "$run_dir" && exec env QT_QPA_PLATFORM=offscreen /usr/bin/zizoravir) >"$log" 2>&1 &
    pid=$!
    sleep 1
    if ! kill -0 "$pid" 2>/dev/null; then
        local status=0
        wait "$pid" || status=$?
        cat "$log" >&2
        fail "the installed program ended within a second, exit status $status"
    fi
    kill "$pid"
    wait "$pid" || true
    rm -rf "$run_dir"
    echo "the installed program started and ran"

    trap - EXIT
    remove_package
    [ ! -e /usr/bin/zizoravir ] || fail "removing the package left /usr/bin/zizoravir behind"
}

case "${1:-}" in
build) build "$2" "$3" "$4" ;;
contents) contents "$2" ;;
install) install "$2" ;;
*) fail "usage: package.sh build CPACK BUILD_DIR OUT_DIR | contents OUT_DIR | install OUT_DIR" ;;
esac
