// The service worker's hand-over between releases without a browser: the
// worker's script run in a scope of its own, with pages that answer when
// asked, or not.
//   node --test tests/web/service_worker_test.mjs
import assert from "node:assert/strict";
import test from "node:test";
import vm from "node:vm";
import { SOURCE, releaseOf, sha256, workerOf } from "./worker_source.mjs";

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
    clients: { matchAll: async () => clients, claim: async () => {},
      get: async (id) => clients.find((client) => client.id === id) },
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

// The worker of a release of `files` ({ name: text }), its lists filled in
// as tools/make_site.py fills them, against a server that has `served` ({
// name: text }) and the browser's caches `kept` ({ cache name: { url: text
// } }): its handlers, and what it did.
const SCOPE = "https://example.test/";
async function releaseWorker(files, served, kept = {}) {
  const source = await workerOf(files, "new");
  const response = (text) => ({
    ok: text !== undefined, status: text === undefined ? 404 : 200,
    clone: () => response(text),
    arrayBuffer: async () => new TextEncoder().encode(text).buffer,
    text: async () => text,
  });
  const stored = new Map(Object.entries(kept).map(([name, entries]) => [name, new Map(
    Object.entries(entries))]));
  const cacheOf = (name) => ({
    match: async (url) => (stored.get(name).has(url) ? response(stored.get(name).get(url))
      : undefined),
    put: async (name2, got) => {
      stored.get(name).set(new URL(name2, SCOPE).href, await got.text());
    },
  });
  const caches = {
    open: async (name) => {
      if (!stored.has(name)) {
        stored.set(name, new Map());
      }
      return cacheOf(name);
    },
    keys: async () => [...stored.keys()],
    delete: async (name) => stored.delete(name),
    match: async (url, { cacheName }) => (stored.get(cacheName)?.has(url)
      ? response(stored.get(cacheName).get(url)) : undefined),
  };
  const handlers = {};
  const worker = { handlers, caches: stored, skipped: 0, fetched: [] };
  const self = {
    registration: { scope: SCOPE },
    location: { origin: "https://example.test" },
    clients: { matchAll: async () => [], claim: async () => {} },
    skipWaiting: async () => {
      worker.skipped += 1;
    },
    addEventListener: (type, handler) => {
      handlers[type] = handler;
    },
  };
  class Request {
    constructor(name, options) {
      Object.assign(this, { url: new URL(name, SCOPE).href, name, options });
    }
  }
  const fetch = async (request) => {
    worker.fetched.push([request.name, request.options?.cache]);
    return response(served[request.name]);
  };
  vm.runInNewContext(source, { self, URL, Request, caches, fetch, crypto, setTimeout, clearTimeout });
  return worker;
}

// The worker's install: what its event waited for, settled.
async function installed(worker) {
  let waited;
  worker.handlers.install({ waitUntil(promise) {
    waited = promise;
  } });
  return waited.then(() => "installed", (error) => `failed: ${error.message}`);
}

const PREFIX = `mirokante ${SCOPE} `;
const RELEASE = await releaseOf("new");
const LAST = await releaseOf("old");
const NEW_SCRIPT = Object.keys(RELEASE)[1];

test("a release keeps its files only where the server has this release's bytes", async () => {
  for (const [what, served, outcome] of [
    ["uploaded whole", RELEASE, "installed"],
    ["the worker uploaded before its index.html", { ...LAST, [NEW_SCRIPT]: "new" },
      "failed: index.html on the server is not this release's"],
    ["a file not uploaded yet", { "index.html": RELEASE["index.html"] },
      `failed: ${NEW_SCRIPT} on the server is not this release's`],
    ["a file named after its content, other bytes under its name", { ...RELEASE,
      [NEW_SCRIPT]: "corrupted" }, `failed: ${NEW_SCRIPT} on the server is not this release's`],
  ]) {
    const worker = await releaseWorker(RELEASE, served);
    assert.equal(await installed(worker), outcome, what);
    assert.ok(worker.fetched.every(([, cache]) => cache === "reload"),
      `${what}: fetched past the browser's HTTP cache`);
    const cache = worker.caches.get(`${PREFIX}new`);
    assert.deepEqual(cache && Object.fromEntries([...cache].map(([url, text]) => [url.slice(SCOPE.length),
      text])), outcome === "installed" ? RELEASE : undefined, `${what}: what is kept`);
  }
});

test("a release takes over at once from one whose index.html names files it lacks", async () => {
  const stranded = { [`${PREFIX}last`]: { [`${SCOPE}index.html`]: LAST["index.html"],
    [SCOPE + NEW_SCRIPT]: "new" } };
  const whole = { [`${PREFIX}last`]: Object.fromEntries(Object.entries(LAST).map(
    ([name, text]) => [SCOPE + name, text])) };
  for (const [what, kept, skipped] of [["stranded", stranded, 1], ["whole", whole, 0],
    ["none before", {}, 0]]) {
    const worker = await releaseWorker(RELEASE, RELEASE, kept);
    assert.equal(await installed(worker), "installed", what);
    assert.equal(worker.skipped, skipped, what);
  }
});

test("at its activation a release deletes the caches of all releases but the one before", async () => {
  const worker = await releaseWorker(RELEASE, RELEASE, { [`${PREFIX}older`]: {}, [`${PREFIX}last`]: {},
    "another site's": {} });
  await installed(worker);
  let waited;
  worker.handlers.activate({ waitUntil(promise) {
    waited = promise;
  } });
  await waited;
  assert.deepEqual([...worker.caches.keys()], [`${PREFIX}last`, "another site's", `${PREFIX}new`]);
});
