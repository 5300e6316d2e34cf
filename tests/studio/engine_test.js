// The studio's engine, compiled to WebAssembly, against the native
// pexmoor-sweep on the kept studies: the answers' text the same bytes, the
// tables the same bytes or, where the C libraries' sine, cosine and
// exponential differ in their last bits, agreeing as the tables of two
// platforms must. Says how many cells differ and by how much.
//   node engine_test.js STUDIO.js PEXMOOR-SWEEP STUDIES.txt
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const { kPlatformUnits, cellsApart } = require("./agreement.js");

const [modulePath, sweep, studiesPath] = process.argv.slice(2);
if (!studiesPath) {
  console.error("usage: node engine_test.js STUDIO.js PEXMOOR-SWEEP STUDIES.txt");
  process.exit(2);
}

function studies() {
  const list = [];
  for (const line of fs.readFileSync(studiesPath, "utf8").split("\n")) {
    if (line.trim() === "" || line.startsWith("#")) continue;
    const words = line.trim().split(/\s+/);
    const name = words.shift();
    list.push({ name: name.replace(/^=/, ""), nearResonance: name.startsWith("="), options: words });
  }
  // Beyond the kept studies: the README's design question, a case with a
  // picture of its histories, and a limit on a spectrum whose curve the
  // engine takes in memory by the name of its file (the native program
  // reads that file), with the picture of the answer.
  list.push({
    name: "readme_question",
    options: ("--m1 40 --k1 400000 --m2 12 --k2 20000:200000:60:log --zeta 0.05 --amp 20g --dur 6ms:11ms:6 " +
      "--worst dur --limit acc2=14g --limit defl=30mm --best acc2").split(" "),
  });
  list.push({
    name: "worked_case_picture",
    options: "--m1 40 --k1 400000 --m2 12 --k2 52000 --zeta 0.05 --dur 11ms --amp 20g --names chassis,box".split(" "),
    picture: true,
  });
  list.push({
    name: "spectrum_limit",
    options: ("--m1 40 --k1 400000 --m2 12 --k2 20000:200000:8:log --zeta 0.05 --amp 20g --dur 11ms " +
      "--srs-freq 10:1000 --per-octave 6 --limit srs2=srs2.csv --srs-margin 3dB --limit acc2=14g --best acc2").split(" "),
    curves: { "srs2.csv": "# qualification\nfreq_hz,accel_g\n5,20\n80 60\n5000,60\n" },
    picture: true,
  });
  return list;
}

require(path.resolve(modulePath))().then((studio) => {
  // The curves as the page gives them: each its name, its length in bytes
  // and its text, in the engine's memory.
  const run = (options, curves = {}) => {
    const list = Object.entries(curves).map(([name, t]) => name + "\x1f" + studio.lengthBytesUTF8(t) + "\x1f" + t).join("");
    const size = studio.lengthBytesUTF8(list) + 1;
    const at = studio._malloc(size);
    studio.stringToUTF8(list, at, size);
    const pointer = studio.ccall("studio_run", "number", ["string", "number"], [options.join("\n"), at]);
    studio._free(at);
    const parts = studio.UTF8ToString(pointer).split("\x1e");
    studio._free(pointer);
    return parts;
  };
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "pexmoor-studio-"));
  let failures = 0, cells = 0, differing = 0, beyond = 0;
  for (const study of studies()) {
    const asked = study.options.some((o) => ["--limit", "--worst", "--best"].includes(o));
    const csv = path.join(work, study.name + ".csv");
    const svg = path.join(work, study.name + ".svg");
    for (const [name, text] of Object.entries(study.curves || {})) fs.writeFileSync(path.join(work, name), text);
    const native = spawnSync(path.resolve(sweep), study.options.concat(["--csv", csv], study.picture ? ["-o", svg] : []), {
      encoding: "utf8",
      cwd: work,
      env: Object.assign({}, process.env, { SOURCE_DATE_EPOCH: "0" }),
    });
    const started = process.hrtime.bigint();
    const mine = run(study.options.concat(study.picture ? ["-o", "case.svg"] : []), study.curves);
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    const say = [];
    if (native.status !== 0 || mine[0] !== "ok") {
      console.log(`FAIL ${study.name}: native status ${native.status}, studio ${mine[0]} ${mine[1] || ""}`);
      ++failures;
      continue;
    }
    const table = fs.readFileSync(csv, "utf8");
    const rows = table.split("\n").length - 2;
    if (asked && native.stdout === mine[3]) say.push("the same answer");
    if (asked && native.stdout !== mine[3]) {
      console.log(`FAIL ${study.name}: the answers differ\n--- native\n${native.stdout}--- studio\n${mine[3]}`);
      ++failures;
    }
    if (study.picture && fs.readFileSync(svg, "utf8") === mine[4]) say.push("the same picture");
    if (study.picture && fs.readFileSync(svg, "utf8") !== mine[4]) {
      console.log(`FAIL ${study.name}: the pictures differ`);
      ++failures;
    }
    cells += rows * table.split("\n")[0].split(",").length;
    if (table === mine[2]) {
      say.push("the same table");
    } else {
      const apart = cellsApart(table, mine[2]);
      differing += apart.differ;
      beyond += apart.beyondPlatforms;
      say.push(`${apart.differ} cells differ, by at most ${apart.most} units in the last place`);
      if (apart.beyondPlatforms > 0) say.push(`${apart.beyondPlatforms} of them by more than the platforms' ${kPlatformUnits}`);
      if (apart.faults.length > 0 && !study.nearResonance) {
        console.log(`FAIL ${study.name}: the tables do not agree\n${apart.faults.slice(0, 10).join("\n")}`);
        ++failures;
      } else if (apart.faults.length > 0) {
        say.push("apart next to resonance, as other platforms are (compared on Linux x86-64 only)");
      }
    }
    console.log(`${study.name}: ${rows} cases in ${(seconds * 1000).toFixed(0)} ms; ${say.join(", ")}`);
  }
  fs.rmSync(work, { recursive: true, force: true });
  console.log(`${differing} of ${cells} cells differ from the native tables, ${beyond} by more than ${kPlatformUnits} units in the last place`);
  if (failures > 0) {
    console.log(`${failures} failed`);
    process.exit(1);
  }
  console.log("the studio's engine gives the native programs' answers");
});
