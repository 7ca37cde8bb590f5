// The WebHID transport against the fake WebHID: report IDs, queued and late
// answers, timeouts, reports lost while closed, refusals, unplugging.
import test from "node:test";
import assert from "node:assert/strict";
import { FakeHid, FakeHidDevice } from "./fake_webhid.mjs";
import * as T from "../../build-web/test/webhid_transport.mjs";
import { CoreQueue } from "../../build-web/test/core_queue.mjs";

const report = (id, ...bytes) => {
  const r = new Uint8Array(64);
  r[0] = id;
  r.set(bytes, 1);
  return r;
};

// An echo device: answers each report with its bytes + 1 under ID 4.
function rig(options = {}) {
  const device = new FakeHidDevice({
    respond: (r) => [report(4, ...r.slice(1, 4).map((b) => (b + 1) & 0xff))],
    ...options,
  });
  const hid = new FakeHid([device]);
  hid.granted.add(device);
  const transport = new T.WebHidTransport(hid);
  return { device, hid, transport };
}

async function opened(options) {
  const r = rig(options);
  await r.transport.refresh();
  const [{ id }] = r.transport.list();
  assert.equal(await r.transport.open(id), T.OPEN_OK);
  return { ...r, id };
}

test("a report goes out as its ID and exactly 63 data bytes", async () => {
  const { device, transport, id } = await opened();
  const out = report(4, 0x8a, 1, 2);
  out[63] = 0x77;
  assert.equal(await transport.write(id, out), true);
  assert.equal(device.sent.length, 1);
  assert.equal(device.sent[0].reportId, 4);
  assert.equal(device.sent[0].length, 63);
  assert.deepEqual([...device.sent[0].bytes], [...out.slice(1)]);
});

test("an answer comes back with its ID in front, as hidapi gives it", async () => {
  const { transport, id } = await opened();
  await transport.write(id, report(4, 10, 20, 30));
  const got = await transport.read(id, 1000);
  assert.ok(got instanceof Uint8Array);
  assert.equal(got.length, 64);
  assert.deepEqual([...got.slice(0, 4)], [4, 11, 21, 31]);
});

test("answers that came before the read are queued, in order", async () => {
  const { transport, id } = await opened();
  for (const b of [1, 2, 3]) await transport.write(id, report(4, b));
  await Promise.resolve();
  await new Promise((r) => setImmediate(r));
  const out = new Uint8Array(64);
  const seen = [];
  while (transport.tryRead(id, out) === T.READ_OK) seen.push(out[1]);
  assert.deepEqual(seen, [2, 3, 4]);
  assert.equal(transport.tryRead(id, out), T.READ_TIMED_OUT);
});

test("a late answer times the read out and waits for the next read", async () => {
  const { transport, id } = await opened({ answerDelayMs: 60 });
  await transport.write(id, report(4, 5));
  assert.equal(await transport.read(id, 5), T.READ_TIMED_OUT);
  const late = await transport.read(id, 2000);
  assert.ok(late instanceof Uint8Array);
  assert.equal(late[1], 6);
});

test("a read without waiting times out at once", async () => {
  const { transport, id } = await opened();
  assert.equal(await transport.read(id, 0), T.READ_TIMED_OUT);
});

test("reports that arrive before open or after close are lost", async () => {
  const { device, transport } = rig();
  await transport.refresh();
  const [{ id }] = transport.list();
  device.opened = true; // opened by someone else: nobody here listens yet
  device.deliver(report(4, 99));
  device.opened = false;
  assert.equal(await transport.open(id), T.OPEN_OK);
  assert.equal(await transport.read(id, 0), T.READ_TIMED_OUT);
  transport.close(id);
  device.opened = true;
  device.deliver(report(4, 98));
  assert.equal(await transport.read(id, 0), T.READ_FAILED);
  assert.equal(await transport.write(id, report(4, 1)), false);
});

test("unplugging during an exchange fails the pending read and drops the device", async () => {
  const { hid, device, transport, id } = await opened({ respond: () => [] });
  let changes = 0;
  transport.onChange = () => changes++;
  await transport.write(id, report(4, 1));
  const pending = transport.read(id, 5000);
  hid.unplug(device);
  assert.equal(await pending, T.READ_FAILED);
  assert.equal(transport.lost(id), true);
  assert.deepEqual(transport.list(), []);
  assert.equal(changes, 1);
  assert.equal(await transport.write(id, report(4, 1)), false);
  // Plugged in again: listed under the same id, and it opens anew.
  hid.plug(device);
  assert.deepEqual(transport.list().map((d) => d.id), [id]);
  assert.equal(await transport.open(id), T.OPEN_OK);
  assert.equal(transport.lost(id), false);
});

const refusals = [
  { name: "NotAllowedError", code: T.OPEN_DENIED },
  { name: "SecurityError", code: T.OPEN_DENIED },
  { name: "InvalidStateError", code: T.OPEN_OTHER },
];
for (const { name, code } of refusals)
  test(`open refused with ${name} gives code ${code} and the browser's words`, async () => {
    const { device, transport } = rig();
    device.refuseOpen = name;
    await transport.refresh();
    const [{ id }] = transport.list();
    assert.equal(await transport.open(id), code);
    assert.match(transport.lastError(id), new RegExp(name));
    assert.equal(await transport.read(id, 0), T.READ_FAILED);
  });

test("a report of another length than 64 is not sent", async () => {
  const { device, transport, id } = await opened();
  assert.equal(await transport.write(id, new Uint8Array(63)), false);
  assert.equal(device.sent.length, 0);
});

test("a failed sendReport is a failed write", async () => {
  const { device, transport, id } = await opened();
  device.failSends = 1;
  assert.equal(await transport.write(id, report(4, 1)), false);
  assert.equal(await transport.write(id, report(4, 1)), true);
});

test("devices granted before are listed without the chooser; others only after it", async () => {
  const other = new FakeHidDevice({ vendorId: 0x1234, productId: 1 });
  const adapter = new FakeHidDevice();
  const hid = new FakeHid([other, adapter]);
  const transport = new T.WebHidTransport(hid);
  await transport.refresh();
  assert.deepEqual(transport.list(), []);
  assert.equal(await transport.request(), true);
  assert.deepEqual(transport.list().map((d) => [d.vendorId, d.productId, d.product]),
    [[0x0471, 0x13aa, "USB Servo Programmer"]]);
  const again = new T.WebHidTransport(hid);
  await again.refresh();
  assert.equal(again.list().length, 1);
  assert.equal(hid.requests, 1);
});

test("the queue runs calls one at a time, in order, past a failed one", async () => {
  const queue = new CoreQueue();
  const events = [];
  const slow = (name, ms) => async () => {
    events.push(`${name} start`);
    await new Promise((r) => setTimeout(r, ms));
    events.push(`${name} end`);
    return name;
  };
  const a = queue.run(slow("a", 20));
  const b = queue.run(() => {
    throw new Error("b fails");
  });
  const c = queue.run(slow("c", 1));
  assert.equal(queue.busy, true);
  assert.equal(await a, "a");
  await assert.rejects(b, /b fails/);
  assert.equal(await c, "c");
  assert.deepEqual(events, ["a start", "a end", "c start", "c end"]);
  assert.equal(queue.busy, false);
});
