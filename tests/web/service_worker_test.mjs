// The service worker's hand-over between releases without a browser: the
// worker's script run in a scope of its own, with pages that answer when
// asked, or not.
//   node --test tests/web/service_worker_test.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import test from "node:test";
import vm from "node:vm";

const SOURCE = readFileSync(new URL("../../web/service-worker.js", import.meta.url), "utf8");

// A worker with `pages` open (ids), each answering "has all" when asked
// unless it is one of `silent`; its handlers, the messages each page got,
// and the times it called skipWaiting.
function workerWith(pages, silent = []) {
  const handlers = {};
  const timers = [];
  const worker = { handlers, told: {}, skipped: 0, timers };
  const clients = pages.map((id) => ({
    id,
    postMessage(message) {
      (worker.told[id] ??= []).push(message);
      if (message === "has all?" && !silent.includes(id)) {
        queueMicrotask(() => handlers.message({ data: "has all", source: { id },
          waitUntil() {} }));
      }
    },
  }));
  const self = {
    registration: { scope: "https://example.test/" },
    location: { origin: "https://example.test" },
    clients: { matchAll: async () => clients, claim: async () => {} },
    skipWaiting: async () => {
      worker.skipped += 1;
    },
    addEventListener: (type, handler) => {
      handlers[type] = handler;
    },
  };
  // Timers run only when the test says (the answer's time running out).
  const setTimeout = (run) => timers.push(run) && timers.length;
  vm.runInNewContext(SOURCE, { self, URL, Request: class {}, caches: {}, setTimeout,
    clearTimeout: (index) => {
      timers[index - 1] = null;
    } });
  return worker;
}

// A "take over" from page `id`: the promise its event waits for.
function askedToTakeOver(worker, id) {
  let waited;
  worker.handlers.message({ data: "take over", source: { id }, waitUntil(promise) {
    waited = promise;
  } });
  return waited;
}

test("a release takes over once every other page has all it needs", async () => {
  const worker = workerWith(["a", "b", "c"]);
  await askedToTakeOver(worker, "a");
  assert.equal(worker.skipped, 1);
  assert.deepEqual(worker.told, { b: ["has all?"], c: ["has all?"] });
});

test("a page that does not answer keeps the release waiting", async () => {
  const worker = workerWith(["a", "b"], ["b"]);
  const waited = askedToTakeOver(worker, "a");
  await new Promise((resolve) => setImmediate(resolve));
  worker.timers.forEach((run) => run?.());
  await waited;
  assert.equal(worker.skipped, 0);
});

test("two pages asking at once are both answered by the others' one answer", async () => {
  const worker = workerWith(["a", "b", "c"], ["c"]);
  const first = askedToTakeOver(worker, "a");
  const second = askedToTakeOver(worker, "b");
  await new Promise((resolve) => setImmediate(resolve));
  // c answers once, late: both hand-overs go on, neither waits out its time.
  worker.handlers.message({ data: "has all", source: { id: "c" }, waitUntil() {} });
  await Promise.all([first, second]);
  assert.equal(worker.skipped, 2);
  assert.ok(worker.timers.every((run) => run === null), "a timer left running");
});
