#!/usr/bin/env bash
# Writes the game's fonts into assets/fonts/: each font of a Debian package cut down with
# fonttools' pyftsubset to the characters it serves, its licence beside it, and coverage.txt,
# the characters the three faces draw between them (the name field accepts these alone).
#
#   bash tools/fonts/subset_fonts.sh [assets/fonts]
#
# Needs the Debian packages fonttools, fonts-comfortaa, fonts-dejavu-core and fonts-symbola.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-assets/fonts}
mkdir -p "$out"

# Latin (with its extensions and combining marks), Greek, Cyrillic, Hebrew, Arabic (with its
# presentation forms), punctuation, currency, letterlike signs, arrows, maths, technical signs (the
# HUD's home button is U+2302), shapes and symbols.
body=U+0020-007E,U+00A0-024F,U+0250-02FF,U+0300-036F,U+0370-03FF,U+0400-052F,U+0590-05FF
body=$body,U+0600-06FF,U+1E00-1EFF,U+2000-206F,U+20A0-20CF,U+2100-214F,U+2190-21FF
body=$body,U+2200-22FF,U+2300-23FF,U+25A0-25FF,U+2600-27BF,U+FB50-FDFF
body=$body,U+FE00-FE0F,U+FE70-FEFF,U+FFFD
# The title face: the game's own titles and numbers, in Latin, Greek and Cyrillic.
title=U+0020-007E,U+00A0-024F,U+0370-03FF,U+0400-04FF,U+2000-206F,U+20AC
# Emoji and pictographs, drawn in one colour (the text's): those the body face lacks.
emoji=U+2300-23FF,U+2600-27BF,U+2B05-2B07,U+2B1B-2B1C,U+2B50,U+2B55,U+3030
emoji=$emoji,U+303D,U+3297,U+3299,U+1F1E6-1F1FF,U+1F300-1F5FF,U+1F600-1F64F,U+1F680-1F6FF
emoji=$emoji,U+1F900-1F9FF

subset() {  # subset SOURCE TARGET UNICODES [more pyftsubset options]
  local source=$1 target=$2 unicodes=$3
  shift 3
  pyftsubset "$source" --output-file="$target" --unicodes="$unicodes" --layout-features='*' \
    --no-hinting --drop-tables+=DSIG,FFTM --name-IDs='*' --name-legacy --name-languages='*' "$@"
}
# A cut-down font is a modified version: under the SIL Open Font License it may not keep the
# reserved name "Comfortaa", so it is renamed (its licence and authors stay, in LICENSES).
subset /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf "$out/RicochetTitle-Bold.ttf" "$title"
/usr/bin/python3 - "$out/RicochetTitle-Bold.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
names = {1: "Ricochet Paint Title", 3: "Ricochet Paint Title Bold (cut from Comfortaa Bold)",
         4: "Ricochet Paint Title Bold", 6: "RicochetPaintTitle-Bold", 16: "Ricochet Paint Title"}
for record in font["name"].names:
    if record.nameID in names:
        record.string = names[record.nameID]
font.save(sys.argv[1])
PY
subset /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$out/DejaVuSans-Bold.ttf" "$body"
# Of the emoji, only what the body face does not draw already.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
/usr/bin/python3 - "$out/DejaVuSans-Bold.ttf" "$emoji" >"$scratch/emoji.txt" <<'PY'
import sys
from fontTools.ttLib import TTFont
have = set(TTFont(sys.argv[1]).getBestCmap())
for part in sys.argv[2].split(","):
    a, _, b = part[2:].partition("-")
    for c in range(int(a, 16), int(b or a, 16) + 1):
        if c not in have:
            print(f"U+{c:04X}")
PY
subset /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf "$out/Symbola.ttf" "" \
  --unicodes-file="$scratch/emoji.txt"

{
  echo "The game's fonts, cut down to the characters they serve by tools/fonts/subset_fonts.sh"
  echo "(fonttools' pyftsubset) from these Debian packages; each package's copyright file"
  echo "follows as it stands. RicochetTitle-Bold.ttf is cut from Comfortaa-Bold.ttf (fonts-comfortaa)"
  echo "and renamed, as the SIL Open Font License asks of a modified version; DejaVuSans-Bold.ttf"
  echo "is from fonts-dejavu-core, Symbola.ttf from fonts-symbola's Symbola_hint.ttf."
  for package in fonts-comfortaa fonts-dejavu-core fonts-symbola; do
    echo
    echo "======================================================================"
    echo "$package ($(dpkg-query -W -f='${Version}' "$package"))"
    echo "======================================================================"
    cat "/usr/share/doc/$package/copyright"
  done
} >"$out/LICENSES"

# The characters drawn, as ranges of code points in hex, one a line.
/usr/bin/python3 - "$out" <<'PY'
import sys
from fontTools.ttLib import TTFont
out = sys.argv[1]
codes = set()
for name in ("RicochetTitle-Bold.ttf", "DejaVuSans-Bold.ttf", "Symbola.ttf"):
    codes |= set(TTFont(f"{out}/{name}").getBestCmap())
codes = sorted(c for c in codes if c >= 0x20)
ranges, start = [], None
for i, c in enumerate(codes):
    if start is None:
        start = c
    if i + 1 == len(codes) or codes[i + 1] != c + 1:
        ranges.append((start, c))
        start = None
with open(f"{out}/coverage.txt", "w") as f:
    f.write("# Characters the game's fonts draw (tools/fonts/subset_fonts.sh): hex ranges.\n")
    for a, b in ranges:
        f.write(f"{a:04X}-{b:04X}\n" if a != b else f"{a:04X}\n")
print(f"{out}: {len(codes)} characters in {len(ranges)} ranges")
PY
