#!/usr/bin/env bash
# The main job: draws the built-in sample signs offscreen through the engine, one PNG a sign.
set -euo pipefail
build=${1:-build}
out="$build/renders"
rm -rf "$out"
"$build/tools/marquo-render" --size 1280x720 --scale 1 --lang en --zone UTC --at 2026-12-24T18:30 --out "$out"
echo "The sample signs are drawn in $out/ (1280 x 720 points, one PNG per sign)."
