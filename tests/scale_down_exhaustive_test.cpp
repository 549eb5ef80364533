// scale_down for every 32-bit height and each factor, against the product
// taken whole in 128 bits, with the heights shared out among the cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "measures/body_measures.h"

namespace {

__extension__ typedef __int128 Wide;

// The first height of [first, last] whose scale_down is wrong, or none.
struct Mismatch {
  bool found = false;
  std::int64_t height = 0;
  std::int64_t factor = 0;
};

Mismatch check_heights(std::int64_t first, std::int64_t last) {
  for (std::int64_t height = first; height <= last; ++height) {
    for (const std::int64_t factor :
         {AVERAGE_WEIGHT_FACTOR, DAILY_CALORIE_FACTOR, REFERENCE_WEIGHT_FACTOR}) {
      const Wide whole = Wide{height} * height * factor / SCALE_FACTOR_DIVISOR;
      if (scale_down(static_cast<std::int32_t>(height), factor) !=
          static_cast<std::int64_t>(whole)) {
        return {true, height, factor};
      }
    }
  }
  return {};
}

TEST(ScaleDown, EveryHeightAgreesWithWideArithmetic) {
  constexpr std::int64_t first = INT32_MIN;
  constexpr std::int64_t count = std::int64_t{1} << 32;
  const std::int64_t workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Mismatch> found(static_cast<std::size_t>(workers));
  std::vector<std::thread> threads;
  for (std::int64_t worker = 0; worker < workers; ++worker) {
    const std::int64_t begin = first + count * worker / workers;
    const std::int64_t end = first + count * (worker + 1) / workers - 1;
    threads.emplace_back([&found, worker, begin, end] {
      found[static_cast<std::size_t>(worker)] = check_heights(begin, end);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const Mismatch& mismatch : found) {
    EXPECT_FALSE(mismatch.found) << "height " << mismatch.height << " factor " << mismatch.factor;
  }
}

}  // namespace
