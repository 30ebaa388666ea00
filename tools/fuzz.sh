#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer and the address and undefined-behaviour
# sanitizers into their own build folder, then runs them side by side, each for
# MARQUO_FUZZ_SECONDS (60 unless set) from its seed corpus in fuzz/corpus/. Fails when a target
# crashes, leaks, exceeds the time per input or the memory limit; the input that did it is left
# in <build>/artifacts/<target>/ and the log's end is printed.
#
#   tools/fuzz.sh [BUILD_FOLDER]        (build-fuzz unless given; JOBS sets the build's jobs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-fuzz}")
seconds=${MARQUO_FUZZ_SECONDS:-60}
jobs=${JOBS:-$(nproc)}
targets=(document resources)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Warnings stay on but are not errors here: the warnings-as-errors build is the gcc one.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARQUO_WERROR=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" \
  -DMARQUO_FUZZ=ON -DMARQUO_TESTS=OFF -DMARQUO_BENCH=OFF >/dev/null
# The build's output (clang's warnings among it) goes to a log, shown when the build fails. Tools
# that link the sanitized libraries run during the build; their leaks at exit do not count.
if ! ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j "$jobs" --target "${targets[@]/%/_fuzzer}" \
  >"$build/build.log" 2>&1; then
  grep -E -A12 "error|FAILED" "$build/build.log" | head -n 80
  echo "fuzz: the fuzz targets did not build (log: $build/build.log)"
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# Leaks that belong to libraries (fontconfig's parse of the system configuration) do not count.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/sanitizers/lsan.supp}
export LP_NUM_THREADS=1 TZ=UTC LC_ALL=C.UTF-8
pids=()
for target in "${targets[@]}"; do
  # New inputs the run finds go to a working corpus in the build folder, not into the tree.
  work=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$work" "$artifacts"
  "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$work" "$root/fuzz/corpus/$target" >"$build/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${targets[$i]}: $(grep -E '^stat::number_of_executed_units' "$build/${targets[$i]}.log" | awk '{print $2}') inputs, no fault"
  else
    echo "fuzz: ${targets[$i]} found a fault (input in $build/artifacts/${targets[$i]}/):"
    tail -n 60 "$build/${targets[$i]}.log"
    failed=1
  fi
done
exit "$failed"
