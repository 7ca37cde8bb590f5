// Every call into the core goes through this one queue, one at a time: a
// call may suspend the core while the device answers (ASYNCIFY), and a
// second call entering meanwhile would corrupt its saved stack.

export class CoreQueue {
  private tail: Promise<unknown> = Promise.resolve();
  private waiting = 0;

  run<T>(call: () => T | Promise<T>): Promise<T> {
    this.waiting++;
    const result = this.tail.then(async () => {
      try {
        return await call();
      } finally {
        this.waiting--;
      }
    });
    // A failed call must not stop the ones behind it.
    this.tail = result.catch(() => {});
    return result;
  }

  // Calls queued or running; the poll skips a tick rather than pile up.
  get busy(): boolean {
    return this.waiting > 0;
  }
}
