// The settings file's INI reader and writer (see ini_file.h).
#include "app/core/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace app {

namespace {

// Strips only spaces and tabs from both ends; other characters stay. For example, " a\t" gives "a"
// and "\t\t" gives "".
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Matches names without regard to case, folding only ASCII A–Z. Other bytes, including those above
// 127, must match exactly, and names of different lengths never match.
bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "[name]" gives name; anything else gives nothing.
std::optional<std::string> section_name(const std::string& raw) {
  // The text is trimmed before the brackets are checked and again inside them, so "  [ Main ] "
  // gives "Main". A bare "[]" passes the size check and gives an empty name.
  const std::string t = trim(raw);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return trim(t.substr(1, t.size() - 2));
  return std::nullopt;
}

// Expects text that is already trimmed; only a leading ';' or '#' marks a comment.
bool is_comment(const std::string& t) { return !t.empty() && (t[0] == ';' || t[0] == '#'); }

// The key of a "key=value" line, or nothing for other lines.
std::optional<std::string> key_of(const std::string& raw) {
  const std::string t = trim(raw);
  // Blank lines, comments and anything that starts with '[' are never key lines, even a '[' line
  // with no closing ']'.
  if (t.empty() || is_comment(t) || t[0] == '[') return std::nullopt;
  // The first '=' splits the line, so a value may itself hold '='. For example, "path = a=b" has
  // the key "path".
  const size_t eq = raw.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return trim(raw.substr(0, eq));
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

bool IniFile::load() {
  // Clears the lines and the flag first, so a failed load leaves an empty object rather than the
  // previous contents.
  lines_.clear();
  exists_ = false;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return false;
  const std::string all = buf.str();
  size_t pos = 0;
  // Splits at each '\n'. A last line without '\n' still becomes a line, but a final '\n' adds no
  // empty line: "a\nb" and "a\nb\n" both give ["a", "b"]. text() later gives every line an end.
  while (pos < all.size()) {
    size_t nl = all.find('\n', pos);
    if (nl == std::string::npos) nl = all.size();
    Line line;
    line.raw = all.substr(pos, nl - pos);
    // The CR flag is kept for each line, so a file with mixed line ends is written back with the
    // same ends.
    if (!line.raw.empty() && line.raw.back() == '\r') {
      line.raw.pop_back();
      line.cr = true;
    }
    lines_.push_back(std::move(line));
    pos = nl + 1;
  }
  exists_ = true;
  return true;
}

int IniFile::find_section(const std::string& section) const {
  // The first matching header wins; a repeated section further down is never searched.
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto name = section_name(lines_[i].raw);
    if (name && same_name(*name, section)) return static_cast<int>(i);
  }
  return -1;
}

int IniFile::find_key(int header, const std::string& key) const {
  // header must be a valid header index. The search stops at the next header, so keys in other
  // sections are never matched.
  for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
    if (section_name(lines_[i].raw)) break;
    auto k = key_of(lines_[i].raw);
    if (k && same_name(*k, key)) return static_cast<int>(i);
  }
  return -1;
}

int IniFile::section_end(int header) const {
  int end = header + 1;
  for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
    if (section_name(lines_[i].raw)) break;
    // Only non-blank lines move the end. With "[a]", "x=1", "", "[b]" the end is 2, so a new key
    // lands right after "x=1" and the blank line stays before "[b]".
    if (!trim(lines_[i].raw).empty()) end = static_cast<int>(i) + 1;
  }
  return end;
}

std::optional<std::string> IniFile::value(const std::string& section, const std::string& key) const {
  const int header = find_section(section);
  if (header < 0) return std::nullopt;
  const int at = find_key(header, key);
  if (at < 0) return std::nullopt;
  const std::string& raw = lines_[static_cast<size_t>(at)].raw;
  // The value is everything after the first '=', untrimmed. "k = 5" gives " 5", and read_string
  // returns that leading blank as well.
  return raw.substr(raw.find('=') + 1);
}

std::string IniFile::read_string(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  auto v = value(section, key);
  return v ? *v : def;
}

bool IniFile::read_bool(const std::string& section, const std::string& key, bool def) const {
  auto v = value(section, key);
  if (!v) return def;
  const std::string t = trim(*v);
  if (t.empty()) return def;
  // Only a leading '0' reads as false once the value is trimmed, so "00" gives false and "yes"
  // gives true.
  return t[0] != '0';
}

int32_t IniFile::read_int(const std::string& section, const std::string& key, int32_t def) const {
  auto v = value(section, key);
  if (!v) return def;
  const std::string t = trim(*v);
  if (t.empty()) return def;
  size_t i = 0;
  bool neg = false;
  if (t[i] == '+' || t[i] == '-') {
    neg = t[i] == '-';
    ++i;
  }
  // A lone sign with no digits counts as non-numeric and gives def.
  if (i == t.size()) return def;
  int64_t n = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return def;
    n = n * 10 + (t[i] - '0');
    // The magnitude is capped at 2^31 during the loop, so n cannot overflow while still allowing
    // "-2147483648". The range check below then rejects "2147483648". Any inner blank, as in "1
    // 2", gives def.
    if (n > int64_t{2147483648}) return def;
  }
  if (neg) n = -n;
  if (n > INT32_MAX || n < INT32_MIN) return def;
  return static_cast<int32_t>(n);
}

void IniFile::write_string(const std::string& section, const std::string& key, const std::string& value) {
  std::string clean;
  clean.reserve(value.size());
  for (char c : value)
    if (c != '\r' && c != '\n') clean += c;

  int header = find_section(section);
  if (header < 0) {
    // A new section goes at the end, after one blank line when the file
    // has text already.
    if (!lines_.empty() && !trim(lines_.back().raw).empty()) lines_.push_back({"", lines_.back().cr});
    lines_.push_back({"[" + section + "]", !lines_.empty() && lines_.back().cr});
    header = static_cast<int>(lines_.size()) - 1;
  }
  const int at = find_key(header, key);
  if (at >= 0) {
    Line& line = lines_[static_cast<size_t>(at)];
    // Keep the file's spelling of the key and the text before the "=".
    line.raw = line.raw.substr(0, line.raw.find('=') + 1) + clean;
    return;
  }
  const int end = section_end(header);
  const bool cr = lines_[static_cast<size_t>(header)].cr;
  // The new key goes after the section's last non-blank line and uses the header's line-end style.
  lines_.insert(lines_.begin() + end, Line{key + "=" + clean, cr});
}

void IniFile::write_bool(const std::string& section, const std::string& key, bool v) {
  write_string(section, key, v ? "1" : "0");
}

void IniFile::write_int(const std::string& section, const std::string& key, int32_t v) {
  write_string(section, key, std::to_string(v));
}

std::string IniFile::text() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.raw;
    out += l.cr ? "\r\n" : "\n";
  }
  return out;
}

bool IniFile::save() const {
  // The temporary name carries the process id and sits beside the target, so the rename stays in
  // one directory and two processes never share a temporary file.
  const std::string tmp = path_ + ".tmp" + std::to_string(::getpid());
  const std::string data = text();
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Every step still runs after an earlier one fails, so the file is always closed; ok only stays
  // true if all of them succeed.
  ok = (std::fflush(f) == 0) && ok;
  // The data is forced to disk before the rename, so the name never points at a file whose
  // contents are not yet written.
  ok = (::fsync(fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), path_.c_str()) == 0;
  // On any failure only the temporary file is removed; the old file is never touched.
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

}  // namespace app
