# Shared by run.sh and test.sh: finds the checkout and installs missing Debian packages.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR="$ROOT/build"
JOBS=$(nproc 2>/dev/null || echo 2)

# Packages needed to build the program; it carries Qt's German texts for systems without them.
BUILD_PACKAGES=(cmake g++ make qt6-base-dev qt6-translations-l10n libxcb1-dev pkg-config)

missing_packages() {
    local package
    for package in "$@"; do
        if [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]; then
            printf '%s\n' "$package"
        fi
    done
}

# ensure_packages PACKAGE...: installs what is missing as root or through sudo, or prints the
# command to run and stops.
ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0

    local install=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing ${missing[*]} ..."
        DEBIAN_FRONTEND=noninteractive apt-get update -q
        DEBIAN_FRONTEND=noninteractive "${install[@]}"
    elif command -v sudo >/dev/null 2>&1; then
        echo "Installing ${missing[*]} with sudo ..."
        sudo apt-get update -q
        sudo DEBIAN_FRONTEND=noninteractive "${install[@]}"
    else
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root, then run this command again:" >&2
        echo "    apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

# configure_and_build [CMAKE OPTION...]: the build in build/.
configure_and_build() {
    build_in "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# configure_in FOLDER [CMAKE OPTION...]
configure_in() {
    local folder=$1
    shift
    cmake -S "$ROOT" -B "$folder" "$@"
}

# build_in FOLDER [CMAKE OPTION...]: configures and builds everything.
build_in() {
    configure_in "$@"
    cmake --build "$1" --parallel "$JOBS"
}
