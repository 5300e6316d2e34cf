#!/usr/bin/env bash
# Every C++ file of the tree is formatted as .clang-format says (Debian's
# clang-format 14). Lists the files that are not and exits 1; formatting
# them is `clang-format -i FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file"
    status=1
  fi
done < <(git ls-files '*.cpp' '*.h')
[ "$status" -eq 0 ] && echo "every C++ file is formatted"
exit "$status"
