// A result row: one screen text with exactly one "%d", checked when compiling
// and split there when written. Only write_number_text takes it; write_text
// cannot.
#pragma once

#include "console/number_text.h"
#include "console/text.h"

namespace result_row_check {
// Deliberately not constexpr: reaching it makes the row fail to compile.
inline void row_needs_exactly_one_placeholder() {}
}  // namespace result_row_check

struct ResultRow {
  Text text;

  explicit consteval ResultRow(Text row) : text(row) {
    if (placeholder_count(row.utf8) != 1 || placeholder_count(row.shift_jis) != 1) {
      result_row_check::row_needs_exactly_one_placeholder();
    }
  }
};
