// The Nuendo XML writer's frame: declaration, comment, setup, the clip pool
// of the save list, the track list (xml_write_tracks.cpp), the marker
// tracks and the External Routing object.
//
// Globals read: SAMPLERATE, OFFSET, PROJSTART, PROJENDE, PROJECT_BITRATE,
// PT5_FRAMERATE (the frame code), QUELLDATEINAME, ANF_SAVE_ZEIGER,
// SAVEDAUDIODATEIEN, ANF_MARK_ZEIGER, ANF_SCENE_ZEIGER, PHYSOUTPUT and the
// options EXPORT_ONLY_USED_FILES, EXPORT_LOAD_MARKER, EXPORT_IMPORT_MARKER,
// SAVESCENES_. Globals written: XML_ID_COUNTER, EINRUECK, PROJECTLENGTH; in
// the session an empty save-list path becomes "dummy.wav" and an empty
// marker name "Empty Marker".
#include "formats/nuendo/xml_write.h"

#include <cctype>

#include "formats/frame/frame_text.h"
#include "formats/frame/writer_conventions.h"
#include "formats/nuendo/xml_lines.h"
#include "model/konstanten.h"
#include "model/ui_port.h"
#include "model/web_address.h"

namespace nuendo {

using namespace model;

namespace {


void write_setup(XmlLines& w) {
  w.obj("PArrangeSetup", "Setup");
  w.member("Start");
  w.float_fixed("Time", SECONDS(OFFSET), 15, 18);
  w.domain();
  w.end_member();
  w.member("Length");
  w.float_fixed("Time", SECONDS(PROJENDE - PROJSTART), 15, 18);
  w.domain();
  w.end_member();
  w.put("<int name=\"BarOffset\" value=\"0\"/>");
  w.int_member("FrameType", PT5_FRAMERATE);
  w.put("<int name=\"TimeType\" value=\"3\"/>");
  w.float_member("SampleRate", int64_t{SAMPLERATE});
  w.int_member("SampleSize", PROJECT_BITRATE);
  w.put("<int name=\"PanLaw\" value=\"6\"/>");
  w.put("<int name=\"RecordFile\" value=\"1\"/>");
  // Volume points are always written with the law of VolumeMax 1, so the
  // document says so whatever XML_VOLUMEMAX held before.
  w.put("<int name=\"VolumeMax\" value=\"1\"/>");
  w.end_obj();
}

// The extension of a file name without its point, in lower case.
std::string extension_type(const std::string& file_name) {
  const std::size_t dot = file_name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : file_name.substr(dot + 1);
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext;
}

void write_audio_cluster(XmlLines& w, const saveliste& a, int32_t path_id) {
  w.obj("AudioCluster", "Cluster");
  w.list("Substreams", "obj");
  const int32_t file_id = w.obj("AudioFile");
  w.reference("FPath", path_id);
  w.int_member("FrameCount", a.LENGTH);
  w.int_member("Sample Size", a.BITS != 0 ? a.BITS : PROJECT_BITRATE);
  // Bytes per sample frame: the reader takes the channels back as this
  // divided by the bytes of one sample.
  w.int_member("Frame Size", a.CHANNELS != 0 ? int64_t{a.BITS / 8} * a.CHANNELS : 0);
  w.int_member("Channels", a.CHANNELS);
  w.float_member("Rate", int64_t{a.RATE != 0 ? a.RATE : SAMPLERATE});
  w.put("<int name=\"Format\" value=\"65536\"/>");
  w.put("<int name=\"ByteOrder\" value=\"0\"/>");
  w.int_member("DataOffset", a.DATAOFFSET);
  w.end_obj();
  w.end_list();
  w.list("Segments", "list");
  w.open("<item>");
  w.reference("Stream", file_id);
  w.put("<int name=\"Offset\" value=\"0\"/>");
  w.int_member("Length", a.LENGTH != 0 ? a.LENGTH : a.MAXRECOUT());
  w.put("<int name=\"Start\" value=\"0\"/>");
  w.close("</item>");
  w.end_list();
  w.end_obj();
}

void write_video_file(XmlLines& w, int32_t path_id) {
  w.obj("VideoFile", "File");
  w.reference("Path", path_id);
  w.put("<int name=\"FrameCount\" value=\"0\"/>");
  w.put("<int name=\"Rate\" value=\"0\"/>");
  w.end_obj();
}

// One pool clip of the save record a: a picture clip (PVideoClip) or a
// sound clip (PAudioClip) of its file, under the id given.
void write_pool_clip(XmlLines& w, saveliste& a, int64_t id, bool video) {
  const std::string file_name = frame::FILE_NAME_PART(a.PFAD);
  const std::string ext = extension_type(file_name);
  w.obj_with_id(video ? "PVideoClip" : "PAudioClip", {}, id);
  w.string_member("Name", frame::WITHOUT_EXTENSION(file_name));
  w.domain();
  const int32_t path_id = w.obj("FNPath", "Path");
  w.string_member("Name", file_name);
  w.string_member("Path", frame::FOLDER_PART(a.PFAD));
  w.string_member("VolumeName", a.volume().LWNAME);
  w.member("FileType");
  w.put("<int name=\"MacType\" value=\"1299148630\"/>");
  w.string_member("DosType", ext);
  w.string_member("UnixType", ext);
  w.string_member("Name", !video && a.TYP == "AUDIO" ? "Broadcast-Wave-Datei" : "QuickTime-Videodatei");
  w.end_member();
  w.put("<int name=\"PathType\" value=\"2\"/>");
  w.end_obj();
  if (video) {
    write_video_file(w, path_id);
  } else {
    if (a.TYP == "AUDIO" && a.TIMESTAMP() != 0) w.float_fixed("Origin Time", SECONDS(a.TIMESTAMP()), 15, 18);
    if (a.TYP == "AUDIO" || a.TYP.empty()) write_audio_cluster(w, a, path_id);
  }
  w.end_obj();
}

void SCHREIBESTEINBERGXMLAUDIOFILES(XmlLines& w, const std::unordered_map<int64_t, int64_t>& pictures) {
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) {
    if (a->USED == 0 && EXPORT_ONLY_USED_FILES && a->REFCOUNT < 1) continue;
    ui().progress(PROGRESS_PERCENT(a->ID, SAVEDAUDIODATEIEN));
    STATUS("write audio list " + frame::FILE_NAME_PART(a->PFAD));
    if (a->PFAD.empty()) a->PFAD = "dummy.wav";
    write_pool_clip(w, *a, a->ID + POOL_CLIP_ID_BASE, a->TYP == "VIDEO");
    // A camera file whose picture is played too: its picture clip.
    if (const auto it = pictures.find(a->ID); it != pictures.end())
      write_pool_clip(w, *a, it->second + POOL_CLIP_ID_BASE, true);
  }
}

void write_marker_event(XmlLines& w, const markerliste& m) {
  const bool cycle = m.TYP == "Cycle Marker";
  w.obj(cycle ? "MRangeMarkerEvent" : "MMarkerEvent");
  w.int_member("Flags", cycle ? 8960 : 9088);
  w.float_fixed("Start", SECONDS(m.POSITION), 15, 18);
  if (cycle)
    w.float_fixed("Length", SECONDS(m.LENGTH), 15, 18);
  else
    w.put("<float name=\"Length\" value=\"0\"/>");
  w.member("Additional Attributes");
  w.member("tAMA");
  w.put("<string name=\"User:STR_MACharacter\" value=\"\" wide=\"true\"/>");
  w.string_member("User:STR_MADialog", m.DIALOG);
  w.end_member();
  w.end_member();
  w.string_member("Name", m.NAME);
  w.int_member("ID", m.INDEX);
  w.end_obj();
}

// One marker track: "Marker" for the marker list, "Scenes" for the scenes.
void SCHREIBESTEINBERGXMLMARKER(XmlLines& w, MARKERZEIGER list, bool scenes) {
  STATUS("write Marker tracks...");
  w.obj("MMarkerTrackEvent");
  w.put("<int name=\"Flags\" value=\"33\"/>");
  w.put("<float name=\"Start\" value=\"0\"/>");
  w.float_member("Length", WHOLE_SECONDS(PROJECTLENGTH));
  w.obj("MListNode", "Node");
  w.string_member("Name", scenes ? "Scenes" : "Marker");
  w.domain();
  w.list("Events", "obj");
  for (MARKERZEIGER m = list; m != nullptr; m = m->NEXT) {
    frame::NAME_EMPTY_MARKER(m);
    if (frame::WRITES_MARKER(m)) write_marker_event(w, *m);
  }
  w.end_list();
  w.end_obj();
  w.member("Additional Attributes");
  w.put("<int name=\"TLID\" value=\"1\"/>");
  w.int_member("Farb", scenes ? 9 : 10);
  w.end_member();
  w.obj_with_id("MTrack", "Track Device", MARKER_DEVICE_ID);
  w.put("<int name=\"Connection Type\" value=\"2\"/>");
  w.end_obj();
  w.put("<int name=\"Height\" value=\"62\"/>");
  w.end_obj();
}

void write_external_routing(XmlLines& w) {
  w.obj("External Routing", "External Routing");
  w.member("Audio");
  w.list("Bus", "list");
  w.open("<item>");
  w.put("<string name=\"Name\" value=\"OUTPUT\" wide=\"true\"/>");
  w.int_member("Bus UID", PHYSOUTPUT);
  w.put("<int name=\"Bus Type\" value=\"18\"/>");
  w.arrangement("Input Arrangement", "stereo");
  w.arrangement("Output Arrangement", "stereo");
  w.close("</item>");
  w.end_list();
  w.end_member();
  w.end_obj();
}

}  // namespace

void WRITE_NUENDO_XML(OutFile& f) {
  XML_ID_COUNTER = XML_ID_START;
  EINRUECK = 0;
  PROJECTLENGTH = PROJENDE - PROJSTART;
  XmlLines w(f);
  w.put("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  w.put(std::string("<!-- created by Quarvelintor, ") + model::WEB_ADDRESS);
  w.put(" convert source: " + COMMENT_TEXT(QUELLDATEINAME) + " -->");
  w.open("<tracklist>");
  write_setup(w);
  // The picture clips of files that serve sound clips too.
  const auto pictures = frame::PICTURE_ENTRIES(ANFANGTRACKZEIGER, SAVEDAUDIODATEIEN);
  SCHREIBESTEINBERGXMLAUDIOFILES(w, pictures);
  w.list("track", "obj");
  SCHREIBESTEINBERGXMLTRACKS(w, pictures);
  if (ANF_MARK_ZEIGER != nullptr) SCHREIBESTEINBERGXMLMARKER(w, ANF_MARK_ZEIGER, false);
  if (SAVESCENES_ && ANF_SCENE_ZEIGER != nullptr) SCHREIBESTEINBERGXMLMARKER(w, ANF_SCENE_ZEIGER, true);
  w.end_list();
  write_external_routing(w);
  w.close("</tracklist>");
}

}  // namespace nuendo
