// The site's service worker: at install it caches every file of the site,
// and it serves them from there, so that after one visit the page works
// with no network. The cache is named after the content of every file
// (tools/make_site.py writes it, and the list of files, when it puts the
// site together), whatever the release's version, so a changed site served
// is cached anew at the next visit. The cache of the release before stays
// until the release after takes over, for a page that was still loading
// that release's files when this worker took over (the server no longer
// has them): a load its worker took may still be under way, unseen by
// this one (Firefox lists a page only once it runs).
// The page's files are named after their content too, so whichever cache
// or server answers, a page runs one release's files. The page's half of
// the hand-over is web/updates.js.
import { MESSAGES } from "./update_messages.js";

const CACHE_PREFIX = `mirokante ${self.registration.scope} `;
const CACHE = CACHE_PREFIX + "@RELEASE@";
// Relative to this worker, which stands at the top of the site, and how
// the SHA-256 of each begins where its name does not say so (the lists
// written in when the site is put together).
const FILES = ["@FILES@"];
const SUMS = ["@SUMS@"];
// A file named after its content: how its SHA-256 begins.
const NAMED_BY_CONTENT = /\.([0-9a-f]{12})\.[a-z]+$/;

const hex = (buffer) => [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, "0"))
  .join("");

// Every file of this release into its cache, each fetched from the server
// (not from the browser's HTTP cache, which may still hold the last
// release's) and kept only where its bytes are this release's: a host
// part way through an upload may serve the last release's index.html
// beside this worker, or nothing yet. A file that is not this release's
// fails the whole, and leaves no cache: a later load tries again.
async function keepRelease() {
  // This release's cache may be in use already (the release installed
  // again, under another address of its worker): a failed install leaves
  // it as it was.
  const existed = (await caches.keys()).includes(CACHE);
  try {
    const fetched = await Promise.all(FILES.map(async (name, index) => {
      const response = await fetch(new Request(name, { cache: "reload" }));
      const bytes = response.ok ? await response.clone().arrayBuffer() : null;
      const sum = name.match(NAMED_BY_CONTENT)?.[1] ?? SUMS[index];
      if (!bytes || sum.length < 12 ||
          !hex(await crypto.subtle.digest("SHA-256", bytes)).startsWith(sum)) {
        throw new Error(`${name} on the server is not this release's`);
      }
      return response;
    }));
    const cache = await caches.open(CACHE);
    await Promise.all(fetched.map((response, index) => cache.put(FILES[index], response)));
  } catch (error) {
    if (!existed) {
      await caches.delete(CACHE);
    }
    throw error;
  }
}

// Whether the release in use is whole: its cache holds every file its
// index.html names after their content. One that is not (kept by a worker
// that took the last release's index.html for its own) runs nothing, and
// this release takes over at once, as no page of it could load anyway.
async function inUseBroken() {
  const others = await otherCaches();
  if (others.length === 0) {
    return false;
  }
  const cacheName = others[others.length - 1];
  const page = await caches.match(new URL("index.html", self.registration.scope).href,
    { cacheName });
  if (!page) {
    return false;
  }
  const named = (await page.text()).match(/[\w./-]+\.[0-9a-f]{12}\.[a-z]+/g) ?? [];
  const kept = await Promise.all(named.map((name) => caches.match(new URL(name,
    self.registration.scope).href, { cacheName })));
  return kept.some((found) => !found);
}

self.addEventListener("install", (event) => {
  event.waitUntil(keepRelease().then(inUseBroken).then((broken) => broken && self.skipWaiting()));
});

// The caches of this site's other releases, oldest first.
async function otherCaches() {
  return (await caches.keys()).filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE);
}

// The pages asked whether they have all they need, by id: for each, what
// its answer settles (two pages asking to take over at once ask it twice,
// and its one answer settles both). One that does not answer within
// ANSWER_MS (a page whose scripts failed) keeps this release waiting; the
// next page to load asks again.
const asked = new Map();
const ANSWER_MS = 10000;
// A page that has gone meanwhile (loaded again, or closed) loads nothing
// more: looked for this often, it is taken to have all it needs.
const GONE_LOOKED_MS = 250;
function hasAllItNeeds(page) {
  return new Promise((resolve) => {
    const waiting = asked.get(page.id) ?? new Set();
    asked.set(page.id, waiting);
    let looking;
    const answer = (has) => {
      clearTimeout(timer);
      clearTimeout(looking);
      if (!waiting.delete(answer)) {
        return;
      }
      if (waiting.size === 0 && asked.get(page.id) === waiting) {
        asked.delete(page.id);
      }
      resolve(has);
    };
    const lookForIt = async () => {
      const there = await self.clients.get(page.id);
      if (!there) {
        answer(true);
      } else if (waiting.has(answer)) {
        looking = setTimeout(lookForIt, GONE_LOOKED_MS);
      }
    };
    const timer = setTimeout(() => answer(false), ANSWER_MS);
    looking = setTimeout(lookForIt, GONE_LOOKED_MS);
    waiting.add(answer);
    page.postMessage(MESSAGES.hasAllAsked);
  });
}

// A new release takes over from the last when a page asks it to, once that
// page and every other page of the site open has all it needs (page.js).
// Taking over any earlier, it could take a page still loading the last
// release's files, which the server no longer has: Chromium then asks the
// server for the files that page was waiting for, not this worker. (With
// no release before it, it takes over at once.) A page opened while the
// others answer is asked too.
async function takeOver(asker) {
  const answered = new Set([asker]);
  for (;;) {
    const pages = (await self.clients.matchAll({ type: "window", includeUncontrolled: true }))
      .filter((page) => !answered.has(page.id));
    if (pages.length === 0) {
      await self.skipWaiting();
      return;
    }
    pages.forEach((page) => answered.add(page.id));
    if (!(await Promise.all(pages.map(hasAllItNeeds))).every(Boolean)) {
      return;
    }
  }
}

self.addEventListener("message", (event) => {
  if (event.data === MESSAGES.takeOver) {
    event.waitUntil(takeOver(event.source?.id));
  } else if (event.data === MESSAGES.hasAll) {
    [...(asked.get(event.source?.id) ?? [])].forEach((answer) => answer(true));
  }
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    // Of the other releases' caches, the newest stays: the one this release
    // takes over from.
    const others = await otherCaches();
    await Promise.all(others.slice(0, -1).map((name) => caches.delete(name)));
    await self.clients.claim();
  })());
});

// Every file again, where the cache was emptied while this worker stayed
// (the browser's storage cleared, or pressed for room): once at a time.
let refilling = null;
const LISTED = new Set(FILES.map((name) => new URL(name, self.registration.scope).href));
function refill() {
  refilling ||= keepRelease()
    .catch(() => {})
    .finally(() => {
      refilling = null;
    });
  return refilling;
}

async function lastRelease(asked) {
  const others = await otherCaches();
  if (others.length === 0) {
    return undefined;
  }
  return caches.match(asked, { cacheName: others[others.length - 1], ignoreSearch: true });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) {
    return;
  }
  // The site's folder itself is its index.html, with or without a query.
  const folder = url.origin + url.pathname === self.registration.scope;
  const asked = folder ? new URL("index.html", self.registration.scope).href : request;
  const file = new URL(folder ? asked : request.url);
  file.search = "";
  // This release's file; else, for a file named after its content, the
  // release's before (a page that was still loading it when this worker
  // took over).
  // (Looked up by name: opening a cache that is gone would make it anew,
  // empty, and taken for a release's.)
  const kept = caches.match(asked, { cacheName: CACHE, ignoreSearch: true })
    .then((found) => found || (NAMED_BY_CONTENT.test(file.pathname) ? lastRelease(asked)
      : undefined));
  // Once more where the network failed the first time (a kept connection
  // the server had closed): a navigation that fails here is an error page.
  event.respondWith(kept.then((found) => found || fetch(request).catch(() => fetch(request))));
  // Told while the event is handled, as every browser allows: a listed
  // file missing from the cache starts the refill, which the worker stays
  // for.
  event.waitUntil(kept.then((found) => (found || !LISTED.has(file.href) ? null : refill()),
    () => null));
});
