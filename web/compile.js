// The program, compiled as soon as the page has been parsed: its own
// script tag runs this module before page.js, whose xterm.js takes longer
// to come and compile, so the program is ready to run once the terminal is
// made. `program` is a promise of its WebAssembly.Module, kept for every
// session. It is compiled as it streams in; from the whole file where a
// host sends it as another type than application/wasm, which streaming
// refuses.
const asked = fetch(new URL("mirokante.wasm", import.meta.url)).then((got) => {
  if (!got.ok) {
    throw new Error(`mirokante.wasm: ${got.status}`);
  }
  return got;
});
export const program = asked
  .then((got) => WebAssembly.compileStreaming(got.clone()).catch(() => got.arrayBuffer()
    .then((binary) => WebAssembly.compile(binary))));
// A program that cannot load is said by the page, once it has run; not
// before, as one that could not run at all.
program.catch(() => {});
