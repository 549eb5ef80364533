// The console back end on Windows. A console gets each text as UTF-16 through
// WriteConsoleW, so the Japanese shows whatever code page it has, and colours
// through SetConsoleTextAttribute; a file or pipe gets the exact Shift_JIS
// bytes through the C runtime's text mode (LF as CR LF).
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/platform.h"

namespace {

constexpr UINT SHIFT_JIS_CODE_PAGE = 932;

struct WindowsConsole {
  HANDLE output_handle = nullptr;
  WORD saved_attributes = 0;
  bool console_output = false;
  const char* write_failure = nullptr;  // why the first failed write failed
};

WindowsConsole console;

// A pipe whose reader has gone: the C runtime says EINVAL or EPIPE, the
// system ERROR_NO_DATA or ERROR_BROKEN_PIPE (ERROR_PIPE_NOT_CONNECTED under
// Wine).
bool reader_has_gone(DWORD system_error) {
  return system_error == ERROR_NO_DATA || system_error == ERROR_BROKEN_PIPE ||
         system_error == ERROR_PIPE_NOT_CONNECTED || errno == EPIPE;
}

void remember_write_failure(const char* reason) {
  if (console.write_failure == nullptr) {
    console.write_failure = reason;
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
  while (!bytes.empty() && console.write_failure == nullptr) {
    const std::size_t piece = whole_characters_within(bytes, WIDE_PIECE);
    wchar_t wide[WIDE_PIECE];
    const int wide_length = MultiByteToWideChar(SHIFT_JIS_CODE_PAGE, 0, bytes.data(),
                                                static_cast<int>(piece), wide, WIDE_PIECE);
    DWORD written = 0;
    if (!WriteConsoleW(console.output_handle, wide, static_cast<DWORD>(wide_length), &written,
                       nullptr)) {
      remember_write_failure(reader_has_gone(GetLastError()) ? "broken pipe" : std::strerror(EIO));
    }
    bytes.remove_prefix(piece);
  }
}

// The C runtime's text mode turns each LF into CR LF on the way.
void write_to_stream(std::string_view bytes) {
  while (!bytes.empty()) {
    const int written = _write(1, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (written <= 0) {
      const DWORD system_error = GetLastError();
      remember_write_failure(reader_has_gone(system_error) ? "broken pipe"
                             : written < 0                 ? std::strerror(errno)
                                                           : std::strerror(EIO));
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Ctrl+C, Ctrl+Break or a closed window end the program through the default
// handling; the console gets its own colour back first.
BOOL WINAPI restore_colour_on_exit(DWORD) {
  SetConsoleTextAttribute(console.output_handle, console.saved_attributes);
  return FALSE;
}

}  // namespace

PlatformOutput platform_open() {
  console.output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console.output_handle, &info);
  console.saved_attributes = info.wAttributes;
  DWORD mode = 0;
  console.console_output = GetConsoleMode(console.output_handle, &mode) != 0;
  if (console.console_output) {
    SetConsoleCtrlHandler(restore_colour_on_exit, TRUE);
  }
  return {console.console_output, false};
}

bool platform_write(std::string_view bytes) {
  if (console.write_failure == nullptr) {
    if (console.console_output) {
      write_to_console(bytes);
    } else {
      write_to_stream(bytes);
    }
  }
  return console.write_failure == nullptr;
}

bool platform_set_colour(Attributes attributes) {
  SetConsoleTextAttribute(console.output_handle, attributes);
  return console.write_failure == nullptr;
}

bool platform_restore_colour() {
  SetConsoleTextAttribute(console.output_handle, console.saved_attributes);
  return console.write_failure == nullptr;
}

std::size_t platform_read(char* into, std::size_t capacity) {
  const int got = _read(0, into, static_cast<unsigned>(capacity));
  return got > 0 ? static_cast<std::size_t>(got) : 0;  // an input error ends the input
}

const char* platform_write_failure() {
  return console.write_failure;
}
