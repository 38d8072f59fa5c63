// Byte order, float bit views, hex media ids, stream texts and the
// big-endian float readers.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

#include "model/konstanten.h"
#include "model/numbers.h"

using namespace model;

// ENDIAN reverses the low n bytes and drops the rest: 0x00123456 with n=3 takes 56 34 12 and gives
// 0x00563412, while 0x12345678 with n=2 keeps only 78 56 and gives 0x7856. n=0 gives the same as
// n=1.
TEST(Endian, ReversesTheLowBytes) {
  struct Case {
    int32_t in;
    uint8_t n;
    int32_t out;
  } cases[] = {
      {0x12345678, 4, 0x78563412}, {0x00123456, 3, 0x00563412}, {0x1234, 2, 0x3412},
      {0x1234, 1, 0x34},           {0x1234, 0, 0x34},           {0x12345678, 2, 0x7856},
      {static_cast<int32_t>(0xFF000080), 4, static_cast<int32_t>(0x800000FF)},
  };
  // The hex stream flag makes a failure print the input word in hex, with the byte count beside
  // it.
  for (const Case& c : cases) EXPECT_EQ(ENDIAN(c.in, c.n), c.out) << std::hex << c.in << " n=" << int(c.n);
  // Twice is the identity for the full word.
  EXPECT_EQ(ENDIAN(ENDIAN(-123456789, 4), 4), -123456789);
}

// SINGLE_TO_BYTES4 and BYTES4_TO_SINGLE round-trip a float through its four bytes, and
// BYTES4_TO_LONGINT and FLOATTOSTRING4BYTES both give the same bit pattern as an int32.
TEST(FloatViews, BitsAndBytesRoundTrip) {
  const float x = 1.5f;
  const Bytes4 b = SINGLE_TO_BYTES4(x);
  EXPECT_EQ(BYTES4_TO_SINGLE(b), x);
  EXPECT_EQ(BYTES4_TO_LONGINT(b), 0x3FC00000);
  EXPECT_EQ(FLOATTOSTRING4BYTES(x), 0x3FC00000);
  EXPECT_EQ(FLOATTOSTRING4BYTES(-160.0f), static_cast<int32_t>(0xC3200000));
}

TEST(FloatViews, LevelTextUsesAPointEvenInACommaLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because the pointer setlocale returns may be overwritten by the next
  // setlocale call.
  std::string saved = old ? old : "C";
  // Any comma locale the system has; the test still checks with "C".
  for (const char* loc : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C"}) {
    // Locales not installed on the machine are skipped, so only the C pass is certain to run.
    if (std::setlocale(LC_NUMERIC, loc) == nullptr) continue;
    EXPECT_EQ(INTTOFLOATTOSTRING(FLOATTOSTRING4BYTES(1.5f)), "1.50") << loc;
    // The halfway value -3.125 comes out as -3.12, not -3.13, and two decimals are always written.
    EXPECT_EQ(INTTOFLOATTOSTRING(FLOATTOSTRING4BYTES(-3.125f)), "-3.12") << loc;
    EXPECT_EQ(INTTOFLOATTOSTRING(0), "0.00") << loc;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  // After the locale is restored, bit patterns that are not finite floats (labelled NaN and
  // infinity here) print as "-160.00" rather than as a NaN or infinity text.
  EXPECT_EQ(INTTOFLOATTOSTRING(0x7FC00000), "-160.00") << "NaN";
  EXPECT_EQ(INTTOFLOATTOSTRING(0x7F800000), "-160.00") << "infinity";
}

// The number texts of the model and the files, in the forms the readers
// and writers use, whatever the process locale (a comma locale must not
// reach them).
TEST(FixedTexts, NumberFormsIgnoreTheLocale) {
  struct Case {
    double v;
    int decimals, width;
    const char* text;
  };
  // width is a minimum field width: 123456.5 needs ten characters and runs past a width of 9
  // rather than being cut. -0.0001 keeps its minus sign after rounding to "-0.00", and 2.5 with no
  // decimals gives "2".
  const Case cases[] = {
      {-6.0, 3, 0, "-6.000"},        {3.5, 3, 0, "3.500"},         {-50, 3, 0, "-50.000"},
      {-3.5, 2, 10, "     -3.50"},   {0.0, 2, 10, "      0.00"},   {1.0, 6, 9, " 1.000000"},
      {0.70794578, 12, 0, "0.707945780000"},                       {12345.678, 3, 9, "12345.678"},
      {123456.5, 3, 9, "123456.500"}, {-0.0001, 2, 0, "-0.00"},    {2.5, 0, 0, "2"},
  };
  // LC_ALL is switched here, not just LC_NUMERIC, so every category a formatter might consult uses
  // the comma locale.
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  bool comma_locale = false;
  for (const char* loc : {"C", "de_DE.UTF-8", "de_DE.utf8"}) {
    if (std::setlocale(LC_ALL, loc) == nullptr) continue;
    // Records whether any non-C locale was really installed, for the note printed at the end.
    comma_locale |= std::string(loc) != "C";
    for (const Case& c : cases) EXPECT_EQ(FIXED_TEXT(c.v, c.decimals, c.width), c.text) << loc << " " << c.v;
  }
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma_locale) std::printf("no German locale: the number forms are checked in the C locale only\n");
}

TEST(MuteTexts, EveryFormAReaderWrites) {
  // Any text that reads as a nonzero number counts as on, even with a leading space. Zero in any
  // form, an empty text, a word and the comma form "1,000" count as off.
  const std::pair<const char*, bool> cases[] = {{"1", true},     {"1.000", true}, {"1.0", true}, {" 1", true},
                                               {"0", false},    {"0.000", false}, {"-0.0", false}, {"", false},
                                               {"on", false},   {"1,000", false}};
  for (const auto& [text, on] : cases) EXPECT_EQ(MUTE_TEXT_ON(text), on) << text;
}

// On error VAL_REAL returns 0 and sets code to the 1-based place of the first byte it could not
// take: "" gives 1, "-" gives 2, "12a" gives 3. Leading spaces pass but a trailing space fails, so
// "1 " gives 2.
TEST(RealTexts, ValuesAndErrorPlacesOfEveryForm) {
  struct Case {
    const char* text;
    double value;
    int32_t code;  // 0: read; else the place of the first byte not taken
  };
  const Case cases[] = {
      {"0", 0, 0},
      {"7", 7, 0},
      {"-6", -6, 0},
      {"+12", 12, 0},
      {"  13", 13, 0},
      {"007", 7, 0},
      {"999999999999999", 999999999999999.0, 0},
      {"1234567890123456789", 1234567890123456789.0, 0},
      {"99999999999999999999999", 1e23, 0},
      {"6.5", 6.5, 0},
      {"-0.25", -0.25, 0},
      {".5", 0.5, 0},
      {"5.", 5, 0},
      {"1e3", 1000, 0},
      {"12E-1", 1.2, 0},
      {"", 0, 1},
      {"-", 0, 2},
      {"12a", 0, 3},
      {"1 ", 0, 2},
      {"1e", 0, 3},
      {"1,5", 0, 2},
  };
  for (const Case& c : cases) {
    // code starts at -1, so a reader that never writes it fails every case.
    int32_t code = -1;
    const double v = VAL_REAL(c.text, code);
    EXPECT_EQ(code, c.code) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
  // The sign of a negative zero stays, as the reader of any other form
  // keeps it.
  int32_t code = -1;
  EXPECT_TRUE(std::signbit(VAL_REAL("-0", code)));
  EXPECT_TRUE(std::signbit(VAL_REAL("-0.0", code)));
}

// Each two hex digits form one byte, lowest byte first, and output is upper case: 0x12345678
// becomes "78563412". An odd leftover digit is not used, so "785" reads as 0x78.
TEST(SerialNumbers, FirstPairIsTheLowestByte) {
  EXPECT_EQ(CARDINALTOSERIALNUMBER(0x12345678u), "78563412");
  EXPECT_EQ(SERIALNUMBERTOCARDINAL("78563412"), 0x12345678u);
  EXPECT_EQ(SERIALNUMBERTOCARDINAL("785634ab"), 0xAB345678u);
  EXPECT_EQ(CARDINALTOSERIALNUMBER(0xAB345678u), "785634AB");
  // Reading stops at the first non-hex character; the rest stays 0.
  EXPECT_EQ(SERIALNUMBERTOCARDINAL("7856xx12"), 0x5678u);
  EXPECT_EQ(SERIALNUMBERTOCARDINAL("785"), 0x78u);
  EXPECT_EQ(SERIALNUMBERTOCARDINAL(""), 0u);
  // Writing and reading back gives the same word, including 0 and all bits set.
  for (uint32_t v : {0u, 1u, 0xFFFFFFFFu, 0x00A0B0C0u}) EXPECT_EQ(SERIALNUMBERTOCARDINAL(CARDINALTOSERIALNUMBER(v)), v);
}

// Each call takes up to n bytes and sets CODE to the count actually read. Of "abc\0\0xy", 4 bytes
// give "abc" (CODE 4), the next byte alone gives "", and a request for 10 gets the last two with
// CODE 2, without the cursor counting as failed.
TEST(StrFrStream, DropsOneTrailingZeroAndStopsAtTheEnd) {
  const std::string data("abc\0\0xy", 7);
  ByteCursor s(data);
  EXPECT_EQ(STRFRSTREAM(s, 4), "abc");
  EXPECT_EQ(CODE, 4);
  EXPECT_EQ(STRFRSTREAM(s, 1), "") << "a lone zero byte";
  EXPECT_EQ(STRFRSTREAM(s, 0), "");
  EXPECT_EQ(STRFRSTREAM(s, 10), "xy") << "only two bytes left";
  EXPECT_EQ(CODE, 2);
  EXPECT_FALSE(s.failed());
  EXPECT_EQ(STRFRSTREAM(s, 3), "");
  EXPECT_EQ(CODE, 0);
  const std::string two("ab\0\0", 4);
  ByteCursor t(two);
  EXPECT_EQ(STRFRSTREAM(t, 4), std::string("ab\0", 3)) << "only one zero byte is dropped";
}

// READFLOAT32BIG returns the float as a whole number and sets CODE nonzero for a fraction, a NaN
// or a short read. The swap flag picks the byte order, so the first two cases reach 48000 from
// differently ordered bytes.
TEST(FloatReaders, BigEndianSingleAndDouble) {
  struct Case32 {
    std::string bytes;
    bool swap;
    int64_t value;
    bool ok;
  } cases32[] = {
      {std::string("\x47\x3B\x80\x00", 4), true, 48000, true},
      {std::string("\x3B\x47\x00\x80", 4), false, 48000, true},
      {std::string("\x47\x2C\x44\x00", 4), true, 44100, true},
      {std::string("\x00\x00\x00\x00", 4), true, 0, true},
      {std::string("\x3F\xC0\x00\x00", 4), true, 0, false},  // 1.5 is no whole number
      {std::string("\x7F\xC0\x00\x00", 4), true, 0, false},  // NaN
      {std::string("\x47\x3B", 2), true, 0, false},          // short read
  };
  for (const Case32& c : cases32) {
    ByteCursor f(c.bytes);
    // CODE is cleared per case so a failure from an earlier case cannot carry into this one's
    // check.
    CODE = 0;
    EXPECT_EQ(READFLOAT32BIG(f, c.swap), c.value);
    EXPECT_EQ(CODE == 0, c.ok);
  }
  struct Case64 {
    std::string bytes;
    int64_t value;
  } cases64[] = {
      {std::string("\x3F\xF0\x00\x00\x00\x00\x00\x00", 8), 100000},
      {std::string("\xC0\x00\x00\x00\x00\x00\x00\x00", 8), -200000},
      {std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8), 0},
      {std::string("\x3F\xB9\x99\x99\x99\x99\x99\x9A", 8), 10000},  // 0.1 s
  };
  // As the 0.1 s case shows, READFLOAT64BIG returns the double scaled by 100000, so 0.1 gives
  // 10000.
  for (const Case64& c : cases64) {
    ByteCursor f(c.bytes);
    EXPECT_EQ(READFLOAT64BIG(f), c.value);
    EXPECT_EQ(CODE, 0);
  }
  // Two of eight bytes: the result is 0, CODE is set and the cursor is marked failed.
  ByteCursor shortf(std::string("\x3F\xF0", 2));
  EXPECT_EQ(READFLOAT64BIG(shortf), 0);
  EXPECT_NE(CODE, 0);
  EXPECT_TRUE(shortf.failed());
}

TEST(StrReverse, ReversesBytes) {
  EXPECT_EQ(STRREVERSE("abc"), "cba");
  EXPECT_EQ(STRREVERSE(""), "");
}
