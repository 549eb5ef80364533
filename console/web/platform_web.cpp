// The console back end in a web page: bytes go to the page's terminal in
// their UTF-8 form with ANSI colours, and each read waits (through Asyncify)
// for what the page's line discipline hands over. The page supplies
// Module.mirokanteWrite(bytes) and Module.mirokanteRead(capacity), which
// resolves to the bytes of the next line, or none at the end of input.
#include <emscripten.h>

#include <cstddef>
#include <string_view>

#include "console/ansi_colour.h"
#include "console/platform.h"

// clang-format off
EM_JS(void, page_write, (const char* bytes, int length), {
  Module.mirokanteWrite(HEAPU8.slice(bytes, bytes + length));
});

EM_ASYNC_JS(int, page_read, (char* into, int capacity), {
  const got = await Module.mirokanteRead(capacity);
  HEAPU8.set(got, into);
  return got.length;
});
// clang-format on

PlatformOutput platform_open() {
  return {.interactive = true, .utf8 = true, .takes_colours = true};
}

// The page's terminal starts afresh for each session: nothing to give back.
void platform_prepare_colours() {}

const char* platform_write(std::string_view bytes) {
  page_write(bytes.data(), static_cast<int>(bytes.size()));
  return nullptr;
}

const char* platform_set_colour(Attributes attributes) {
  char sequence[ANSI_COLOUR_CAPACITY];
  const int length = format_ansi_colour(attributes, sequence, sizeof sequence);
  return platform_write({sequence, static_cast<std::size_t>(length)});
}

const char* platform_restore_colour() {
  return platform_write(ANSI_RESET);
}

// The page's input only ends; it cannot fail.
std::size_t platform_read(char* into, std::size_t capacity, const char**) {
  return static_cast<std::size_t>(page_read(into, static_cast<int>(capacity)));
}

MessageCharset platform_message_charset() {
  return MessageCharset::utf8;
}

// The page is in Japanese.
bool platform_user_language_is_japanese() {
  return true;
}
