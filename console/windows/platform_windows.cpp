// The console back end on Windows. A console gets each text as UTF-16 through
// WriteConsoleW, so the Japanese shows whatever code page it has, and colours
// through SetConsoleTextAttribute; a file or pipe gets the exact Shift_JIS
// bytes through the C runtime's text mode (LF as CR LF).
#include <fcntl.h>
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
  bool input_ended = false;  // a Ctrl+Z (0x1A) has been read
};

WindowsConsole console;

// A pipe whose reader has gone, as the system says it: ERROR_NO_DATA or
// ERROR_BROKEN_PIPE (ERROR_PIPE_NOT_CONNECTED under Wine).
bool reader_has_gone(DWORD system_error) {
  return system_error == ERROR_NO_DATA || system_error == ERROR_BROKEN_PIPE ||
         system_error == ERROR_PIPE_NOT_CONNECTED;
}

// All of `wide`, in as many calls as the console takes it in.
const char* write_wide(const wchar_t* wide, DWORD length) {
  while (length > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(console.output_handle, wide, length, &written, nullptr)) {
      return reader_has_gone(GetLastError()) ? "broken pipe" : std::strerror(EIO);
    }
    if (written == 0) {
      return std::strerror(EIO);  // nothing taken from a non-empty piece would repeat forever
    }
    wide += written;
    length -= written;
  }
  return nullptr;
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

const char* write_to_console(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t piece = whole_characters_within(bytes, WIDE_PIECE);
    wchar_t wide[WIDE_PIECE];
    const int wide_length = MultiByteToWideChar(SHIFT_JIS_CODE_PAGE, 0, bytes.data(),
                                                static_cast<int>(piece), wide, WIDE_PIECE);
    if (const char* failure = write_wide(wide, static_cast<DWORD>(wide_length))) {
      return failure;
    }
    bytes.remove_prefix(piece);
  }
  return nullptr;
}

// The C runtime's text mode turns each LF into CR LF on the way. Of a pipe
// whose reader has gone, it says EINVAL or EPIPE, and the system why.
const char* write_to_stream(std::string_view bytes) {
  while (!bytes.empty()) {
    const int written = _write(1, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (written <= 0) {
      const int runtime_error = errno;
      const bool gone = reader_has_gone(GetLastError()) || (written < 0 && runtime_error == EPIPE);
      return gone ? "broken pipe" : written < 0 ? std::strerror(runtime_error) : std::strerror(EIO);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return nullptr;
}

// The console's colour is changed under this lock. Once Ctrl+C, Ctrl+Break
// or a closed window has given the console its own colour back (on the
// handler's own thread), the main thread changes it no more.
SRWLOCK colour_lock = SRWLOCK_INIT;
bool colour_given_back = false;

void set_console_colour(WORD attributes) {
  AcquireSRWLockExclusive(&colour_lock);
  if (!colour_given_back) {
    SetConsoleTextAttribute(console.output_handle, attributes);
  }
  ReleaseSRWLockExclusive(&colour_lock);
}

// These end the program through the default handling; the console gets its
// own colour back first.
BOOL WINAPI restore_colour_on_exit(DWORD) {
  AcquireSRWLockExclusive(&colour_lock);
  SetConsoleTextAttribute(console.output_handle, console.saved_attributes);
  colour_given_back = true;
  ReleaseSRWLockExclusive(&colour_lock);
  return FALSE;
}

}  // namespace

PlatformOutput platform_open() {
  // Input is read as bytes: in text mode the C runtime holds back a CR until
  // it sees whether an LF follows, so a line ended by CR alone would get no
  // answer. The reader takes CR as white space; Ctrl+Z is handled below.
  _setmode(0, _O_BINARY);
  console.input_ended = false;
  console.output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console.output_handle, &info);
  console.saved_attributes = info.wAttributes;
  DWORD mode = 0;
  console.console_output = GetConsoleMode(console.output_handle, &mode) != 0;
  return {.interactive = console.console_output,
          .utf8 = false,
          .takes_colours = console.console_output};
}

void platform_prepare_colours() {
  SetConsoleCtrlHandler(restore_colour_on_exit, TRUE);
}

const char* platform_write(std::string_view bytes) {
  return console.console_output ? write_to_console(bytes) : write_to_stream(bytes);
}

// The console's answer is not looked at: the core asks only of a console.
const char* platform_set_colour(Attributes attributes) {
  set_console_colour(attributes);
  return nullptr;
}

const char* platform_restore_colour() {
  set_console_colour(console.saved_attributes);
  return nullptr;
}

// A Ctrl+Z (0x1A) ends the input, from a console, a file or a pipe, as it
// does for Windows programs reading text.
constexpr char END_OF_TEXT_INPUT = 0x1A;

std::size_t platform_read(char* into, std::size_t capacity, const char** failure) {
  if (console.input_ended) {
    return 0;
  }
  const int got = _read(0, into, static_cast<unsigned>(capacity));
  if (got < 0) {
    *failure = std::strerror(errno);
    return 0;
  }
  if (got == 0) {
    return 0;
  }
  const void* end = std::memchr(into, END_OF_TEXT_INPUT, static_cast<std::size_t>(got));
  if (end == nullptr) {
    return static_cast<std::size_t>(got);
  }
  console.input_ended = true;
  return static_cast<std::size_t>(static_cast<const char*>(end) - into);
}

// A console shows the Shift_JIS texts through UTF-16; a file or pipe gets
// them as they are.
MessageCharset platform_message_charset() {
  return MessageCharset::shift_jis;
}

bool platform_user_language_is_japanese() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}
