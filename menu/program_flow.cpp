#include "console/console.h"
#include "measures/measure_screens.h"
#include "menu/dialog.h"
#include "menu/information_screens.h"
#include "menu/menu.h"
#include "menu/menu_texts.h"

namespace {

constexpr std::int32_t MENU_QUIT = 0;
constexpr std::int32_t MENU_AVERAGE_WEIGHT = 1;
constexpr std::int32_t MENU_DAILY_CALORIES = 2;
constexpr std::int32_t MENU_OBESITY_DEGREE = 3;
constexpr std::int32_t MENU_VERSION_INFO = 11;
constexpr std::int32_t MENU_ABOUT = 22;

constexpr std::int32_t START_ANSWER_GO = 1;
constexpr std::int32_t START_ANSWER_QUIT = 0;

struct MenuItem {
  std::int32_t code;
  ScreenEnd (*screen)();
};

constexpr MenuItem MENU_ITEMS[] = {
    {MENU_AVERAGE_WEIGHT, run_average_weight},
    {MENU_DAILY_CALORIES, run_daily_calories},
    {MENU_OBESITY_DEGREE, run_obesity_degree},
    {MENU_VERSION_INFO, show_version_info},
    {MENU_ABOUT, show_about},
};

void show_banner() {
  write_texts_in_colour(BANNER_COLOUR, BANNER);
}

std::optional<std::int32_t> ask_to_start() {
  return ask_for_number(START_PROMPT);
}

std::optional<std::int32_t> show_menu() {
  return ask_for_number(MENU);
}

// The screen for a menu choice; other choices show the menu again at once.
ScreenEnd serve_choice(std::int32_t choice) {
  for (const MenuItem& item : MENU_ITEMS) {
    if (item.code == choice) {
      return item.screen();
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
    if (!choice || *choice == MENU_QUIT) {
      return say_goodbye(QUIT_TEXT);
    }
    if (serve_choice(*choice) == ScreenEnd::input_ended) {
      return say_goodbye(QUIT_TEXT);
    }
  }
}
