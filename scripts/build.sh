#!/usr/bin/env bash
# Sets up what is missing and builds Tavrelo into build/ (or $TAVRELO_BUILD_DIR). Our own builds
# treat warnings as errors (TAVRELO_WERROR), so a new warning fails here rather than later.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRELO_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
if [[ ! -f "$build/build.ninja" ]] || ! grep -q '^TAVRELO_WERROR:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRELO_WERROR=ON \
    "$@" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
