// The page's line discipline without a browser: what reaches the program,
// and what a terminal of 80 columns shows after its echo, for keys that are
// not text, Backspace across a wrapped line and characters of no width.
//   node --test tests/web/line_discipline_test.mjs
import assert from "node:assert/strict";
import test from "node:test";

import { columnsOf, drawsNothing } from "../../web/japanese_width.js";
import { actionOf, createLineDiscipline, endOf, leftOut } from "../../web/line_discipline.js";

const COLUMNS = 80;

// A screen as xterm.js keeps one: a cell a column, a wide character in its
// first cell and nothing in the second, a wrap pending at the last column;
// `height` rows of it on the screen, the rows above them its scrollback,
// which the cursor cannot reach.
function screen(height = Infinity) {
  const rows = [[]];
  let row = 0;
  let column = 0;
  let top = 0;
  const scrolled = () => {
    top = Math.max(top, row - height + 1);
  };
  const cellsOf = (r) => (rows[r] ||= []);
  function print(character) {
    const width = columnsOf(character.codePointAt(0));
    if (width === 0) {
      const cells = cellsOf(row);
      const last = Math.max(0, column - 1);
      cells[last] = (cells[last] || "") + character;
      return;
    }
    if (column + width > COLUMNS) {
      row += 1;
      column = 0;
      scrolled();
    }
    cellsOf(row)[column] = character;
    for (let more = 1; more < width; more++) cellsOf(row)[column + more] = "";
    column += width;
  }
  function write(text) {
    for (let at = 0; at < text.length; ) {
      const rest = text.slice(at);
      const sequence = /^\x1b\[(\d*)([AGJK])/.exec(rest);
      if (sequence) {
        const count = Number(sequence[1] || 1);
        if (sequence[2] === "A") row = Math.max(top, row - count);
        if (sequence[2] === "G") column = Math.min(COLUMNS, count) - 1;
        if (sequence[2] === "J") rows.length = row + 1;
        if (sequence[2] === "J" || sequence[2] === "K") {
          cellsOf(row).length = Math.min(cellsOf(row).length, column);
        }
        at += sequence[0].length;
        continue;
      }
      const character = String.fromCodePoint(text.codePointAt(at));
      at += character.length;
      if (character === "\r") column = 0;
      else if (character === "\n") {
        row += 1;
        scrolled();
      } else print(character);
    }
  }
  const textOf = (from) => rows.slice(from).map((cells) => (cells || [])
    .map((c) => c ?? " ").join("").trimEnd()).join("\n").replace(/\n+$/, "");
  // All of it, and what the screen shows.
  const text = () => textOf(0);
  const shown = () => textOf(top);
  return { write, text, shown };
}

// A line discipline on that screen; `delivered` collects what the program
// gets, as [text, ended] pairs.
function session(prompt = "") {
  const shown = screen();
  const delivered = [];
  const discipline = createLineDiscipline({
    write: shown.write, deliver: (text, ended) => delivered.push([text, ended]), columnsOf,
    drawsNothing, columns: COLUMNS,
  });
  shown.write(prompt);
  discipline.shown(prompt);
  return { discipline, delivered, shown };
}

test("keys that are not text put nothing into the line", () => {
  const keys = {
    Left: "\x1b[D", Right: "\x1b[C", Up: "\x1b[A", Down: "\x1b[B", Home: "\x1b[H", End: "\x1b[F",
    "Home (SS3)": "\x1bOH", Delete: "\x1b[3~", PageUp: "\x1b[5~", PageDown: "\x1b[6~",
    Insert: "\x1b[2~", F1: "\x1bOP", F5: "\x1b[15~", F12: "\x1b[24~", "Shift+Tab": "\x1b[Z",
    "Ctrl+Right": "\x1b[1;5C", "Alt+x": "\x1bx", Escape: "\x1b", Tab: "\t", "Ctrl+C": "\x03",
  };
  for (const [name, sequence] of Object.entries(keys)) {
    const { discipline, delivered, shown } = session("? ");
    discipline.typed("1");
    discipline.typed(sequence);
    discipline.typed("\r");
    assert.deepEqual(delivered, [["1\n", false]], name);
    assert.equal(shown.text(), "? 1", name);
  }
});

test("a key's sequence in the same chunk as text is dropped whole", () => {
  const { discipline, delivered } = session();
  discipline.typed("1\x1b[D2\x1b[1;2P3\r");
  assert.deepEqual(delivered, [["123\n", false]]);
});

test("Backspace erases what the screen shows, across a wrapped line", () => {
  const prompt = "x".repeat(75);
  for (const [typed, takenBack, left] of [
    ["1234567890", 6, "1234"], ["1234567890", 5, "12345"], ["1234567890", 10, ""],
    ["あいう", 1, "あい"], ["あいう", 2, "あ"], ["12あい", 2, "12"], ["1234あい", 1, "1234あ"],
  ]) {
    const { discipline, delivered, shown } = session(prompt);
    discipline.typed(typed + "\x7f".repeat(takenBack));
    const fresh = session(prompt);
    fresh.discipline.typed(left);
    assert.equal(shown.text(), fresh.shown.text(), `${typed} less ${takenBack}`);
    discipline.typed("\r");
    assert.deepEqual(delivered, [[left + "\n", false]], `${typed} less ${takenBack}`);
  }
});

test("a wide character that does not fit at the end of a row starts the next", () => {
  const { discipline, shown } = session("x".repeat(79));
  discipline.typed("あ");
  assert.equal(shown.text(), "x".repeat(79) + "\nあ");
  discipline.typed("\x7f");
  assert.equal(shown.text(), "x".repeat(79));
});

test("characters of no width are taken back with the one they follow", () => {
  for (const text of ["あ\ufe0f", "👍\u{1f3fd}", "e\u0301", "👨\u200d"]) {
    const { discipline, delivered, shown } = session("? ");
    discipline.typed("1" + text + "\x7f\r");
    assert.deepEqual(delivered, [["1\n", false]], JSON.stringify(text));
    assert.equal(shown.text(), "? 1", JSON.stringify(text));
  }
});

test("what draws nothing is neither drawn nor sent", () => {
  for (const [typed, sent] of [
    ["\ufe0f1", "1"], ["\u200d1", "1"], ["\u03011", "1"], ["1\u200b7", "17"], ["1\u00ad7", "17"],
    ["\u200e1\u2060\ufeff0", "10"], ["1\u{e0001}", "1"],
  ]) {
    const { discipline, delivered, shown } = session("? ");
    discipline.typed(typed);
    assert.equal(shown.text(), "? " + sent, JSON.stringify(typed));
    discipline.typed("\r");
    assert.deepEqual(delivered, [[sent + "\n", false]], JSON.stringify(typed));
  }
});

test("a pasted escape sequence is dropped whole, and a lone ESC alone", () => {
  for (const [pasted, sent] of [
    ["1\x1b70", "170"], ["1\x1b[31m70", "170"], ["1\x1bOP70", "170"],
    ["1\x1b]0;title\x0770", "170"], ["1\x1b]8;;http://x\x1b\\70", "170"],
    ["1\x1bP1$r\x1b\\70", "170"], ["1\x1b_note\x0770", "170"], ["170\x1b", "170"],
    ["1\x1b]unended 70", "1"],
  ]) {
    const { discipline, delivered } = session();
    discipline.typed(pasted);
    discipline.typed("\r");
    assert.deepEqual(delivered, [[sent + "\n", false]], JSON.stringify(pasted));
  }
});

test("ESC and a character are Alt with it from a key, but a pasted ESC alone", () => {
  for (const [pasted, answer] of [[false, "\n"], [true, "7\n"]]) {
    const { discipline, delivered } = session();
    discipline.typed("\x1b7", pasted);
    discipline.typed("\r");
    assert.deepEqual(delivered, [[answer, false]], pasted ? "pasted" : "a key");
  }
});

test("Ctrl+D ends the input on an empty line, and sends a line without its end", () => {
  const empty = session();
  empty.discipline.typed("\x04");
  assert.deepEqual(empty.delivered, [["", true]]);
  const started = session();
  started.discipline.typed("12\x04");
  assert.deepEqual(started.delivered, [["12", false]]);
});

test("what the program wrote is not taken back by Backspace", () => {
  const { discipline, delivered, shown } = session("? ");
  discipline.typed("\x7f\x7f1");
  assert.equal(shown.text(), "? 1");
  assert.deepEqual(delivered, []);
});

test("what is typed at once is echoed in one write, before the program gets it", () => {
  const writes = [];
  const order = [];
  const discipline = createLineDiscipline({
    write: (text) => {
      writes.push(text);
      order.push("echo");
    },
    deliver: () => order.push("delivered"), columnsOf, drawsNothing, columns: COLUMNS,
  });
  const pasted = "1".repeat(100000);
  discipline.typed(pasted + "\x7f\x7f");
  assert.equal(writes.length, 1);
  discipline.typed("2\r3");
  assert.deepEqual(order, ["echo", "echo", "delivered", "echo"]);
  assert.equal(writes[1], "2\r\n");
});

// A line discipline on a screen of 25 rows, at a prompt on its 21st: 5
// rows from there down.
function tallSession() {
  const shown = screen(25);
  const delivered = [];
  const discipline = createLineDiscipline({
    write: shown.write, deliver: (text) => delivered.push(text), columnsOf, drawsNothing,
    columns: COLUMNS, rowsBelow: () => 5,
  });
  const prompt = "\n".repeat(20) + "? ";
  shown.write(prompt);
  discipline.shown(prompt);
  return { discipline, delivered, shown };
}

test("Backspace over a line taller than the rows below leaves nothing of it, and the prompt", () => {
  const { discipline, delivered, shown } = tallSession();
  for (const pasted of ["1".repeat(5000), "あ".repeat(2500), "1".repeat(1000) + "あ".repeat(500)]) {
    for (const [what, erase] of [["at once", (count) => discipline.typed("\x7f".repeat(count))],
      ["a key at a time", (count) => {
        for (let left = count; left > 0; left--) discipline.typed("\x7f");
      }]]) {
      discipline.typed(pasted);
      erase([...pasted].length);
      const where = `${pasted.length} characters erased ${what}`;
      assert.equal(shown.text().replace(/[?\s]/g, ""), "", where);
      assert.match(shown.shown(), /^\?$/m, where);
    }
  }
  discipline.typed("170\r");
  assert.deepEqual(delivered, ["170\n"]);
  assert.match(shown.shown(), /^\? 170$/m);
});

test("a line taller than the rows below shows its end after a <, scrolling nothing", () => {
  const { discipline, delivered, shown } = tallSession();
  shown.write("\x1b[A\x1b[1G" + "the question above\n\x1b[3G");
  const pasted = "1234567890".repeat(500);
  discipline.typed(pasted);
  const rows = shown.shown().split("\n");
  assert.equal(rows.length, 25);
  assert.equal(rows[19], "the question above");
  assert.equal(rows[20].slice(0, 3), "? <");
  assert.ok(rows.slice(20).join("").replace(/^\? </, "").endsWith("34567890"));
  // Taken back until it fits, it is drawn whole again, the < gone.
  discipline.typed("\x7f".repeat(pasted.length - 100));
  assert.equal(shown.shown().split("\n").slice(19).join("\n"),
    "the question above\n? " + pasted.slice(0, 78) + "\n" + pasted.slice(78, 100));
  discipline.typed("\r");
  assert.deepEqual(delivered, [pasted.slice(0, 100) + "\n"]);
});

test("each key's action, row by row", () => {
  for (const [what, character, action] of [
    ["Enter (CR)", "\r", "handOn"], ["Enter (LF)", "\n", "handOn"],
    ["Backspace (DEL)", "\x7f", "eraseCharacter"], ["Backspace (BS)", "\b", "eraseCharacter"],
    ["Ctrl+U", "\x15", "eraseLine"], ["Ctrl+D", "\x04", "endOfInput"],
    ["Ctrl+C", "\x03", "ignore"], ["Tab", "\t", "ignore"], ["NUL", "\0", "ignore"],
    ["C1 NEL", "\u0085", "ignore"], ["C1 CSI", "\u009b", "ignore"], ["C1 APC", "\u009f", "ignore"],
    ["zero width space", "\u200b", "ignore"], ["zero width joiner", "\u200d", "ignore"],
    ["word joiner", "\u2060", "ignore"], ["byte order mark", "\ufeff", "ignore"],
    ["soft hyphen", "\u00ad", "ignore"], ["left-to-right mark", "\u200e", "ignore"],
    ["right-to-left mark", "\u200f", "ignore"],
    ["a digit", "7", "place"], ["a space", " ", "place"], ["NBSP", "\u00a0", "place"],
    ["kana", "ア", "place"], ["a combining mark", "\u0301", "place"], ["an emoji", "😀", "place"],
  ]) {
    assert.equal(actionOf(character), action, what);
  }
});

test("C1 controls and format characters reach neither the screen nor the program", () => {
  for (const [what, typed] of [
    ["C1 typed one by one", ["5", "\u0085", "\u009b", "6", "\r"]],
    ["C1 pasted", ["5\u0085\u009b6\r"]],
    ["inserted with format characters", ["1\u200b7\u00ad0\u2060\ufeff\u200e\u200d", "\r"]],
  ]) {
    const { discipline, delivered, shown } = session("? ");
    for (const chunk of typed) discipline.typed(chunk);
    const digits = typed.join("").replace(/[^0-9]/g, "");
    assert.deepEqual(delivered, [[`${digits}\n`, false]], what);
    assert.equal(shown.text(), `? ${digits}`, what);
  }
});

test("Ctrl+U erases the whole line from the screen, across a wrap, and nothing of the prompt", () => {
  const prompt = "x".repeat(75);
  const { discipline, delivered, shown } = session(prompt);
  discipline.typed("1234567890あ\x15");
  assert.equal(shown.text(), prompt);
  discipline.typed("42\r");
  assert.deepEqual(delivered, [["42\n", false]]);
});

// A line taller than the rows below it: how few of its first characters
// are left out for the rest to fit after the "<", and where it then ends.
test("a tall line keeps as much of its end as fits after the mark", () => {
  // [widths, start, columns, height, left out, where the rest ends after the mark]
  const cases = [
    [[1, 1, 1], 0, 4, 1, 0, null],
    [[2, 2, 2, 2], 0, 4, 1, 3, { row: 0, column: 3 }],
    // A wide character that does not fit on a row's end goes to the next.
    [[2, 2, 2, 2], 1, 4, 2, 1, { row: 1, column: 4 }],
    [Array(10).fill(1), 5, 8, 2, 0, null],
    [Array(10).fill(1), 5, 8, 1, 8, { row: 0, column: 8 }],
    [[], 3, 8, 1, 0, null],
  ];
  for (const [widths, start, columns, height, expected, end] of cases) {
    const place = { start, columns };
    const from = leftOut(widths, place, height);
    assert.equal(from, expected, `${widths} from ${start} in ${height} rows of ${columns}`);
    if (end) {
      assert.deepEqual(endOf(widths.slice(from), place, true), end);
      // One character fewer left out would not fit.
      assert.ok(endOf(widths.slice(from - 1), place, true).row >= height);
    }
  }
});
