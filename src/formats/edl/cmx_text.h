// The reading units of a CMX list, shared by the body reader and the
// source tables: over a list held whole in memory, or over a list read
// from its source in blocks. Touches no globals.
//
//   token  - leading blanks, line ends and control bytes skipped; ends at a
//            blank, TAB, CR or LF; one that begins with a double quote runs
//            on over blanks to the end of its line.
//   word   - the same without the quote rule.
//   field  - a word of the current line: at the end of the line it is
//            empty, so a short line never lends a field from the next one.
//   rest   - the rest of the current line (leading blanks skipped), its
//            line end consumed.
//   upto   - the text up to a delimiter on the current line (inner and
//            trailing blanks kept), the delimiter consumed.
// A token, word or field consumes the blank or TAB it ends at, never the
// line end, so the rest of a line whose last word was read is empty.
// Control bytes other than TAB, CR and LF are dropped from every text.
// A line ends at LF, CR LF or a lone CR (lists saved on old systems); CRs
// in front of an LF are control bytes. A UTF-8 byte order mark at the
// start of the text is passed over. A token, word, field or line longer
// than model::kMaxToken ends the reading as model::InputTooLong.
//
// Read from a source, the text is held from a little before the place of
// the reading up to the last whole line read so far (a line never lies
// across the end of what is held: the units within a line see it whole).
// A place before what is held is read again from the source. A source
// that gives less than its size, or fails, ends the reading as
// model::InputChanged. Views a unit gives (field_view, word_view) hold
// until the reading passes on to the next line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "formats/frame/frame_text.h"
#include "formats/frame/list_end.h"
#include "model/byte_source.h"

namespace edl {

class CmxText {
 public:
  // Bytes read from a source at a time (a list of many megabytes never
  // comes into memory whole).
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  // Bytes kept before the place of the reading, for the look-aheads that
  // come back a few lines (what is let go moves out of the way at once).
  static constexpr std::size_t kBehind = std::size_t{64} << 10;

  explicit CmxText(std::string_view text) : s_(text) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = start_ = 3;
  }
  // The list of source, read in blocks of block bytes from its start.
  explicit CmxText(model::ByteSource& source, std::size_t block = kBlock)
      : src_(&source), block_(block == 0 ? 1 : block), total_(static_cast<std::size_t>(source.size())) {
    more();
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = start_ = 3;
  }
  CmxText(const CmxText&) = delete;
  CmxText& operator=(const CmxText&) = delete;

  std::string token() { return read(true, true); }
  std::string word() { return read(true, false); }
  std::string field() { return read(false, false); }
  // The same into out, whose memory is used again.
  void token(std::string& out) { read(out, true, true); }
  void word(std::string& out) { read(out, true, false); }
  void field(std::string& out) { read(out, false, false); }
  // field() as a view: into the text where the field holds no control byte
  // (the usual case), else into scratch, which then holds the field.
  std::string_view field_view(std::string& scratch) {
    skip_blanks();
    start_ = p_;
    std::size_t from = 0, len = 0;
    if (plain_unit(false, from, len)) return s_.substr(from, len);
    read(scratch, false, false);
    return scratch;
  }
  // word() as a view: into the text where the word holds no control byte
  // (the usual case), else into a copy that the next call replaces.
  std::string_view word_view() {
    skip_space();
    start_ = p_;
    const std::size_t from = p_;
    std::size_t q = p_;
    while (q < s_.size() && static_cast<unsigned char>(s_[q]) > 32) ++q;
    if (q < s_.size() && s_[q] != ' ' && s_[q] != '\t' && s_[q] != '\n' && s_[q] != '\r') {
      scratch_ = word();
      return scratch_;
    }
    if (q - from > model::kMaxToken) throw model::InputTooLong();
    p_ = q;
    if (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
    return s_.substr(from, q - from);
  }

  std::string rest() {
    std::string out;
    rest(out);
    return out;
  }

  // rest() into out, whose memory is used again.
  void rest(std::string& out) {
    skip_blanks();
    out.clear();
    // Runs of kept bytes are taken whole; control bytes (TAB kept) drop out.
    std::size_t run = p_;
    for (;;) {
      p_ = kept_run(p_);
      bounded(out, run);
      // line_end() moves past the CRs in front of an LF: the run ends before.
      const std::size_t here = p_;
      if (p_ >= s_.size() || line_end()) {
        take(out, run, here);
        break;
      }
      take(out, run, p_);  // a control byte
      run = ++p_;
    }
    if (p_ < s_.size()) ++p_;  // the LF or lone CR
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  }

  // rest() where the text is not wanted: the same place after it, and the
  // same bound on the line, without a copy.
  void skip_rest() {
    skip_blanks();
    const std::size_t from = p_;
    p_ = kept_run(p_);
    if (p_ < s_.size() && !line_end_at(p_)) {
      // Control bytes inside the line: the kept bytes are counted by rest().
      p_ = from;
      std::string out;
      rest(out);
      return;
    }
    if (p_ - from > model::kMaxToken) throw model::InputTooLong();
    if (p_ < s_.size()) line_end();
    if (p_ < s_.size()) ++p_;  // the LF or lone CR
  }

  // found is false when the line (or the text) ended before delim.
  std::string upto(char delim, bool& found) {
    skip_space();
    std::string out;
    found = false;
    while (p_ < s_.size() && !line_end()) {
      const char c = s_[p_++];
      if (c == delim) {
        found = true;
        break;
      }
      if (static_cast<unsigned char>(c) >= 32) out += c;
      bounded(out);
    }
    return out;
  }

  std::size_t pos() const { return base_ + p_; }
  // The size of the whole list (of the source as it was opened).
  std::size_t size() const { return src_ != nullptr ? total_ : s_.size(); }
  void seek(std::size_t p) {
    if (src_ != nullptr && (p < base_ || p - base_ > s_.size())) {
      // Outside what is held: read again from there.
      held_ = 0;
      s_ = {};
      base_ = std::min<std::size_t>(p, size());
      p_ = start_ = 0;
      done_ = false;
      more();
      return;
    }
    p -= base_;
    p_ = p < s_.size() ? p : s_.size();
  }
  bool ended() {
    if (p_ >= s_.size()) more();
    return p_ >= s_.size();
  }
  // Where the last token, word or field began.
  std::size_t last_start() const { return base_ + start_; }
  // The number of the line the list ends in, and whether that line has no
  // line end (frame::LAST_LINE_NUMBER and LAST_LINE_OPEN of the whole list).
  uint64_t last_line_number() {
    return src_ != nullptr ? frame::LAST_LINE_NUMBER(*src_) : frame::LAST_LINE_NUMBER(s_);
  }
  bool last_line_open() { return src_ != nullptr ? frame::LAST_LINE_OPEN(*src_) : frame::LAST_LINE_OPEN(s_); }
  // The control bytes (other than TAB, CR and LF) of the list, which every
  // unit drops: how many, and the offset of the first. A list read from a
  // source counts them as its blocks come in, once each; a list held whole
  // counts them when asked (a damaged byte that drops out of a reel or a
  // channel makes another, so the reader tells them).
  std::size_t control_bytes() {
    if (src_ == nullptr && !counted_) {
      counted_ = true;
      count_controls(s_.data(), 0, s_.size());
    }
    // What the reading did not come to (a list whose reading ended before
    // its end) counts as well, so the count is the list's whatever way it
    // was read.
    if (src_ != nullptr && counted_to_ < total_) {
      std::unique_ptr<char[]> b(new char[kBehind]);
      while (counted_to_ < total_) {
        const std::size_t got = src_->read_at(counted_to_, b.get(), std::min(kBehind, total_ - counted_to_));
        if (got == 0) break;
        count_controls(b.get(), counted_to_, got);
        counted_to_ += got;
      }
    }
    return controls_;
  }
  std::size_t first_control_at() const { return first_control_; }
  // Whether only blanks are left on the current line.
  bool at_line_end() {
    skip_blanks();
    return p_ >= s_.size() || s_[p_] == '\n' || s_[p_] == '\r';
  }

 private:
  static void bounded(const std::string& out) {
    if (out.size() > model::kMaxToken) throw model::InputTooLong();
  }
  // The same bound for a text whose last kept bytes, from run to p_, are
  // not copied yet.
  void bounded(const std::string& out, std::size_t run) const {
    if (out.size() + (p_ - run) > model::kMaxToken) throw model::InputTooLong();
  }
  // Appends the bytes [from, to) of the text.
  void take(std::string& out, std::size_t from, std::size_t to) const {
    if (to > from) out.append(s_.data() + from, to - from);
  }
  static bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  // The end of the run of kept bytes (TAB among them) from p: the first
  // control byte, line ends included, or the end of the text.
  std::size_t kept_run(std::size_t p) const {
    const char* d = s_.data();
    const std::size_t n = s_.size();
    while (p < n && (static_cast<unsigned char>(d[p]) >= 32 || d[p] == '\t')) ++p;
    return p;
  }
  bool line_end_at(std::size_t p) const { return s_[p] == '\n' || s_[p] == '\r'; }

  // Whether the line ends at p_ (p_ < size): at an LF, or at a CR. CRs in
  // front of an LF are passed over, leaving p_ at the LF; a CR that no LF
  // follows ends the line itself.
  bool line_end() {
    if (s_[p_] == '\n') return true;
    if (s_[p_] != '\r') return false;
    std::size_t q = p_;
    while (q < s_.size() && s_[q] == '\r') ++q;
    if (q < s_.size() && s_[q] == '\n') p_ = q;
    return true;
  }

  void skip_blanks() {
    if (p_ >= s_.size()) more();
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
    for (;;) {
      while (p_ < s_.size() && (s_[p_] == ' ' || static_cast<unsigned char>(s_[p_]) < 32)) ++p_;
      if (p_ < s_.size() || !more()) return;
    }
  }

  // Where the reading has come to the end of what is held: the next whole
  // lines of the source are taken in, and what lies well behind the
  // reading (more than kBehind, or a block, before it and before the last
  // unit) is let go. False when the source has nothing more.
  bool more() {
    if (src_ == nullptr || done_) return false;
    const std::size_t behind = std::min(block_, kBehind);
    std::size_t keep = std::min(start_, p_);
    keep = keep > behind ? keep - behind : 0;
    if (keep > 0) {
      std::memmove(buf_.get(), buf_.get() + keep, held_ - keep);
      held_ -= keep;
      base_ += keep;
      p_ -= keep;
      start_ -= keep;
    }
    for (;;) {
      const std::size_t had = held_;
      if (!fetch(base_ + had)) {
        // The source's end: it must hold the size it had when it was opened.
        if (src_->failed() || base_ + had < src_->size()) throw model::InputChanged();
        done_ = true;
        s_ = std::string_view(buf_.get(), held_);
        return p_ < s_.size();
      }
      // Up to the last line end in what came (a CR at the end of what was
      // held before may prove a line end of its own now).
      const std::size_t end = lines_end(std::max(p_, had > 0 ? had - 1 : 0));
      if (end > p_) {
        s_ = std::string_view(buf_.get(), end);
        return true;
      }
    }
  }

  // The end of the last whole line in buf_ that ends at or after from: after
  // an LF, or after a lone CR (one that no CR or LF follows; a CR at the
  // end of buf_ may be the first of a CR LF). 0 when there is none.
  std::size_t lines_end(std::size_t from) const {
    const char* b = buf_.get();
    for (std::size_t i = held_; i > from; --i) {
      const char c = b[i - 1];
      if (c == '\n') return i;
      if (c == '\r' && i < held_ && b[i] != '\n' && b[i] != '\r') return i;
    }
    return 0;
  }

  // Appends up to a block of the source's bytes from offset at to buf_;
  // false when none came.
  bool fetch(uint64_t at) {
    if (held_ + block_ > room_) {
      const std::size_t room = std::max(held_ + block_, 2 * room_);
      std::unique_ptr<char[]> b(new char[room]);
      if (held_ > 0) std::memcpy(b.get(), buf_.get(), held_);
      buf_ = std::move(b);
      room_ = room;
    }
    const std::size_t got = src_->read_at(at, buf_.get() + held_, block_);
    // Bytes read again after a seek back are counted once.
    if (at + got > counted_to_) {
      const std::size_t from = std::max<std::size_t>(static_cast<std::size_t>(at), counted_to_);
      count_controls(buf_.get() + held_ + (from - at), from, at + got - from);
      counted_to_ = static_cast<std::size_t>(at + got);
    }
    held_ += got;
    return got > 0;
  }

  // Counts the control bytes of the n bytes at d, the first at offset at.
  // Eight bytes at a time: a word without a byte below 32 (most of a
  // list) costs a few operations; a word with one (a line end, a TAB, a
  // control byte) is looked at byte by byte.
  void count_controls(const char* d, std::size_t at, std::size_t n) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, d + i, 8);
      // A byte below 32 sets its high bit here (and no other byte does).
      if (((w - kOnes * 32) & ~w & kHighs) == 0) continue;
      for (std::size_t k = i; k < i + 8; ++k) count_control(d[k], at + k);
    }
    for (; i < n; ++i) count_control(d[i], at + i);
  }
  void count_control(char ch, std::size_t at) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 && c != '\t' && c != '\n' && c != '\r' && controls_++ == 0) first_control_ = at;
  }

  std::string read(bool cross_lines, bool quotes) {
    std::string out;
    read(out, cross_lines, quotes);
    return out;
  }

  // The usual unit holds no control byte: it is found in one pass and
  // taken whole. Where the unit at p_ is such, its place and length, and
  // p_ past it and the blank or TAB it ends at; else false, p_ unmoved.
  bool plain_unit(bool quoted, std::size_t& from, std::size_t& len) {
    const char* d = s_.data();
    const std::size_t n = s_.size();
    const unsigned char least = quoted ? 32 : 33;  // a quoted unit runs on over blanks
    std::size_t q = p_;
    while (q < n && static_cast<unsigned char>(d[q]) >= least) ++q;
    if (q < n && d[q] != '\n' && d[q] != '\r' && d[q] != '\t' && d[q] != ' ') return false;
    if (q - p_ > model::kMaxToken) throw model::InputTooLong();
    from = p_;
    len = q - p_;
    p_ = q;
    if (p_ < n && (d[p_] == '\t' || d[p_] == ' ')) ++p_;
    return true;
  }

  void read(std::string& out, bool cross_lines, bool quotes) {
    if (cross_lines) skip_space();
    else skip_blanks();
    start_ = p_;
    out.clear();
    const bool quoted = quotes && p_ < s_.size() && s_[p_] == '"';
    std::size_t from = 0, len = 0;
    if (plain_unit(quoted, from, len)) {
      out.assign(s_.data() + from, len);
      return;
    }
    // Runs of kept bytes are taken whole; control bytes drop out.
    std::size_t run = p_;
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '\n' || c == '\r') break;
      if ((c == ' ' && !quoted) || c == '\t') {
        take(out, run, p_);
        ++p_;
        return;
      }
      ++p_;
      if (static_cast<unsigned char>(c) < 32) {
        take(out, run, p_ - 1);
        run = p_;
      }
      bounded(out, run);
    }
    take(out, run, p_);
  }

  std::string_view s_;  // what is held: the whole list, or whole lines of the source
  std::size_t p_ = 0;   // the places in s_
  std::size_t start_ = 0;
  std::string scratch_;  // word_view()'s word where it held control bytes

  // Read from a source: s_ is the front of buf_, whose first byte is at
  // offset base_ of the list; behind s_ in buf_ the start of a line that
  // has not come whole yet.
  model::ByteSource* src_ = nullptr;
  std::size_t block_ = kBlock;
  std::size_t total_ = 0;  // the source's size at the start
  std::unique_ptr<char[]> buf_;
  std::size_t held_ = 0;  // bytes in buf_
  std::size_t room_ = 0;  // the size of buf_
  std::size_t base_ = 0;
  bool done_ = false;  // the source's end is in buf_
  // The control bytes counted (control_bytes()), and how far.
  std::size_t controls_ = 0;
  std::size_t first_control_ = 0;
  std::size_t counted_to_ = 0;
  bool counted_ = false;
};

// The text with blanks (and TABs) taken off both ends, as a view into s.
inline std::string_view TRIM_VIEW(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// The same as a string of its own.
inline std::string TRIM(std::string_view s) { return std::string(TRIM_VIEW(s)); }

inline bool STARTS_WITH(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Reads a source table at the current token S (Pyramix "FIXREEL:", CMX
// ">>>", Media 100 "=>"/"->"), registers or relinks its media files, then
// searches the list's folder for offline media and checks the clips. S
// gets the token after the table.
void SOURCE_SUCHEN_CMX(CmxText& text, std::string& S);

}  // namespace edl
