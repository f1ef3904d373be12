#!/usr/bin/env bash
# The direction of dependencies, checked over a source tree (default: the repository's src/):
# a core folder includes only from the core folders below it and from the standard library,
# never app/, cli/, platform/, Qt, libxml2, SQLite or libpq; and its CMakeLists.txt links only
# the core libraries it may use. Prints each breach and exits 1 when there is one.
#
#   tests/layers/check_layers.sh [SRC_DIR]
set -euo pipefail
src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src" && pwd)}

# Each core folder and the folders it may include from (itself included).
declare -A may_use=(
  [common]="common"
  [model]="model common"
  [render]="render model common"
  [tape]="tape render model common"
  [link]="link common"
  [retrieval]="retrieval link render model common"
  [export]="export render model common"
  [audit]="audit archive render model common"
  [archive]="archive common"
  [sync]="sync retrieval archive link render model common"
)
# Headers of the platform's libraries, which only platform/ and the programs may include.
foreign='^#\s*include\s*<(Q[A-Za-z]|qt|q[a-z]+\.h>|libxml/|sqlite3\.h>|libpq-fe\.h>|CLI/)'

breaches=0
breach() {
  echo "layer_check: $1"
  breaches=$((breaches + 1))
}

allowed() {  # allowed FOLDER USED
  local folder
  for folder in ${may_use[$1]}; do [[ "$folder" == "$2" ]] && return 0; done
  return 1
}

for folder in "${!may_use[@]}"; do
  dir=$src/$folder
  [[ -d $dir ]] || continue
  while IFS= read -r -d '' file; do
    line_no=0
    while IFS= read -r line; do
      line_no=$((line_no + 1))
      [[ $line =~ ^[[:space:]]*#[[:space:]]*include ]] || continue
      where="${file#"$src"/}:$line_no: $line"
      if [[ $line =~ $foreign ]]; then
        breach "$where: a platform library's header in the core"
      elif [[ $line =~ \"([a-z_]+)/ ]]; then
        used=${BASH_REMATCH[1]}
        allowed "$folder" "$used" || breach "$where: $folder may not use $used/"
      fi
    done <"$file"
  done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

  cmake_file=$dir/CMakeLists.txt
  [[ -f $cmake_file ]] || continue
  links=$(sed -n '/target_link_libraries/,/)/p' "$cmake_file")
  for library in $(grep -oE 'tavrelo_[a-z_]+' <<<"$links" | sort -u); do
    used=${library#tavrelo_}
    [[ "$library" == "tavrelo_$folder" ]] && continue
    allowed "$folder" "$used" || breach "${cmake_file#"$src"/}: $folder links $library"
  done
  if grep -qE '(Qt6|LibXml2|SQLite|PostgreSQL)::' <<<"$links"; then
    breach "${cmake_file#"$src"/}: $folder links a platform library"
  fi
done

if ((breaches > 0)); then
  echo "layer_check: $breaches breach(es) of the dependency direction (see HACKING.md)"
  exit 1
fi
echo "layer_check: the core's includes and links follow the dependency direction"
