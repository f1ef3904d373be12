#!/usr/bin/env bash
# Takes the README's pictures: starts tavrelo-register with the sample tape, runs the desktop
# windows under Xvfb against it, connects, requests documents 8 to 12 and saves
#   docs/screenshot-main.png     the main window, connected
#   docs/screenshot-request.png  the request window showing the rendered documents
#   docs/screenshot-preview.png  the print preview of that text
#   docs/screenshot-viewer.png   the tape viewer with the sample tape
#   docs/screenshot-audit.png    its tape check
#   docs/screenshot-overview.png the archive window's overview tab, over a generated archive
#   docs/screenshot-archive.png         the archive window ("Архив..."): registers and documents
#   docs/screenshot-archive-search.png  its search, with a document found
# The same pictures at every run on the same machine (fonts and Qt's translations are the
# machine's): fixed dates in the request window, no blinking cursor.
# Builds what it needs into build/ (or $TAVRELO_BUILD_DIR) first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRELO_BUILD_DIR:-$root/build}
out=$root/docs

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRELO_WERROR=ON \
    >/dev/null
fi
cmake --build "$build" --target tavrelo-register app_screenshots -j 2 >/dev/null

work=$(mktemp -d)
source "$root/scripts/emulator.sh"
trap 'stop_register; rm -rf "$work"' EXIT

# Any free port on loopback (a register running on 34949 is left alone); the emulator names it.
start_register "$work/register.log" "$build/tools/register/tavrelo-register" \
  --tape "$root/data/tape-8-12.xml"

# The windows start in a folder of their own, with a configuration pointing at the emulator.
printf '[Connection]\r\nIPAddres=127.0.0.1\r\n[Property]\r\nID=\r\n' >"$work/Tavrelo.ini"
cp "$root/data/tape-8-12.xml" "$root/data/tape-20-29.xml" "$work/"
mkdir -p "$out"
(cd "$work" && QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/tests/app/app_screenshots" "$port" "$out" 8 12)

# The archive window's overview tab over a generated archive of three months (March by day).
cmake --build "$build" --target app_overview_screenshot -j 2 >/dev/null
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/tests/app/app_overview_screenshot" "$out"
