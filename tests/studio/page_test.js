// The studio's page in a real browser (Debian's chromium, driven over its
// DevTools protocol through --remote-debugging-pipe: nothing to install
// beyond the browser), opened from file:// with every other request refused:
// the worked case and the README's design question shown as pexmoor-sweep
// gives them; k2 moved by keyboard and by drag; wrong values shown at their
// field with the program's message; the state reopened from the address;
// a limit on a spectrum with its curve typed in the page.
// Fails on any request beyond the page and on any console error.
//   node page_test.js PAGE.html PEXMOOR-SWEEP [SCREENSHOT.png]
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn, spawnSync } = require("child_process");
const { cellFault, cellsApart } = require("./agreement.js");

const [pagePath, sweep, screenshot] = process.argv.slice(2);
if (!sweep) {
  console.error("usage: node page_test.js PAGE.html PEXMOOR-SWEEP [SCREENSHOT.png]");
  process.exit(2);
}
const pageUrl = "file://" + path.resolve(pagePath);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "pexmoor-page-"));
const downloads = path.join(work, "downloads");
fs.mkdirSync(downloads);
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
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The browser: JSON messages, each ended by a NUL byte, written to its fd 3;
// its answers and events read from its fd 4. A page is a target attached
// in flat mode: its messages carry the session's id.
class Browser {
  constructor() {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), "pexmoor-chromium-"));
    this.process = spawn(process.env.CHROMIUM || "/usr/bin/chromium", [
      "--headless=new", "--remote-debugging-pipe", "--no-sandbox", "--disable-gpu", "--no-first-run",
      "--no-default-browser-check", "--user-data-dir=" + this.profile, "about:blank",
    ], { stdio: ["ignore", "pipe", "pipe", "pipe", "pipe"] });
    this.process.stdout.resume();
    this.stderr = "";
    this.process.stderr.on("data", (d) => (this.stderr = (this.stderr + d).slice(-4000)));
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
    this.downloads = new Map();
    this.exited = false;
    this.process.on("exit", () => {
      this.exited = true;
      for (const { reject } of this.pending.values()) reject(new Error("chromium exited\n" + this.stderr));
      this.pending.clear();
    });
    let buffered = Buffer.alloc(0);
    this.process.stdio[4].on("data", (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      for (let end; (end = buffered.indexOf(0)) >= 0; buffered = buffered.subarray(end + 1)) {
        this.receive(JSON.parse(buffered.subarray(0, end).toString("utf8")));
      }
    });
  }
  receive(message) {
    if (message.id !== undefined) {
      const call = this.pending.get(message.id);
      if (!call) return;
      this.pending.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    if (message.method === "Browser.downloadProgress" && message.params.state !== "inProgress") {
      this.downloads.set(message.params.guid, message.params.state);
    }
    for (const listener of this.listeners.slice()) listener(message);
  }
  send(method, params = {}, sessionId) {
    if (this.exited) return Promise.reject(new Error("chromium exited\n" + this.stderr));
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.process.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }
  // How a download ended ("completed" or "canceled"), once it has.
  async downloaded(guid, timeout = 60000) {
    for (const end = Date.now() + timeout; !this.downloads.has(guid); await sleep(25)) {
      if (Date.now() > end) throw new Error(`download ${guid} not ended in ${timeout} ms`);
    }
    return this.downloads.get(guid);
  }
  on(listener) {
    this.listeners.push(listener);
    return () => (this.listeners = this.listeners.filter((l) => l !== listener));
  }
  // The first event of that name (and session) for which `test` holds.
  event(method, test = () => true, timeout = 60000, sessionId) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => (off(), reject(new Error(`no ${method} in ${timeout} ms`))), timeout);
      const off = this.on((m) => {
        if (m.method === method && (!sessionId || m.sessionId === sessionId) && test(m.params)) {
          clearTimeout(timer);
          off();
          resolve(m.params);
        }
      });
    });
  }
  async close() {
    await this.send("Browser.close").catch(() => {});
    if (!this.exited) await Promise.race([new Promise((r) => this.process.on("exit", r)), sleep(5000)]);
    if (!this.exited) this.process.kill();
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    Object.assign(this, { browser, sessionId, targetId });
  }
  send(method, params) {
    return this.browser.send(method, params, this.sessionId);
  }
  async evaluate(expression) {
    const r = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) {
      const e = r.exceptionDetails;
      throw new Error(`${expression}: ${e.exception ? e.exception.description : e.text}`);
    }
    return r.result.value;
  }
  async waitFor(expression, timeout = 60000) {
    for (const end = Date.now() + timeout; ; await sleep(25)) {
      if (await this.evaluate(expression)) return;
      if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${expression}`);
    }
  }
  waitForSelector(selector, timeout) {
    return this.waitFor(`document.querySelector(${JSON.stringify(selector)}) !== null`, timeout);
  }
  element(selector) {
    return `(() => { const e = document.querySelector(${JSON.stringify(selector)});` +
      ` if (!e) throw new Error("no ${selector.replace(/"/g, "")}"); return e; })()`;
  }
  textContent(selector) {
    return this.evaluate(`${this.element(selector)}.textContent`);
  }
  inputValue(selector) {
    return this.evaluate(`${this.element(selector)}.value`);
  }
  url() {
    return this.evaluate("location.href");
  }
  // The element's middle in the viewport, brought into it first.
  async box(selector) {
    return this.evaluate(`(() => { const e = ${this.element(selector)}; e.scrollIntoView({ block: "center" });
      const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; })()`);
  }
  mouse(type, x, y, buttons) {
    return this.send("Input.dispatchMouseEvent",
      { type, x, y, button: type === "mouseMoved" && !buttons ? "none" : "left", buttons, clickCount: 1 });
  }
  async click(selector) {
    const b = await this.box(selector);
    const x = b.x + b.width / 2, y = b.y + b.height / 2;
    await this.mouse("mouseMoved", x, y, 0);
    await this.mouse("mousePressed", x, y, 1);
    await this.mouse("mouseReleased", x, y, 0);
  }
  focus(selector) {
    return this.evaluate(`${this.element(selector)}.focus()`);
  }
  async press(key, code, keyCode) {
    const key_ = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await this.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...key_ });
    await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...key_ });
  }
  // As a person types over a field: focused, its text selected, the new text
  // put in its place (one input event).
  async fill(selector, value) {
    await this.evaluate(`(() => { const e = ${this.element(selector)}; e.focus(); e.select(); })()`);
    if (value === "") await this.press("Delete", "Delete", 46);
    else await this.send("Input.insertText", { text: value });
  }
  // A choice in a list, as the browser reports one.
  selectOption(selector, value) {
    return this.evaluate(`(() => { const e = ${this.element(selector)}; e.value = ${JSON.stringify(value)};
      e.dispatchEvent(new Event("input", { bubbles: true })); e.dispatchEvent(new Event("change", { bubbles: true })); })()`);
  }
  rows(selector) {
    return this.evaluate(`[...document.querySelectorAll(${JSON.stringify(selector + " tr")})]` +
      `.map((r) => [...r.cells].map((c) => c.textContent))`);
  }
  async goto(url) {
    const r = await this.send("Page.navigate", { url });
    if (r.errorText) throw new Error(`${url}: ${r.errorText}`);
  }
  // A file saved by a click: the browser's download, its text once complete.
  async download(selector) {
    const begun = this.browser.event("Browser.downloadWillBegin");
    await this.click(selector);
    const { guid } = await begun;
    const state = await this.browser.downloaded(guid);
    if (state !== "completed") throw new Error(`the download from ${selector} ${state}`);
    return fs.readFileSync(path.join(downloads, guid), "utf8");
  }
  async screenshot(file) {
    const { cssContentSize: size } = await this.send("Page.getLayoutMetrics");
    const shot = await this.send("Page.captureScreenshot", {
      format: "png", captureBeyondViewport: true,
      clip: { x: 0, y: 0, width: Math.ceil(size.width), height: Math.ceil(size.height), scale: 1 },
    });
    fs.writeFileSync(file, Buffer.from(shot.data, "base64"));
  }
  close() {
    return this.browser.send("Target.closeTarget", { targetId: this.targetId });
  }
}

let browser;
(async () => {
  browser = new Browser();
  const requests = [], errors = [];
  // Every request paused: the page itself (and what it makes in memory) let
  // through, anything else refused and kept.
  browser.on((m) => {
    if (m.method === "Fetch.requestPaused") {
      const url = m.params.request.url;
      const ours = url.split("#")[0] === pageUrl || /^(data|blob):/.test(url);
      if (!ours) requests.push(url.slice(0, 100));
      browser.send(ours ? "Fetch.continueRequest" : "Fetch.failRequest",
        ours ? { requestId: m.params.requestId } : { requestId: m.params.requestId, errorReason: "BlockedByClient" },
        m.sessionId).catch(() => {});
    } else if (m.method === "Runtime.consoleAPICalled" && m.params.type === "error") {
      errors.push(m.params.args.map((a) => (a.value !== undefined ? a.value : a.description)).join(" "));
    } else if (m.method === "Runtime.exceptionThrown") {
      const e = m.params.exceptionDetails;
      errors.push(e.exception ? e.exception.description : e.text);
    } else if (m.method === "Log.entryAdded" && m.params.entry.level === "error") {
      errors.push(m.params.entry.text + (m.params.entry.url ? " " + m.params.entry.url : ""));
    } else if (m.method === "Target.attachedToTarget" && m.sessionId) {
      // A worker of a page: watched as the page is, then let run.
      const id = m.params.sessionId;
      Promise.all([
        browser.send("Runtime.enable", {}, id),
        browser.send("Fetch.enable", { patterns: [{ urlPattern: "*" }] }, id).catch(() => {}),
      ]).then(() => browser.send("Runtime.runIfWaitingForDebugger", {}, id)).catch(() => {});
    }
  });
  await browser.send("Browser.setDownloadBehavior", { behavior: "allowAndName", downloadPath: downloads, eventsEnabled: true });
  async function open(url) {
    const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await browser.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(browser, sessionId, targetId);
    await page.send("Fetch.enable", { patterns: [{ urlPattern: "*" }] });
    await page.send("Runtime.enable");
    await page.send("Log.enable");
    await page.send("Page.enable");
    await page.send("Emulation.setDeviceMetricsOverride", { width: 1400, height: 1000, deviceScaleFactor: 1, mobile: false });
    await page.send("Target.setAutoAttach", { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
    const loaded = browser.event("Page.loadEventFired", () => true, 60000, sessionId);
    await page.goto(url);
    await loaded;
    await page.waitForSelector("body[data-answered=yes]", 60000);
    return page;
  }
  // The shown peaks against pexmoor-sweep's for the options the page shows:
  // the frequencies against its table; the peaks as pexmoor's files write
  // them (%10.4e) and as a person reads them (G, mm or in, ms) against its
  // report, which states both.
  async function peaksAgree(page, what) {
    const options = await page.evaluate("caseOptions()");
    const n = native(options.concat(["--csv", "case.csv", "--report", "case.html"]));
    const table = fs.readFileSync(path.join(work, "case.csv"), "utf8");
    const report = fs.readFileSync(path.join(work, "case.html"), "utf8");
    const peaksHtml = report.slice(report.indexOf('<table class="peaks">'));
    const reported = [...peaksHtml.slice(0, peaksHtml.indexOf("</table>")).matchAll(/<tr><td>.*?<\/tr>/g)].map((m) =>
      [...m[0].matchAll(/<td[^>]*>(.*?)<\/td>/g)].map((c) => c[1].replace(/<[^>]+>/g, "")));
    const written = await page.rows("#peaks");
    const people = await page.rows("#peoplePeaks");
    const faults = [];
    reported.forEach((r, i) => {
      const w = written[i + 1], p = people[i + 1];
      if (!w || !p) return faults.push(`no row ${i + 1} shown`);
      if (r[6] !== `${w[1]} / ${w[3]} ${w[5]}`) faults.push(`${w[0]}: written ${w[1]} / ${w[3]} ${w[5]}, the report ${r[6]}`);
      if (p.slice(1, 6).join("|") !== r.slice(1, 6).join("|")) faults.push(`${p[0]}: read ${p.slice(1, 6)}, the report ${r.slice(1, 6)}`);
    });
    const modes = /^fn1 = (\S+) Hz, fn2 = (\S+) Hz/.exec(await page.textContent("#modes"));
    if (modes) {
      for (const [name, shown] of [["fn1", modes[1]], ["fn2", modes[2]]]) {
        const fault = cellFault(name, tableRow(table, name), shown);
        if (fault) faults.push(fault);
      }
    }
    const same = n.status === 0 && modes !== null && reported.length === 5 && faults.length === 0;
    check(same, what + ": the peaks and modes shown are pexmoor-sweep's", faults.join("\n") + "\n" + JSON.stringify(written) +
      JSON.stringify(people) + "\n" + n.stderr);
    return options;
  }
  async function answerAgrees(page, what) {
    await page.waitForSelector("body[data-answered=yes]");
    const options = await page.evaluate("designOptions()");
    const n = native(options);
    const shown = await page.textContent("#answer");
    check(n.status === 0 && shown === n.stdout, what + ": the answer shown is pexmoor-sweep's", `${shown}---\n${n.stdout}`);
  }

  const page = await open(pageUrl);
  console.log(await page.textContent("#timing"));
  // The speed: the worked case recomputed and redrawn (laid out) as k2
  // moves, and the README's design question answered on the worker.
  {
    const times = await page.evaluate(`(() => { const c = get("k2"); const times = [];
      for (let i = 0; i < 21; ++i) { c.field.value = String(50000 + 200 * i); const t = performance.now(); update();
        document.body.getBoundingClientRect(); times.push(performance.now() - t); }
      c.field.value = "52000"; update(); return times.sort((a, b) => a - b); })()`);
    console.log(`one case recomputed and redrawn: median ${times[10].toFixed(2)} ms, at most ${times[20].toFixed(2)} ms (21 times)`);
    const question = [];
    for (let i = 0; i < 3; ++i) {
      await page.evaluate("update()");
      await page.waitForSelector("body[data-answered=yes]");
      question.push(Number(/the design question in ([0-9.]+) ms/.exec(await page.textContent("#timing"))[1]));
    }
    question.sort((a, b) => a - b);
    console.log(`the README's design question (360 cases and refinements): ${question.join(", ")} ms`);
  }
  await peaksAgree(page, "the worked case");
  await answerAgrees(page, "the README's question");
  const command = await page.textContent("#designCommand");
  check(command.startsWith("pexmoor-sweep --m1 40 --k1 400000 --m2 12 --k2 20000:200000:60:log"), "the command line shown", command);
  if (screenshot) await page.screenshot(screenshot);
  // The study's table to save: pexmoor-sweep's --csv, to the last bits musl may move.
  {
    const saved = await page.download("#designTable");
    native((await page.evaluate("designOptions()")).concat(["--csv", "study.csv"]));
    const apart = cellsApart(fs.readFileSync(path.join(work, "study.csv"), "utf8"), saved);
    check(apart.faults.length === 0 && saved.split("\n").length === 362, "the study's table saved as pexmoor-sweep's --csv", apart.faults.join("\n"));
  }

  // The reports to save: pexmoor-sweep --report's page, but for the date it
  // was written and the command (the studio's adds --report); the modes shown
  // in the report's digits.
  for (const [button, options, name] of [
    ["#caseReport", "caseOptions()", "case"],
    ["#designReport", "designOptions()", "study"],
  ]) {
    const saved = await page.download(button);
    const n = native((await page.evaluate(options)).concat(["--report", name + ".html"]));
    const written = fs.readFileSync(path.join(work, name + ".html"), "utf8");
    const plain = (html) => html.replace(/Written [0-9-]+ [0-9:]+ UTC/, "Written (date)");
    check(n.status === 0 && plain(saved) === plain(written), `the ${name}'s report saved as pexmoor-sweep --report writes it`);
  }
  const modes = await page.rows("#modeTable");
  const caseReport = fs.readFileSync(path.join(work, "case.html"), "utf8");
  check(modes.length === 8 && modes.slice(1).every((r) => caseReport.includes(r[1]) && caseReport.includes(r[2])),
        "the modes shown in the report's digits", JSON.stringify(modes));

  // k2 by keyboard, then by drag.
  const before = await page.inputValue("#field-k2");
  await page.focus("#slider-k2");
  for (let i = 0; i < 5; ++i) await page.press("ArrowRight", "ArrowRight", 39);
  const byKey = await page.inputValue("#field-k2");
  check(byKey !== before, `k2 moved by keyboard: ${before} to ${byKey} N/m`);
  await peaksAgree(page, "k2 by keyboard");
  {
    const box = await page.box("#slider-k2");
    const y = box.y + box.height / 2;
    await page.mouse("mouseMoved", box.x + box.width * 0.5, y, 0);
    await page.mouse("mousePressed", box.x + box.width * 0.5, y, 1);
    for (let step = 1; step <= 8; ++step) await page.mouse("mouseMoved", box.x + box.width * (0.5 - 0.2 * step / 8), y, 1);
    await page.mouse("mouseReleased", box.x + box.width * 0.3, y, 0);
  }
  const byDrag = await page.inputValue("#field-k2");
  check(byDrag !== byKey, `k2 moved by drag: ${byKey} to ${byDrag} N/m`);
  await peaksAgree(page, "k2 by drag");
  await page.waitForSelector("body[data-answered=yes]");
  console.log("after the drag: " + (await page.textContent("#timing")));

  // Wrong values: the program's message at the field; the peaks, the
  // histories, the answer and the address left as they were.
  const shownState = async () => JSON.stringify([await page.textContent("#peaks"), await page.textContent("#peoplePeaks"),
    await page.evaluate("document.getElementById('histories').innerHTML.length"), await page.textContent("#answer"),
    await page.url()]);
  const standing = await shownState();
  for (const [name, value, option] of [
    ["m1", "abc", "--m1"],
    ["m1", "-40", "--m1 -40: a mass of -40 is not above 0"],
    ["m2", "0", "--m2 0: a mass of 0 is not above 0"],
    ["zeta", "five", "--zeta"],
    ["zeta", "1", "--zeta 1: a damping ratio of 1 is 1 or more"],
    ["zeta", "1.5", "--zeta 1.5: a damping ratio of 1.5 is 1 or more"],
    ["varyn", "1.5", "--k2"],
    ["limitacc2", "much", "--limit acc2=muchg"],
  ]) {
    const kept = await page.inputValue("#field-" + name);
    await page.fill("#field-" + name, value);
    await sleep(400);
    const options = await page.evaluate("caseOptions().length && designOptions()");
    const n = native(options);
    const message = n.stderr.split("\n")[0];
    const shown = await page.textContent("#message-" + name);
    check(n.status === 2 && shown === message && shown.includes(option), `${name} = ${value}: "${shown}"`, `native: ${n.stderr}`);
    check((await page.evaluate(`document.getElementById("field-${name}").getAttribute("aria-invalid")`)) === "true",
          `${name} = ${value}: the field marked wrong`);
    check((await shownState()) === standing, `${name} = ${value}: the peaks, the histories, the answer and the address stand`);
    await page.fill("#field-" + name, kept);
    await page.waitForSelector("body[data-answered=yes]");
  }

  // A larger question: its progress shown as it runs, the case still
  // following a value meanwhile, and the question started anew for it.
  await page.fill("#field-varyn", "200");
  await page.fill("#field-worstn", "20");
  await sleep(300);
  let progress = "";
  for (let i = 0; i < 100 && !/ of 4000 cases$/.test(progress); ++i) {
    progress = await page.textContent("#progressText");
    await sleep(20);
  }
  check(/^[0-9]+ of 4000 cases$/.test(progress), `the progress while 4000 cases run: "${progress}"`);
  await page.fill("#field-k2", "60000");
  await peaksAgree(page, "k2 moved while the question runs");
  await answerAgrees(page, "the larger question, started anew");
  await page.fill("#field-varyn", "60");
  await page.fill("#field-worstn", "6");
  await page.waitForSelector("body[data-answered=yes]");

  // English units: the worked case of the guide, and the question on it.
  await page.selectOption("#units", "english");
  for (const [name, value] of [["m1", "200"], ["k1", "5000"], ["m2", "50"], ["k2", "2000"], ["amp", "30"],
                               ["varyfrom", "500"], ["varyto", "8000"], ["limitdefl", "1"]]) {
    await page.fill("#field-" + name, value);
  }
  check((await page.textContent("#field-k2 ~ .unit")) === "lbf/in", "English units beside the values");
  await peaksAgree(page, "English units");
  await answerAgrees(page, "the question in English units");
  const englishAddress = await page.url();
  const english = await open(englishAddress);
  check((await english.inputValue("#units")) === "english" && (await english.textContent("#answer")) === (await page.textContent("#answer")),
        "the address keeps the units", englishAddress);
  await english.close();
  await page.goto(pageUrl + "#");
  await page.click("#reset");
  await page.waitForSelector("body[data-answered=yes]");
  await answerAgrees(page, "the worked case again");

  // The matrices as pexmoor's dialogue takes them (the chain's, then a
  // coupling mass), and a damping ratio for each mode.
  const shownFields = () => page.evaluate(`[...document.querySelectorAll("#model input[type=text]")]
    .filter((e) => e.offsetParent !== null).map((e) => e.id.slice(6)).join(" ")`);
  check((await shownFields()) === "m1 k1 m2 k2 zeta dur amp", "the chain's fields alone shown", await shownFields());
  // A drop in place of the amplitude: each duration's half-sine with the
  // drop's velocity change, as pexmoor-sweep --drop takes it.
  await page.selectOption("#pulse", "drop");
  await page.waitForSelector("body[data-answered=yes]");
  check((await shownFields()) === "m1 k1 m2 k2 zeta dur drop rebound", "a drop's fields in place of the amplitude",
        await shownFields());
  check((await page.textContent("#unit-drop")) === "cm", "the drop's height in cm");
  check((await page.evaluate("caseOptions().join(' ')")).includes("--drop 76cm --rebound 0"), "the drop on the command line");
  await peaksAgree(page, "a drop of 76 cm");
  await answerAgrees(page, "the question for a drop");
  await page.selectOption("#pulse", "amp");
  await page.waitForSelector("body[data-answered=yes]");
  await page.selectOption("#form", "matrices");
  await page.waitForSelector("body[data-answered=yes]");
  check((await shownFields()) === "m11 m12 m22 k11 k12 k22 zeta dur amp", "the matrices' fields alone shown", await shownFields());
  check((await page.inputValue("#field-k11")) === "452000" && (await page.inputValue("#field-k12")) === "-52000" &&
        (await page.inputValue("#field-m22")) === "12" && (await page.inputValue("#vary")) === "k22",
        "the chain's matrices, k22 varied in place of k2");
  check((await page.textContent("#unit-k12")) === "N/m" && (await page.textContent("#unit-m12")) === "kg", "the matrices' units");
  await peaksAgree(page, "the chain's matrices");
  await answerAgrees(page, "the question on the matrices");
  await page.fill("#field-m12", "2");
  await page.selectOption("#damping", "each");
  await page.fill("#field-zeta2", "0.12");
  await page.waitForSelector("body[data-answered=yes]");
  check((await shownFields()) === "m11 m12 m22 k11 k12 k22 zeta1 zeta2 dur amp", "each mode's damping shown", await shownFields());
  check((await page.evaluate("caseOptions().join(' ')")).includes("--m11 40 --m12 2 --m22 12 --k11 452000 --k12 -52000 --k22 52000 --zeta1 0.05 --zeta2 0.12"),
        "the matrices and each mode's damping on the command line", await page.evaluate("caseOptions().join(' ')"));
  await peaksAgree(page, "a coupling mass, each mode's damping");
  await answerAgrees(page, "the question on them");
  {
    await page.fill("#field-zeta2", "1");
    await sleep(300);
    const n = native(await page.evaluate("caseOptions()"));
    const shown = await page.textContent("#message-zeta2");
    check(n.status === 2 && shown === n.stderr.split("\n")[0] && shown.includes("--zeta2 1: a damping ratio of 1 is 1 or more"),
          `zeta2 = 1: "${shown}"`, n.stderr);
    await page.fill("#field-zeta2", "0.12");
    await page.waitForSelector("body[data-answered=yes]");
  }
  // The design view: another option varied evenly, the worst over the
  // amplitude, other limits, no best; then no question at all.
  await page.selectOption("#vary", "m22");
  await page.selectOption("#spacing", "even");
  await page.fill("#field-varyn", "10");
  await page.selectOption("#worst", "amp");
  await page.fill("#field-worstn", "4");
  await page.fill("#field-limitacc2", "");
  await page.fill("#field-limitdisp2", "40");
  await page.selectOption("#best", "disp2");
  await page.waitForSelector("body[data-answered=yes]");
  {
    const options = (await page.evaluate("designOptions()")).join(" ");
    check(options.includes("--m22 6:24:10 ") && options.includes("--amp 10g:40g:4 ") && options.includes("--worst amp") &&
          options.includes("--limit defl=30mm --limit disp2=40mm") &&
          !options.includes("acc2=") && options.includes("--best disp2"), "the question's options as chosen", options);
    check((await page.textContent("#unit-varyfrom")) === "kg" && (await page.textContent("#unit-worstto")) === "G" &&
          (await page.textContent("#unit-limitdisp2")) === "mm", "the ranges' and limits' units");
  }
  await answerAgrees(page, "m22 varied evenly, the worst over the amplitude, limits on disp2 and defl");
  await page.selectOption("#worst", "");
  await page.fill("#field-limitdisp2", "");
  await page.fill("#field-limitdefl", "");
  await page.selectOption("#best", "");
  await page.waitForSelector("body[data-answered=yes]");
  check((await page.textContent("#answer")).startsWith("(No design question") &&
        native(await page.evaluate("designOptions()")).status === 0, "no question: no answer, the study computed");
  await page.selectOption("#form", "chain");
  await page.selectOption("#damping", "both");
  await page.waitForSelector("body[data-answered=yes]");
  check((await page.inputValue("#field-k2")) === "52000" && (await page.inputValue("#field-zeta")) === "0.05",
        "the chain as it was, when the matrices are no chain");
  await page.click("#reset");
  await page.waitForSelector("body[data-answered=yes]");

  // The address reopens the same design.
  await page.selectOption("#best", "defl");
  await page.fill("#field-zeta", "0.08");
  await page.fill("#field-limitacc2", "15");
  await page.waitForSelector("body[data-answered=yes]");
  await sleep(400);
  const address = await page.url();
  const answer = await page.textContent("#answer");
  const again = await open(address);
  check((await again.inputValue("#field-zeta")) === "0.08" && (await again.inputValue("#best")) === "defl" &&
        (await again.textContent("#answer")) === answer && answer.includes("the smallest defl"),
        "the copied address reopens the same design", address);
  await answerAgrees(again, "the reopened design");

  // An address the first studio wrote (before the question's options were
  // chosen in the page) reopens its design.
  {
    const old = await open(pageUrl + "#units=metric&best=defl&m1=40&k1=400000&m2=12&k2=52000&zeta=0.05&dur=11&amp=20" +
      "&k2from=20000&k2to=200000&k2n=60&durfrom=6&durn=6&acc2=15&defl=30");
    const options = (await old.evaluate("designOptions()")).join(" ");
    check(options.includes("--k2 20000:200000:60:log") && options.includes("--dur 6ms:11ms:6") &&
          options.includes("--limit acc2=15g --limit defl=30mm --best defl"), "an address of the first studio's", options);
    await answerAgrees(old, "an address of the first studio's");
    await old.close();
  }

  // A limit on mass 2's spectrum: the curve typed in its box (the other
  // limits, the worst and the best left out, six values of k2) and a margin,
  // answered, tabled and drawn as pexmoor-sweep does with the curve in the
  // file srs2.csv; the curve kept in the address; a file with a wrong line
  // loaded into the box, and the program's message shown there.
  {
    const began = Date.now();
    // In front of the pages opened since, so that its clicks are not held back.
    await page.send("Page.bringToFront");
    const curve = "# qualification\nfreq_hz,accel_g\n5,40\n80 120\n5000,120\n";
    fs.writeFileSync(path.join(work, "srs2.csv"), curve);
    await page.evaluate(`(() => { for (const [id, v] of [["worst", ""], ["best", ""], ["field-limitacc2", ""],
      ["field-limitdefl", ""], ["field-varyn", "6"], ["field-srsmargin", "3"]]) document.getElementById(id).value = v;
      const e = document.getElementById("field-limitsrs2"); e.focus(); })()`);
    await page.send("Input.insertText", { text: curve });
    await sleep(300);
    await page.waitForSelector("body[data-answered=yes]");
    const options = await page.evaluate("designOptions()");
    check(options.join(" ").includes("--limit srs2=srs2.csv --srs-margin 3dB") && (await page.inputValue("#field-limitsrs2")) === curve,
          "the curve typed and the margin on the command line", options.join(" "));
    // The answer and the table of one run of pexmoor-sweep.
    const answered = native(options.concat(["--csv", "study.csv"]));
    const shown = await page.textContent("#answer");
    check(answered.status === 0 && shown === answered.stdout && shown.includes("srs2 under srs2.csv less 3 dB") &&
          (await page.evaluate("document.getElementById('curves').innerHTML")).includes("srs2 under srs2.csv"),
          "a curve on mass 2's spectrum with a margin: the answer shown is pexmoor-sweep's, the curve in the picture",
          `${shown}---\n${answered.stdout}`);
    const saved = await page.download("#designTable");
    const table = fs.readFileSync(path.join(work, "study.csv"), "utf8");
    const apart = cellsApart(table, saved);
    const meets = (t) => t.trim().split("\n").map((l) => l.split(",").pop()).join(" ");
    check(apart.faults.length === 0 && meets(saved) === meets(table) && / yes/.test(meets(saved)) && / no/.test(meets(saved)),
          "the meets column judged on the spectrum as pexmoor-sweep's", apart.faults.join("\n") + meets(saved));
    const reopened = await open(await page.url());
    check((await reopened.inputValue("#field-limitsrs2")) === curve && (await reopened.textContent("#answer")) === shown,
          "the address keeps the curve");
    await reopened.close();
    // The best by the spectrum's largest margin below its curve; without a
    // curve on that spectrum, pexmoor-sweep's refusal at the best.
    await page.selectOption("#best", "srs2");
    await sleep(300);
    await page.waitForSelector("body[data-answered=yes]");
    const bestOptions = await page.evaluate("designOptions()");
    const bestAnswer = native(bestOptions);
    const bestShown = await page.textContent("#answer");
    check(bestOptions.join(" ").includes("--best srs2") && bestAnswer.status === 0 && bestShown === bestAnswer.stdout &&
          bestShown.includes("Best, the largest srs2 margin: "), "the best by the spectrum's margin as pexmoor-sweep's",
          `${bestShown}---\n${bestAnswer.stdout}`);
    await page.selectOption("#best", "srs0");
    await page.waitFor("document.getElementById('message-best').textContent !== ''");
    const refused = native((await page.evaluate("designOptions()")));
    check(refused.status === 2 && (await page.textContent("#message-best")) === refused.stderr.split("\n")[0] &&
          (await page.textContent("#answer")) === bestShown, "a best on a spectrum without its curve refused at the best",
          await page.textContent("#message-best"));
    await page.selectOption("#best", "");
    await page.waitFor(`document.getElementById("answer").textContent === ${JSON.stringify(shown)}`);
    await page.send("Page.bringToFront");
    const wrong = "freq_hz,accel_g\n10 5\n100 abc\n";
    fs.writeFileSync(path.join(work, "wrong.csv"), wrong);
    const { result } = await page.send("Runtime.evaluate", { expression: "document.getElementById('file-limitsrs2')" });
    await page.send("DOM.setFileInputFiles", { files: [path.join(work, "wrong.csv")], objectId: result.objectId });
    await page.waitFor("document.getElementById('message-limitsrs2').textContent !== ''");
    fs.writeFileSync(path.join(work, "srs2.csv"), wrong);
    const n = native(await page.evaluate("designOptions()"));
    const message = await page.textContent("#message-limitsrs2");
    check((await page.inputValue("#field-limitsrs2")) === wrong && n.status === 2 && message === n.stderr.split("\n")[0] &&
          message.startsWith("pexmoor-sweep: srs2.csv:3: '100 abc'") &&
          (await page.evaluate(`document.getElementById("field-limitsrs2").getAttribute("aria-invalid")`)) === "true" &&
          (await page.textContent("#answer")) === shown, `a file loaded with a wrong line: "${message}"`, n.stderr);
    await page.click("#reset");
    check((await page.inputValue("#field-limitsrs2")) === "" && !(await page.evaluate("designOptions().join(' ')")).includes("srs"),
          "the worked case again: no curve");
    console.log(`the limit on a spectrum checked in ${Date.now() - began} ms`);
  }

  check(requests.length === 0, "no request beyond the page", requests.join("\n"));
  check(errors.length === 0, "no console error", errors.join("\n"));
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
  if (failures > 0) {
    console.log(`${failures} failed`);
    process.exit(1);
  }
  console.log("the page shows pexmoor-sweep's answers");
})().catch(async (e) => {
  console.log("FAIL", e);
  if (browser) await browser.close();
  process.exit(1);
});
