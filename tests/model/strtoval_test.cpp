// The number reader of the text formats: what it reads, where it stops,
// what CODE tells, and when a number is too long for 64 bits.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/konstanten.h"
#include "model/numbers.h"

using namespace model;

namespace {

struct Case {
  std::string text;
  int64_t value;
  int32_t code;   // CODE afterwards
  bool overload;  // INTEGER_OVERLOAD afterwards, starting from false
};

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const Case kCases[] = {
    Case{"00042", 42, 0, false},
    Case{"12:00", 12, 0, false},
    Case{"123abc", 123, 0, false},
    Case{"12 34", 12, 0, false},
    Case{"1.5", 1, 0, false},
    Case{"  -17", -17, 0, false},
    Case{"\t+5", 5, 0, false},
    Case{"$1F", 31, 0, false},
    Case{"0x1f", 31, 0, false},
    Case{"&17", 15, 0, false},
    Case{"%101", 5, 0, false},
    Case{"$FFFFFFFFFFFFFFFF", -1, 0, false},
    Case{std::string("12\0" "3", 4), 12, 0, false},
    // Digits alone: edit numbers, reels, ids.
    Case{"7", 7, 0, false},
    Case{"000000", 0, 0, false},
    Case{"000123", 123, 0, false},
    Case{"123456789012345678", 123456789012345678, 0, false},
    // Texts without a number.
    Case{"", 0, 1, false},
    Case{"abc", 0, 1, false},
    Case{"-", 0, 2, false},
    Case{"  x", 0, 3, false},
    Case{"0x", 0, 3, false},
    Case{"$", 0, 2, false},
    Case{"\xd9\xa3", 0, 1, false},  // a digit of another script
    // The edges of the 64-bit range.
    Case{"9223372036854775807", INT64_MAX, 0, false},
    Case{"-9223372036854775808", INT64_MIN, 0, false},
    Case{"9223372036854775808", 922337203685477580, 0, false},
    Case{std::string(19, '9'), 999999999999999999, 0, false},
    Case{std::string(20, '9'), 999999999999999999, 0, false},
    // Longer than 64 bits: the last 18 digits stay.
    Case{"1" + std::string(18, '0') + "5", 5, 0, true},
    Case{"1234567890123456789x", 234567890123456789, 0, true},
    Case{"12345678901234567890123", 678901234567890123, 0, true},
    // Blanks and zeros in front make no number too long.
    Case{blanks(17) + "12a", 12, 0, false},
    Case{std::string(20, '0') + "12x", 12, 0, false},
    Case{blanks(3) + std::string(19, '9'), 999999999999999999, 0, false},
    // Blanks followed by a letter past the 19th character: no digit to
    // keep, so nothing is read and the reader stops.
    Case{blanks(19) + "a", 0, 20, false},
    Case{blanks(40) + "x", 0, 41, false},
    Case{blanks(25), 0, 26, false}};

TEST(Strtoval, ReadsTheLeadingNumber) {
  for (const Case& c : kCases) {
    INTEGER_OVERLOAD = false;
    CODE = -99;
    const std::string shown = ::testing::PrintToString(c.text);
    EXPECT_EQ(STRTOVAL(c.text), c.value) << shown;
    EXPECT_EQ(CODE, c.code) << shown;
    EXPECT_EQ(INTEGER_OVERLOAD, c.overload) << shown;
  }
}

TEST(StrtovalOverload, ATextWithoutDigitsLeavesTheFlagAsItWas) {
  INTEGER_OVERLOAD = true;
  EXPECT_EQ(STRTOVAL(blanks(30) + "$"), 0);
  EXPECT_TRUE(INTEGER_OVERLOAD);
  EXPECT_EQ(STRTOVAL("abc"), 0);
  EXPECT_TRUE(INTEGER_OVERLOAD);
  INTEGER_OVERLOAD = false;
}

TEST(StrtovalStandardConversion, TellsTheFirstBadCharacterAndGivesZero) {
  int32_t code = -1;
  EXPECT_EQ(VAL_INT64("42", code), 42);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(VAL_INT64("42x", code), 0);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(VAL_INT64("%102", code), 0);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(VAL_INT64("&8", code), 0);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(VAL_INT64("$10000000000000000", code), 0);  // 65 bits
  EXPECT_EQ(code, 18);
}

}  // namespace

namespace {

TEST(StrtovalAnyText, StopsAtTheEndAndTellsAPositionInTheText) {
  const std::string alphabet = "0123456789 \t+-$x&%abcdefXYZ.:\xd9";
  std::mt19937 random(1212);
  for (int i = 0; i < 20000; ++i) {
    std::string text(random() % 48, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    STRTOVAL(text);
    ASSERT_GE(CODE, 0) << text;
    ASSERT_LE(CODE, static_cast<int32_t>(text.size()) + 1) << text;
  }
  INTEGER_OVERLOAD = false;
}

}  // namespace
