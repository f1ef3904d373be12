#!/usr/bin/env bash
# The layer check must catch what it is there to catch: a tree with one breach of each kind.
set -euo pipefail
check=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/check_layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/model" "$tree/render" "$tree/platform/xml" "$tree/sync" "$tree/archive"
cat >"$tree/model/fine.h" <<'CODE'
#include <string>
#include "common/errors.h"
#include "model/document.h"
CODE
cat >"$tree/render/fine.cpp" <<'CODE'
#include "model/document.h"
CODE
cat >"$tree/sync/fine.cpp" <<'CODE'
#include "archive/archive.h"
#include "retrieval/document_fetch.h"
#include "link/exchange.h"
CODE
cat >"$tree/platform/xml/fine.cpp" <<'CODE'
#include <libxml/xmlreader.h>
#include "app/desktop.h"
CODE
if ! "$check" "$tree" >/dev/null; then
  echo "check_layers_test: a clean tree was refused"
  exit 1
fi

cat >"$tree/model/bad.h" <<'CODE'
#include <QWidget>
#include <libxml/tree.h>
#  include "platform/xml/xml_node_ref.h"
#include "render/tape_lines.h"
#include <sqlite3.h>
CODE
cat >"$tree/model/CMakeLists.txt" <<'CODE'
target_link_libraries(tavrelo_model PUBLIC tavrelo_common tavrelo_render
  Qt6::Widgets)
CODE
# The sync reads documents through the function the program gives it, never through a parser;
# nothing below it may know of it.
cat >"$tree/sync/bad.cpp" <<'CODE'
#include "platform/archive/tape_reader.h"
CODE
cat >"$tree/archive/bad.h" <<'CODE'
#include "sync/register_sync.h"
CODE
set +e
out=$("$check" "$tree")
status=$?
set -e
expected=(
  "model/bad.h:1: #include <QWidget>: a platform library's header in the core"
  "model/bad.h:2: #include <libxml/tree.h>: a platform library's header in the core"
  "model/bad.h:3: #  include \"platform/xml/xml_node_ref.h\": model may not use platform/"
  "model/bad.h:4: #include \"render/tape_lines.h\": model may not use render/"
  "model/bad.h:5: #include <sqlite3.h>: a platform library's header in the core"
  "model/CMakeLists.txt: model links tavrelo_render"
  "model/CMakeLists.txt: model links a platform library"
  "sync/bad.cpp:1: #include \"platform/archive/tape_reader.h\": sync may not use platform/"
  "archive/bad.h:1: #include \"sync/register_sync.h\": archive may not use sync/"
  "layer_check: 9 breach(es)"
)
failed=0
[[ $status == 1 ]] || { echo "check_layers_test: exit status $status, expected 1"; failed=1; }
for line in "${expected[@]}"; do
  grep -qF "$line" <<<"$out" || { echo "check_layers_test: missing: $line"; failed=1; }
done
((failed == 0)) || { echo "$out"; exit 1; }
echo "check_layers_test: every breach found"
