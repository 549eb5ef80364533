// What each platform's back end gives the console core: bytes out, colours,
// bytes in and the user's language. The build links one. The calls that
// write say how that one call went; the core keeps the first failure.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/attributes.h"

struct PlatformOutput {
  bool interactive;    // a terminal or console: every write goes out at once
  bool utf8;           // it wants the UTF-8 form of the texts
  bool takes_colours;  // it can show colours (a file or pipe cannot)
};

// Looks at standard output and remembers its colour.
PlatformOutput platform_open();

// The core has decided that colours are shown: whatever the back end needs
// to give the output its colour back on any way out. Only then are the
// colour calls made.
void platform_prepare_colours();

// Each returns nullptr when done, or why it failed, for the one line on
// standard error.
const char* platform_write(std::string_view bytes);
const char* platform_set_colour(Attributes attributes);
const char* platform_restore_colour();

// Up to `capacity` bytes of standard input; 0 at its end, or on an error,
// when `failure` is set to why, for the one line on standard error.
std::size_t platform_read(char* into, std::size_t capacity, const char** failure);

// The character set of the command line's answers, the user's locale's,
// wherever they go: UTF-8, the C locale's ASCII (written as UTF-8, which
// its English is, but no Japanese), Shift_JIS, EUC-JP or another
// (Latin-1...): in the last three but Shift_JIS only ASCII is sure to read
// right.
enum class MessageCharset { utf8, ascii, shift_jis, euc_jp, other };
MessageCharset platform_message_charset();

// Whether the user's language, as the system says it, is Japanese.
bool platform_user_language_is_japanese();
