// Pieces shared by the platform files: where a text's "%d" stands, and a
// number in plain decimal.
#pragma once

#include <cstdint>
#include <string_view>

struct PlaceholderSplit {
  std::string_view before;
  std::string_view after;
};

// The text around its first "%d"; a text without one is all "before".
PlaceholderSplit split_at_placeholder(std::string_view text);

inline constexpr std::size_t DECIMAL_CAPACITY = 20;  // "-9223372036854775808"

// Writes the digits into `buffer` and returns them.
std::string_view format_decimal(std::int64_t value, char (&buffer)[DECIMAL_CAPACITY]);

// Hands `put` the text before its "%d", the value in decimal, and the rest.
void put_with_number(std::string_view text, std::int64_t value,
                     void (*put)(std::string_view bytes));
