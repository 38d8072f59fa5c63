// The vocabulary of the Nuendo XML track archive ("Steinberg XML Track
// Archive"): the forms a line of the document takes, the number forms, the
// tables of frame codes, track kinds, channel arrangements and automation
// lanes, and the laws that turn session values into document values.
// Writer and reader share it.
//
// Globals read: CLIPGAINOFFSET and AUTOMATIONGAINOFFSET (the save's gain
// reductions, through the event volume and fader laws); CODE is written by
// the number conversions of the laws. Nothing else is touched, and no
// number form depends on the locale.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nuendo {

// ---- ids ------------------------------------------------------------------------

// The id counter at the start of every document: the first definition
// takes the next number.
inline constexpr int32_t XML_ID_START = 300000000;
// A pool clip's id is its file's save-list id plus this.
inline constexpr int64_t POOL_CLIP_ID_BASE = 100000000;
// The device id every marker track carries.
inline constexpr int64_t MARKER_DEVICE_ID = 367245160;

// ---- number forms ---------------------------------------------------------------

// Decimal digits, a minus sign before negative values, no padding.
std::string INTEGER_FORM(int64_t v);
// 15 digits after the point, right-aligned in 18 characters: values from 0
// up to below 10 get one leading blank.
std::string FIXED15_PADDED(double v);
// 15 digits after the point, no padding.
std::string FIXED15(double v);
// 10 digits after the point, no padding.
std::string FIXED10(double v);

// The same, appended to out (the writer's hot path).
void APPEND_INTEGER(std::string& out, int64_t v);
// digits after the point; the text right-aligned in width characters.
void APPEND_FIXED(std::string& out, double v, int digits, int width = 0);

// ---- text values ----------------------------------------------------------------

// A text value as it stands between double quotes: "&", "<", ">" and the
// double quote as entities, TAB, LF and CR as character references; other
// bytes below 32 and the non-characters U+FFFE and U+FFFF are dropped (an
// XML document cannot hold them). Every other byte is kept.
void APPEND_XML_VALUE(std::string& out, std::string_view text);
std::string XML_VALUE(std::string_view text);

// A text inside a comment, which has no escapes: "--" is written as "- -",
// bytes below 32 but TAB and the non-characters are dropped.
std::string COMMENT_TEXT(std::string_view text);

// ---- element forms ----------------------------------------------------------------
// Each sets line to the element's text (value texts are already in their
// number form; text values are escaped here).

// <int name="N" value="V"/>
void INT_ELEMENT(std::string& line, std::string_view name, std::string_view value);
void INT_ELEMENT(std::string& line, std::string_view name, int64_t value);
// <float name="N" value="V"/>
void FLOAT_ELEMENT(std::string& line, std::string_view name, std::string_view value);
// <string name="N" value="V" wide="true"/>, or without the wide attribute.
void STRING_ELEMENT(std::string& line, std::string_view name, std::string_view value, bool wide = true);
// <obj class="C" name="N" ID="I">, or <obj class="C" ID="I"> when name is
// empty.
void OBJ_ELEMENT(std::string& line, std::string_view cls, std::string_view name, int64_t id);
// <obj name="N" ID="I"/>
void OBJ_REFERENCE(std::string& line, std::string_view name, int64_t id);
// <member name="N">
void MEMBER_ELEMENT(std::string& line, std::string_view name);
// <list name="N" type="K">, K "obj", "list" or "int".
void LIST_ELEMENT(std::string& line, std::string_view name, std::string_view kind);
// <item value="V"/>
void INT_ITEM(std::string& line, int64_t value);

// ---- tables -----------------------------------------------------------------------

// The FrameType code of a frame rate (24, 25, 30, 50, 60); 0 for any other.
int32_t FRAME_TYPE(int32_t fps);

// What a track kind (trackliste.TYP) writes.
struct TrackKind {
  std::string_view kind;       // "AUDIO", "VIDEO", ...; empty for every other kind
  const char* event_class;     // the track object
  const char* device_class;    // the track device
  int32_t channel_id;          // Channel ID of the device (0: none written)
  int32_t device_type;         // Type in the device attributes
  int32_t own_bus_type;        // Bus Type of the own input bus
  bool recorder_bus;           // a RecorderBus member
  bool always_attributes;      // an Additional Attributes member in every case
  int32_t colour;              // Farb in the attributes member; 0: none
};
// The row of typ; every kind not in the table takes the "other" row.
const TrackKind& TRACK_KIND(std::string_view typ);
// Whether a track of this kind carries an automation node.
bool HAS_AUTOMATION(std::string_view typ);

// The Type items of a channel format's arrangement ("mono" 0, "stereo" 1 2,
// ...; every unknown format 0).
std::span<const int32_t> ARRANGEMENT(std::string_view format);

// The automation lanes of a track, in written order, and their tags.
enum class Lane { Volume, Pan, Pan2, Pan3, Pan4, Mute };
int32_t LANE_TAG(Lane lane);

// The two texts of the panner's audioComponent.
inline constexpr const char* AUDIO_COMPONENT_TWO_LANES = "000000000000803F010000000100000000000000";
inline constexpr const char* AUDIO_COMPONENT_ONE_LANE = "0000603F0000003F040000000200000000000000";

// ---- value laws -------------------------------------------------------------------

// The fader value of 0 dB with VolumeMax 1.
inline constexpr double FADER_ZERO_DB = 0.748222291469574;
// p / 100 of pan lane 4 is scaled by this.
inline constexpr double PAN4_SCALE = 0.7071067811865476;

// A decimal number of a session text ("." or "," as point); a text that is
// no number counts 0 (CODE keeps the conversion's error position).
double TEXT_NUMBER(std::string_view text);

// Event Volume: 10^((g - CLIPGAINOFFSET) / 20) of the clip gain g in dB.
double EVENT_VOLUME(std::string_view gain);
// Envelope Y: 10^(d / 20), d limited to -99 ... 40 dB.
double ENVELOPE_Y(std::string_view level);
// The Y of the extra first envelope point: the same without the limits.
double ENVELOPE_FIRST_Y(std::string_view level);
// Volume automation: (d - AUTOMATIONGAINOFFSET) / 48 + FADER_ZERO_DB.
double FADER_VALUE(std::string_view level);
// Pan lanes 1 to 3: p / 200 + 0.5 of the pan p in percent.
double PAN_VALUE(std::string_view percent);
// Pan lane 4: p / 100 x PAN4_SCALE.
double PAN4_VALUE(std::string_view percent);

// The Y of a fade curve's middle point at x = quarter / 4 (quarter 1, 2 or
// 3) for the strength in percent; default2 picks the "*default2" curve,
// every other curve name is taken as "*default". Worked out in extended
// precision and handed back as the double nearest to the result.
double FADE_Y(int quarter, int32_t strength, bool default2);

}  // namespace nuendo
