// The page's half of the move from one release to the next: the worker
// registered, a release served since fetched at once, this page's answer
// when a new release's worker asks whether it has all it needs, and that
// worker asked to take over (service-worker.js holds the other half).
import { MESSAGES } from "./update_messages.js";

export const WORKER = "service-worker.js";
// An update that does not settle (WebKit's was seen to stay "installing"
// for the whole browser session) is given up for this visit; the next
// visit asks again.
export const UPDATE_SETTLES_MS = 60000;

function settledWithin(ms, promise) {
  let timer;
  return Promise.race([promise, new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`the update did not settle within ${ms / 1000} s`)),
      ms);
  })]).finally(() => clearTimeout(timer));
}

const hex = (buffer) => [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, "0"))
  .join("");

// The worker served now, as registered: named after its content. A worker
// of another content is registered under another name, which makes every
// browser fetch and install it at once (Firefox holds a page's update()
// back by a second, so that a visitor reloading sooner never got a new
// release); the same content keeps its name, and installs nothing. Offline,
// the registration stays as it is (null).
async function servedWorker(fetchFile, digest) {
  try {
    const response = await fetchFile(WORKER, { cache: "no-store" });
    if (!response.ok) {
      return null;
    }
    const sum = hex(await digest("SHA-256", await response.arrayBuffer())).slice(0, 12);
    return `${WORKER}?release=${sum}`;
  } catch {
    return null;
  }
}

// Once a new worker of `registration` has taken over, or has failed to
// install; at once where there is none. Installed, it is asked to take
// over, which it does once every page of the site open has all it needs.
function handedOver(registration) {
  const next = registration.installing || registration.waiting;
  if (!next) {
    return Promise.resolve();
  }
  return new Promise((resolve) => {
    const follow = () => {
      if (next.state === "installed") {
        next.postMessage(MESSAGES.takeOver);
      } else if (next.state === "activated" || next.state === "redundant") {
        next.removeEventListener("statechange", follow);
        resolve();
      }
    };
    next.addEventListener("statechange", follow);
    follow();
  });
}

// The page's half, in `container` (navigator.serviceWorker), fetching
// with `fetchFile` and hashing with `digest` (crypto.subtle's): answers
// "has all?" once loaded() is called, from the first time the page has
// all it needs; kept() then has the release served registered, and a new
// one handed over to, and settles once that is done, within
// UPDATE_SETTLES_MS.
export function createUpdates(container, fetchFile, digest) {
  let loaded;
  const whole = new Promise((resolve) => {
    loaded = resolve;
  });
  container.addEventListener("message", (event) => {
    if (event.data === MESSAGES.hasAllAsked) {
      whole.then(() => event.source?.postMessage(MESSAGES.hasAll));
    }
  });
  container.startMessages();
  async function update() {
    const served = await servedWorker(fetchFile, digest);
    const registration = served ? await container.register(served)
      : await container.getRegistration();
    if (registration) {
      await handedOver(registration);
    }
  }
  // The whole of it bounded, the registering too: WebKit was also seen to
  // leave register() pending, in two frames loading at once.
  const kept = () => settledWithin(UPDATE_SETTLES_MS, update());
  return { loaded, kept };
}
