#!/usr/bin/env bash
# The layers of the source tree: each folder of src/ may include its own
# headers and those of the folders below it, never one above. With one
# include root an include that runs back up would still build, so this
# reads the #include lines themselves. Exit status 1 names each offence.
set -euo pipefail
cd "$(dirname "$0")/../src"

# folder: the folders it may include from (besides itself)
declare -A below=(
  [numeric]=""
  [platform]=""
  [core]="numeric"
  [record]="core numeric"
  [console]="record core numeric platform"
  [companion]="numeric platform"
  [plot]="study companion core numeric platform record/formats.h record/report_formats.h design/reading.h"
  [study]="core numeric platform/processors.h"
  [design]="study core numeric"
  [capi]="design study core numeric platform/processors.h pexmoor.h"
  [sweep]="design study companion core numeric platform record/formats.h record/report_formats.h"
  [studio]="sweep design study companion core numeric"
)

status=0
for folder in *; do
  [ -d "$folder" ] || continue
  if [ -z "${below[$folder]+set}" ]; then
    echo "src/$folder: a folder of no known layer; give it its place in scripts/check_layers.sh"
    status=1
    continue
  fi
  allowed=("$folder" ${below[$folder]})
  while IFS=: read -r file line include; do
    target=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$include")
    ok=0
    for a in "${allowed[@]}"; do
      case "$target" in
        "$a" | "$a"/*) ok=1 ;;
      esac
    done
    if [ "$ok" -eq 0 ]; then
      echo "src/$file:$line: $folder includes \"$target\", which is not below it"
      status=1
    fi
  done < <(grep -rnE '^#include "' "$folder" || true)
done
[ "$status" -eq 0 ] && echo "every include stays within its layer or runs down"
exit "$status"
