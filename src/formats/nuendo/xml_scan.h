// The Nuendo XML reader's scanner: the document is no XML to this reader,
// but a run of tags read one after the other out of one buffer. A tag is
// recognised by its element name and the attributes its pattern names
// (wherever they stand in the tag); unwanted elements are skipped to their
// closing tag. Values are taken between double quotes and decoded from
// their entities.
//
// Globals: the scanner pumps events and moves the progress bar as it goes
// (model::PUMP, which may throw model::Cancelled).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_source.h"

namespace nuendo {

// One tag as read: the text from "<" through its ">", with TAB, CR, LF and
// NUL bytes left out. Empty at the end of the input.
//
// A tag's text is held in the tag itself up to kInline bytes (nearly every
// tag of a document is shorter), on the heap only beyond: a document of
// millions of tags costs no allocation per tag.
class Tag {
 public:
  Tag() = default;
  explicit Tag(std::string_view text) { assign(text); }
  Tag(const Tag& o) { assign(o.text()); }
  Tag(Tag&& o) noexcept { take(o); }
  Tag& operator=(const Tag& o) {
    if (this != &o) assign(o.text());
    return *this;
  }
  Tag& operator=(Tag&& o) noexcept {
    if (this != &o) take(o);
    return *this;
  }

  std::string_view text() const {
    return size_ > kInline ? std::string_view(long_) : std::string_view(inline_, size_);
  }
  bool empty() const { return size_ == 0; }
  // "</name>"
  bool closing() const {
    const std::string_view t = text();
    return t.size() >= 2 && t[0] == '<' && t[1] == '/';
  }
  // "... />"
  bool self_closing() const {
    const std::string_view t = text();
    return t.size() >= 2 && t[t.size() - 2] == '/' && t.back() == '>';
  }
  // The text from the second character up to the first blank, "/" or ">"
  // ("obj" of an object tag; "/obj" of its closing tag).
  std::string_view element() const;
  // The raw value of the attribute name (between its double quotes), or
  // nullopt when the tag has no such attribute.
  std::optional<std::string_view> attribute(std::string_view name) const;
  // The decoded value ("" when missing).
  std::string value_of(std::string_view name) const;
  // The whole number at the start of an attribute's value (STRTOVAL; 0
  // when missing).
  int64_t number_of(std::string_view name) const;

 private:
  static constexpr std::size_t kInline = 112;
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  void assign(std::string_view t) {
    size_ = t.size();
    element_size_ = kNotFound;
    if (size_ > kInline) long_.assign(t.data(), t.size());
    else if (size_ > 0) std::memcpy(inline_, t.data(), size_);
  }
  void take(Tag& o) noexcept {
    size_ = o.size_;
    element_size_ = o.element_size_;
    if (size_ > kInline) long_.swap(o.long_);
    else if (size_ > 0) std::memcpy(inline_, o.inline_, size_);
    o.size_ = 0;
    o.element_size_ = kNotFound;
  }

  std::size_t size_ = 0;
  mutable std::size_t element_size_ = kNotFound;  // element()'s length, once found
  char inline_[kInline];
  std::string long_;  // the text of a tag longer than kInline
};

// A tag pattern written as the opening of a tag, for example
// <obj class="MAudioEvent"  (class exactly "MAudioEvent"),
// <obj class="MAutomationNode  (class beginning so), or
// <obj class="MTrackVariation" ID=  (an ID attribute present).
class Pattern {
 public:
  explicit Pattern(std::string_view opening);
  bool matches(const Tag& tag) const;

 private:
  struct Attr {
    std::string name;
    std::string value;
    enum Kind { Exact, Prefix, Present } kind;
  };
  std::string element_;
  std::vector<Attr> attrs_;
};

// Whether a tag's text is damaged so that the reader cannot take it as it
// stands: no "<" in it, a control byte in the text before it, or an
// element name, an attribute name or a class that holds a byte no name
// holds (a class may hold blanks between its words), an ID or the value
// of a number element (int, float) that is no number, an attribute
// without its quoted value, or an attribute name one byte away from one of
// the names the documents hold (name, value, class, ID, type, wide).
// Declarations,
// comments and processing instructions are never damaged; a value other
// than the class may hold any byte.
bool TAG_DAMAGED(std::string_view text);

// Whether w is one byte away from a word of words without being one of
// them: a name of the documents read with a byte damaged.
bool NEAR_WORD(std::string_view w, std::span<const std::string_view> words);

// Decodes "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and numeric
// references (as UTF-8); anything else stays as it stands.
std::string DECODE_XML(std::string_view text);

// Appends the code point cp to s in UTF-8 (one to four bytes).
void APPEND_UTF8(std::string& s, uint32_t cp);

// The tag reader over the source, which it reads a window at a time (a
// file a block at a time: memory does not grow with the document).
class Scanner {
 public:
  explicit Scanner(model::ByteSource& source) : src_(source) {}

  // The next tag: leading blanks and line ends are skipped; the tag begins
  // at a "<" and ends at the first ">" outside an attribute value (a double
  // quote opens a value only right after "="). Other bytes before it are
  // passed over: the content of the element just opened when the tag
  // closes it, else a damaged place (see damaged()), as is a "<" that
  // another "<" follows before the tag ends. Empty at the end of the input.
  Tag next();
  // Skips to the closing tag of the element whose opening tag (not
  // self-closing) was just read: nested elements of the same name are
  // counted. Stops at the end of the input. each (when given) sees every
  // tag passed over.
  void skip(std::string_view element, const std::function<void(const Tag&)>& each = nullptr);
  // Skips the element of tag unless it is self-closing.
  void skip_unless_self_closing(const Tag& tag);
  // Reads on to the closing tag of the element whose opening tag was just
  // read, keeping the stack of the elements opened inside it. False when
  // the input ends with an element still open, or a closing tag names
  // another element than the innermost open one: the document is cut or
  // unbalanced, and what a reader would take from it is not all it holds.
  bool balanced_to_close(std::string_view element);

  // From the element whose opening tag was just read on, every tag that
  // next() returns is held against the stack of the elements open inside
  // it, up to the element's own closing tag: the balance check of a
  // reader that reads the element through once. A stretch read again
  // after a seek back counts once.
  void watch_balance(std::string_view element);
  // Reads on until the watched element closes or its balance fails (a
  // reader that stopped before the element's end).
  void read_to_close();
  // Whether the watched element closed with every element inside it
  // closed in order; else why not, in words: the document is cut (the
  // input ends with an element open) or unbalanced (a closing tag names
  // another element than the innermost open one), and which element.
  bool closed() const { return balance_.closed && balance_.fault.empty(); }
  std::string why_not_closed() const;

  // Finds the first occurrence of text (which holds no "<") at or after
  // the current position, a block at a time: the offset of the last "<"
  // before it (the tag that holds it), the scanner left behind it.
  // nullopt when text does not occur, or no "<" stands before it.
  std::optional<uint64_t> find_opening(std::string_view text);
  // Whether text occurs at or after the offset from, searched block by
  // block from the end of the input back (what is sought closes the
  // document). Leaves the position somewhere: seek before reading on.
  bool occurs_from(std::string_view text, uint64_t from);

  // The damaged places read: damaged tags (TAG_DAMAGED) and runs of bytes
  // between tags that are neither blank, nor markup, nor the content of an
  // element; each counted once however often the reader reads its part of
  // the document again. The first one's offset and its beginning (control
  // bytes shown as "?").
  int64_t damaged() const { return damaged_; }
  uint64_t first_damaged_at() const { return first_damaged_at_; }
  const std::string& first_damaged() const { return first_damaged_; }
  // The tag read last is damaged, and counted so for the first time (a
  // reader that passes over its element can say what it held, once).
  bool last_damaged() const { return last_damaged_; }
  // While previewing, nothing read is counted as damaged: a reader that
  // reads a part of the document ahead of its pass through it (the setup
  // object) leaves the count to that pass.
  void preview(bool on) { previewing_ = on; }

  // Where the tag read last begins.
  uint64_t tag_at() const { return tag_start_; }

  bool at_end() const { return end_; }
  uint64_t size() const { return src_.size(); }
  uint64_t pos() const { return src_.pos(); }
  bool seek(uint64_t pos);

 private:
  void progress();
  // The next tag as it stands (next() without the balance).
  Tag read_tag();
  uint64_t tag_start_ = 0;  // where the tag read last begins
  // The bytes the source holds ahead, refilled when none are left; false
  // at the end of the input.
  bool window(std::string_view& v);

  // The tag just read, starting at offset at, against the watched stack.
  void hold_against_stack(const Tag& read, uint64_t at);
  // Counts the damage of the tag read from start on (see damaged()); a tag
  // found sound as it was read (sound) is none.
  void note(const Tag& tag, uint64_t start, bool sound);
  // Bytes read before a tag's "<": where they begin, the first of them
  // (for the message), and whether they hold a "<" or a control byte.
  struct Stray {
    bool found = false;
    bool markup = false;
    bool control = false;
    uint64_t at = 0;
    std::string shown;
  };
  // Reads the bytes up to the next "<" (or the end) into stray.
  void stray_run(Stray& stray);
  // The tag read, after the bytes of stray: both counted.
  Tag finished(Tag tag, const Stray& stray, bool sound = false);
  // Counts stray as a damaged place unless it is the content of the
  // element that the tag after it closes.
  void stray_place(const Stray& stray, const Tag& after);
  // The first place's text cut and its control bytes made visible.
  void shown_first();

  model::ByteSource& src_;
  bool end_ = false;
  uint64_t next_pump_ = 0;
  struct Balance {
    bool watching = false;
    bool closed = false;
    std::string fault;  // empty while the balance holds
    std::vector<std::string> open;
    uint64_t held_to = 0;  // tags starting before this were held already
  } balance_;
  int64_t damaged_ = 0;
  bool last_damaged_ = false;
  bool previewing_ = false;
  // The tag read last opened an element (not self-closing, no declaration
  // or comment), and no seek came after it.
  bool opened_ = false;
  uint64_t checked_to_ = 0;  // the tags before this offset are counted already
  uint64_t first_damaged_at_ = 0;
  std::string first_damaged_;
};

}  // namespace nuendo
