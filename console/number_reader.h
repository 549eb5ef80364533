// Decimal integers read from a buffered byte stream, the way formatted input
// reads them: white space skipped, one optional sign, ASCII digits only.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ReadStatus {
  value,         // a number was read
  not_a_number,  // something else stands there; it is left unread
  end_of_input,  // the input ended before any digit
};

struct NumberRead {
  ReadStatus status;
  std::int32_t value;
};

// Fills `into` with up to `capacity` bytes; 0 means the input has ended.
using RefillFunction = std::size_t (*)(void* source, char* into, std::size_t capacity);

inline constexpr std::size_t INPUT_BUFFER_SIZE = 64 * 1024;

// A window on the input. Only the bytes still in it are held, so memory stays
// the same however long a line is.
struct InputBuffer {
  RefillFunction refill;
  void* source;
  std::size_t next = 0;
  std::size_t end = 0;
  bool ended = false;
  char bytes[INPUT_BUFFER_SIZE]{};
};

inline constexpr int END_OF_INPUT = -1;

// The next byte (0 to 255) without taking it, or END_OF_INPUT.
int peek_byte(InputBuffer& input);
void take_byte(InputBuffer& input);

NumberRead read_number_from(InputBuffer& input);
// Drops the rest of the line, through its LF, or its CR.
void discard_line_from(InputBuffer& input);
