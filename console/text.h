// Screen texts: written in the source as UTF-8, turned into exact Shift_JIS
// (code page 932) bytes by the compiler, which checks that the table holds
// every character of each. Nothing here runs at run time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "console/compile_fault.h"
#include "console/shift_jis_table.h"

// Both forms of one screen text: the Shift_JIS bytes the program writes, and
// the UTF-8 bytes for terminals that do not speak Shift_JIS.
struct Text {
  std::string_view shift_jis;
  std::string_view utf8;
};

// Whether `byte` starts a character of two bytes in Shift_JIS (code page 932).
constexpr bool starts_double_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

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

// Calls visit(character) for each character of a text, in order.
template <std::size_t Length, typename Visit>
constexpr void for_each_character(const Utf8<Length>& text, Visit visit) {
  for (std::size_t at = 0; at < Length;) {
    const DecodedCharacter character = decode_utf8(text.bytes, at);
    visit(character);
    at += character.length;
  }
}

// The code of a character, or 0 where the table lacks it.
constexpr unsigned shift_jis_code(char32_t code_point) {
  for (const ShiftJisCode& entry : SHIFT_JIS_CODES) {
    if (entry.unicode == code_point) {
      return entry.shift_jis;
    }
  }
  return 0;
}

inline constexpr std::size_t SHIFT_JIS_TABLE_SIZE =
    sizeof(SHIFT_JIS_CODES) / sizeof(SHIFT_JIS_CODES[0]);

// The first entry that repeats an earlier one's character or code, or the
// table's size: with none, every text reads back through the table as it
// was written.
constexpr std::size_t first_repeated_entry() {
  for (std::size_t entry = 0; entry < SHIFT_JIS_TABLE_SIZE; ++entry) {
    for (std::size_t earlier = 0; earlier < entry; ++earlier) {
      if (SHIFT_JIS_CODES[earlier].unicode == SHIFT_JIS_CODES[entry].unicode ||
          SHIFT_JIS_CODES[earlier].shift_jis == SHIFT_JIS_CODES[entry].shift_jis) {
        return entry;
      }
    }
  }
  return SHIFT_JIS_TABLE_SIZE;
}

// The characters of a text that the table lacks, each once, in order.
template <std::size_t Length>
struct MissingCharacters {
  char32_t code_points[Length + 1]{};
  std::size_t count = 0;
};

template <std::size_t Length>
constexpr MissingCharacters<Length> missing_characters(const Utf8<Length>& text) {
  MissingCharacters<Length> missing;
  for_each_character(text, [&](const DecodedCharacter& character) {
    if (character.code_point < 0x80 || shift_jis_code(character.code_point) != 0) {
      return;
    }
    bool named_already = false;
    for (std::size_t i = 0; i < missing.count; ++i) {
      named_already = named_already || missing.code_points[i] == character.code_point;
    }
    if (!named_already) {
      missing.code_points[missing.count++] = character.code_point;
    }
  });
  return missing;
}

// The faults of texts and of the table, each named for compile_fault:
// a character missing from the table, by its code point, as in
// character_missing_from_shift_jis_table<'U', '+', '8', 'A', '0', '8'>;
template <char... CodePoint>
struct character_missing_from_shift_jis_table;

// and an entry (counted from 0) whose character or code an earlier one has.
template <std::size_t Entry>
struct shift_jis_table_entry_repeats_an_earlier_one;

// Named here to have the table checked once, where the header is read.
inline constexpr const std::size_t* TABLE_CHECKED =
    &compile_fault<(first_repeated_entry() < SHIFT_JIS_TABLE_SIZE),
                   shift_jis_table_entry_repeats_an_earlier_one<first_repeated_entry()>>;

constexpr char hex_digit(char32_t code_point, std::size_t place) {
  return "0123456789ABCDEF"[(code_point >> (4 * place)) & 0xF];
}

// Four hex digits at least, as U+ is written.
constexpr std::size_t hex_digits(char32_t code_point) {
  std::size_t digits = 4;
  while (digits < 8 && (code_point >> (4 * digits)) != 0) {
    ++digits;
  }
  return digits;
}

template <char32_t CodePoint, typename Places = std::make_index_sequence<hex_digits(CodePoint)>>
struct MissingCharacterName;

template <char32_t CodePoint, std::size_t... Place>
struct MissingCharacterName<CodePoint, std::index_sequence<Place...>> {
  using type =
      character_missing_from_shift_jis_table<'U', '+',
                                             hex_digit(CodePoint, sizeof...(Place) - 1 - Place)...>;
};

// One fault for each missing character.
template <auto Missing, typename Indices = std::make_index_sequence<Missing.count>>
inline const std::size_t named_missing_characters = 0;

template <auto Missing, std::size_t... Index>
inline const std::size_t named_missing_characters<Missing, std::index_sequence<Index...>> =
    (compile_fault<true, typename MissingCharacterName<Missing.code_points[Index]>::type> + ... +
     0);

template <std::size_t Length>
constexpr std::size_t shift_jis_length(const Utf8<Length>& text) {
  std::size_t length = 0;
  for_each_character(text, [&](const DecodedCharacter& character) {
    length += character.code_point < 0x80 ? 1 : 2;
  });
  return length;
}

template <Utf8 Source>
consteval auto encode_shift_jis() {
  std::array<char, shift_jis_length(Source)> encoded{};
  std::size_t out = 0;
  for_each_character(Source, [&](const DecodedCharacter& character) {
    if (character.code_point < 0x80) {
      encoded[out++] = static_cast<char>(character.code_point);
    } else {
      const unsigned code = shift_jis_code(character.code_point);
      encoded[out++] = static_cast<char>(code >> 8);
      encoded[out++] = static_cast<char>(code & 0xFF);
    }
  });
  return encoded;
}

// A text the table cannot encode gets one error a missing character and
// nothing after it.
template <Utf8 Source>
consteval auto checked_shift_jis() {
  constexpr auto missing = missing_characters(Source);
  if constexpr (missing.count > 0) {
    static_cast<void>(&named_missing_characters<missing>);
    return std::array<char, 0>{};
  } else {
    return encode_shift_jis<Source>();
  }
}

template <Utf8 Source>
inline constexpr auto shift_jis_bytes = checked_shift_jis<Source>();

}  // namespace text_encoding

// A screen text: its Shift_JIS bytes made and checked while compiling.
template <Utf8 Source>
inline constexpr Text text{std::string_view(text_encoding::shift_jis_bytes<Source>.data(),
                                            text_encoding::shift_jis_bytes<Source>.size()),
                           std::string_view(Source.bytes, sizeof(Source.bytes) - 1)};
