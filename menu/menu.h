// The program's flow: the banner, the start question, the menu loop, and the
// shared way every menu item asks for numbers and ends with the continue pause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/console.h"
#include "menu/menu_texts.h"

// Runs the whole session and returns the exit status.
int run_program();

// Whether a screen ended normally or because the input ran out, in which case
// the program says goodbye and ends.
enum class ScreenEnd { back_to_menu, input_ended };

// Writes the prompt texts and reads a number. On anything that is not a
// number the rest of the line is dropped and the prompt written again.
// Empty at the end of input.
std::optional<std::int32_t> ask_for_number(std::span<const Text> prompt);

// Reads the one answer of the continue pause; its value does not matter.
ScreenEnd await_continue();

// The continue prompt followed by LineFeeds line feeds, then one answer.
template <std::size_t LineFeeds>
ScreenEnd pause_for_continue() {
  write_text(text<CONTINUE_PROMPT + line_feeds<LineFeeds>>);
  return await_continue();
}
