#!/usr/bin/env bash
# The shared library exports the C interface and nothing else: every symbol
# it defines for others is a function of pexmoor.h, and every function of
# pexmoor.h is among them. The library is an ELF shared object (nm -D) or a
# Windows DLL (its export table, by the mingw objdump).
# Usage: check_exports.sh LIBRARY HEADER
set -euo pipefail
library=$1 header=$2
if [[ "$library" == *.dll ]]; then
  exported=$(x86_64-w64-mingw32-objdump -p "$library" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[/ {print $3}' | sort -u)
else
  exported=$(nm -D --defined-only "$library" | awk '$2 ~ /^[A-Za-z]$/ {print $3}' | sed 's/@.*//' | sort -u)
fi
declared=$(grep -oE '^PEXMOOR_API [^(]*\b(pexmoor_[a-z_0-9]+)\(' "$header" |
  grep -oE 'pexmoor_[a-z_0-9]+\($' | tr -d '(' | sort -u)
status=0
if [ -z "$declared" ]; then
  echo "no function found in $header"
  exit 1
fi
while read -r symbol; do
  [ -z "$symbol" ] && continue
  if ! grep -qx "$symbol" <<<"$declared"; then
    echo "exported but not in pexmoor.h: $symbol"
    status=1
  fi
done <<<"$exported"
while read -r symbol; do
  if ! grep -qx "$symbol" <<<"$exported"; then
    echo "in pexmoor.h but not exported: $symbol"
    status=1
  fi
done <<<"$declared"
[ "$status" -eq 0 ] && echo "the library exports the $(wc -l <<<"$declared") functions of pexmoor.h and nothing else"
exit "$status"
