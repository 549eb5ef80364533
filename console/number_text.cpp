/*
 * Writes a text with a number in place of its first "%d" by handing `put` three pieces in order,
 * so nothing is joined.
 */
#include "console/number_text.h"

#include <charconv>

PlaceholderSplit split_at_placeholder(std::string_view text) {
  const std::size_t at = text.find("%d");
  if (at == std::string_view::npos) {
    return {text, {}};
  }
  // Views built from the position found, which is known to be in range.
  return {std::string_view(text.data(), at),
          std::string_view(text.data() + at + 2, text.size() - at - 2)};
}

// Without a "%d" the number follows the whole text; `put` may get empty pieces.
void put_with_number(std::string_view text, std::int64_t value,
                     void (*put)(std::string_view bytes)) {
  const PlaceholderSplit pieces = split_at_placeholder(text);
  // Lives only during this call, so `put` must not keep the view.
  char digits[DECIMAL_CAPACITY];
  put(pieces.before);
  put(format_decimal(value, digits));
  put(pieces.after);
}

std::string_view format_decimal(std::int64_t value, char (&buffer)[DECIMAL_CAPACITY]) {
  // Every int64 fits, and no NUL is added: -42 gives length 3.
  const std::to_chars_result result = std::to_chars(buffer, buffer + DECIMAL_CAPACITY, value);
  return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}
