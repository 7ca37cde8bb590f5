// The web front end's figures, run by hand after scripts/build-web:
//   node --no-experimental-fetch web/bench/bench_web.mjs
// Prints:
//   RATIO web_transfer    <gzip bytes of a first visit / 400 KB>           (goal <= 1)
//   RATIO web_ready       <navigation to Connect usable: ours / plain page> (goal <= 2.0)
//   RATIO web_update_pace <update wall time / (records * 3 ms)>             (goal <= 1.10)
// All in Debian's headless Chromium, the site served by web/tools/serve.mjs.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import puppeteer from "puppeteer-core";
import { pageFakeHid, root } from "../tests/helpers.mjs";
import { serve } from "../tools/serve.mjs";

const site = join(root, "build-web/site");
const READY_RUNS = Number(process.env.READY_RUNS ?? 15);
const UPDATE_RUNS = Number(process.env.UPDATE_RUNS ?? 15);
const RECORD_MS = 3;

// The plain page: one button, its handler set by an inline script.
const plain = mkdtempSync(join(tmpdir(), "plain-page-"));
writeFileSync(join(plain, "index.html"), `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Plain</title></head>
<body><button id="connect" type="button">Connect adapter</button>
<script>document.getElementById("connect").onclick = () => {};</script></body></html>
`);

const { server, url } = await serve(site, {
  extra: { "/test/": join(root, "build-web/test"), "/plain/": plain },
});
const requested = [];
server.on("request", (req) => requested.push(new URL(req.url, url).pathname));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--headless=new"],
});

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (x) => `${x.toFixed(1)} ms`;

// ---- Transfer: every request of a first visit, the service worker's
// install included, as a server that gzips (level 6, gzip's own default)
// would send it.
async function transfer() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  requested.length = 0;
  await page.goto(url, { waitUntil: "load" });
  await page.evaluate(() => navigator.serviceWorker.ready);
  // The worker's cache filled: every file is in it.
  await page.waitForFunction(async () => {
    const keys = await caches.keys();
    return keys.length > 0 && (await (await caches.open(keys[0])).keys()).length >= 12;
  }, { polling: 100 });
  await context.close();
  let total = 0;
  const rows = new Map();
  for (const path of requested) {
    const file = join(site, path.endsWith("/") ? `${path}index.html` : path);
    let body;
    try {
      body = readFileSync(file);
    } catch {
      body = Buffer.from("not found\n");
    }
    const gz = gzipSync(body, { level: 6 }).length;
    total += gz;
    const row = rows.get(path) ?? { n: 0, raw: body.length, gz };
    row.n++;
    rows.set(path, row);
  }
  console.log("first visit, gzip level 6:");
  for (const [path, r] of rows)
    console.log(`  ${path.padEnd(24)} ${String(r.raw).padStart(8)} B  ${String(r.gz).padStart(7)} B gzip  x${r.n}`);
  console.log(`  total ${requested.length} requests, ${total} B (${(total / 1024).toFixed(1)} KB)`);
  return total;
}

// ---- Ready: from navigation start (performance's time origin) to the
// first frame in which #connect is shown, enabled and has its handler. A
// fresh browser context per visit: no cache, no service worker.
const usableProbe = `(() => {
  const check = () => {
    const b = document.getElementById("connect");
    if (b && !b.hidden && !b.disabled && typeof b.onclick === "function" && b.getClientRects().length > 0) {
      window.__usableAt = performance.now();
      return;
    }
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
})();`;

async function readyOnce(address) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(usableProbe);
  await page.goto(address, { waitUntil: "load" });
  const at = await page.waitForFunction(() => window.__usableAt, { polling: "raf" }).then((h) => h.jsonValue());
  await context.close();
  return at;
}

async function ready() {
  for (let i = 0; i < 2; i++) {
    await readyOnce(url);
    await readyOnce(`${url}plain/`);
  }
  const ours = [], plainTimes = [];
  for (let i = 0; i < READY_RUNS; i++) {
    ours.push(await readyOnce(url));
    plainTimes.push(await readyOnce(`${url}plain/`));
  }
  console.log(`connect usable, median of ${READY_RUNS}: ours ${ms(median(ours))} ` +
    `(${ms(Math.min(...ours))} to ${ms(Math.max(...ours))}), plain page ${ms(median(plainTimes))} ` +
    `(${ms(Math.min(...plainTimes))} to ${ms(Math.max(...plainTimes))})`);
  return median(ours) / median(plainTimes);
}

// ---- Update pace: the page's firmware update with the sample through the
// fake WebHID, its device (the simulator) answering every UpdateRecord 3 ms
// after it arrived and everything else at once. A timer brings the device
// to within a millisecond of its due time and a message loop watches the
// clock for the rest, as a timer alone is rounded up. Wall time: from the
// file picked (its input's change) to the "Success Update!" line, in the
// page's own clock.
const pacedHid = pageFakeHid(`
    const respond = device.respond;
    window.__records = 0;
    device.respond = (report) => {
      const arrived = performance.now();
      const answers = respond(report);
      if (report[1] !== ${130}) return answers;
      window.__records++;
      const due = arrived + ${RECORD_MS};
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        // A message's turn takes tens of microseconds: the last of them
        // are waited out here, so that the answer comes when it is due.
        if (due - performance.now() > 0.25) return channel.port2.postMessage(0);
        while (performance.now() < due);
        for (const a of answers) device.deliver(a);
        channel.port1.close();
      };
      setTimeout(() => channel.port2.postMessage(0), ${RECORD_MS - 1});
      return [];
    };
    hid.devices.push(device);
    hid.granted.add(device);`) + `
(() => {
  const click = HTMLInputElement.prototype.click;
  HTMLInputElement.prototype.click = function () {
    if (this.type === "file") this.addEventListener("change", () => (window.__picked = performance.now()), { once: true, capture: true });
    return click.call(this);
  };
  window.__done = [];
  document.addEventListener("DOMContentLoaded", () => {
    const log = document.getElementById("log");
    new MutationObserver(() => {
      if (log.lastElementChild?.textContent === "Success Update!" && window.__done.length < window.__updates) {
        window.__done.push(performance.now() - window.__picked);
        window.__onDone?.();
      }
    }).observe(log, { childList: true, subtree: true, characterData: true });
  });
})();`;

async function updatePace() {
  // Served cross-origin isolated: the page's clock then counts in
  // microseconds rather than tenths of a millisecond, and the device's
  // 3 ms are 3 ms, not up to 3.1.
  const isolated = await serve(site, {
    extra: { "/test/": join(root, "build-web/test") },
    headers: { "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" },
  });
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(pacedHid);
  await page.goto(isolated.url, { waitUntil: "load" });
  if (!(await page.evaluate(() => crossOriginIsolated))) throw new Error("the update's page is not isolated");
  await page.waitForFunction(() => [...document.querySelectorAll("#log > div")].some((d) => d.textContent === "Servo plug-in!"),
    { timeout: 20000 });
  const runs = [];
  for (let i = 0; i < UPDATE_RUNS; i++) {
    await page.waitForFunction(() => !document.querySelector("#upf").disabled);
    await page.evaluate((n) => ((window.__records = 0), (window.__updates = n)), i + 1);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#upf")]);
    await chooser.accept([join(site, "sample-sim-k3.sfw")]);
    // Told by the page itself: a poll from here would add work to the page's
    // thread while it updates.
    await page.evaluate((n) => new Promise((done) => {
      const check = () => (window.__done.length > n ? done() : (window.__onDone = check));
      check();
    }), i);
    const [wall, records] = await page.evaluate((n) => [window.__done[n], window.__records], i);
    runs.push({ wall, records, ratio: wall / (records * RECORD_MS) });
  }
  await page.close();
  isolated.server.close();
  for (const r of runs)
    console.log(`update: ${r.records} records, wall ${ms(r.wall)}, the device's pace ${ms(r.records * RECORD_MS)}`);
  return median(runs.map((r) => r.ratio));
}

try {
  const bytes = await transfer();
  const readyRatio = await ready();
  const paceRatio = await updatePace();
  console.log(`RATIO web_transfer ${(bytes / (400 * 1024)).toFixed(3)}`);
  console.log(`RATIO web_ready ${readyRatio.toFixed(3)}`);
  console.log(`RATIO web_update_pace ${paceRatio.toFixed(3)}`);
} finally {
  await browser.close();
  server.close();
  rmSync(plain, { recursive: true, force: true });
}
