// The arithmetic of the page's terminal size without a browser: the font
// guessed for a window, the room a zoomed window would have unzoomed and
// the rows that fit.
//   node --test tests/web/screen_size_test.mjs
import assert from "node:assert/strict";
import test from "node:test";

import {
  TEXT_SIZES, guessedFont, measuredCellHeight, rowsThatFit, unzoomedRoom,
} from "../../web/screen_size.js";

// A cell of the Japanese monospace font at 1 px.
const CELL = { width: 0.5, height: 1.45 };

test("the font guessed fits 80 x 25 and is never below 12 px", () => {
  for (const [width, height, font] of [
    [1280, 800, 22], [1920, 1080, 29.7], [390, 844, 12], [844, 390, 12], [2560, 1440, 39.7],
  ]) {
    assert.equal(guessedFont(width, height, CELL), font, `${width} x ${height}`);
    if (font > 12) {
      assert.ok(80 * font * CELL.width + 14 <= width && 25 * font * CELL.height <= height);
    }
  }
});

test("zoomed, the room is the window's unzoomed, the bar's CSS height taken once", () => {
  assert.deepEqual(unzoomedRoom({ width: 1280, holderHeight: 770, windowHeight: 800, zoom: 1 }),
    { width: 1280, height: 770 });
  assert.deepEqual(unzoomedRoom({ width: 640, holderHeight: 370, windowHeight: 400, zoom: 2 }),
    { width: 1280, height: 770 });
});

test("a cell's height is guessed as xterm.js measures it, in whole CSS then device px", () => {
  for (const [line, ratio, height] of [
    [17.4, 1, 17], [17.5, 1, 18], [31.9, 1, 32], [17.4, 2, 17], [17.4, 1.5, 52 / 3], [12, 3, 12],
  ]) {
    assert.equal(measuredCellHeight(line, ratio), height, `${line} px at ${ratio}`);
  }
});

test("the rows that fit stay inside their holder", () => {
  for (const [height, cell, rows] of [[800, 32, 25], [799, 32, 24], [390, 18, 21], [20, 18, 3]]) {
    assert.equal(rowsThatFit(height, cell), rows, `${height} / ${cell}`);
    if (rows > 3) {
      assert.ok(rows * cell <= height);
    }
  }
});

test("the text sizes go from the first to three times it", () => {
  assert.equal(TEXT_SIZES[0], 1);
  assert.equal(Math.max(...TEXT_SIZES), 3);
});
