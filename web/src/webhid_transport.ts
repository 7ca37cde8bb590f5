// The adapter's side of the page: WebHID devices as the core's transport
// (Module.servoHid). The core reads like a blocking exchange; here each
// opened device listens from open() on and queues its input reports, since
// WebHID drops reports that nobody hears, and keeps at most one pending
// read with its timeout. WebHID carries reports without their ID byte: it
// is put back in front of what arrives and taken off what goes out, so the
// core sees the 64-byte reports hidapi gives.

export const READ_OK = 0;
export const READ_TIMED_OUT = 1;
export const READ_FAILED = 2;
export const OPEN_OK = 0;
export const OPEN_DENIED = 1;
export const OPEN_GONE = 2;
export const OPEN_OTHER = 3;

export const REPORT_SIZE = 64;
export const ADAPTER_FILTER = { vendorId: 0x0471, productId: 0x13aa };

// What the transport needs of WebHID; the tests pass a fake.
export interface HidDeviceLike {
  readonly opened: boolean;
  readonly vendorId: number;
  readonly productId: number;
  readonly productName: string;
  open(): Promise<void>;
  close(): Promise<void>;
  sendReport(reportId: number, data: BufferSource): Promise<void>;
  addEventListener(type: "inputreport", listener: (event: InputReportLike) => void): void;
  removeEventListener(type: "inputreport", listener: (event: InputReportLike) => void): void;
}

export interface InputReportLike {
  readonly reportId: number;
  readonly data: DataView;
}

export interface HidLike {
  getDevices(): Promise<HidDeviceLike[]>;
  requestDevice(options: { filters: Array<{ vendorId: number; productId: number }> }): Promise<HidDeviceLike[]>;
  addEventListener(type: "connect" | "disconnect", listener: (event: { device: HidDeviceLike }) => void): void;
}

export interface ListedDevice {
  id: number;
  vendorId: number;
  productId: number;
  product: string;
}

interface Waiter {
  resolve: (result: Uint8Array | number) => void;
  timer: ReturnType<typeof setTimeout>;
}

interface Entry {
  device: HidDeviceLike;
  connected: boolean;
  listening: boolean;
  gone: boolean; // failed as gone since it was opened
  queue: Uint8Array[];
  waiter: Waiter | null;
  listener: ((event: InputReportLike) => void) | null;
  error: string;
}

export class WebHidTransport {
  private readonly entries = new Map<number, Entry>();
  private readonly ids = new Map<HidDeviceLike, number>();
  private nextId = 1;
  // Told when the set of devices may have changed (connect, disconnect).
  onChange: () => void = () => {};

  constructor(private readonly hid: HidLike) {
    hid.addEventListener("connect", (event) => {
      this.entryOf(event.device).connected = true;
      this.onChange();
    });
    hid.addEventListener("disconnect", (event) => {
      const entry = this.entryOf(event.device);
      entry.connected = false;
      this.lose(entry, "the adapter was unplugged");
      this.onChange();
    });
  }

  // Takes in the devices granted before (no chooser needed for them).
  async refresh(): Promise<void> {
    const granted = await this.hid.getDevices();
    for (const device of granted) this.entryOf(device).connected = true;
  }

  // The browser's chooser; needs the user's click. True when one was granted.
  async request(): Promise<boolean> {
    const chosen = await this.hid.requestDevice({ filters: [ADAPTER_FILTER] });
    for (const device of chosen) this.entryOf(device).connected = true;
    return chosen.length > 0;
  }

  list(): ListedDevice[] {
    const out: ListedDevice[] = [];
    for (const [id, e] of this.entries)
      if (e.connected)
        out.push({ id, vendorId: e.device.vendorId, productId: e.device.productId, product: e.device.productName });
    return out;
  }

  async open(id: number): Promise<number> {
    const entry = this.entries.get(id);
    if (!entry || !entry.connected) return OPEN_GONE;
    entry.queue = [];
    entry.gone = false;
    entry.error = "";
    // Listen first: a report that comes while nobody listens is lost.
    this.listen(entry);
    try {
      if (!entry.device.opened) await entry.device.open();
      return OPEN_OK;
    } catch (e) {
      this.unlisten(entry);
      const error = e as { name?: string; message?: string };
      entry.error = `${error.name ?? "Error"}: ${error.message ?? String(e)}`;
      if (error.name === "NotAllowedError" || error.name === "SecurityError") return OPEN_DENIED;
      if (error.name === "NotFoundError" || !entry.connected) return OPEN_GONE;
      return OPEN_OTHER;
    }
  }

  // The next queued report into out, without waiting.
  tryRead(id: number, out: Uint8Array): number {
    const entry = this.entries.get(id);
    if (!entry || entry.gone || !entry.listening) return READ_FAILED;
    const report = entry.queue.shift();
    if (!report) return READ_TIMED_OUT;
    out.set(report);
    return READ_OK;
  }

  // The next report (64 bytes, ID first), or READ_TIMED_OUT after waitMs, or
  // READ_FAILED when the device goes meanwhile.
  read(id: number, waitMs: number): Promise<Uint8Array | number> {
    const entry = this.entries.get(id);
    if (!entry || entry.gone || !entry.listening) return Promise.resolve(READ_FAILED);
    const report = entry.queue.shift();
    if (report) return Promise.resolve(report);
    if (waitMs <= 0) return Promise.resolve(READ_TIMED_OUT);
    if (entry.waiter) this.settle(entry, READ_FAILED); // the core never reads twice at once
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        if (entry.waiter?.timer === timer) {
          entry.waiter = null;
          resolve(READ_TIMED_OUT);
        }
      }, waitMs);
      entry.waiter = { resolve, timer };
    });
  }

  // Sends the 64-byte report as WebHID wants it: the ID apart, exactly 63
  // data bytes (some platforms refuse or pad another length).
  async write(id: number, report: Uint8Array): Promise<boolean> {
    const entry = this.entries.get(id);
    if (!entry || entry.gone || !entry.listening || report.length !== REPORT_SIZE) return false;
    try {
      await entry.device.sendReport(report[0], report.slice(1, REPORT_SIZE));
      return true;
    } catch (e) {
      entry.error = String(e);
      if (!entry.connected) this.lose(entry, "the adapter was unplugged");
      return false;
    }
  }

  close(id: number): void {
    const entry = this.entries.get(id);
    if (!entry) return;
    this.unlisten(entry);
    this.settle(entry, READ_FAILED);
    entry.queue = [];
    if (entry.device.opened) entry.device.close().catch(() => {});
  }

  lost(id: number): boolean {
    const entry = this.entries.get(id);
    return !entry || entry.gone;
  }

  product(id: number): string {
    return this.entries.get(id)?.device.productName ?? "";
  }

  lastError(id: number): string {
    return this.entries.get(id)?.error ?? "No such device";
  }

  private entryOf(device: HidDeviceLike): Entry {
    let id = this.ids.get(device);
    if (id === undefined) {
      id = this.nextId++;
      this.ids.set(device, id);
      this.entries.set(id, {
        device, connected: false, listening: false, gone: false, queue: [], waiter: null, listener: null, error: "",
      });
    }
    return this.entries.get(id)!;
  }

  private listen(entry: Entry): void {
    if (entry.listening) return;
    entry.listener = (event) => {
      const report = new Uint8Array(REPORT_SIZE);
      report[0] = event.reportId;
      const data = new Uint8Array(event.data.buffer, event.data.byteOffset, event.data.byteLength);
      report.set(data.subarray(0, REPORT_SIZE - 1), 1);
      if (entry.waiter) this.settle(entry, report);
      else entry.queue.push(report);
    };
    entry.device.addEventListener("inputreport", entry.listener);
    entry.listening = true;
  }

  private unlisten(entry: Entry): void {
    if (entry.listener) entry.device.removeEventListener("inputreport", entry.listener);
    entry.listener = null;
    entry.listening = false;
  }

  private lose(entry: Entry, why: string): void {
    if (!entry.listening) return;
    entry.gone = true;
    entry.error = why;
    this.settle(entry, READ_FAILED);
  }

  private settle(entry: Entry, result: Uint8Array | number): void {
    const waiter = entry.waiter;
    if (!waiter) return;
    entry.waiter = null;
    clearTimeout(waiter.timer);
    waiter.resolve(result);
  }
}
