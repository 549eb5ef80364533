#include "console/number_reader.h"

#include <cstddef>
#include <cstring>

namespace {

bool is_white_space(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
         byte == '\r';
}

bool is_digit(int byte) {
  return byte >= '0' && byte <= '9';
}

// One past the largest magnitude a 32-bit signed integer can hold; a number
// that reaches it is out of range (or exactly the most negative value).
constexpr std::uint64_t MAGNITUDE_LIMIT = std::uint64_t{1} << 31;

}  // namespace

int peek_byte(InputBuffer& input) {
  if (input.next == input.end) {
    if (input.ended) {
      return END_OF_INPUT;
    }
    input.next = 0;
    input.end = input.refill(input.source, input.bytes, sizeof input.bytes);
    if (input.end == 0) {
      input.ended = true;
      return END_OF_INPUT;
    }
  }
  return static_cast<unsigned char>(input.bytes[input.next]);
}

void take_byte(InputBuffer& input) {
  if (peek_byte(input) != END_OF_INPUT) {
    ++input.next;
  }
}

NumberRead read_number_from(InputBuffer& input) {
  while (is_white_space(peek_byte(input))) {
    take_byte(input);
  }
  bool negative = false;
  if (peek_byte(input) == '+' || peek_byte(input) == '-') {
    negative = peek_byte(input) == '-';
    take_byte(input);
  }
  if (peek_byte(input) == END_OF_INPUT) {
    return {ReadStatus::end_of_input, 0};
  }
  if (!is_digit(peek_byte(input))) {
    return {ReadStatus::not_a_number, 0};
  }
  // All digits are taken even past the range, so that the next read starts
  // after the number; the magnitude stops growing once it is too large.
  std::uint64_t magnitude = 0;
  for (int byte = peek_byte(input); is_digit(byte); byte = peek_byte(input)) {
    if (magnitude <= MAGNITUDE_LIMIT) {
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(byte - '0');
    }
    take_byte(input);
  }
  if (magnitude > MAGNITUDE_LIMIT || (magnitude == MAGNITUDE_LIMIT && !negative)) {
    return {ReadStatus::not_a_number, 0};
  }
  const auto signed_magnitude = static_cast<std::int64_t>(magnitude);
  return {ReadStatus::value,
          static_cast<std::int32_t>(negative ? -signed_magnitude : signed_magnitude)};
}

void discard_line_from(InputBuffer& input) {
  // A whole window at a time: lines of junk can be gigabytes long. A line
  // ends at LF, or at a CR, for input whose lines end with CR alone.
  while (peek_byte(input) != END_OF_INPUT) {
    const char* window = input.bytes + input.next;
    const std::size_t held = input.end - input.next;
    const void* line_feed = std::memchr(window, '\n', held);
    const std::size_t before_line_feed =
        line_feed == nullptr
            ? held
            : static_cast<std::size_t>(static_cast<const char*>(line_feed) - window);
    const void* carriage_return = std::memchr(window, '\r', before_line_feed);
    const void* line_end = carriage_return != nullptr ? carriage_return : line_feed;
    if (line_end != nullptr) {
      input.next += static_cast<std::size_t>(static_cast<const char*>(line_end) - window) + 1;
      return;
    }
    input.next = input.end;
  }
}
