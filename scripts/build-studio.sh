#!/usr/bin/env bash
# Builds the studio, pexmoor-studio.html: the engine compiled to WebAssembly
# and the page around it, one file that needs nothing but a browser. In a
# build folder of its own (build-studio/ unless given); needs emscripten
# (em++) and, for its optimiser, Node.js with acorn (node-acorn). The same
# sources give the same bytes.
#   bash scripts/build-studio.sh [BUILD-FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-studio}
mkdir -p "$out/obj"
out=$(cd "$out" && pwd)
if ! command -v em++ >/dev/null; then
  echo "build-studio: em++ not found: install emscripten (apt-get install emscripten node-acorn)" >&2
  exit 1
fi
# Debian's acorn is where a Node.js of another origin does not look.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# No dates: the same bytes from the same sources.
export SOURCE_DATE_EPOCH=0

cd "$root"
sources=(src/numeric/*.cpp src/core/*.cpp src/study/*.cpp src/design/*.cpp
  src/sweep/options.cpp src/sweep/case_picture.cpp src/sweep/design_picture.cpp src/sweep/map_picture.cpp
  src/sweep/picture_parts.cpp src/sweep/svg_page.cpp src/companion/xml_text.cpp
  src/companion/svg.cpp src/companion/ticks.cpp src/sweep/report.cpp src/companion/report_case.cpp
  src/companion/report_page.cpp src/companion/report_numbers.cpp src/companion/inputs_posix.cpp
  src/platform/processors_posix.cpp src/studio/studio.cpp)
flags=(-std=c++20 -O2 -fexceptions -ffp-contract=off -fno-fast-math -Wall -Wextra -Werror
  -Isrc -I"$out/generated" -include studio/std_gaps.h -ffile-prefix-map="$root"=.)
mkdir -p "$out/generated/numeric"
sed "s/@PROJECT_VERSION@/$(sed -nE 's/^project\(pexmoor VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)/" \
  cmake/version.h.in >"$out/generated/numeric/version.h.new"
cmp -s "$out/generated/numeric/version.h.new" "$out/generated/numeric/version.h" ||
  mv "$out/generated/numeric/version.h.new" "$out/generated/numeric/version.h"

# Each source compiled when it is newer than its object (or a header is
# newer: rebuilt whole), two at a time.
objects=()
stale=()
newest_header=$(find src -name '*.h' -printf '%T@\n' | sort -n | tail -1)
for s in "${sources[@]}"; do
  o="$out/obj/$(echo "${s%.cpp}" | tr / _).o"
  objects+=("$o")
  if [ ! -f "$o" ] || [ "$s" -nt "$o" ] || [ "$(stat -c %Y "$o")" -lt "${newest_header%.*}" ]; then
    stale+=("$s" "$o")
  fi
done
if [ "${#stale[@]}" -gt 0 ]; then
  printf '%s\n' "${flags[@]}" >"$out/flags.rsp"
  printf '%s\0' "${stale[@]}" | xargs -0 -n 2 -P "${JOBS:-2}" sh -c 'em++ @"$0" -c "$1" -o "$2"' "$out/flags.rsp"
  for o in "${objects[@]}"; do [ -f "$o" ] || { echo "build-studio: $o not built" >&2; exit 1; }; done
fi

em++ "${flags[@]}" -o "$out/studio.js" "${objects[@]}" \
  -sSINGLE_FILE=1 -sENVIRONMENT=web,worker,node -sMODULARIZE=1 -sEXPORT_NAME=pexmoorStudio \
  -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_FUNCTIONS=_studio_run,_malloc,_free \
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8 -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0
python3 src/studio/page.py src/studio/page.html "$out/studio.js" "$out/pexmoor-studio.html"
echo "build-studio: $out/pexmoor-studio.html ($(stat -c %s "$out/pexmoor-studio.html") bytes)"
