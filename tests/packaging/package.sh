#!/usr/bin/env bash
# The Debian package, one step per CTest test:
#   package.sh build SOURCE_DIR OUT_DIR          builds it from debian/ with dpkg-buildpackage, as
#                                                Debian does, from a copy of the checkout's files in
#                                                OUT_DIR (without its tests: DEB_BUILD_OPTIONS=nocheck,
#                                                as the suite runs them), and leaves there the
#                                                source package, the binary ones and the .changes
#   package.sh contents OUT_DIR CMAKE BUILD_DIR  checks what it holds, against what cmake --install
#                                                puts in place, and what it depends on
#   package.sh lintian OUT_DIR                   checks the .changes, source and binaries, with
#                                                lintian --pedantic: no error, no warning, no
#                                                pedantic tag that debian/ does not override
#   package.sh install OUT_DIR                   with ZIZORAVIR_TEST_INSTALL=1, as root: installs
#                                                it, starts the installed program once from its
#                                                desktop entry's command, draws a level by its
#                                                thumbnailer entry, removes it again
#   package.sh autopkgtest OUT_DIR               with ZIZORAVIR_TEST_INSTALL=1, as root: runs the
#                                                package's own tests (debian/tests) on this system
#                                                with autopkgtest, then removes the package again
# and, without the package:
#   package.sh entry CMAKE BUILD_DIR SCRATCH LEVEL BIN_DIR  installs with cmake --install into
#                                                a prefix with a blank, $ and % in its path below
#                                                SCRATCH, checks that the entry names the
#                                                thumbnailer in BIN_DIR there (bin, or games as
#                                                the Debian package configures it), and draws LEVEL
#                                                by it, with an empty PATH
# and the manual pages it installs, from the sources:
#   package.sh manual_pages PAGE...              renders each as lintian does: no message
set -euo pipefail
shopt -s nullglob

readonly AppId=org.example.zizoravir
readonly SkipCode=77
# Debian keeps games and their tools in /usr/games.
readonly Program=/usr/games/zizoravir
readonly Thumbnailer=/usr/games/zizoravir-thumbnailer
readonly DocDir=/usr/share/doc/zizoravir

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

the_changes() {
    local changes=("$1"/zizoravir_*.changes)
    [ ${#changes[@]} -eq 1 ] || fail "expected one .changes file in $1, found ${#changes[@]}"
    printf '%s\n' "${changes[0]}"
}

# copy_sources SOURCE_DIR TARGET: the checkout's files as git knows them, committed or not (but
# no build folder), or all but build folders where it is no git checkout.
copy_sources() {
    local source_dir=$1 target=$2
    mkdir -p "$target"
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard \
            | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done \
            | tar --null -T - -cf -) | tar -xf - -C "$target"
    else
        (cd "$source_dir" && tar --exclude='./build*' --exclude=./work -cf - .) \
            | tar -xf - -C "$target"
    fi
}

build() {
    local source_dir=$1 out=$2
    rm -rf "$out"
    mkdir -p "$out"
    # dpkg-buildpackage writes its results beside the source tree.
    copy_sources "$source_dir" "$out/zizoravir"
    local jobs
    jobs=$(nproc 2>/dev/null || echo 2)
    (cd "$out/zizoravir" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -Pnocheck) \
        || fail "dpkg-buildpackage failed"
    the_package "$out" >/dev/null
    the_changes "$out" >/dev/null
}

# The regular files a package holds, one path a line, sorted.
package_files() {
    dpkg-deb -c "$1" | awk '$1 ~ /^-/ { sub(/^\./, "", $6); print $6 }' | LC_ALL=C sort
}

contents() {
    local out=$1 cmake=$2 build_dir=$3
    local package
    package=$(the_package "$out")
    local listing
    listing=$(package_files "$package")
    local path
    for path in $Program $Thumbnailer \
        /usr/share/applications/$AppId.desktop \
        /usr/share/mime/packages/zizoravir.xml /usr/share/thumbnailers/zizoravir.thumbnailer \
        /usr/share/metainfo/$AppId.metainfo.xml \
        /usr/share/icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/zizoravir.png \
        /usr/share/icons/hicolor/scalable/apps/zizoravir.svg \
        /usr/share/man/man6/zizoravir.6.gz /usr/share/man/de/man6/zizoravir.6.gz \
        /usr/share/man/man6/zizoravir-thumbnailer.6.gz \
        /usr/share/man/de/man6/zizoravir-thumbnailer.6.gz \
        $DocDir/copyright $DocDir/changelog.gz; do
        grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
    done
    ! grep -q '^/usr/bin/' <<<"$listing" || fail "the package has programs in /usr/bin"

    # Everything cmake --install puts in place is packaged, the programs in /usr/games instead of
    # /usr/bin, and the package adds only its copyright file and changelog.
    local installed="$out/installed"
    rm -rf "$installed"
    "$cmake" --install "$build_dir" --prefix "$installed/usr" >/dev/null
    local installed_files
    installed_files=$( (
        cd "$installed" && find . -type f | sed -e 's/^\.//' -e "s|^/usr/bin/zizoravir\$|$Program|" \
            -e "s|^/usr/bin/zizoravir-thumbnailer\$|$Thumbnailer|"
        printf '%s\n' "$DocDir/copyright" "$DocDir/changelog.gz"
    ) | LC_ALL=C sort)
    if [ "$listing" != "$installed_files" ]; then
        diff -u --label 'cmake --install' --label package <(echo "$installed_files") \
            <(echo "$listing") >&2 || true
        fail "the package's files (+) differ from what cmake --install puts in place (-)"
    fi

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

    local tree="$out/tree"
    rm -rf "$tree"
    dpkg-deb -x "$package" "$tree"
    file -b "$tree$Program" | grep -q '^ELF .* executable' \
        || fail "$Program is no executable: $(file -b "$tree$Program")"
    [ -x "$tree$Program" ] || fail "$Program may not be run"
    # The desktop entry starts the program by its name, which Debian's PATH finds in /usr/games.
    [ "$(desktop_command "$tree/usr/share/applications/$AppId.desktop")" = zizoravir ] \
        || fail "the desktop entry does not start zizoravir"
    # The thumbnailer entry names the thumbnailer where the package puts it.
    local entry_file=$tree/usr/share/thumbnailers/zizoravir.thumbnailer
    [ "$(entry_value "$entry_file" TryExec)" = "$Thumbnailer" ] \
        || fail "the package's thumbnailer entry has TryExec '$(entry_value "$entry_file" TryExec)'"
    [ "$(entry_value "$entry_file" Exec)" = "$Thumbnailer -s %s %i %o" ] \
        || fail "the package's thumbnailer entry has Exec '$(entry_value "$entry_file" Exec)'"
    # The copyright file names the licence and where Debian keeps its text.
    grep -qxF 'License: GPL-3.0-or-later' "$tree$DocDir/copyright" \
        || fail "the copyright file does not name GPL-3.0-or-later"
    grep -qF '/usr/share/common-licenses/GPL-3' "$tree$DocDir/copyright" \
        || fail "the copyright file does not point to /usr/share/common-licenses/GPL-3"
    zcat "$tree$DocDir/changelog.gz" | head -n 1 | grep -q '^zizoravir (1\.00) ' \
        || fail "the changelog does not start with version 1.00"
    local page
    for page in /usr/share/man/man6/zizoravir.6.gz /usr/share/man/de/man6/zizoravir.6.gz; do
        zcat "$tree$page" | grep -q '^\.TH ZIZORAVIR 6 ' \
            || fail "$page is no manual page of section 6"
    done
    # The metadata, its desktop entry and the program as they lie installed, checked together.
    appstreamcli validate-tree --no-net --strict --pedantic "$tree"
    desktop-file-validate "$tree/usr/share/applications/$AppId.desktop"
    echo "the package holds the program, its desktop entry, metadata, icons, manual pages,"
    echo "copyright file and changelog"
}

# entry_value ENTRY KEY: the string KEY holds in the thumbnailer entry ENTRY, \\ read as \.
entry_value() {
    local line
    line=$(sed -n "s/^$2=//p" "$1" | head -n 1)
    printf '%s\n' "${line//\\\\/\\}"
}

# thumbnail_by_entry ENTRY LEVEL OUTPUT: runs the entry's Exec as a file manager does, for 128
# pixels, with nothing in the environment and an empty PATH; checks that it wrote a PNG.
thumbnail_by_entry() {
    local entry=$1 level=$2 output=$3
    local exec_line try_exec
    exec_line=$(entry_value "$entry" Exec)
    try_exec=$(entry_value "$entry" TryExec)
    [[ $try_exec == /* ]] || fail "TryExec is '$try_exec', not a full path"
    [ -x "$try_exec" ] || fail "TryExec names '$try_exec', which is not an installed program"
    # The Exec line quotes as the shell's double quotes do, and its field codes are words of
    # their own; the line is ours, written by installentry.cmake.
    local words=() command=() word
    eval "words=($exec_line)"
    [ "${words[0]//%%/%}" = "$try_exec" ] \
        || fail "Exec runs '${words[0]//%%/%}', TryExec names '$try_exec'"
    for word in "${words[@]}"; do
        case $word in
        %s) command+=(128) ;;
        %i) command+=("$level") ;;
        %o) command+=("$output") ;;
        *) command+=("${word//%%/%}") ;;
        esac
    done
    rm -f "$output"
    env -i PATH= "${command[@]}" || fail "the entry's command failed: ${command[*]}"
    [ "$(head -c 8 "$output" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
        || fail "the entry's command wrote no PNG picture to $output"
    echo "the entry's command, run with an empty PATH, drew $(basename "$level"): ${command[*]}"
}

entry() {
    local cmake=$1 build_dir=$2 scratch=$3 level=$4 bin_dir=$5
    rm -rf "$scratch"
    mkdir -p "$scratch"
    trap "rm -rf $(printf '%q' "$scratch")" EXIT
    local prefix="$scratch/a prefix \$HOME 100%"
    "$cmake" --install "$build_dir" --prefix "$prefix" >/dev/null
    local file="$prefix/share/thumbnailers/zizoravir.thumbnailer"
    [ -f "$file" ] || fail "cmake --install put no thumbnailer entry in $prefix/share/thumbnailers"
    [ "$(entry_value "$file" TryExec)" = "$prefix/$bin_dir/zizoravir-thumbnailer" ] \
        || fail "TryExec is '$(entry_value "$file" TryExec)', not $prefix/$bin_dir/zizoravir-thumbnailer"
    thumbnail_by_entry "$file" "$level" "$scratch/thumbnail.png"
}

# desktop_command DESKTOP_FILE: the command its Exec line runs, field codes left out.
desktop_command() {
    local exec_line word all=()
    exec_line=$(sed -n 's/^Exec=//p' "$1" | head -n 1)
    read -r -a all <<<"$exec_line"
    for word in "${all[@]}"; do
        [[ $word == %* ]] || printf '%s\n' "$word"
    done
}

lintian_check() {
    command -v lintian >/dev/null || skip "lintian is not installed (apt-get install lintian)"
    local changes
    changes=$(the_changes "$1")
    # Infos are shown; errors, warnings and pedantic tags fail, but those debian/ overrides, each
    # with its reason.
    lintian --pedantic --display-info --fail-on error,warning,pedantic "$changes" \
        || fail "lintian finds errors, warnings or pedantic remarks in $(basename "$changes")"
    echo "lintian --pedantic finds no error, warning or pedantic remark in $(basename "$changes")"
}

manual_pages() {
    if ! command -v man >/dev/null || ! command -v lexgrog >/dev/null; then
        skip "man-db is not installed"
    fi
    local page messages
    for page in "$@"; do
        messages=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 \
            >/dev/null)
        [ -z "$messages" ] || fail "$page: $messages"
        lexgrog "$page" || fail "lexgrog finds no name and summary in $page"
    done
}

remove_package() {
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=300 zizoravir
}

# take_the_system: the tests that install the package take turns (build folders of one
# checkout may run them at the same time), and leave a zizoravir installed otherwise alone.
take_the_system() {
    local lock_dir=/run/lock
    [ -d "$lock_dir" ] || lock_dir=/tmp
    exec 9>"$lock_dir/zizoravir-package-test.lock"
    flock -w 600 9 || fail "another package test holds the lock"
    if [ "$(dpkg-query -W -f='${Status}' zizoravir 2>/dev/null)" = "install ok installed" ]; then
        skip "zizoravir is installed on this system already, and this test leaves it alone"
    fi
}

install() {
    [ "${ZIZORAVIR_TEST_INSTALL:-}" = 1 ] \
        || skip "set ZIZORAVIR_TEST_INSTALL=1 to install and remove the package on this system"
    [ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
    command -v apt-get >/dev/null || skip "no apt-get here"
    local package
    package=$(the_package "$1")

    take_the_system

    trap remove_package EXIT
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=300 "$package"
    [ "$(dpkg-query -S $Program)" = "zizoravir: $Program" ] \
        || fail "$Program does not come from the package"
    # man zizoravir finds the English page, and in German the German one.
    if command -v man >/dev/null; then
        [ "$(man -w zizoravir)" = /usr/share/man/man6/zizoravir.6.gz ] \
            || fail "man zizoravir finds '$(man -w zizoravir)'"
        [ "$(man -L de -w zizoravir)" = /usr/share/man/de/man6/zizoravir.6.gz ] \
            || fail "man -L de zizoravir finds '$(man -L de -w zizoravir)'"
    fi

    # The program starts as a desktop session starts it from the menu: by the desktop entry's
    # command, looked up in the PATH Debian gives a user's session (/etc/login.defs), less
    # /usr/local, which is the administrator's and may hold a copy installed by hand.
    local command
    mapfile -t command < <(desktop_command /usr/share/applications/$AppId.desktop)
    [ ${#command[@]} -gt 0 ] || fail "the installed desktop entry has no Exec line"
    local session_path
    session_path=$(sed -n 's/^ENV_PATH[[:space:]]\{1,\}PATH=//p' /etc/login.defs 2>/dev/null \
        | head -n 1)
    [ -n "$session_path" ] || session_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
    session_path=$(tr ':' '\n' <<<"$session_path" | grep -v '^/usr/local/' | paste -sd :)
    [ "$(PATH=$session_path command -v "${command[0]}")" = "$Program" ] \
        || fail "the desktop entry's '${command[0]}' is not $Program on the PATH $session_path"

    local run_dir log pid
    run_dir=$(mktemp -d)
    log="$run_dir/output.txt"
    (cd "$run_dir" && exec env PATH="$session_path" QT_QPA_PLATFORM=offscreen "${command[@]}") \
        >"$log" 2>&1 &
    pid=$!
    # Started and running is waiting for events: asleep in poll(), as its event loop waits. A
    # program that ends first, or does not get there within half a minute, failed to start.
    local tries=0
    until grep -q '^poll\|^do_sys_poll\|^do_epoll_wait\|^ep_poll' "/proc/$pid/wchan" 2>/dev/null \
        && kill -0 "$pid" 2>/dev/null; do
        if ! kill -0 "$pid" 2>/dev/null || [ "$tries" -ge 3000 ]; then
            local status=timeout
            if kill "$pid" 2>/dev/null; then
                wait "$pid" || true
            else
                status=0
                wait "$pid" || status=$?
            fi
            cat "$log" >&2
            fail "the installed program did not get to wait for events, exit status $status"
        fi
        tries=$((tries + 1))
        sleep 0.01
    done
    kill "$pid"
    wait "$pid" || true
    echo "the installed program started and ran"
    # A file manager draws a level by the installed entry, whatever PATH it has.
    printf '400\r3\r21\r\r\n' >"$run_dir/RAUM.KVR"
    thumbnail_by_entry /usr/share/thumbnailers/zizoravir.thumbnailer "$run_dir/RAUM.KVR" \
        "$run_dir/thumbnail.png"
    rm -rf "$run_dir"

    trap - EXIT
    remove_package
    [ ! -e $Program ] || fail "removing the package left $Program behind"
    echo "the package installed, started from its desktop entry and was removed again"
}

# The package's own tests, as Debian runs them on an installed package, here on this system.
autopkgtest_run() {
    [ "${ZIZORAVIR_TEST_INSTALL:-}" = 1 ] \
        || skip "set ZIZORAVIR_TEST_INSTALL=1 to install and remove the package on this system"
    [ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
    command -v autopkgtest >/dev/null || skip "autopkgtest is not installed (apt-get install autopkgtest)"
    local changes
    changes=$(the_changes "$1")

    take_the_system

    trap remove_package EXIT
    local results="$1/autopkgtest"
    rm -rf "$results"
    autopkgtest --output-dir "$results" "$changes" -- null \
        || fail "autopkgtest failed (its results are in $results)"
    trap - EXIT
    remove_package
    [ ! -e $Program ] || fail "removing the package left $Program behind"
    echo "autopkgtest passed on the installed package, which was removed again"
}

case "${1:-}" in
build) build "$2" "$3" ;;
contents) contents "$2" "$3" "$4" ;;
lintian) lintian_check "$2" ;;
install) install "$2" ;;
autopkgtest) autopkgtest_run "$2" ;;
entry) entry "$2" "$3" "$4" "$5" "$6" ;;
manual_pages) manual_pages "${@:2}" ;;
*) fail "usage: package.sh build SOURCE_DIR OUT_DIR | contents OUT_DIR CMAKE BUILD_DIR" \
    "| lintian OUT_DIR | install OUT_DIR | autopkgtest OUT_DIR | manual_pages PAGE..." \
    "| entry CMAKE BUILD_DIR SCRATCH LEVEL BIN_DIR" ;;
esac
