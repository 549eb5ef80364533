/*
 * Turns the outcomes of read_number into a number, a repeated prompt or a report that the input
 * ended.
 */
#include "console/console.h"
#include "menu/menu.h"

std::optional<std::int32_t> ask_for_number(std::span<const Text> prompt) {
  for (;;) {
    for (const Text& text : prompt) {
      write_text(text);
    }
    const NumberRead answer = read_number();
    switch (answer.status) {
      case ReadStatus::value:
        return answer.value;
      case ReadStatus::end_of_input:
        return std::nullopt;
      case ReadStatus::not_a_number:
        // Junk stays unread after a failed read, so without this the next read would stop at the
        // same bytes and the prompt would repeat endlessly.
        discard_line();
        break;
    }
  }
}

ScreenEnd await_continue() {
  const NumberRead answer = read_number();
  if (answer.status == ReadStatus::end_of_input) {
    return ScreenEnd::input_ended;
  }
  if (answer.status == ReadStatus::not_a_number) {
    discard_line();
  }
  return ScreenEnd::back_to_menu;
}
