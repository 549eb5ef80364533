// Says that the page could not load when one of its scripts could not: a
// module missing, blocked, of the wrong type or that does not parse stops
// the whole page before it can say anything itself. A plain script, run
// before the modules; the page marks the body once its program runs. A
// stylesheet that could not load leaves the page unusable even where the
// program runs: said whenever it is found.
"use strict";
(function watchTheLoad() {
  function failed(always) {
    const phase = document.body.dataset.phase;
    if (always !== true && phase !== undefined && phase !== "loading") {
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
  // One that failed before this script ran (missing, or refused for its
  // type) has no rules once all have loaded: the page's own always have.
  window.addEventListener("load", () => {
    for (const link of document.querySelectorAll('link[rel="stylesheet"]')) {
      if (!link.sheet || link.sheet.cssRules.length === 0) {
        failed(true);
      }
    }
  });
})();
