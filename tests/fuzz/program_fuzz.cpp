// A whole run of the program on random standard input: it ends, with status
// 0, and writes at most a fixed amount for each byte it was given, so no
// prompt is written again and again without input being consumed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "menu/program_flow.h"
#include "tests/fuzz/memory_console.h"

namespace {

// The most one read can lead to is about one screen and the menu after it,
// and a read takes at least one byte; the banner, the start question and the
// goodbye come once.
constexpr std::size_t MOST_OUTPUT_PER_INPUT_BYTE = 1024;
constexpr std::size_t MOST_FIXED_OUTPUT = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_memory_console(reinterpret_cast<const char*>(data), size);
  if (run_program() != 0) {
    std::abort();
  }
  if (memory_console_output_size() > MOST_OUTPUT_PER_INPUT_BYTE * size + MOST_FIXED_OUTPUT) {
    std::abort();
  }
  return 0;
}
