// The move from one release to the next with both of its halves, without a
// browser: the service worker's script (as the site has it) and the page's
// updates.js, in a small model of a browser's registration, with pages
// that load, race and go away, and a server part way through an upload.
//   node --test tests/web/updates_test.mjs
import assert from "node:assert/strict";
import test from "node:test";
import vm from "node:vm";
import { createUpdates } from "../../web/updates.js";
import { releaseOf, workerOf } from "./worker_source.mjs";

const SCOPE = "https://example.test/";
const response = (text) => ({
  ok: text !== undefined, status: text === undefined ? 404 : 200,
  clone: () => response(text),
  arrayBuffer: async () => new TextEncoder().encode(text ?? "").buffer,
  text: async () => text,
});
const settled = () => new Promise((resolve) => setImmediate(resolve));
// Once `reached()` holds, a turn at a time (a second at most).
async function until(reached) {
  for (let turn = 0; turn < 1000 && !reached(); turn += 1) {
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
  assert.ok(reached(), `not reached: ${reached}`);
}

// A browser of one registration against `server` ({ name: text }, changed
// as a test goes): its pages, workers and caches. Timers inside the
// workers run only when the test says (an answer's time running out).
function browserOf(server) {
  const stored = new Map();
  const caches = {
    open: async (name) => {
      if (!stored.has(name)) {
        stored.set(name, new Map());
      }
      const entries = stored.get(name);
      return {
        match: async (url) => (entries.has(url) ? response(entries.get(url)) : undefined),
        put: async (name2, got) => entries.set(new URL(name2, SCOPE).href, await got.text()),
      };
    },
    keys: async () => [...stored.keys()],
    delete: async (name) => stored.delete(name),
    match: async (url, { cacheName }) => (stored.get(cacheName)?.has(url)
      ? response(stored.get(cacheName).get(url)) : undefined),
  };
  const browser = { server, caches: stored, pages: [], installs: 0, timers: [], clock: 0,
    registration: { scope: SCOPE, installing: null, waiting: null, active: null } };
  const registration = browser.registration;
  // A page as `worker` sees it, and the worker as the page sees it.
  const clientOf = (page, worker) => ({ id: page.id, postMessage(data) {
    if (page.open) {
      page.listeners.forEach((listener) => listener({ data, source: {
        postMessage: worker.from(page) } }));
    }
  } });

  function setState(worker, state) {
    worker.state = state;
    worker.listeners.forEach((listener) => listener());
  }
  async function activate(worker) {
    if (registration.active) {
      setState(registration.active, "redundant");
    }
    Object.assign(registration, { active: worker, waiting: null });
    setState(worker, "activating");
    let waited;
    worker.handlers.activate({ waitUntil(promise) {
      waited = promise;
    } });
    await waited;
    browser.pages.forEach((page) => {
      page.container.controller = worker;
    });
    setState(worker, "activated");
  }
  async function install(scriptURL) {
    browser.installs += 1;
    const worker = { scriptURL, state: "parsed", listeners: new Set(), handlers: {}, skip: false };
    worker.addEventListener = (type, listener) => worker.listeners.add(listener);
    worker.removeEventListener = (type, listener) => worker.listeners.delete(listener);
    // A page's message to the worker, from `page`.
    worker.from = (page) => (data) => {
      worker.handlers.message({ data, source: clientOf(page, worker), waitUntil() {} });
    };
    const self = {
      registration,
      location: { origin: new URL(SCOPE).origin },
      clients: { matchAll: async () => browser.pages.filter((page) => page.open)
        .map((page) => clientOf(page, worker)), claim: async () => {},
      get: async (id) => {
        const page = browser.pages.find((each) => each.id === id && each.open);
        return page && clientOf(page, worker);
      } },
      skipWaiting: async () => {
        worker.skip = true;
        if (worker.state === "installed") {
          await activate(worker);
        }
      },
      addEventListener: (type, handler) => {
        worker.handlers[type] = handler;
      },
    };
    class Request {
      constructor(name) {
        this.name = new URL(name, SCOPE).pathname.slice(1);
      }
    }
    const fetch = async (request) => response(server[request.name]);
    const setTimeout = (run, ms = 0) => browser.timers.push({ run, at: browser.clock + ms });
    const clearTimeout = (index) => {
      browser.timers[index - 1] = null;
    };
    vm.runInNewContext(server["service-worker.js"], { self, URL, Request, caches, fetch, crypto,
      setTimeout, clearTimeout });
    registration.installing = worker;
    setState(worker, "installing");
    let waited;
    worker.handlers.install({ waitUntil(promise) {
      waited = promise;
    } });
    const kept = await waited.then(() => true, () => false);
    registration.installing = null;
    if (!kept) {
      setState(worker, "redundant");
      return;
    }
    if (registration.waiting) {
      setState(registration.waiting, "redundant");
    }
    registration.waiting = worker;
    setState(worker, "installed");
    if (worker.skip || !registration.active) {
      await activate(worker);
    }
  }
  // A page of the site, controlled by the worker active as it opens.
  browser.open = () => {
    const page = { open: true, id: `page ${browser.pages.length + 1}`, listeners: [] };
    page.container = {
      controller: registration.active,
      addEventListener: (type, listener) => page.listeners.push(listener),
      startMessages() {},
      getRegistration: async () => registration,
      async register(scriptURL) {
        const newest = registration.installing ?? registration.waiting ?? registration.active;
        if (newest?.scriptURL !== scriptURL) {
          // The registration is said once the worker is installing.
          install(scriptURL);
        }
        return registration;
      },
    };
    const wrapped = (worker) => worker && Object.assign(Object.create(worker), {
      postMessage: worker.from(page) });
    page.updates = createUpdates({
      ...page.container,
      register: async (url) => {
        await page.container.register(url);
        return { installing: wrapped(registration.installing), waiting: wrapped(
          registration.waiting) };
      },
      getRegistration: async () => ({ installing: wrapped(registration.installing),
        waiting: wrapped(registration.waiting) }),
      get controller() {
        return page.container.controller && wrapped(page.container.controller);
      },
    }, async (name) => response(server[name]), (kind, bytes) => crypto.subtle.digest(kind, bytes));
    page.close = () => {
      page.open = false;
    };
    browser.pages.push(page);
    return page;
  };
  return browser;
}

// The workers' time moved on by `ms`, their timers run as they fall due.
async function passed(browser, ms) {
  const end = browser.clock + ms;
  for (;;) {
    const due = browser.timers.map((timer, index) => [timer, index])
      .filter(([timer]) => timer && timer.at <= end).sort(([a], [b]) => a.at - b.at)[0];
    if (!due) {
      break;
    }
    browser.timers[due[1]] = null;
    browser.clock = due[0].at;
    due[0].run();
    await settled();
  }
  browser.clock = end;
}

// A release of the site: its files, the worker among them.
async function release(script) {
  const files = await releaseOf(script);
  return { ...files, "service-worker.js": await workerOf(files, script) };
}
const OLD = await release("old");
const NEW = await release("new");
const cacheOf = (name) => `mirokante ${SCOPE} ${name}`;

// A page that has all it needs: its update asked and settled.
async function loaded(page) {
  page.updates.loaded();
  await page.updates.kept();
  await settled();
}

// The old release kept by a first visit, and its page still open.
async function visited() {
  const browser = browserOf({ ...OLD });
  const first = browser.open();
  await loaded(first);
  assert.equal(browser.registration.active?.state, "activated", "the first visit's worker");
  return { browser, first };
}

test("a new release served is installed by the next load and takes over once all pages have all they need", async () => {
  const { browser, first } = await visited();
  Object.assign(browser.server, NEW);
  const second = browser.open();
  await loaded(second);
  assert.equal(browser.registration.active.scriptURL.startsWith("service-worker.js?release="),
    true);
  assert.deepEqual([...browser.caches.keys()], [cacheOf("old"), cacheOf("new")]);
  assert.equal(browser.registration.waiting, null, "nothing left waiting");
  assert.ok(first.open && second.open);
});

test("the same release served again installs nothing", async () => {
  const { browser } = await visited();
  await loaded(browser.open());
  await loaded(browser.open());
  assert.equal(browser.installs, 1);
});

// The new release served, installed by a page that has loaded while
// another page is open that has not: the browser, the other page, and
// what the loaded page's update settles.
async function installedBesideAnother() {
  const { browser } = await visited();
  Object.assign(browser.server, NEW);
  const other = browser.open();
  const asking = browser.open();
  asking.updates.loaded();
  const kept = asking.updates.kept();
  await until(() => browser.registration.waiting?.state === "installed");
  await settled();
  return { browser, other, kept };
}

test("a page still loading keeps the new release waiting until it has all it needs", async () => {
  const { browser, other: loading, kept } = await installedBesideAnother();
  assert.equal(browser.registration.waiting?.state, "installed", "waiting for the page loading");
  loading.updates.loaded();
  await kept;
  assert.equal(browser.registration.active.state, "activated");
  assert.equal(browser.registration.waiting, null);
});

test("a page gone before it answered holds the release no longer; one that stays, until its time runs out", async () => {
  for (const gone of [true, false]) {
    const { browser, other: silent, kept } = await installedBesideAnother();
    if (gone) {
      silent.close();
    }
    // The worker looks for the page a few times.
    await passed(browser, 1000);
    assert.equal(browser.registration.waiting?.state, gone ? undefined : "installed",
      gone ? "taken over" : "waiting for the page's answer");
    // Its time runs out.
    await passed(browser, 10000);
    assert.equal(browser.registration.active.state, "activated");
    if (gone) {
      await kept;
    } else {
      assert.equal(browser.registration.waiting?.state, "installed", "still waiting");
      // The next load hands over to it, installing nothing again.
      silent.updates.loaded();
      await loaded(browser.open());
      assert.equal(browser.registration.waiting, null, "taken over at the next load");
      assert.equal(browser.installs, 2);
    }
  }
});

test("a release uploaded worker first is refused, and taken at the first load once it is whole", async () => {
  const { browser } = await visited();
  const active = browser.registration.active;
  browser.server["service-worker.js"] = NEW["service-worker.js"];
  await loaded(browser.open());
  assert.equal(browser.registration.active, active, "while uploading, the old release stays");
  assert.deepEqual([...browser.caches.keys()], [cacheOf("old")], "and nothing else is kept");
  Object.assign(browser.server, NEW);
  await loaded(browser.open());
  assert.notEqual(browser.registration.active, active, "once uploaded, the new release");
  assert.equal(browser.registration.active.state, "activated");
});

test("the last release's files stay until the release after takes over", async () => {
  const { browser } = await visited();
  Object.assign(browser.server, NEW);
  await loaded(browser.open());
  browser.pages.forEach((page) => page.close());
  // A page of the new release alone: a load the last release's worker
  // took may still be under way.
  await loaded(browser.open());
  assert.deepEqual([...browser.caches.keys()], [cacheOf("old"), cacheOf("new")]);
  Object.assign(browser.server, await release("next"));
  await loaded(browser.open());
  assert.deepEqual([...browser.caches.keys()], [cacheOf("new"), cacheOf("next")]);
});
