// What the page's view shows of what the program wrote, without a browser:
// the screen written found in the buffer's rows, the view that shows it,
// and the moves each engine was seen to make replayed as timed events.
//   node --test tests/web/view_test.mjs
import assert from "node:assert/strict";
import test from "node:test";

import { columnsOf } from "../../web/japanese_width.js";
import {
  NOTHING_HELD, VIEW_HELD_MS, cursorShown, fingerDown, fingerMoved, firstColumnShown, noticeShown,
  panToCursor, placeFor, viewEvent, wheelRows, writtenIn,
} from "../../web/view.js";

// A row of the buffer as xterm.js keeps it, a cell for each character.
const row = (text) => [...text].map((chars) => ({ chars, width: columnsOf(chars.codePointAt(0)) }));

// A result of item 1's shape for 170 cm below the answer: a blank row, the
// box (its rules of *, its number's row) and the question to go on; its box
// from column 0, 46 columns wide.
const RESULT = ["", "*".repeat(46), "**　平均体重はおよそ 60 kgです。　　　**", "*".repeat(46),
  "", "引き続き作業を続けます。「1」を押してください"].map(row);
// Written from the buffer's row 20 on: the box's rows 21 to 23, the cursor
// on row 25 after the question (44 columns).
const WRITTEN = writtenIn(RESULT, 20);
const CURSOR = { row: 25, column: 44 };

// A view of `rows` rows ending at the cursor's, `columns` wide from `left`
// where the terminal pans.
function view({ rows = 25, top, pans = false, left = 0, columns = 80, cursor = CURSOR } = {}) {
  const bottom = Math.max(0, cursor.row - rows + 1);
  return { top: top ?? bottom, bottom, rows, cursor, pans, left, columns };
}

// The events replayed from an empty hold: the hold and what each did.
function replay(events) {
  let hold = NOTHING_HELD;
  const results = [];
  for (const [event, seen] of events) {
    const result = viewEvent(hold, event, seen);
    hold = result.hold;
    results.push(result);
  }
  return { hold, results };
}

test("the screen written is found from its first row that shows anything, with its number", () => {
  assert.deepEqual(WRITTEN, { first: 21, question: 25, result: true, left: 0, right: 46,
    number: [21, 23] });
  for (const [what, rows, found] of [
    ["only blank rows: the last", ["", ""].map(row), { first: 1, right: 0, number: null }],
    ["up to the next blank row", ["a 1", "bb 22", "", "ccc 333"].map(row),
      { first: 0, right: 5, number: [3, 5] }],
    ["the last number", ["7 of 12"].map(row), { first: 0, right: 7, number: [5, 7] }],
    ["wide characters take two columns", ["　表 5"].map(row), { first: 0, right: 6, number: [5, 6] }],
    ["a negative number", ["約 -5 ％"].map(row), { first: 0, right: 8, number: [4, 5] }],
    ["digits inside a word are no number (the banner's version)", ["* Ver0.0 *", "** 12a **"]
      .map(row), { first: 0, right: 10, number: null }],
  ]) {
    const written = writtenIn(rows);
    assert.deepEqual({ first: written.first, right: written.right, number: written.number }, found,
      what);
  }
});

test("sideways, a screen wider than the view shows its result's number", () => {
  for (const [what, written, from] of [
    ["all fit, cursor too", { left: 2, right: 40, cursor: 0, view: 50 }, 0],
    ["a result fits, not the cursor", { left: 20, right: 60, number: [30, 32], cursor: 0,
      view: 45 }, 15],
    ["a question fits, not the cursor: the cursor kept", { left: 20, right: 60, cursor: 0,
      view: 45 }, 0],
    ["a question wider than the view: from its left, the cursor kept", { left: 5, right: 74,
      cursor: 60, view: 30 }, 32],
    ["wider than the view: to the number", { left: 0, right: 74, number: [50, 52], cursor: 0,
      view: 30 }, 22],
    ["wider, the number near its left", { left: 5, right: 74, number: [10, 12], cursor: 0,
      view: 30 }, 5],
    ["wider, no number, the cursor at the left: from it", { left: 5, right: 74, cursor: 0,
      view: 30 }, 0],
  ]) {
    assert.equal(firstColumnShown(written), from, what);
  }
});

test("the view shows a screen from its first row where it is taller, else the last rows", () => {
  for (const [what, seen, place] of [
    ["25 rows: it fits", view(), { top: 1, left: null }],
    ["5 rows: it fits just", view({ rows: 5 }), { top: 21, left: null }],
    ["3 rows (text x3 in a short window): from its first row", view({ rows: 3 }),
      { top: 21, left: null }],
    ["panned 30 columns wide: to the number", view({ rows: 3, pans: true, columns: 30 }),
      { top: 21, left: 0 }],
    ["panned 20 columns wide: the number at the right", view({ rows: 3, pans: true, columns: 20 }),
      { top: 21, left: 3 }],
  ]) {
    assert.deepEqual(placeFor(WRITTEN, seen), place, what);
  }
});

test("the bar's note shows only while the program runs and the answer's cell is out of view", () => {
  for (const [what, seen, running, shown] of [
    ["the whole screen fits", view(), true, false],
    ["from the first row of a taller screen", view({ rows: 3, top: 21 }), true, true],
    ["the cursor's row shown, its column panned away", view({ pans: true, columns: 30 }), true,
      true],
    ["the cursor's column panned into view", view({ pans: true, left: 20, columns: 30 }), true,
      false],
    ["out of view after the end", view({ rows: 3, top: 21 }), false, false],
  ]) {
    assert.equal(noticeShown(running, seen), shown, what);
    if (running) {
      assert.equal(cursorShown(seen), !shown, what);
    }
  }
});

test("the first screen on a 320 px phone shows the question's start and the cursor", () => {
  // The banner is 57 columns wide, with the version in it; 53 columns show.
  const first = writtenIn(["*".repeat(57), "*  Ver0.0  *", "*".repeat(57), "",
    "起動させますか？", ""].map(row));
  const seen = view({ rows: 31, pans: true, columns: 53.3, cursor: { row: 5, column: 0 } });
  assert.deepEqual(placeFor(first, seen), { top: 0, left: 0 });
});

// The program's first screen, rows 0 to 15: the banner's box (rows 6 to
// 10) below six blank rows, the start question (row 12) and what to type
// (row 14), the cursor on row 15; and the menu written below the answer,
// rows 16 to 35, its heading first, the cursor ten rows below its rule.
const SPACES = (count) => " ".repeat(count);
const FIRST_SCREEN = [...Array(6).fill(""), SPACES(28) + "*".repeat(31),
  `${SPACES(28)}*${SPACES(29)}*`, `${SPACES(28)}* ミロカンテ・ヨルスバ「β版」*`,
  `${SPACES(28)}*${SPACES(29)}*`, SPACES(28) + "*".repeat(31), "", "  起動させますか？  ", "",
  "  続行なら「1」を終了なら「00」を入力してください。", ""].map(row);
const MENU = ["  ＜下の項目から番号を選んでください。＞", "*".repeat(74),
  `${SPACES(7)}1. 平均体重を求める　   2.一日の消費カロリーを求める`, `${SPACES(7)}3. 肥満度を求める`, "",
  `${SPACES(7)}11. バージョン情報${SPACES(7)}22.このソフトについて`, "", `${SPACES(7)}00.アプリケーションの終了`,
  "*".repeat(74), ...Array(11).fill("")].map(row);
// A height prompt after a line that was no number: the hint, the prompt and
// three blank rows, the cursor below them (rows 40 to 45).
const PROMPT_AGAIN = ["半角の整数で入力してください。", "身長を入力してください。", "", "", "", ""]
  .map(row);
// The obesity degree's box where there is no degree, which holds no number.
const NO_DEGREE = ["", SPACES(28) + "*".repeat(32), `${SPACES(28)}*身長が低すぎて求められません。*`,
  SPACES(28) + "*".repeat(32), ...Array(11).fill(""), "引き続き作業を続けます。「1」を押してください", "",
  ""].map(row);

test("a question taller than the view shows from its own first row down to the cursor", () => {
  const first = writtenIn(FIRST_SCREEN, 0);
  const menu = writtenIn(MENU, 16);
  const prompt = writtenIn(PROMPT_AGAIN, 40);
  const noDegree = writtenIn(NO_DEGREE, 20);
  assert.deepEqual([first.question, first.result, menu.question, menu.result], [12, false, 16, false]);
  assert.deepEqual([prompt.question, noDegree.first, noDegree.result], [40, 21, true]);
  const at = (rows, cursor) => view({ rows, cursor: { row: cursor, column: 0 } });
  for (const [what, written, seen, top] of [
    ["the start question at 5 rows, not the banner's rule", first, at(5, 15), 11],
    ["the start question where rows are left below the cursor", first,
      { ...at(5, 15), bottom: 13 }, 12],
    ["the start question at 7 rows, the banner's last rows above it", first, at(7, 15), 9],
    ["the start question at 3 rows: its end and the cursor", first, at(3, 15), 13],
    ["the whole first screen fits in 25 rows", first, at(25, 15), 0],
    ["the menu at 7 rows: the cursor's row kept, ten rows below the rule", menu, at(7, 35), 29],
    ["the menu at 22 rows: it fits, the last rows", menu, at(22, 35), 14],
    ["a prompt again at 4 rows: from the hint", prompt, at(4, 45), 42],
    ["a prompt again at 6 rows: all of it", prompt, at(6, 45), 40],
    ["a result without a number: from its box", noDegree, at(5, 37), 21],
  ]) {
    assert.equal(placeFor(written, seen).top, top, what);
    if (!written.result) {
      assert.ok(cursorShown({ ...seen, top }), `${what}: the cursor shown`);
    }
  }
});

test("a wheel's notch moves three rows, a page the rows but one", () => {
  for (const [what, event, rows] of [
    ["Chromium and WebKit: 100 px a notch", { deltaMode: 0, deltaY: 100 }, 3],
    ["upward", { deltaMode: 0, deltaY: -100 }, -3],
    ["a touchpad's small move: a fraction", { deltaMode: 0, deltaY: 10 }, 0.3],
    ["Firefox: 3 lines a notch", { deltaMode: 1, deltaY: 3 }, 3],
    ["a page", { deltaMode: 2, deltaY: 1 }, 6],
  ]) {
    assert.ok(Math.abs(wheelRows(event, 7) - rows) < 1e-9, what);
  }
});

test("a finger up or down moves the rows with it; sideways it leaves them to the pan", () => {
  // Fingers moved from (100, 300) by the steps given; rows 20 px high.
  const swipe = (steps) => {
    let finger = fingerDown({ x: 100, y: 300 });
    const moved = [];
    for (const point of steps) {
      const result = fingerMoved(finger, point, 20);
      finger = result.finger;
      moved.push(result.rows);
    }
    return moved;
  };
  for (const [what, steps, rows] of [
    ["up by 50 px: two rows down the buffer, then half a row more makes three",
      [{ x: 100, y: 250 }, { x: 100, y: 240 }], [2, 1]],
    ["down: back up the buffer", [{ x: 101, y: 345 }], [-2]],
    ["under the slop, nothing yet; past it, from where it went down",
      [{ x: 100, y: 295 }, { x: 100, y: 279 }], [0, 1]],
    ["sideways first: the pan's, whatever follows", [{ x: 60, y: 295 }, { x: 30, y: 200 }], [0, 0]],
    ["rows back and forth: fractions kept", [{ x: 100, y: 290 }, { x: 100, y: 295 },
      { x: 100, y: 275 }], [0, 0, 1]],
  ]) {
    assert.deepEqual(swipe(steps), rows, what);
  }
  assert.deepEqual(fingerMoved(null, { x: 0, y: 0 }, 20), { finger: null, rows: 0 },
    "a move with no finger down (two fingers, or a touch from elsewhere)");
});

test("a change of layout with nothing held pans to the cursor, as a key would", () => {
  assert.equal(panToCursor(view()), null);
  assert.equal(panToCursor(view({ pans: true, columns: 30 })), 16);
  assert.equal(panToCursor(view({ pans: true, left: 50, columns: 30, cursor: { row: 25, column: 3 } })),
    2);
  const { results } = replay([[{ type: "laidOut", at: 0 }, view({ pans: true, columns: 30 })]]);
  assert.deepEqual(results[0].show, { top: 1, left: 16 });
});

// The moves each engine was seen to make after the page had shown a
// screen, replayed: the page's view stands against them within the hold,
// and gives way to the user's own.
test("the browser's own moves within the hold are undone; later ones and the user's stand", () => {
  const phone = { rows: 3, pans: true, columns: 30 };
  const answered = [{ type: "answered", written: WRITTEN, at: 0 }, view(phone)];
  for (const [what, events, undone] of [
    ["Firefox pans the number away once the program has answered",
      [answered, [{ type: "moved", at: 400 }, view({ ...phone, top: 21, left: 16 })]], [true]],
    ["WebKit at 298 % takes a scroll to row 21 for one to row 22",
      [answered, [{ type: "moved", at: 30 }, view({ ...phone, top: 22 })]], [true]],
    ["a move long after the answer stands",
      [answered, [{ type: "moved", at: VIEW_HELD_MS + 1 }, view({ ...phone, top: 22 })]], [false]],
    ["the key field brought into view after a key stands",
      [answered, [{ type: "key", at: 200 }, view(phone)],
        [{ type: "moved", at: 210 }, view({ ...phone, top: 23, left: 16 })]], [false, false]],
    ["a wheel once the page has settled: the user's move stands",
      [answered, [{ type: "wheel", at: 600 }, view(phone)],
        [{ type: "moved", at: 610 }, view({ ...phone, top: 22 })]], [false, false]],
    ["a touch, then a pan of the user's",
      [answered, [{ type: "touch", at: 100 }, view(phone)],
        [{ type: "moved", at: 120 }, view({ ...phone, top: 21, left: 40 })]], [false, false]],
    ["the page's own move to what it shows changes nothing",
      [answered, [{ type: "moved", at: 10 }, view({ ...phone, top: 21, left: 0 })]], [false]],
  ]) {
    const { results } = replay(events);
    assert.deepEqual(results.slice(1).map((result) => result.undo), undone, what);
    for (const result of results.slice(1).filter((each) => each.undo)) {
      assert.deepEqual(result.show, { top: 21, left: 0 }, what);
    }
  }
});

test("after a result, every change of layout shows it again, until a key", () => {
  const answered = [{ type: "answered", written: WRITTEN, at: 0 }, view({ rows: 7 })];
  for (const [what, after, place] of [
    ["text x2 to x3 at 1280 x 800: seven rows to five", view({ rows: 5, top: 14 }),
      { top: 21, left: null }],
    ["text x3 at 844 x 390: three rows", view({ rows: 3, top: 14 }), { top: 21, left: null }],
    ["text smaller again: the last rows", view({ rows: 12, top: 3 }), { top: 14, left: null }],
    ["a phone turned upright, the terminal panning", view({ rows: 13, pans: true, columns: 30 }),
      { top: 13, left: 0 }],
    ["zoomed to 250 %, panning 20 columns", view({ rows: 4, pans: true, left: 60, columns: 20 }),
      { top: 21, left: 3 }],
  ]) {
    const late = VIEW_HELD_MS * 10;
    const { results } = replay([answered, [{ type: "laidOut", at: late }, after]]);
    assert.deepEqual(results[1].show, place, what);
    // A move of the browser's just after the change is undone too, where
    // the view is not simply the last rows.
    const { results: moved } = replay([answered, [{ type: "laidOut", at: late }, after],
      [{ type: "moved", at: late + 50 }, { ...after, top: place.top + 1, left: 33 }]]);
    assert.equal(moved[2].undo, place.top !== after.bottom || after.pans, `${what}, then a move`);
  }
  const { results } = replay([answered, [{ type: "key", at: 10 }, view({ rows: 7 })],
    [{ type: "laidOut", at: 20 }, view({ rows: 3 })]]);
  assert.equal(results[2].show, null, "after a key the cursor is xterm.js's to keep in view");
});

test("just after a key, a move that takes the answer's cell away is undone", () => {
  // WebKit at 1280 x 800, item 2's result for 170 at the largest text (7
  // rows), the window resized to 980 x 600 and back, then a digit typed:
  // xterm.js shows the cursor's row (57), then WebKit scrolls to row 48.
  const cursor = { row: 57, column: 1 };
  const at = (top, more = {}) => view({ rows: 7, top, cursor, ...more });
  const written = { first: 45, question: 58, result: true, left: 24, right: 73, number: [57, 61] };
  const resized = [[{ type: "answered", written, at: 0 }, at(45)],
    [{ type: "laidOut", at: 2000 }, at(45, { rows: 5 })], [{ type: "laidOut", at: 3000 }, at(45)],
    [{ type: "key", at: 4000 }, at(45)], [{ type: "moved", at: 4010 }, at(51)]];
  for (const [what, late, show] of [
    ["WebKit's late scroll to the blank rows below the box", [{ type: "moved", at: 4060 }, at(48)],
      { top: 51, left: null }],
    ["a pan that leaves the cursor's column", [{ type: "moved", at: 4060 },
      at(51, { pans: true, left: 40, columns: 30 })], { top: 51, left: 0 }],
    ["a pan that keeps the cursor's cell in view stands", [{ type: "moved", at: 4060 },
      at(51, { pans: true, left: 0, columns: 30 })], null],
    ["a move long after the key stands", [{ type: "moved", at: 4000 + VIEW_HELD_MS + 1 }, at(48)],
      null],
  ]) {
    const { results } = replay([...resized, late]);
    assert.deepEqual(results.at(-1).show, show, what);
  }
  const { results } = replay([...resized, [{ type: "wheel", at: 4030 }, at(51)],
    [{ type: "moved", at: 4040 }, at(48)]]);
  assert.equal(results.at(-1).show, null, "a wheel after the key: the user's move stands");
  const answeredAgain = replay([...resized, [{ type: "answered", written: { ...written, first: 59 },
    at: 4100 }, at(51)], [{ type: "moved", at: 4150 }, at(59)]]);
  assert.equal(answeredAgain.results.at(-1).show, null,
    "the next screen held from its first row, whatever key came before");
});

test("a phone turned mid-answer keeps the cursor in view; the next answer is held", () => {
  const turned = view({ rows: 13, pans: true, columns: 30 });
  const { results, hold } = replay([
    [{ type: "answered", written: WRITTEN, at: 0 }, view({ rows: 7 })],
    [{ type: "key", at: 100 }, view({ rows: 7 })],
    [{ type: "laidOut", at: 150 }, turned],
    [{ type: "answered", written: { ...WRITTEN, first: 27 }, at: 300 }, turned],
  ]);
  assert.deepEqual(results[2].show, { top: 13, left: 16 });
  assert.equal(hold.written.first, 27);
  assert.equal(hold.since, 300);
});
