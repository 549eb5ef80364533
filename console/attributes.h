// Console text attribute words, as the Windows console defines them, and the
// two colours the screens use.
#pragma once

#include <cstdint>

using Attributes = std::uint16_t;

inline constexpr Attributes FOREGROUND_BLUE_BIT = 0x0001;
inline constexpr Attributes FOREGROUND_GREEN_BIT = 0x0002;
inline constexpr Attributes FOREGROUND_RED_BIT = 0x0004;
inline constexpr Attributes FOREGROUND_INTENSITY_BIT = 0x0008;
inline constexpr Attributes BACKGROUND_BLUE_BIT = 0x0010;
inline constexpr Attributes BACKGROUND_GREEN_BIT = 0x0020;
inline constexpr Attributes BACKGROUND_RED_BIT = 0x0040;
inline constexpr Attributes BACKGROUND_INTENSITY_BIT = 0x0080;
inline constexpr Attributes BACKGROUND_BITS = 0x00F0;

inline constexpr Attributes CYAN = FOREGROUND_GREEN_BIT | FOREGROUND_BLUE_BIT;
inline constexpr Attributes DARK_YELLOW = FOREGROUND_RED_BIT | FOREGROUND_GREEN_BIT;
