// Loading the WebAssembly modules under node (run with
// --no-experimental-fetch: emscripten 3.1.6's loader would fetch() a path).
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";

const here = dirname(fileURLToPath(import.meta.url));
export const root = join(here, "..", "..");
const require = createRequire(import.meta.url);

export async function loadCore() {
  return require(join(root, "build-web/site/servo_core.js"))();
}

export async function loadSim() {
  return require(join(root, "build-web/test/sim_device.js"))();
}

export const sampleFirmware = () => readFileSync(join(root, "build-web/site/sample-sim-k3.sfw"));

// A servoUi that records what the core tells the user.
export function recordingUi({ confirm = true } = {}) {
  const ui = {
    lines: [],
    questions: [],
    connected: false,
    defaultOn: true,
    labels: {},
    appendLine: (l) => ui.lines.push(l),
    replaceLastLine: (l) => (ui.lines.length ? (ui.lines[ui.lines.length - 1] = l) : ui.lines.push(l)),
    clearLog: () => (ui.lines.length = 0),
    showConnection: (c) => (ui.connected = c),
    identity: (label, text) => (ui.labels[label] = text),
    pollTimer: () => {},
    selectPage: (k) => (ui.page = k),
    defaultEnabled: (e) => (ui.defaultOn = e),
    editorChanged: () => {},
    confirmModel: async (q) => {
      ui.questions.push(q);
      return confirm;
    },
  };
  return ui;
}

export const fieldsOf = (session, kind) =>
  Object.fromEntries(JSON.parse(session.fields(kind)).map((f) => [f.key, f]));

// The fake WebHID in a page, as script text to run before the page's own
// (puppeteer's evaluateOnNewDocument): navigator.hid is a FakeHid; its
// device, the simulator compiled to WebAssembly (build-web/test/, served at
// /test/), is made before the page's first getDevices or requestDevice
// answers. `setup` is script text run then, with `hid` and `device` in
// scope: it puts the device among hid.devices.
const fakeSource = readFileSync(join(here, "fake_webhid.mjs"), "utf8").replace(/^export /gm, "");
export const pageFakeHid = (setup) => `(() => {
${fakeSource}
  const hid = new FakeHid([]);
  const ready = (async () => {
    const text = await (await fetch("/test/sim_device.js")).text();
    (0, eval)(text);
    const sim = await createSimDevice({ locateFile: (f) => "/test/" + f });
    const device = simulatedDevice(sim, 3);
${setup}
  })();
  const getDevices = hid.getDevices.bind(hid);
  const requestDevice = hid.requestDevice.bind(hid);
  hid.getDevices = async () => { await ready; return getDevices(); };
  hid.requestDevice = async (o) => { await ready; return requestDevice(o); };
  Object.defineProperty(Navigator.prototype, "hid", { get: () => hid, configurable: true });
})();`;
