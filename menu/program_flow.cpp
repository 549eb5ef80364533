/*
 * Runs a session in a fixed order: open the console, write the banner, ask the start question, and
 * enter the menu loop only on the answer 1. Each choice is looked up in MENU_ITEMS, and the
 * ScreenEnd its function returns decides whether the loop goes on. Every way out of run_program
 * goes through say_goodbye, which writes the ending before finishing the console.
 */
#include "menu/program_flow.h"

#include "console/console.h"
#include "menu/dialog.h"
#include "menu/menu_items.h"
#include "menu/menu_texts.h"

namespace {

void show_banner() {
  write_texts_in_colour(BANNER_COLOUR, BANNER);
}

std::optional<std::int32_t> ask_to_start() {
  return ask_for_number(START_PROMPT);
}

std::optional<std::int32_t> show_menu() {
  return ask_for_number(MENU);
}

// The item's screen for a menu choice; other choices show the menu again at
// once.
ScreenEnd serve_choice(std::int32_t choice) {
  for (const MenuItem& item : MENU_ITEMS) {
    if (item.code == choice) {
      return item.run();
    }
  }
  return ScreenEnd::back_to_menu;
}

int say_goodbye(const Text& ending) {
  write_text(ending);
  return finish_console(0);
}

}  // namespace

int run_program() {
  open_console();
  show_banner();
  const std::optional<std::int32_t> answer = ask_to_start();
  if (!answer || *answer == START_ANSWER_QUIT) {
    return say_goodbye(QUIT_TEXT);
  }
  if (*answer != START_ANSWER_GO) {
    return say_goodbye(DECLINED_TEXT);
  }
  for (;;) {
    const std::optional<std::int32_t> choice = show_menu();
    // An empty choice is tested first, as it has no value to serve; both input_ended and
    // quit_chosen leave the loop.
    if (!choice || serve_choice(*choice) != ScreenEnd::back_to_menu) {
      return say_goodbye(QUIT_TEXT);
    }
  }
}
