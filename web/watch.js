// Says that the page could not load when one of its scripts could not: a
// module missing, blocked, of the wrong type or that does not parse stops
// the whole page before it can say anything itself. Held by the page, run
// before anything is asked for (tools/make_site.py puts it there: as a
// file of its own, it could fail or stall itself); the page marks the body
// once its program runs. A stylesheet that could not load leaves the page
// unusable even where the program runs: said whenever it is found. A load
// that has stalled is said too.
"use strict";
(function watchTheLoad() {
  const STALLED_MS = 20000;
  const STALLED = "読み込みに時間がかかっています。ネットワークが遅いか、つながっていないようです。" +
    "しばらく待つか、ページを再読み込みしてください。";
  // A page that a new release's worker took as it took over may have had
  // its files asked of the server rather than of a worker (Chromium does
  // so while the worker activates, Firefox for a load begun just before),
  // and the server may no longer have the last release's: rather than the
  // alert, a page a worker is in charge of loads again, from that worker,
  // at most once a minute (the time kept in its history entry).
  const AGAIN_AFTER_MS = 60000;
  let reloading = false;
  function loadedAgain() {
    if (reloading) {
      return true;
    }
    const last = history.state?.loadedAgainAt;
    if (!navigator.serviceWorker?.controller || (last && Date.now() - last < AGAIN_AFTER_MS)) {
      return false;
    }
    history.replaceState({ ...history.state, loadedAgainAt: Date.now() }, "");
    reloading = true;
    location.reload();
    return true;
  }
  function failed(always) {
    const phase = document.body?.dataset.phase;
    if (always !== true && phase !== undefined && phase !== "loading") {
      return;
    }
    if (loadedAgain()) {
      return;
    }
    const problem = document.getElementById("problem");
    const status = document.getElementById("status");
    if (problem && problem.hidden) {
      problem.hidden = false;
      if (status) {
        status.textContent = "";
      }
    }
  }
  // A script or module that cannot be fetched fires "error" at its element,
  // which does not bubble; one that does not parse, or throws, at the window.
  window.addEventListener("error", (event) => {
    const element = event.target;
    if (element instanceof HTMLLinkElement && element.rel === "stylesheet") {
      failed(true);
    } else if (element === window || element instanceof HTMLScriptElement ||
        (element instanceof HTMLLinkElement && element.rel === "modulepreload")) {
      failed();
    }
  }, true);
  window.addEventListener("unhandledrejection", failed);
  // A file that neither comes nor fails (a network that has stalled) would
  // leave the page loading for ever: after a while the bar says so, until
  // the page runs, or the file fails and the alert says that.
  setTimeout(() => {
    const phase = document.body?.dataset.phase;
    const unstyled = [...document.querySelectorAll('link[rel="stylesheet"]')]
      .some((link) => !link.sheet);
    const status = document.getElementById("status");
    const problem = document.getElementById("problem");
    if ((phase === undefined || phase === "loading" || unstyled) && status && problem &&
        problem.hidden) {
      status.textContent = STALLED;
    }
  }, STALLED_MS);
  // One refused for its type, where an engine says no error of it, has no
  // rules once all have loaded: the page's own always have.
  window.addEventListener("load", () => {
    for (const link of document.querySelectorAll('link[rel="stylesheet"]')) {
      if (!link.sheet || link.sheet.cssRules.length === 0) {
        failed(true);
      }
    }
  });
})();
