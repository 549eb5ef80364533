// The words the page and its service worker say to each other about a new
// release (updates.js and service-worker.js both bundle this file).
export const MESSAGES = Object.freeze({
  // Page to the new release's worker: it may take over.
  takeOver: "take over",
  // Worker to a page, and the page's answer once it has all it needs.
  hasAllAsked: "has all?",
  hasAll: "has all",
});
