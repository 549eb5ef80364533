// The number reader on random bytes, delivered in random chunk sizes: it reads
// nothing past the end, every read of the program's kind (a read, and on
// junk the rest of the line dropped) consumes input or reports the end, and
// every value agrees with a plain conversion of the same characters.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "console/number_reader.h"

namespace {

struct FuzzInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t given = 0;
  std::size_t chunk;
};

std::size_t refill_from_fuzz_data(void* source, char* into, std::size_t capacity) {
  auto& input = *static_cast<FuzzInput*>(source);
  const std::size_t count = std::min({capacity, input.chunk, input.size - input.given});
  std::memcpy(into, input.data + input.given, count);
  input.given += count;
  return count;
}

bool is_space(std::uint8_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// What a read starting at `at` must give, judged on the bytes themselves.
NumberRead reference_read(std::string_view bytes, std::size_t at, std::size_t& number_end) {
  while (at < bytes.size() && is_space(static_cast<std::uint8_t>(bytes[at]))) {
    ++at;
  }
  const std::size_t sign_at = at;
  if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-')) {
    ++at;
  }
  if (at == bytes.size()) {
    number_end = at;
    return {ReadStatus::end_of_input, 0};
  }
  const std::size_t digits_at = at;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
    ++at;
  }
  number_end = at;
  if (at == digits_at) {
    return {ReadStatus::not_a_number, 0};
  }
  // from_chars takes a minus sign but no plus.
  const std::size_t from = bytes[sign_at] == '+' ? digits_at : sign_at;
  std::int32_t value = 0;
  const auto result = std::from_chars(bytes.data() + from, bytes.data() + at, value);
  if (result.ec != std::errc{}) {
    return {ReadStatus::not_a_number, 0};
  }
  return {ReadStatus::value, value};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  FuzzInput source{data + 1, size - 1, 0, static_cast<std::size_t>(data[0] % 16) + 1};
  auto input = std::make_unique<InputBuffer>();
  input->refill = refill_from_fuzz_data;
  input->source = &source;
  const auto consumed = [&] { return source.given - (input->end - input->next); };

  for (;;) {
    const std::size_t before = consumed();
    std::size_t number_end = 0;
    const NumberRead expected = reference_read(bytes, before, number_end);
    const NumberRead got = read_number_from(*input);
    if (got.status != expected.status ||
        (got.status == ReadStatus::value && got.value != expected.value)) {
      std::abort();
    }
    if (got.status == ReadStatus::end_of_input) {
      return 0;
    }
    if (consumed() != number_end) {  // the number taken, what ended it left
      std::abort();
    }
    if (got.status == ReadStatus::not_a_number) {
      discard_line_from(*input);
    }
    if (consumed() <= before || consumed() > bytes.size()) {
      std::abort();
    }
  }
}
