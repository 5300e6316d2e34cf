#!/usr/bin/env bash
# The first page of a report as the README shows it: printed to PDF by
# headless Chromium, as a reader's browser prints it, and that page made a
# PNG by pdftoppm. Usage: scripts/report-png.sh REPORT.html OUT.png
set -euo pipefail
source "$(dirname "$0")/debian-packages.sh"
need_packages chromium poppler-utils

html=$(realpath "$1")
png=$2
profile=$(mktemp -d)
pdf="$profile/report.pdf"
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$profile" --no-pdf-header-footer \
  --print-to-pdf="$pdf" "file://$html" >/dev/null 2>&1
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$pdf" "${png%.png}"
rm -rf "$profile"
