#include "console/console.h"
#include "measures/measures.h"
#include "menu/information_screens.h"
#include "menu/menu.h"

namespace {

constexpr std::int32_t MENU_QUIT = 0;
constexpr std::int32_t MENU_AVERAGE_WEIGHT = 1;
constexpr std::int32_t MENU_DAILY_CALORIES = 2;
constexpr std::int32_t MENU_OBESITY_DEGREE = 3;
constexpr std::int32_t MENU_VERSION_INFO = 11;
constexpr std::int32_t MENU_ABOUT = 22;

constexpr std::int32_t START_ANSWER_GO = 1;
constexpr std::int32_t START_ANSWER_QUIT = 0;

void show_banner() {
  set_text_colour(CYAN);
  for (const Text& text : BANNER) {
    write_text(text);
  }
  restore_text_colour();
}

std::optional<std::int32_t> ask_to_start() {
  return ask_for_number(START_PROMPT);
}

std::optional<std::int32_t> show_menu() {
  return ask_for_number(MENU);
}

// The screen for a menu choice; other choices show the menu again at once.
ScreenEnd serve_choice(std::int32_t choice) {
  switch (choice) {
    case MENU_AVERAGE_WEIGHT:
      return run_average_weight();
    case MENU_DAILY_CALORIES:
      return run_daily_calories();
    case MENU_OBESITY_DEGREE:
      return run_obesity_degree();
    case MENU_VERSION_INFO:
      return show_version_info();
    case MENU_ABOUT:
      return show_about();
    default:
      return ScreenEnd::back_to_menu;
  }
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
    if (!choice || *choice == MENU_QUIT) {
      return say_goodbye(QUIT_TEXT);
    }
    if (serve_choice(*choice) == ScreenEnd::input_ended) {
      return say_goodbye(QUIT_TEXT);
    }
  }
}
