// The status log as the core writes it: lines appended, the last one
// replaced. The firmware update replaces its percentage after nearly every
// record; each new text costs the browser a frame, and a frame on the page's
// thread holds back the device's next answer. So a replaced line is shown
// at most once per interval, and the latest text always lands before any
// other line and once the interval is over: nothing the core wrote is lost,
// only texts that would have stood for a fraction of a second are skipped.

export interface LogView {
  append(line: string): void;
  // False when the log holds no line to replace.
  setLast(line: string): boolean;
  clear(): void;
}

export interface LogClock {
  now(): number;
  later(run: () => void, ms: number): unknown;
  cancel(handle: unknown): void;
}

const browserClock: LogClock = {
  now: () => performance.now(),
  later: (run, ms) => setTimeout(run, ms),
  cancel: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export const REPLACE_INTERVAL_MS = 250;

export class StatusLog {
  private pending: string | null = null;
  private shownAt = -Infinity;
  private timer: unknown = null;

  constructor(
    private readonly view: LogView,
    private readonly clock: LogClock = browserClock,
    private readonly intervalMs = REPLACE_INTERVAL_MS,
  ) {}

  appendLine(line: string): void {
    this.flush();
    this.view.append(line);
  }

  replaceLastLine(line: string): void {
    this.pending = line;
    const since = this.clock.now() - this.shownAt;
    if (since >= this.intervalMs) this.flush();
    else if (this.timer === null) this.timer = this.clock.later(() => this.flush(), this.intervalMs - since);
  }

  clear(): void {
    this.stopTimer();
    this.pending = null;
    this.view.clear();
  }

  // Shows the replaced text that is still waiting, if any.
  flush(): void {
    this.stopTimer();
    if (this.pending === null) return;
    const line = this.pending;
    this.pending = null;
    this.shownAt = this.clock.now();
    if (!this.view.setLast(line)) this.view.append(line);
  }

  private stopTimer(): void {
    if (this.timer !== null) this.clock.cancel(this.timer);
    this.timer = null;
  }
}
