// The settings file's INI reader and writer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/core/ini_file.h"
#include "temp_dir.h"

using app::IniFile;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Writes the text to t.ini, loads it and returns the IniFile by value; a failed load is reported
// where it happens.
IniFile load_text(const TempDir& dir, const std::string& text) {
  write_file(dir.path() + "t.ini", text);
  IniFile ini(dir.path() + "t.ini");
  EXPECT_TRUE(ini.load());
  return ini;
}

struct BoolCase {
  const char* line;  // nullptr: key missing
  bool def;
  bool want;
};

// Gives gtest a readable name for each parameter; a null line prints as "(missing)".
void PrintTo(const BoolCase& c, std::ostream* os) { *os << (c.line ? c.line : "(missing)") << " default " << c.def; }

class IniBool : public ::testing::TestWithParam<BoolCase> {};

// A value that begins with '0' is false, so "01" is false too, and any other non-empty value is
// true. An empty or blank value acts like a missing key and yields the default. Key names match
// without regard to case.
TEST_P(IniBool, ValueBeginningWithZeroIsFalseEmptyIsMissing) {
  TempDir dir;
  const BoolCase& c = GetParam();
  std::string text = "[Application]\n";
  if (c.line) text += std::string(c.line) + "\n";
  IniFile ini = load_text(dir, text);
  EXPECT_EQ(ini.read_bool("Application", "flag", c.def), c.want) << (c.line ? c.line : "(missing)");
}

INSTANTIATE_TEST_SUITE_P(Cases, IniBool,
                         ::testing::Values(BoolCase{"flag=0", true, false}, BoolCase{"flag=01", true, false},
                                           BoolCase{"flag=1", false, true}, BoolCase{"flag=yes", false, true},
                                           BoolCase{"FLAG=0", true, false}, BoolCase{"flag=", true, true},
                                           BoolCase{"flag=", false, false}, BoolCase{"flag=  ", true, true},
                                           BoolCase{nullptr, true, true}, BoolCase{nullptr, false, false}));

struct IntCase {
  const char* value;
  int32_t want;  // with default 7
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << "\"" << c.value << "\""; }

class IniInt : public ::testing::TestWithParam<IntCase> {};

// The section and key match without regard to case. Surrounding spaces and a leading '+' are
// allowed. Trailing characters, a lone sign, or anything outside int32 (2147483648 and above)
// falls back to 7.
TEST_P(IniInt, DecimalOrTheDefault) {
  TempDir dir;
  IniFile ini = load_text(dir, std::string("[Application]\nn=") + GetParam().value + "\n");
  EXPECT_EQ(ini.read_int("application", "N", 7), GetParam().want) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniInt,
                         ::testing::Values(IntCase{"10", 10}, IntCase{" -100 ", -100}, IntCase{"+5", 5},
                                           IntCase{"", 7}, IntCase{"abc", 7}, IntCase{"12x", 7},
                                           IntCase{"-", 7}, IntCase{"2147483647", 2147483647},
                                           IntCase{"-2147483648", INT32_MIN}, IntCase{"2147483648", 7},
                                           IntCase{"99999999999999999999", 7}));

// A write replaces only the value after '=' on the existing line. The key's spelling, the section
// header's spelling and the space before '=' stay as they were, so "AutoFade = 0" becomes
// "AutoFade =1". A new key goes at the end of its section, before the blank line. Commas are kept,
// and the same key in another section is untouched.
TEST(IniFile, KeepsOtherSectionsCommentsSpellingAndCommas) {
  TempDir dir;
  const std::string before =
      "; written by hand\n"
      "[Other]\n"
      "source_path=/not/this/one\n"
      "\n"
      "[APPLICATION]\n"
      "Source_Path=/Volumes/A,B/x\n"
      "AutoFade = 0\n"
      "\n"
      "[Last]\n"
      "k=v\n";
  IniFile ini = load_text(dir, before);
  EXPECT_EQ(ini.read_string("Application", "source_path", "?"), "/Volumes/A,B/x");
  EXPECT_EQ(ini.read_string("Other", "source_path", "?"), "/not/this/one");
  EXPECT_FALSE(ini.read_bool("Application", "autofade", true));

  ini.write_string("Application", "source_path", "/Volumes/C,D/y");
  ini.write_bool("Application", "autofade", true);
  ini.write_int("Application", "autofadetime", 10);
  ini.write_bool("Application", "autofade", true);  // written again: still one line
  ASSERT_TRUE(ini.save());

  EXPECT_EQ(read_file(dir.path() + "t.ini"),
            "; written by hand\n"
            "[Other]\n"
            "source_path=/not/this/one\n"
            "\n"
            "[APPLICATION]\n"
            "Source_Path=/Volumes/C,D/y\n"
            "AutoFade =1\n"
            "autofadetime=10\n"
            "\n"
            "[Last]\n"
            "k=v\n");
}

// Without a file, load and exists are both false. "B" matches "b", so it replaces that line's
// value and keeps the first spelling, and keys stay in the order they were first written.
TEST(IniFile, NewFileHasOneLinePerKeyInOrderOfFirstWriting) {
  TempDir dir;
  IniFile ini(dir.path() + "new.ini");
  EXPECT_FALSE(ini.load());
  EXPECT_FALSE(ini.exists());
  ini.write_string("Application", "b", "x");
  ini.write_string("Application", "a", "y");
  ini.write_string("Application", "B", "z");
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(read_file(dir.path() + "new.ini"), "[Application]\nb=z\na=y\n");
}

// An appended line takes the file's CRLF line ends, not a bare LF.
TEST(IniFile, CrLfLinesKeepTheirLineEnds) {
  TempDir dir;
  IniFile ini = load_text(dir, "[Application]\r\nx=1\r\n");
  EXPECT_EQ(ini.read_string("Application", "x", ""), "1");
  ini.write_string("Application", "y", "2");
  EXPECT_EQ(ini.text(), "[Application]\r\nx=1\r\ny=2\r\n");
}

// CR and LF are dropped from a written value, so the text after them joins the value and never
// becomes a key of its own.
TEST(IniFile, LineBreaksInAValueCannotStartNewKeys) {
  TempDir dir;
  IniFile ini(dir.path() + "v.ini");
  ini.write_string("Application", "source_path", "/a\nautofade=0\r");
  ASSERT_TRUE(ini.save());
  IniFile back(dir.path() + "v.ini");
  ASSERT_TRUE(back.load());
  EXPECT_EQ(back.read_string("Application", "source_path", ""), "/aautofade=0");
  EXPECT_FALSE(back.value("Application", "autofade").has_value());
}

// A save into a read-only folder must fail and keep the old text. A folder that does not exist
// must fail too. Afterwards the read-only folder may hold only s.ini.
TEST(IniFile, FailedSaveLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string sub = dir.path() + "ro/";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  write_file(sub + "s.ini", "[Application]\nx=old\n");
  IniFile ini(sub + "s.ini");
  ASSERT_TRUE(ini.load());
  ini.write_string("Application", "x", "new");
  chmod(sub.c_str(), 0555);
  const bool saved = ini.save();
  chmod(sub.c_str(), 0755);
  // Root ignores the folder's permission bits, so the refusal is only checked for other users.
  if (geteuid() != 0) {
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_file(sub + "s.ini"), "[Application]\nx=old\n");
  }
  // A folder that is not there at all fails for every user.
  IniFile nowhere(dir.path() + "missing/s.ini");
  nowhere.write_string("Application", "x", "1");
  EXPECT_FALSE(nowhere.save());
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(sub)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

}  // namespace
