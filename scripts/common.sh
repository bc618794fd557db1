# Shared by scripts/run and scripts/test: install what the build needs, then configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(cmake ninja-build sqlite3 g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          libsqlite3-dev fonts-dejavu-core poppler-utils libqt6svg6 qt6-translations-l10n
          postgresql libpq-dev)
# What scripts/test --sanitize needs beyond that: clang with libFuzzer and its
# sanitizer runtimes, for the fuzz targets (g++ brings its own runtimes).
SANITIZE_PACKAGES=(clang libclang-rt-14-dev)

missing_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    echo "${missing[@]:-}"
}

install_dependencies() {
    if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
        if ! command -v cmake >/dev/null 2>&1 || ! command -v ninja >/dev/null 2>&1; then
            echo "This system has no apt-get. Please install: ${PACKAGES[*]} (or their equivalents)." >&2
            exit 1
        fi
        return 0
    fi
    local missing
    missing="$(missing_packages)"
    [ -z "$missing" ] && return 0
    echo "Installing: $missing"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    # shellcheck disable=SC2086
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

# CMAKE_ARGS (an array), when set, is passed to the first configure of BUILD_DIR.
configure_and_build() {
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
            ${CMAKE_ARGS[@]+"${CMAKE_ARGS[@]}"}
    fi
    # Given targets, only what they need is built (the program alone starts sooner).
    if [ "$#" -gt 0 ]; then
        cmake --build "$BUILD_DIR" --target "$@"
    else
        cmake --build "$BUILD_DIR"
    fi
}
