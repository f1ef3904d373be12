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
register_pid=
stop_register() {
  if [[ -n "$register_pid" ]]; then
    kill "$register_pid" 2>/dev/null && wait "$register_pid" 2>/dev/null
    register_pid=
  fi
  return 0
}
trap 'stop_register; rm -rf "$work"' EXIT

# Port 0: the emulator takes a free port and names it in its "listening on" line.
"$build/tools/register/tavrelo-register" --tape "$root/data/tape-20-29.xml" \
  --listen 127.0.0.1:0 2>"$work/register.log" &
register_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/register.log")
  [[ -n "$port" ]] && break
  kill -0 "$register_pid" 2>/dev/null || { cat "$work/register.log" >&2; exit 1; }
  sleep 0.05
done
[[ -n "$port" ]] || { echo "archive-demo: the emulator did not start" >&2; exit 1; }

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
