// Fuzz target of the Nuendo XML writer: the bytes become a session (track
// and clip counts, kinds, formats, names, paths, times, fades, gains,
// envelope and automation points, markers, media header data), which is
// written into a temporary folder. The document must be read by a strict
// XML reader with its depths balanced, unless the line writer reported
// bytes it could not write as UTF-8 (a name that is no UTF-8 is written
// as it stands). Media header reads go to a file layer that finds no file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/edl/session_build.h"
#include "formats/nuendo/nuendo_session.h"
#include "formats/nuendo/xml_check.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/zeile.h"
#include "support/temp_dir.h"

namespace {

// Reads the input front to back; past its end every value is 0.
class Input {
 public:
  explicit Input(std::string_view b) : b_(b) {}
  int byte() { return at_ < b_.size() ? static_cast<unsigned char>(b_[at_++]) : 0; }
  int64_t number() {
    int64_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v - (int64_t{1} << 31);
  }
  std::string text() {
    const std::size_t n = static_cast<std::size_t>(byte() % 24);
    const std::size_t take = std::min(n, b_.size() - std::min(at_, b_.size()));
    std::string s(b_.substr(std::min(at_, b_.size()), take));
    at_ += take;
    return s;
  }
  template <std::size_t N>
  const char* one_of(const char* const (&v)[N]) {
    return v[static_cast<std::size_t>(byte()) % N];
  }

 private:
  std::string_view b_;
  std::size_t at_ = 0;
};

void build(Input& in) {
  using namespace model;
  static const char* const kinds[] = {"AUDIO", "VIDEO", "MASTER", "GROUP", "FX", "VCA", "MARKER", "OTHERS", ""};
  static const char* const formats[] = {"mono", "stereo", "Stereo", "LCR", "LCRS", "Quad", "5.0", "5.1", "7.1", ""};
  static const char* const clip_kinds[] = {"AUDIO", "VIDEO", "REGION"};
  static const char* const curves[] = {CURVE_DEFAULT, CURVE_DEFAULT2, "\"*other\""};
  static const char* const levels[] = {"0", "-3.5", "6", "-200", "1e999", "x", "", "1,5", "nan"};

  UTF_DECODE = in.byte() & 1;
  SAMPLERATE = static_cast<int32_t>(in.byte() % 3) * 48000;  // 0 too: the writer must not divide by it
  PT5_FRAMERATE = in.byte();
  OFFSET = in.number();
  PROJSTART = in.number();
  PROJENDE = in.number();
  AUTOFADE = in.byte() & 1;
  SAVE_AUTOMATION_DATA = in.byte() & 1;
  EXPORT_ONLY_USED_FILES = in.byte() & 1;
  EDIT_CLEAR = in.byte() & 1;
  SAVESCENES_ = in.byte() & 1;
  EXPORT_LOAD_MARKER = in.byte() & 1;
  EXPORT_IMPORT_MARKER = in.byte() & 1;
  PHYSOUTPUT = static_cast<int32_t>(in.number());
  QUELLDATEINAME = in.text();
  for (int t = in.byte() % 6; t > 0; --t) {
    TRACKZEIGER tr = testing_support::BuildTrack(in.text());
    tr->TYP = in.one_of(kinds);
    tr->FORMAT = in.one_of(formats);
    tr->OUTFORMAT = in.one_of(formats);
    const int flags = in.byte();
    tr->SELECTED = flags & 1;
    tr->STEREOSPLIT = (flags >> 1) & 1;
    tr->MUTE = (flags >> 2) & 1;
    tr->SOLO = (flags >> 3) & 1;
    tr->INACTIVE = (flags >> 4) & 1;
    tr->CHANNELINDEX = static_cast<uint8_t>(in.byte());
    tr->OUTID = static_cast<int32_t>(in.number());
    for (int c = in.byte() % 8; c > 0; --c) {
      const int64_t start = in.number();
      EVENTZEIGER e = testing_support::BuildClip(tr, in.text(), start, start + in.number(), in.number(), in.text());
      e->TYP = in.one_of(clip_kinds);
      e->GAIN = in.one_of(levels);
      e->FADEIN = static_cast<int32_t>(in.number());
      e->FADEOUT = static_cast<int32_t>(in.number());
      e->FADEINSTAERKE = static_cast<int32_t>(in.number());
      e->FADEOUTSTAERKE = static_cast<int32_t>(in.number());
      e->FADEINKURVE = in.one_of(curves);
      e->FADEOUTKURVE = in.one_of(curves);
      e->set_extra().PRIORITY = in.byte() % 4;
      e->MUTE = in.byte() & 1 ? "1" : "0";
      e->LOCK = in.byte() & 1 ? "1" : "0";
      e->USED = static_cast<uint8_t>(in.byte() & 1);
      for (int p = in.byte() % 5; p > 0; --p)
        testing_support::AddGain(e->ENVELOPE, in.number(), in.one_of(levels));
    }
    for (int p = in.byte() % 4; p > 0; --p) testing_support::AddGain(tr->GAINLISTE, in.number(), in.one_of(levels));
    for (int p = in.byte() % 4; p > 0; --p) testing_support::AddPan(tr->PANLISTE, in.number(), in.one_of(levels));
    for (int p = in.byte() % 3; p > 0; --p) testing_support::AddPan(tr->PANLISTE2, in.number(), in.text());
    for (int p = in.byte() % 3; p > 0; --p) testing_support::AddPan(tr->PANLISTE3, in.number(), in.text());
    for (int p = in.byte() % 3; p > 0; --p) testing_support::AddPan(tr->PANLISTE4, in.number(), in.text());
    for (int p = in.byte() % 3; p > 0; --p) testing_support::AddMute(tr->MUTELISTE, in.number(), in.text());
  }
  for (int m = in.byte() % 5; m > 0; --m) {
    MARKERZEIGER mk = testing_support::AddMarker(in.byte() & 1 ? ANF_MARK_ZEIGER : ANF_SCENE_ZEIGER, in.number(),
                                                 in.text(), static_cast<int32_t>(in.number()),
                                                 in.byte() & 1 ? "Cycle Marker" : "", in.number());
    mk->DIALOG = in.text();
    mk->IMPORTED = static_cast<uint8_t>(in.byte() & 1);
  }
  testing_support::BuildSaveList();
  // A clip count that does not match the clips (the progress must cope).
  if (in.byte() & 1) CLIPANZAHL = static_cast<int32_t>(in.number());
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) {
    a->LENGTH = in.number();
    a->FILE->MAXRECOUT = in.number();
    a->CHANNELS = static_cast<uint8_t>(in.byte());
    a->BITS = static_cast<int32_t>(in.number());
    a->RATE = static_cast<int32_t>(in.number());
    a->FILE->TIMESTAMP = in.number();
    a->REFCOUNT = in.byte() % 2;
    a->TYP = in.one_of(kinds);
    a->set_volume().LWNAME = in.text();
    if (in.byte() & 1) a->PFAD.clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static model::MemoryMediaFiles no_files;
  static testing_support::TempDir folder;
  static const bool once = [] {
    model::set_media_files(&no_files);
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    model::SETDUMMY = false;
    return true;
  }();
  (void)once;
  if (folder.path().empty()) return 0;

  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  Input in(std::string_view(reinterpret_cast<const char*>(data), size));
  build(in);
  const std::string path = folder.file("fuzz.xml");
  if (!testing_support::WriteNuendoXml(path)) std::abort();
  // Bytes that are no UTF-8 stay as they are: reported by the line writer,
  // or written unchanged when the names are taken as UTF-8 already.
  const std::string doc = testing_support::ReadFile(path);
  bool foreign = false;
  for (const std::string& m : model::LOGMESSAGES)
    if (m.rfind("Filename namespace problem with: ", 0) == 0) foreign = true;
  const auto* p = reinterpret_cast<const uint8_t*>(doc.data());
  for (std::size_t i = 0; i < doc.size() && !foreign;) {
    const std::size_t n = model::UTF8_SEQUENCE_LENGTH(p + i, doc.size() - i);
    if (n == 0) foreign = true;
    i += n;
  }
  const auto check = testing_support::CheckNuendoXml(doc);
  if (!check.ok && !foreign) {
    std::fprintf(stderr, "not a strict XML document: %s\n", check.error.c_str());
    std::abort();
  }
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
