// The page: xterm.js at 80 columns and as many rows as fit (screen_size.js),
// the line discipline in front of the program, and the session's life
// (loading, running, ended, or failed to load), said in the bar below the
// terminal, with the text size the user chooses there.
// What the terminal's view shows is view.js's, what a screen reader is told
// spoken.js's. window.mirokante.terminal is the xterm Terminal (view.js
// adds waitedAt, the buffer's row where the program last waited for an
// answer, once what it wrote before is shown).
import { Terminal } from "./xterm/xterm.mjs";
import createMirokante from "./mirokante.js";
import { program as compiledProgram } from "./compile.js";
import { JAPANESE_CONSOLE, columnsOf, drawsNothing } from "./japanese_width.js";
import { createLineDiscipline } from "./line_discipline.js";
import { COLUMNS, createScreenSize, firstSize } from "./screen_size.js";
import { attachKeyboard } from "./keyboard.js";
import { createTeller, hideDrawingRows, spokenText } from "./spoken.js";
import { createView } from "./view.js";
import { createUpdates } from "./updates.js";

const FONT = '"Noto Sans Mono CJK JP", "Source Han Mono", "MS Gothic", "Osaka-Mono", monospace';
const TEXTS = {
  ended: "プログラムは終了しました。Enter キーかボタンで、もう一度始めます。",
  typedWhileFailed: "入力した内容はプログラムに届いていません。",
  input: "答えの入力欄。半角の数字を入力して Enter キーを押します。",
  tooMuchOutput: "出力が多いため読み上げません。行を一行ずつ移って読んでください。",
  textSize: (times) => `文字の大きさ ${times} 倍`,
  largest: (times) => `文字はいちばん大きい ${times} 倍です`,
  smallest: (times) => `文字はいちばん小さい ${times} 倍です`,
};
// xterm.js's own words for a screen reader, in the page's language.
Terminal.strings.promptLabel = TEXTS.input;
Terminal.strings.tooMuchOutput = TEXTS.tooMuchOutput;

const holder = document.getElementById("terminal");
const status = document.getElementById("status");
const problem = document.getElementById("problem");
const again = document.getElementById("again");
const tabHint = document.getElementById("tab-hint");
const spoken = document.getElementById("spoken");
const elsewhere = document.getElementById("elsewhere");
const larger = document.getElementById("larger");
const smaller = document.getElementById("smaller");
// The bar's texts for loading and for a failed load are the page's own.
const loadingText = status.textContent;
const failedText = problem.textContent;

// The start is split into tasks short enough not to hold up a key or a tap
// on a slow phone, the browser free between them: the modules run; the
// terminal made, and the program started; opened; fitted.
// (scheduler.yield, where there is one, goes on before other tasks waiting.)
function browserTurn() {
  if (globalThis.scheduler?.yield) {
    return globalThis.scheduler.yield();
  }
  return new Promise((resolve) => setTimeout(resolve, 0));
}
await browserTurn();

const opening = firstSize(holder, FONT);
const terminal = new Terminal({
  cols: COLUMNS,
  rows: opening.rows,
  fontSize: opening.fontSize,
  fontFamily: FONT,
  lineHeight: 1.0,
  convertEol: true,
  screenReaderMode: true,
  scrollback: 5000,
  allowProposedApi: true,
});
terminal.unicode.register(JAPANESE_CONSOLE);
terminal.unicode.activeVersion = JAPANESE_CONSOLE.version;
window.mirokante = { terminal };

// --- The bar below the terminal.

function say(text) {
  status.textContent = text;
}

function sayProblem(typedMeanwhile) {
  problem.textContent = failedText + (typedMeanwhile ? TEXTS.typedWhileFailed : "");
  problem.hidden = false;
  say("");
}

// --- The session.

const encoder = new TextEncoder();
// The session's state, made anew by start():
// - phase: "loading" until the program first waits for an answer, then
//   "running", then "ended", or "failed" when it could not be loaded;
// - input: what the program has not read yet, the chunks that the line
//   discipline handed on (whole lines, or the part of one that Ctrl+D
//   sends), which a read may split at its buffer's size; whether the input
//   has ended; and the read waiting for more;
// - typedAhead: what was typed while the program loaded;
// - decoder: the program's output, UTF-8 across its writes;
// - unspoken: what the program wrote since it last waited for an answer:
//   told to a screen reader, once, when it waits again (xterm.js's own
//   announcements, which read every * of a box or give up on a long
//   screen, are silenced).
function newSession(phase = "loading") {
  return {
    phase,
    input: { chunks: [], ended: false, wake: null },
    typedAhead: "",
    decoder: new TextDecoder(),
    unspoken: "",
  };
}
const session = newSession();
// Whether the page has asked for its files to be kept for offline use.
let keptAsked = false;

function deliver(text, end) {
  const input = session.input;
  if (text.length > 0) {
    input.chunks.push(encoder.encode(text));
  }
  input.ended ||= end;
  if (input.wake) {
    const wake = input.wake;
    input.wake = null;
    wake();
  }
}

const discipline = createLineDiscipline({
  write: (text) => terminal.write(text),
  deliver,
  columnsOf,
  drawsNothing,
  columns: COLUMNS,
  rowsBelow: () => terminal.rows - terminal.buffer.active.cursorY,
});

// The session's phase, on the body for the page's watcher and its style.
function enter(next) {
  session.phase = next;
  document.body.dataset.phase = next;
  tabHint.classList.toggle("unseen", next !== "running");
  // At the end the bar says how to start again in its place, on one line
  // where the hint's room would wrap it (a phone on its side keeps its rows).
  tabHint.hidden = next === "ended";
}

function shownByProgram(bytes) {
  const text = session.decoder.decode(bytes, { stream: true });
  discipline.shown(text);
  terminal.write(text);
  session.unspoken += text;
}

// What the program wrote since it last waited, told (spoken.js).
const teller = createTeller(spoken);
function speak(after = null) {
  const text = spokenText(session.unspoken);
  session.unspoken = "";
  teller.tell(text, after);
}

// Offline after one visit, where the browser allows a service worker (a
// page from https, or from this computer); elsewhere (plain http from
// another host) the page simply is not kept. A release served since the
// worker was last fetched is fetched once this page has all it needs, and
// taken over by the next load (updates.js).
const updates = "serviceWorker" in navigator && window.isSecureContext
  ? createUpdates(navigator.serviceWorker, (name, options) => fetch(name, options),
    (kind, bytes) => crypto.subtle.digest(kind, bytes))
  : null;

// The banner and the first question are out: what was typed while the
// program loaded is answered now, below them.
async function firstRead() {
  await laidOut;
  enter("running");
  updates?.loaded();
  if (!keptAsked) {
    // Not before: fetching the files for offline use would keep the first
    // screen waiting.
    keptAsked = true;
    setTimeout(keepForOffline, 0);
  }
  const ahead = session.typedAhead;
  session.typedAhead = "";
  discipline.typed(ahead);
}

async function read(capacity) {
  if (session.phase === "loading") {
    await firstRead();
  }
  const from = session.input;
  if (from.chunks.length === 0 && !from.ended) {
    speak();
    view.answered();
  }
  while (from.chunks.length === 0 && !from.ended) {
    await new Promise((resolve) => {
      from.wake = resolve;
    });
  }
  if (from.chunks.length === 0) {
    return new Uint8Array(0);
  }
  const chunk = from.chunks[0];
  if (chunk.length <= capacity) {
    from.chunks.shift();
    return chunk;
  }
  from.chunks[0] = chunk.subarray(capacity);
  return chunk.subarray(0, capacity);
}

function typed(data, pasted = false) {
  view.typed();
  if (session.phase === "running") {
    discipline.typed(data, pasted);
  } else if (session.phase === "loading") {
    session.typedAhead += data;
  } else if (session.phase === "ended") {
    if (data.includes("\r")) {
      start();
    }
  } else {
    sayProblem(true);
  }
}

// The end is told a moment after the program's last words: told together,
// Firefox was heard to say the end first.
function ended() {
  enter("ended");
  // (Unless a new session has begun meanwhile: each has its own input.)
  const ending = session.input;
  terminal.write("\x1b[?25l", () => speak(() => {
    if (session.input === ending && session.phase === "ended") {
      again.hidden = false;
      say(TEXTS.ended);
    }
  }));
}

// An instance of the program for a session, made at once from the compiled
// module (the glue would fetch and compile it anew each time).
function instantiate() {
  return compiledProgram.then((compiled) => createMirokante({
    instantiateWasm(imports, receive) {
      const instance = new WebAssembly.Instance(compiled, imports);
      receive(instance);
      return instance.exports;
    },
    mirokanteWrite: shownByProgram,
    mirokanteRead: read,
  }));
}

async function start() {
  const typedAhead = session.typedAhead;
  Object.assign(session, newSession(), { typedAhead });
  enter("loading");
  // Unless the watcher has found the page broken already (a stylesheet).
  if (problem.hidden) {
    say(loadingText);
  }
  discipline.reset();
  view.reset();
  again.hidden = true;
  terminal.reset();
  terminal.focus();
  let program;
  try {
    program = await instantiate();
  } catch (error) {
    enter("failed");
    sayProblem(session.typedAhead.length > 0);
    console.info("mirokante could not be loaded:", error);
    return;
  }
  say("");
  // main(0, NULL): no arguments, so the session itself.
  await program.ccall("main", "number", ["number", "number"], [0, 0], { async: true });
  // What the program wrote is on the screen before the page says it ended.
  terminal.write("", ended);
}

// window.mirokante.kept settles once this page's files are kept and a new
// release handed over to; an update that did not settle is said in the
// console, and the next visit asks again.
function keepForOffline() {
  window.mirokante.kept = updates?.kept().catch((error) => {
    console.info("the page is not kept for offline use:", error);
  });
}

// What the view shows, from the first session's first screen on.
const view = createView({ terminal, holder, notice: elsewhere,
  running: () => session.phase === "running" });

// The first session starts before the terminal opens, which waits for its
// first screen to be in the buffer, for a moment at most: so that it is
// drawn in the terminal's first frame rather than in the next, where the
// program is compiled by then or soon after. (A write's callback comes once
// what was written before it has been parsed, the program's own writes in
// the same turn.) Its first read waits for the terminal opened and fitted.
const FIRST_SCREEN_WAIT_MS = 15;
let layOut;
const laidOut = new Promise((resolve) => {
  layOut = resolve;
});
start();
await Promise.race([
  compiledProgram.then(() => new Promise((resolve) => terminal.write("", resolve)), () => {}),
  new Promise((resolve) => setTimeout(resolve, FIRST_SCREEN_WAIT_MS)),
]);

// xterm.js measures its cell by a canvas's font box where it can, which
// Firefox makes taller than Chromium and WebKit do (a phone on its side
// would lose its 21st row there); without one it measures an element whose
// line height page.css sets, alike in every engine.
const offscreenCanvas = window.OffscreenCanvas;
window.OffscreenCanvas = undefined;
try {
  terminal.open(holder);
} finally {
  window.OffscreenCanvas = offscreenCanvas;
}
// The rows a screen reader reads in browse mode, out of the terminal's
// element and its holder, whose mouse and click listeners would have each
// row called "clickable".
const accessibleRows = terminal.element.querySelector(".xterm-accessibility");
holder.after(accessibleRows);
hideDrawingRows(accessibleRows.querySelector(".xterm-accessibility-tree"));
// (The session's start asked for the focus before there was a field.)
terminal.focus();
// xterm.js puts the field that takes the keys, and an input method's
// window, at the cursor only as the cursor moves, which it did for the first
// screen before there was a field: it moves away and back once (saved, home,
// restored; no cell changes).
terminal.write("\x1b7\x1b[H");
terminal.write("\x1b8");

// A size button at its end stays where the focus can be (aria-disabled, not
// disabled, which would drop the focus to the page), and says so.
function showEnd(button, can) {
  button.setAttribute("aria-disabled", String(!can));
}

// After every fit: the buttons, and the view of what was written laid out
// anew (view.js).
function laidOutAnew() {
  showEnd(larger, size.canGrow());
  showEnd(smaller, size.canShrink());
  view.laidOut();
}
const size = createScreenSize({ terminal, holder, guess: opening.guess, changed: laidOutAnew });
view.sized(size);
attachKeyboard({ terminal, typed, running: () => session.phase === "running" });
terminal.textarea.setAttribute("aria-label", TEXTS.input);
// Out of the field, a reader in browse mode reads the terminal's rows.
terminal.textarea.addEventListener("blur", teller.forget);
// The way out of the field, told to whoever is in it.
terminal.textarea.setAttribute("aria-describedby", "tab-hint");
accessibleRows.querySelector(".live-region")?.setAttribute("aria-live", "off");
// Every answer is a number: phones offer their number keys first.
terminal.textarea.setAttribute("inputmode", "numeric");
holder.addEventListener("click", () => terminal.focus());
again.addEventListener("click", () => {
  if (session.phase === "ended") {
    start();
  }
});

// The text size: the terminal keeps the focus while a session runs.
// Pressed from the keyboard (a click of detail 0), the button keeps the
// focus, so that the next Space or Enter is the button's again. What was
// written stays in view (view.js); the size is told to a screen reader, or
// that it can go no further.
for (const [button, change, end] of [[larger, size.larger, TEXTS.largest],
  [smaller, size.smaller, TEXTS.smallest]]) {
  button.addEventListener("click", (event) => {
    const before = size.textSize();
    change();
    const after = size.textSize();
    spoken.textContent = after === before ? end(after) : TEXTS.textSize(after);
    if (session.phase === "running" && event.detail !== 0) {
      terminal.focus();
    }
  });
}
await browserTurn();
// The holder changes size with the window, a turned phone, browser zoom and
// the bar below.
new ResizeObserver(size.fitIfResized).observe(holder);
size.fit();
layOut();
