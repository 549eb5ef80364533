// The console core, the same on every platform: the choice of a text's form,
// the output buffer for files and pipes, the number reader on standard input,
// the end of the run at the first failed write, and the escaping of an
// argument echoed in a message.
#include "console/console.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/platform.h"

namespace {

constexpr std::size_t OUTPUT_BUFFER_SIZE = 64 * 1024;

std::size_t refill_from_standard_input(void*, char* into, std::size_t capacity);

struct Console {
  PlatformOutput output{};
  bool colours_shown = false;
  bool failed = false;
  bool input_failed = false;
  std::size_t held = 0;
  char buffer[OUTPUT_BUFFER_SIZE];
  InputBuffer input{refill_from_standard_input, nullptr};
};

Console console;

// The one place a failed write is kept: said once, when it happens; from
// then on nothing is written or read, and the run ends.
void take_note_of(const char* failure) {
  if (failure == nullptr || console.failed) {
    return;
  }
  console.failed = true;
  std::fprintf(stderr, "mirokante: cannot write standard output: %s\n", failure);
}

void deliver(std::string_view bytes) {
  if (!console.failed && !bytes.empty()) {
    take_note_of(platform_write(bytes));
  }
}

void flush_output() {
  deliver({console.buffer, console.held});
  console.held = 0;
}

void put_bytes(std::string_view bytes) {
  if (console.output.interactive) {
    deliver(bytes);
    return;
  }
  // The buffer goes out only when full, so a file is written in whole
  // 64 KiB blocks, as a copy would write it.
  while (!bytes.empty() && !console.failed) {
    const std::size_t room = sizeof console.buffer - console.held;
    const std::size_t taken = bytes.size() < room ? bytes.size() : room;
    std::memcpy(console.buffer + console.held, bytes.data(), taken);
    console.held += taken;
    bytes.remove_prefix(taken);
    if (console.held == sizeof console.buffer) {
      flush_output();
    }
  }
}

std::string_view form_of(const Text& text) {
  return console.output.utf8 ? text.utf8 : text.shift_jis;
}

std::size_t refill_from_standard_input(void*, char* into, std::size_t capacity) {
  // About to wait for the user: whoever reads our output must see the prompt.
  flush_output();
  if (console.failed || console.input_failed) {
    return 0;
  }
  const char* failure = nullptr;
  const std::size_t got = platform_read(into, capacity, &failure);
  if (failure != nullptr) {
    // Said once; the input then counts as ended, and the run fails.
    console.input_failed = true;
    std::fprintf(stderr, "mirokante: cannot read standard input: %s\n", failure);
  }
  return got;
}

// The user's wish, wherever it means something: NO_COLOR set and not empty
// (no-color.org), or a terminal that calls itself dumb.
bool colours_wanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  const bool no_colour_set = no_colour != nullptr && no_colour[0] != '\0';
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  return !no_colour_set && !dumb;
}

}  // namespace

void open_console() {
  console.output = platform_open();
  console.colours_shown = console.output.takes_colours && colours_wanted();
  if (console.colours_shown) {
    platform_prepare_colours();
  }
  console.failed = false;
  console.input_failed = false;
  console.held = 0;
  console.input.next = console.input.end = 0;
  console.input.ended = false;
}

void open_console_for_messages() {
  open_console();
  console.output.utf8 = platform_message_charset() != MessageCharset::shift_jis;
}

// Japanese only where the character set the messages are written in can
// show it (UTF-8, Shift_JIS): another one's user (ASCII, EUC-JP, Latin-1)
// reads English, which ASCII writes alike in all of them.
bool user_language_is_japanese() {
  const MessageCharset charset = platform_message_charset();
  return platform_user_language_is_japanese() &&
         (charset == MessageCharset::utf8 || charset == MessageCharset::shift_jis);
}

void write_text(const Text& text) {
  put_bytes(form_of(text));
}

void write_texts(std::span<const Text> texts) {
  for (const Text& text : texts) {
    write_text(text);
  }
}

namespace {

// What was written before goes out first, in the colour it was written in.
void set_text_colour(Attributes attributes) {
  if (console.colours_shown && !console.failed) {
    flush_output();
    take_note_of(platform_set_colour(attributes));
  }
}

void restore_text_colour() {
  if (console.colours_shown && !console.failed) {
    flush_output();
    take_note_of(platform_restore_colour());
  }
}

}  // namespace

void write_texts_in_colour(Attributes colour, std::span<const Text> texts) {
  set_text_colour(colour);
  write_texts(texts);
  restore_text_colour();
}

void write_number_text(const ResultRow& row, std::int64_t value) {
  char digits[DECIMAL_CAPACITY];
  const PlaceholderSplit split = split_at_placeholder(form_of(row.text));
  put_bytes(split.before);
  put_bytes(format_decimal(value, digits));
  put_bytes(split.after);
}

NumberRead read_number() {
  if (console.failed) {
    return {ReadStatus::end_of_input, 0};
  }
  return read_number_from(console.input);
}

void discard_line() {
  if (!console.failed) {
    discard_line_from(console.input);
  }
}

int finish_console(int status) {
  flush_output();
  return console.failed || console.input_failed ? 1 : status;
}

std::string_view in_message_form(const Text& text) {
  return platform_message_charset() == MessageCharset::shift_jis ? text.shift_jis : text.utf8;
}

namespace {

bool is_control(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

bool is_c1(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9f;
}

// One character of an argument, in the character set the message is
// written in: its length in bytes, and whether it is written escaped (a
// control that could drive the terminal, a backslash, or a byte that
// starts no character there).
struct ArgumentCharacter {
  std::size_t length;
  bool escaped;
};

ArgumentCharacter shift_jis_character(std::string_view bytes, std::size_t at) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const bool lead = starts_double_byte(first);
  if (lead && at + 1 < bytes.size()) {
    // A trail byte may be 0x5C, a backslash in ASCII: part of the character.
    const auto trail = static_cast<unsigned char>(bytes[at + 1]);
    if (trail >= 0x40 && trail <= 0xfc && trail != 0x7f) {
      return {2, false};
    }
  }
  return {1, lead || first == 0x80 || first == 0xa0 || first >= 0xfd};
}

// The bytes a UTF-8 lead byte takes, and the range its second byte must be
// in for the shortest form of a scalar value (U+0080 to U+D7FF, U+E000 to
// U+10FFFF): no overlong form, no surrogate, nothing above U+10FFFF.
struct Utf8Lead {
  std::size_t length;
  unsigned low;
  unsigned high;
};

Utf8Lead utf8_lead(unsigned char first) {
  if (first >= 0xc2 && first <= 0xdf) {
    return {2, 0x80, 0xbf};
  }
  if (first >= 0xe0 && first <= 0xef) {
    return {3, first == 0xe0 ? 0xa0U : 0x80U, first == 0xed ? 0x9fU : 0xbfU};
  }
  if (first >= 0xf0 && first <= 0xf4) {
    return {4, first == 0xf0 ? 0x90U : 0x80U, first == 0xf4 ? 0x8fU : 0xbfU};
  }
  return {0, 0, 0};
}

// Unicode's format characters (general category Cf, as of Unicode 15) and
// the line and paragraph separators: a terminal that follows bidirectional
// text would show the rest of a message reversed after U+202E, and the
// others hide or break what is shown.
struct CodePoints {
  std::uint32_t first;
  std::uint32_t last;
};
constexpr CodePoints FORMAT_OR_SEPARATOR[] = {
    {0x00ad, 0x00ad},   {0x0600, 0x0605},   {0x061c, 0x061c},   {0x06dd, 0x06dd},
    {0x070f, 0x070f},   {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x180e, 0x180e},
    {0x200b, 0x200f},   {0x2028, 0x202e},   {0x2060, 0x2064},   {0x2066, 0x206f},
    {0xfeff, 0xfeff},   {0xfff9, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd},
    {0x13430, 0x1343f}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001},
    {0xe0020, 0xe007f}};

bool is_format_or_separator(std::uint32_t code) {
  for (const CodePoints& range : FORMAT_OR_SEPARATOR) {
    if (code >= range.first && code <= range.last) {
      return true;
    }
  }
  return false;
}

// The scalar value of a whole UTF-8 character of `length` bytes.
std::uint32_t utf8_scalar(std::string_view bytes, std::size_t at, std::size_t length) {
  static constexpr unsigned LEAD_BITS[] = {0, 0, 0x1f, 0x0f, 0x07};
  std::uint32_t code = static_cast<unsigned char>(bytes[at]) & LEAD_BITS[length];
  for (std::size_t i = 1; i < length; ++i) {
    code = code << 6 | (static_cast<unsigned char>(bytes[at + i]) & 0x3f);
  }
  return code;
}

// Anything but a character's shortest form is escaped a byte at a time: a
// terminal with a lenient decoder could take an overlong ESC or CSI for one.
ArgumentCharacter utf8_character(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const Utf8Lead lead = utf8_lead(byte(0));
  bool whole = lead.length > 0 && at + lead.length <= bytes.size() && byte(1) >= lead.low &&
               byte(1) <= lead.high;
  for (std::size_t i = 2; whole && i < lead.length; ++i) {
    whole = (byte(i) & 0xc0) == 0x80;
  }
  if (!whole) {
    return {1, true};
  }
  // U+0080 to U+009F: C2 80 to C2 9F.
  return {lead.length, (byte(0) == 0xc2 && is_c1(byte(1))) ||
                           is_format_or_separator(utf8_scalar(bytes, at, lead.length))};
}

// EUC-JP: two bytes of A1 to FE (JIS X 0208), SS2 (8E) and one of A1 to DF
// (a half-width kana), SS3 (8F) and two of A1 to FE (JIS X 0212), each one
// character; SS2 or SS3 with bytes that make none is escaped whole, with
// the bytes it takes, and any other byte alone.
ArgumentCharacter euc_jp_character(std::string_view bytes, std::size_t at) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const bool single_shift = first == 0x8e || first == 0x8f;
  const std::size_t length = first == 0x8f                                      ? 3
                             : single_shift || (first >= 0xa1 && first <= 0xfe) ? 2
                                                                                : 1;
  const std::size_t left = bytes.size() - at;
  const std::size_t present = left < length ? left : length;
  bool valid = length > 1 && present == length;
  for (std::size_t i = 1; valid && i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    valid = next >= 0xa1 && next <= (first == 0x8e ? 0xdf : 0xfe);
  }
  if (valid) {
    return {length, false};
  }
  return {single_shift ? present : 1, true};
}

ArgumentCharacter argument_character(std::string_view bytes, std::size_t at,
                                     MessageCharset charset) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  if (first < 0x80) {
    return {1, is_control(first) || first == '\\'};
  }
  switch (charset) {
    case MessageCharset::shift_jis:
      return shift_jis_character(bytes, at);
    case MessageCharset::utf8:
    case MessageCharset::ascii:
      return utf8_character(bytes, at);
    case MessageCharset::euc_jp:
      return euc_jp_character(bytes, at);
    case MessageCharset::other:
      break;
  }
  // A C1 byte is one to a terminal that reads bytes.
  return {1, is_c1(first)};
}

void write_octal_escape(unsigned char byte) {
  const char escape[4] = {'\\', static_cast<char>('0' + (byte >> 6)),
                          static_cast<char>('0' + ((byte >> 3) & 7)),
                          static_cast<char>('0' + (byte & 7))};
  std::fwrite(escape, 1, sizeof escape, stderr);
}

}  // namespace

// Character by character, so that no character of the message's set is
// split: a Shift_JIS character whose second byte is a backslash's stays whole.
void write_argument_to_standard_error(std::string_view argument) {
  const MessageCharset charset = platform_message_charset();
  std::size_t plain_from = 0;
  for (std::size_t at = 0; at < argument.size();) {
    const ArgumentCharacter character = argument_character(argument, at, charset);
    if (character.escaped) {
      std::fwrite(argument.data() + plain_from, 1, at - plain_from, stderr);
      if (argument[at] == '\\') {
        std::fwrite("\\\\", 1, 2, stderr);
      } else {
        for (std::size_t i = 0; i < character.length; ++i) {
          write_octal_escape(static_cast<unsigned char>(argument[at + i]));
        }
      }
      plain_from = at + character.length;
    }
    at += character.length;
  }
  std::fwrite(argument.data() + plain_from, 1, argument.size() - plain_from, stderr);
  std::fflush(stderr);
}

void write_to_standard_error(std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    std::fwrite(piece.data(), 1, piece.size(), stderr);
  }
  std::fflush(stderr);
}
