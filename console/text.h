// Screen texts: written in the source as UTF-8, turned into exact Shift_JIS
// (code page 932) bytes by the compiler, which checks each against the table
// both ways. Nothing here runs at run time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/shift_jis_table.h"

// Both forms of one screen text: the Shift_JIS bytes the program writes, and
// the UTF-8 bytes for terminals that do not speak Shift_JIS.
struct Text {
  std::string_view shift_jis;
  std::string_view utf8;
};

// A UTF-8 string literal usable as a template argument; Length excludes the NUL.
template <std::size_t Length>
struct Utf8 {
  char bytes[Length + 1]{};

  constexpr Utf8() = default;
  constexpr Utf8(const char (&literal)[Length + 1]) {
    for (std::size_t i = 0; i < Length; ++i) {
      bytes[i] = literal[i];
    }
  }
};

template <std::size_t Size>
Utf8(const char (&)[Size]) -> Utf8<Size - 1>;

template <std::size_t Left, std::size_t Right>
consteval Utf8<Left + Right> operator+(const Utf8<Left>& left, const Utf8<Right>& right) {
  Utf8<Left + Right> joined;
  for (std::size_t i = 0; i < Left; ++i) {
    joined.bytes[i] = left.bytes[i];
  }
  for (std::size_t i = 0; i < Right; ++i) {
    joined.bytes[Left + i] = right.bytes[i];
  }
  return joined;
}

template <std::size_t Left, std::size_t Size>
consteval auto operator+(const Utf8<Left>& left, const char (&right)[Size]) {
  return left + Utf8<Size - 1>(right);
}

template <std::size_t Size, std::size_t Right>
consteval auto operator+(const char (&left)[Size], const Utf8<Right>& right) {
  return Utf8<Size - 1>(left) + right;
}

// A run of one piece repeated Count times, so that layouts read as counts.
template <std::size_t Count, std::size_t PieceLength>
consteval Utf8<Count * PieceLength> repeated(const char (&piece)[PieceLength + 1]) {
  Utf8<Count * PieceLength> run;
  for (std::size_t i = 0; i < Count * PieceLength; ++i) {
    run.bytes[i] = piece[i % PieceLength];
  }
  return run;
}

template <std::size_t Count>
inline constexpr auto spaces = repeated<Count, 1>(" ");
template <std::size_t Count>
inline constexpr auto ideographic_spaces = repeated<Count, 3>("　");
template <std::size_t Count>
inline constexpr auto asterisks = repeated<Count, 1>("*");
template <std::size_t Count>
inline constexpr auto underscores = repeated<Count, 1>("_");
template <std::size_t Count>
inline constexpr auto line_feeds = repeated<Count, 1>("\n");

namespace text_encoding {

struct DecodedCharacter {
  char32_t code_point;
  std::size_t length;
};

constexpr DecodedCharacter decode_utf8(const char* bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  if (byte(0) < 0x80) {
    return {byte(0), 1};
  }
  if ((byte(0) & 0xE0) == 0xC0) {
    return {static_cast<char32_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)), 2};
  }
  if ((byte(0) & 0xF0) == 0xE0) {
    return {static_cast<char32_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) |
                                  (byte(2) & 0x3F)),
            3};
  }
  return {static_cast<char32_t>(((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                                ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F)),
          4};
}

constexpr bool in_shift_jis_table(char32_t code_point) {
  for (const ShiftJisCode& entry : SHIFT_JIS_CODES) {
    if (entry.unicode == code_point) {
      return true;
    }
  }
  return false;
}

constexpr unsigned shift_jis_code(char32_t code_point) {
  for (const ShiftJisCode& entry : SHIFT_JIS_CODES) {
    if (entry.unicode == code_point) {
      return entry.shift_jis;
    }
  }
  return 0;
}

constexpr char32_t unicode_of(unsigned shift_jis) {
  for (const ShiftJisCode& entry : SHIFT_JIS_CODES) {
    if (entry.shift_jis == shift_jis) {
      return entry.unicode;
    }
  }
  return 0;
}

// The first character of a text that the table lacks, or 0.
template <std::size_t Length>
constexpr char32_t first_missing_character(const Utf8<Length>& text) {
  for (std::size_t at = 0; at < Length;) {
    const DecodedCharacter character = decode_utf8(text.bytes, at);
    if (character.code_point >= 0x80 && !in_shift_jis_table(character.code_point)) {
      return character.code_point;
    }
    at += character.length;
  }
  return 0;
}

// Never defined: a text with a character the table lacks fails to compile
// with this name, the character's code point spelled out in it, as in
// character_missing_from_shift_jis_table<'U', '+', '8', 'A', '0', '8'>.
template <char... CodePoint>
struct character_missing_from_shift_jis_table;

constexpr char hex_digit(char32_t code_point, int place) {
  return "0123456789ABCDEF"[(code_point >> (4 * place)) & 0xF];
}

template <char32_t CodePoint>
consteval bool in_table_or_named() {
  if constexpr (CodePoint > 0xFFFF) {
    return sizeof(character_missing_from_shift_jis_table<
                  'U', '+', hex_digit(CodePoint, 5), hex_digit(CodePoint, 4),
                  hex_digit(CodePoint, 3), hex_digit(CodePoint, 2), hex_digit(CodePoint, 1),
                  hex_digit(CodePoint, 0)>) > 0;
  } else if constexpr (CodePoint != 0) {
    return sizeof(character_missing_from_shift_jis_table<
                  'U', '+', hex_digit(CodePoint, 3), hex_digit(CodePoint, 2),
                  hex_digit(CodePoint, 1), hex_digit(CodePoint, 0)>) > 0;
  }
  return true;
}

template <std::size_t Length>
constexpr std::size_t shift_jis_length(const Utf8<Length>& text) {
  std::size_t length = 0;
  for (std::size_t at = 0; at < Length;) {
    const DecodedCharacter character = decode_utf8(text.bytes, at);
    length += character.code_point < 0x80 ? 1 : 2;
    at += character.length;
  }
  return length;
}

template <Utf8 Source>
consteval auto encode_shift_jis() {
  std::array<char, shift_jis_length(Source)> encoded{};
  std::size_t out = 0;
  for (std::size_t at = 0; at < sizeof(Source.bytes) - 1;) {
    const DecodedCharacter character = decode_utf8(Source.bytes, at);
    if (character.code_point < 0x80) {
      encoded[out++] = static_cast<char>(character.code_point);
    } else {
      const unsigned code = shift_jis_code(character.code_point);
      encoded[out++] = static_cast<char>(code >> 8);
      encoded[out++] = static_cast<char>(code & 0xFF);
    }
    at += character.length;
  }
  return encoded;
}

// The Shift_JIS bytes read back through the table give the text again.
template <Utf8 Source, std::size_t Size>
consteval bool decodes_to_source(const std::array<char, Size>& encoded) {
  std::size_t at = 0;
  for (std::size_t in = 0; in < Size;) {
    const auto byte = static_cast<unsigned char>(encoded[in]);
    const DecodedCharacter expected = decode_utf8(Source.bytes, at);
    char32_t decoded = byte;
    if (byte >= 0x80) {
      decoded = unicode_of(byte << 8 | static_cast<unsigned char>(encoded[in + 1]));
      ++in;
    }
    if (decoded != expected.code_point) {
      return false;
    }
    at += expected.length;
    ++in;
  }
  return at == sizeof(Source.bytes) - 1;
}

template <Utf8 Source>
consteval auto checked_shift_jis() {
  static_assert(in_table_or_named<first_missing_character(Source)>());
  constexpr auto encoded = encode_shift_jis<Source>();
  static_assert(decodes_to_source<Source>(encoded),
                "the Shift_JIS table does not give this text back: two characters share a code");
  return encoded;
}

template <Utf8 Source>
inline constexpr auto shift_jis_bytes = checked_shift_jis<Source>();

}  // namespace text_encoding

// A screen text: its Shift_JIS bytes made and checked while compiling.
template <Utf8 Source>
inline constexpr Text text{std::string_view(text_encoding::shift_jis_bytes<Source>.data(),
                                            text_encoding::shift_jis_bytes<Source>.size()),
                           std::string_view(Source.bytes, sizeof(Source.bytes) - 1)};
