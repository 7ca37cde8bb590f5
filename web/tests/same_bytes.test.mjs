// The page's core writes what the desktop writes. Settings: random blocks
// opened in the page's session, random edits made through its API as the
// page's controls make them, the Save's bytes compared byte for byte with
// `servoctl set` on the same block with the same values. Firmware: the
// records the page's core sends through the fake WebHID compared with those
// the desktop's core sends to the same simulator (desktop_update_log).
import test from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { simulatedDevice } from "./fake_webhid.mjs";
import { fieldsOf, loadCore, loadSim, recordingUi, root, sampleFirmware } from "./helpers.mjs";
import { hidSessionOn } from "./hid_session.mjs";

const servoctl = process.env.SERVOCTL ?? join(root, "build-web/ref/bin/servoctl");
const updateLog = join(root, "build-web/native/bin/desktop_update_log");
const CASES_PER_KIND = 1000;
const SEED = Number(process.env.SAME_BYTES_SEED ?? 20240611);

const core = await loadCore();
const simModule = await loadSim();

// mulberry32: the same cases on every run for a given seed.
function prng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const below = (rand, n) => Math.floor(rand() * n);

async function sessionOfKind(kind) {
  core.servoUi = recordingUi();
  const session = new core.WebSession(true);
  await session.start();
  if (kind !== 3) {
    session.simSetServoKind(kind);
    session.simPlugServo(false);
    await session.pollTick();
    session.simPlugServo(true);
  }
  await session.pollTick();
  assert.equal(session.servoKind(), kind);
  return session;
}

// Keys the others depend on come first: the pulse ranges offered follow the
// signal mode, the levels are in use only with overload protection on.
const FIRST = ["signal_mode", "pulse_range", "overload_protection"];
const ordered = (keys) => [...FIRST.filter((k) => keys.includes(k)), ...keys.filter((k) => !FIRST.includes(k))];

// One edit of a field as its control makes it: the value the session gets
// and the text servoctl gets for it; null when the pick is what is shown.
function pickEdit(rand, f) {
  const c = f.control;
  if (c.type === "switch") return { value: !f.value, text: f.value ? "off" : "on" };
  if (c.type === "choice") {
    const word = c.choices[below(rand, c.choices.length)];
    return word === f.value ? null : { value: word, text: word };
  }
  if (c.type === "bar") {
    const value = (c.min + below(rand, c.max - c.min + 1)) * c.factor;
    return value === f.value ? null : { value, text: String(value) };
  }
  // A level box: what a user types, to one decimal.
  const tenths = Math.round(c.min * 10) + below(rand, Math.round((c.max - c.min) * 10) + 1);
  const text = (tenths / 10).toFixed(1);
  return Number(text) === f.value ? null : { value: Number(text), text };
}

function setOn(session, kind, f, value) {
  if (f.control.type === "switch") return session.setBool(kind, f.key, value);
  if (f.control.type === "choice") return session.setWord(kind, f.key, value);
  return session.setNumber(kind, f.key, value);
}

// Each case: a random block, opened; some of the fields edited in turn,
// each edit picked from what the control offers at that moment.
function makeCases(session, kind, rand) {
  const cases = [];
  const keys = ordered(Object.keys(fieldsOf(session, kind)));
  for (let n = 0; n < CASES_PER_KIND; n++) {
    const block = Uint8Array.from({ length: 95 }, () => below(rand, 256));
    session.openSettings(block);
    const edits = [];
    const chosen = keys.filter(() => rand() < 0.4);
    if (chosen.length === 0) chosen.push(keys[below(rand, keys.length)]);
    for (const key of chosen) {
      const f = fieldsOf(session, kind)[key];
      if (!f.inUse) continue;
      const edit = pickEdit(rand, f);
      if (!edit) continue;
      const why = setOn(session, kind, f, edit.value);
      if (why !== "") throw new Error(`kind ${kind} case ${n}: ${key}=${edit.text} refused: ${why}`);
      edits.push({ key, ...edit });
    }
    if (edits.length === 0) continue; // nothing changed: servoctl keeps such a file as it is
    cases.push({ kind, n, block, edits, page: session.saveSettings() });
  }
  return cases;
}

// The desktop's bytes for every case: one servoctl set per case, all from
// one shell in two streams (the process starts dominate).
async function desktopBytes(cases, dir) {
  const quote = (s) => `'${s.replaceAll("'", "'\\''")}'`;
  const scripts = [[], []];
  cases.forEach((c, i) => {
    c.input = join(dir, `${i}.svo`);
    c.output = join(dir, `${i}.out.svo`);
    writeFileSync(c.input, c.block);
    const args = ["set", "--kind", String(c.kind), c.input, "-o", c.output,
      ...c.edits.map((e) => `${e.key}=${e.text}`)];
    scripts[i % 2].push(`${quote(servoctl)} ${args.map(quote).join(" ")} >/dev/null || echo ${i}`);
  });
  const run = (lines) => new Promise((resolve, reject) => {
    const shell = spawn("bash", ["-s"], { stdio: ["pipe", "pipe", "inherit"] });
    shell.stdin.end(lines.join("\n") + "\n");
    let out = "";
    shell.stdout.on("data", (d) => (out += d));
    shell.on("error", reject);
    shell.on("close", () => resolve(out));
  });
  // A case servoctl refused (its reason on standard error) has no bytes.
  const refused = new Set((await Promise.all(scripts.map(run))).join("").match(/\d+/g)?.map(Number));
  cases.forEach((c, i) => (c.desktop = refused.has(i) ? null : readFileSync(c.output)));
}

const hex = (bytes) => Buffer.from(bytes).toString("hex");

test("the page's field keys are servoctl's keys", () => {
  const dir = mkdtempSync(join(tmpdir(), "same-keys-"));
  try {
    const file = join(dir, "a.svo");
    writeFileSync(file, new Uint8Array(95));
    const session = new core.WebSession(true);
    for (const kind of [3, 4]) {
      const shown = JSON.parse(execFileSync(servoctl, ["show", "--json", "--kind", String(kind), file]));
      assert.deepEqual(Object.keys(fieldsOf(session, kind)).sort(), Object.keys(shown.settings).sort());
    }
    session.delete();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test(`Save writes servoctl set's bytes: ${CASES_PER_KIND} random blocks and edits per kind`, async () => {
  const rand = prng(SEED);
  const cases = [];
  for (const kind of [3, 4]) {
    const session = await sessionOfKind(kind);
    cases.push(...makeCases(session, kind, rand));
    session.delete();
  }
  for (const kind of [3, 4])
    assert.ok(cases.filter((c) => c.kind === kind).length >= CASES_PER_KIND * 0.95, `kind ${kind}: too few cases changed anything`);
  const dir = mkdtempSync(join(tmpdir(), "same-bytes-"));
  try {
    await desktopBytes(cases, dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  const differ = cases.filter((c) => !c.desktop || !Buffer.from(c.page).equals(c.desktop));
  for (const c of differ.slice(0, 5))
    console.log(`kind ${c.kind} case ${c.n} (seed ${SEED}):\n  block   ${hex(c.block)}\n` +
      `  edits   ${c.edits.map((e) => `${e.key}=${e.text}`).join(" ")}\n` +
      `  page    ${hex(c.page)}\n  desktop ${c.desktop ? hex(c.desktop) : "refused by servoctl"}`);
  assert.equal(differ.length, 0, `${differ.length} of ${cases.length} cases differ`);
});

// The records of an update, unscrambled: the mask is the host's challenge
// XOR the boot loader's answer; each record's meaningful bytes are kept (an
// erase 3, a data record its count + 5, at most the payload's 22), the
// random filler after them dropped.
const kMaskExchange = 129, kUpdateRecord = 130, kPayload = 22;
function recordsOf(log) {
  const records = [];
  let challenge = null, mask = null;
  for (const { toDevice, bytes } of log) {
    if (toDevice && bytes[1] === kMaskExchange) challenge = bytes.subarray(3, 3 + kPayload);
    else if (!toDevice && challenge && !mask) mask = challenge.map((b, i) => b ^ bytes[5 + i]);
    else if (toDevice && bytes[1] === kUpdateRecord) {
      assert.ok(mask, "a record before the mask was agreed");
      const plain = bytes.subarray(3, 3 + kPayload).map((b, i) => b ^ mask[i]);
      const length = plain[0] === 0x0a ? 3 : plain[1] + 5;
      records.push(hex(plain.subarray(0, Math.min(length, kPayload))));
    }
  }
  return records;
}

test("firmware records: the page's core sends the desktop's for the sample image", async () => {
  const desktop = execFileSync(updateLog, [join(root, "build-web/site/sample-sim-k3.sfw")], { encoding: "utf8" })
    .trim().split("\n");
  assert.equal(desktop.at(-1), "= Success Update!");
  const desktopLog = desktop.filter((l) => l[0] !== "=")
    .map((l) => ({ toDevice: l[0] === ">", bytes: Uint8Array.from(Buffer.from(l.slice(2), "hex")) }));

  // The page's side: what crossed the fake WebHID, report IDs put back.
  const device = simulatedDevice(simModule, 3);
  const pageLog = [];
  const respond = device.respond;
  device.respond = (report) => {
    pageLog.push({ toDevice: true, bytes: report });
    const answers = respond(report);
    for (const a of answers) pageLog.push({ toDevice: false, bytes: a });
    return answers;
  };
  const { session, ui } = await hidSessionOn(core, device);
  pageLog.length = 0;
  assert.equal(await session.updateFirmware(sampleFirmware(), "sample-sim-k3.sfw"), "done");
  assert.equal(ui.lines.at(-1), "Success Update!");
  session.delete();

  const want = recordsOf(desktopLog);
  const got = recordsOf(pageLog);
  assert.ok(want.length > 100, `only ${want.length} records in the desktop's update`);
  const first = want.findIndex((r, i) => r !== got[i]);
  assert.equal(first === -1 && got.length === want.length, true,
    first === -1 ? `${got.length} records, the desktop ${want.length}`
      : `record ${first}: page ${got[first]}, desktop ${want[first]}`);
});
