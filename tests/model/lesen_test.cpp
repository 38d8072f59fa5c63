// Token readers: tokens and the position after them, from memory and from
// a file, including unclosed comments, quotes and blocks at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/byte_source.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "support/temp_dir.h"
#include "support/xorshift.h"

using namespace model;
using testing_support::TempDir;

namespace {

enum class Reader { Aes, Stream, Samp, SampLine, Cmx, Xml, F };

struct TokenCase {
  const char* name;
  Reader reader;
  char delim;
  std::string input;
  std::vector<std::string> tokens;  // LESE_F: key + "|" + value
  std::string rest;                 // the input not yet read afterwards
};

std::string Next(Reader r, ByteSource& s, char delim) {
  switch (r) {
    case Reader::Aes: return LESE_AES(s);
    case Reader::Stream: return LESEAUSSTREAM(s, delim);
    case Reader::Samp: return LESE_SAMP(s, delim);
    case Reader::SampLine: {
      // The delimiter '\r' stands for a list whose lines a lone CR ends.
      std::string line;
      LESE_SAMP_LINE_INTO(s, line, delim == '\r');
      return line;
    }
    case Reader::Cmx: return LESE_CMX(s, delim);
    case Reader::Xml: return LESE_XML(s, delim);
    case Reader::F: {
      std::string k, v;
      LESE_F(s, k, v);
      return k + "|" + v;
    }
  }
  return {};
}

const TokenCase kCases[] = {
    {"AesLineOfTwoTokens", Reader::Aes, 0, "  (Entry)  0001\r\nNEXT 1", {"(Entry)", "0001"}, "NEXT 1"},
    {"AesCommentSkipped", Reader::Aes, 0, "/* note */ FPS 25", {"FPS"}, "25"},
    {"AesStarsInComment", Reader::Aes, 0, "/* a **/X", {"X"}, ""},
    {"AesOnlyOneComment", Reader::Aes, 0, "/*a*/ /*b*/ X", {"/*b*/"}, "X"},
    {"AesSlashToken", Reader::Aes, 0, "/abc def", {"/abc"}, "def"},
    {"AesLoneSlashAtEnd", Reader::Aes, 0, "  /", {"/"}, ""},
    {"AesQuotedRunsToLineEnd", Reader::Aes, 0, "\"My Clip 1\" 00:00:01:00\r\nX", {"\"My Clip 1\" 00:00:01:00"}, "X"},
    {"AesCrAloneIsPutBack", Reader::Aes, 0, "A\rB", {"A", "B"}, ""},
    {"AesKeepsControlBytes", Reader::Aes, 0, std::string("ab\x01" "c d", 6), {std::string("ab\x01" "c", 4), "d"}, ""},
    {"AesUnclosedComment", Reader::Aes, 0, "/* never closed", {""}, ""},
    {"AesUnclosedQuote", Reader::Aes, 0, "\"open quote runs", {"\"open quote runs"}, ""},
    {"AesEmptyInput", Reader::Aes, 0, "", {""}, ""},
    {"AesHighBytes", Reader::Aes, 0, "Gr\xC3\xBC\xC3\x9F" "e x", {"Gr\xC3\xBC\xC3\x9F" "e"}, "x"},
    {"StreamDropsControlBytes", Reader::Stream, 0, std::string("ab\x01" "c d", 6), {"abc", "d"}, ""},
    {"StreamOwnDelimiter", Reader::Stream, ';', "  a b;c\r\nd;", {"a b", "cd"}, ""},
    {"StreamUnclosedComment", Reader::Stream, 0, "  /* x", {""}, ""},
    {"SampBlank", Reader::Samp, ' ', "  word   second", {"word", "second"}, ""},
    {"SampBlankRestAfterFirst", Reader::Samp, ' ', "  word   second", {"word"}, "  second"},
    {"SampTabKeepsInnerBlanks", Reader::Samp, '\t', "a b c\tnext", {"a b c"}, "next"},
    {"SampLfIsNotSkipped", Reader::Samp, ' ', "\n word", {""}, " word"},
    {"SampCrDropped", Reader::Samp, ' ', "ab\rcd\n", {"abcd"}, ""},
    {"SampDelimAndTrailingBlanks", Reader::Samp, ';', "name  ;x", {"name", "x"}, ""},
    {"SampOnlyBlanks", Reader::Samp, ' ', "   ", {""}, ""},
    {"SampZeroByteEnds", Reader::Samp, ' ', std::string("ab\0cd", 5), {"ab"}, "cd"},
    {"SampLineRunsToItsEndWithItsControlBytes", Reader::SampLine, 0, std::string("  a\tb\0c  \r\nnext", 15),
     {std::string("a\tb\0c", 5)}, "next"},
    {"SampLineLoneCrInsideAListOfCrLf", Reader::SampLine, 0, "a\rb \r\nc", {"a\rb"}, "c"},
    {"SampLineLoneCrEndsTheLinesOfItsList", Reader::SampLine, '\r', "a\rb\r\nc", {"a", "b", "c"}, ""},
    {"SampLineEmptyLines", Reader::SampLine, 0, "\r\n\n  \r\nx", {"", "", "", "x"}, ""},
    {"SampLineLastWithoutItsEnd", Reader::SampLine, 0, "a b \r", {"a b", ""}, ""},
    {"CmxSkipsLines", Reader::Cmx, ' ', "\r\n\n  A2 rest", {"A2"}, "rest"},
    {"CmxUnclosedAtEnd", Reader::Cmx, ' ', "\n\nlast", {"last"}, ""},
    {"XmlTagWithAttribute", Reader::Xml, '>', "   <Tag a=\"1\">text", {"<Tag a=\"1\">"}, "text"},
    {"XmlDropsLineBreaks", Reader::Xml, '>', "<a\r\n b>", {"<a b>"}, ""},
    {"XmlUnclosedTag", Reader::Xml, '>', "  <Tag a=", {""}, ""},
    {"OpenTlItems", Reader::F, 0,
     "Key(\"quoted value\") Block {\n Name(//Users//x.wav)\n}\n",
     {"Key|quoted value", "Block|{", "Name|/Users/x.wav", "}|", "#|"}, ""},
    {"OpenTlParenInsideQuotes", Reader::F, 0, "Clip(\"a)b\")", {"Clip|a)b"}, ""},
    {"OpenTlEmptyValue", Reader::F, 0, "Name()X", {"Name|_"}, "X"},
    {"OpenTlEmptyQuotes", Reader::F, 0, "Name(\"\")X", {"Name|_"}, "X"},
    {"OpenTlOneQuoteIsEmpty", Reader::F, 0, "Name(\")X", {"Name|_"}, "X"},
    {"OpenTlEndMark", Reader::F, 0, "A(1)\n#\nB(2)", {"A|1", "#|"}, "\nB(2)"},
    {"OpenTlUnclosedParen", Reader::F, 0, "Name(abc", {"#|abc"}, ""},
    {"OpenTlUnclosedQuote", Reader::F, 0, "Name(\"abc) x", {"#|\"abc) x"}, ""},
};

void Check(const TokenCase& c, ByteSource& s) {
  SCOPED_TRACE(c.name);
  std::vector<std::string> got;
  for (std::size_t i = 0; i < c.tokens.size(); ++i) got.push_back(Next(c.reader, s, c.delim));
  EXPECT_EQ(got, c.tokens);
  EXPECT_EQ(c.input.substr(static_cast<std::size_t>(s.pos())), c.rest);
}

TEST(Tokens, TokensAndPositionFromMemory) {
  for (const TokenCase& c : kCases) {
    MemorySource s(c.input);
    Check(c, s);
  }
}

TEST(Tokens, TokensAndPositionFromAFile) {
  TempDir dir;
  for (const TokenCase& c : kCases) {
    FileSource s(dir.write("in.txt", c.input));
    ASSERT_TRUE(s.is_open());
    Check(c, s);
  }
}

TEST(Tokens, EndOfInputIsToldByNumread) {
  MemorySource s(std::string_view("A B"));
  EXPECT_EQ(LESE_AES(s), "A");
  EXPECT_EQ(NUMREAD, 1);
  EXPECT_EQ(LESE_AES(s), "B");
  EXPECT_EQ(NUMREAD, 0);
  EXPECT_EQ(LESE_AES(s), "");
  EXPECT_EQ(NUMREAD, 0);
}

// A file several blocks long gives the same tokens as the same bytes in
// memory: the put-back of the byte behind a token works across a refill.
TEST(Tokens, LongFileMatchesMemoryAcrossBlockBorders) {
  std::string text;
  for (int i = 0; text.size() < 3 * FileSource::kBlock + 17; ++i) {
    text += std::string(static_cast<std::size_t>(i % 7 + 1), static_cast<char>('a' + i % 26));
    text += (i % 5 == 0) ? "\r\n" : (i % 3 == 0 ? "\t" : " ");
  }
  TempDir dir;
  for (Reader r : {Reader::Aes, Reader::Samp, Reader::Cmx}) {
    MemorySource m(text);
    FileSource f(dir.write("long.txt", text));
    std::size_t n = 0;
    for (;;) {
      const std::string a = Next(r, m, ' ');
      const std::string b = Next(r, f, ' ');
      ASSERT_EQ(a, b) << "token " << n;
      ASSERT_EQ(m.pos(), f.pos()) << "token " << n;
      if (m.pos() >= text.size()) break;
      ++n;
    }
    EXPECT_GT(n, 1000u);
  }
}

// A file read whole, by READ_WHOLE_FILE (into a string and into a list's
// text) and by a file source's read_all, is its bytes exactly: empty, one
// byte, and sizes around the read sizes (a zero byte and every byte value
// included).
TEST(WholeFile, EveryByteAtEverySize) {
  TempDir dir;
  WholeText text;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, FileSource::kBlock - 1, FileSource::kBlock + 1,
                           std::size_t{256 * 1024}, std::size_t{256 * 1024 + 3}, std::size_t{1100 * 1000},
                           std::size_t{5} << 20, std::size_t{7}}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    const std::string path = dir.write("whole.bin", bytes);
    SCOPED_TRACE(size);
    std::string got = "stale";
    EXPECT_EQ(READ_WHOLE_FILE(path, got), 0);
    EXPECT_TRUE(got == bytes);
    FileSource f(path);
    got = "stale";
    EXPECT_TRUE(f.read_all(got));
    EXPECT_TRUE(got == bytes);
    // The text of a list, one buffer read into again and again, larger and
    // smaller (its large sizes in huge pages).
    EXPECT_EQ(READ_WHOLE_FILE(path, text), 0);
    EXPECT_TRUE(text.view() == bytes);
  }
  // A file that cannot be opened leaves no text behind.
  EXPECT_EQ(READ_WHOLE_FILE(dir.path() + "/missing", text), ENOENT);
  EXPECT_EQ(text.size(), 0u);
}

// read_at gives the bytes at any offset in pieces of any size, the same
// from a file (straight from it) and from memory (through the window), never
// past the size found at the open: a file cut short after its open gives
// what is left.
TEST(WholeFile, ReadAtGivesThePiecesOfFileAndMemoryAlike) {
  TempDir dir;
  std::string bytes(3 * FileSource::kBlock + 11, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 300) & 0xFF);
  const std::string path = dir.write("pieces.bin", bytes);
  FileSource file(path);
  MemorySource memory(bytes);
  struct Case {
    uint64_t at;
    std::size_t n;
    std::size_t want;
  };
  const std::size_t size = bytes.size();
  const Case cases[] = {{0, 1, 1},
                        {0, size, size},
                        {5, FileSource::kBlock, FileSource::kBlock},
                        {FileSource::kBlock - 1, 3, 3},
                        {size - 4, 100, 4},
                        {size, 10, 0},
                        {size + 5, 10, 0},
                        {17, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + "+" + std::to_string(c.n));
    for (ByteSource* s : {static_cast<ByteSource*>(&file), static_cast<ByteSource*>(&memory)}) {
      std::string out(c.n + 1, 'x');
      const std::size_t got = s->read_at(c.at, out.data(), c.n);
      ASSERT_EQ(got, c.want);
      EXPECT_TRUE(out.substr(0, got) == bytes.substr(std::min<uint64_t>(c.at, size), got));
      EXPECT_EQ(out[got], 'x');
    }
  }
  // Cut short after the open: the size stays the one found then, the bytes
  // are what is left.
  FileSource cut(path);
  ASSERT_EQ(::truncate(path.c_str(), 100), 0);
  EXPECT_EQ(cut.size(), size);
  std::string out(200, 'x');
  EXPECT_EQ(cut.read_at(50, out.data(), 200), 50u);
  EXPECT_EQ(cut.read_at(100, out.data(), 200), 0u);
  EXPECT_FALSE(cut.failed());
}

TEST(Blocks, SkipNestedBlocksAndStopAtTheEnd) {
  MemorySource s(std::string_view(" a { b { } } c } Tail(1)"));
  STRANGEOUT(s);
  EXPECT_EQ(CC, '\0');
  std::string k, v;
  LESE_F(s, k, v);
  EXPECT_EQ(k, "Tail");
  EXPECT_EQ(v, "1");

  MemorySource open(std::string_view("a { b"));
  STRANGEOUT(open);
  EXPECT_EQ(NUMREAD, 0);
  EXPECT_EQ(open.pos(), 5u);

  const std::string deep(200000, '{');
  MemorySource d(deep);
  STRANGEOUT(d);
  EXPECT_EQ(d.pos(), deep.size());
}

// How each line of a line list ended: the reader takes the first line
// end as the list's kind, so a CR alone inside a list of CR LF lines is a
// damaged byte, not a line end.
TEST(Tokens, SampLineTellsHowItEnded) {
  const struct {
    const char* name;
    std::string input;
    bool lone_cr_ends;
    std::vector<LineEnd> ends;
  } cases[] = {
      {"LF, CR LF, none", "a\nb\r\nc", false, {LineEnd::Lf, LineEnd::CrLf, LineEnd::None, LineEnd::None}},
      {"lone CRs that end lines", "a\rb\r", true, {LineEnd::Cr, LineEnd::Cr, LineEnd::None}},
      {"a lone CR that ends none", "a\rb\r\n", false, {LineEnd::CrLf, LineEnd::None}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySource s(c.input);
    std::vector<LineEnd> got;
    std::string line;
    for (std::size_t i = 0; i < c.ends.size(); ++i) got.push_back(LESE_SAMP_LINE_INTO(s, line, c.lone_cr_ends));
    EXPECT_EQ(got, c.ends);
  }
}

// An OpenTL value quoted at one end only (its other quote damaged) is
// told to the reader; both quotes or none are whole.
TEST(Tokens, OpenTlValueQuotedAtOneEnd) {
  const struct {
    const char* input;
    std::string value;
    bool one_quote;
  } cases[] = {{"N(\"a b\")", "a b", false}, {"N(12)", "12", false}, {"N(#a b\")", "#a b\"", true},
               {"N(\"a)b\")", "a)b", false}, {"N(\")", "_", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    MemorySource s{std::string_view(c.input)};
    std::string key, value;
    bool one_quote = !c.one_quote;
    LESE_F(s, key, value, &one_quote);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(one_quote, c.one_quote);
  }
}

TEST(FileSourceErrors, MissingFileAndFolderReadAreReported) {
  (void)IORESULT();
  FileSource missing("/nonexistent-folder/x.txt");
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(missing.get(), -1);
  EXPECT_NE(IORESULT(), 0);

  TempDir dir;
  FileSource folder(dir.path());  // no regular file: refused at the open
  EXPECT_FALSE(folder.is_open());
  EXPECT_EQ(folder.error(), EISDIR);
  EXPECT_EQ(LESE_AES(folder), "");
  EXPECT_TRUE(folder.failed());
  EXPECT_EQ(IORESULT(), EISDIR);
}

TEST(Paths, OpenTlForm) {
  EXPECT_EQ(OPENTLPFAD("/Users/x.wav"), "//Users//x.wav");
  EXPECT_EQ(OPENTLPFAD("Macintosh HD/Users/x.wav"), "//Users//x.wav");
  EXPECT_EQ(OPENTLPFAD("x.wav"), "x.wav");
  // Reading the OpenTL form back gives the path again.
  const std::string item = "Path(" + OPENTLPFAD("/Volumes/Disk/a b/x.wav") + ")";
  MemorySource s(item);
  std::string k, v;
  LESE_F(s, k, v);
  EXPECT_EQ(v, "/Volumes/Disk/a b/x.wav");
}

TEST(Numbers, LeadingNumberAsText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"12abc", "12"}, {"abc", "0"}, {"", "0"}, {"-7", "-7"}, {"  42 x", "42"}, {"0007", "7"}};
  for (const Case& c : cases) EXPECT_EQ(LESEZAHL(c.in), c.out) << c.in;
  EXPECT_EQ(LESEZAHL("12abc"), "12");
  EXPECT_EQ(CODE, 0);
}

TEST(Numbers, RealWithPointOrComma) {
  EXPECT_DOUBLE_EQ(LESE_REAL("1,5"), 1.5);
  EXPECT_EQ(CODE, 0);
  EXPECT_DOUBLE_EQ(LESE_REAL("-0.25"), -0.25);
  EXPECT_DOUBLE_EQ(LESE_REAL("1e3"), 1000.0);
  // Ten hours in milliseconds keeps its last millisecond.
  EXPECT_EQ(LESE_REAL("36000000.001"), 36000000.001);
  EXPECT_EQ(LESE_REAL("36000001"), 36000001.0);
  LESE_REAL("12 dB");
  EXPECT_EQ(CODE, 3);
  LESE_REAL("1,5,0");
  EXPECT_EQ(CODE, 4);
  LESE_REAL("");
  EXPECT_NE(CODE, 0);
}

}  // namespace

namespace {

// Every reader on random bytes, truncated anywhere: each call reads on, and
// the input runs out after at most as many calls as it has bytes.
TEST(Tokens, GarbageEndsWithoutReadingPastTheInput) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<char>(seed >> 24);
  };
  const char alphabet[] = {'/', '*', '"', '(', ')', '{', '}', '#', ' ', '\t', '\r', '\n', '\0', 'a', '<', '>', ';'};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int len = round % 97;
    for (int i = 0; i < len; ++i) {
      const char c = next();
      // Half of the bytes from the characters the readers react to.
      bytes += (c & 1) ? alphabet[static_cast<unsigned char>(c) % sizeof alphabet] : c;
    }
    // A heap copy of exactly the input, so a read past it is caught.
    const std::unique_ptr<char[]> exact(new char[bytes.size() + 1]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    for (Reader r :
         {Reader::Aes, Reader::Stream, Reader::Samp, Reader::SampLine, Reader::Cmx, Reader::Xml, Reader::F}) {
      MemorySource s(exact.get(), bytes.size());
      std::size_t calls = 0;
      NUMREAD = 1;
      while (s.pos() < bytes.size() || NUMREAD != 0) {
        const uint64_t before = s.pos();
        Next(r, s, '>');
        ++calls;
        ASSERT_LE(calls, bytes.size() + 2) << "round " << round;
        if (s.pos() == before && NUMREAD != 0) FAIL() << "no progress, round " << round;
      }
      if (r == Reader::F) {
        MemorySource b(exact.get(), bytes.size());
        STRANGEOUT(b);
        EXPECT_LE(b.pos(), bytes.size());
      }
    }
  }
}

}  // namespace

namespace {

// The whitespace token reader takes runs of ordinary bytes whole. Its
// tokens, and where it leaves CH and NUMREAD, must be those of the
// byte-by-byte loop it replaced (kept here as the reference), from memory
// and from a file whose window refills in the middle of tokens.
struct ReferenceTokens {
  ByteSource& f;
  bool rd() {
    const int b = f.get();
    if (b < 0) {
      NUMREAD = 0;
      return false;
    }
    CH = static_cast<char>(b);
    NUMREAD = 1;
    return true;
  }
  bool skip_to_token() {
    if (!rd()) return false;
    while (CH == ' ' || static_cast<uint8_t>(CH) < 31)
      if (!rd()) return false;
    if (CH != '/') return true;
    if (!rd()) {
      CH = '/';
      return true;
    }
    if (CH != '*') {
      f.unget();
      CH = '/';
      return true;
    }
    bool star = false;
    while (rd()) {
      if (star && CH == '/') break;
      star = CH == '*';
    }
    if (NUMREAD == 0) return false;
    do {
      if (!rd()) return false;
    } while (CH == ' ' || CH == '\t' || CH == '\n' || CH == '\r');
    return true;
  }
  std::string token(char delim, bool keep_control) {
    std::string tok;
    if (!skip_to_token()) return tok;
    for (;;) {
      if (keep_control || static_cast<uint8_t>(CH) >= 32) tok += CH;
      if (!rd()) return tok;
      bool stop;
      if (delim == '\0') stop = CH == '\t' || CH == '\n' || CH == '\r' || (CH == ' ' && (tok.empty() || tok[0] != '"'));
      else stop = CH == delim;
      if (stop) {
        if (rd() && CH != '\n') f.unget();
        return tok;
      }
    }
  }
};

TEST(WhitespaceTokenRuns, ReadsAsTheByteByByteLoop) {
  TempDir dir;
  const std::string alphabet = std::string("ab \t\r\n\"/*\x01\x1f\x00,", 13) + "0.:";
  testing_support::XorShift64 next{0x9E3779B97F4A7C15u};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    // Some texts longer than a file window, with long runs across its end.
    const std::size_t n = round % 10 == 0 ? 150000 + next() % 5000 : next() % 80;
    while (text.size() < n) {
      if (next() % 8 == 0) text.append(next() % 3000, 'r');
      else text += alphabet[next() % alphabet.size()];
    }
    const char delim = round % 3 == 0 ? '\0' : (round % 3 == 1 ? ',' : ' ');
    const bool aes = delim == '\0' && round % 2 == 0;
    const std::string path = dir.path() + "/t" + std::to_string(round);
    ASSERT_TRUE(std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size())));
    for (const bool from_file : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << (from_file ? " file" : " memory"));
      MemorySource ref_src(text);
      ReferenceTokens ref{ref_src};
      std::unique_ptr<ByteSource> src;
      if (from_file) {
        auto fs = std::make_unique<FileSource>();
        ASSERT_TRUE(fs->open(path));
        src = std::move(fs);
      } else {
        src = std::make_unique<MemorySource>(text);
      }
      for (int step = 0; step < 2000; ++step) {
        const std::string want = ref.token(delim, aes);
        const char want_ch = CH;
        const int32_t want_read = NUMREAD;
        std::string got;
        if (aes) LESE_AES_INTO(*src, got);
        else got = LESEAUSSTREAM(*src, delim);
        ASSERT_EQ(got, want) << "step " << step;
        ASSERT_EQ(CH, want_ch) << "step " << step;
        ASSERT_EQ(NUMREAD, want_read) << "step " << step;
        ASSERT_EQ(src->pos(), ref_src.pos()) << "step " << step;
        if (want.empty() && want_read == 0) break;
      }
    }
  }
}

// A token longer than the longest a reader builds ends the reading, also
// when it comes in one run.
TEST(WhitespaceTokenRuns, OverlongRunEndsTheReading) {
  const std::string text(kMaxToken + 100, 'a');
  MemorySource src(text);
  EXPECT_THROW(LESE_AES(src), InputTooLong);
}

// The first token of bytes in memory, read without a source, is the one
// LESE_SAMP_INTO reads from a MemorySource of them: the same text, CH and
// NUMREAD, for every stop byte as the delimiter.
TEST(Tokens, SampTextReadsAsSampFromMemory) {
  const std::string alphabet = std::string("ab \t\r\n\0,|", 9);
  testing_support::XorShift64 next{0xD1B54A32D192ED03u};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t n = next() % 40;
    while (text.size() < n) {
      if (next() % 9 == 0) text.append(next() % 40, 'r');
      else text += alphabet[next() % alphabet.size()];
    }
    for (const char delim : {'\0', '\t', '\n', '\r', ',', ' ', '|'}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " delim " << int(delim));
      CH = 'x';
      NUMREAD = 7;
      MemorySource src(text);
      std::string want;
      LESE_SAMP_INTO(src, delim, want);
      const char want_ch = CH;
      const int32_t want_read = NUMREAD;
      CH = 'x';
      NUMREAD = 7;
      std::string got = "old";
      LESE_SAMP_TEXT(text, delim, got);
      ASSERT_EQ(got, want);
      ASSERT_EQ(CH, want_ch);
      ASSERT_EQ(NUMREAD, want_read);
    }
  }
  std::string out;
  EXPECT_THROW(LESE_SAMP_TEXT(std::string(kMaxToken + 100, 'a'), '\0', out), InputTooLong);
}

}  // namespace
