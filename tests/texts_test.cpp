/*
 * Judges the program's screen texts by means other than its own table. The system's iconv converts
 * each character and screen text, and the result must equal the stored Shift_JIS bytes. Column
 * counts taken from those bytes then show whether the rows of each box are as wide as its rule,
 * with sample digits put in where a result goes. The last test checks the two helpers that such
 * rows depend on, decimal formatting and the placeholder split.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/number_text.h"
#include "console/result_row.h"
#include "console/shift_jis_table.h"
#include "console/text.h"
#include "measures/measure_texts.h"
#include "menu/dialog.h"
#include "menu/information_texts.h"
#include "menu/menu_texts.h"

namespace {

// The system's converter, used here only as the judge of the program's bytes.
std::string convert(const std::string& bytes, const char* from, const char* to) {
  // iconv_open takes the target charset first, the reverse of this function's parameters.
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no converter from " << from << " to " << to;
    return {};
  }
  std::string out(bytes.size() * 4 + 4, '\0');
  // iconv wants a pointer to non-const input, though it only reads the bytes.
  char* in_at = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  const std::size_t result = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  // Not fatal: the bytes converted so far are still returned, so the caller's comparison reports
  // as well.
  EXPECT_NE(result, static_cast<std::size_t>(-1)) << "cannot convert " << bytes;
  // iconv lowers out_left as it writes, so the difference is the length actually used.
  out.resize(out.size() - out_left);
  return out;
}

// Handles U+0080 to U+FFFF only, as two or three bytes; ASCII would come out wrong. For "β",
// U+03B2, the bytes are 0xC0 | 0x0E = 0xCE and 0x80 | 0x32 = 0xB2.
std::string utf8_of(char32_t code_point) {
  std::string out;
  if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (code_point & 0x3F));
  return out;
}

TEST(ShiftJisTable, EveryEntryIsWhatCodePage932Says) {
  for (const ShiftJisCode& entry : SHIFT_JIS_CODES) {
    const std::string character = utf8_of(entry.unicode);
    // The high byte goes first, so 0x8250 becomes the bytes 82 50.
    const std::string code{static_cast<char>(entry.shift_jis >> 8),
                           static_cast<char>(entry.shift_jis & 0xFF)};
    EXPECT_EQ(convert(character, "UTF-8", "CP932"), code) << character;
    // CP932 and plain Shift_JIS map a few codes to different characters, so an entry passes only
    // if both agree on it.
    EXPECT_EQ(convert(code, "SHIFT_JIS", "UTF-8"), character) << character << " in plain Shift_JIS";
  }
}

// Every text checks itself against the table while compiling; here the
// banner, the start question, the menu and the two information screens are
// judged by the system's converter too (the prompts, the result boxes, the
// hint and the goodbye only by the table).
const std::vector<std::span<const Text>> SCREENS = {BANNER, START_PROMPT, MENU, VERSION_SCREEN,
                                                    ABOUT_SCREEN};

TEST(ScreenTexts, ShiftJisBytesAreTheUtf8TextConverted) {
  for (const std::span<const Text> list : SCREENS) {
    for (const Text& text : list) {
      EXPECT_EQ(convert(std::string(text.utf8), "UTF-8", "CP932"), text.shift_jis) << text.utf8;
    }
  }
}

// Columns on a console: one for a single-byte character, two for a double one.
std::size_t display_columns(std::string_view shift_jis) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < shift_jis.size(); ++at) {
    const auto byte = static_cast<unsigned char>(shift_jis[at]);
    // Only these ranges start a double-byte character; bytes from 0xA1 to 0xDF are single
    // half-width katakana.
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    columns += lead ? 2 : 1;
    // Steps over the second byte, which can look like ASCII: the 50 in 82 50 would otherwise count
    // as a "P".
    at += lead ? 1 : 0;
  }
  return columns;
}

std::string first_line(const std::string& text) {
  // Searching bytes is enough, since a Shift_JIS second byte is never as low as a line feed.
  // Without a line feed the whole text is returned.
  return text.substr(0, text.find('\n'));
}

// The first line of a text; `digits` are ignored, as the text has no number.
std::string row_with(const Text& text, std::string_view) {
  return first_line(std::string(text.shift_jis));
}

// The first line of a result row, with `digits` where its "%d" stood.
std::string row_with(const ResultRow& row, std::string_view digits) {
  const PlaceholderSplit split = split_at_placeholder(row.text.shift_jis);
  return first_line(std::string(split.before) + std::string(digits) + std::string(split.after));
}

struct BoxRow {
  const char* name;
  Text rule;
  std::string row;
};

// A result row matches its rule only for the digit count it was drawn for: two for weight and
// degree, four for calories.
TEST(ScreenTexts, BoxesLineUpForTheUsualDigitCounts) {
  const BoxRow rows[] = {
      {"banner blank", BANNER_RULE, row_with(BANNER_BLANK_ROW, "")},
      {"banner title", BANNER_RULE, row_with(BANNER_TITLE_ROW, "")},
      {"banner last rule", BANNER_RULE, row_with(BANNER_LAST_RULE, "")},
      {"average weight", AVERAGE_WEIGHT_RULE, row_with(AVERAGE_WEIGHT_RESULT, "60")},
      {"average weight last rule", AVERAGE_WEIGHT_RULE, row_with(AVERAGE_WEIGHT_LAST_RULE, "")},
      {"daily calories", DAILY_CALORIES_RULE, row_with(DAILY_CALORIES_RESULT, "1907")},
      {"daily calories last rule", DAILY_CALORIES_RULE, row_with(DAILY_CALORIES_LAST_RULE, "")},
      {"obesity degree", OBESITY_RULE, row_with(OBESITY_RESULT, "22")},
      {"obesity undefined", OBESITY_RULE, row_with(OBESITY_UNDEFINED, "")},
      {"obesity last rule", OBESITY_RULE, row_with(OBESITY_LAST_RULE, "")},
  };
  for (const BoxRow& box : rows) {
    EXPECT_EQ(display_columns(box.row), display_columns(row_with(box.rule, ""))) << box.name;
  }
  // The comparisons above would still pass if a rule and its rows changed together, so the indent
  // and width of each rule are fixed here as well.
  EXPECT_EQ(display_columns(row_with(BANNER_RULE, "")), 28u + 31u);
  EXPECT_EQ(display_columns(row_with(AVERAGE_WEIGHT_RULE, "")), 24u + 30u);
  EXPECT_EQ(display_columns(row_with(DAILY_CALORIES_RULE, "")), 24u + 49u);
  EXPECT_EQ(display_columns(row_with(OBESITY_RULE, "")), 28u + 32u);
}

// Rows are not padded to the number: 210000 has four digits more than 60 and pushes the right edge
// out by 4, "-5" is as wide as "22", and "0" pulls the edge in by 1.
TEST(ScreenTexts, OtherDigitCountsShiftTheRowByTheirDifference) {
  EXPECT_EQ(display_columns(row_with(AVERAGE_WEIGHT_RESULT, "210000")),
            display_columns(row_with(AVERAGE_WEIGHT_RULE, "")) + 4);
  EXPECT_EQ(display_columns(row_with(OBESITY_RESULT, "-5")),
            display_columns(row_with(OBESITY_RULE, "")));
  EXPECT_EQ(display_columns(row_with(OBESITY_RESULT, "0")),
            display_columns(row_with(OBESITY_RULE, "")) - 1);
}

TEST(NumberText, PlaceholderAndDecimal) {
  char digits[DECIMAL_CAPACITY];
  EXPECT_EQ(format_decimal(0, digits), "0");
  EXPECT_EQ(format_decimal(-15, digits), "-15");
  // The longest result, 20 characters with its sign, so DECIMAL_CAPACITY must allow for it. Its
  // magnitude does not fit a signed 64-bit integer, so plain negation would overflow.
  EXPECT_EQ(format_decimal(INT64_MIN, digits), "-9223372036854775808");
  EXPECT_EQ(format_decimal(INT64_MAX, digits), "9223372036854775807");
  const PlaceholderSplit split = split_at_placeholder("a %d b");
  EXPECT_EQ(split.before, "a ");
  EXPECT_EQ(split.after, " b");
  // Without a placeholder the whole text counts as coming before it.
  EXPECT_EQ(split_at_placeholder("none").before, "none");
}

}  // namespace
