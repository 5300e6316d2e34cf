#!/usr/bin/env bash
# The install rules and the package for CMake: the build installed into a
# folder of its own, then another project finds it with find_package(pexmoor),
# builds the C example against it and runs it.
# Usage: find_package.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/pexmoor-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/pexmoor bin/pexmoor-plot bin/pexmoor-sweep include/pexmoor.h lib/cmake/pexmoor/pexmoorConfig.cmake; do
  [ -e "$work/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
cmake -S "$source/tests/capi/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DEXAMPLE="$source/examples/peaks.c" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/peaks"
