// Where a text's "%d" stands, found when compiling, and a number in plain
// decimal.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct PlaceholderSplit {
  std::string_view before;
  std::string_view after;
};

inline constexpr std::string_view PLACEHOLDER = "%d";

// Where the first "%d" at or after `from` stands, or the text's size. A plain
// loop: the library's find is not a constant expression under the sanitizers.
constexpr std::size_t placeholder_at(std::string_view text, std::size_t from = 0) {
  for (std::size_t at = from; at + PLACEHOLDER.size() <= text.size(); ++at) {
    if (text[at] == PLACEHOLDER[0] && text[at + 1] == PLACEHOLDER[1]) {
      return at;
    }
  }
  return text.size();
}

// The text around its first "%d"; a text without one is all "before". Cut
// by hand: substr() may throw, which would tie the program to libstdc++.
constexpr PlaceholderSplit split_at_placeholder(std::string_view text) {
  const std::size_t at = placeholder_at(text);
  if (at == text.size()) {
    return {text, {}};
  }
  const std::size_t after = at + PLACEHOLDER.size();
  return {{text.data(), at}, {text.data() + after, text.size() - after}};
}

constexpr std::size_t placeholder_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = placeholder_at(text); at < text.size();
       at = placeholder_at(text, at + PLACEHOLDER.size())) {
    ++count;
  }
  return count;
}

inline constexpr std::size_t DECIMAL_CAPACITY = 20;  // "-9223372036854775808"

// Writes the digits into `buffer` and returns them.
inline std::string_view format_decimal(std::int64_t value, char (&buffer)[DECIMAL_CAPACITY]) {
  const std::to_chars_result result = std::to_chars(buffer, buffer + DECIMAL_CAPACITY, value);
  return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}
