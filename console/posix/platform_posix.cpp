// The console back end on Linux (POSIX). A terminal gets UTF-8 (unless its
// locale is Shift_JIS) and ANSI colours; a file or pipe gets the exact
// Shift_JIS bytes and no escape sequences. Descriptors left non-blocking by
// a parent are waited for, and a terminal is never left coloured by a signal.
#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/ansi_colour.h"
#include "console/platform.h"
#include "console/posix/terminal_guard_posix.h"

namespace {

// Whether standard input and output were terminals at the start: one that
// has gone answers no question about itself any more.
bool input_was_terminal = false;
bool output_was_terminal = false;

// A terminal that has gone (its window closed, its line hung up) sends
// SIGHUP and fails every read and write with EIO, in either order. The run
// always ends by the SIGHUP, as it would had the signal come first; unless
// SIGHUP is ignored (nohup), where the failure is reported.
void end_by_hangup_if_gone(int error, bool terminal) {
  if (error == EIO && terminal) {
    ::raise(SIGHUP);
  }
}

const char* write_bytes(std::string_view bytes) {
  const int error = write_all_to_output(bytes.data(), bytes.size());
  end_by_hangup_if_gone(error, output_was_terminal);
  return error == 0 ? nullptr : std::strerror(error);
}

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

bool is_shift_jis_name(std::string_view codeset) {
  bool shift_jis = false;
  // SHIFTJIS is glibc's own spelling of a locale's name (ja_JP.shiftjis).
  for (std::string_view name : {"SHIFT_JIS", "SHIFT-JIS", "SHIFTJIS", "SJIS", "CP932", "932",
                                "WINDOWS-31J", "MS932", "SHIFT_JISX0213", "SHIFTJISX0213"}) {
    shift_jis = shift_jis || equals_ignoring_case(codeset, name);
  }
  return shift_jis;
}

// The character set a locale's name gives, as in ja_JP.SJIS@euro: what
// stands between the dot and the at sign.
std::string_view codeset_in_name(std::string_view name) {
  // Cut by hand: substr() may throw, and would bring in libstdc++ for that
  // alone.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    return {};
  }
  const std::string_view after(name.data() + dot + 1, name.size() - dot - 1);
  const std::size_t at = after.find('@');
  return {after.data(), at == std::string_view::npos ? after.size() : at};
}

// The name setlocale would have used for LC_CTYPE.
std::string_view locale_name_in_environment() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
      return value;
    }
  }
  return {};
}

bool is_utf8_name(std::string_view codeset) {
  return equals_ignoring_case(codeset, "UTF-8") || equals_ignoring_case(codeset, "UTF8");
}

bool is_euc_jp_name(std::string_view codeset) {
  bool euc_jp = false;
  // ujis is an old name of glibc's for it (ja_JP.ujis).
  for (std::string_view name : {"EUC-JP", "EUCJP", "UJIS", "EUC-JP-MS", "EUCJP-MS"}) {
    euc_jp = euc_jp || equals_ignoring_case(codeset, name);
  }
  return euc_jp;
}

MessageCharset charset_named(std::string_view codeset) {
  if (is_shift_jis_name(codeset)) {
    return MessageCharset::shift_jis;
  }
  if (is_utf8_name(codeset)) {
    return MessageCharset::utf8;
  }
  return is_euc_jp_name(codeset) ? MessageCharset::euc_jp : MessageCharset::other;
}

// The C locale's ASCII is written as UTF-8, as the C locale always has been
// here, but in English.
MessageCharset locale_charset() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    // Not installed here (Debian ships no Shift_JIS locale): its name still
    // says what the terminal shows; a name without a character set is the
    // C locale's UTF-8.
    const std::string_view codeset = codeset_in_name(locale_name_in_environment());
    return codeset.empty() ? MessageCharset::utf8 : charset_named(codeset);
  }
  const std::string_view codeset = nl_langinfo(CODESET);
  const MessageCharset charset =
      codeset == "ANSI_X3.4-1968" ? MessageCharset::ascii : charset_named(codeset);
  std::setlocale(LC_CTYPE, "C");
  return charset;
}

bool locale_is_shift_jis() {
  return locale_charset() == MessageCharset::shift_jis;
}

}  // namespace

PlatformOutput platform_open() {
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  output_was_terminal = terminal;
  input_was_terminal = ::isatty(STDIN_FILENO) == 1;
  return {.interactive = terminal,
          .utf8 = terminal && !locale_is_shift_jis(),
          .takes_colours = terminal};
}

void platform_prepare_colours() {
  install_terminal_guard();
}

const char* platform_write(std::string_view bytes) {
  return write_bytes(bytes);
}

const char* platform_set_colour(Attributes attributes) {
  char sequence[ANSI_COLOUR_CAPACITY];
  const int length = format_ansi_colour(attributes, sequence, sizeof sequence);
  const std::string_view colour(sequence, static_cast<std::size_t>(length));
  set_due_colour(colour);
  return write_bytes(colour);
}

// A terminal's own colour cannot be asked for, so the colour saved at start
// is brought back by a reset.
const char* platform_restore_colour() {
  clear_due_colour();
  return write_bytes(ANSI_RESET);
}

std::size_t platform_read(char* into, std::size_t capacity, const char** failure) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, into, capacity);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_for(STDIN_FILENO, POLLIN);
    } else if (errno != EINTR) {
      end_by_hangup_if_gone(errno, input_was_terminal);
      *failure = std::strerror(errno);
      return 0;
    }
  }
}

MessageCharset platform_message_charset() {
  return locale_charset();
}

// The first of these that is set names the language of messages.
bool platform_user_language_is_japanese() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
      return std::string_view(value).starts_with("ja");
    }
  }
  return false;
}
