// What reaches the terminal from the keyboard besides its own keys: copy and
// paste as a desktop terminal has them, Tab kept in the terminal while a
// session runs (Escape, then Tab or Shift+Tab, leaves it), and text
// inserted with no key of its own (dictation, a character picker, a phone
// keyboard's suggestion), which xterm.js leaves to the page in its
// screen-reader mode.

export const MODIFIERS = ["Shift", "Control", "Alt", "Meta", "AltGraph"];

// typed(text, pasted): hands text on as typed, or pasted; running(): whether
// a session runs.
export function attachKeyboard({ terminal, typed, running }) {
  let tabLeaves = false;

  function forThePage(event) {
    if (event.type !== "keydown") {
      return false;
    }
    // A phone keyboard's key (229, no key named) puts its text into the
    // field as an input, which the page takes (takeInsertedText): xterm.js
    // would take it again from how the field changed, and a field the page
    // emptied meanwhile as a Backspace.
    if (softKey(event)) {
      return true;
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
  // What the terminal hands on, told whether it is pasted: xterm.js hands
  // a paste on within its paste event, and what it hands on then is
  // pasted, whatever it looks like (ESC and a digit is no Alt key).
  let pasting = false;
  terminal.element.addEventListener("paste", () => {
    pasting = true;
    setTimeout(() => {
      pasting = false;
    }, 0);
  }, true);
  terminal.onData((data) => typed(data, pasting));
}

// A key of a phone's keyboard outside an input method's composition.
function softKey(event) {
  return event.keyCode === 229 && !event.isComposing;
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
  // A phone keyboard's key sends nothing of its own: what it inserts, or
  // takes back, is the user's.
  let soft = false;
  element.addEventListener("keydown", (event) => {
    keyText = "";
    inKey = true;
    soft = softKey(event);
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
    if (event.inputType === "deleteContentBackward" && soft && !event.isComposing) {
      soft = false;
      typed("\x7f");
      return;
    }
    if (event.inputType !== "insertText" || !event.data || event.isComposing) {
      return;
    }
    // The field is kept empty, so that what changes in it next is only
    // the next key's, and a screen reader reads no answers gone by; where
    // this input is a commit's that came after compositionend, once
    // xterm.js has read what was committed, which it does a task later.
    const empty = () => {
      textarea.value = "";
    };
    if (composed === null) {
      empty();
    } else {
      setTimeout(empty, 0);
    }
    if (!soft && (event.data === keyText || event.data === composed)) {
      keyText = "";
      composed = null;
      return;
    }
    typed(event.data);
  });
}
