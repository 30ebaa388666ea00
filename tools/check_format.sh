#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted with the project's .clang-format, naming it.
# Mend a file with `clang-format -i FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."
count=$(git ls-files '*.cpp' '*.h' '*.cc' '*.c' | wc -l)
if ! git ls-files -z '*.cpp' '*.h' '*.cc' '*.c' |
  xargs -0 -P "$(nproc)" -n 16 clang-format --style=file --dry-run --Werror 2>/tmp/marquo-format.$$; then
  grep -o '^[^:]*:' /tmp/marquo-format.$$ | sort -u | sed 's/:$//; s/^/not formatted (run clang-format -i): /' >&2
  rm -f /tmp/marquo-format.$$
  exit 1
fi
rm -f /tmp/marquo-format.$$
echo "format: $count files formatted"
