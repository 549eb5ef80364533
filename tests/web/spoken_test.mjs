// What a screen reader is told of a screen, without a browser: the rules
// and borders that draw boxes left out, the sentences kept; and when it is
// told, on fake timers.
//   node --test tests/web/spoken_test.mjs
import assert from "node:assert/strict";
import test, { mock } from "node:test";

import {
  AFTER_TOLD_MS, FORGOTTEN_AFTER_MS, TOLD_AFTER_MS, createTeller, onlyDraws, spokenText,
} from "../../web/spoken.js";

const CASES = [
  ["a result box", "\n" + " ".repeat(24) + "*".repeat(30) + "\n\u3000\u3000" + " ".repeat(10) +
    "*平均体重はおよそ 60 kgです。*\n" + " ".repeat(24) + "*".repeat(30) + "\n\n",
   "平均体重はおよそ 60 kgです。"],
  ["the banner, coloured", "\x1b[36m" + " ".repeat(28) + "*".repeat(31) + "\n" + " ".repeat(28) +
    "*" + " ".repeat(29) + "*\n" + " ".repeat(28) + "* ミロカンテ・ヨルスバ「β版」*\n\x1b[0m",
   "ミロカンテ・ヨルスバ「β版」"],
  ["a menu between rules of * and _", "  ＜選んでください。＞\n" + "*".repeat(74) +
    "\n       1. 平均体重を求める\n" + "_".repeat(51) + "\n",
   "＜選んでください。＞\n1. 平均体重を求める"],
  ["a rule of =, and a lone * in a sentence", "=".repeat(40) + "\n約 2 * 3 です\n",
   "約 2 * 3 です"],
  ["CR LF and blank lines", "\r\n\r\n  身長を入力してください。\r\n\r\n", "身長を入力してください。"],
  ["nothing but rules", "*".repeat(10) + "\n" + "_".repeat(10), ""],
  ["a sentence wrapped over rows, told as one", "     がいくつもありますがこれから\n" +
    "     ご了承く\n     ださい。ますよう\n     よろしく。\n", "がいくつもありますがこれからご了承ください。ますようよろしく。"],
  ["ASCII either side of a wrap keeps a space", "product by\npelgrista58\n",
   "product by pelgrista58"],
  ["numbered items and blank rows stand apart", "       1. 平均体重を求める\n       3. 肥満度を求める\n\n" +
    "       11. バージョン情報\n求める\n\nあと", "1. 平均体重を求める\n3. 肥満度を求める\n11. バージョン情報求める\nあと"],
  ["a rule between rows ends the run", "選んで\n" + "*".repeat(20) + "\n1. 項目", "選んで\n1. 項目"],
];

for (const [what, screen, heard] of CASES) {
  test(what, () => {
    assert.equal(spokenText(screen), heard);
  });
}

test("rows that only draw: rules and empty box rows, not text nor blank rows", () => {
  for (const [row, draws] of [
    ["*".repeat(74), true], ["_".repeat(51), true], ["=".repeat(40), true],
    ["\u00a0".repeat(28) + "*" + " ".repeat(29) + "*", true], ["\u3000\u3000" + "*".repeat(30), true],
    ["* ミロカンテ・ヨルスバ「β版」*", false], ["約 2 * 3 です", false], ["\u00a0", false], ["", false],
    ["  ＜下の項目から番号を選んでください。＞", false],
  ]) {
    assert.equal(onlyDraws(row), draws, JSON.stringify(row));
  }
});

test("what is written is told a moment later, with what follows it meanwhile, once", () => {
  mock.timers.enable({ apis: ["setTimeout"] });
  try {
    const region = { textContent: "" };
    const teller = createTeller(region);
    const after = [];
    teller.tell("身長を入力してください。");
    mock.timers.tick(TOLD_AFTER_MS - 1);
    assert.equal(region.textContent, "", "not while xterm.js's rows still change");
    // A screen written on top within the moment: the wait starts again,
    // and both are told together, in order.
    teller.tell("平均体重はおよそ 60 kgです。", () => after.push("ended"));
    mock.timers.tick(TOLD_AFTER_MS - 1);
    assert.equal(region.textContent, "");
    teller.tell("");
    mock.timers.tick(TOLD_AFTER_MS);
    assert.equal(region.textContent, "身長を入力してください。\n平均体重はおよそ 60 kgです。");
    assert.deepEqual(after, [], "what comes after the telling waits a moment more");
    mock.timers.tick(AFTER_TOLD_MS);
    assert.deepEqual(after, ["ended"]);
    // Nothing new: the region keeps its text, told no second time; a
    // while later it is taken out, so that browse mode reads it no more.
    teller.tell("");
    mock.timers.tick(TOLD_AFTER_MS + AFTER_TOLD_MS);
    assert.equal(region.textContent, "身長を入力してください。\n平均体重はおよそ 60 kgです。");
    assert.deepEqual(after, ["ended"]);
    mock.timers.tick(FORGOTTEN_AFTER_MS);
    assert.equal(region.textContent, "");
    // Taken out at once where the focus leaves the field; what the page
    // put there itself since (a text size) stays.
    teller.tell("メニュー");
    mock.timers.tick(TOLD_AFTER_MS);
    teller.forget();
    assert.equal(region.textContent, "");
    teller.tell("メニュー");
    mock.timers.tick(TOLD_AFTER_MS);
    region.textContent = "文字の大きさ 2 倍";
    teller.forget();
    mock.timers.tick(FORGOTTEN_AFTER_MS);
    assert.equal(region.textContent, "文字の大きさ 2 倍");
  } finally {
    mock.timers.reset();
  }
});
