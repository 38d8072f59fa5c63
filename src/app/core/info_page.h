// The editable fields of the detail view's Info page and the Track page's
// time switch, without the window: the project offset with its sign, the
// session start, the project bit depth, the checks when the Info page is
// left, and the time display toggle.
//
// Reads PROJSTART, PROJENDE, SAMPLERATE, FRAMERATE, QUELLDATEINAME. Writes
// OFFSET, OFFSETVORZEICHEN, PROJECT_BITRATE, TCVALUE and (through FEHLER)
// the message list.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// What the Info page shows after an offset or session-start change.
struct OffsetDisplay {
  std::string message;        // "" or the text of the "ERROR" box
  std::string Project_start;  // timecode of PROJSTART + OFFSET
  std::string Project_end;    // timecode of PROJENDE + OFFSET
  std::string ProjectOffset;  // timecode of |OFFSET|
  std::string SessionStart;   // timecode of PROJSTART + OFFSET
  std::string sign;           // "" to leave the sign label, else "+" or "-"
};

inline constexpr const char* OFFSET_TOO_HIGH = "offset value to high! (project end over 24 hours)";
inline constexpr const char* OFFSET_TOO_LOW = "offset value to low!";

// The sample count of 23:59:59:00 at the session's rates.
int64_t DAY_LIMIT();

// The offset edit's text (its magnitude; the sign is OFFSETVORZEICHEN).
OffsetDisplay PROJECT_OFFSET_CHANGE(const std::string& text);
// A sign key: minus (true) or plus (false) on the offset edit, then the
// offset change with text.
OffsetDisplay OFFSET_SIGN_KEY(bool minus, const std::string& text);
// The session start edit's text.
OffsetDisplay SESSION_START_CHANGE(const std::string& text);

// The bit-depth box's text. True and PROJECT_BITRATE set when the text
// (before any " Bit") is a whole number; shown then is number + " Bit".
bool SELECT_BIT_RATE(const std::string& text, std::string& shown);

// Leaving the Info page with a file loaded: reports a missing sample rate
// or frame rate through FEHLER. Returns the text reported ("" for none).
std::string INFO_PAGE_LEAVE();

// The time display button: the caption it reads now in, the caption it
// reads afterwards returned; TCVALUE follows.
std::string TIME_DISPLAY_TOGGLE(const std::string& caption);

}  // namespace app
