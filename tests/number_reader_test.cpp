/*
 * Feeds scripted bytes through an InputBuffer and checks both what each read returns and which
 * bytes it leaves behind. ScriptedInput plays the source, refill_from_script hands its bytes over
 * in small chunks, and Reader ties the two together. The table of cases covers single reads, each
 * repeated with several chunk sizes; the tests after it cover what carries over from one call to
 * the next, such as junk left in place, a remembered end of input and dropped lines.
 */
#include "console/number_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Hands out its bytes a few at a time, so numbers straddle refills.
struct ScriptedInput {
  std::string bytes;
  // The most bytes one refill hands over; it must not be zero, since a count of zero means the end
  // of input.
  std::size_t chunk;
  std::size_t at = 0;
  // Counts the calls made once all bytes are handed out, so a test can see whether the reader asks
  // again after being told of the end.
  int refills_after_end = 0;
};

std::size_t refill_from_script(void* source, char* into, std::size_t capacity) {
  auto& script = *static_cast<ScriptedInput*>(source);
  if (script.at == script.bytes.size()) {
    ++script.refills_after_end;
    return 0;
  }
  // Bounded by the room in the buffer, the chunk size and the bytes left, so the copy overruns
  // neither side.
  const std::size_t count = std::min({capacity, script.chunk, script.bytes.size() - script.at});
  std::memcpy(into, script.bytes.data() + script.at, count);
  script.at += count;
  return count;
}

// The buffer holds a pointer to this object's own script, so a Reader must stay where it was
// built: in a copy or a moved one the pointer would still lead to the old script.
struct Reader {
  ScriptedInput script;
  std::unique_ptr<InputBuffer> input = std::make_unique<InputBuffer>();

  // With the default of 3, "1 170\n  -3\n" arrives as "1 1", "70\n", "  -" and "3\n", which splits
  // both 170 and the sign from its digit.
  Reader(std::string bytes, std::size_t chunk = 3) : script{std::move(bytes), chunk} {
    input->refill = refill_from_script;
    input->source = &script;
  }
  NumberRead read() {
    return read_number_from(*input);
  }
  // Takes everything still unread, so it has to come after the reads under test.
  std::string rest() {
    std::string left;
    // The byte is kept as an int so that END_OF_INPUT stays distinct from all byte values, 255
    // included.
    for (int byte = peek_byte(*input); byte != END_OF_INPUT; byte = peek_byte(*input)) {
      left += static_cast<char>(byte);
      take_byte(*input);
    }
    return left;
  }
};

// The value counts only when the status is value. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores. The input is a std::string because
// one case contains a NUL byte.
struct ReadCase {
  const char* name;
  std::string input;
  ReadStatus status;
  std::int32_t value;
  std::string left_unread;
};

// Lets a failure print the case's name instead of its raw bytes; it has to be in the namespace of
// ReadCase for the test library to find it.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
  return out << c.name;
}

class OneRead : public testing::TestWithParam<ReadCase> {};

TEST_P(OneRead, GivesTheValueAndLeavesTheRest) {
  const ReadCase& c = GetParam();
  // One byte at a time puts a refill between any two characters, while the full buffer size
  // delivers each of these inputs at once. The result must not depend on it.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, INPUT_BUFFER_SIZE}) {
    Reader reader(c.input, chunk);
    const NumberRead got = reader.read();
    EXPECT_EQ(got.status, c.status) << "chunk " << chunk;
    if (c.status == ReadStatus::value) {
      EXPECT_EQ(got.value, c.value) << "chunk " << chunk;
    }
    EXPECT_EQ(reader.rest(), c.left_unread) << "chunk " << chunk;
  }
}

const std::string FULL_WIDTH_ONE = "\x82\x50";  // "１" in Shift_JIS
const std::string IDEOGRAPHIC_SPACE = "\x81\x40";

// Digits out of range are taken although they give no value, so "99999999999999999999x" leaves
// "x"; letters are left untouched. A sign with nothing after it counts as the end of input, but
// before a line feed it is not a number. The literals "\xff" and "\0" are kept apart from the "5"
// after them, which would otherwise become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneRead,
    testing::Values(
        ReadCase{"plain", "170\n", ReadStatus::value, 170, "\n"},
        ReadCase{"white_space_and_empty_lines", "   \n\n \t\v\f\r 42\n", ReadStatus::value, 42,
                 "\n"},
        ReadCase{"plus_sign", "+7\n", ReadStatus::value, 7, "\n"},
        ReadCase{"minus_zero", "-0\n", ReadStatus::value, 0, "\n"},
        ReadCase{"minus", "-15\n", ReadStatus::value, -15, "\n"},
        ReadCase{"double_zero", "00\n", ReadStatus::value, 0, "\n"},
        ReadCase{"leading_zeros", "007\n", ReadStatus::value, 7, "\n"},
        ReadCase{"many_leading_zeros", "0000000000042\n", ReadStatus::value, 42, "\n"},
        ReadCase{"largest", "2147483647\n", ReadStatus::value, 2147483647, "\n"},
        ReadCase{"smallest", "-2147483648\n", ReadStatus::value, -2147483647 - 1, "\n"},
        ReadCase{"one_past_largest", "2147483648\n", ReadStatus::not_a_number, 0, "\n"},
        ReadCase{"one_past_smallest", "-2147483649\n", ReadStatus::not_a_number, 0, "\n"},
        // Its first ten digits are the most negative magnitude exactly.
        ReadCase{"smallest_then_a_digit", "-21474836480\n", ReadStatus::not_a_number, 0, "\n"},
        ReadCase{"twenty_digits", "99999999999999999999x\n", ReadStatus::not_a_number, 0, "x\n"},
        ReadCase{"first_of_two", "1 170\n", ReadStatus::value, 1, " 170\n"},
        ReadCase{"digits_then_letters", "12abc\n", ReadStatus::value, 12, "abc\n"},
        ReadCase{"letters", "abc\n", ReadStatus::not_a_number, 0, "abc\n"},
        ReadCase{"full_width_digit", FULL_WIDTH_ONE + "\n", ReadStatus::not_a_number, 0,
                 FULL_WIDTH_ONE + "\n"},
        ReadCase{"ideographic_space_is_not_space", IDEOGRAPHIC_SPACE + "5\n",
                 ReadStatus::not_a_number, 0, IDEOGRAPHIC_SPACE + "5\n"},
        ReadCase{"sign_then_line_feed", "-\n", ReadStatus::not_a_number, 0, "\n"},
        ReadCase{"two_signs", "+-5\n", ReadStatus::not_a_number, 0, "-5\n"},
        ReadCase{"sign_then_space", "- 5\n", ReadStatus::not_a_number, 0, " 5\n"},
        ReadCase{"decimal_point", "1.5\n", ReadStatus::value, 1, ".5\n"},
        ReadCase{"number_at_end_without_line_feed", "33", ReadStatus::value, 33, ""},
        // A byte of 255 is a byte like any other, not the end of input.
        ReadCase{"byte_ff",
                 "\xff"
                 "5\n",
                 ReadStatus::not_a_number, 0,
                 "\xff"
                 "5\n"},
        ReadCase{"empty", "", ReadStatus::end_of_input, 0, ""},
        ReadCase{"only_white_space", " \n\n\t", ReadStatus::end_of_input, 0, ""},
        ReadCase{"sign_at_end", "  -", ReadStatus::end_of_input, 0, ""},
        ReadCase{"nul_byte",
                 std::string("\0"
                             "5",
                             2),
                 ReadStatus::not_a_number, 0,
                 std::string("\0"
                             "5",
                             2)}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(NumberReader, ReadsFollowEachOtherOnOneLine) {
  Reader reader("1 170\n  -3\n");
  EXPECT_EQ(reader.read().value, 1);
  EXPECT_EQ(reader.read().value, 170);
  EXPECT_EQ(reader.read().value, -3);
  EXPECT_EQ(reader.read().status, ReadStatus::end_of_input);
}

// A failed read does not move past the junk, so reading again fails in the same place until the
// caller drops the line.
TEST(NumberReader, NotANumberLeavesTheSameStopForTheNextRead) {
  Reader reader("12abc\n");
  EXPECT_EQ(reader.read().value, 12);
  EXPECT_EQ(reader.read().status, ReadStatus::not_a_number);
  EXPECT_EQ(reader.read().status, ReadStatus::not_a_number);
  EXPECT_EQ(reader.rest(), "abc\n");
}

// The first read needs one more refill to learn that the 5 has ended, and that refill reports the
// end. Later reads must rely on that: a terminal asked again could wait for more typing.
TEST(NumberReader, EndOfInputStaysEndedWithoutAskingTheSourceAgain) {
  Reader reader("5");
  EXPECT_EQ(reader.read().value, 5);
  EXPECT_EQ(reader.read().status, ReadStatus::end_of_input);
  EXPECT_EQ(reader.read().status, ReadStatus::end_of_input);
  EXPECT_EQ(reader.script.refills_after_end, 1);
}

// The run of nines is longer than three full buffers, so the reader has to go on taking digits
// over several refills after the value has overflowed. Otherwise the second read would start among
// the nines instead of at 8.
TEST(NumberReader, OutOfRangeDigitsAreAllTakenHoweverMany) {
  Reader reader(std::string(3 * INPUT_BUFFER_SIZE + 5, '9') + " 8\n", INPUT_BUFFER_SIZE);
  EXPECT_EQ(reader.read().status, ReadStatus::not_a_number);
  EXPECT_EQ(reader.read().value, 8);
}

TEST(DiscardLine, DropsThroughTheFirstLineEnd) {
  // LF, CR LF or a lone CR: the next read starts on the next line.
  for (const char* input : {"junk 12\n34\n", "junk 12\r\n34\n", "junk 12\r34\n"}) {
    // Chunks of 2 deliver "2\r" and then "\n3", so the CR and its LF come in different refills.
    // The 12 in the junk must go with its line and not be read as a number.
    Reader reader(input, 2);
    EXPECT_EQ(reader.read().status, ReadStatus::not_a_number) << input;
    discard_line_from(*reader.input);
    EXPECT_EQ(reader.read().value, 34) << input;
    EXPECT_EQ(reader.rest(), "\n") << input;
  }
}

// The first line fills more than two buffers before its line feed. The second discard finds no
// line end at all and must stop at the end of the input instead of waiting for one.
TEST(DiscardLine, LongLinesAndTheEndOfInput) {
  Reader reader(std::string(2 * INPUT_BUFFER_SIZE + 17, 'x') + "\n7", INPUT_BUFFER_SIZE);
  discard_line_from(*reader.input);
  EXPECT_EQ(reader.read().value, 7);
  discard_line_from(*reader.input);
  EXPECT_EQ(peek_byte(*reader.input), END_OF_INPUT);
}

}  // namespace
