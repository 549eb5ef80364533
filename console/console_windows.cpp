// The console on Windows. A console gets each text as UTF-16 through
// WriteConsoleW, so the Japanese shows whatever code page it has, and colours
// through SetConsoleTextAttribute; a file or pipe gets the exact Shift_JIS
// bytes through the C runtime's text mode (LF as CR LF), buffered.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/number_text.h"

namespace {

constexpr UINT SHIFT_JIS_CODE_PAGE = 932;
constexpr std::size_t OUTPUT_BUFFER_SIZE = 64 * 1024;

struct WindowsConsole {
  HANDLE output_handle = nullptr;
  WORD saved_attributes = 0;
  bool console_output = false;
  int write_error = 0;  // errno of the first failed write
};

WindowsConsole console;

// Keeps the reason of the first failure; later ones add nothing.
void remember_write_failure(int reason) {
  if (console.write_error == 0) {
    console.write_error = reason != 0 ? reason : EIO;
  }
}

// Texts are at most a few hundred bytes; longer ones go in pieces that end
// on a character boundary.
constexpr std::size_t WIDE_PIECE = 512;

std::size_t whole_characters_within(std::string_view bytes, std::size_t limit) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = IsDBCSLeadByteEx(SHIFT_JIS_CODE_PAGE, bytes[at]) ? 2 : 1;
    if (at + length > limit) {
      break;
    }
    at += length;
  }
  return at;
}

void write_to_console(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t piece = whole_characters_within(bytes, WIDE_PIECE);
    wchar_t wide[WIDE_PIECE];
    const int wide_length = MultiByteToWideChar(SHIFT_JIS_CODE_PAGE, 0, bytes.data(),
                                                static_cast<int>(piece), wide, WIDE_PIECE);
    DWORD written = 0;
    if (!WriteConsoleW(console.output_handle, wide, static_cast<DWORD>(wide_length), &written,
                       nullptr)) {
      remember_write_failure(0);
    }
    bytes.remove_prefix(piece);
  }
}

void put_bytes(std::string_view bytes) {
  if (console.console_output) {
    write_to_console(bytes);
  } else if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    remember_write_failure(errno);
  }
}

std::size_t refill_from_standard_input(void*, char* into, std::size_t capacity) {
  // About to wait for the user: whoever reads our output must see the prompt.
  std::fflush(stdout);
  const int got = _read(_fileno(stdin), into, static_cast<unsigned>(capacity));
  return got > 0 ? static_cast<std::size_t>(got) : 0;  // an input error ends the input
}

InputBuffer standard_input{refill_from_standard_input, nullptr};

}  // namespace

void open_console() {
  console.output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console.output_handle, &info);
  console.saved_attributes = info.wAttributes;
  DWORD mode = 0;
  console.console_output = GetConsoleMode(console.output_handle, &mode) != 0;
  if (!console.console_output) {
    std::setvbuf(stdout, nullptr, _IOFBF, OUTPUT_BUFFER_SIZE);
  }
}

void write_text(const Text& text) {
  put_bytes(text.shift_jis);
}

void write_number_text(const Text& text_with_placeholder, std::int64_t value) {
  put_with_number(text_with_placeholder.shift_jis, value, put_bytes);
}

void set_text_colour(Attributes attributes) {
  SetConsoleTextAttribute(console.output_handle, attributes);
}

void restore_text_colour() {
  SetConsoleTextAttribute(console.output_handle, console.saved_attributes);
}

NumberRead read_number() {
  return read_number_from(standard_input);
}

void discard_line() {
  discard_line_from(standard_input);
}

int finish_console(int status) {
  if (std::fflush(stdout) != 0) {
    remember_write_failure(errno);
  }
  if (console.write_error != 0) {
    std::fprintf(stderr, "mirokante: cannot write standard output: %s\n",
                 std::strerror(console.write_error));
    return 1;
  }
  return status;
}
