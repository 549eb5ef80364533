// Misuses the console's types must reject when compiling. Built once as it
// stands (it must compile) and once with MISUSE (it must not).
#include "console/boxed_row.h"
#include "console/console.h"

namespace {

[[maybe_unused]] void misuse() {
  constexpr Text plain = text<"no number here\n">;
  constexpr ResultRow row = result_row<"*%d kg*\n">;
  write_text(plain);
  write_number_text(row, 60);
  // A box of 4 + 7 columns and its row, lined up for two digits.
  write_number_text(boxed_result_row<4, 7, 2, spaces<4> + "*%d kg*\n">, 60);
#if defined(MISUSE) && defined(CASE_text_to_write_number_text)
  write_number_text(plain, 60);
#elif defined(MISUSE) && defined(CASE_row_to_write_text)
  write_text(row);
#elif defined(MISUSE) && defined(CASE_row_without_placeholder)
  write_number_text(result_row<"*60 kg*\n">, 60);
#elif defined(MISUSE) && defined(CASE_row_with_two_placeholders)
  write_number_text(result_row<"*%d kg, %d kg*\n">, 60);
#elif defined(MISUSE) && defined(CASE_box_row_a_column_short)
  write_number_text(boxed_result_row<4, 7, 2, spaces<4> + "*%dkg*\n">, 60);
#elif defined(MISUSE) && defined(CASE_character_missing_from_table)
  write_text(text<"齟齬、齟\n">);  // characters no screen will use, not in the table
#endif
}

}  // namespace
