// The CMX text reader takes runs of ordinary bytes whole. Its tokens,
// fields and rests must be those of the byte-by-byte reading it replaced,
// kept here as the reference, for any mix of blanks, TABs, quotes, CRs,
// LFs and control bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/edl/cmx_text.h"
#include "support/xorshift.h"

namespace {

// The byte-by-byte reading, as it stood.
class Reference {
 public:
  explicit Reference(std::string_view text) : s_(text) {}
  std::string token() { return read(true, true); }
  std::string word() { return read(true, false); }
  std::string field() { return read(false, false); }
  std::string rest() {
    skip_blanks();
    std::string out;
    while (p_ < s_.size() && !line_end()) {
      const char c = s_[p_++];
      if (static_cast<unsigned char>(c) >= 32 || c == '\t') out += c;
    }
    if (p_ < s_.size()) ++p_;
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    return out;
  }
  std::size_t pos() const { return p_; }

 private:
  bool line_end() {
    if (s_[p_] == '\n') return true;
    if (s_[p_] != '\r') return false;
    std::size_t q = p_;
    while (q < s_.size() && s_[q] == '\r') ++q;
    if (q < s_.size() && s_[q] == '\n') p_ = q;
    return true;
  }
  void skip_blanks() {
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '\n' || c == '\r') {
        line_end();
        return;
      }
      if (c != ' ' && static_cast<unsigned char>(c) >= 32) return;
      ++p_;
    }
  }
  void skip_space() {
    while (p_ < s_.size() && (s_[p_] == ' ' || static_cast<unsigned char>(s_[p_]) < 32)) ++p_;
  }
  std::string read(bool cross_lines, bool quotes) {
    if (cross_lines) skip_space();
    else skip_blanks();
    std::string out;
    const bool quoted = quotes && p_ < s_.size() && s_[p_] == '"';
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '\n' || c == '\r') break;
      if ((c == ' ' && !quoted) || c == '\t') {
        ++p_;
        break;
      }
      ++p_;
      if (static_cast<unsigned char>(c) >= 32) out += c;
    }
    return out;
  }
  std::string_view s_;
  std::size_t p_ = 0;
};

TEST(CmxTextRuns, ReadsAsTheByteByByteReading) {
  const std::string alphabet = std::string("ab \t\r\n\"\x01\x1f", 9) + "0:*";
  testing_support::XorShift64 next{0x2545F4914F6CDD1Du};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t n = next() % 60;
    for (std::size_t i = 0; i < n; ++i) text += alphabet[next() % alphabet.size()];
    Reference ref(text);
    edl::CmxText cmx(text);
    // Strings used again for every unit, as the body reader keeps them.
    std::string reused, scratch;
    for (int step = 0; step < 30; ++step) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " step " << step);
      switch (next() % 10) {
        case 6:
          cmx.token(reused);
          ASSERT_EQ(reused, ref.token());
          break;
        case 7:
          cmx.word(reused);
          ASSERT_EQ(reused, ref.word());
          break;
        case 8:
          cmx.field(reused);
          ASSERT_EQ(reused, ref.field());
          break;
        case 9: ASSERT_EQ(cmx.field_view(scratch), ref.field()); break;
        case 0: ASSERT_EQ(cmx.token(), ref.token()); break;
        case 1: ASSERT_EQ(cmx.word(), ref.word()); break;
        case 2: ASSERT_EQ(cmx.field(), ref.field()); break;
        case 3: ASSERT_EQ(cmx.word_view(), ref.word()); break;
        case 4:
          cmx.skip_rest();
          ref.rest();
          break;
        default: ASSERT_EQ(cmx.rest(), ref.rest()); break;
      }
      ASSERT_EQ(cmx.pos(), ref.pos());
    }
  }
}

// A field longer than the longest token ends the reading, in a run of
// ordinary bytes as in one broken by control bytes.
TEST(CmxTextRuns, OverlongFieldStillEndsTheReading) {
  for (const bool broken : {false, true}) {
    std::string text(model::kMaxToken + 10, 'a');
    if (broken) text[1000] = '\x01';
    edl::CmxText cmx(text);
    EXPECT_THROW(cmx.field(), model::InputTooLong);
    edl::CmxText rest(text);
    EXPECT_THROW(rest.rest(), model::InputTooLong);
    edl::CmxText skip(text);
    EXPECT_THROW(skip.skip_rest(), model::InputTooLong);
    edl::CmxText view(text);
    EXPECT_THROW(view.word_view(), model::InputTooLong);
    std::string out;
    edl::CmxText token(text);
    EXPECT_THROW(token.token(out), model::InputTooLong);
    edl::CmxText field(text);
    EXPECT_THROW(field.field_view(out), model::InputTooLong);
  }
  std::string fits(model::kMaxToken, 'a');
  fits += '\x01';
  edl::CmxText cmx(fits);
  EXPECT_EQ(cmx.field().size(), model::kMaxToken);
  edl::CmxText view(fits);
  EXPECT_EQ(view.word_view().size(), model::kMaxToken);
  std::string out;
  const std::string longest = std::string(model::kMaxToken, 'a') + " b";
  edl::CmxText plain(longest);
  EXPECT_EQ(plain.field_view(out).size(), model::kMaxToken);
  EXPECT_EQ(plain.field_view(out), "b");
  // A line as long as the bound, its control byte left out, is passed over.
  for (const std::size_t at : {std::size_t{0}, std::size_t{1000}, model::kMaxToken}) {
    std::string line(model::kMaxToken, 'a');
    line.insert(at, 1, '\x01');
    line += "\nb";
    edl::CmxText skip(line);
    EXPECT_NO_THROW(skip.skip_rest());
    EXPECT_EQ(skip.word(), "b");
  }
}

}  // namespace
