#!/usr/bin/env bash
# Rebuilds the guide's design study: a 12 kg box on isolators, on a 40 kg
# chassis on supports of 400,000 N/m, 5 % damping, under a 20 G half-sine:
# isolator stiffness 20,000 to 200,000 N/m (7 values, log spaced) against
# pulses of 2, 5, 11, 20 and 50 ms. Runs pexmoor-sweep once and keeps here the
# design curves, the tables of the box's peak G and the isolator deflection
# in mm and the first page of the report as a PNG; the whole table goes to
# results/design/study.csv, the report to results/design/report.html. Then
# the design question answered: the answers' texts and their picture.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/debian-packages.sh
need_packages cmake make g++

# BUILD names a build folder that is configured already, to be used as it is.
build=${BUILD:-build-run}
if [ -z "${BUILD:-}" ]; then
  cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DPEXMOOR_TESTS=OFF -DPEXMOOR_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target pexmoor-sweep

here=docs/design
mkdir -p results/design
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)} \
"$build"/pexmoor-sweep --m1 40 --k1 400000 --m2 12 --k2 20000:200000:7:log \
  --zeta 0.05 --dur 2ms,5ms,11ms,20ms,50ms --amp 20g \
  --csv results/design/study.csv -o $here/curves.svg --names chassis,box \
  --title "12 kg box on isolators, on a 40 kg chassis: 20 G half-sine" --report results/design/report.html
bash scripts/report-png.sh results/design/report.html $here/report.png

# One row per isolator stiffness, one column per pulse: the box's largest
# |acceleration| in G and the largest |deflection| of the isolators in mm.
awk -F, '
  NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
  function magnitude(a, b) { a = a < 0 ? -a : a; b = b < 0 ? -b : b; return a > b ? a : b }
  {
    k = $col["k2"]; d = $col["dur"] * 1000
    if (!(k in seenK)) { seenK[k] = 1; ks[++nk] = k }
    if (!(d in seenD)) { seenD[d] = 1; ds[++nd] = d }
    g[k, d] = magnitude($col["acc2_max"], $col["acc2_min"]) / 9.80665
    mm[k, d] = magnitude($col["defl_max"], $col["defl_min"]) * 1000
  }
  function table(title, values, format,   i, j, line) {
    print title; print ""
    line = "| k2 (N/m) |"; for (j = 1; j <= nd; ++j) line = line sprintf(" %g ms |", ds[j]); print line
    line = "|---:|"; for (j = 1; j <= nd; ++j) line = line "---:|"; print line
    for (i = 1; i <= nk; ++i) {
      line = sprintf("| %.0f |", ks[i])
      for (j = 1; j <= nd; ++j) line = line sprintf(format, values[ks[i], ds[j]])
      print line
    }
    print ""
  }
  END {
    table("Peak acceleration of the box (G):", g, " %.1f |")
    table("Peak deflection of the isolators (mm):", mm, " %.1f |")
  }' results/design/study.csv >$here/peaks.md
# The design question in one command each: for any pulse from 6 to 20 ms, and
# for 6 to 11 ms with 14 G allowed, with its picture.
study=(--m1 40 --k1 400000 --m2 12 --k2 20000:200000:60:log --zeta 0.05 --amp 20g --worst dur --best acc2)
"$build"/pexmoor-sweep "${study[@]}" --dur 6ms:20ms:15 --limit acc2=10g --limit defl=30mm >$here/answer.txt
"$build"/pexmoor-sweep "${study[@]}" --dur 6ms:11ms:6 --limit acc2=14g --limit defl=30mm \
  -o $here/answer.svg --names chassis,box --title "The isolator for a 12 kg box: at most 14 G within 30 mm" \
  >$here/answer-11ms.txt
echo "rebuilt $here: curves.svg, peaks.md (the table: results/design/study.csv), answer.txt, answer-11ms.txt, answer.svg, report.png"
