// The page: a front end over the core like the window and servoctl. It
// shows what the core tells it (Module.servoUi), hands clicks, ticks and
// device events to the session through the one queue, and keeps no
// knowledge of the protocol, the block or the conversions.

import { CoreQueue } from "./core_queue";
import { StatusLog } from "./status_log";
import { HidLike, WebHidTransport } from "./webhid_transport";

interface Control {
  type: "bar" | "number" | "choice" | "switch";
  min: number;
  max: number;
  factor: number;
  step: number;
  choices: string[];
}

interface Field {
  key: string;
  name: string;
  text: string;
  value: boolean | number | string;
  unit: string;
  inUse: boolean;
  control: Control;
}

interface Session {
  start(): unknown;
  pollTick(): unknown;
  devicesChanged(): unknown;
  retryTick(): unknown;
  read(): string | Promise<string>;
  write(): string | Promise<string>;
  defaults(): string | Promise<string>;
  updateFirmware(bytes: Uint8Array | Promise<Uint8Array | null>, name: string): string | Promise<string>;
  fields(kind: number): string;
  setBool(kind: number, key: string, value: boolean): string;
  setNumber(kind: number, key: string, value: number): string;
  setWord(kind: number, key: string, value: string): string;
  openSettings(bytes: Uint8Array): unknown;
  saveSettings(): Uint8Array;
  servoKind(): number;
  // The simulated adapter's controls ("Try without an adapter").
  simPlugAdapter(plugged: boolean): unknown;
  simPlugServo(plugged: boolean): unknown;
  simSetServoKind(kind: number): unknown;
  delete(): void;
}

interface CoreModule {
  WebSession: new (simulated: boolean) => Session;
  parseLevel(text: string, unit: string): number;
  servoUi: unknown;
  servoHid: unknown;
}

declare const createServoCore: () => Promise<CoreModule>;

const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

const queue = new CoreQueue();
let core: CoreModule | null = null;
let session: Session | null = null;
let transport: WebHidTransport | null = null;
let pollTimer: ReturnType<typeof setInterval> | null = null;
let retryTimer: ReturnType<typeof setInterval> | null = null;
let busy = false;

const hid: HidLike | undefined = (navigator as unknown as { hid?: HidLike }).hid;

// ---- What the core tells the user -----------------------------------------

const log = () => $<HTMLElement>("log");

// Scrolled once per frame: reading the log's height at every line would
// lay the page out again each time.
let scrollQueued = false;
function scrollLogToEnd(): void {
  if (scrollQueued) return;
  scrollQueued = true;
  requestAnimationFrame(() => {
    scrollQueued = false;
    log().scrollTop = log().scrollHeight;
  });
}

const statusLog = new StatusLog({
  append: (line) => {
    const div = document.createElement("div");
    div.textContent = line;
    log().append(div);
    scrollLogToEnd();
    // In the browser too the system decides who may open the adapter.
    if (line.startsWith("Cannot open the adapter: permission denied")) $<HTMLElement>("linux-note").hidden = false;
  },
  setLast: (line) => {
    const last = log().lastElementChild;
    if (last) last.textContent = line;
    return last !== null;
  },
  clear: () => log().replaceChildren(),
});

function showConnection(connected: boolean): void {
  const badge = $<HTMLElement>("connection");
  badge.dataset.connected = String(connected);
  badge.querySelector("img")!.setAttribute("src", connected ? "conn.png" : "noconn.png");
  badge.querySelector("span")!.textContent = connected ? "Adapter connected" : "No adapter";
}

function setPollTimer(running: boolean): void {
  if (pollTimer) clearInterval(pollTimer);
  pollTimer = null;
  if (running)
    pollTimer = setInterval(() => {
      // A tick behind a running command would only repeat what it does.
      if (!queue.busy && session) void queue.run(() => session!.pollTick());
    }, 300);
}

function selectPage(kind: number): void {
  const page = kind === 4 ? 4 : 3;
  $<HTMLElement>("page3").hidden = page !== 3;
  $<HTMLElement>("page4").hidden = page !== 4;
  $<HTMLElement>("page-title").textContent = page === 4 ? "Kind-4 servo" : "Kind-3 servo";
}

async function confirmModel(question: string): Promise<boolean> {
  const dialog = $<HTMLDialogElement>("model-dialog");
  $<HTMLElement>("model-question").textContent = question;
  return new Promise((resolve) => {
    const answer = (yes: boolean) => {
      dialog.close();
      resolve(yes);
    };
    $<HTMLButtonElement>("model-yes").onclick = () => answer(true);
    $<HTMLButtonElement>("model-no").onclick = () => answer(false);
    dialog.oncancel = (e) => {
      e.preventDefault();
      answer(false);
    };
    dialog.showModal();
    $<HTMLButtonElement>("model-no").focus();
  });
}

const servoUi = {
  appendLine: (line: string) => statusLog.appendLine(line),
  replaceLastLine: (line: string) => statusLog.replaceLastLine(line),
  clearLog: () => statusLog.clear(),
  showConnection,
  identity: (label: string, text: string) => {
    const el = document.getElementById(`id-${label}`);
    if (el) el.textContent = text;
  },
  pollTimer: setPollTimer,
  selectPage,
  defaultEnabled: (enabled: boolean) => {
    $<HTMLButtonElement>("default").dataset.allowed = String(enabled);
    updateButtons();
  },
  // Called from inside a core call: drawn once that call has returned (the
  // queue), never while the core may be suspended.
  editorChanged: (kind: number) => void queue.run(() => renderEditor(kind)),
  confirmModel,
};

// ---- The editor ------------------------------------------------------------

function fields(kind: number): Field[] {
  return session ? (JSON.parse(session.fields(kind)) as Field[]) : [];
}

function renderEditor(kind: number): void {
  const host = $<HTMLElement>(`fields${kind}`);
  const focused = document.activeElement?.id;
  host.replaceChildren(...fields(kind).map((f) => fieldRow(kind, f)));
  if (focused) document.getElementById(focused)?.focus();
}

function fieldRow(kind: number, f: Field): HTMLElement {
  const row = document.createElement("div");
  row.className = "field";
  row.dataset.key = f.key;
  const id = `f${kind}-${f.key}`;
  const label = document.createElement("label");
  label.htmlFor = id;
  label.textContent = f.name;
  const shown = document.createElement("output");
  shown.htmlFor.add(id);
  shown.id = `${id}-text`;
  shown.textContent = f.text;
  let input: HTMLInputElement | HTMLSelectElement;
  const c = f.control;
  if (c.type === "choice") {
    const select = document.createElement("select");
    for (const choice of c.choices) select.add(new Option(choice, choice, false, choice === f.value));
    select.onchange = () => set(kind, f.key, () => session!.setWord(kind, f.key, select.value));
    input = select;
  } else if (c.type === "switch") {
    const box = document.createElement("input");
    box.type = "checkbox";
    box.checked = f.value === true;
    box.onchange = () => set(kind, f.key, () => session!.setBool(kind, f.key, box.checked));
    input = box;
    shown.textContent = "";
  } else if (c.type === "bar") {
    const bar = document.createElement("input");
    bar.type = "range";
    bar.min = String(c.min);
    bar.max = String(c.max);
    bar.value = String(Math.round((f.value as number) / c.factor));
    bar.onchange = () => set(kind, f.key, () => session!.setNumber(kind, f.key, Number(bar.value) * c.factor));
    input = bar;
  } else {
    const box = document.createElement("input");
    box.type = "text";
    box.inputMode = "decimal";
    // As the level box shows it: the value to one decimal, without its unit.
    const shownValue = f.unit && f.text.endsWith(` ${f.unit}`) ? f.text.slice(0, -f.unit.length - 1) : String(f.value);
    box.value = shownValue;
    box.title = `${c.min} to ${c.max} ${f.unit}`;
    box.setAttribute("aria-describedby", `${id}-text`);
    // Read as the window's level boxes read it ("2.5", "2,5", "2,5 s");
    // other text is refused and the box keeps its value; Escape goes back.
    box.onchange = () =>
      void queue.run(() => {
        const value = core!.parseLevel(box.value, f.unit);
        if (Number.isNaN(value)) {
          box.setAttribute("aria-invalid", "true");
          $<HTMLElement>("editor-error").textContent = `${f.name}: '${box.value}' is not a number`;
          return;
        }
        set(kind, f.key, () => session!.setNumber(kind, f.key, value));
      });
    box.onkeydown = (e) => {
      if (e.key === "Escape") {
        box.value = shownValue;
        box.removeAttribute("aria-invalid");
      }
    };
    input = box;
  }
  input.id = id;
  input.disabled = !f.inUse;
  row.append(label, input, shown);
  return row;
}

function set(kind: number, key: string, call: () => string): void {
  void queue.run(() => {
    if (!session) return;
    const why = call();
    $<HTMLElement>("editor-error").textContent = why;
    // A refused value goes back to what the editor holds.
    renderEditor(kind);
    if (why) document.getElementById(`f${kind}-${key}`)?.setAttribute("aria-invalid", "true");
  });
}

// ---- Commands --------------------------------------------------------------

function updateButtons(): void {
  const ready = session !== null && !busy;
  for (const id of ["read", "write", "open", "save", "upf"]) $<HTMLButtonElement>(id).disabled = !ready;
  const def = $<HTMLButtonElement>("default");
  def.disabled = !ready || def.dataset.allowed === "false";
  for (const id of ["connect", "demo", "sim-adapter", "sim-servo", "sim-kind"]) {
    const b = document.getElementById(id) as HTMLButtonElement | null;
    if (b) b.disabled = busy;
  }
}

async function command(run: () => unknown): Promise<void> {
  if (!session || busy) return;
  busy = true;
  updateButtons();
  try {
    await queue.run(run);
  } finally {
    busy = false;
    updateButtons();
  }
}

function pickFile(accept: string): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.onchange = () => resolve(input.files?.[0] ?? null);
    input.oncancel = () => resolve(null);
    input.click();
  });
}

async function openSettings(): Promise<void> {
  const file = await pickFile(".svo");
  if (!file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  await command(() => session!.openSettings(bytes));
}

async function saveSettings(): Promise<void> {
  let bytes: Uint8Array | null = null;
  await command(() => {
    bytes = session!.saveSettings();
  });
  if (!bytes) return;
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "application/octet-stream" }));
  const a = document.createElement("a");
  a.href = url;
  a.download = "servo.svo";
  a.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

async function updateFirmware(): Promise<void> {
  const file = await pickFile(".sfw");
  if (!file) return;
  // Read while the update asks the boot loader; a file that cannot be read
  // (removed meanwhile) gives the update's own line for it.
  const bytes = file.arrayBuffer().then((b) => new Uint8Array(b), () => null);
  await command(() => session!.updateFirmware(bytes, file.name));
}

// ---- Sessions: the adapter or the simulator ---------------------------------

// The core's loader script comes after the page is usable: the buttons do
// not wait for its 140 KB, and a click before it is there waits for it.
let coreLoading: Promise<CoreModule> | null = null;

function loadCoreScript(): Promise<void> {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = "servo_core.js";
    script.onload = () => resolve();
    script.onerror = () => reject(new Error("servo_core.js did not load"));
    document.head.append(script);
  });
}

function loadCore(): Promise<CoreModule> {
  if (core) return Promise.resolve(core);
  coreLoading ??= (async () => {
    if (typeof createServoCore === "undefined") await loadCoreScript();
    const m = await createServoCore();
    m.servoUi = servoUi;
    core = m;
    return m;
  })().catch((e: unknown) => {
    coreLoading = null; // tried again at the next click
    throw e;
  });
  return coreLoading;
}

async function startSession(simulated: boolean): Promise<void> {
  const m = await loadCore();
  await queue.run(async () => {
    setPollTimer(false);
    if (session) session.delete();
    session = null;
    statusLog.clear();
    showConnection(false);
    if (!simulated && hid) {
      const t = ensureTransport(hid);
      m.servoHid = t;
      await t.refresh();
    }
    session = new m.WebSession(simulated);
    document.body.dataset.mode = simulated ? "demo" : "adapter";
    $<HTMLElement>("demo-note").hidden = !simulated;
    $<HTMLElement>("sim-controls").hidden = !simulated;
    $<HTMLInputElement>("sim-adapter").checked = true;
    $<HTMLInputElement>("sim-servo").checked = true;
    $<HTMLSelectElement>("sim-kind").value = "3";
    await session.start();
  });
  if (retryTimer) clearInterval(retryTimer);
  retryTimer = simulated
    ? null
    : setInterval(() => {
        if (!queue.busy && session) void queue.run(() => session!.retryTick());
      }, 1000);
  updateButtons();
  void queue.run(() => {
    renderEditor(3);
    renderEditor(4);
  });
}

function ensureTransport(h: HidLike): WebHidTransport {
  if (!transport) {
    const t = new WebHidTransport(h);
    // Plugged or pulled: the core compares the devices by path, as on the desktop.
    t.onChange = () => void t.refresh().then(() => queue.run(() => session?.devicesChanged()));
    transport = t;
  }
  return transport;
}

async function connectAdapter(): Promise<void> {
  if (!hid) return;
  const t = ensureTransport(hid);
  let granted = false;
  try {
    granted = await t.request();
  } catch (e) {
    statusLog.appendLine(`The browser did not open its device chooser: ${String(e)}`);
  }
  if (!granted) {
    const known = (await hid.getDevices()).length > 0;
    if (!known) return;
  }
  await startSession(false);
}

// ---- Start -----------------------------------------------------------------

function init(): void {
  if (!hid) {
    $<HTMLElement>("no-webhid").hidden = false;
    $<HTMLButtonElement>("connect").hidden = true;
  }
  $<HTMLButtonElement>("connect").onclick = () => void connectAdapter();
  $<HTMLButtonElement>("demo").onclick = () => void startSession(true);
  $<HTMLButtonElement>("read").onclick = () => void command(() => session!.read());
  $<HTMLButtonElement>("write").onclick = () => void command(() => session!.write());
  $<HTMLButtonElement>("default").onclick = () => void command(() => session!.defaults());
  $<HTMLButtonElement>("open").onclick = () => void openSettings();
  $<HTMLButtonElement>("save").onclick = () => void saveSettings();
  $<HTMLButtonElement>("upf").onclick = () => void updateFirmware();
  // As a person at the bench: the adapter in and out, and a servo of the
  // chosen kind plugged in where the last one was pulled.
  const simAdapter = $<HTMLInputElement>("sim-adapter");
  const simServo = $<HTMLInputElement>("sim-servo");
  simAdapter.onchange = () => void queue.run(() => session?.simPlugAdapter(simAdapter.checked));
  simServo.onchange = () =>
    void queue.run(() =>
      simServo.checked
        ? session?.simSetServoKind(Number($<HTMLSelectElement>("sim-kind").value))
        : session?.simPlugServo(false));
  document.addEventListener("keydown", (e) => {
    if (!(e.ctrlKey || e.metaKey)) return;
    if (e.key === "o") {
      e.preventDefault();
      void openSettings();
    } else if (e.key === "s") {
      e.preventDefault();
      void saveSettings();
    }
  });
  selectPage(3);
  updateButtons();
  // A device granted before needs no chooser: take it at once.
  if (hid)
    void hid.getDevices().then((devices) => {
      if (devices.length > 0 && !session) void startSession(false);
    });
  // The core loads while the user reads the page, once the worker holds
  // the files: from its cache, not over the network a second time.
  const sw = navigator.serviceWorker;
  const preload = () => requestIdleCallback(() => void loadCore().catch(() => {}));
  if (sw?.controller) preload();
  else sw?.addEventListener("controllerchange", preload, { once: true });
  if ("serviceWorker" in navigator && location.protocol !== "file:")
    navigator.serviceWorker.register("sw.js").catch(() => {});
}

init();
