// A console back end over memory, so that a whole run of the program can be
// fuzzed in one process: the input is the fuzz data, the output only counted.
#include "tests/fuzz/memory_console.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "console/platform.h"

namespace {

struct MemoryConsole {
  const char* input;
  std::size_t input_size;
  std::size_t given;
  std::size_t output_size;
};

MemoryConsole memory;

}  // namespace

void start_memory_console(const char* input, std::size_t size) {
  memory = {input, size, 0, 0};
}

std::size_t memory_console_output_size() {
  return memory.output_size;
}

PlatformOutput platform_open() {
  return {.interactive = true, .utf8 = false, .takes_colours = true};
}

void platform_prepare_colours() {}

const char* platform_write(std::string_view bytes) {
  memory.output_size += bytes.size();
  return nullptr;
}

const char* platform_set_colour(Attributes) {
  return nullptr;
}

const char* platform_restore_colour() {
  return nullptr;
}

std::size_t platform_read(char* into, std::size_t capacity, const char**) {
  const std::size_t count = std::min(capacity, memory.input_size - memory.given);
  std::memcpy(into, memory.input + memory.given, count);
  memory.given += count;
  return count;
}

MessageCharset platform_message_charset() {
  return MessageCharset::shift_jis;
}

bool platform_user_language_is_japanese() {
  return false;
}
