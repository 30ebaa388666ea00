#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer (float-to-integer
# conversions that overflow included) into build-sanitize/ and runs the unit and gpu tests
# there. Any report fails the run. `make sanitize` runs this by hand; the test command runs it
# after the ordinary suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-sanitize}
jobs=${JOBS:-$(nproc)}
supp=$top/tests/sanitizers

flags="-fsanitize=address,undefined -fsanitize=float-cast-overflow -fno-sanitize-recover=all"
flags="$flags -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# The test programs run at build time to list their tests, so the options hold for the build too.
# The runtime's record of thread-local blocks handed out at run time can hold a stale range for
# the main thread once the GL driver's libraries have taken theirs, and the leak check's tracer
# then crashes after a test has passed; without the record such blocks are not scanned for
# pointers, which can only add leak reports, never hide one.
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:check_initialization_order=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"

# -O1 keeps the instrumented tests quick without folding away the checks; no benchmarks. The
# ordinary build holds the warnings to errors; here the instrumentation makes GCC warn of
# uninitialised reads inside the standard library's <regex> that are not there.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARQUO_WERROR=OFF \
  -DMARQUO_BENCH=OFF "${launcher[@]}" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "$jobs"

export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
# The tests that draw into windows on an X server: Mesa's X11 platform code loses a few blocks
# and is unloaded before the leak check, so its frames cannot be named in lsan.supp. They run
# with every check but the leak check.
windows='\.(GpuSurface|GpuWindowView|GpuSignEngineWindow)\.'
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900 -L 'unit|gpu' -E "$windows"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900 -L 'unit|gpu' -R "$windows"
echo "sanitize: the unit and gpu tests ran clean under AddressSanitizer and UndefinedBehaviorSanitizer"
