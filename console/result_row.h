// A result row: one screen text with exactly one "%d", checked when compiling
// and split there when written. Only write_number_text takes it; write_text
// cannot.
#pragma once

#include <cstddef>

#include "console/compile_fault.h"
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

// A row with another count of "%d" names this, with the count, for
// compile_fault.
template <std::size_t Placeholders>
struct row_needs_exactly_one_placeholder;

}  // namespace result_row_check

template <Utf8 Source>
consteval ResultRow checked_result_row() {
  constexpr Text row = text<Source>;
  // "%" is never part of a two-byte Shift_JIS character, so both forms
  // count the same.
  constexpr std::size_t placeholders = placeholder_count(row.utf8);
  static_cast<void>(
      &compile_fault<placeholders != 1,
                     result_row_check::row_needs_exactly_one_placeholder<placeholders>>);
  return ResultRow(row);
}

// A result row from its UTF-8 source, as text<> makes a screen text.
template <Utf8 Source>
inline constexpr ResultRow result_row = checked_result_row<Source>();
