// The console on Linux and macOS. A terminal gets UTF-8 (unless its locale is
// Shift_JIS) and ANSI colours, each write delivered at once; a file or pipe
// gets the exact Shift_JIS bytes, buffered, and no escape sequences.
#include <errno.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/number_text.h"

namespace {

constexpr std::size_t OUTPUT_BUFFER_SIZE = 64 * 1024;

struct PosixConsole {
  bool terminal = false;
  bool utf8 = false;
  bool colour = false;
  int write_error = 0;
  std::size_t held = 0;
  char output[OUTPUT_BUFFER_SIZE];
};

PosixConsole console;

void write_all(const char* bytes, std::size_t length) {
  while (length > 0 && console.write_error == 0) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes, length);
    if (written < 0) {
      if (errno != EINTR) {
        console.write_error = errno;
      }
      continue;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void flush_output() {
  write_all(console.output, console.held);
  console.held = 0;
}

void put_bytes(std::string_view bytes) {
  if (console.terminal) {
    write_all(bytes.data(), bytes.size());
    return;
  }
  // The buffer goes out only when full, so a file is written in whole
  // 64 KiB blocks, as a copy would write it.
  while (!bytes.empty()) {
    const std::size_t room = sizeof console.output - console.held;
    const std::size_t taken = bytes.size() < room ? bytes.size() : room;
    std::memcpy(console.output + console.held, bytes.data(), taken);
    console.held += taken;
    bytes.remove_prefix(taken);
    if (console.held == sizeof console.output) {
      flush_output();
    }
  }
}

std::string_view encoded(const Text& text) {
  return console.utf8 ? text.utf8 : text.shift_jis;
}

std::size_t refill_from_standard_input(void*, char* into, std::size_t capacity) {
  // About to wait for the user: whoever reads our output must see the prompt.
  flush_output();
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, into, capacity);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      return 0;  // an input error ends the input
    }
  }
}

InputBuffer standard_input{refill_from_standard_input, nullptr};

bool equals_ignoring_case(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) {
    return false;
  }
  for (std::size_t i = 0; i < left.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(left[i]) != lower(right[i])) {
      return false;
    }
  }
  return true;
}

bool locale_is_shift_jis() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    return false;
  }
  const std::string_view codeset = nl_langinfo(CODESET);
  bool shift_jis = false;
  for (std::string_view name :
       {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS932"}) {
    shift_jis = shift_jis || equals_ignoring_case(codeset, name);
  }
  std::setlocale(LC_CTYPE, "C");
  return shift_jis;
}

bool colours_wanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  const bool no_colour_set = no_colour != nullptr && no_colour[0] != '\0';
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  return !no_colour_set && !dumb;
}

// Console colour bits are blue 1, green 2, red 4; ANSI numbers them red 1,
// green 2, blue 4.
int ansi_colour(unsigned bits) {
  return ((bits & FOREGROUND_RED_BIT) != 0 ? 1 : 0) | ((bits & FOREGROUND_GREEN_BIT) != 0 ? 2 : 0) |
         ((bits & FOREGROUND_BLUE_BIT) != 0 ? 4 : 0);
}

}  // namespace

void open_console() {
  console.terminal = ::isatty(STDOUT_FILENO) == 1;
  console.utf8 = console.terminal && !locale_is_shift_jis();
  console.colour = console.terminal && colours_wanted();
}

void write_text(const Text& text) {
  put_bytes(encoded(text));
}

void write_number_text(const Text& text_with_placeholder, std::int64_t value) {
  put_with_number(encoded(text_with_placeholder), value, put_bytes);
}

void set_text_colour(Attributes attributes) {
  if (!console.colour) {
    return;
  }
  const int foreground =
      ansi_colour(attributes) + ((attributes & FOREGROUND_INTENSITY_BIT) != 0 ? 90 : 30);
  const int background =
      ansi_colour(attributes >> 4) + ((attributes & BACKGROUND_INTENSITY_BIT) != 0 ? 100 : 40);
  char sequence[24];
  const int length =
      std::snprintf(sequence, sizeof sequence, "\x1b[0;%d;%dm", foreground, background);
  put_bytes({sequence, static_cast<std::size_t>(length)});
}

// A terminal's own colour cannot be asked for, so the colour saved at start
// is brought back by a reset.
void restore_text_colour() {
  if (console.colour) {
    put_bytes("\x1b[0m");
  }
}

NumberRead read_number() {
  return read_number_from(standard_input);
}

void discard_line() {
  discard_line_from(standard_input);
}

int finish_console(int status) {
  flush_output();
  if (console.write_error != 0) {
    std::fprintf(stderr, "mirokante: cannot write standard output: %s\n",
                 std::strerror(console.write_error));
    return 1;
  }
  return status;
}
