// A console over memory, so that a whole run of the program can be fuzzed in
// one process: the input is the fuzz data, the output is only counted.
#include "tests/fuzz/memory_console.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/number_text.h"

namespace {

struct MemoryConsole {
  const char* input;
  std::size_t input_size;
  std::size_t given;
  std::size_t output_size;
  InputBuffer buffer;
};

MemoryConsole memory;

std::size_t refill_from_memory(void*, char* into, std::size_t capacity) {
  const std::size_t count = std::min(capacity, memory.input_size - memory.given);
  std::memcpy(into, memory.input + memory.given, count);
  memory.given += count;
  return count;
}

}  // namespace

void start_memory_console(const char* input, std::size_t size) {
  memory.input = input;
  memory.input_size = size;
  memory.given = 0;
  memory.output_size = 0;
  memory.buffer.refill = refill_from_memory;
  memory.buffer.next = memory.buffer.end = 0;
  memory.buffer.ended = false;
}

std::size_t memory_console_output_size() {
  return memory.output_size;
}

void open_console() {}

void write_text(const Text& text) {
  memory.output_size += text.shift_jis.size();
}

void write_number_text(const Text& text_with_placeholder, std::int64_t value) {
  char digits[DECIMAL_CAPACITY];
  const PlaceholderSplit pieces = split_at_placeholder(text_with_placeholder.shift_jis);
  memory.output_size +=
      pieces.before.size() + format_decimal(value, digits).size() + pieces.after.size();
}

void set_text_colour(Attributes) {}
void restore_text_colour() {}

NumberRead read_number() {
  return read_number_from(memory.buffer);
}

void discard_line() {
  discard_line_from(memory.buffer);
}

int finish_console(int status) {
  return status;
}
