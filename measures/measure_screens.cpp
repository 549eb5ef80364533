/*
 * Each screen asks for its numbers, calculates, writes a box around the result and pauses. The two
 * height-only screens share one routine, which takes the calculation and the texts as arguments;
 * the obesity screen needs a second number and may have no result. If the input ends at a prompt,
 * the screen returns before any box is written.
 */
#include "measures/measure_screens.h"

#include "console/console.h"
#include "measures/body_measures.h"
#include "measures/measure_texts.h"

namespace {

// Items 1 and 2: one height in, one figure out in its box.
ScreenEnd run_height_screen(std::int64_t (*measure)(std::int32_t), const Text& rule,
                            const ResultRow& result_row, const Text& last_rule) {
  const std::optional<std::int32_t> height = ask_for_number({&HEIGHT_PROMPT, 1});
  if (!height) {
    return ScreenEnd::input_ended;
  }
  write_text(rule);
  write_number_text(result_row, measure(*height));
  write_text(last_rule);
  return pause_for_continue(MEASURE_PAUSE);
}

}  // namespace

ScreenEnd run_average_weight() {
  return run_height_screen(average_weight_kg, AVERAGE_WEIGHT_RULE, AVERAGE_WEIGHT_RESULT,
                           AVERAGE_WEIGHT_LAST_RULE);
}

ScreenEnd run_daily_calories() {
  return run_height_screen(daily_calories_kcal, DAILY_CALORIES_RULE, DAILY_CALORIES_RESULT,
                           DAILY_CALORIES_LAST_RULE);
}

ScreenEnd run_obesity_degree() {
  const std::optional<std::int32_t> height = ask_for_number({&OBESITY_HEIGHT_PROMPT, 1});
  if (!height) {
    return ScreenEnd::input_ended;
  }
  const std::optional<std::int32_t> weight = ask_for_number({&OBESITY_WEIGHT_PROMPT, 1});
  if (!weight) {
    return ScreenEnd::input_ended;
  }
  // The reference weight arrives already cut to whole kilograms: 170 cm gives 57, not 57.8.
  const std::optional<std::int64_t> degree =
      obesity_degree_percent(*weight, reference_weight_kg(*height));
  write_text(OBESITY_RULE);
  // Tests whether a degree exists, not its value, so a degree of 0 is still written as a number.
  if (degree) {
    write_number_text(OBESITY_RESULT, *degree);
  } else {
    write_text(OBESITY_UNDEFINED);
  }
  write_text(OBESITY_LAST_RULE);
  return pause_for_continue(MEASURE_PAUSE);
}
