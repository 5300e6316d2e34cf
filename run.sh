#!/usr/bin/env bash
# Quick start, part one: builds pexmoor (and nothing else) in build-run/ and
# starts it in results/, a folder that stays out of version control. Missing
# Debian packages are installed first. Ends with the code of the key that
# ended pexmoor, and exit status 0.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/debian-packages.sh
need_packages cmake make g++

jobs=${JOBS:-$(nproc)}
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DPEXMOOR_TESTS=OFF -DPEXMOOR_BENCH=OFF >/dev/null
cmake --build build-run -j "$jobs" --target pexmoor

mkdir -p results
cd results
status=0
../build-run/pexmoor || status=$?
echo
if (exec </dev/tty) 2>/dev/null; then
  echo "pexmoor ended with key code $status"
else
  echo "pexmoor ended with key code $status (no terminal to read a key from, so the key wait gave -1)"
fi
echo "Its files are in results/: quelby.out, rel_disp.out and accel.out"
