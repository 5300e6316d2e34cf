// The studio's page in a real browser (Debian's chromium, driven by
// playwright-core), opened from file:// with every other request refused:
// the worked case and the README's design question shown as pexmoor-sweep
// gives them; k2 moved by keyboard and by drag; wrong values shown at their
// field with the program's message; the state reopened from the address.
// Fails on any request beyond the page and on any console error.
//   node page_test.js PAGE.html PEXMOOR-SWEEP [SCREENSHOT.png]
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const { chromium } = require("playwright-core");
const { cellFault, cellsApart } = require("./agreement.js");

const [pagePath, sweep, screenshot] = process.argv.slice(2);
if (!sweep) {
  console.error("usage: node page_test.js PAGE.html PEXMOOR-SWEEP [SCREENSHOT.png]");
  process.exit(2);
}
const pageUrl = "file://" + path.resolve(pagePath);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "pexmoor-page-"));
let failures = 0;
function check(ok, what, detail) {
  console.log(`${ok ? "ok" : "FAIL"} ${what}${ok || detail === undefined ? "" : "\n" + detail}`);
  if (!ok) ++failures;
}
// pexmoor-sweep on the same options, in a folder of its own (its -o).
function native(options) {
  return spawnSync(path.resolve(sweep), options, { cwd: work, encoding: "utf8" });
}
function tableRow(table, name) {
  const lines = table.trim().split("\n");
  return lines[1].split(",")[lines[0].split(",").indexOf(name)];
}

(async () => {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox"],
  });
  const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
  const requests = [], errors = [];
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (url.split("#")[0] === pageUrl) return route.continue();
    requests.push(url.slice(0, 100));
    return route.abort();
  });
  async function open(url) {
    const page = await context.newPage();
    page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(url);
    await page.waitForSelector("body[data-answered=yes]", { timeout: 60000 });
    return page;
  }
  // The shown peaks against pexmoor-sweep's table for the options the page shows.
  async function peaksAgree(page, what) {
    const options = await page.evaluate(() => caseOptions());
    const n = native(options.concat(["--csv", "case.csv"]));
    const table = fs.readFileSync(path.join(work, "case.csv"), "utf8");
    const shown = await page.$$eval("#peaks tr", (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
    // The same numbers, or apart in their last bits as two platforms' tables may be.
    const faults = [];
    const agree = (name, shownText) => {
      const fault = cellFault(name, tableRow(table, name), shownText);
      if (fault) faults.push(fault);
    };
    for (const row of shown.slice(1)) agree(row[0] + "_max", row[1]), agree(row[0] + "_min", row[3]);
    const modes = /^fn1 = (\S+) Hz, fn2 = (\S+) Hz/.exec(await page.textContent("#modes"));
    if (modes) agree("fn1", modes[1]), agree("fn2", modes[2]);
    const same = n.status === 0 && modes !== null && faults.length === 0;
    check(same, what + ": the peaks and modes shown are pexmoor-sweep's", faults.join("\n") + JSON.stringify(shown) + "\n" + table);
    return options;
  }
  async function answerAgrees(page, what) {
    await page.waitForSelector("body[data-answered=yes]");
    const options = await page.evaluate(() => designOptions());
    const n = native(options);
    const shown = await page.textContent("#answer");
    check(n.status === 0 && shown === n.stdout, what + ": the answer shown is pexmoor-sweep's", `${shown}---\n${n.stdout}`);
  }

  const page = await open(pageUrl);
  console.log(await page.textContent("#timing"));
  await peaksAgree(page, "the worked case");
  await answerAgrees(page, "the README's question");
  const command = await page.textContent("#designCommand");
  check(command.startsWith("pexmoor-sweep --m1 40 --k1 400000 --m2 12 --k2 20000:200000:60:log"), "the command line shown", command);
  if (screenshot) await page.screenshot({ path: screenshot, fullPage: true });
  // The study's table to save: pexmoor-sweep's --csv, to the last bits musl may move.
  {
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#designTable")]);
    const saved = fs.readFileSync(await download.path(), "utf8");
    native((await page.evaluate(() => designOptions())).concat(["--csv", "study.csv"]));
    const apart = cellsApart(fs.readFileSync(path.join(work, "study.csv"), "utf8"), saved);
    check(apart.faults.length === 0 && saved.split("\n").length === 362, "the study's table saved as pexmoor-sweep's --csv", apart.faults.join("\n"));
  }

  // The reports to save: pexmoor-sweep --report's page, but for the date it
  // was written and the command (the studio's adds --report); the modes shown
  // in the report's digits.
  for (const [button, options, name] of [
    ["#caseReport", () => caseOptions(), "case"],
    ["#designReport", () => designOptions(), "study"],
  ]) {
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 60000 }), page.click(button)]);
    const saved = fs.readFileSync(await download.path(), "utf8");
    const n = native((await page.evaluate(options)).concat(["--report", name + ".html"]));
    const written = fs.readFileSync(path.join(work, name + ".html"), "utf8");
    const plain = (html) => html.replace(/Written [0-9-]+ [0-9:]+ UTC/, "Written (date)");
    check(n.status === 0 && plain(saved) === plain(written), `the ${name}'s report saved as pexmoor-sweep --report writes it`);
  }
  const modes = await page.$$eval("#modeTable tr", (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  const caseReport = fs.readFileSync(path.join(work, "case.html"), "utf8");
  check(modes.length === 8 && modes.slice(1).every((r) => caseReport.includes(r[1]) && caseReport.includes(r[2])),
        "the modes shown in the report's digits", JSON.stringify(modes));

  // k2 by keyboard, then by drag.
  const before = await page.inputValue("#field-k2");
  await page.focus("#slider-k2");
  for (let i = 0; i < 5; ++i) await page.keyboard.press("ArrowRight");
  const byKey = await page.inputValue("#field-k2");
  check(byKey !== before, `k2 moved by keyboard: ${before} to ${byKey} N/m`);
  await peaksAgree(page, "k2 by keyboard");
  const box = await page.locator("#slider-k2").boundingBox();
  await page.mouse.move(box.x + box.width * 0.5, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.3, box.y + box.height / 2, { steps: 8 });
  await page.mouse.up();
  const byDrag = await page.inputValue("#field-k2");
  check(byDrag !== byKey, `k2 moved by drag: ${byKey} to ${byDrag} N/m`);
  await peaksAgree(page, "k2 by drag");
  await page.waitForSelector("body[data-answered=yes]");
  console.log("after the drag: " + (await page.textContent("#timing")));

  // Wrong values: the program's message at the field, the peaks left as they were.
  const shownPeaks = await page.textContent("#peaks");
  for (const [name, value, option] of [
    ["m1", "abc", "--m1"],
    ["zeta", "five", "--zeta"],
    ["k2n", "1.5", "--k2"],
  ]) {
    const kept = await page.inputValue("#field-" + name);
    await page.fill("#field-" + name, value);
    await page.waitForTimeout(400);
    const options = await page.evaluate(() => (caseOptions().length && designOptions()));
    const n = native(options);
    const message = n.stderr.split("\n")[0];
    const shown = await page.textContent("#message-" + name);
    check(n.status === 2 && shown === message && shown.includes(option), `${name} = ${value}: "${shown}"`, `native: ${n.stderr}`);
    check((await page.textContent("#peaks")) === shownPeaks, `${name} = ${value}: the peaks stand`);
    await page.fill("#field-" + name, kept);
    await page.waitForTimeout(50);
  }

  // A larger question: its progress shown as it runs, the case still
  // following a value meanwhile, and the question started anew for it.
  await page.fill("#field-k2n", "200");
  await page.fill("#field-durn", "20");
  await page.waitForTimeout(300);
  let progress = "";
  for (let i = 0; i < 100 && !/ of 4000 cases$/.test(progress); ++i) {
    progress = await page.textContent("#progressText");
    await page.waitForTimeout(20);
  }
  check(/^[0-9]+ of 4000 cases$/.test(progress), `the progress while 4000 cases run: "${progress}"`);
  await page.fill("#field-k2", "60000");
  await peaksAgree(page, "k2 moved while the question runs");
  await answerAgrees(page, "the larger question, started anew");
  await page.fill("#field-k2n", "60");
  await page.fill("#field-durn", "6");
  await page.waitForSelector("body[data-answered=yes]");

  // English units: the worked case of the guide, and the question on it.
  await page.selectOption("#units", "english");
  for (const [name, value] of [["m1", "200"], ["k1", "5000"], ["m2", "50"], ["k2", "2000"], ["amp", "30"],
                               ["k2from", "500"], ["k2to", "8000"], ["defl", "1"]]) {
    await page.fill("#field-" + name, value);
  }
  check((await page.textContent("#field-k2 ~ .unit")) === "lbf/in", "English units beside the values");
  await peaksAgree(page, "English units");
  await answerAgrees(page, "the question in English units");
  const englishAddress = page.url();
  const english = await open(englishAddress);
  check((await english.inputValue("#units")) === "english" && (await english.textContent("#answer")) === (await page.textContent("#answer")),
        "the address keeps the units", englishAddress);
  await english.close();
  await page.goto(pageUrl + "#");
  await page.click("#reset");
  await page.waitForSelector("body[data-answered=yes]");
  await answerAgrees(page, "the worked case again");

  // A likely slip: the program's note at the field, the case computed as it is.
  await page.fill("#field-zeta", "1");
  await page.waitForSelector("body[data-answered=yes]");
  {
    const n = native(await page.evaluate(() => caseOptions()));
    const note = n.stderr.split("\n")[0];
    const shown = await page.textContent("#message-zeta");
    check(note.startsWith("pexmoor-sweep: note: --zeta 1:") && shown === note, `zeta = 1: "${shown}"`, n.stderr);
    check((await page.textContent("#modes")).endsWith("not finite"), "zeta = 1: the case not finite, as the sweep has it");
  }

  // The address reopens the same design.
  await page.selectOption("#best", "defl");
  await page.fill("#field-zeta", "0.08");
  await page.fill("#field-acc2", "15");
  await page.waitForSelector("body[data-answered=yes]");
  await page.waitForTimeout(400);
  const address = page.url();
  const answer = await page.textContent("#answer");
  const again = await open(address);
  check((await again.inputValue("#field-zeta")) === "0.08" && (await again.inputValue("#best")) === "defl" &&
        (await again.textContent("#answer")) === answer && answer.includes("the smallest defl"),
        "the copied address reopens the same design", address);
  await answerAgrees(again, "the reopened design");

  check(requests.length === 0, "no request beyond the page", requests.join("\n"));
  check(errors.length === 0, "no console error", errors.join("\n"));
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
  if (failures > 0) {
    console.log(`${failures} failed`);
    process.exit(1);
  }
  console.log("the page shows pexmoor-sweep's answers");
})().catch((e) => {
  console.log("FAIL", e);
  process.exit(1);
});
