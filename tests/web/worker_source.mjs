// The service worker's script as the site has it, for tests in Node.js:
// its one import (the message names it shares with the page) written in
// as esbuild bundles it, and its lists filled in for a release of `files`
// ({ name: text }) as tools/make_site.py fills them.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

const read = (name) => readFileSync(new URL(`../../web/${name}`, import.meta.url), "utf8");
const IMPORT = 'import { MESSAGES } from "./update_messages.js";\n';
const WORKER = read("service-worker.js");
assert.ok(WORKER.includes(IMPORT), "the worker imports its messages so");
export const SOURCE = WORKER.replace(IMPORT, read("update_messages.js").replace("export const",
  "const"));

export const sha256 = async (text) => Buffer.from(await crypto.subtle.digest("SHA-256",
  new TextEncoder().encode(text))).toString("hex");

export async function workerOf(files, release) {
  const names = Object.keys(files);
  // As tools/make_site.py lists them: none where the name says it.
  const sums = await Promise.all(names.map(async (name) => (/\.[0-9a-f]{12}\.js$/.test(name) ? ""
    : (await sha256(files[name])).slice(0, 12))));
  return SOURCE.replace('"@RELEASE@"', JSON.stringify(release))
    .replace('["@FILES@"]', JSON.stringify(names)).replace('["@SUMS@"]', JSON.stringify(sums));
}

// A release's page and script, the script named after its content.
export async function releaseOf(script) {
  const name = `page.${(await sha256(script)).slice(0, 12)}.js`;
  return { "index.html": `<script src="${name}">`, [name]: script };
}
