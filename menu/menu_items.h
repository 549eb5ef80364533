// What the menu offers, as one table: the code the user types, the label the
// menu shows for it, and the screen it runs. The menu's rows (menu_texts.h)
// are written as they stand; a label that is not in them, or that does not
// start with its code, does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "measures/measure_screens.h"
#include "menu/dialog.h"
#include "menu/information_screens.h"
#include "menu/menu_texts.h"

// The start question's answers; any other number ends the program too.
inline constexpr std::int32_t START_ANSWER_GO = 1;
inline constexpr std::int32_t START_ANSWER_QUIT = 0;  // shown as "00", read as 0

inline constexpr std::int32_t MENU_QUIT = 0;  // shown as "00", read as 0
inline constexpr std::int32_t MENU_AVERAGE_WEIGHT = 1;
inline constexpr std::int32_t MENU_DAILY_CALORIES = 2;
inline constexpr std::int32_t MENU_OBESITY_DEGREE = 3;
inline constexpr std::int32_t MENU_VERSION_INFO = 11;
inline constexpr std::int32_t MENU_ABOUT = 22;

struct MenuItem {
  std::int32_t code;
  std::string_view label;  // as the menu shows it
  ScreenEnd (*screen)();   // none for quitting, which ends the loop
};

// Any other code shows the menu again.
inline constexpr MenuItem MENU_ITEMS[] = {
    {MENU_AVERAGE_WEIGHT, "1. 平均体重を求める", run_average_weight},
    {MENU_DAILY_CALORIES, "2.一日の消費カロリーを求める", run_daily_calories},
    {MENU_OBESITY_DEGREE, "3. 肥満度を求める", run_obesity_degree},
    {MENU_VERSION_INFO, "11. バージョン情報", show_version_info},
    {MENU_ABOUT, "22.このソフトについて", show_about},
    {MENU_QUIT, "00.アプリケーションの終了", nullptr},
};

namespace menu_items_check {

constexpr bool menu_shows(std::string_view label) {
  for (const Text& row : MENU) {
    for (std::size_t at = 0; at + label.size() <= row.utf8.size(); ++at) {
      if (row.utf8.substr(at, label.size()) == label) {
        return true;
      }
    }
  }
  return false;
}

// "1." for 1, "22." for 22; quitting is shown as "00.".
constexpr bool starts_with_code(const MenuItem& item) {
  std::size_t digits_end = 0;
  std::int32_t shown = 0;
  while (digits_end < item.label.size() && item.label[digits_end] >= '0' &&
         item.label[digits_end] <= '9') {
    shown = shown * 10 + (item.label[digits_end] - '0');
    ++digits_end;
  }
  return digits_end > 0 && digits_end < item.label.size() && item.label[digits_end] == '.' &&
         shown == item.code;
}

constexpr bool every_item_shown() {
  for (const MenuItem& item : MENU_ITEMS) {
    if (!menu_shows(item.label) || !starts_with_code(item)) {
      return false;
    }
  }
  return true;
}

static_assert(every_item_shown(), "a menu item's label is not in the menu, or not after its code");

}  // namespace menu_items_check
