#!/usr/bin/env bash
# clang-format with the root .clang-format over the C++ sources (src, tests, tools, bench).
#   scripts/format.sh           # formats them in place
#   scripts/format.sh --check   # changes nothing; fails and names each file that is not formatted
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

mapfile -d '' files < <(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) \
  -print0 | sort -z)
if [[ "${1:-}" == --check ]]; then
  clang-format --dry-run --Werror "${files[@]}"
  echo "format: ${#files[@]} files formatted as .clang-format says"
else
  clang-format -i "${files[@]}"
fi
