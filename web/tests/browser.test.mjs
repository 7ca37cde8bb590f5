// The built page in headless Chromium (Debian's, through puppeteer-core):
// the demo's walk-through, the same through a fake WebHID backed by the
// simulator, a browser without WebHID, keyboard-only use, offline reload
// and an accessibility audit. Screenshots go to build-web/screenshots/.
import test from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { pageFakeHid, root } from "./helpers.mjs";
import { serve } from "../tools/serve.mjs";

const shots = join(root, "build-web/screenshots");
mkdirSync(shots, { recursive: true });
const sample = join(root, "build-web/site/sample-sim-k3.sfw");
const { server, url } = await serve(join(root, "build-web/site"), {
  extra: { "/test/": join(root, "build-web/test") },
});
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--headless=new"],
});
test.after(async () => {
  await browser.close();
  server.close();
});

// The fake WebHID of the node tests in the page; its device is the
// simulator compiled to WebAssembly.
const injectFakeHid = pageFakeHid("hid.devices.push(device); window.__fake = { hid, device };");
const noHid = `Object.defineProperty(Navigator.prototype, "hid", { get: () => undefined, configurable: true });`;

async function openPage({ inject } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 900 });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (inject) await page.evaluateOnNewDocument(inject);
  await page.goto(url, { waitUntil: "load" });
  return { page, errors };
}

const logLines = (page) => page.$$eval("#log > div", (ds) => ds.map((d) => d.textContent));
async function waitForLine(page, line, timeout = 20000) {
  await page.waitForFunction(
    (l) => [...document.querySelectorAll("#log > div")].some((d) => d.textContent === l),
    { timeout }, line);
}
async function clickAndWaitLine(page, selector, line) {
  const before = (await logLines(page)).filter((l) => l === line).length;
  await page.click(selector);
  await page.waitForFunction(
    (l, n) => [...document.querySelectorAll("#log > div")].filter((d) => d.textContent === l).length > n,
    { timeout: 20000 }, line, before);
}
const fieldValue = (page, id) => page.$eval(id, (e) => e.value);

async function walkThrough(page, name) {
  await waitForLine(page, "Servo plug-in!");
  await page.waitForSelector("#f3-angle");
  await clickAndWaitLine(page, "#read", "Success read parameter!");
  await page.screenshot({ path: join(shots, `${name}-read.png`), fullPage: true });

  // Edit the angle from the keyboard, then Write and Read it back.
  const before = Number(await fieldValue(page, "#f3-angle"));
  await page.focus("#f3-angle");
  for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowRight");
  await page.waitForFunction((b) => Number(document.querySelector("#f3-angle").value) === b + 5, {}, before);
  await clickAndWaitLine(page, "#write", "Success write parameter!");
  await clickAndWaitLine(page, "#read", "Success read parameter!");
  assert.equal(Number(await fieldValue(page, "#f3-angle")), before + 5);

  // Save: a download of the block with the edit in it.
  const downloads = mkdtempSync(join(tmpdir(), "servo-web-"));
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.click("#save");
  const saved = join(downloads, "servo.svo");
  for (let i = 0; i < 100 && !existsSync(saved); i++) await new Promise((r) => setTimeout(r, 100));
  assert.equal(readFileSync(saved).length, 95);

  await clickAndWaitLine(page, "#default", "Success to default!");
  await clickAndWaitLine(page, "#read", "Success read parameter!");
  assert.notEqual(Number(await fieldValue(page, "#f3-angle")), before + 5);

  // Open the saved file: the editor shows its angle again.
  const [opener] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
  await opener.accept([saved]);
  await page.waitForFunction((v) => Number(document.querySelector("#f3-angle").value) === v, {}, before + 5);

  // The firmware update with the sample, to its last line.
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#upf")]);
  await chooser.accept([sample]);
  await waitForLine(page, "Success Update!", 60000);
  const lines = await logLines(page);
  // The percentage counted up on one line, replaced in place as on the window.
  assert.deepEqual(lines.slice(-3), ["Boot Version:V130", "99%", "Success Update!"], lines.join("\n"));
  await page.screenshot({ path: join(shots, `${name}-updated.png`), fullPage: true });
  return readdirSync(downloads);
}

test("the demo: Read, edit, Write, Default, save and open a .svo, firmware update", async () => {
  const { page, errors } = await openPage();
  await page.click("#demo");
  await walkThrough(page, "demo");
  assert.deepEqual(errors, []);
  await page.close();
});

test("the demo's simulated adapter: pulled and plugged, and a kind-4 servo in place of the kind-3", async () => {
  const { page, errors } = await openPage();
  // Shown only once the demo runs.
  assert.equal(await page.$eval("#sim-controls", (e) => getComputedStyle(e).display), "none");
  await page.click("#demo");
  await waitForLine(page, "Servo plug-in!");
  assert.notEqual(await page.$eval("#sim-controls", (e) => getComputedStyle(e).display), "none");

  await clickAndWaitLine(page, "#sim-servo", "Servo remove!");
  await page.select("#sim-kind", "4");
  await clickAndWaitLine(page, "#sim-servo", "Servo plug-in!");
  await page.waitForFunction(() => document.querySelector("#page-title").textContent === "Kind-4 servo");
  assert.equal(await page.$eval("#page4", (e) => e.hidden), false);
  await page.screenshot({ path: join(shots, "demo-kind4.png"), fullPage: true });

  await clickAndWaitLine(page, "#sim-adapter", "Adapter remove!");
  assert.equal(await page.$eval("#connection", (e) => e.dataset.connected), "false");
  // Plugged in again: the log starts over, as on the window.
  await page.click("#sim-adapter");
  await page.waitForFunction(() => document.querySelector("#connection").dataset.connected === "true");
  await waitForLine(page, "Servo plug-in!");
  assert.equal((await logLines(page)).includes("Adapter remove!"), false);
  assert.deepEqual(errors, []);
  await page.close();
});

test("a level box reads typed text as the window's level edits do", async () => {
  const { page, errors } = await openPage();
  await page.click("#demo");
  await waitForLine(page, "Servo plug-in!");
  await clickAndWaitLine(page, "#read", "Success read parameter!");
  const box = "#f3-level1_time";
  await page.waitForFunction((b) => !document.querySelector(b).disabled, {}, box);
  const type = async (text) => {
    await page.$eval(box, (e) => (e.value = ""));
    await page.type(box, text);
    await page.keyboard.press("Tab");
  };
  // A decimal comma and the unit, as on the window.
  await type("7,5 s");
  await page.waitForFunction((b) => document.querySelector(`${b}-text`).textContent === "7.5 s", {}, box);
  assert.equal(await page.$eval(box, (e) => e.getAttribute("aria-invalid")), null);
  // No number: refused, said, the value kept.
  await type("1e1");
  await page.waitForFunction((b) => document.querySelector(b).getAttribute("aria-invalid") === "true", {}, box);
  assert.match(await page.$eval("#editor-error", (e) => e.textContent), /'1e1' is not a number/);
  assert.equal(await page.$eval(`${box}-text`, (e) => e.textContent), "7.5 s");
  assert.deepEqual(errors, []);
  await page.close();
});

test("the same through WebHID: a fake navigator.hid backed by the simulator", async () => {
  const { page, errors } = await openPage({ inject: injectFakeHid });
  await page.click("#connect");
  await waitForLine(page, "Adapter plug-in!");
  assert.equal(await page.$eval("#sim-controls", (e) => getComputedStyle(e).display), "none");
  await walkThrough(page, "webhid");
  // Every report went out as 63 data bytes behind the report ID.
  const sent = await page.evaluate(() => window.__fake.device.sent.map((s) => [s.reportId, s.length]));
  assert.ok(sent.length > 100);
  assert.deepEqual([...new Set(sent.map((s) => s.join(":")))], ["4:63"]);
  // Unplugged and plugged in again: no chooser the second time.
  await page.evaluate(() => window.__fake.hid.unplug(window.__fake.device));
  await waitForLine(page, "Adapter remove!");
  assert.equal(await page.$eval("#connection", (e) => e.dataset.connected), "false");
  const requests = await page.evaluate(() => window.__fake.hid.requests);
  await page.evaluate(() => window.__fake.hid.plug(window.__fake.device));
  await page.waitForFunction(() => document.querySelector("#connection").dataset.connected === "true",
    { timeout: 20000 }).catch(async (e) => assert.fail(`${e}\n${(await logLines(page)).join("\n")}`));
  await waitForLine(page, "Adapter plug-in!");
  assert.equal(await page.evaluate(() => window.__fake.hid.requests), requests);
  assert.deepEqual(errors, []);
  await page.close();
});

test("a device granted before is taken at page load, without the chooser", async () => {
  const inject = pageFakeHid("hid.devices.push(device); hid.granted.add(device); window.__fake = { hid, device };");
  const { page, errors } = await openPage({ inject });
  await waitForLine(page, "Servo plug-in!");
  assert.equal(await page.evaluate(() => window.__fake.hid.requests), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test("a browser without WebHID: the sentence, no connect button, and the demo works", async () => {
  const { page, errors } = await openPage({ inject: noHid });
  assert.equal(await page.$eval("#no-webhid", (e) => e.hidden), false);
  assert.equal(await page.$eval("#connect", (e) => e.hidden), true);
  await page.click("#demo");
  await waitForLine(page, "Servo plug-in!");
  await page.screenshot({ path: join(shots, "no-webhid.png"), fullPage: true });
  assert.deepEqual(errors, []);
  await page.close();
});

test("keyboard only: Tab to the demo, Read and Write with Enter", async () => {
  const { page, errors } = await openPage({ inject: noHid });
  const tabTo = async (id) => {
    for (let i = 0; i < 60; i++) {
      if ((await page.evaluate(() => document.activeElement?.id)) === id) return;
      await page.keyboard.press("Tab");
    }
    assert.fail(`Tab never reached #${id}`);
  };
  await tabTo("demo");
  await page.keyboard.press("Enter");
  await waitForLine(page, "Servo plug-in!");
  await page.waitForFunction(() => !document.querySelector("#read").disabled);
  await tabTo("read");
  await page.keyboard.press("Enter");
  await waitForLine(page, "Success read parameter!");
  await tabTo("write");
  await page.keyboard.press(" ");
  await waitForLine(page, "Success write parameter!");
  assert.deepEqual(errors, []);
  await page.close();
});

test("accessibility: axe-core finds no violations on the page with a servo shown", async () => {
  const { page } = await openPage({ inject: noHid });
  await page.click("#demo");
  await waitForLine(page, "Servo plug-in!");
  await page.addScriptTag({ path: join(root, "web/node_modules/axe-core/axe.min.js") });
  const violations = await page.evaluate(async () =>
    (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`));
  assert.deepEqual(violations, []);
  await page.close();
});

test("offline: once loaded, the page opens again with the network gone", async () => {
  const { page } = await openPage();
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: "load" });
  await page.click("#demo");
  await waitForLine(page, "Servo plug-in!");
  await page.setOfflineMode(false);
  await page.close();
});
