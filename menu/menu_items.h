// What the menu offers, as one table: the code the user types, the label the
// menu shows for it (one of menu_texts.h's, which its rows are made of), and
// what choosing it does: its screen, or the end of the session. A label that
// does not start with its code does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/compile_fault.h"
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
  ScreenEnd (*run)();
};

template <std::size_t Length>
constexpr std::string_view label_of(const Utf8<Length>& label) {
  return {label.bytes, Length};
}

// Quitting is a menu item like the others: it ends the session.
inline ScreenEnd quit_from_menu() {
  return ScreenEnd::quit_chosen;
}

// Any other code shows the menu again.
inline constexpr MenuItem MENU_ITEMS[] = {
    {MENU_AVERAGE_WEIGHT, label_of(LABEL_AVERAGE_WEIGHT), run_average_weight},
    {MENU_DAILY_CALORIES, label_of(LABEL_DAILY_CALORIES), run_daily_calories},
    {MENU_OBESITY_DEGREE, label_of(LABEL_OBESITY_DEGREE), run_obesity_degree},
    {MENU_VERSION_INFO, label_of(LABEL_VERSION_INFO), show_version_info},
    {MENU_ABOUT, label_of(LABEL_ABOUT), show_about},
    {MENU_QUIT, label_of(LABEL_QUIT), quit_from_menu},
};

namespace menu_items_check {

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

// The first item whose label does not start with its code, or none.
constexpr const MenuItem* first_item_without_its_code() {
  for (const MenuItem& item : MENU_ITEMS) {
    if (!starts_with_code(item)) {
      return &item;
    }
  }
  return nullptr;
}

// Such an item names this with its code, for compile_fault.
template <std::int32_t Code>
struct menu_label_does_not_start_with_its_code;

inline constexpr const std::size_t* CHECKED =
    &compile_fault<first_item_without_its_code() != nullptr,
                   menu_label_does_not_start_with_its_code<
                       first_item_without_its_code() ? first_item_without_its_code()->code : 0>>;

}  // namespace menu_items_check
