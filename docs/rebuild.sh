#!/usr/bin/env bash
# Rebuilds the pictures and kept outputs that the README and the guide show:
# the worked case (docs/example/), the design study (docs/design/) and the
# studio (docs/studio/), when emscripten is there to build it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash docs/example/rebuild.sh
bash docs/design/rebuild.sh
bash docs/studio/rebuild.sh
