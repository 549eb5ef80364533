// What every screen shares: asking for a number, and the continue pause that
// ends each menu item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/text.h"

// How a screen ended: back to the menu, or with the program's end, because
// the input ran out or the user chose to quit; then the program says
// goodbye.
enum class ScreenEnd { back_to_menu, input_ended, quit_chosen };

inline constexpr auto CONTINUE_PROMPT = Utf8("引き続き作業を続けます。「1」を押してください");

// Written after a line that is not a number has been dropped, before the
// prompt is written again.
inline constexpr Text NOT_A_NUMBER_HINT =
    text<Utf8("半角の整数で入力してください。") + line_feeds<1>>;

// The continue prompt with the line feeds a screen wants after it.
template <std::size_t LineFeeds>
inline constexpr Text continue_pause = text<CONTINUE_PROMPT + line_feeds<LineFeeds>>;

// Writes the prompt texts and reads a number. On anything that is not a
// number the rest of the line is dropped, the hint written and the prompt
// written again. Empty at the end of input.
std::optional<std::int32_t> ask_for_number(std::span<const Text> prompt);

// Writes the continue prompt and reads one number, asked for as
// ask_for_number does; its value does not matter.
ScreenEnd pause_for_continue(const Text& pause);
