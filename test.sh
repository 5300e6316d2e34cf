#!/usr/bin/env bash
# Quick start, part two: installs what the build and every test need
# (among them rsvg-convert and xmllint, which the tests of pexmoor-plot use,
# and Chromium, poppler-utils and html5lib, which print and check the reports),
# builds everything in build/ and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/debian-packages.sh
need_packages cmake make g++ googletest libgtest-dev libbenchmark-dev zlib1g-dev librsvg2-bin libxml2-utils \
  chromium poppler-utils python3-html5lib

build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPEXMOOR_TESTS=ON
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs"
