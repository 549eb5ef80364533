// The title banner and its colour, the start question, the menu and the
// ending texts. One constant is one write.
#pragma once

#include "console/attributes.h"
#include "console/boxed_row.h"
#include "console/text.h"

// The banner's box, its rows lined up with its rule (the compiler checks).
inline constexpr Text BANNER_TOP_GAP = text<line_feeds<6>>;
inline constexpr Text BANNER_RULE = box_rule<28, 31, 1>;
inline constexpr Text BANNER_BLANK_ROW =
    boxed_row<28, 31, spaces<28> + "*" + spaces<29> + "*" + line_feeds<1>>;
inline constexpr Text BANNER_TITLE_ROW =
    boxed_row<28, 31, spaces<28> + "* ミロカンテ・ヨルスバ「β版」*" + line_feeds<1>>;
inline constexpr Text BANNER_LAST_RULE = box_rule<28, 31, 2>;

inline constexpr Text START_QUESTION =
    text<spaces<2> + "起動させますか？" + spaces<2> + line_feeds<2>>;
inline constexpr Text START_INSTRUCTION =
    text<spaces<2> + "続行なら「1」を終了なら「00」を入力してください。" + line_feeds<1>>;

// The menu's labels, each written once: the menu's rows show them, and the
// table of menu items (menu_items.h) gives each its code and screen.
inline constexpr auto LABEL_AVERAGE_WEIGHT = Utf8("1. 平均体重を求める");
inline constexpr auto LABEL_DAILY_CALORIES = Utf8("2.一日の消費カロリーを求める");
inline constexpr auto LABEL_OBESITY_DEGREE = Utf8("3. 肥満度を求める");
inline constexpr auto LABEL_VERSION_INFO = Utf8("11. バージョン情報");
inline constexpr auto LABEL_ABOUT = Utf8("22.このソフトについて");
// The two zeros before the period read as 0, which is MENU_QUIT, so the label check in
// menu_items.h accepts them.
inline constexpr auto LABEL_QUIT = Utf8("00.アプリケーションの終了");

inline constexpr Text MENU_HEADING =
    text<spaces<2> + "＜下の項目から番号を選んでください。＞" + line_feeds<1>>;
inline constexpr Text MENU_RULE = text<asterisks<74> + line_feeds<1>>;
// The second label starts at column 7 + 19 + 1 + 2 + 3 = 32, the same as in the information row, 7
// + 18 + 7. A label of another width needs its gap changed to keep the two aligned.
inline constexpr Text MENU_MEASURES_ROW =
    text<spaces<7> + LABEL_AVERAGE_WEIGHT + spaces<1> + ideographic_spaces<1> + spaces<3> +
         LABEL_DAILY_CALORIES + line_feeds<1>>;
inline constexpr Text MENU_OBESITY_ROW = text<spaces<7> + LABEL_OBESITY_DEGREE + line_feeds<2>>;
inline constexpr Text MENU_INFORMATION_ROW =
    text<spaces<7> + LABEL_VERSION_INFO + spaces<7> + LABEL_ABOUT + spaces<6> + line_feeds<2>>;
inline constexpr Text MENU_QUIT_ROW = text<spaces<7> + LABEL_QUIT + line_feeds<1>>;
inline constexpr Text MENU_BOTTOM_GAP = text<line_feeds<10>>;

// Also shown when the input runs out; DECLINED_TEXT is only for a start answer other than 0 and 1.
inline constexpr Text QUIT_TEXT = text<"アプリケーションを終了します。" + line_feeds<1>>;
inline constexpr Text DECLINED_TEXT = text<"アプリケーションを終了しました。" + line_feeds<1>>;

inline constexpr Attributes BANNER_COLOUR = CYAN;
inline constexpr Text BANNER[] = {BANNER_TOP_GAP,   BANNER_RULE,      BANNER_BLANK_ROW,
                                  BANNER_TITLE_ROW, BANNER_BLANK_ROW, BANNER_LAST_RULE};
inline constexpr Text START_PROMPT[] = {START_QUESTION, START_INSTRUCTION};
// The whole list serves as the prompt of ask_for_number, so input that is not a number shows the
// full menu again.
inline constexpr Text MENU[] = {
    MENU_HEADING,         MENU_RULE,     MENU_MEASURES_ROW, MENU_OBESITY_ROW,
    MENU_INFORMATION_ROW, MENU_QUIT_ROW, MENU_RULE,         MENU_BOTTOM_GAP};
