#!/usr/bin/env bash
# Rebuilds the guide's worked example: a 50 lbm box on isolators of
# 2000 lbf/in, on a 200 lbm shelf on supports of 5000 lbf/in, under an 11 ms,
# 30 G half-sine. Runs pexmoor on answers.txt in results/example and then
# pexmoor-plot, and keeps here the picture, the console, the peak table and
# the first lines of the CSV, and the first page of the report as a PNG.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/debian-packages.sh
need_packages cmake make g++

# BUILD names a build folder that is configured already, to be used as it is.
build=${BUILD:-build-run}
if [ -z "${BUILD:-}" ]; then
  cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DPEXMOOR_TESTS=OFF -DPEXMOOR_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target pexmoor pexmoor-plot

here=docs/example
rm -rf results/example
mkdir -p results/example
# No terminal: the key wait ends at once with -1, exit status 255.
(cd results/example && setsid -w "../../$build/pexmoor" <../../$here/answers.txt >console) || [ $? -eq 255 ]
tr -d '\r' <results/example/console >$here/console.txt
# The report is dated by the last commit, so that it is made again alike.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)} \
"$build/pexmoor-plot" results/example -o $here/histories.svg --csv results/example/record.csv --names shelf,box \
  --title "50 lbm box on isolators, on a 200 lbm shelf: 11 ms, 30 G half-sine" \
  --report results/example/report.html --zeta 0.05 --dur 11ms --amp 30 >$here/peaks.txt
bash scripts/report-png.sh results/example/report.html $here/report.png
head -n 6 results/example/record.csv | tr -d '\r' >$here/record-head.csv
echo "rebuilt $here: histories.svg, console.txt, peaks.txt, record-head.csv, report.png"
