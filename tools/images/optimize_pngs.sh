#!/usr/bin/env bash
# Recompresses the game's pictures under assets/ without changing a pixel: optipng tries its
# filters and compression levels, drops what no reader needs (text and time chunks) and writes
# an opaque picture without its alpha channel (the game reads every picture as RGBA, an
# absent alpha as opaque). Kept 8-bit RGB(A): no palette, no smaller bit depth.
#
#   bash tools/images/optimize_pngs.sh [FILE.png ...]
#
# Needs the Debian package optipng.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ $# -eq 0 ]; then
  mapfile -t files < <(git ls-files 'assets/*.png')
  set -- "${files[@]}"
fi
optipng -quiet -o5 -strip all -nb -np -nx "$@"
