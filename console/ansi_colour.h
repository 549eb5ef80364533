// The ANSI escape sequences that show a console attribute word on a
// terminal, for the back ends whose output is one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "console/attributes.h"

inline constexpr std::string_view ANSI_RESET = "\x1b[0m";
// Room for any colour's sequence ("\x1b[0;97;107m" is the longest, 11 bytes)
// and its terminating NUL, with some to spare.
inline constexpr std::size_t ANSI_COLOUR_CAPACITY = 24;

// Console colour bits are blue 1, green 2, red 4; ANSI numbers them red 1,
// green 2, blue 4.
inline int ansi_colour(unsigned bits) {
  return ((bits & FOREGROUND_RED_BIT) != 0 ? 1 : 0) | ((bits & FOREGROUND_GREEN_BIT) != 0 ? 2 : 0) |
         ((bits & FOREGROUND_BLUE_BIT) != 0 ? 4 : 0);
}

// Writes the sequence for `attributes` into `into` and returns its length.
// A black console background is the terminal's own background, as Wine
// shows it too: a light terminal gets no black blocks.
inline int format_ansi_colour(Attributes attributes, char* into, std::size_t capacity) {
  const int foreground =
      ansi_colour(attributes) + ((attributes & FOREGROUND_INTENSITY_BIT) != 0 ? 90 : 30);
  const int background =
      ansi_colour(attributes >> 4) + ((attributes & BACKGROUND_INTENSITY_BIT) != 0 ? 100 : 40);
  return (attributes & BACKGROUND_BITS) == 0
             ? std::snprintf(into, capacity, "\x1b[%dm", foreground)
             : std::snprintf(into, capacity, "\x1b[0;%d;%dm", foreground, background);
}
