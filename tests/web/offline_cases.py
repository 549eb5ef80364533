"""The site kept for offline use: after one visit it works with the server
gone, from any address of its folder; two real builds deployed one after
the other each run whole, the newest by the third load; and a host where
no service worker may run is served all the same."""
import contextlib
import hashlib
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

from expected_screens import average_weight_steps, menu, obesity_steps, quit_text
from harness import wait_until

from browsers import CHROMIUM_ONLY, EVERY_ENGINE, chromium, is_chromium, plain_name, serve
from page_driver import SETTLE_SECONDS, START, differences, logged_problems, run_session, settles_at

KEPT = """
const done = arguments[arguments.length - 1];
if (!('serviceWorker' in navigator)) { done('no service workers'); }
else navigator.serviceWorker.ready.then(async (registration) => {
  const names = await caches.keys();
  done({scope: registration.scope, controlled: !!navigator.serviceWorker.controller, names});
});"""


def kept(driver):
    """Once the page's service worker controls it: its scope, and the names
    of the caches."""
    if not wait_until(lambda: driver.execute_script(
            "return !!(navigator.serviceWorker && navigator.serviceWorker.controller)"),
            SETTLE_SECONDS):
        return {"controlled": False, "scope": None, "names": []}
    return driver.execute_async_script(KEPT)


def hosted_in_a_folder(site, folder):
    """A copy of the site in `folder`/some/where/, as a user may host it."""
    copy = pathlib.Path(folder) / "some" / "where"
    shutil.copytree(site, copy)
    return copy


def check_offline(driver, site):
    """After one visit, with the server gone, a reload gives the whole
    program, from the folder the site is hosted in, asked for by its name,
    with a query, or as its index.html."""
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        hosted_in_a_folder(site.folder, folder)
        with serve(folder) as hosted:
            folder_url = hosted.url("some/where/")
            driver.get(folder_url)
            settles_at(driver, START)
            state = kept(driver)
            if (not isinstance(state, dict) or not state["controlled"]
                    or state["scope"] != folder_url):
                failures.append(f"after one visit the page is not kept: {state}")
        failures += [f"offline: {failure}" for failure in run_session(
            driver, folder_url, [("1", menu), *obesity_steps(170, 65), ("1", menu),
                                 ("0", quit_text)])]
        for address in ("?utm_source=x", "index.html", "index.html?utm_source=x"):
            failures += [f"offline, {address}: {failure}" for failure in run_session(
                driver, folder_url + address, [("0", quit_text)])]
    return failures


# Every cache of the page's origin emptied, as clearing the browser's
# storage does while the worker stays registered.
EMPTIED = """
const done = arguments[arguments.length - 1];
caches.keys().then((names) => Promise.all(names.map((name) => caches.delete(name))))
  .then(() => done(true), (error) => done(String(error)));"""
# How many files the page's cache holds.
CACHED = """
const done = arguments[arguments.length - 1];
caches.keys().then(async (names) => {
  let count = 0;
  for (const name of names) count += (await (await caches.open(name)).keys()).length;
  done(count);
}, () => done(0));"""


def check_refilled(driver, site):
    """With the cache emptied and the worker still registered, the next
    load with the server there fills it again: then the page works with
    the server gone."""
    failures = []
    with serve(site.folder) as hosted:
        url = hosted.url()
        driver.get(url)
        settles_at(driver, START)
        state = kept(driver)
        if not isinstance(state, dict) or not state["controlled"]:
            return [f"after one visit the page is not kept: {state}"]
        whole = driver.execute_async_script(CACHED)
        driver.execute_async_script(EMPTIED)
        driver.get(url)
        settles_at(driver, START)
        if not wait_until(lambda: driver.execute_async_script(CACHED) >= whole, SETTLE_SECONDS):
            failures.append(f"the emptied cache holds {driver.execute_async_script(CACHED)} "
                            f"files after a load, not {whole}")
    failures += [f"offline after the refill: {failure}" for failure in
                 run_session(driver, url, [("1", menu), ("0", quit_text)])]
    return failures


SOURCE = pathlib.Path(__file__).resolve().parent.parent.parent
MAKE_SITE = SOURCE / "tools" / "make_site.py"


def parts_of(site, parts):
    """The parts a site was made of, in the folder `parts`, as the tool that
    made it gives them back."""
    subprocess.run([sys.executable, str(MAKE_SITE), "--undo", "--site", str(site), "--parts",
                    str(parts)], check=True)


def built(parts, site):
    subprocess.run([sys.executable, str(MAKE_SITE), "--parts", str(parts),
                    "--site", str(site), "--worker", str(pathlib.Path(parts) / "service-worker.js")],
                   check=True)
    return {path.relative_to(site).as_posix() for path in pathlib.Path(site).rglob("*")
            if path.is_file()}


def two_releases(site, folder):
    """The site built again from its parts, and a next release of the same
    version built from them with another page script and another program (a
    custom section added to the WebAssembly): their folders and files."""
    folder = pathlib.Path(folder)
    parts_of(site, folder / "parts")
    first = built(folder / "parts", folder / "first")
    page = folder / "parts" / "page.js"
    page.write_text(page.read_text(encoding="utf-8") + '\nwindow.mirokanteRelease = "next";\n',
                    encoding="utf-8")
    name = b"mirokante-release"
    section = bytes([len(name)]) + name + b"next"
    program = folder / "parts" / "mirokante.wasm"
    program.write_bytes(program.read_bytes() + bytes([0, len(section)]) + section)
    second = built(folder / "parts", folder / "second")
    return (folder / "first", first), (folder / "second", second)


# Once the page has asked whether a release was served since its worker
# was fetched, and fetched it if so.
# null once it has; else, after a minute, where the page and its worker
# stood (a browser's update seen to hang, now and then, on a busy machine).
UPDATE_ASKED = """
const done = arguments[arguments.length - 1];
const late = new Promise((resolve) => setTimeout(resolve, 60000, "late"));
const kept = new Promise((resolve) => {
  // (In an array: a promise resolved with a promise would wait for it.)
  const wait = () => window.mirokante && window.mirokante.kept ? resolve([window.mirokante.kept])
                                                               : setTimeout(wait, 20);
  wait();
});
async function state() {
  const registration = await navigator.serviceWorker.getRegistration();
  return {phase: document.body.dataset.phase,
          asked: !!(window.mirokante && window.mirokante.kept),
          controlled: !!navigator.serviceWorker.controller,
          installing: registration?.installing?.state ?? null,
          waiting: registration?.waiting?.state ?? null,
          active: registration?.active?.state ?? null};
}
Promise.race([kept.then(([asked]) => Promise.race([asked.then(() => null, () => null), late])),
              late])
  .then(async (how) => done(how === null ? null : await state()));"""

LOADED = """
return performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname)
  .concat([new URL(document.querySelector('script[type=module]').src).pathname]);"""


def release_of(driver, releases):
    """Which of `releases` (name, files) the page's named-by-content files
    all come from, or what it loaded of each."""
    loaded = {path.lstrip("/") for path in driver.execute_script(LOADED)}
    loaded = {name for name in loaded if plain_name(name) != name}
    for name, files in releases:
        if loaded <= files:
            return name
    return f"a mix: {sorted(loaded)}"


def first_visit_kept(driver, served):
    """The first visit of `served`, kept in one cache and its update asked:
    what kept() says of it, and what failed, if anything."""
    driver.get(served.url())
    settles_at(driver, START)
    old = kept(driver)
    if not isinstance(old, dict) or len(old["names"]) != 1:
        return old, f"the first visit is not kept in one cache: {old}"
    stuck = driver.execute_async_script(UPDATE_ASKED)
    if stuck:
        return old, f"the first visit's update was not asked within a minute: {stuck}"
    return old, None


@contextlib.contextmanager
def first_of_two_served(driver, site):
    """Two releases of the site (two_releases), the first served and its
    first visit kept: the server, the releases (name, files), what kept()
    said of that visit and what failed of it, if anything."""
    with tempfile.TemporaryDirectory() as folder:
        (first, first_files), (second, second_files) = two_releases(site.folder, folder)
        releases = (("the first", first_files), ("the second", second_files))
        with serve(str(first)) as served:
            served.releases = (str(first), str(second))
            old, failure = first_visit_kept(driver, served)
            yield served, releases, old, failure


def check_update(driver, site):
    """Two real builds deployed one after the other, the second of the same
    version with another page script and another program: each of four
    loads after the change runs one release's files, the newest by the
    second at the latest, and the old cache stays beside the new one."""
    failures = []
    with first_of_two_served(driver, site) as (served, releases, old, failure):
        if failure:
            return [failure]
        (_, first_files), (_, second_files) = releases
        for changed in ("page.js", "mirokante.js", "mirokante.wasm"):
            if {name for name in first_files if plain_name(name) == changed} & second_files:
                failures.append(f"{changed} has one name in both releases")
        served.folder = served.releases[1]
        for load in range(1, 5):
            driver.get(served.url())
            failures += [f"load {load} after the change: {failure}"
                         for failure in differences(driver, START, "the start")]
            release = release_of(driver, releases)
            if release not in ("the first", "the second") or (
                    load >= 2 and release != "the second"):
                failures.append(f"load {load} after the change runs {release}")
            stuck = driver.execute_async_script(UPDATE_ASKED)
            if stuck:
                return failures + [f"load {load} after the change: its update was not asked "
                                   f"within a minute: {stuck}"]
        # The release before stays, for a load its worker took that may
        # still be under way, until the next release takes over.
        names = driver.execute_async_script(KEPT)["names"]
        if len(names) != 2 or old["names"][0] not in names:
            failures.append(f"caches after the change: {names} (before: {old['names']})")
    return failures


# In a page of the release kept before: the worker of the release served
# now, installed, left waiting, then asked to take over; null if it waited
# and then took over, else what it did.
HAND_OVER = """
const done = arguments[arguments.length - 1];
(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  await registration.update();
  const next = registration.installing || registration.waiting;
  if (!next) return "no worker of the release served now was installed";
  const reached = (states, ms) => new Promise((resolve) => {
    const timer = setTimeout(() => resolve(next.state), ms);
    const look = () => {
      if (states.includes(next.state)) {
        clearTimeout(timer);
        resolve(next.state);
      }
    };
    next.addEventListener("statechange", look);
    look();
  });
  const installed = await reached(["installed", "activating", "activated", "redundant"], 60000);
  if (installed !== "installed") return `installing, it went on to ${installed}`;
  const unasked = await reached(["activating", "activated", "redundant"], 2000);
  if (unasked !== "installed") return `installed, it went on to ${unasked} unasked`;
  next.postMessage("take over");
  const asked = await reached(["activated", "redundant"], 60000);
  return asked === "activated" ? null : `asked to take over, it is ${asked}`;
})().then(done, (error) => done(String(error)));"""


def check_hand_over(driver, site):
    """A new release's worker, its files kept, waits until a page that has
    all it needs asks it to take over: taking over by itself, it could take
    a page still loading the last release's files, which neither the server
    nor, once it takes over, any cache has (a page that then never ran was
    seen once in some twenty updates)."""
    with tempfile.TemporaryDirectory() as folder:
        (first, _), (second, _) = two_releases(site.folder, folder)
        with serve(str(first)) as served:
            _, failure = first_visit_kept(driver, served)
            if failure:
                return [failure]
            served.folder = str(second)
            handed = driver.execute_async_script(HAND_OVER)
            return [f"the next release's worker: {handed}"] if handed else []


# Two pages of the site in frames of the page kept, reloaded `arguments[0]`
# s apart; once both have started (or said they could not load), or 30 s
# have passed, and their updates have settled (waited for `arguments[1]`
# ms at most): for each, whether it shows the alert, its phase, and the
# paths of what it loaded; and whether the updates are stuck: waited for
# `arguments[2]` ms or more, and a worker still installing then (or the
# registration not even said within 2 s).
RACED = """
const [apart, patience, stuckMs] = arguments;
const done = arguments[arguments.length - 1];
const frames = [...document.querySelectorAll('iframe.raced')];
for (const frame of frames) frame.contentWindow.before = true;
frames[0].contentWindow.location.reload();
setTimeout(() => frames[1].contentWindow.location.reload(), apart * 1000);
const started = Date.now();
const stateOf = (frame) => {
  const page = frame.contentWindow, doc = frame.contentDocument;
  const problem = doc && doc.getElementById('problem');
  const module = doc && doc.querySelector('script[type=module][src*="page"]');
  return {anew: !page.before, phase: doc && doc.body ? doc.body.dataset.phase || null : null,
          alert: !!problem && !problem.hidden,
          again: !!page.history.state && page.history.state.loadedAgainAt >= started,
          loaded: page.performance.getEntriesByType('resource')
            .map((entry) => new URL(entry.name).pathname)
            .concat(module ? [new URL(module.src).pathname] : [])};
};
// Then each page's update asked and settled, so that the next round's
// release is not served while one is still being installed.
const updated = (frame) => {
  const kept = frame.contentWindow.mirokante && frame.contentWindow.mirokante.kept;
  return kept ? Promise.race([kept.catch(() => null), new Promise((r) => setTimeout(r, patience))])
              : Promise.resolve();
};
const look = () => {
  const states = frames.map(stateOf);
  const settled = states.every((state) => state.anew && (state.alert || state.phase === 'running'));
  if (settled || Date.now() - started > 30000) {
    const waited = () => frames.every((frame) => frame.contentWindow.mirokante &&
                                                frame.contentWindow.mirokante.kept);
    const asked = new Promise((resolve) => {
      const wait = () => (waited() || Date.now() - started > 30000 ? resolve() : setTimeout(wait, 20));
      wait();
    });
    const installing = () => Promise.race([
      navigator.serviceWorker.getRegistration().then((registration) => !!registration?.installing),
      new Promise((resolve) => setTimeout(() => resolve(true), 2000))]);
    asked.then(() => {
      const updating = Date.now();
      return Promise.all(frames.map(updated))
        .then(() => (Date.now() - updating >= stuckMs ? installing() : false))
        .then((stuck) => done({states, stuck}));
    });
  } else setTimeout(look, 50);
};
setTimeout(look, apart * 1000 + 50);"""

# Two frames of the page, each a page of the site; once both run (a frame
# reloaded before its first page has come would reload a blank one).
FRAMED = """
const done = arguments[arguments.length - 1];
const frames = [];
for (let i = 0; i < 2; i++) {
  const frame = document.createElement('iframe');
  frame.className = 'raced';
  // Side by side, each in view: a frame hidden or covered may be held back.
  frame.style.cssText = `position: fixed; left: ${i * 50}vw; top: 0; width: 50vw; height: 60vh;
                         z-index: 9; border: 0`;
  frame.src = 'index.html';
  document.body.append(frame);
  frames.push(frame);
}
const started = Date.now();
const running = (frame) => frame.contentDocument && frame.contentDocument.body &&
  frame.contentDocument.body.dataset.phase === 'running';
const wait = () => (frames.every(running) || Date.now() - started > 30000 ? done(frames.every(running))
                                                                         : setTimeout(wait, 50));
wait();"""
RACE_ROUNDS = 20
# How long a round waits for its pages' updates to settle: as long as the
# page itself waits (UPDATE_SETTLES_MS of web/page.js), until a round's
# updates are stuck (waited for far longer than they take, a second or
# two, and a worker still installing), and from then on not at all: WebKit
# was seen to leave every later update of its session pending too, each
# page giving up after its minute, which only made the case take twenty
# minutes. (Not waiting for an update that does go on has the next
# release's files asked of the server by the last one's worker.)
UPDATE_PATIENCE_MS = 60000
STUCK_MS = 20000


def check_update_race(driver, site):
    """Loads racing the hand-over to a new release, round after round: the
    release served swapped, a page of the site reloaded, a second one 0 to
    0.15 s after it; each runs one release's files whole, never the alert
    of a load that failed, and no file named after its content is asked
    of the server in vain but by a page that then loaded again. (A new
    worker taking over a page still loading the last release's files,
    whose cache it then deleted, showed the alert in WebKit; in Chromium,
    a page still loading them, or taken by the worker as it activated, had
    them asked of the server.)"""
    failures = []
    with first_of_two_served(driver, site) as (served, releases, _, failure):
        if failure:
            return [failure]
        if not driver.execute_async_script(FRAMED):
            return ["the two pages in frames did not start within 30 s"]
        patience = UPDATE_PATIENCE_MS
        for round_ in range(RACE_ROUNDS):
            served.folder = served.releases[(round_ + 1) % 2]
            apart = 0.15 * round_ / (RACE_ROUNDS - 1)
            before = len(served.not_found)
            raced = driver.execute_async_script(RACED, apart, patience, STUCK_MS)
            states = raced["states"]
            # Which way the round went, said whether it passes or not.
            print(f"round {round_ + 1}, {apart:.2f} s apart: "
                  f"{'updates waited for' if patience else 'updates stuck, not waited for'}"
                  f"{', a page loaded again' if any(s['again'] for s in states) else ''}",
                  flush=True)
            if raced["stuck"]:
                patience = 0
            # Files asked of the server in vain by a page that then loaded
            # again (the watcher's answer to a worker still activating).
            if any(state["again"] for state in states):
                del served.not_found[before:]
            for which, state in enumerate(states):
                where = f"round {round_ + 1}, {apart:.2f} s apart, page {which + 1}"
                if state["alert"] or state["phase"] != "running":
                    failures.append(f"{where}: {'the alert' if state['alert'] else 'phase'} "
                                    f"{state['phase']!r}")
                loaded = {path.lstrip("/") for path in state["loaded"]}
                loaded = {name for name in loaded if plain_name(name) != name}
                if not any(loaded <= files for _, files in releases):
                    failures.append(f"{where}: a mix of releases: {sorted(loaded)}")
        named = [path for path in served.not_found
                 if plain_name(path.rsplit("/", 1)[-1]) != path.rsplit("/", 1)[-1]]
        if named:
            failures.append(f"files named after their content not found: {named}")
    return failures


SOON_ROUNDS = 6
SOON_LOADS = 4
# How long after a load starts the visitor loads the page again, at the
# soonest (the first load once the release served has taken over).
SOON_SECONDS = 0.5

# Null once the worker in charge of the page's registration is the one
# registered under the address `arguments[0]` names (the served worker's
# content), within `arguments[1]` ms; else the addresses it holds.
FETCHED_AS = """
const [name, ms] = arguments;
const done = arguments[arguments.length - 1];
const started = Date.now();
const look = async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  const urls = [registration?.installing, registration?.waiting, registration?.active]
    .filter(Boolean).map((worker) => worker.scriptURL);
  if (registration?.active?.scriptURL.endsWith(name)) done(null);
  else if (Date.now() - started > ms) done(urls);
  else setTimeout(look, 50);
};
look();"""


def check_taken_soon(driver, site):
    """A visitor who loads the page again soon after each load: a release
    served since the last is fetched by the first load (its worker
    registered under its content's address, which has every engine fetch
    it at once), takes over, and runs from the next load on, round after
    round, each load running one release whole. (Firefox holds a page's
    registration.update() back by a second: loads half a second apart ran
    the last release every time, until one was left open that long.)"""
    failures = []
    with first_of_two_served(driver, site) as (served, releases, _, failure):
        if failure:
            return [failure]
        for round_ in range(SOON_ROUNDS):
            served.folder = served.releases[(round_ + 1) % 2]
            wanted, _ = releases[(round_ + 1) % 2]
            worker = (pathlib.Path(served.folder) / "service-worker.js").read_bytes()
            address = f"service-worker.js?release={hashlib.sha256(worker).hexdigest()[:12]}"
            fetched_at = None
            for load in range(1, SOON_LOADS + 1):
                where = f"round {round_ + 1}, load {load}"
                started = time.monotonic()
                driver.get(served.url())
                failures += [f"{where}: {failure}"
                             for failure in differences(driver, START, "the start")]
                release = release_of(driver, releases)
                if release.startswith("a mix") or (
                        fetched_at is not None and load > fetched_at and release != wanted):
                    failures.append(f"{where} runs {release}, {wanted} served")
                if fetched_at is None:
                    held = driver.execute_async_script(FETCHED_AS, address, 20000)
                    if held is not None:
                        return failures + [f"{where}: the release served, fetched as {address}, "
                                           f"did not take over within 20 s: {held}"]
                    fetched_at = load
                time.sleep(max(0.0, started + SOON_SECONDS - time.monotonic()))
            stuck = driver.execute_async_script(UPDATE_ASKED)
            if stuck:
                return failures + [f"round {round_ + 1}: the last load's update was not asked "
                                   f"within a minute: {stuck}"]
    return failures


def uploaded_part_way(first, second, folder, worker, page, named):
    """A host part way through uploading the release in `second` over the
    one in `first`: the first's files, with the second's worker, its
    index.html and its files named after their content as asked."""
    folder = pathlib.Path(folder)
    shutil.copytree(first, folder)
    second = pathlib.Path(second)
    for path in second.rglob("*"):
        name = path.relative_to(second).as_posix()
        wanted = (worker and name == "service-worker.js") or (page and name == "index.html") or (
            named and plain_name(name) != name)
        if path.is_file() and wanted:
            (folder / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(path, folder / name)
    return str(folder)


# (worker, index.html, the files named after their content) of the next
# release on the server while its upload goes on, by order of upload.
UPLOADS = {"the worker first": (True, False, True), "index.html first": (False, True, False),
           "the files named after their content last": (True, True, False)}


def check_upload_orders(driver, site):
    """A next release uploaded in any order: a load while the upload goes
    on runs the last release whole, never the alert; once it has ended,
    the new one by the second load at the latest, and so on every later
    load, also with the browser's HTTP cache cleared in Chromium. (A
    worker uploaded before its index.html once kept the last release's
    index.html as its own: every later visit then ran the last release,
    and the alert once the HTTP cache was gone.)"""
    failures = []
    for order, (worker, page, named) in UPLOADS.items():
        with first_of_two_served(driver, site) as (served, releases, _, failure):
            if failure:
                return failures + [f"{order}: {failure}"]
            with tempfile.TemporaryDirectory() as folder:
                part_way = uploaded_part_way(*served.releases, pathlib.Path(folder) / "site",
                                             worker, page, named)
                loads = ["while uploading"] * 2 + ["uploaded"] * 2 + [
                    "uploaded, the HTTP cache cleared"]
                for load, when in enumerate(loads):
                    where = f"{order}, load {load + 1} ({when})"
                    served.folder = part_way if when == "while uploading" else served.releases[1]
                    if "cleared" in when and is_chromium(driver):
                        driver.execute_cdp_cmd("Network.clearBrowserCache", {})
                    driver.get(served.url())
                    failures += [f"{where}: {failure}"
                                 for failure in differences(driver, START, "the start")]
                    release = release_of(driver, releases)
                    wanted = ("the first" if when == "while uploading" else
                              ("the first", "the second") if load == 2 else "the second")
                    if release not in wanted:
                        failures.append(f"{where} runs {release}")
                    stuck = driver.execute_async_script(UPDATE_ASKED)
                    if stuck:
                        failures.append(f"{where}: its update was not asked within a minute: "
                                        f"{stuck}")
                        break
    return failures


def check_not_kept(driver, site):
    """Plain http from another host has no service worker: the page works
    all the same, and is simply not kept. (Chromium only: the other host is
    a name its resolver is told to map to this machine.)"""
    elsewhere = chromium("--host-resolver-rules=MAP mirokante.invalid 127.0.0.1")
    try:
        port = site.port
        there = f"http://mirokante.invalid:{port}/index.html"
        failures = run_session(elsewhere, there, [("1", menu), *average_weight_steps(170),
                                                  ("1", menu), ("0", quit_text)])
        state = elsewhere.execute_script(
            "return {secure: window.isSecureContext, workers: 'serviceWorker' in navigator}")
        if state["secure"] or state["workers"]:
            failures.append(f"the other host was taken as secure: {state}")
        failures += logged_problems(elsewhere)
    finally:
        elsewhere.quit()
    return failures


# Chromium only: the other host is a name its resolver is told to map to
# this machine.
CASES = {"offline": (check_offline, EVERY_ENGINE), "update": (check_update, EVERY_ENGINE),
         "update_race": (check_update_race, EVERY_ENGINE),
         "hand_over": (check_hand_over, EVERY_ENGINE),
         "refilled": (check_refilled, EVERY_ENGINE),
         "upload_orders": (check_upload_orders, EVERY_ENGINE),
         "taken_soon": (check_taken_soon, EVERY_ENGINE),
         "not_kept": (check_not_kept, CHROMIUM_ONLY)}
