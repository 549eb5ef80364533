/*
 * Heights are squared and scaled by a factor in one shared step; the obesity degree compares a
 * weight with a reference weight passed in.
 */
#include "measures/body_measures.h"

std::int64_t scale_down(std::int32_t height_cm, std::int64_t factor) {
  // h² reaches 2^62, so it is split before the factor multiplies it.
  const std::int64_t squared = std::int64_t{height_cm} * height_cm;
  const std::int64_t whole = squared / SCALE_FACTOR_DIVISOR;
  const std::int64_t rest = squared % SCALE_FACTOR_DIVISOR;
  // For 170 cm and factor 21, 28900 splits into 2 and 8900, giving 42 + 18 = 60.
  return whole * factor + rest * factor / SCALE_FACTOR_DIVISOR;
}

std::int64_t average_weight_kg(std::int32_t height_cm) {
  return scale_down(height_cm, AVERAGE_WEIGHT_FACTOR);
}

std::int64_t daily_calories_kcal(std::int32_t height_cm) {
  return scale_down(height_cm, DAILY_CALORIE_FACTOR);
}

std::int64_t reference_weight_kg(std::int32_t height_cm) {
  return scale_down(height_cm, REFERENCE_WEIGHT_FACTOR);
}

std::optional<std::int64_t> obesity_degree_percent(std::int32_t weight_kg,
                                                   std::int64_t reference_weight) {
  if (reference_weight == 0) {
    return std::nullopt;
  }
  // Multiplying by 100 first keeps the percent: 70 against 57 gives 1300 / 57 = 22.
  return (weight_kg - reference_weight) * 100 / reference_weight;
}
