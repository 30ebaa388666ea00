#!/usr/bin/env bash
# Runs the whole suite: every test program through CTest, then the fuzz targets for a minute
# each (tools/fuzz.sh). GPU tests draw on Mesa's software rasteriser through surfaceless EGL,
# so no display is needed for them.
set -euo pipefail
build=${1:-build}
bash "$(dirname "$0")/check_format.sh"
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
bash "$(dirname "$0")/fuzz.sh" "$build-fuzz"
