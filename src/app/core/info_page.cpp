// Offset, session start, bit depth and time display (see info_page.h).
#include "app/core/info_page.h"

#include <cstdlib>

#include "model/konstanten.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/timecode.h"

namespace app {

using namespace model;

namespace {

std::string tc(int64_t samples) { return WANDEL_SAMPLESTOTC(false, samples, SAMPLERATE); }

// The display every offset change ends with, whether it was taken or not.
OffsetDisplay display(const std::string& message, const std::string& sign) {
  OffsetDisplay d;
  d.message = message;
  d.sign = sign;
  d.Project_start = tc(PROJSTART + OFFSET);
  d.Project_end = tc(PROJENDE + OFFSET);
  d.ProjectOffset = tc(OFFSET < 0 ? -OFFSET : OFFSET);
  d.SessionStart = tc(PROJSTART + OFFSET);
  return d;
}

// The edits hold timecode only, read in 64 bits as every other time: at
// 96 kHz and above a day counts more samples than 32 bits hold.
int64_t read_tc(const std::string& text) {
  const int64_t v = WANDEL_TC(text);
  return v < 0 ? 0 : v;
}

}  // namespace

int64_t DAY_LIMIT() {
  const int32_t code = CODE;
  const int64_t limit = WANDEL_TC("23:59:59:00");
  CODE = code;
  return limit;
}

OffsetDisplay PROJECT_OFFSET_CHANGE(const std::string& text) {
  const int64_t t = read_tc(text);
  std::string message;
  if (PROJENDE + t > DAY_LIMIT())
    message = OFFSET_TOO_HIGH;
  else if (PROJSTART + t < 0)
    message = OFFSET_TOO_LOW;
  else
    OFFSET = t * OFFSETVORZEICHEN;
  return display(message, "");
}

OffsetDisplay OFFSET_SIGN_KEY(bool minus, const std::string& text) {
  if (minus) {
    if (OFFSET > 0) OFFSET = -OFFSET;
    OFFSETVORZEICHEN = -1;
  } else {
    if (OFFSET < 0) OFFSET = -OFFSET;
    OFFSETVORZEICHEN = 1;
  }
  OffsetDisplay d = PROJECT_OFFSET_CHANGE(text);
  d.sign = minus ? "-" : "+";
  return d;
}

OffsetDisplay SESSION_START_CHANGE(const std::string& text) {
  const int64_t s = read_tc(text);
  std::string message, sign;
  if (PROJENDE + (PROJSTART - s) > DAY_LIMIT()) {
    message = OFFSET_TOO_HIGH;
  } else if (PROJSTART - s < 0) {
    // The session can only start at the project start or earlier.
    message = OFFSET_TOO_LOW;
  } else {
    OFFSET = s - PROJSTART;
    if (OFFSET < 0) {
      OFFSETVORZEICHEN = -1;
      sign = "-";
    }
  }
  return display(message, sign);
}

bool SELECT_BIT_RATE(const std::string& text, std::string& shown) {
  // The box shows "24 Bit" after a choice: leaving it unchanged reads the
  // same number again.
  std::string number = text;
  const std::string suffix = " Bit";
  if (number.size() > suffix.size() && number.compare(number.size() - suffix.size(), suffix.size(), suffix) == 0)
    number.erase(number.size() - suffix.size());
  int32_t code = 0;
  const int64_t v = number.empty() ? 0 : VAL_INT64(number, code);
  if (number.empty() || code != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  PROJECT_BITRATE = static_cast<int32_t>(v);
  shown = number + suffix;
  return true;
}

std::string INFO_PAGE_LEAVE() {
  if (QUELLDATEINAME.empty()) return "";
  std::string text;
  if (SAMPLERATE == 0)
    text = "ERROR force samplerate!\r\n";
  else if (FRAMERATE == 0)
    text = "ERROR force framerate!\r\n";
  if (!text.empty()) FEHLER(true, text);
  return text;
}

std::string TIME_DISPLAY_TOGGLE(const std::string& caption) {
  if (caption == "Sample values") {
    TCVALUE = false;
    return "TC values";
  }
  TCVALUE = true;
  return "Sample values";
}

}  // namespace app
