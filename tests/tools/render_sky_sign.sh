#!/bin/sh
# Draws the sky sign of sky_sign.json at dusk in Berlin with a thermometer and reads the
# picture back with ImageMagick: 320 × 180 pixels, the yellow word lit across the middle of
# the board, and the evening sky dark blue in the top left corner.
# Arguments: the marquo-render program, the sign document, the output folder.
set -eu
render=$1 doc=$2 out=$3
rm -rf "$out"
"$render" --doc "$doc" --size 320x180 --zone Europe/Berlin --at 2026-01-04T15:52 --temp -4 --out "$out"
png="$out/01-sky-evening.png"
size=$(identify -format '%w %h' "$png")
[ "$size" = "320 180" ] || { echo "the picture is $size, not 320 180"; exit 1; }
mean() { convert "$png" -crop "$1" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:; }
word=$(mean 200x50+60+55)
echo "$word" | awk '{ exit !($1 > 0.25 && $2 > 0.25 && $3 < 0.5 * $1) }' ||
  { echo "the word is not lit yellow: mean $word"; exit 1; }
sky=$(mean 60x40+0+0)
echo "$sky" | awk '{ exit !($1 < 0.1 && $2 < 0.1 && $3 > $1) }' ||
  { echo "the sky is not dark blue: mean $sky"; exit 1; }
