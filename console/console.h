// The program's only contact with the terminal: texts out, colours, numbers in.
// Call open_console first and finish_console last; everything else in between,
// in any order.
#pragma once

#include <cstdint>

#include "console/number_reader.h"
#include "console/text.h"

// A console text attribute word, as the Windows console defines it.
using Attributes = std::uint16_t;

inline constexpr Attributes FOREGROUND_BLUE_BIT = 0x0001;
inline constexpr Attributes FOREGROUND_GREEN_BIT = 0x0002;
inline constexpr Attributes FOREGROUND_RED_BIT = 0x0004;
inline constexpr Attributes FOREGROUND_INTENSITY_BIT = 0x0008;
inline constexpr Attributes BACKGROUND_BLUE_BIT = 0x0010;
inline constexpr Attributes BACKGROUND_GREEN_BIT = 0x0020;
inline constexpr Attributes BACKGROUND_RED_BIT = 0x0040;
inline constexpr Attributes BACKGROUND_INTENSITY_BIT = 0x0080;

inline constexpr Attributes CYAN = FOREGROUND_GREEN_BIT | FOREGROUND_BLUE_BIT;
inline constexpr Attributes DARK_YELLOW = FOREGROUND_RED_BIT | FOREGROUND_GREEN_BIT;

// Finds the output and remembers its colour, which every restore brings back.
void open_console();

void write_text(const Text& text);

// Writes the text with its "%d" replaced by the value in plain decimal.
void write_number_text(const Text& text_with_placeholder, std::int64_t value);

void set_text_colour(Attributes attributes);
void restore_text_colour();

// Reads one decimal integer; what ended it stays unread.
NumberRead read_number();

// Drops the rest of the current line, through its line feed.
void discard_line();

// Delivers what is still held and returns the exit status: 0, or 1 (with a
// line on standard error) when some output could not be written.
int finish_console(int status);
