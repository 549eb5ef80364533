// The page's terminal: xterm.js at 80 columns, a line discipline like a
// terminal's in front of the program, and a new session whenever the last
// one has ended. window.mirokante.terminal is the xterm Terminal.
import { Terminal } from "./xterm/xterm.mjs";
import createMirokante from "./mirokante.js";

const COLUMNS = 80;
const FONT = '"Noto Sans Mono CJK JP", "Source Han Mono", "MS Gothic", "Osaka-Mono", monospace';
const LINE_HEIGHT = 1.0;

// The font size at which 80 columns fill the page's width, and as many rows
// as fit its height.
function size() {
  const context = document.createElement("canvas").getContext("2d");
  context.font = `100px ${FONT}`;
  const cellAt100 = context.measureText("M").width / 100;
  const width = document.documentElement.clientWidth * 0.97;
  const fontSize = Math.max(4, Math.floor((width / COLUMNS / cellAt100) * 10) / 10);
  const rows = Math.floor((window.innerHeight * 0.9) / (fontSize * LINE_HEIGHT * 1.2));
  return { fontSize, rows: Math.max(10, rows) };
}

const first = size();
const terminal = new Terminal({
  cols: COLUMNS,
  rows: first.rows,
  fontSize: first.fontSize,
  convertEol: true,
  screenReaderMode: true,
  fontFamily: FONT,
  lineHeight: LINE_HEIGHT,
  scrollback: 5000,
});
const ended = document.getElementById("ended");
window.mirokante = { terminal };

// Characters that take two columns, as a terminal shows them.
function columnsOf(character) {
  const code = character.codePointAt(0);
  const wide = [[0x1100, 0x115f], [0x2e80, 0xa4cf], [0xac00, 0xd7a3], [0xf900, 0xfaff],
                [0xfe30, 0xfe4f], [0xff00, 0xff60], [0xffe0, 0xffe6], [0x20000, 0x3fffd]];
  return wide.some(([first, last]) => code >= first && code <= last) ? 2 : 1;
}

function fit() {
  const { fontSize, rows } = size();
  terminal.options.fontSize = fontSize;
  terminal.resize(COLUMNS, rows);
}

// What the program has not read yet: whole lines, and whether the input has
// ended (Ctrl+D on an empty line).
let input = { chunks: [], ended: false, wake: null };
let line = [];
let running = false;
const encoder = new TextEncoder();

function hand_over(bytes, end = false) {
  if (bytes.length > 0) {
    input.chunks.push(bytes);
  }
  input.ended ||= end;
  if (input.wake) {
    const wake = input.wake;
    input.wake = null;
    wake();
  }
}

async function read(capacity) {
  const from = input;
  while (from.chunks.length === 0 && !from.ended) {
    await new Promise((resolve) => { from.wake = resolve; });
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

// Echo, Backspace, Enter and Ctrl+D, as a terminal in its usual mode does.
function typed(data) {
  if (!running) {
    if (data === "\r") {
      start();
    }
    return;
  }
  for (const character of data) {
    if (character === "\r" || character === "\n") {
      terminal.write("\r\n");
      hand_over(encoder.encode(line.join("") + "\n"));
      line = [];
    } else if (character === "\x7f" || character === "\b") {
      const last = line.pop();
      if (last !== undefined) {
        const back = "\b".repeat(columnsOf(last));
        terminal.write(back + " ".repeat(columnsOf(last)) + back);
      }
    } else if (character === "\x04") {
      hand_over(encoder.encode(line.join("")), line.length === 0);
      line = [];
    } else if (character >= " ") {
      line.push(character);
      terminal.write(character);
    }
  }
}

// Asked for at once (the page preloads it), and kept for every later session.
const wasmBinary = fetch(new URL("mirokante.wasm", import.meta.url)).then((got) => got.arrayBuffer());

async function start() {
  running = true;
  ended.hidden = true;
  input = { chunks: [], ended: false, wake: null };
  line = [];
  terminal.reset();
  terminal.focus();
  const program = await createMirokante({
    wasmBinary: await wasmBinary,
    mirokanteWrite: (bytes) => terminal.write(bytes),
    mirokanteRead: read,
  });
  // main(0, NULL): no arguments, so the session itself.
  await program.ccall("main", "number", ["number", "number"], [0, 0], { async: true });
  // What the program wrote is on the screen before the page says it ended.
  terminal.write("", () => {
    running = false;
    ended.hidden = false;
  });
}

terminal.open(document.getElementById("terminal"));
// Every answer is a number: phones offer their number keys first.
terminal.textarea.setAttribute("inputmode", "numeric");
document.getElementById("terminal").addEventListener("click", () => terminal.focus());
document.getElementById("again").addEventListener("click", () => { if (!running) start(); });
terminal.onData(typed);
window.addEventListener("resize", fit);
start();
