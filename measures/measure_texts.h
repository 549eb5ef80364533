// Prompts, result boxes and the continue pause of the three calculations.
// "%d" marks where the result goes.
#pragma once

#include <cstddef>

#include "console/boxed_row.h"
#include "console/result_row.h"
#include "console/text.h"
#include "menu/dialog.h"

inline constexpr Text HEIGHT_PROMPT = text<"身長を入力してください。" + line_feeds<4>>;
inline constexpr Text OBESITY_HEIGHT_PROMPT = text<"身長を入力してください。" + line_feeds<3>>;
inline constexpr Text OBESITY_WEIGHT_PROMPT = text<"体重を入力してください。" + line_feeds<3>>;

// Each result in its box: a rule (one line feed above the result row, twelve
// after the box), the row lined up with it for the digits its number
// usually has, which the compiler checks.
inline constexpr Text AVERAGE_WEIGHT_RULE = box_rule<24, 30, 1>;
inline constexpr ResultRow AVERAGE_WEIGHT_RESULT =
    boxed_result_row<24, 30, 2,
                     ideographic_spaces<7> + spaces<10> + "*平均体重はおよそ %d kgです。*" +
                         line_feeds<1>>;
inline constexpr Text AVERAGE_WEIGHT_LAST_RULE = box_rule<24, 30, 12>;

inline constexpr Text DAILY_CALORIES_RULE = box_rule<24, 49, 1>;
inline constexpr ResultRow DAILY_CALORIES_RESULT = boxed_result_row<
    24, 49, 4, spaces<24> + "* 一日の基本的な消費カロリーは約 %d Kcalです。*" + line_feeds<1>>;
inline constexpr Text DAILY_CALORIES_LAST_RULE = box_rule<24, 49, 12>;

inline constexpr Text OBESITY_RULE = box_rule<28, 32, 1>;
inline constexpr ResultRow OBESITY_RESULT =
    boxed_result_row<28, 32, 2, spaces<28> + "*あなたの肥満度は約 %d ％です。*" + line_feeds<1>>;
// Stands in the result row when the reference weight is 0 and no degree exists.
inline constexpr Text OBESITY_UNDEFINED =
    boxed_row<28, 32, spaces<28> + "*身長が低すぎて求められません。*" + line_feeds<1>>;
inline constexpr Text OBESITY_LAST_RULE = box_rule<28, 32, 12>;

inline constexpr Text MEASURE_PAUSE = continue_pause<2>;
