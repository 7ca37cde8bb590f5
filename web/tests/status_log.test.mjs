// The status log's replaced line: shown at most once per interval, the
// latest text never lost.
import test from "node:test";
import assert from "node:assert/strict";
import { StatusLog } from "../../build-web/test/status_log.mjs";

// A log view that keeps its lines, and a clock the test moves by hand.
function rig() {
  const lines = [];
  const view = {
    append: (l) => lines.push(l),
    setLast: (l) => (lines.length ? ((lines[lines.length - 1] = l), true) : false),
    clear: () => (lines.length = 0),
  };
  let now = 1000;
  const timers = new Map();
  let nextTimer = 1;
  const clock = {
    now: () => now,
    later: (run, ms) => (timers.set(nextTimer, { run, at: now + ms }), nextTimer++),
    cancel: (h) => timers.delete(h),
  };
  const advance = (ms) => {
    now += ms;
    for (const [h, t] of [...timers]) if (t.at <= now) (timers.delete(h), t.run());
  };
  return { lines, log: new StatusLog(view, clock, 100), advance, timers };
}

test("lines are appended in order; a replacement with no line appends it", () => {
  const { lines, log } = rig();
  log.replaceLastLine("0%");
  log.appendLine("Boot Version:V1.2");
  log.appendLine("Success Update!");
  assert.deepEqual(lines, ["0%", "Boot Version:V1.2", "Success Update!"]);
});

test("replacements within the interval: the first at once, the latest when it ends", () => {
  const { lines, log, advance, timers } = rig();
  log.appendLine("0%");
  const seen = [];
  log.replaceLastLine("1%");
  seen.push(lines.at(-1));
  for (const p of ["2%", "3%", "4%"]) {
    advance(20);
    log.replaceLastLine(p);
    seen.push(lines.at(-1));
  }
  assert.deepEqual(seen, ["1%", "1%", "1%", "1%"]);
  assert.equal(timers.size, 1, "one timer for the held text");
  advance(40); // 100 ms after 1% was shown
  assert.deepEqual(lines, ["4%"]);
  assert.equal(timers.size, 0);
  // Long after, a new text is shown at once again.
  advance(500);
  log.replaceLastLine("5%");
  assert.deepEqual(lines, ["5%"]);
});

test("a held text lands before the next line, and a cleared log forgets it", () => {
  const cases = [
    { name: "appended line", then: (log) => log.appendLine("Success Update!"), want: ["99%", "Success Update!"] },
    { name: "flush", then: (log) => log.flush(), want: ["99%"] },
    { name: "cleared", then: (log) => log.clear(), want: [] },
  ];
  for (const c of cases) {
    const { lines, log, advance, timers } = rig();
    log.appendLine("0%");
    log.replaceLastLine("98%");
    advance(10);
    log.replaceLastLine("99%");
    assert.deepEqual(lines, ["98%"], c.name);
    c.then(log);
    assert.deepEqual(lines, c.want, c.name);
    assert.equal(timers.size, 0, `${c.name}: no timer left`);
    advance(1000);
    assert.deepEqual(lines, c.want, `${c.name}: nothing changes later`);
  }
});
