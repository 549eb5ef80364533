// Body measures from a height in centimetres and a weight in kilograms: the
// arithmetic alone, with nothing to read or write.
#pragma once

#include <cstdint>
#include <optional>

inline constexpr std::int64_t AVERAGE_WEIGHT_FACTOR = 21;
inline constexpr std::int64_t DAILY_CALORIE_FACTOR = 660;
inline constexpr std::int64_t REFERENCE_WEIGHT_FACTOR = 20;
// cm² to m². Kept as the integer divisor it stands for: h² × factor ÷ 10000
// is then exact for every height, where a 32-bit product would overflow.
inline constexpr std::int64_t SCALE_FACTOR_DIVISOR = 10000;

// h × h × factor ÷ 10000, the fraction dropped.
std::int64_t scale_down(std::int32_t height_cm, std::int64_t factor);

std::int64_t average_weight_kg(std::int32_t height_cm);
std::int64_t daily_calories_kcal(std::int32_t height_cm);
std::int64_t reference_weight_kg(std::int32_t height_cm);

// How many percent the weight lies above the reference weight, truncated
// toward zero; empty when the reference weight is 0.
std::optional<std::int64_t> obesity_degree_percent(std::int32_t weight_kg,
                                                   std::int64_t reference_weight);
