// The rule by which the tables of two platforms agree
// (tests/tools/table_agreement.h), for the studio's numbers against the
// native programs': the inputs, nt and status the same text, every computed
// number within a few units in the last place, every peak written the same
// by pexmoor (%10.4e). The platforms' tables stay within 4 units; musl's
// sine, cosine and exponential, compiled into the studio, go a little
// further for a few cells: up to kStudioUnits is taken, and counted.
"use strict";
const kPlatformUnits = 4n, kStudioUnits = 16n;

function kindOf(name) {
  if (["fn1", "fn2", "dt", "gain1", "gain2"].includes(name) || /_(max|min)_t$/.test(name)) return "computed";
  if (/_(max|min)$/.test(name)) return "peak";
  return "exact";
}

function unitsApart(x, y) {
  const order = (v) => {
    const bits = new BigInt64Array(new Float64Array([v]).buffer)[0];
    return bits < 0n ? -(bits & 0x7fffffffffffffffn) : bits;
  };
  const d = order(x) - order(y);
  return d < 0n ? -d : d;
}

// Two texts of one column: null when they agree, else why not; `apart` gets
// the units in the last place between two numbers.
function cellFault(name, a, b, apart = {}) {
  if (a === b) return null;
  const x = Number(a), y = Number(b);
  if (kindOf(name) === "exact" || !isFinite(x) || !isFinite(y)) return `${name}: ${a} and ${b}`;
  apart.units = unitsApart(x, y);
  if (apart.units > kStudioUnits) return `${name}: ${a} and ${b} are ${apart.units} units apart`;
  if (kindOf(name) === "peak" && x.toExponential(4) !== y.toExponential(4)) return `${name}: ${a} and ${b} are written apart`;
  return null;
}

function cellsApart(a, b) {
  const ra = a.split("\n"), rb = b.split("\n");
  const header = ra[0].split(",");
  const result = { differ: 0, beyondPlatforms: 0, most: 0n, faults: [] };
  if (ra.length !== rb.length || ra[0] !== rb[0]) return { ...result, faults: ["the tables' lines differ"] };
  for (let i = 1; i < ra.length; ++i) {
    const ca = ra[i].split(","), cb = rb[i].split(",");
    for (let j = 0; j < Math.max(ca.length, cb.length); ++j) {
      if (ca[j] === cb[j]) continue;
      ++result.differ;
      const apart = { units: 0n };
      const fault = cellFault(header[j], ca[j], cb[j], apart);
      if (apart.units > result.most) result.most = apart.units;
      if (apart.units > kPlatformUnits) ++result.beyondPlatforms;
      if (fault) result.faults.push(`line ${i + 1}, ${fault}`);
    }
  }
  return result;
}

module.exports = { kPlatformUnits, kStudioUnits, cellFault, cellsApart };
