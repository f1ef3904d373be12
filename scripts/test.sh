#!/usr/bin/env bash
# The whole test run, stage by stage, each with its time; fails when any stage fails:
#   1. format: clang-format --dry-run --Werror over src, tests, tools and bench (scripts/format.sh);
#   2. build and suite: set up, build (build/, RelWithDebInfo), run every test;
#   3. package: the packager's path, a Release build with GCC of the programs alone, installed,
#      packaged, unpacked and run (scripts/check-package.sh, build-release/);
#   4. the suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/);
#   5. a bounded fuzz run of every fuzz target (build-fuzz/, $TAVRELO_FUZZ_SECONDS per target,
#      20 by default here).
# TAVRELO_TEST_QUICK=1 runs stage 2 only, for a quick check while working.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRELO_BUILD_DIR:-$root/build}
quick=${TAVRELO_TEST_QUICK:-0}

run_start=$(date +%s)
stage() { echo "test: $1 took $(($(date +%s) - $2)) s" >&2; }

if [[ "$quick" != 1 ]]; then
  start=$(date +%s)
  "$root/scripts/setup.sh"
  "$root/scripts/format.sh" --check
  stage "format check" "$start"
fi

start=$(date +%s)
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300
stage "build and suite" "$start"

if [[ "$quick" == 1 ]]; then exit 0; fi

start=$(date +%s)
"$root/scripts/check-package.sh"
stage "Release build and package check" "$start"

start=$(date +%s)
"$root/scripts/sanitize.sh"
stage "sanitizer build and suite" "$start"

start=$(date +%s)
TAVRELO_FUZZ_SECONDS=${TAVRELO_FUZZ_SECONDS:-20} "$root/scripts/fuzz.sh"
stage "fuzz build and run" "$start"

stage "whole run" "$run_start"
