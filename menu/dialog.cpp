/*
 * Prompts and reads in a loop until a number arrives or the input ends; the pause reuses that
 * loop.
 */
#include "menu/dialog.h"

#include "console/console.h"

std::optional<std::int32_t> ask_for_number(std::span<const Text> prompt) {
  for (;;) {
    write_texts(prompt);
    const NumberRead answer = read_number();
    switch (answer.status) {
      case ReadStatus::value:
        return answer.value;
      case ReadStatus::end_of_input:
        return std::nullopt;
      case ReadStatus::not_a_number:
        discard_line();
        write_text(NOT_A_NUMBER_HINT);
        break;
    }
  }
}

ScreenEnd pause_for_continue(const Text& pause) {
  // Tests only that a number came, so 0 continues too.
  return ask_for_number({&pause, 1}) ? ScreenEnd::back_to_menu : ScreenEnd::input_ended;
}
