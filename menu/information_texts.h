// The version screen and the note about the software: texts, colour and
// continue pause of each.
#pragma once

#include "console/attributes.h"
#include "console/text.h"
#include "menu/dialog.h"
#include "menu/program_version.h"

inline constexpr Text VERSION_TOP_GAP = text<line_feeds<6>>;
// The title takes 17 + 28 + 3 = 48 columns before the version, and the rule below ends at 15 + 41
// = 56, so a version of up to eight single-width characters stays within the rule.
inline constexpr Text VERSION_TITLE =
    text<spaces<17> + "ミロカンテ・ヨルスバ「β版」Ver" + PROGRAM_VERSION + line_feeds<1>>;
inline constexpr Text VERSION_RULE = text<spaces<15> + underscores<41> + line_feeds<1>>;
inline constexpr Text VERSION_BOTTOM_GAP = text<line_feeds<10>>;

inline constexpr Text ABOUT_TOP_RULE = text<spaces<5> + underscores<51> + line_feeds<2>>;
// One running text, broken where the screen breaks it, mid-word included.
inline constexpr Text ABOUT_LINE_1 =
    text<spaces<5> + "この度は『ミロカンテ・ヨルスバ』をDLしていただき" + line_feeds<1>>;
// Twenty-five double-width characters make 50 columns, so with the indent this row ends at column
// 55, one short of the top rule's 56. The next two rows have the same width.
inline constexpr Text ABOUT_LINE_2 =
    text<spaces<5> + "誠にありがとうございます。現在このプログラムはβ版" + line_feeds<1>>;
inline constexpr Text ABOUT_LINE_3 =
    text<spaces<5> + "であり、まだ未発達の点がいくつもありますがこれから" + line_feeds<1>>;
inline constexpr Text ABOUT_LINE_4 =
    text<spaces<5> + "これから改良を重ねていくつもりですのでのでご了承く" + line_feeds<1>>;
inline constexpr Text ABOUT_LINE_5 =
    text<spaces<5> + "ださい。ますようよろしくお願いいたします。" + line_feeds<1>>;
inline constexpr Text ABOUT_BOTTOM_RULE = text<spaces<5> + underscores<52> + line_feeds<3>>;
inline constexpr Text ABOUT_CREDIT = text<spaces<15> + "product by pelgrista58" + line_feeds<9>>;

inline constexpr Attributes VERSION_COLOUR = DARK_YELLOW;
inline constexpr Text VERSION_PAUSE = continue_pause<5>;
// Array order is screen order. The pause stays out of the list because pause_for_continue takes it
// separately, after the texts.
inline constexpr Text VERSION_SCREEN[] = {VERSION_TOP_GAP, VERSION_TITLE, VERSION_RULE,
                                          VERSION_BOTTOM_GAP};
inline constexpr Attributes ABOUT_COLOUR = CYAN;
inline constexpr Text ABOUT_PAUSE = continue_pause<3>;
// Down to the pause this screen advances 2 + 5 + 3 + 9 = 19 lines.
inline constexpr Text ABOUT_SCREEN[] = {ABOUT_TOP_RULE,    ABOUT_LINE_1, ABOUT_LINE_2,
                                        ABOUT_LINE_3,      ABOUT_LINE_4, ABOUT_LINE_5,
                                        ABOUT_BOTTOM_RULE, ABOUT_CREDIT};
