// What reaches the terminal from the keyboard besides its own keys: copy and
// paste as a desktop terminal has them, Tab kept in the terminal while a
// session runs (Escape, then Tab or Shift+Tab, leaves it), and text
// inserted with no key of its own (dictation, a character picker, a phone
// keyboard's suggestion), which xterm.js leaves to the page in its
// screen-reader mode.

const MODIFIERS = ["Shift", "Control", "Alt", "Meta", "AltGraph"];

// typed(text): hands text on as typed; running(): whether a session runs.
export function attachKeyboard({ terminal, typed, running }) {
  let tabLeaves = false;

  function forThePage(event) {
    if (event.type !== "keydown") {
      return false;
    }
    const escapeBefore = tabLeaves;
    if (!MODIFIERS.includes(event.key)) {
      tabLeaves = event.key === "Escape";
    }
    // Copy as a desktop terminal does: with text selected, Ctrl+C (Cmd+C)
    // is the browser's copy, which the terminal answers with the selection.
    const command = event.ctrlKey || event.metaKey;
    if (command && event.key.toLowerCase() === "c") {
      return terminal.hasSelection();
    }
    // Ctrl+V (Cmd+V) is the browser's paste, which the terminal takes as
    // typed text, rather than a control character to drop.
    if (command && event.key.toLowerCase() === "v") {
      return true;
    }
    // Shift+Tab may come as an unnamed key of Tab's code (WebKitGTK).
    if (event.key !== "Tab" && event.keyCode !== 9) {
      return false;
    }
    // Tab and Shift+Tab move the focus on, as on any page, after the end
    // and after Escape; while the program runs, they stay in the terminal
    // and put nothing into the line.
    if (escapeBefore || !running()) {
      return true;
    }
    event.preventDefault();
    return true;
  }
  terminal.attachCustomKeyEventHandler((event) => !forThePage(event));
  takeInsertedText(terminal, typed);
}

// A key's text reaches the terminal from its keydown or keypress, and then
// the same text arrives as the textarea's input: that input is the key's,
// and is dropped. Any other inserted text is handed on, whatever key came before;
// what an input method composes is the terminal's own.
function takeInsertedText(terminal, typed) {
  const textarea = terminal.textarea;
  let keyText = "";
  let inKey = false;
  let composed = null;
  terminal.onData((data) => {
    if (inKey) {
      keyText += data;
    }
  });
  const element = terminal.element;
  element.addEventListener("keydown", () => {
    keyText = "";
    inKey = true;
    composed = null;
  }, true);
  element.addEventListener("keyup", () => {
    keyText = "";
    inKey = false;
  }, true);
  // The commit's own input, where a browser sends one, comes in the same
  // task as compositionend; text inserted later is the user's again, even
  // where it equals what was committed.
  textarea.addEventListener("compositionend", (event) => {
    composed = event.data;
    setTimeout(() => {
      composed = null;
    }, 0);
  });
  textarea.addEventListener("input", (event) => {
    inKey = false;
    if (event.inputType !== "insertText" || !event.data || event.isComposing) {
      return;
    }
    if (event.data === keyText || event.data === composed) {
      keyText = "";
      composed = null;
      return;
    }
    typed(event.data);
    textarea.value = "";
  });
}
