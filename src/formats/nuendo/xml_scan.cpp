// The Nuendo XML reader's scanner: tags, tag patterns, value decoding and
// the skip of unwanted elements.
#include "formats/nuendo/xml_scan.h"

#include <algorithm>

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

std::string_view Tag::element() const {
  std::string_view t(text_);
  if (t.empty()) return {};
  t.remove_prefix(1);
  std::size_t n = 0;
  while (n < t.size() && t[n] != ' ' && t[n] != '>' && !(t[n] == '/' && n > 0)) ++n;
  return t.substr(0, n);
}

std::optional<std::string_view> Tag::attribute(std::string_view name) const {
  const std::string_view t(text_);
  // Walk the attributes: a name, "=", a quoted value.
  std::size_t i = t.find(' ');
  while (i != std::string_view::npos && i < t.size()) {
    while (i < t.size() && t[i] == ' ') ++i;
    const std::size_t name_start = i;
    while (i < t.size() && t[i] != '=' && t[i] != ' ' && t[i] != '>' && t[i] != '/') ++i;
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

Tag Scanner::next() {
  progress();
  int ch;
  do {
    ch = src_.get();
  } while (ch >= 0 && blank(static_cast<char>(ch)));
  if (ch < 0) {
    end_ = true;
    return {};
  }
  std::string text;
  bool in_value = false;
  char last = 0;
  for (; ch >= 0; ch = src_.get()) {
    const char c = static_cast<char>(ch);
    if (c == '\t' || c == '\r' || c == '\n' || c == '\0') continue;
    text += c;
    // A tag (and so each value in it) is a token like any other.
    if (text.size() > model::kMaxToken) src_.stop_overlong();
    if (in_value) {
      if (c == '"') in_value = false;
    } else if (c == '"' && last == '=') {
      in_value = true;
    } else if (c == '>') {
      return Tag(std::move(text));
    }
    last = c;
  }
  // The input ended inside the tag.
  end_ = true;
  return {};
}

void Scanner::skip(std::string_view element) {
  int depth = 1;
  const std::string close = "/" + std::string(element);
  while (depth > 0) {
    const Tag t = next();
    if (t.empty()) return;
    const std::string_view e = t.element();
    if (e == close) --depth;
    else if (e == element && !t.self_closing()) ++depth;
  }
}

void Scanner::skip_unless_self_closing(const Tag& tag) {
  if (!tag.self_closing() && !tag.closing()) skip(tag.element());
}

}  // namespace nuendo
