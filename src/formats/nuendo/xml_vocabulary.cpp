// The vocabulary of the Nuendo XML track archive: number forms, text
// values, element forms, tables and value laws.
#include "formats/nuendo/xml_vocabulary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "formats/frame/writer_conventions.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/zeile.h"

namespace nuendo {

// ---- number forms ---------------------------------------------------------------

void APPEND_INTEGER(std::string& out, int64_t v) {
  // The widest int64_t, -9223372036854775808, takes 20 characters, so 24 bytes always hold the
  // result and r.ptr marks the end of the digits.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void APPEND_FIXED(std::string& out, double v, int digits, int width) {
  // Negative zero compares equal to 0.0, so this assignment replaces it with positive zero before
  // formatting.
  if (v == 0.0) v = 0.0;  // no "-0.000"
  // The largest double has 309 digits before the point.
  char buf[330 + 20];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
  const auto len = static_cast<int>(r.ptr - buf);
  // Padding counts the formatted text, sign included: FIXED15_PADDED(3.5) gives
  // "3.500000000000000" (17 characters) and gets one blank, 12.5 or -3.5 give 18 and get none, and
  // width 0 never pads.
  if (len < width) out.append(static_cast<std::size_t>(width - len), ' ');
  out.append(buf, r.ptr);
}

std::string INTEGER_FORM(int64_t v) {
  std::string s;
  APPEND_INTEGER(s, v);
  return s;
}

std::string FIXED15_PADDED(double v) {
  std::string s;
  APPEND_FIXED(s, v, 15, 18);
  return s;
}

std::string FIXED15(double v) {
  std::string s;
  APPEND_FIXED(s, v, 15);
  return s;
}

std::string FIXED10(double v) {
  std::string s;
  APPEND_FIXED(s, v, 10);
  return s;
}

// ---- text values ----------------------------------------------------------------

namespace {

// The bytes a value cannot hold as they are (those above 127 are looked at:
// a byte that begins no UTF-8 sequence is taken as Windows-1252).
bool special(uint8_t b) { return b < 0x20 || b == '&' || b == '<' || b == '>' || b == '"' || b >= 0x80; }

// U+FFFE and U+FFFF (EF BF BE, EF BF BF) at p[i]: valid UTF-8 but no XML
// characters.
bool non_character(const uint8_t* p, std::size_t n, std::size_t i) {
  return p[i] == 0xEF && i + 2 < n && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF);
}

}  // namespace

// Bytes that need no change collect in a pending run from run to i and are copied in one append.
// The run is flushed only when a byte must be replaced, dropped or re-encoded.
void APPEND_XML_VALUE(std::string& out, std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const std::size_t n = s.size();
  std::size_t run = 0;  // start of the bytes not yet appended
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t b = p[i];
    // Plain bytes are not copied here; the run's later append takes them.
    if (!special(b)) continue;
    const char* with = nullptr;
    // The number of input bytes the replacement stands for; 3 for a non-character, 1 otherwise.
    std::size_t skip = 1;
    switch (b) {
      case '&': with = "&amp;"; break;
      case '<': with = "&lt;"; break;
      case '>': with = "&gt;"; break;
      case '"': with = "&quot;"; break;
      case '\t': with = "&#9;"; break;
      case '\n': with = "&#10;"; break;
      case '\r': with = "&#13;"; break;
      default:
        if (b < 0x80) {
          with = "";  // another control byte: dropped
          break;
        }
        // Tested before the sequence length, because EF BF BE and EF BF BF are well-formed UTF-8
        // and would otherwise be kept whole.
        if (non_character(p, n, i)) {
          with = "";
          skip = 3;
          break;
        }
        // run is left where it is, so the character stays in the pending run. i moves to the
        // sequence's last byte, and the loop's ++i then lands on the next character.
        if (const std::size_t len = model::UTF8_SEQUENCE_LENGTH(p + i, n - i); len > 0) {
          i += len - 1;  // a whole character, kept as it is
          continue;
        }
        // A lone high byte: the run before it is flushed, its re-encoding appended, and run moved
        // past it so the raw byte is never copied.
        out.append(s.data() + run, i - run);
        model::APPEND_BYTE_AS_UTF8(out, b);
        run = i + 1;
        continue;
    }
    // For "a&b": at i=1 "a" is flushed, "&amp;" appended and run set to 2; the final append adds
    // "b", giving "a&amp;b".
    out.append(s.data() + run, i - run);
    out.append(with);
    i += skip - 1;
    run = i + 1;
  }
  // The bytes after the last special one; for text with no special byte this single append copies
  // everything.
  out.append(s.data() + run, n - run);
}

std::string XML_VALUE(std::string_view text) {
  std::string s;
  APPEND_XML_VALUE(s, text);
  return s;
}

std::string COMMENT_TEXT(std::string_view text) {
  std::string s;
  // Only a starting size: re-encoded bytes and inserted blanks can make the result longer.
  s.reserve(text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // LF and CR are dropped here too, so the comment's text stays on its line.
    if (static_cast<uint8_t>(ch) < 0x20 && ch != '\t') continue;
    // The skip of 2 plus the loop's ++i passes all three bytes of the non-character.
    if (non_character(p, text.size(), i)) {
      i += 2;
      continue;
    }
    if (static_cast<uint8_t>(ch) >= 0x80) {
      const std::size_t len = model::UTF8_SEQUENCE_LENGTH(p + i, text.size() - i);
      if (len == 0) {
        model::APPEND_BYTE_AS_UTF8(s, static_cast<uint8_t>(ch));
      } else {
        s.append(text.substr(i, len));
        i += len - 1;
      }
      continue;
    }
    // The test looks at the output already built, so "---" becomes "- - -". Each dash that follows
    // a dash gets a blank first.
    if (ch == '-' && !s.empty() && s.back() == '-') s += ' ';
    s += ch;
  }
  return s;
}

// ---- element forms ----------------------------------------------------------------

void INT_ELEMENT(std::string& line, std::string_view name, std::string_view value) {
  // assign discards what line held, so one string can be reused for every line. The name is
  // inserted unescaped; only STRING_ELEMENT escapes its value.
  line.assign("<int name=\"").append(name).append("\" value=\"").append(value).append("\"/>");
}

void INT_ELEMENT(std::string& line, std::string_view name, int64_t value) {
  line.assign("<int name=\"").append(name).append("\" value=\"");
  APPEND_INTEGER(line, value);
  line.append("\"/>");
}

void FLOAT_ELEMENT(std::string& line, std::string_view name, std::string_view value) {
  line.assign("<float name=\"").append(name).append("\" value=\"").append(value).append("\"/>");
}

void STRING_ELEMENT(std::string& line, std::string_view name, std::string_view value, bool wide) {
  line.assign("<string name=\"").append(name).append("\" value=\"");
  APPEND_XML_VALUE(line, value);
  line.append(wide ? "\" wide=\"true\"/>" : "\"/>");
}

void OBJ_ELEMENT(std::string& line, std::string_view cls, std::string_view name, int64_t id) {
  line.assign("<obj class=\"").append(cls);
  // An empty name leaves out the whole name attribute, not just its value.
  if (!name.empty()) line.append("\" name=\"").append(name);
  line.append("\" ID=\"");
  APPEND_INTEGER(line, id);
  line.append("\">");
}

void OBJ_REFERENCE(std::string& line, std::string_view name, int64_t id) {
  line.assign("<obj name=\"").append(name).append("\" ID=\"");
  APPEND_INTEGER(line, id);
  line.append("\"/>");
}

void MEMBER_ELEMENT(std::string& line, std::string_view name) {
  line.assign("<member name=\"").append(name).append("\">");
}

void LIST_ELEMENT(std::string& line, std::string_view name, std::string_view kind) {
  line.assign("<list name=\"").append(name).append("\" type=\"").append(kind).append("\">");
}

void INT_ITEM(std::string& line, int64_t value) {
  line.assign("<item value=\"");
  APPEND_INTEGER(line, value);
  line.append("\"/>");
}

// ---- tables -----------------------------------------------------------------------

int32_t FRAME_TYPE(int32_t fps) {
  // A rate outside these five, such as 29 or 48, gives 0.
  switch (fps) {
    case 24: return 2;
    case 25: return 3;
    case 30: return 5;
    case 50: return 14;
    case 60: return 16;
    default: return 0;
  }
}

namespace {

// The row with an empty kind is the fallback. It must stay last, because TRACK_KIND returns back()
// when nothing matches.
constexpr std::array<TrackKind, 7> kTrackKinds = {{
    {"AUDIO", "MAudioTrackEvent", "MAudioTrack", 1, 1, 13, false, true, 0},
    {"VIDEO", "MVideoTrackEvent", "MVideoTrack", 0, 0, 0, false, false, 0},
    {"MASTER", "MDeviceTrackEvent", "MTrack", 4, 2, 14, true, false, 9},
    {"GROUP", "MDeviceTrackEvent", "MTrack", 4, 2, 14, true, false, 9},
    {"FX", "MDeviceTrackEvent", "MTrack", 5, 6, 17, true, false, 12},
    {"VCA", "MDeviceTrackEvent", "MTrack", 9, 19, 13, false, false, 6},
    {"", "MAudioTrackEvent", "MAudioTrack", 1, 1, 13, false, false, 0},
}};

}  // namespace

// The match is exact and case-sensitive: "audio" does not find the AUDIO row and takes the
// fallback row.
const TrackKind& TRACK_KIND(std::string_view typ) {
  for (const TrackKind& k : kTrackKinds)
    if (k.kind == typ) return k;
  return kTrackKinds.back();
}

bool HAS_AUTOMATION(std::string_view typ) { return typ != "VIDEO" && typ != "MARKER"; }

// The arrays are static, so the returned span stays valid after the call. The names compare
// case-sensitively, and "mono" as well as any unknown name falls through to the single 0.
std::span<const int32_t> ARRANGEMENT(std::string_view format) {
  static constexpr int32_t mono[] = {0};
  static constexpr int32_t stereo[] = {1, 2};
  static constexpr int32_t lcr[] = {1, 2, 3};
  static constexpr int32_t lcrs[] = {1, 2, 3, 9};
  static constexpr int32_t quad[] = {1, 2, 5, 6};
  static constexpr int32_t five0[] = {1, 2, 3, 5, 6};
  static constexpr int32_t five1[] = {1, 2, 3, 4, 5, 6};
  static constexpr int32_t seven1[] = {1, 2, 3, 4, 5, 6, 7, 8};
  if (format == "stereo") return stereo;
  if (format == "LCR") return lcr;
  if (format == "LCRS") return lcrs;
  if (format == "Quad") return quad;
  if (format == "5.0") return five0;
  if (format == "5.1") return five1;
  if (format == "7.1") return seven1;
  return mono;
}

// Every enumerator is handled; the 0 after the switch is reached only by a value outside them.
int32_t LANE_TAG(Lane lane) {
  switch (lane) {
    case Lane::Volume: return 1025;
    case Lane::Pan: return 4201;
    case Lane::Pan2: return 4204;
    case Lane::Pan3: return 4202;
    case Lane::Pan4: return 4401;
    case Lane::Mute: return 1027;
  }
  return 0;
}

// ---- value laws -------------------------------------------------------------------

double TEXT_NUMBER(std::string_view text) {
  const double v = model::LESE_REAL(text);
  // A failed conversion (CODE nonzero), NaN or infinity all give 0, so the laws below never see a
  // non-finite input.
  return model::CODE != 0 || !std::isfinite(v) ? 0.0 : v;
}

// A clip gain of -6 dB from frame::CLIP_GAIN_DB gives 10^-0.3 ≈ 0.501; 0 dB gives 1.
double EVENT_VOLUME(std::string_view gain) { return std::pow(10.0, frame::CLIP_GAIN_DB(gain) / 20.0); }

double ENVELOPE_Y(std::string_view level) {
  // "-120" is clamped to -99 and gives about 1.12e-5; "6" gives about 1.995.
  return std::pow(10.0, std::clamp(TEXT_NUMBER(level), -99.0, 40.0) / 20.0);
}

double ENVELOPE_FIRST_Y(std::string_view level) { return std::pow(10.0, TEXT_NUMBER(level) / 20.0); }

// A result of 0 dB from frame::AUTOMATION_GAIN_DB gives FADER_ZERO_DB exactly; each 48 dB moves
// the value by 1.
double FADER_VALUE(std::string_view level) { return frame::AUTOMATION_GAIN_DB(level) / 48.0 + FADER_ZERO_DB; }

// -100 % gives 0, 0 gives 0.5 and +100 gives 1.
double PAN_VALUE(std::string_view percent) { return TEXT_NUMBER(percent) / 200.0 + 0.5; }

// +100 % gives about 0.7071 and -100 gives about -0.7071.
double PAN4_VALUE(std::string_view percent) { return TEXT_NUMBER(percent) / 100.0 * PAN4_SCALE; }

double FADE_Y(int quarter, int32_t strength, bool default2) {
  constexpr long double pi = 3.141592653589793238462643383279502884L;
  // The fixed bend of a negative "*default2" strength at 1/4, 1/2, 3/4.
  constexpr long double bend2[] = {0.0L, -0.104L, 0.0L, 0.09L};
  // The clamp keeps the bend2 index within 1 to 3, so bend2[0] is never read.
  quarter = std::clamp(quarter, 1, 3);
  const long double x = quarter / 4.0L;
  const long double s = strength / 100.0L;
  long double y;
  // Default curve at quarter 2: strength 100 gives 0.5 + (sin(π/4) - 0.5) ≈ 0.7071, and -100 gives
  // 0.5 - (cos(π/4) - 0.5) ≈ 0.2929. For default2 at quarter 1, strength 100 gives ≈ 0.1464 and
  // -50 gives 0.25 + 0.052 = 0.302. Strength 0 gives y = x on either curve.
  if (default2)
    y = strength > 0 ? x + s * ((std::sin(pi * x - pi / 2) + 1) / 2 - x) : x + s * bend2[quarter];
  else
    y = strength > 0 ? x + s * (std::sin(pi * x / 2) - x) : x + s * (x - 1 + std::cos(pi * x / 2));
  // Only this last step narrows the extended-precision result to double.
  return static_cast<double>(y);
}

}  // namespace nuendo
