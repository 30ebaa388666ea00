#!/usr/bin/env bash
# Runs the whole suite: every test program through CTest; then the unit and gpu tests of each
# program once more in one process in a shuffled order, so that no test leans on what an
# earlier one left behind; then the same tests built with the sanitizers (tools/sanitize.sh);
# then the fuzz targets for a minute each (tools/fuzz.sh). GPU tests draw on Mesa's software
# rasteriser through surfaceless EGL, so no display is needed for them.
#
# The shuffle's seed changes every day (the two-digit year and the day of the year) and is
# printed; MARQUO_SHUFFLE_SEED=N replays a failing order.
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
bash "$here/check_format.sh"
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600

seed=${MARQUO_SHUFFLE_SEED:-$((10#$(date -u +%y%j)))}
echo "shuffled runs with seed $seed (replay: MARQUO_SHUFFLE_SEED=$seed bash tools/test.sh $build)"
while IFS= read -r program; do
  echo "shuffled: $program"
  env TZ=UTC LC_ALL=C.UTF-8 "$program" --gtest_shuffle --gtest_random_seed="$seed" \
    --gtest_filter='-Net*:Ui*' --gtest_brief=1
done < <(find "$build/tests" -type f -name '*_tests' -perm -u+x | sort)

bash "$here/sanitize.sh"

bash "$here/fuzz.sh" "$build-fuzz"
