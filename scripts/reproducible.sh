#!/usr/bin/env bash
# Checks that the release files are rebuilt bit for bit: the Debian package (and its debug
# symbols), Zizoravir.exe and the thumbnails' DLL, the Windows zip, the installer and their
# SHA256SUMS. Builds the last commit twice, from two fresh clones at different paths, minutes
# apart, with another umask, time zone and locale, compares the files with cmp, and shows
# diffoscope's view of any that differ. Then looks for the paths of the clones, their build
# folders, the checkout and the static Qt's cache in the files: none may be there. Last,
# reprotest builds the Debian package twice more with the variations it needs no virtual machine
# for, and must agree.
#   scripts/reproducible.sh
# The Debian package is built as dpkg-buildpackage builds it, without its tests
# (DEB_BUILD_OPTIONS=nocheck), the Windows files by scripts/windows.sh --no-tests, each with its
# Qt from the same cache (the first run of scripts/windows.sh builds it).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# git makes the clones; debhelper builds the package; diffoscope shows what differs; unzip opens
# the zip to look inside. scripts/windows.sh installs what the Windows build needs.
# reprotest, faketime and disorderfs build the Debian package twice more, varied as reprotest
# varies builds.
ensure_packages "${BUILD_PACKAGES[@]}" git dpkg-dev debhelper diffoscope-minimal unzip \
    reprotest faketime disorderfs

git -C "$ROOT" rev-parse --verify -q HEAD >/dev/null \
    || { echo "scripts/reproducible.sh builds the last commit: $ROOT is no git checkout" >&2; exit 1; }
# Both builds are of this commit, whatever is committed meanwhile.
COMMIT=$(git -C "$ROOT" rev-parse HEAD)
if [ -n "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ]; then
    echo "Note: uncommitted changes are not checked, only the last commit $(git -C "$ROOT" rev-parse --short HEAD)"
fi

CACHE_DIR="${ZIZORAVIR_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zizoravir}"
VERSION=1.00
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/zizoravir-reproducible.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

# build_from CLONE UMASK TZ LOCALE: a clean clone of the last commit at CLONE, the Debian package
# beside it and the Windows files in its build-windows/, with that umask, time zone and locale.
build_from() {
    local clone=$1 mask=$2 zone=$3 locale=$4
    echo "== Building from $clone (umask $mask, TZ=$zone, LC_ALL=$locale)"
    mkdir -p "$(dirname "$clone")"
    git clone -q "$ROOT" "$clone"
    git -C "$clone" checkout -q --detach "$COMMIT"
    (
        umask "$mask"
        export TZ="$zone" LC_ALL="$locale" LANG="$locale"
        unset SOURCE_DATE_EPOCH
        cd "$clone"
        DEB_BUILD_OPTIONS="nocheck parallel=$JOBS" dpkg-buildpackage -us -uc -b -Pnocheck \
            >"$clone.debian.log" 2>&1 \
            || { tail -n 50 "$clone.debian.log" >&2; echo "dpkg-buildpackage failed in $clone" >&2; exit 1; }
        bash scripts/windows.sh --no-tests >"$clone.windows.log" 2>&1 \
            || { tail -n 50 "$clone.windows.log" >&2; echo "scripts/windows.sh failed in $clone" >&2; exit 1; }
    )
}

# The release files of a build from CLONE, one path a line.
release_files() {
    local clone=$1
    printf '%s\n' "$(dirname "$clone")/zizoravir_${VERSION}_$(dpkg --print-architecture).deb" \
        "$(dirname "$clone")/zizoravir-dbgsym_${VERSION}_$(dpkg --print-architecture).deb" \
        "$clone/build-windows/Zizoravir.exe" "$clone/build-windows/zizoravir-thumbnails.dll" \
        "$clone/build-windows/ZizorAvir-$VERSION-win64.zip" \
        "$clone/build-windows/ZizorAvir-$VERSION-setup.exe" "$clone/build-windows/SHA256SUMS"
}

# unpacked FILE FOLDER: what FILE holds, to be searched: a package's files, a zip's entries, or
# the file itself.
unpacked() {
    local file=$1 folder=$2
    mkdir -p "$folder"
    case $file in
    *.deb) dpkg-deb -x "$file" "$folder" && dpkg-deb -e "$file" "$folder/DEBIAN" ;;
    *.zip) unzip -q "$file" -d "$folder" ;;
    *) cp "$file" "$folder/" ;;
    esac
}

FIRST="$SCRATCH/a/zizoravir"
SECOND="$SCRATCH/another-folder/b/zizoravir-$VERSION"
build_from "$FIRST" 022 UTC C.UTF-8
# The second starts when the first has ended, minutes later.
build_from "$SECOND" 002 Pacific/Kiritimati C

echo "== Comparing"
mapfile -t first_files < <(release_files "$FIRST")
mapfile -t second_files < <(release_files "$SECOND")
failed=0
for i in "${!first_files[@]}"; do
    a=${first_files[$i]} b=${second_files[$i]}
    if cmp -s "$a" "$b"; then
        echo "the same: $(basename "$a") ($(sha256sum "$a" | cut -c1-16)…)"
    else
        echo "DIFFERENT: $(basename "$a")" >&2
        # A look at the difference, within bounds of time and length: a program of 20 MB
        # takes diffoscope minutes.
        timeout 900 diffoscope --text - --max-report-size 200000 "$a" "$b" >&2 || true
        failed=1
    fi
done

echo "== Looking for this machine's paths in them"
n=0
for file in "${first_files[@]}" "${second_files[@]}"; do
    n=$((n + 1))
    contents="$SCRATCH/contents/$n"
    unpacked "$file" "$contents"
    for path in "$SCRATCH" "$ROOT" "$CACHE_DIR"; do
        if grep -r -a -l -F -e "$path" "$contents" >&2; then
            echo "FOUND: $path in $file" >&2
            failed=1
        fi
    done
done
echo "== reprotest on the Debian package"
# Every variation that needs no virtual machine: build path, time (faketime), environment, home,
# locale, time zone, umask, CPUs, kernel name, ASLR, file order (disorderfs, where FUSE is);
# another user and host name would need one.
variations=-user_group,-domain_host
[ -c /dev/fuse ] || variations+=,-fileordering
clone="$SCRATCH/reprotest/zizoravir"
git clone -q "$ROOT" "$clone"
git -C "$clone" checkout -q --detach "$COMMIT"
if (cd "$clone" && reprotest --vary="$variations" --store-dir "$SCRATCH/reprotest/out" \
    --build-command "DEB_BUILD_OPTIONS='nocheck parallel=$JOBS' dpkg-buildpackage -us -uc -b -Pnocheck" \
    . '../*.deb' -- null) >"$SCRATCH/reprotest.log" 2>&1; then
    grep -A3 '^No differences\|^Reproduction successful' "$SCRATCH/reprotest.log" || true
else
    tail -n 80 "$SCRATCH/reprotest.log" >&2
    echo "reprotest finds the Debian package built differently" >&2
    failed=1
fi

[ "$failed" -eq 0 ] || { echo "FAIL: the release files are not rebuilt bit for bit" >&2; exit 1; }
echo "The release files are the same, bit for bit, and name no path of this machine"
