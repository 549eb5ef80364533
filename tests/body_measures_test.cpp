/*
 * Checks the weight and calorie figures against fixed tables and against plain double arithmetic.
 * The figures are the squared height times a factor, divided by 10000 and truncated; the reference
 * weight among them is then the divisor of the obesity degree. The cases gather where results
 * change: at truncation, at the limits of 32-bit products and at a reference weight of zero.
 */
#include "measures/body_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr std::int32_t TALLEST = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MOST_NEGATIVE = std::numeric_limits<std::int32_t>::min();

struct HeightCase {
  std::int32_t height;
  std::int64_t average_weight;
  std::int64_t daily_calories;
  std::int64_t reference_weight;
};

// For 170 the square is 28900: times 21 it gives 60.69 and so 60, times 660 it gives 1907, times
// 20 it gives 57. Squaring removes the sign, so -170 gives the same. For the two extreme heights
// even the product with 20, about 9.2e19, is past the 64-bit limit, so scale_down cannot simply
// multiply first.
TEST(BodyMeasures, FiguresForHeights) {
  const HeightCase cases[] = {
      {170, 60, 1907, 57},
      {160, 53, 1689, 51},
      {150, 47, 1485, 45},
      {180, 68, 2138, 64},
      {69, 9, 314, 9},  // 99981 × 0.0001 is 9.9981: dropped, not rounded
      {0, 0, 0, 0},
      {-170, 60, 1907, 57},
      {22, 1, 31, 0},
      {23, 1, 34, 1},
      {-22, 1, 31, 0},
      {1803, 6826, 214553, 6501},  // the last height whose calorie product fits 32 bits
      {1804, 6834, 214791, 6508},  // the first that does not
      {10000, 210000, 6600000, 200000},
      {46341, 4509725, 141734226, 4294976},  // h × h itself no longer fits 32 bits
      {TALLEST, 9684540629678083, 304371276932739760, 9223372028264841},
      {MOST_NEGATIVE, 9684540638697514, 304371277216207601, 9223372036854775},
  };
  for (const HeightCase& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(average_weight_kg(c.height), c.average_weight);
    EXPECT_EQ(daily_calories_kcal(c.height), c.daily_calories);
    EXPECT_EQ(reference_weight_kg(c.height), c.reference_weight);
  }
}

// Where the 32-bit product fits, the result is exactly the product scaled
// by the double 0.0001 and truncated.
TEST(BodyMeasures, AgreesWithTheDoubleScaleWhereverTheProductFits) {
  const double scale = 0.0001;
  for (std::int64_t factor :
       {AVERAGE_WEIGHT_FACTOR, DAILY_CALORIE_FACTOR, REFERENCE_WEIGHT_FACTOR}) {
    // 46340 is the largest height whose square fits 32 bits: 2147395600, against a limit of
    // 2147483647.
    for (std::int32_t height = -46340; height <= 46340; ++height) {
      const std::int64_t product = std::int64_t{height} * height * factor;
      // Heights past the limit are skipped for this factor only; for the calorie factor that
      // begins at 1804.
      if (product > std::numeric_limits<std::int32_t>::max()) {
        continue;
      }
      const auto expected = static_cast<std::int64_t>(static_cast<double>(product) * scale);
      // A fatal assertion, so that a wrong scale stops at its first height instead of reporting
      // thousands.
      ASSERT_EQ(scale_down(height, factor), expected)
          << "height " << height << " factor " << factor;
    }
  }
}

struct ObesityCase {
  std::int32_t weight;
  std::int64_t reference;
  std::optional<std::int64_t> degree;
};

// The degree is the difference times 100 over the reference: (70 - 57) * 100 / 57 is 22.8, cut to
// 22. A zero reference gives no degree instead of a division by zero. With the extreme weights the
// difference times 100 no longer fits 32 bits.
TEST(BodyMeasures, ObesityDegree) {
  const ObesityCase cases[] = {
      {70, 57, 22},
      {57, 57, 0},
      {50, 57, -12},  // -12.28: truncated toward zero
      {0, 57, -100},
      {-5, 57, -108},
      {53, 51, 3},
      {60, 0, std::nullopt},
      {0, 0, std::nullopt},
      {TALLEST, 1, 214748364600},
      {MOST_NEGATIVE, 1, -214748364900},
      {TALLEST, 9223372036854775, -99},
  };
  for (const ObesityCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "weight " << c.weight << " reference " << c.reference);
    EXPECT_EQ(obesity_degree_percent(c.weight, c.reference), c.degree);
  }
}

// 22 * 22 * 20 is 9680, below the divisor 10000, while 23 * 23 * 20 is 10580. Heights from -22 to
// 22 therefore have no obesity degree.
TEST(BodyMeasures, NoReferenceWeightForTheShortestHeights) {
  for (std::int32_t height = -22; height <= 22; ++height) {
    EXPECT_EQ(reference_weight_kg(height), 0) << height;
  }
  EXPECT_EQ(reference_weight_kg(23), 1);
  EXPECT_EQ(reference_weight_kg(-23), 1);
}

}  // namespace
