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
        break;
    }
  }
}

ScreenEnd pause_for_continue(const ContinuePause& pause) {
  write_text(pause.prompt);
  const NumberRead answer = read_number();
  if (answer.status == ReadStatus::end_of_input) {
    return ScreenEnd::input_ended;
  }
  if (answer.status == ReadStatus::not_a_number) {
    discard_line();
  }
  return ScreenEnd::back_to_menu;
}
