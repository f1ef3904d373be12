#!/usr/bin/env bash
# Renders the icon's PNG sizes from packaging/icons/tavrelo.svg (rsvg-convert, installed by
# scripts/setup.sh). The PNGs are committed, so building needs no SVG renderer; run this after
# changing the SVG.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons=$root/packaging/icons

"$root/scripts/setup.sh"
for size in 48 256; do
  rsvg-convert --width "$size" --height "$size" --output "$icons/tavrelo-$size.png" "$icons/tavrelo.svg"
done
echo "icons: $(cd "$icons" && ls tavrelo-*.png | tr '\n' ' ')"
