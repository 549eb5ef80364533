// The page: xterm.js at 80 columns sized to the window, the line discipline
// in front of the program, and the session's life (loading, running, ended,
// or failed to load), said in the bar below the terminal.
// window.mirokante.terminal is the xterm Terminal.
import { Terminal } from "./xterm/xterm.mjs";
import { FitAddon } from "./xterm/addon-fit.mjs";
import createMirokante from "./mirokante.js";
import { JAPANESE_CONSOLE, columnsOf } from "./japanese_width.js";
import { createLineDiscipline } from "./line_discipline.js";

const COLUMNS = 80;
const FONT = '"Noto Sans Mono CJK JP", "Source Han Mono", "MS Gothic", "Osaka-Mono", monospace';
const SMALLEST_FONT = 4;
const FEWEST_ROWS = 2;
const TEXTS = {
  loading: "プログラムを読み込んでいます…",
  ended: "プログラムは終了しました。Enter キーかボタンで、もう一度始めます。",
  failed: "プログラムを読み込めませんでした。ネットワークの接続を確かめて、ページを再読み込みしてください。",
  typedWhileFailed: "入力した内容はプログラムに届いていません。",
  input: "答えの入力欄。半角の数字を入力して Enter キーを押します。",
};

const holder = document.getElementById("terminal");
const status = document.getElementById("status");
const problem = document.getElementById("problem");
const again = document.getElementById("again");

// --- Sizing: 80 columns across the holder's width, as many rows as fit
// its height, both from the cells as drawn.

// A cell of the font at 100 px, as a canvas draws it: a first guess, made
// before the terminal exists, so that it opens at about its size.
function cellAt100() {
  const context = document.createElement("canvas").getContext("2d");
  context.font = `100px ${FONT}`;
  const metrics = context.measureText("W");
  const height = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
  return { width: metrics.width / 100, height: (height || 120) / 100 };
}

// The width the terminal may take: the fit addon keeps room for the
// scroll bar beside the 80 columns.
const SCROLL_BAR = 14;

function fontSizeFor(width, cell) {
  const size = Math.floor(((width - SCROLL_BAR) / COLUMNS / cell.width) * 10) / 10;
  return Math.max(SMALLEST_FONT, size);
}

const guessedCell = cellAt100();
const firstFontSize = fontSizeFor(holder.clientWidth, guessedCell);
const firstRows = Math.max(
  FEWEST_ROWS,
  Math.floor(holder.clientHeight / Math.ceil(firstFontSize * guessedCell.height)));

const terminal = new Terminal({
  cols: COLUMNS,
  rows: firstRows,
  fontSize: firstFontSize,
  fontFamily: FONT,
  lineHeight: 1.0,
  convertEol: true,
  screenReaderMode: true,
  scrollback: 5000,
  allowProposedApi: true,
});
const fitAddon = new FitAddon();
terminal.loadAddon(fitAddon);
terminal.unicode.register(JAPANESE_CONSOLE);
terminal.unicode.activeVersion = JAPANESE_CONSOLE.version;
window.mirokante = { terminal };

// The font as large as lets 80 cells fit, then the rows that fit, both as
// the renderer measures its cells.
function fit() {
  const width = holder.clientWidth;
  if (width === 0 || !terminal.element) {
    return;
  }
  let fontSize = fontSizeFor(width, guessedCell);
  let proposed;
  for (;;) {
    if (terminal.options.fontSize !== fontSize) {
      terminal.options.fontSize = fontSize;
    }
    proposed = fitAddon.proposeDimensions();
    if (!proposed || proposed.cols >= COLUMNS || fontSize <= SMALLEST_FONT) {
      break;
    }
    fontSize = Math.max(SMALLEST_FONT, Math.round((fontSize - 0.5) * 10) / 10);
  }
  const rows = Math.max(FEWEST_ROWS, proposed ? proposed.rows : terminal.rows);
  if (rows !== terminal.rows || terminal.cols !== COLUMNS) {
    terminal.resize(COLUMNS, rows);
  }
}

// Once the layout has settled: a turned phone first lays the page out at
// its new width while the old terminal still stands in it.
let fitPending = false;
function fitSoon() {
  if (!fitPending) {
    fitPending = true;
    requestAnimationFrame(() => {
      fitPending = false;
      fit();
    });
  }
}

// --- The bar below the terminal.

function say(text) {
  status.textContent = text;
}

function sayProblem(typedMeanwhile) {
  problem.textContent = TEXTS.failed + (typedMeanwhile ? TEXTS.typedWhileFailed : "");
  problem.hidden = false;
  say("");
}

// --- The session.

// What the program has not read yet: chunks of whole lines, and whether the
// input has ended.
let input = { chunks: [], ended: false, wake: null };
// "loading" until the program first waits for an answer, then "running",
// then "ended", or "failed" when it could not be loaded.
let phase = "loading";
let typedAhead = "";
let gridAsked = false;
const encoder = new TextEncoder();
let decoder = new TextDecoder();

function deliver(text, end) {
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
  columns: COLUMNS,
});

function shownByProgram(bytes) {
  const text = decoder.decode(bytes, { stream: true });
  discipline.shown(text);
  terminal.write(text);
}

async function read(capacity) {
  if (phase === "loading") {
    // The banner and the first question are out: what was typed while the
    // program loaded is answered now, below them.
    phase = "running";
    if (!gridAsked) {
      // Not before: loading the renderer, or the files for offline use,
      // would keep the first screen waiting.
      gridAsked = true;
      setTimeout(drawOnTheGrid, 0);
      setTimeout(keepForOffline, 0);
    }
    const ahead = typedAhead;
    typedAhead = "";
    discipline.typed(ahead);
  }
  const from = input;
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

function typed(data) {
  if (phase === "running") {
    discipline.typed(data);
  } else if (phase === "loading") {
    typedAhead += data;
  } else if (phase === "ended") {
    if (data.includes("\r")) {
      start();
    }
  } else {
    sayProblem(true);
  }
}

// Asked for at once (the page preloads it), and kept for every later session.
const wasmBinary = fetch(new URL("mirokante.wasm", import.meta.url)).then((got) => {
  if (!got.ok) {
    throw new Error(`mirokante.wasm: ${got.status}`);
  }
  return got.arrayBuffer();
});

function ended() {
  phase = "ended";
  terminal.write("\x1b[?25l", () => {
    again.hidden = false;
    say(TEXTS.ended);
  });
}

function instantiate() {
  return wasmBinary.then((binary) => createMirokante({
    wasmBinary: binary,
    mirokanteWrite: shownByProgram,
    mirokanteRead: read,
  }));
}

// The first session's program is compiled while the terminal opens.
let nextProgram = instantiate();

async function start() {
  phase = "loading";
  input = { chunks: [], ended: false, wake: null };
  decoder = new TextDecoder();
  discipline.reset();
  again.hidden = true;
  terminal.reset();
  terminal.focus();
  let program;
  try {
    program = await (nextProgram || instantiate());
  } catch (error) {
    phase = "failed";
    sayProblem(typedAhead.length > 0);
    console.info("mirokante could not be loaded:", error);
    return;
  } finally {
    nextProgram = null;
  }
  say("");
  // main(0, NULL): no arguments, so the session itself.
  await program.ccall("main", "number", ["number", "number"], [0, 0], { async: true });
  // What the program wrote is on the screen before the page says it ended.
  terminal.write("", ended);
}

// --- Keys the terminal does not take.

function keyForThePage(event) {
  if (event.type !== "keydown") {
    return false;
  }
  // Copy as a desktop terminal does: with text selected, Ctrl+C (Cmd+C)
  // is the browser's copy, which the terminal answers with the selection.
  const command = event.ctrlKey || event.metaKey;
  if (command && event.key.toLowerCase() === "c") {
    return terminal.hasSelection();
  }
  // Ctrl+V (Cmd+V) is the browser's paste, which the terminal takes as typed
  // text, rather than a control character to drop.
  if (command && event.key.toLowerCase() === "v") {
    return true;
  }
  // After the end, Tab moves the focus on to the button, as on any page;
  // while the program runs, the terminal keeps it (Shift+Tab is a key like
  // any other, and puts nothing into the line).
  return event.key === "Tab" && phase !== "running";
}

// The WebGL renderer draws every cell on its grid; where WebGL is missing
// or lost, the terminal keeps drawing with the DOM.
async function drawOnTheGrid() {
  try {
    const { WebglAddon } = await import("./xterm/addon-webgl.mjs");
    const webgl = new WebglAddon();
    webgl.onContextLoss(() => {
      webgl.dispose();
      fitSoon();
    });
    terminal.loadAddon(webgl);
  } catch (error) {
    console.info("drawing without WebGL:", error);
  }
  fit();
}

// Text inserted with no key pressed (dictation, a character picker, some
// phone keyboards): the terminal takes it only without screen-reader mode,
// so the page hands it on itself. Text that came with a key press is the
// terminal's, and an input method's composition too.
function takeInsertedText(textarea) {
  let keyDownSinceInput = false;
  textarea.addEventListener("keydown", () => {
    keyDownSinceInput = true;
  }, true);
  textarea.addEventListener("input", (event) => {
    const byKey = keyDownSinceInput;
    keyDownSinceInput = false;
    if (!byKey && event.inputType === "insertText" && event.data && !event.isComposing) {
      typed(event.data);
      textarea.value = "";
    }
  });
}

// Offline after one visit, where the browser allows a service worker (a
// page from https, or from this computer); elsewhere (plain http from
// another host) the page simply is not kept.
function keepForOffline() {
  if ("serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker.register("service-worker.js").catch((error) => {
      console.info("the page is not kept for offline use:", error);
    });
  }
}

terminal.attachCustomKeyEventHandler((event) => !keyForThePage(event));
terminal.open(holder);
takeInsertedText(terminal.textarea);
terminal.textarea.setAttribute("aria-label", TEXTS.input);
// Every answer is a number: phones offer their number keys first.
terminal.textarea.setAttribute("inputmode", "numeric");
holder.addEventListener("click", () => terminal.focus());
again.addEventListener("click", () => {
  if (phase === "ended") {
    start();
  }
});
terminal.onData(typed);
// The holder changes size with the window, a turned phone and the bar below.
new ResizeObserver(fitSoon).observe(holder);
say(TEXTS.loading);
start();
