#!/usr/bin/env bash
# The main job with the archive on the bundled emulator: set up and build what is missing, start
# tavrelo-register on loopback with a sample tape, sync its documents into an archive with
# tavrelo-cli, stop the emulator, then render and search the documents from the archive with no
# register to talk to.
#
#   scripts/archive-demo.sh [ARCHIVE]   (default: a new SQLite file in a temporary folder; a
#                                        postgresql:// URI works too)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRELO_BUILD_DIR:-$root/build}
cli=$build/src/cli/tavrelo-cli

"$root/scripts/build.sh" >/dev/null

work=$(mktemp -d)
archive=${1:-$work/shop.sqlite}
source "$root/scripts/emulator.sh"
trap 'stop_register; rm -rf "$work"' EXIT

start_register "$work/register.log" "$build/tools/register/tavrelo-register" \
  --tape "$root/data/tape-20-29.xml"

cd "$work"
step() { echo "archive-demo: \$ tavrelo-cli $*" >&2; "$cli" "$@"; }
step sync --host 127.0.0.1 --port "$port" --archive "$archive"
echo "archive-demo: a second sync asks the register for nothing already archived" >&2
step sync --host 127.0.0.1 --port "$port" --archive "$archive"
stop_register
echo "archive-demo: the register is stopped; what follows reads the archive alone" >&2
step search --archive "$archive" --dates "01.06.14 00:00" "03.06.14 23:59"
step search --archive "$archive" --amount 254.40 --render
step render --archive "$archive" --numbers 25 25
