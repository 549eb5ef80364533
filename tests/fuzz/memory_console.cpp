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

void count_bytes(std::string_view bytes) {
  memory.output_size += bytes.size();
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
  count_bytes(text.shift_jis);
}

void write_number_text(const Text& text_with_placeholder, std::int64_t value) {
  put_with_number(text_with_placeholder.shift_jis, value, count_bytes);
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
