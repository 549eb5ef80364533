// A result row: one screen text with exactly one "%d", checked when compiling
// and split there when written. Only write_number_text takes it; write_text
// cannot.
#pragma once

#include <cstddef>

#include "console/number_text.h"
#include "console/text.h"

struct ResultRow;

template <Utf8 Source>
consteval ResultRow checked_result_row();

struct ResultRow {
  Text text;

 private:
  // Made by result_row alone, which checks it.
  explicit constexpr ResultRow(Text row) : text(row) {}

  template <Utf8 Source>
  friend consteval ResultRow checked_result_row();
};

namespace result_row_check {

// A row with another count of "%d" names this, with the count, the way a
// text with a character the table lacks names the character (text.h).
template <std::size_t Placeholders>
struct row_needs_exactly_one_placeholder;

template <std::size_t Placeholders, bool Wrong = (Placeholders != 1)>
inline const std::size_t named_placeholder_count = 0;

template <std::size_t Placeholders>
inline const std::size_t named_placeholder_count<Placeholders, true> =
    sizeof(row_needs_exactly_one_placeholder<Placeholders>);

}  // namespace result_row_check

template <Utf8 Source>
consteval ResultRow checked_result_row() {
  constexpr Text row = text<Source>;
  // "%" is never part of a two-byte Shift_JIS character, so both forms
  // count the same.
  static_cast<void>(&result_row_check::named_placeholder_count<placeholder_count(row.utf8)>);
  return ResultRow(row);
}

// A result row from its UTF-8 source, as text<> makes a screen text.
template <Utf8 Source>
inline constexpr ResultRow result_row = checked_result_row<Source>();
