#!/usr/bin/env bash
# Builds the Debian package as a packager would: a Release build with GCC of the programs alone
# (no tests, no benchmarks) in build-release/ (or $TAVRELO_RELEASE_BUILD_DIR), with the man
# pages, then cpack -G DEB. Prints the path of the .deb on standard output.
#
#   scripts/package.sh [extra cmake options]
#   sudo apt install ./build-release/tavrelo_1.27_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRELO_RELEASE_BUILD_DIR:-$root/build-release}

"$root/scripts/setup.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_INSTALL_PREFIX=/usr -DTAVRELO_BUILD_TESTS=OFF -DTAVRELO_BUILD_BENCH=OFF \
    -DTAVRELO_WERROR=ON "$@" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" >&2
rm -f "$build"/tavrelo_*.deb
(cd "$build" && cpack -G DEB >&2)
deb=("$build"/tavrelo_*.deb)
[[ -f "${deb[0]}" ]] || { echo "package: cpack made no .deb in $build" >&2; exit 1; }
echo "${deb[0]}"
