#!/usr/bin/env bash
# Rebuilds the pictures and kept outputs that the README and the guide show:
# the worked case (docs/example/) and the design study (docs/design/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash docs/example/rebuild.sh
bash docs/design/rebuild.sh
