// The core compiled to WebAssembly, driven as the page drives it: on the
// simulator compiled in, and on the WebHID transport over the fake WebHID
// backed by the simulator.
import test from "node:test";
import assert from "node:assert/strict";
import { simulatedDevice } from "./fake_webhid.mjs";
import { fieldsOf, loadCore, loadSim, recordingUi, sampleFirmware } from "./helpers.mjs";
import { hidSessionOn } from "./hid_session.mjs";

const core = await loadCore();
const simModule = await loadSim();

async function simSession(ui = recordingUi()) {
  core.servoUi = ui;
  const session = new core.WebSession(true);
  await session.start();
  await session.pollTick();
  return { session, ui };
}

async function hidSession({ kind = 3, name, ui, poll } = {}) {
  const device = simulatedDevice(simModule, kind);
  if (name !== undefined) device.sim.setServoName(name);
  return { device, ...(await hidSessionOn(core, device, { ui, poll })) };
}

const backends = [
  ["the simulator compiled in", simSession],
  ["WebHID over the fake device", hidSession],
];

for (const [name, make] of backends) {
  test(`walk-through on ${name}: Read, edit, Write, Default, save and open, firmware`, async () => {
    const { session, ui } = await make();
    assert.deepEqual(ui.lines.slice(0, 3), ["Info:USB Servo Programmer", "Adapter plug-in!", "Servo plug-in!"]);
    assert.equal(ui.connected, true);
    assert.equal(session.servoKind(), 3);
    assert.equal(ui.labels.name3, "Servo Name: SIM K3");

    assert.equal(await session.read(), "done");
    assert.equal(ui.lines.at(-1), "Success read parameter!");
    const before = session.saveSettings();
    assert.equal(before.length, 95);

    assert.equal(session.setNumber(3, "angle", 100), "");
    assert.equal(fieldsOf(session, 3).angle.value, 100);
    assert.equal(await session.write(), "done");
    assert.equal(ui.lines.at(-1), "Success write parameter!");
    assert.equal(await session.read(), "done");
    assert.equal(fieldsOf(session, 3).angle.value, 100, "the servo kept the written angle");
    const written = session.saveSettings();
    assert.notDeepEqual([...written], [...before]);

    assert.equal(await session.defaults(), "done");
    assert.equal(ui.lines.at(-1), "Success to default!");
    await session.read();
    assert.notEqual(fieldsOf(session, 3).angle.value, 100);

    // The saved file opened again shows its values.
    session.openSettings(written);
    assert.equal(fieldsOf(session, 3).angle.value, 100);

    assert.equal(await session.updateFirmware(sampleFirmware(), "sample-sim-k3.sfw"), "done");
    assert.equal(ui.lines.at(-1), "Success Update!");
    assert.ok(ui.lines.includes("99%"));
    session.delete();
  });
}

// Every exit of the update that a user can reach with a file of their own.
const firmwareCases = [
  { name: "not a container", bytes: () => new Uint8Array(100).fill(7), line: "Error Update-03 Can't read firmware file." },
  { name: "an empty file", bytes: () => new Uint8Array(0), line: "Error Update-03 Can't read firmware file." },
  { name: "cut short", bytes: () => sampleFirmware().subarray(0, 200), line: "Error Update-03 Can't read firmware file." },
  // The page hands the bytes over as a promise; null when the browser could not read the file.
  { name: "a file the browser could not read", bytes: () => Promise.resolve(null), line: "Error Update-03 Can't read firmware file." },
  { name: "a read that failed", bytes: () => Promise.reject(new Error("NotReadableError")), line: "Error Update-03 Can't read firmware file." },
];
for (const c of firmwareCases)
  test(`firmware update with ${c.name} ends with its line and the poll going on`, async () => {
    const { session, ui } = await simSession();
    const result = await session.updateFirmware(c.bytes(), "x.sfw");
    assert.notEqual(result, "done");
    assert.ok(ui.lines.includes(c.line), ui.lines.join("\n"));
    assert.equal(await session.read(), "done");
    session.delete();
  });

test("firmware bytes that come after the boot loader's query are waited for", async () => {
  const { session, ui } = await simSession();
  const late = new Promise((resolve) => setTimeout(() => resolve(sampleFirmware()), 30));
  assert.equal(await session.updateFirmware(late, "sample-sim-k3.sfw"), "done");
  assert.equal(ui.lines.at(-1), "Success Update!");
  session.delete();
});

test("firmware for another model is refused without a question", async () => {
  const { session, ui } = await hidSession({ name: "OTHER" });
  assert.notEqual(await session.updateFirmware(sampleFirmware(), "s.sfw"), "done");
  assert.equal(ui.lines.at(-1), "Error 1031:Firmware is incorrect.");
  assert.deepEqual(ui.questions, []);
  session.delete();
});

for (const confirm of [true, false])
  test(`a servo of no known model: the question, answered ${confirm ? "yes" : "no"}`, async () => {
    const ui = recordingUi({ confirm });
    // Before the poll has found it: no kind known, and no name.
    const { session } = await hidSession({ name: "", ui, poll: false });
    const result = await session.updateFirmware(sampleFirmware(), "s.sfw");
    assert.equal(ui.questions.length, 1);
    assert.equal(result === "done", confirm, `${result}\n${ui.lines.join("\n")}`);
    session.delete();
  });

test("unplugging the adapter: the line, and the adapter taken anew when it comes back", async () => {
  const { session, ui, hid, device } = await hidSession();
  hid.unplug(device);
  await session.devicesChanged();
  assert.equal(ui.lines.at(-1), "Adapter remove!");
  assert.equal(ui.connected, false);
  assert.notEqual(await session.read(), "done");
  hid.plug(device);
  await session.devicesChanged();
  await session.pollTick();
  assert.equal(ui.connected, true);
  assert.equal(await session.read(), "done");
  session.delete();
});

test("an adapter the system will not open: the permission line", async () => {
  const device = simulatedDevice(simModule, 3);
  device.refuseOpen = "NotAllowedError";
  const { session, ui } = await hidSessionOn(core, device, { poll: false });
  assert.ok(ui.lines.includes("Cannot open the adapter: permission denied (see the manual, Linux permissions)"),
    ui.lines.join("\n"));
  device.refuseOpen = null;
  await session.retryTick();
  assert.equal(ui.connected, true);
  session.delete();
});

test("kind 4: its page, its fields, no Default", async () => {
  const { session, ui } = await hidSession({ kind: 4 });
  assert.equal(session.servoKind(), 4);
  assert.equal(ui.page, 4);
  assert.equal(ui.defaultOn, false);
  assert.deepEqual(Object.keys(fieldsOf(session, 4)), ["pwm_power", "proptl", "inversion"]);
  assert.equal(session.setNumber(4, "proptl", 12.5), "");
  assert.equal(await session.write(), "done");
  await session.read();
  assert.equal(fieldsOf(session, 4).proptl.value, 12.5);
  session.delete();
});

// Every word a list offers and both ends of every bar are taken by the core;
// one step beyond an end is refused and changes nothing.
test("the page's controls offer exactly what the core accepts", async () => {
  const { session } = await simSession();
  for (const kind of [3, 4]) {
    const modes = kind === 3 ? ["Narrow Band", "SANWA SSR", "Standard"] : [null];
    for (const mode of modes) {
      if (mode) {
        assert.equal(session.setWord(3, "signal_mode", mode), "");
        assert.equal(session.setBool(3, "overload_protection", true), "");
      }
      for (const f of Object.values(fieldsOf(session, kind))) {
        const c = f.control;
        if (f.key === "signal_mode") continue; // the loop around goes through them
        if (c.type === "choice")
          for (const word of c.choices) assert.equal(session.setWord(kind, f.key, word), "", `${f.key}=${word}`);
        if (c.type === "bar") {
          for (const pos of [c.min, c.max])
            assert.equal(session.setNumber(kind, f.key, pos * c.factor), "", `${f.key} at ${pos}`);
          const shown = fieldsOf(session, kind)[f.key].value;
          assert.notEqual(session.setNumber(kind, f.key, (c.max + 1) * c.factor), "", `${f.key} past its end`);
          assert.equal(fieldsOf(session, kind)[f.key].value, shown);
        }
        if (c.type === "number") {
          for (const v of [c.min, c.max]) assert.equal(session.setNumber(kind, f.key, v), "", `${f.key}=${v}`);
          assert.notEqual(session.setNumber(kind, f.key, c.max + c.step), "");
        }
      }
    }
  }
  session.delete();
});

test("linked values: the angle follows the signal mode as on the window", async () => {
  const { session } = await simSession();
  assert.equal(session.setWord(3, "signal_mode", "Standard"), "");
  assert.equal(session.setNumber(3, "angle", 100), "");
  assert.equal(session.setWord(3, "signal_mode", "Narrow Band"), "");
  const narrow = fieldsOf(session, 3);
  assert.notEqual(narrow.angle.value, 100);
  assert.equal(narrow.pulse_range.value, "450~1050");
  assert.deepEqual(narrow.pulse_range.control.choices, ["450~1050"]);
  assert.equal(session.setWord(3, "signal_mode", "Standard"), "");
  assert.equal(fieldsOf(session, 3).angle.value, 100);
  // The levels are not in use while overload protection is off.
  assert.equal(session.setBool(3, "overload_protection", false), "");
  assert.equal(fieldsOf(session, 3).level1_time.inUse, false);
  assert.notEqual(session.setNumber(3, "level1_time", 2), "");
  session.delete();
});
