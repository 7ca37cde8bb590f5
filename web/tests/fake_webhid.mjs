// A fake WebHID that behaves as the browser's does where it matters to the
// transport: reports cross without their ID byte, a report that arrives
// while the device is closed or nobody listens is lost, sendReport on a
// closed device fails, unplugging fires "disconnect" on the HID object.
// Used by the node tests and, injected into the page, by the browser tests.
// No imports: the browser tests send this file's text into the page.

export class FakeHidDevice extends EventTarget {
  // respond(report64) gives the device's answers (64 bytes each, ID first).
  constructor({ respond, productName = "USB Servo Programmer", vendorId = 0x0471, productId = 0x13aa,
                answerDelayMs = 0 } = {}) {
    super();
    this.respond = respond ?? (() => []);
    this.productName = productName;
    this.vendorId = vendorId;
    this.productId = productId;
    this.answerDelayMs = answerDelayMs;
    this.opened = false;
    this.connected = true;
    this.refuseOpen = null; // a DOMException name: "NotAllowedError"
    this.sent = [];         // { reportId, length, bytes }
    this.failSends = 0;
  }

  async open() {
    if (!this.connected) throw new DOMException("Failed to open the device.", "NotFoundError");
    if (this.refuseOpen) throw new DOMException("Failed to open the device.", this.refuseOpen);
    this.opened = true;
  }

  async close() {
    this.opened = false;
  }

  async sendReport(reportId, data) {
    if (!this.connected || !this.opened)
      throw new DOMException("The device must be opened first.", "InvalidStateError");
    const bytes = new Uint8Array(ArrayBuffer.isView(data) ? data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength) : data);
    this.sent.push({ reportId, length: bytes.length, bytes });
    if (this.failSends > 0) {
      this.failSends--;
      throw new DOMException("Failed to write the report.", "NotAllowedError");
    }
    // Some platforms refuse a report of another length than the device's.
    if (bytes.length !== 63) throw new DOMException("Failed to write the report.", "NotAllowedError");
    const full = new Uint8Array(64);
    full[0] = reportId;
    full.set(bytes, 1);
    for (const answer of this.respond(full)) this.answerLater(answer);
  }

  answerLater(answer) {
    if (this.answerDelayMs > 0) setTimeout(() => this.deliver(answer), this.answerDelayMs);
    else Promise.resolve().then(() => this.deliver(answer));
  }

  // An input report as WebHID hands it over; lost while closed.
  deliver(report64) {
    if (!this.connected || !this.opened) return;
    const event = new Event("inputreport");
    event.device = this;
    event.reportId = report64[0];
    event.data = new DataView(Uint8Array.from(report64).buffer, 1, report64.length - 1);
    this.dispatchEvent(event);
  }
}

export class FakeHid extends EventTarget {
  constructor(devices = []) {
    super();
    this.devices = devices;
    this.granted = new Set();
    this.requests = 0;
  }

  async getDevices() {
    return this.devices.filter((d) => d.connected && this.granted.has(d));
  }

  // The chooser, answered at once with every matching device.
  async requestDevice({ filters }) {
    this.requests++;
    const chosen = this.devices.filter((d) => d.connected &&
      filters.some((f) => f.vendorId === d.vendorId && f.productId === d.productId));
    for (const d of chosen) this.granted.add(d);
    return chosen;
  }

  unplug(device) {
    device.connected = false;
    device.opened = false;
    const event = new Event("disconnect");
    event.device = device;
    this.dispatchEvent(event);
  }

  plug(device) {
    device.connected = true;
    const event = new Event("connect");
    event.device = device;
    this.dispatchEvent(event);
  }
}

// A device backed by the simulator compiled to WebAssembly (sim_device.js).
export function simulatedDevice(simModule, kind = 3, options = {}) {
  const sim = new simModule.RawSimDevice(kind);
  const device = new FakeHidDevice({
    ...options,
    respond: (report) => {
      if (!sim.write(report)) return [];
      const answers = [];
      for (let a = sim.read(); a !== null; a = sim.read()) answers.push(a);
      return answers;
    },
  });
  device.sim = sim;
  return device;
}
