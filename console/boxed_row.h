// Rows inside a box of asterisks, checked when compiling to line up with its
// rule: a row a column short or long does not compile, and the error names
// the row's columns and the box's.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/compile_fault.h"
#include "console/number_text.h"
#include "console/result_row.h"
#include "console/text.h"

// The columns the first line of a Shift_JIS text takes on the console: two
// for a character of two bytes, one for any other.
constexpr std::size_t first_line_columns(std::string_view shift_jis) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < shift_jis.size() && shift_jis[at] != '\n'; ++at) {
    const bool lead = starts_double_byte(static_cast<unsigned char>(shift_jis[at]));
    columns += lead ? 2 : 1;
    at += lead ? 1 : 0;
  }
  return columns;
}

// A box's rule of asterisks: indented, as wide as the box, then its line
// feeds.
template <std::size_t Indent, std::size_t Width, std::size_t LineFeeds>
inline constexpr Text box_rule = text<spaces<Indent> + asterisks<Width> + line_feeds<LineFeeds>>;

namespace boxed_row_check {

// A row that does not end where its box's rule ends names this, with both
// widths in columns, for compile_fault.
template <std::size_t RowColumns, std::size_t BoxColumns>
struct row_does_not_line_up_with_its_box;

template <std::size_t RowColumns, std::size_t BoxColumns>
consteval void check() {
  static_cast<void>(&compile_fault<RowColumns != BoxColumns,
                                   row_does_not_line_up_with_its_box<RowColumns, BoxColumns>>);
}

}  // namespace boxed_row_check

// A result row inside a box of `Indent` spaces and `Width` asterisks, lined
// up where its number has the `UsualDigits` digits it usually has (another
// count moves the row's end by the difference).
template <std::size_t Indent, std::size_t Width, std::size_t UsualDigits, Utf8 Source>
consteval ResultRow checked_boxed_result_row() {
  constexpr ResultRow row = result_row<Source>;
  constexpr PlaceholderSplit split = split_at_placeholder(row.text.shift_jis);
  boxed_row_check::check<first_line_columns(split.before) + UsualDigits +
                             first_line_columns(split.after),
                         Indent + Width>();
  return row;
}

template <std::size_t Indent, std::size_t Width, std::size_t UsualDigits, Utf8 Source>
inline constexpr ResultRow boxed_result_row =
    checked_boxed_result_row<Indent, Width, UsualDigits, Source>();

// A row of text alone inside such a box.
template <std::size_t Indent, std::size_t Width, Utf8 Source>
consteval Text checked_boxed_row() {
  constexpr Text row = text<Source>;
  boxed_row_check::check<first_line_columns(row.shift_jis), Indent + Width>();
  return row;
}

template <std::size_t Indent, std::size_t Width, Utf8 Source>
inline constexpr Text boxed_row = checked_boxed_row<Indent, Width, Source>();
