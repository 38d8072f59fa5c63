// Time and timecode conversion between sample counts and timecode texts.
// Reads SAMPLERATE, FRAMERATE (low 8 bits), BE_TOLERANT and the AES31
// indicator characters; writes FRAME_SAMPLES and CODE (WANDEL_TC only).
// Clamped fields are told in status panel 0 through the UI port, negative
// counts are collected as messages.
//
// Arithmetic is done in 128 bits where a product of a count and a rate could
// pass the 64-bit range; no input can overflow or divide by zero here.
#include "model/timecode.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "model/konstanten.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/ui_port.h"

namespace model {

namespace {

using i128 = __int128;

constexpr int64_t kToleratedFrameRate = 25;
constexpr int64_t kToleratedSampleRate = 48000;
constexpr int64_t kWriterFrameRate = 25;
constexpr int64_t kWriterSampleRate = 44100;

int64_t clamp_to_int64(i128 v) {
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(v);
}

template <class I>
I frame_start(I f, I rate, I fr) {
  return f * rate / fr;
}

// Largest f whose start floor(f x rate / fr) is not past pos:
// f x rate < (pos + 1) x fr.
template <class I>
I frame_of(I pos, I rate, I fr) {
  return ((pos + 1) * fr - 1) / rate;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t leading_digits(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && is_digit(s[n])) ++n;
  return n;
}

// The timecode text read field by field from the front; offset tracks the
// position in the whole text so that CODE can name the first bad character.
struct FieldReader {
  std::string_view rest;
  std::size_t offset = 0;
  int32_t first_bad = 0;

  // Reads the next width characters as an unsigned number; when more than
  // width digits stand there and wide is set, all of them. Then drops the
  // field and `skip` further characters (the separator).
  int64_t take(std::size_t width, bool wide, std::size_t skip) {
    const std::size_t digits = leading_digits(rest);
    const std::size_t len = (wide && digits > width) ? digits : std::min(width, rest.size());
    const int64_t v = read_unsigned(rest.substr(0, len));
    drop(len + skip);
    return v;
  }

  void drop(std::size_t n) {
    n = std::min(n, rest.size());
    rest.remove_prefix(n);
    offset += n;
  }

  // The standard unsigned conversion: a minus sign is a bad character, and
  // a field that is not a whole number counts as 0.
  int64_t read_unsigned(std::string_view field) {
    // Digits alone (the usual field) are their value, as VAL_INT64 gives it.
    if (!field.empty() && field.size() <= 18 && leading_digits(field) == field.size()) {
      int64_t v = 0;
      for (const char c : field) v = v * 10 + (c - '0');
      return v;
    }
    int32_t code = 0;
    int64_t v = VAL_INT64(field, code);
    if (code == 0 && v < 0) {
      std::size_t i = 0;
      while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
      code = static_cast<int32_t>(i + 1);
      v = 0;
    }
    if (code != 0) {
      v = 0;
      if (first_bad == 0) {
        const std::size_t at = offset + static_cast<std::size_t>(code);
        first_bad = at >= static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(at);
      }
    }
    return v;
  }
};

// Whether tc is of the usual form: two digits each for hours, minutes,
// seconds and frames, one character between them (the hours' one no digit).
// Such a timecode is read as its fields stand, without the field reader.
bool plain_timecode(std::string_view tc) {
  if (tc.size() != 11 || is_digit(tc[2])) return false;
  for (const std::size_t i : {0, 1, 3, 4, 6, 7, 9, 10})
    if (!is_digit(tc[i])) return false;
  return true;
}

int64_t two_digits(std::string_view tc, std::size_t at) { return (tc[at] - '0') * 10 + (tc[at + 1] - '0'); }

// Reads a timecode at the given rates (both already non-zero).
int64_t read_timecode(std::string_view tc, int64_t rate, int64_t fr) {
  int64_t h = 0, m = 0, s = 0, f = 0, rem = 0;
  int32_t first_bad = 0;
  if (plain_timecode(tc)) {
    h = two_digits(tc, 0);
    m = two_digits(tc, 3);
    s = two_digits(tc, 6);
    f = two_digits(tc, 9);
  } else {
    FieldReader r{tc};
    h = r.take(2, true, 1);
    m = r.take(2, false, 1);
    s = r.take(2, false, 1);
    f = r.take(2, false, 1);  // two characters, as the other fields
    if (!r.rest.empty()) rem = r.take(4, true, 0);
    first_bad = r.first_bad;
  }
  if (m > 59) {
    ui().status(0, "value of minutes to high!");
    m = 59;
  }
  if (s > 59) {
    ui().status(0, "value of seconds to high!");
    s = 59;
  }
  if (f > fr - 1) {
    ui().status(0, "value of frames to high!");
    f = fr - 1;
  }

  // A timecode of the usual size at a usual rate cannot pass 64 bits: it is
  // counted without the wide arithmetic (the same sum).
  if (h <= 1000000 && rate <= (INT64_C(1) << 31) && fr <= (INT64_C(1) << 31) && rem <= (INT64_C(1) << 40)) {
    CODE = first_bad;
    return h * 3600 * rate + (m * 60 + s) * rate + frame_start<int64_t>(f, rate, fr) + rem;
  }
  // Hours are not limited, but the count must stay a 64-bit number.
  const i128 day_part = (static_cast<i128>(m) * 60 + s) * rate + frame_start<i128>(f, rate, fr) + rem;
  const i128 max_h = (static_cast<i128>(INT64_MAX) - day_part) / (static_cast<i128>(rate) * 3600);
  if (h > max_h) {
    ui().status(0, "value of hours to high!");
    h = static_cast<int64_t>(max_h);
  }
  CODE = first_bad;
  return clamp_to_int64(static_cast<i128>(h) * 3600 * rate + day_part);
}

// Applies the tolerant defaults for missing rates; false when a rate is
// missing and BE_TOLERANT is off.
bool usable_rates(int64_t& rate, int64_t& fr) {
  if (fr <= 0) {
    if (!BE_TOLERANT) return false;
    fr = kToleratedFrameRate;
  }
  if (rate <= 0) {
    if (!BE_TOLERANT) return false;
    rate = kToleratedSampleRate;
  }
  return true;
}

void append_two_digits(std::string& out, i128 v) {
  if (v < 10) out += '0';
  char buf[48];
  // v is a field of a non-negative count and fits 64 bits.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(v));
  out.append(buf, end);
}

void append_padded(std::string& out, i128 v, std::size_t width) {
  char buf[48];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(v));
  const auto len = static_cast<std::size_t>(end - buf);
  if (len < width) out.append(width - len, '0');
  out.append(buf, end);
}

}  // namespace

int64_t FRAME_START(int64_t f, int64_t rate, int64_t fr) {
  if (fr <= 0) return 0;
  return clamp_to_int64(frame_start<i128>(f, rate, fr));
}

int64_t FRAME_OF(int64_t pos_in_second, int64_t rate, int64_t fr) {
  if (rate <= 0 || fr <= 0 || pos_in_second < 0) return 0;
  return clamp_to_int64(frame_of<i128>(pos_in_second, rate, fr));
}

int64_t WANDEL_TC(const std::string& tc) {
  int64_t fr = FRAMERATE & 0xFF;
  int64_t rate = SAMPLERATE;
  if (!usable_rates(rate, fr)) return 0;
  FRAME_SAMPLES = static_cast<int32_t>(rate / fr);
  return read_timecode(tc, rate, fr);
}

int64_t WANDEL_TC_AT(std::string_view tc, int64_t rate, int64_t fr) {
  if (!usable_rates(rate, fr)) return 0;
  return read_timecode(tc, rate, fr);
}

std::string WANDEL_SAMPLESTOTC(bool indicators, int64_t samples, int64_t rate) {
  return WANDEL_SAMPLESTOTC_AT(indicators, samples, rate, FRAMERATE & 0xFF);
}

namespace {

// The fields of a non-negative sample count, appended to out. I is wide
// enough for every product the fields take (see WANDEL_SAMPLESTOTC_AT).
template <class I>
void append_timecode(std::string& out, bool indicators, I count, I rate, I fr) {
  const I h = count / (rate * 3600);
  count -= h * rate * 3600;
  const I m = count / (rate * 60);
  count -= m * rate * 60;
  const I s = count / rate;
  count -= s * rate;
  const I f = frame_of(count, rate, fr);
  const I rem = count - static_cast<I>(frame_start(f, rate, fr));

  const char sep = indicators ? FRAMERATE_INDICATOR : ':';
  // "hh:mm:ss:ff" fits the string's own storage; only the form with the
  // sample remainder needs more.
  if (indicators) out.reserve(20);
  append_two_digits(out, h);
  out += sep;
  append_two_digits(out, m);
  out += sep;
  append_two_digits(out, s);
  out += sep;
  append_two_digits(out, f);
  if (indicators) {
    out += SAMPLERATE_INDICATOR;
    append_padded(out, rem, 4);
  }
}

}  // namespace

std::string WANDEL_SAMPLESTOTC_AT(bool indicators, int64_t samples, int64_t rate, int64_t fr) {
  if (fr <= 0) fr = kWriterFrameRate;
  if (rate <= 0) rate = kWriterSampleRate;

  i128 count = samples;
  if (samples < 0) {
    // A time before zero is shown on the 24-hour clock: one frame before
    // zero is the last frame of 23:59:59.
    FEHLERSAMMELN("negative time: " + std::to_string(samples));
    const i128 day = static_cast<i128>(rate) * 86400;
    count = (count % day + day) % day;
  }
  std::string out;
  // Rates below 2^31 keep every product in 64 bits (a remainder below the
  // rate times the frame rate, a frame times the rate): the writers' usual
  // case, without the slow 128-bit divisions.
  constexpr int64_t kNarrow = INT64_C(1) << 31;
  if (rate < kNarrow && fr < kNarrow && count <= INT64_MAX)
    append_timecode<int64_t>(out, indicators, static_cast<int64_t>(count), rate, fr);
  else
    append_timecode<i128>(out, indicators, count, rate, fr);
  return out;
}

int64_t WANDEL_MS(double ms, int32_t rate) {
  const double v = static_cast<double>(rate) * ms / 1000.0;
  if (std::isnan(v)) return 0;
  // Round to nearest, ties to even (the default rounding mode).
  const double r = std::nearbyint(v);
  if (r >= 9223372036854775807.0) return INT64_MAX;
  if (r <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(r);
}

namespace {

// The milliseconds of samples in ten-thousandths, as the double
// samples * 1000 / rate printed with four decimals rounds them, where
// integers alone can tell: the count not negative and the rate positive,
// the product exact in a double, and the quotient far enough from a half
// that the double's rounding cannot carry it across. -1 where they cannot
// (the double's digits are taken then).
int64_t ms_in_ten_thousandths(int64_t samples, int32_t rate) {
  constexpr int64_t kMaxSamples = int64_t{1} << 39;  // samples * 10^7 < 2^63
  if (samples < 0 || samples >= kMaxSamples || rate <= 0) return -1;
  const int64_t scaled = samples * 10'000'000;
  const int64_t q = scaled / rate, r = scaled % rate;
  // Below 2^40 the double is off the exact value by less than 2^-13 of a
  // ten-thousandth, so a remainder further than that from half the rate
  // rounds alike.
  if (q >= (int64_t{1} << 40)) return -1;
  const int64_t off_half = 2 * r - rate;
  if ((off_half < 0 ? -off_half : off_half) * 4096 <= rate) return -1;
  return q + (off_half > 0 ? 1 : 0);
}

}  // namespace

std::string WANDEL_SAMPLESTO_MS(int64_t samples, int32_t rate) {
  char buf[512];
  char* end = buf;
  if (const int64_t t = ms_in_ten_thousandths(samples, rate); t >= 0) {
    end = std::to_chars(buf, buf + 32, t / 10000).ptr;
    const auto frac = static_cast<unsigned>(t % 10000);
    *end++ = '.';
    *end++ = static_cast<char>('0' + frac / 1000);
    *end++ = static_cast<char>('0' + frac / 100 % 10);
    *end++ = static_cast<char>('0' + frac / 10 % 10);
    *end++ = static_cast<char>('0' + frac % 10);
  } else {
    const double ms = rate > 0 ? static_cast<double>(static_cast<i128>(samples) * 1000) / rate : 0.0;
    const auto r = std::to_chars(buf, buf + sizeof buf, ms, std::chars_format::fixed, 4);
    if (r.ec == std::errc()) end = r.ptr;
  }
  const auto size = static_cast<std::size_t>(end - buf);
  std::string text(size < 9 ? 9 - size : 0, ' ');
  text.append(buf, size);
  return text;
}

}  // namespace model
