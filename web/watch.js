// Says that the page could not load when one of its scripts could not: a
// module missing, blocked, of the wrong type or that does not parse stops
// the whole page before it can say anything itself. A plain script, run
// before the modules; the page marks the body once its program runs.
"use strict";
(function watchTheLoad() {
  function failed() {
    if (document.body.dataset.phase !== undefined && document.body.dataset.phase !== "loading") {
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
    if (element === window || element instanceof HTMLScriptElement ||
        (element instanceof HTMLLinkElement && element.rel === "modulepreload")) {
      failed();
    }
  }, true);
  window.addEventListener("unhandledrejection", failed);
})();
