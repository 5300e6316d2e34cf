#!/usr/bin/env bash
# Rebuilds the studio kept here, pexmoor-studio.html, so that a clone opens
# it without building: the engine compiled with emscripten, in build-studio/
# (scripts/build-studio.sh). Without emscripten it says so and keeps the copy
# there is.
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! command -v em++ >/dev/null; then
  echo "docs/studio: emscripten (em++) is not installed: pexmoor-studio.html left as it is" >&2
  echo "  (apt-get install emscripten node-acorn, then bash docs/rebuild.sh again)" >&2
  exit 0
fi
bash scripts/build-studio.sh build-studio
cp build-studio/pexmoor-studio.html docs/studio/pexmoor-studio.html
# The screenshot beside it, studio.png, is the page test's
# (tests/studio/page_test.js), which .ci/studio leaves in results/studio.png.
