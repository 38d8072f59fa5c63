// Token readers of the text formats. Reads a byte source one byte at a
// time; writes CH, NUMREAD, CC and CODE.
#include "model/lesen.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "model/konstanten.h"
#include "model/numbers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace model {

namespace {

inline uint8_t u(char c) { return static_cast<uint8_t>(c); }
inline bool blank_tab_lf_cr(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One byte into CH; NUMREAD tells whether one came. At the end CH keeps the
// byte read before.
inline bool rd(ByteSource& f) {
  const int b = f.get();
  if (b < 0) {
    NUMREAD = 0;
    return false;
  }
  CH = static_cast<char>(b);
  NUMREAD = 1;
  return true;
}

// Skips what precedes a whitespace token: blanks and control bytes, then
// at most one comment and the blank, TAB, LF and CR behind it. Leaves CH at
// the token's first byte; false when the input ends first.
bool skip_to_token(ByteSource& f) {
  if (!rd(f)) return false;
  while (CH == ' ' || u(CH) < 31) {
    if (!rd(f)) return false;
  }
  if (CH != '/') return true;
  if (!rd(f)) {
    CH = '/';
    return true;
  }
  if (CH != '*') {
    // A slash that opens no comment is the token's first character.
    f.unget();
    CH = '/';
    return true;
  }
  bool star = false;
  while (rd(f)) {
    if (star && CH == '/') break;
    star = CH == '*';
  }
  if (NUMREAD == 0) return false;  // the comment is never closed
  do {
    if (!rd(f)) return false;
  } while (blank_tab_lf_cr(CH));
  return true;
}

// A token past kMaxToken ends the reading (InputTooLong): the command
// reports the file.
inline bool too_long(ByteSource& f, const std::string& tok) {
  if (tok.size() <= kMaxToken) return false;
  NUMREAD = 0;
  f.stop_overlong();
}

// After a token's stop byte: one byte more is read and put back unless it
// is the LF of a CR LF.
inline void after_stop(ByteSource& f) {
  if (rd(f) && CH != '\n') f.unget();
}

// How many bytes at the start of w are ordinary in a token: none of delim,
// NUL, LF, TAB or CR. Sixteen at a time where there are as many.
std::size_t ordinary_run(std::string_view w, char delim) {
  std::size_t n = 0;
#if defined(__SSE2__)
  const __m128i d = _mm_set1_epi8(delim);
  const __m128i nul = _mm_setzero_si128();
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; w.size() - n >= 16; n += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w.data() + n));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, d), _mm_cmpeq_epi8(x, nul)),
                                      _mm_or_si128(_mm_cmpeq_epi8(x, lf), _mm_or_si128(_mm_cmpeq_epi8(x, tab), _mm_cmpeq_epi8(x, cr))));
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if (hits != 0) return n + static_cast<std::size_t>(__builtin_ctz(hits));
  }
#endif
  while (n < w.size()) {
    const char c = w[n];
    if (c == delim || c == '\0' || c == '\n' || c == '\t' || c == '\r') break;
    ++n;
  }
  return n;
}

// The token loop shared by LESE_SAMP and LESE_CMX, into tok. CH holds the
// first byte not skipped. Runs of ordinary bytes are taken from the
// source's window at once; CH and NUMREAD end as the byte-wise loop leaves
// them.
void samp_token(ByteSource& f, char delim, std::string& tok) {
  const bool keep_delim = !(delim == '\t' || delim == '\n' || delim == '\r' || delim == '\0');
  tok.clear();
  for (;;) {
    if (CH == delim) {
      if (keep_delim) tok += CH;
      break;
    }
    if (CH == '\0' || CH == '\n' || CH == '\t') break;
    if (CH != '\r') tok += CH;
    const std::string_view w = f.ahead();
    const std::size_t n = ordinary_run(w, delim);
    if (n > 0) {
      tok.append(w.data(), n);
      f.advance(n);
      CH = w[n - 1];
      NUMREAD = 1;
    }
    if (too_long(f, tok) || !rd(f)) break;
  }
}

void trim_samp(std::string& tok, char delim) {
  if (!tok.empty() && tok.back() == delim) tok.pop_back();
  while (!tok.empty() && tok.back() == ' ') tok.pop_back();
}

}  // namespace

namespace {

// The whitespace token loop of LESE_AES and LESEAUSSTREAM; the stream form
// keeps no control bytes and may end at a delimiter of its own.
// Runs of ordinary bytes (no control byte, no delimiter, a blank only in a
// quoted token) are taken from the source's window at once; CH and NUMREAD
// end as the byte-wise loop leaves them.
void whitespace_token(ByteSource& stream, char delim, bool keep_control, std::string& tok) {
  tok.clear();
  if (!skip_to_token(stream)) return;
  for (;;) {
    if (keep_control || u(CH) >= 32) tok += CH;
    if (too_long(stream, tok)) return;
    if (!tok.empty()) {
      const bool blank_stops = delim == '\0' && tok[0] != '"';
      const std::string_view w = stream.ahead();
      // Never more than one byte past the longest token.
      const std::size_t most = std::min(w.size(), kMaxToken + 1 - std::min(tok.size(), kMaxToken));
      std::size_t n = 0;
      while (n < most) {
        const char c = w[n];
        if (u(c) < 32 || (c == delim && delim != '\0') || (c == ' ' && blank_stops)) break;
        ++n;
      }
      if (n > 0) {
        tok.append(w.data(), n);
        stream.advance(n);
        CH = w[n - 1];
        NUMREAD = 1;
        if (too_long(stream, tok)) return;
      }
    }
    if (!rd(stream)) return;
    bool stop;
    if (delim == '\0') {
      // A token that begins with a double quote runs across blanks to the
      // end of the line.
      stop = CH == '\t' || CH == '\n' || CH == '\r' || (CH == ' ' && (tok.empty() || tok[0] != '"'));
    } else {
      stop = CH == delim;
    }
    if (stop) {
      after_stop(stream);
      return;
    }
  }
}

}  // namespace

std::string LESE_AES(ByteSource& f) {
  std::string tok;
  whitespace_token(f, '\0', true, tok);
  return tok;
}

void LESE_AES_INTO(ByteSource& f, std::string& out) { whitespace_token(f, '\0', true, out); }

std::string LESEAUSSTREAM(ByteSource& stream, char delim) {
  std::string tok;
  whitespace_token(stream, delim, false, tok);
  return tok;
}

void LESE_SAMP_INTO(ByteSource& f, char delim, std::string& out) {
  for (;;) {
    do {
      if (!rd(f)) {
        out.clear();
        return;
      }
    } while (CH == ' ' || CH == '\t' || CH == '\r');
    samp_token(f, delim, out);
    if (out == " ") continue;
    trim_samp(out, delim);
    return;
  }
}

void LESE_SAMP_TEXT(std::string_view t, char delim, std::string& out) {
  const bool keep_delim = !(delim == '\t' || delim == '\n' || delim == '\r' || delim == '\0');
  const std::size_t n = t.size();
  std::size_t i = 0;
  // At the end the last byte of the text is the one read last.
  const auto at_end = [&] {
    if (n != 0) CH = t[n - 1];
    NUMREAD = 0;
  };
  for (;;) {
    while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r')) ++i;
    out.clear();
    if (i == n) {
      at_end();
      return;
    }
    // The token: samp_token's loop over the text, i at the byte in CH.
    for (;;) {
      const char c = t[i];
      if (c == delim || c == '\0' || c == '\n' || c == '\t') {
        if (c == delim && keep_delim) out += c;
        CH = c;
        NUMREAD = 1;
        ++i;
        break;
      }
      if (c != '\r') out += c;
      ++i;
      const std::size_t run = ordinary_run(t.substr(i), delim);
      out.append(t.data() + i, run);
      i += run;
      if (out.size() > kMaxToken) {
        NUMREAD = 0;
        throw InputTooLong();
      }
      if (i == n) {
        at_end();
        break;
      }
    }
    if (out == " ") continue;
    trim_samp(out, delim);
    return;
  }
}

LineEnd LESE_SAMP_LINE_INTO(ByteSource& f, std::string& out, bool lone_cr_ends, bool* control) {
  out.clear();
  bool any_control = false;
  do {
    if (!rd(f)) return LineEnd::None;
  } while (CH == ' ');
  LineEnd end = LineEnd::None;
  for (;;) {
    if (CH == '\n') {
      end = LineEnd::Lf;
      break;
    }
    if (CH == '\r') {
      if (!rd(f)) {
        // A CR at the end of the input ends the line where CRs end lines.
        if (lone_cr_ends) end = LineEnd::Cr;
        break;
      }
      if (CH == '\n') {
        end = LineEnd::CrLf;
        break;
      }
      f.unget();
      CH = '\r';
      NUMREAD = 1;
      if (lone_cr_ends) {
        end = LineEnd::Cr;
        break;
      }
    }
    if (u(CH) < 32 || CH == 127) any_control = true;
    out += CH;
    // The run of ordinary bytes up to the next line end or control byte
    // at once.
    const std::string_view w = f.ahead();
    std::size_t n = 0;
    while (n < w.size() && u(w[n]) >= 32 && w[n] != 127) ++n;
    if (n > 0) {
      out.append(w.data(), n);
      f.advance(n);
      CH = w[n - 1];
      NUMREAD = 1;
    }
    if (too_long(f, out) || !rd(f)) break;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\r')) out.pop_back();
  // A CR dropped at the end of the line was none of the line's bytes.
  if (control != nullptr)
    *control = any_control && std::any_of(out.begin(), out.end(), [](char c) { return u(c) < 32 || c == 127; });
  return end;
}

std::string LESE_SAMP(ByteSource& f, char delim) {
  std::string tok;
  LESE_SAMP_INTO(f, delim, tok);
  return tok;
}

std::string LESE_CMX(ByteSource& f, char delim) {
  std::string tok;
  for (;;) {
    do {
      if (!rd(f)) return std::string();
    } while (blank_tab_lf_cr(CH));
    samp_token(f, delim, tok);
    if (tok == " ") continue;
    trim_samp(tok, delim);
    return tok;
  }
}

std::string LESE_XML(ByteSource& f, char delim) {
  do {
    if (!rd(f)) return std::string();
  } while (blank_tab_lf_cr(CH));
  std::string tok;
  for (;;) {
    if (!(CH == '\t' || CH == '\n' || CH == '\r' || CH == '\0')) tok += CH;
    if (CH == delim) return tok;
    if (too_long(f, tok) || !rd(f)) return std::string();  // the input ends before the delimiter
  }
}

namespace {

// The value of Key(value): up to the closing ")", which belongs to the text
// while an opening double quote is not yet closed; a run of slashes counts
// as one.
void lese_content(ByteSource& f, std::string& value, bool* one_quote) {
  while (!too_long(f, value) && rd(f)) {
    if (CH == ')') {
      if (!value.empty() && value.front() == '"' && value.back() != '"') {
        value += ')';
        continue;
      }
      break;
    }
    value += CH;
    if (CH == '/') {
      while (rd(f) && CH == '/') {
      }
      if (NUMREAD == 0) break;
      f.unget();
    }
  }
  // A value quoted at one end only lost its other quote (or the quote
  // belongs to no text): the caller may tell it.
  if (one_quote != nullptr)
    *one_quote = value.size() >= 2 && (value.front() == '"') != (value.back() == '"');
  // Both quotes go; a value of one double quote begins and ends with it,
  // and so is empty like "".
  if (!value.empty() && value.front() == '"' && value.back() == '"')
    value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
  if (value.empty()) value.assign(1, '_');
}

}  // namespace

void LESE_F(ByteSource& f, std::string& key, std::string& value, bool* one_quote) {
  key.clear();
  value.clear();
  if (one_quote != nullptr) *one_quote = false;
  for (;;) {
    if (!rd(f)) break;
    if (CH == '#' || CH == '}') {
      key.assign(1, CH);
    } else if (CH == '{') {
      value.assign(1, '{');
    } else if (CH == '(') {
      lese_content(f, value, one_quote);
    } else if (!blank_tab_lf_cr(CH)) {
      key += CH;
      if (too_long(f, key)) break;
    }
    if (!value.empty() || key == "}" || key == "#" || NUMREAD == 0) break;
  }
  if (NUMREAD == 0) key.assign(1, '#');
}

void STRANGEOUT(ByteSource& f) {
  // Nested blocks are counted, not recursed into: a deep nest in a broken
  // file cannot exhaust the stack.
  uint64_t depth = 1;
  for (;;) {
    const int b = f.get();
    if (b < 0) {
      NUMREAD = 0;
      break;
    }
    NUMREAD = 1;
    CC = static_cast<char>(b);
    if (CC == '{') {
      ++depth;
    } else if (CC == '}' && --depth == 0) {
      break;
    }
  }
  CC = '\0';
}

std::string OPENTLPFAD(std::string_view path) {
  const std::size_t first = path.find('/');
  if (first == std::string_view::npos) return std::string(path);
  std::string out;
  out.reserve(2 * (path.size() - first));
  for (char c : path.substr(first)) {
    out += c;
    if (c == '/') out += '/';
  }
  return out;
}

std::string LESEZAHL(std::string_view s) {
  int32_t code = 0;
  int64_t v = VAL_INT64(s, code);
  if (code != 0) v = VAL_INT64(s.substr(0, static_cast<std::size_t>(code - 1)), code);
  CODE = code;
  return std::to_string(v);
}

double LESE_REAL(std::string_view s) {
  int32_t code = 0;
  double v = VAL_REAL(s, code);
  if (code != 0 && static_cast<std::size_t>(code) <= s.size() && s[static_cast<std::size_t>(code) - 1] == ',') {
    std::string t(s);
    t[static_cast<std::size_t>(code) - 1] = '.';
    v = VAL_REAL(t, code);
  }
  CODE = code;
  return v;
}

}  // namespace model
