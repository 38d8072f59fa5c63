// The Nuendo XML reader's scanner: tags, tag patterns, value decoding and
// the skip of unwanted elements.
#include "formats/nuendo/xml_scan.h"

#include <string.h>

#include <algorithm>
#include <cstring>

#include "model/byte_source.h"
#include "model/numbers.h"
#include "model/ui_port.h"

namespace nuendo {

namespace {

bool blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// The progress bar and the event loop are served every this many bytes.
constexpr uint64_t kPumpStep = 256 * 1024;

}  // namespace

// ---- tags ------------------------------------------------------------------------

namespace {

// The bytes a name holds, looked up: every tag of a document is checked
// byte by byte.
struct NameBytes {
  bool is[256] = {};
  constexpr NameBytes() {
    for (int u = 0; u < 256; ++u)
      is[u] = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == ':' ||
              u == '.' || u == '-' || u >= 0x80;
  }
};
constexpr NameBytes kNameBytes;

bool name_byte(char ch) { return kNameBytes.is[static_cast<unsigned char>(ch)]; }

// The bytes that end an attribute's name where Tag::attribute looks for
// one: "=", a blank, the tag's ">" and "/".
struct NameEnds {
  bool is[256] = {};
  constexpr NameEnds() {
    for (const unsigned char u : {'=', ' ', '>', '/'}) is[u] = true;
  }
};
constexpr NameEnds kNameEnds;

// Whether a name is the word given: compared in place, as every tag
// compares a few.
template <std::size_t N>
bool is_word(std::string_view a, const char (&word)[N]) {
  return a.size() == N - 1 && std::memcmp(a.data(), word, N - 1) == 0;
}

// The attribute names of the documents read: a name one byte away from one
// of them (and none of them) is a damaged name, the value it names lost.
// Other names are another program's and left alone.
constexpr std::string_view kAttributeNames[] = {"name", "value", "class", "ID", "type", "wide"};


}  // namespace

bool NEAR_WORD(std::string_view w, std::span<const std::string_view> words) {
  bool near = false;
  for (const std::string_view k : words) {
    if (k.size() != w.size()) continue;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < w.size() && differ < 2; ++i) differ += w[i] != k[i];
    if (differ == 0) return false;
    if (differ == 1) near = true;
  }
  return near;
}

bool TAG_DAMAGED(std::string_view text) {
  // A tag read by the scanner begins with its "<".
  const std::size_t lt = !text.empty() && text[0] == '<' ? 0 : text.find('<');
  if (lt == std::string_view::npos) return true;
  for (std::size_t k = 0; k < lt; ++k) {
    const auto u = static_cast<unsigned char>(text[k]);
    if (u < 0x20 || u == 0x7F) return true;
  }
  const std::string_view t = text.substr(lt);
  if (t.size() < 3 || t.back() != '>') return true;
  if (t[1] == '?' || t[1] == '!') return false;
  // The ">" that ends the tag is neither a name's byte nor a blank: the
  // walks over names and blanks below stop at it at the latest.
  const char* const p = t.data();
  const std::size_t n = t.size();
  const auto name_from = [p](std::size_t at) {
    while (name_byte(p[at])) ++at;
    return at;
  };
  std::size_t i = p[1] == '/' ? 2 : 1;
  const bool closing = i == 2;
  std::size_t end = name_from(i);
  if (end == i) return true;
  const std::string_view element = t.substr(i, end - i);
  const bool number = is_word(element, "int") || is_word(element, "float");
  i = end;
  for (;;) {
    const std::size_t before = i;
    while (p[i] == ' ') ++i;
    if (i + 1 == n) return false;  // the ">"
    if (!closing && p[i] == '/') return i + 2 != n;
    if (closing || i == before) return true;  // an attribute follows a blank
    end = name_from(i);
    if (end == i || p[end] != '=' || end + 1 >= n || p[end + 1] != '"') return true;
    const std::string_view attr = t.substr(i, end - i);
    if (NEAR_WORD(attr, kAttributeNames)) return true;
    const std::size_t value = end + 2;
    const std::size_t close = t.find('"', value);
    if (close == std::string_view::npos) return true;
    // A class is a name of words ("External Routing"); an ID, and the
    // value of a number element, a number (one written as "nan" or "inf"
    // is read and told as one). Other values may hold any byte.
    const std::string_view v = t.substr(value, close - value);
    if (is_word(attr, "class")) {
      for (char ch : v)
        if (ch != ' ' && !name_byte(ch)) return true;
    } else if (is_word(attr, "ID")) {
      for (char ch : v)
        if (ch < '0' || ch > '9') return true;
    } else if (number && is_word(attr, "value")) {
      for (char ch : v)
        if (ch != ' ' && ch != '+' && !name_byte(ch)) return true;
    }
    i = close + 1;
  }
}

std::string_view Tag::element() const {
  std::string_view t = text();
  if (t.empty()) return {};
  t.remove_prefix(1);
  // Found once per tag: the patterns and the balance ask for it again.
  if (element_size_ == kNotFound) {
    // A "/" first is the closing tag's own.
    std::size_t n = !t.empty() && t[0] == '/' ? 1 : 0;
    while (n < t.size() && t[n] != ' ' && t[n] != '>' && t[n] != '/') ++n;
    element_size_ = n;
  }
  return t.substr(0, element_size_);
}

std::optional<std::string_view> Tag::attribute(std::string_view name) const {
  const std::string_view t = text();
  // Walk the attributes: a name, "=", a quoted value.
  std::size_t i = t.find(' ');
  while (i != std::string_view::npos && i < t.size()) {
    while (i < t.size() && t[i] == ' ') ++i;
    const std::size_t name_start = i;
    while (i < t.size() && !kNameEnds.is[static_cast<unsigned char>(t[i])]) ++i;
    const std::string_view attr = t.substr(name_start, i - name_start);
    if (i >= t.size() || t[i] != '=') {
      if (i < t.size() && (t[i] == ' ' || t[i] == '/')) {
        ++i;
        continue;
      }
      return std::nullopt;
    }
    ++i;  // "="
    if (i >= t.size() || t[i] != '"') continue;
    const std::size_t value_start = ++i;
    const std::size_t close = t.find('"', value_start);
    if (close == std::string_view::npos) {
      // An unclosed value runs to the end of the tag.
      if (attr == name) return t.substr(value_start, t.size() - 1 - std::min(t.size() - 1, value_start));
      return std::nullopt;
    }
    if (attr == name) return t.substr(value_start, close - value_start);
    i = close + 1;
  }
  return std::nullopt;
}

std::string Tag::value_of(std::string_view name) const {
  const auto v = attribute(name);
  return v ? DECODE_XML(*v) : std::string();
}

int64_t Tag::number_of(std::string_view name) const {
  const auto v = attribute(name);
  return v ? model::STRTOVAL(*v) : 0;
}

// ---- patterns --------------------------------------------------------------------

Pattern::Pattern(std::string_view opening) {
  std::string_view t = opening;
  if (!t.empty() && t[0] == '<') t.remove_prefix(1);
  std::size_t n = t.find(' ');
  element_ = std::string(t.substr(0, n));
  while (n != std::string_view::npos) {
    t.remove_prefix(n + 1);
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) break;
    Attr a{std::string(t.substr(0, eq)), {}, Attr::Present};
    t.remove_prefix(eq + 1);
    if (!t.empty() && t[0] == '"') {
      t.remove_prefix(1);
      const std::size_t close = t.find('"');
      if (close == std::string_view::npos) {
        a.value = std::string(t);
        a.kind = Attr::Prefix;
        attrs_.push_back(std::move(a));
        break;
      }
      a.value = std::string(t.substr(0, close));
      a.kind = Attr::Exact;
      t.remove_prefix(close + 1);
    }
    attrs_.push_back(std::move(a));
    n = t.find(' ');
  }
}

bool Pattern::matches(const Tag& tag) const {
  if (tag.element() != element_) return false;
  for (const Attr& a : attrs_) {
    const auto v = tag.attribute(a.name);
    if (!v) return false;
    if (a.kind == Attr::Exact && *v != a.value) return false;
    if (a.kind == Attr::Prefix && v->substr(0, a.value.size()) != a.value) return false;
  }
  return true;
}

// ---- values ----------------------------------------------------------------------

void APPEND_UTF8(std::string& s, uint32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// The character reference at text[i] ("&...;"): its length, and the text
// it stands for in out; 0 when it is none. The ";" is looked for only as
// far as a reference may reach, so a value of many "&" without one is
// decoded in one pass.
std::size_t reference(std::string_view text, std::size_t i, std::string& out) {
  const std::size_t semi = text.substr(0, std::min(text.size(), i + 13)).find(';', i);
  if (semi == std::string_view::npos) return 0;
  const std::string_view ref = text.substr(i + 1, semi - i - 1);
  if (ref == "amp") out += '&';
  else if (ref == "lt") out += '<';
  else if (ref == "gt") out += '>';
  else if (ref == "quot") out += '"';
  else if (ref == "apos") out += '\'';
  else if (ref.size() >= 2 && ref[0] == '#') {
    const bool hex = ref[1] == 'x' || ref[1] == 'X';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    uint32_t cp = 0;
    for (const char ch : digits) {
      int d;
      if (ch >= '0' && ch <= '9') d = ch - '0';
      else if (hex && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
      else if (hex && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
      else return 0;
      cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      if (cp > 0x10FFFF) return 0;
    }
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    APPEND_UTF8(out, cp);
  } else {
    return 0;
  }
  return semi - i + 1;
}

}  // namespace

std::string DECODE_XML(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const std::size_t n = reference(text, i, out);
      if (n != 0) {
        i += n - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// ---- the scanner -----------------------------------------------------------------

void Scanner::progress() {
  if (src_.pos() < next_pump_) return;
  next_pump_ = src_.pos() + kPumpStep;
  const uint64_t size = src_.size();
  model::ui().progress(model::PROGRESS_PERCENT(static_cast<int64_t>(src_.pos()), static_cast<int64_t>(size)));
  model::PUMP();
}

namespace {

// The bytes the tag reader stops at: those left out of a tag, the double
// quote, (outside a value) the ">" that ends the tag and a "<" that begins
// another one. Every other byte is taken in runs.
enum : uint8_t { kLeftOut = 1, kQuote = 2, kTagEnd = 4, kTagOpen = 8 };

struct StopTable {
  uint8_t kind[256] = {};
  constexpr StopTable() {
    kind[static_cast<uint8_t>('\t')] = kind[static_cast<uint8_t>('\r')] = kind[static_cast<uint8_t>('\n')] =
        kind[0] = kLeftOut;
    kind[static_cast<uint8_t>('"')] = kQuote;
    kind[static_cast<uint8_t>('>')] = kTagEnd;
    kind[static_cast<uint8_t>('<')] = kTagOpen;
  }
};
constexpr StopTable kStops;

// The first byte of v at or after i whose kind is in mask (v.size() when
// there is none).
std::size_t next_stop(std::string_view v, std::size_t i, uint8_t mask) {
  const auto* p = reinterpret_cast<const uint8_t*>(v.data());
  const std::size_t n = v.size();
  while (i < n && (kStops.kind[p[i]] & mask) == 0) ++i;
  return i;
}

// The blanks and line ends at the start of v. The indentation of every
// line is a run of spaces: passed over eight at a time.
std::size_t leading_blanks(std::string_view v) {
  constexpr uint64_t kEightSpaces = 0x2020202020202020u;
  const std::size_t n = v.size();
  std::size_t i = 0;
  while (i < n) {
    const char ch = v[i];
    if (ch == ' ') {
      uint64_t word = 0;
      while (i + 8 <= n && (std::memcpy(&word, v.data() + i, 8), word == kEightSpaces)) i += 8;
      while (i < n && v[i] == ' ') ++i;
    } else if (blank(ch)) {
      ++i;
    } else {
      break;
    }
  }
  return i;
}

// What a tag's first place shows of the bytes from the place on.
constexpr std::size_t kShownBytes = 60;

// A control byte where text may stand (the content of an element): a
// blank or a line end is none.
bool control_byte(char ch) {
  const auto u = static_cast<unsigned char>(ch);
  return (u < 0x20 && !blank(ch)) || u == 0x7F;
}

// What a byte may be in the value of an attribute: one that ends the
// value where the tag reader stands in it (the double quote, a byte left
// out of a tag), and the values it may stand in (a class, an ID, the value
// of a number element), as TAG_DAMAGED judges them.
enum : uint8_t { kValueStop = 1, kInClass = 2, kInId = 4, kInNumber = 8 };

struct ValueBytes {
  uint8_t kind[256] = {};
  constexpr ValueBytes() {
    for (int u = 0; u < 256; ++u) {
      const char ch = static_cast<char>(u);
      uint8_t k = 0;
      if (ch == '"' || (kStops.kind[u] & kLeftOut) != 0) k |= kValueStop;
      if (ch == ' ' || kNameBytes.is[u]) k |= kInClass;
      if (ch >= '0' && ch <= '9') k |= kInId;
      if (ch == ' ' || ch == '+' || kNameBytes.is[u]) k |= kInNumber;
      kind[u] = k;
    }
  }
};
constexpr ValueBytes kValueBytes;

// The length of the sound tag at the start of p (p[0] is its "<"), taken
// in one walk over its bytes as the tag reader takes it: an element name,
// then attributes, each after a blank, of a name, "=" and a quoted value
// (that of a class, an ID or a number element of the bytes it may hold),
// then ">" or "/>". 0 when the tag is not whole among the n bytes, holds a
// byte left out of a tag, or is anything else: a declaration, a comment,
// or a tag TAG_DAMAGED may find damaged. A tag of nonzero length ends where
// the tag reader ends it, and TAG_DAMAGED finds it sound.
std::size_t sound_tag(const char* p, std::size_t n) {
  if (n < 3) return 0;
  const bool closing = p[1] == '/';
  std::size_t i = closing ? 2 : 1;
  const std::size_t name = i;
  while (i < n && name_byte(p[i])) ++i;
  if (i == name || i == n) return 0;
  const std::string_view element(p + name, i - name);
  const bool number = is_word(element, "int") || is_word(element, "float");
  for (;;) {
    const std::size_t before = i;
    while (i < n && p[i] == ' ') ++i;
    if (i == n) return 0;
    if (p[i] == '>') return i + 1;
    if (p[i] == '/') return !closing && i + 1 < n && p[i + 1] == '>' ? i + 2 : 0;
    if (closing || i == before) return 0;
    const std::size_t attr_at = i;
    while (i < n && name_byte(p[i])) ++i;
    if (i == attr_at || i + 1 >= n || p[i] != '=' || p[i + 1] != '"') return 0;
    const std::string_view attr(p + attr_at, i - attr_at);
    // The bytes the value may hold besides those of any value. A name
    // other than those of the documents read gets the second look (it may
    // be one damaged).
    uint8_t held = 0;
    switch (attr.size()) {
      case 2:
        if (!is_word(attr, "ID")) return 0;
        held = kInId;
        break;
      case 4:
        if (!is_word(attr, "name") && !is_word(attr, "type") && !is_word(attr, "wide")) return 0;
        break;
      case 5:
        if (is_word(attr, "class")) held = kInClass;
        else if (!is_word(attr, "value")) return 0;
        else if (number) held = kInNumber;
        break;
      default:
        return 0;
    }
    i += 2;
    if (held == 0) {
      while (i < n && (kValueBytes.kind[static_cast<uint8_t>(p[i])] & kValueStop) == 0) ++i;
    } else {
      for (; i < n; ++i) {
        const uint8_t k = kValueBytes.kind[static_cast<uint8_t>(p[i])];
        if ((k & kValueStop) != 0) break;
        if ((k & held) == 0) return 0;
      }
    }
    if (i == n || p[i] != '"') return 0;
    ++i;
  }
}

}  // namespace

bool Scanner::window(std::string_view& v) {
  v = src_.ahead();
  if (!v.empty()) return true;
  if (src_.get() < 0) return false;
  src_.unget();
  v = src_.ahead();
  return !v.empty();
}

Tag Scanner::next() {
  Tag t = read_tag();
  if (balance_.watching) {
    if (t.empty()) hold_against_stack(t, src_.pos());
    else hold_against_stack(t, tag_start_);
  }
  return t;
}

void Scanner::stray_run(Stray& stray) {
  // The bytes up to the next "<", a window at a time, whatever they are.
  if (!stray.found) {
    stray.found = true;
    stray.at = src_.pos();
  }
  std::string_view v;
  while (window(v)) {
    const void* lt = ::memchr(v.data(), '<', v.size());
    const std::size_t n = lt == nullptr ? v.size() : static_cast<std::size_t>(static_cast<const char*>(lt) - v.data());
    const std::string_view run = v.substr(0, n);
    for (const char ch : run)
      if (control_byte(ch)) stray.control = true;
    if (stray.shown.size() < kShownBytes) stray.shown.append(run.substr(0, kShownBytes - stray.shown.size()));
    src_.advance(n);
    if (lt != nullptr) return;
  }
}

Tag Scanner::read_tag() {
  progress();
  std::string_view v;
  // Bytes that stand between the tag before and this one and are neither
  // blank nor markup: the content of an element that holds text (the hex
  // digits of a <bin> element), or damage.
  Stray stray;
  for (;;) {
    // Leading blanks and line ends, a window at a time.
    for (;;) {
      if (!window(v)) {
        end_ = true;
        if (stray.found) stray_place(stray, Tag());
        return {};
      }
      const std::size_t i = leading_blanks(v);
      src_.advance(i);
      if (i < v.size()) break;
    }
    v = src_.ahead();
    if (v[0] != '<') {
      // A document may begin with the byte order mark of UTF-8.
      if (src_.pos() == 0 && v.substr(0, 3) == "\xEF\xBB\xBF") {
        src_.advance(3);
        continue;
      }
      stray_run(stray);
      continue;
    }
    tag_start_ = src_.pos();
    // Nearly every tag stands whole in the window without a byte left out:
    // found first, then taken in one piece (no allocation up to its inline
    // size). A sound tag is found and its form checked in one walk; any
    // other is found as the tag reader finds every tag, and its form checked
    // as it stands.
    const std::size_t most = std::min(v.size(), model::kMaxToken);
    if (const std::size_t n = sound_tag(v.data(), most); n != 0) {
      src_.advance(n);
      return finished(Tag(v.substr(0, n)), stray, true);
    }
    bool restart = false;
    {
      bool in_value = false;
      std::size_t i = 1;
      for (;;) {
        i = next_stop(v.substr(0, most), i, in_value ? kLeftOut | kQuote : kLeftOut | kQuote | kTagEnd | kTagOpen);
        if (i == most || kStops.kind[static_cast<uint8_t>(v[i])] == kLeftOut) break;
        if (v[i] == '>' && !in_value) {
          src_.advance(i + 1);
          return finished(Tag(v.substr(0, i + 1)), stray);
        }
        if (v[i] == '<') {
          // A "<" outside a value begins the tag: what stands before it
          // is no tag.
          if (!stray.found) stray.at = tag_start_;
          stray.found = stray.markup = true;
          if (stray.shown.size() < kShownBytes) stray.shown.append(v.substr(0, std::min(i, kShownBytes - stray.shown.size())));
          src_.advance(i);
          restart = true;
          break;
        }
        in_value = in_value ? false : v[i - 1] == '=';
        ++i;
      }
    }
    if (restart) continue;
    // Otherwise runs of ordinary bytes are copied at once, the window
    // refilled where it ends (a tag may straddle two reads).
    std::string text;
    bool in_value = false;
    while (!restart && window(v)) {
      std::size_t i = 0;
      while (i < v.size()) {
        const std::size_t stop =
            next_stop(v, i, in_value ? kLeftOut | kQuote : kLeftOut | kQuote | kTagEnd | kTagOpen);
        text.append(v.data() + i, stop - i);
        // A tag (and so each value in it) is a token like any other.
        if (text.size() > model::kMaxToken) src_.stop_overlong();
        if (stop == v.size()) {
          i = stop;
          break;
        }
        const char c = v[stop];
        if (c == '<' && !text.empty()) {
          if (!stray.found) stray.at = tag_start_;
          stray.found = stray.markup = true;
          if (stray.shown.size() < kShownBytes) stray.shown.append(text.substr(0, kShownBytes - stray.shown.size()));
          i = stop;
          restart = true;
          break;
        }
        i = stop + 1;
        if (kStops.kind[static_cast<uint8_t>(c)] == kLeftOut) continue;
        if (c == '"') {
          // A double quote opens a value only right after "=".
          in_value = in_value ? false : !text.empty() && text.back() == '=';
          text += c;
        } else if (c == '<') {  // the tag's own first byte
          text += c;
        } else {  // ">" outside a value
          text += c;
          if (text.size() > model::kMaxToken) src_.stop_overlong();
          src_.advance(i);
          return finished(Tag(text), stray);
        }
        if (text.size() > model::kMaxToken) src_.stop_overlong();
      }
      src_.advance(i);
    }
    if (restart) continue;
    // The input ended inside the tag.
    end_ = true;
    if (stray.found) stray_place(stray, Tag());
    return {};
  }
}

Tag Scanner::finished(Tag tag, const Stray& stray, bool sound) {
  if (stray.found) stray_place(stray, tag);
  note(tag, tag_start_, sound);
  const std::string_view s = tag.text();
  opened_ = s.size() > 2 && s[1] != '/' && s[1] != '?' && s[1] != '!' && !tag.self_closing();
  return tag;
}

void Scanner::stray_place(const Stray& stray, const Tag& after) {
  // Text between an opening tag and its closing tag is the element's
  // content; anywhere else (and with a control byte in it) the bytes are
  // damage: the tag after them is read as it stands, what they stood for
  // is lost.
  const bool content = opened_ && !stray.markup && !stray.control && after.closing();
  if (content || previewing_ || stray.at < checked_to_) return;
  if (damaged_++ == 0) {
    first_damaged_at_ = stray.at;
    // The stray bytes without the blanks and line ends that part them from
    // the tag, then the tag.
    first_damaged_ = stray.shown;
    while (!first_damaged_.empty() && blank(first_damaged_.back())) first_damaged_.pop_back();
    first_damaged_ += after.text().substr(0, kShownBytes);
    shown_first();
  }
}

void Scanner::shown_first() {
  if (first_damaged_.size() > kShownBytes) first_damaged_.resize(kShownBytes);
  for (char& ch : first_damaged_)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
}

void Scanner::note(const Tag& tag, uint64_t start, bool sound) {
  last_damaged_ = false;
  if (!previewing_ && start >= checked_to_) {
    checked_to_ = src_.pos();
    if (!sound && TAG_DAMAGED(tag.text())) {
      last_damaged_ = true;
      if (damaged_++ == 0) {
        first_damaged_at_ = start;
        first_damaged_ = tag.text();
        shown_first();
      }
    }
  }
}

bool Scanner::seek(uint64_t pos) {
  end_ = false;
  opened_ = false;
  // A step back is served again once it has read a step.
  next_pump_ = std::min(next_pump_, pos + kPumpStep);
  return src_.seek(pos);
}

std::optional<uint64_t> Scanner::find_opening(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::optional<uint64_t> last_open;  // the last "<" of the windows before
  std::string carry;                  // their last text.size() - 1 bytes
  std::string_view v;
  while (window(v)) {
    const uint64_t base = src_.pos();
    // An occurrence that begins in the windows before and ends in this one.
    if (!carry.empty()) {
      std::string joint = carry;
      joint.append(v.substr(0, std::min(v.size(), text.size() - 1)));
      const std::size_t at = joint.find(text);
      if (at < carry.size()) {
        src_.advance(at + text.size() - carry.size());
        return last_open;
      }
    }
    if (const void* hit = ::memmem(v.data(), v.size(), text.data(), text.size())) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - v.data());
      const void* open = ::memrchr(v.data(), '<', at);
      src_.advance(at + text.size());
      if (open != nullptr) return base + static_cast<uint64_t>(static_cast<const char*>(open) - v.data());
      return last_open;
    }
    if (const void* open = ::memrchr(v.data(), '<', v.size()))
      last_open = base + static_cast<uint64_t>(static_cast<const char*>(open) - v.data());
    carry.append(v.substr(v.size() - std::min(v.size(), text.size() - 1)));
    if (carry.size() > text.size() - 1) carry.erase(0, carry.size() - (text.size() - 1));
    src_.advance(v.size());
  }
  return std::nullopt;
}

bool Scanner::occurs_from(std::string_view text, uint64_t from) {
  constexpr uint64_t kStep = 64 * 1024;
  const uint64_t size = src_.size();
  if (text.empty() || from > size) return false;
  std::string part;
  // Each step reads its block and the text's length less one beyond it,
  // so an occurrence across two blocks is found.
  for (uint64_t hi = size; hi > from;) {
    const uint64_t lo = hi - from > kStep ? hi - kStep : from;
    const uint64_t want = std::min<uint64_t>(size, hi + text.size() - 1) - lo;
    part.clear();
    if (!src_.seek(lo)) return false;
    std::string_view v;
    while (part.size() < want && window(v)) {
      const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(v.size(), want - part.size()));
      part.append(v.data(), n);
      src_.advance(n);
    }
    if (part.find(text) != std::string::npos) return true;
    hi = lo;
  }
  return false;
}

void Scanner::skip(std::string_view element, const std::function<void(const Tag&)>& each) {
  int depth = 1;
  const std::string close = "/" + std::string(element);
  while (depth > 0) {
    const Tag t = next();
    if (t.empty()) return;
    if (each) each(t);
    const std::string_view e = t.element();
    if (e == close) --depth;
    else if (e == element && !t.self_closing()) ++depth;
  }
}

bool Scanner::balanced_to_close(std::string_view element) {
  watch_balance(element);
  read_to_close();
  balance_.watching = false;
  return closed();
}

void Scanner::watch_balance(std::string_view element) {
  balance_ = Balance{};
  balance_.watching = true;
  balance_.open.emplace_back(element);
  balance_.held_to = src_.pos();
}

void Scanner::read_to_close() {
  while (balance_.watching && !balance_.closed && balance_.fault.empty())
    if (next().empty()) break;
}

void Scanner::hold_against_stack(const Tag& read, uint64_t at) {
  Balance& b = balance_;
  if (b.closed || !b.fault.empty()) return;
  if (read.empty()) {
    // The input ends with the innermost element open.
    b.fault = "the document is cut: it ends inside <" + b.open.back() + ">" +
              (b.open.size() > 1 ? ", in <" + b.open.front() + ">" : std::string());
    return;
  }
  if (at < b.held_to) return;  // read again after a seek back
  b.held_to = src_.pos();
  // Text before a tag (the hex digits of a <bin> element) is read with the
  // tag that follows it: the tag is what begins at its "<".
  const std::string_view read_text = read.text();
  const std::size_t lt = read_text[0] == '<' ? 0 : read_text.find('<');
  if (lt == std::string::npos) return;
  Tag cut;
  if (lt != 0) cut = Tag(read_text.substr(lt));
  const Tag& t = lt == 0 ? read : cut;
  const std::string_view text = t.text();
  // Declarations and comments open nothing.
  if (text.size() < 2 || text[1] == '?' || text[1] == '!' || t.self_closing()) return;
  if (t.closing()) {
    const std::string_view name = t.element().substr(1);
    if (name != b.open.back()) {
      b.fault = "the document is unbalanced: </" + std::string(name) + "> at byte " + std::to_string(at + lt) +
                " closes <" + b.open.back() + ">";
      return;
    }
    b.open.pop_back();
    if (b.open.empty()) b.closed = true;
  } else {
    b.open.emplace_back(t.element());
  }
}

std::string Scanner::why_not_closed() const {
  if (!balance_.fault.empty()) return balance_.fault;
  if (balance_.closed) return {};
  return "the document is cut: it ends inside <" +
         (balance_.open.empty() ? std::string() : balance_.open.back()) + ">";
}

void Scanner::skip_unless_self_closing(const Tag& tag) {
  if (!tag.self_closing() && !tag.closing()) skip(tag.element());
}

}  // namespace nuendo
