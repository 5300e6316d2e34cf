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
# The Python package and its tests, with Debian's own Python.
need_packages python3-venv python3-pip python3-setuptools python3-wheel python3-numpy python3-pytest

build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPEXMOOR_TESTS=ON
cmake --build "$build" -j "$jobs"
# The Python package installed as the README says, in a virtual environment
# of the build folder, where CTest runs its tests; its library built in a
# folder of its own that is kept between runs.
[ -x "$build/venv/bin/python" ] || /usr/bin/python3 -m venv --system-site-packages "$build/venv"
PEXMOOR_CMAKE_BUILD_DIR="$(cd "$build" && pwd)/python-library" "$build/venv/bin/pip" install -q --no-index \
  --no-build-isolation --force-reinstall --no-deps ./python
cd "$build"
ctest --output-on-failure -j "$jobs"
