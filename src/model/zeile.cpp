// Line writer and name cleaning. Writes to an OutFile; reads UTF_DECODE,
// _FILLEMPTYCLIPNAMES, FORBIDDENUMLAUTE; writes MAXCLIPGAIN,
// MAXAUTOMATIONGAIN and CODE; collects messages.
#include "model/zeile.h"

#include <algorithm>

#include <cstring>

#include "model/konstanten.h"
#include "model/messages.h"
#include "model/numbers.h"

namespace model {

std::size_t UTF8_SEQUENCE_LENGTH(const uint8_t* p, std::size_t n) {
  if (n == 0) return 0;
  const uint8_t b = p[0];
  if (b < 0x80) return 1;
  std::size_t len;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (n < len) return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (std::size_t i = 2; i < len; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return len;
}

std::string HEAD_BYTES(std::string_view s, std::size_t n) {
  if (s.size() <= n) return std::string(s);
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  std::size_t cut = 0;
  while (cut < n) {
    std::size_t len = UTF8_SEQUENCE_LENGTH(p + cut, s.size() - cut);
    if (len == 0) len = 1;
    if (cut + len > n) break;
    cut += len;
  }
  return std::string(s.substr(0, cut));
}

namespace {

// Windows-1252 0x80..0x9F; 0 where it assigns nothing (Latin-1's C1).
constexpr uint16_t k1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

void APPEND_BYTE_AS_UTF8(std::string& out, uint8_t b) {
  uint32_t cp = b;
  if (b >= 0x80 && b <= 0x9F && k1252[b - 0x80] != 0) cp = k1252[b - 0x80];
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string UTF8_AS_1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = UTF8_SEQUENCE_LENGTH(p + i, n - i);
    if (len < 2) {  // ASCII, or a byte that begins no character: as it is
      out += static_cast<char>(p[i]);
      ++i;
      continue;
    }
    uint32_t cp = p[i] & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
    int byte = -1;
    if (cp >= 0xA0 && cp <= 0xFF) byte = static_cast<int>(cp);
    for (int k = 0; k < 32 && byte < 0; ++k)
      if (cp == (k1252[k] != 0 ? k1252[k] : 0x80u + k)) byte = 0x80 + k;
    if (byte >= 0) out += static_cast<char>(byte);
    else out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

namespace {

// The byte translation of a line's text, handed to write in runs. True
// when a byte could not be translated.
template <class Write>
bool translate_line(std::string_view text, Write&& write) {
  bool unmapped = false;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const uint8_t b = p[i];
    if (b < 0x80 || UTF_DECODE) {
      // A run of bytes that go out as they are, written at once.
      std::size_t j = i + 1;
      if (UTF_DECODE) {
        j = n;
      } else {
        // Eight bytes at a time while none has its high bit set.
        while (j + 8 <= n) {
          uint64_t eight;
          std::memcpy(&eight, p + j, 8);
          if ((eight & UINT64_C(0x8080808080808080)) != 0) break;
          j += 8;
        }
        while (j < n && p[j] < 0x80) ++j;
      }
      write(text.substr(i, j - i));
      i = j;
      continue;
    }
    // A byte of a valid UTF-8 sequence is already what the file wants
    // ("ß" held as UTF-8 stays "ß"); only stray bytes are taken as
    // Windows-1252.
    const std::size_t len = UTF8_SEQUENCE_LENGTH(p + i, n - i);
    if (len > 1) {
      write(text.substr(i, len));
      i += len;
      continue;
    }
    switch (b) {
      case 0x8A: write("\xC5\xA0"); break;  // S with caron
      case 0x9A: write("\xC5\xA1"); break;  // s with caron
      case 0x9F: write("\xC5\xB8"); break;  // Y with diaeresis
      case 0xA7: write("\xC2\xA7"); break;  // section sign
      default:
        write(text.substr(i, 1));
        unmapped = true;
    }
    ++i;
  }
  return unmapped;
}

}  // namespace

std::string CSV_FIELD(std::string_view text, char separator) {
  bool quote = false;
  for (const char ch : text) quote |= ch == separator || ch == '"' || ch == '\r' || ch == '\n';
  std::string out;
  out.reserve(text.size() + (quote ? 2 : 0));
  if (quote) out += '"';
  for (const char ch : text) {
    if (ch == '\0') out += ' ';
    else if (ch == '"') out += "\"\"";
    else out += ch;
  }
  if (quote) out += '"';
  return out;
}

std::string REPORT_FIELD(std::string_view text, char separator) {
  std::string out(text);
  for (char& ch : out) {
    if (ch == '\r' || ch == '\n' || ch == '\0') ch = ' ';
    else if (ch == separator) ch = ',';
  }
  return out;
}

std::string LINE_TEXT(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (translate_line(text, [&](std::string_view run) { out.append(run); }))
    FEHLERSAMMELN("Filename namespace problem with: " + std::string(text));
  return out;
}

void NEUEZEILE(OutFile& f, uint8_t indent, bool newline, std::string_view text) {
  f.last_line.assign(text);
  // A deep indent goes out as one run of blanks, a shallow one byte by byte.
  static const std::string kBlanks(3 * 255, ' ');
  if (indent > 2) f.write(std::string_view(kBlanks).substr(0, std::size_t{3} * indent));
  else
    for (int i = 0; i < indent * 3; ++i) f.put(' ');
  const bool unmapped = translate_line(text, [&](std::string_view run) {
    if (run.size() == 1) f.put(static_cast<uint8_t>(run[0]));
    else f.write(run);
  });
  if (newline) {
    f.put('\r');
    f.put('\n');
  }
  // One message per line, however many bytes it holds: a long line of
  // foreign bytes must not fill the log with copies of itself.
  if (unmapped) FEHLERSAMMELN("Filename namespace problem with: " + std::string(text));
  // A write that failed is told once, as what it is.
  if (f.failed() && !f.failure_told) {
    FEHLERSAMMELN(f.failure_text());
    f.failure_told = true;
  }
}

namespace {

// The bytes a name loses, looked up per byte: every name of a list passes.
struct ForbiddenBytes {
  bool is[256] = {};
  constexpr ForbiddenBytes() {
    for (int b = 1; b <= 30; ++b) is[b] = true;
    for (const char c : {'"', '&', '*', '/', ':', '<', '>', '?', '\\', '|'}) is[static_cast<uint8_t>(c)] = true;
  }
};
constexpr ForbiddenBytes kForbidden;

bool forbidden(uint8_t b) { return kForbidden.is[b]; }

}  // namespace

void ENTFERNE_ZEICHEN(std::string& s, char ch) {
  if (s.empty()) {
    if (!_FILLEMPTYCLIPNAMES) return;
    s = "_empty";
  }
  const std::size_t first = s.find_first_not_of(' ');
  s.erase(0, first == std::string::npos ? s.size() : first);
  if (s.size() == 1) return;

  // The usual name has nothing to replace or drop: only its length is
  // looked at.
  const bool plain = std::none_of(s.begin(), s.end(), [ch](char c) {
    const auto b = static_cast<uint8_t>(c);
    return c == ch || forbidden(b) || (FORBIDDENUMLAUTE && b >= 0x80);
  });
  if (plain) {
    if (s.size() > 180) s = HEAD_BYTES(s, 180);
    return;
  }

  char with;
  switch (ch) {
    case ' ': with = '_'; break;
    case ',': with = '-'; break;
    default: with = '\''; break;
  }
  for (char& c : s)
    if (c == ch) c = with;

  if (s.size() > 180) s = HEAD_BYTES(s, 180);

  // The names are UTF-8 already, so decoding and encoding them again (with
  // UTF_DECODE) changes nothing; a name that is no valid UTF-8 is kept as
  // it is rather than lost. With FORBIDDENUMLAUTE every character outside
  // ASCII (a UTF-8 sequence, or a byte that begins none) becomes one "_":
  // a name of such characters alone keeps its length. What is kept never
  // outgrows what was read, so the name is filtered in its own memory.
  auto* p = reinterpret_cast<uint8_t*>(s.data());
  std::size_t w = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const uint8_t b = p[i];
    if (forbidden(b)) continue;
    if (FORBIDDENUMLAUTE && b >= 0x80) {
      const std::size_t len = UTF8_SEQUENCE_LENGTH(p + i, s.size() - i);
      if (len > 1) i += len - 1;
      p[w++] = '_';
      continue;
    }
    p[w++] = b;
  }
  s.resize(w);
}

std::unique_ptr<char[]> INPCHAR(std::string_view s) {
  auto buf = std::make_unique<char[]>(s.size() + 1);
  if (!s.empty()) std::memcpy(buf.get(), s.data(), s.size());
  buf[s.size()] = '\0';
  return buf;
}

void PROOFMAXGAIN(std::string_view s) {
  int32_t code = 0;
  const double v = VAL_REAL(s, code);
  CODE = code;
  if (v > MAXCLIPGAIN) MAXCLIPGAIN = v;
}

void PROOFMAXAUTOMATIONGAIN(std::string_view s) {
  int32_t code = 0;
  const double v = VAL_REAL(s, code);
  CODE = code;
  if (v > MAXAUTOMATIONGAIN) MAXAUTOMATIONGAIN = v;
}

}  // namespace model
