// The Nuendo XML reader's clip pool: the pool clips, their audio clusters
// and segments, and the media files their paths name.
#include "formats/nuendo/xml_read_internal.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/registry.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace nuendo {

using namespace model;

namespace {

// The media kind a path object's DosType gives ("" leaves it to the file
// extension). Compared exactly: "WAV" is no kind.
std::string dos_kind(const std::string& dos) {
  static const char* const audio[] = {"wav", "aif", "bwf", "mxf"};
  static const char* const video[] = {"avi", "mp4", "mpg", "mov", "mxv"};
  for (const char* a : audio)
    if (dos == a) return "AUDIO";
  for (const char* v : video)
    if (dos == v) return "VIDEO";
  return "";
}

}  // namespace

// ---- clip pool and media files ------------------------------------------------------

XMLCLIPZEIGER XmlReader::new_pool_clip(int64_t clip_id) {
  XMLCLIPZEIGER c = SESSION_ARENA().make<xmlclipliste>();
  c->CLIPID = clip_id;
  if (last_pool_clip_ == nullptr) {
    // The pool may already hold records (a caller's list): append at its tail.
    last_pool_clip_ = ANFANG_XMLPAUDIOCLIPZEIGER;
    while (last_pool_clip_ != nullptr && last_pool_clip_->NEXT != nullptr) last_pool_clip_ = last_pool_clip_->NEXT;
  }
  if (last_pool_clip_ == nullptr) ANFANG_XMLPAUDIOCLIPZEIGER = c;
  else last_pool_clip_->NEXT = c;
  last_pool_clip_ = c;
  pool_clips_.emplace(clip_id, c);
  return c;
}

AUDIOZEIGER XmlReader::new_cluster_file(int64_t file_id, int64_t path_id) {
  AUDIOZEIGER a = nullptr;
  APPENDAUDIOFILE(ANFANGAUDIOFILEZEIGER, a);
  a->set_extra().NUENDOFILEID = file_id;
  a->set_extra().NUENDOPATHID = path_id;
  cluster_files_.emplace(file_id, a);
  last_cluster_file_ = a;
  return a;
}

// The document is UTF-8, so a file whose name is Latin-1 bytes is written
// as their Latin-1 reading (as the names of the session are). Such a file
// is found under the bytes it has: the path as written when that is on
// disk or the bytes give no other name, else its Latin-1 form when that is.
static std::string name_on_disk(const std::string& path) {
  if (std::all_of(path.begin(), path.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; })) return path;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return path;
  std::string bytes = UTF8_AS_1252(path);
  if (bytes != path && std::filesystem::exists(bytes, ec)) return bytes;
  return path;
}

void XmlReader::LESE_FNPATH(int64_t file_id, int64_t second_id, const char* object_kind) {
  static const Pattern name_p("<string name=\"Name\"");
  static const Pattern path_p("<string name=\"Path\"");
  static const Pattern file_type("<member name=\"FileType\"");
  static const Pattern dos_type("<string name=\"DosType\"");
  std::string name, path, kind;
  bool have_name = false, have_path = false;
  children("obj", [&](const Tag& t) {
    if (name_p.matches(t)) {
      name = t.value_of("value");
      have_name = true;
    } else if (path_p.matches(t)) {
      path = t.value_of("value");
      if (path.empty()) path = "_/";
      have_path = true;
    } else if (file_type.matches(t) && !t.self_closing()) {
      children("member", [&](const Tag& c) {
        if (!dos_type.matches(c)) return false;
        kind = dos_kind(c.value_of("value"));
        return true;
      });
    } else {
      return false;
    }
    if (have_name && have_path) {
      // The Path value carries its trailing separator.
      path += name;
      ui().status(0, "loading file: " + name);
      name.clear();
      have_name = false;
    }
    return true;
  });
  if (have_name && !have_path) path = name;  // a path object without a path
  path = name_on_disk(path);
  // The clip says the kind: an audio clip plays the sound of a ".mov" or
  // ".mp4" file as it plays a sound file's (the DosType names the file's
  // type, not what the clip takes of it).
  if (*object_kind != '\0') kind = object_kind;
  CODE = 0;
  int64_t id = file_id;
  uint8_t multichannel = 0;
  AUDIOZEIGER tail = ANFANG_DATEI_ZEIGER == nullptr ? nullptr
                     : ANFANG_DATEI_ZEIGER->LAST != nullptr ? ANFANG_DATEI_ZEIGER->LAST : ANFANG_DATEI_ZEIGER;
  AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, id, multichannel, 0, "", kind, second_id);
  // A picture file's record (numbered apart by the registry) for the
  // events of its video clip.
  if (kind == "VIDEO" && ANFANG_DATEI_ZEIGER != nullptr) {
    const AUDIOZEIGER made = ANFANG_DATEI_ZEIGER->LAST != nullptr ? ANFANG_DATEI_ZEIGER->LAST : ANFANG_DATEI_ZEIGER;
    if (made != tail) picture_files_.emplace(file_id, made);
  }
}

void XmlReader::LESE_PAUDIOCLIP(int64_t clip_id, int64_t& file_id, std::string& name, bool video) {
  static const Pattern path_object("<obj class=\"FNPath\"");
  static const Pattern path_ref("<obj name=\"Path\"");
  static const Pattern attributes("<member name=\"Additional Attributes\"");
  static const Pattern warpscale("<obj name=\"Warpscale\"");
  static const Pattern history("<list name=\"Edit History");
  static const Pattern process("<obj class=\"PAudioProcessCommand\"");
  static const Pattern cluster("<obj class=\"AudioCluster\"");
  static const Pattern video_file("<obj class=\"VideoFile\"");
  static const Pattern name_p("<string name=\"Name\"");
  static const Pattern events("<list name=\"Events\"");
  XMLCLIPZEIGER clip = new_pool_clip(clip_id);
  struct NoteVideo {
    XmlReader& r;
    XMLCLIPZEIGER clip;
    bool video;
    ~NoteVideo() {
      if (video) r.video_clips_.emplace(clip->CLIPID, clip->DATEIID);
    }
  } note{*this, clip, video};
  children("obj", [&](const Tag& t) {
    const bool content = !t.self_closing();
    if (content && path_object.matches(t)) {
      clip->DATEIID = file_id = t.number_of("ID");
      LESE_FNPATH(file_id, 0, video ? "VIDEO" : "AUDIO");
    } else if (!content && path_ref.matches(t)) {
      clip->DATEIID = file_id = t.number_of("ID");
    } else if (content && attributes.matches(t)) {
      children("member", [&](const Tag& c) {
        if (!c.self_closing() || !warpscale.matches(c)) return false;
        FEHLERSAMMELN("Loading: RealTimeStretch in audioindex" + std::to_string(clip->DATEIID));
        return true;
      });
    } else if (content && history.matches(t)) {
      children("list", [&](const Tag& c) {
        if (c.self_closing() || !process.matches(c)) return false;
        children("obj", [&](const Tag& o) {
          if (o.self_closing() || !cluster.matches(o)) return false;
          LESE_AUDIOCLUSTER(clip, false, false);
          return true;
        });
        return true;
      });
    } else if (content && cluster.matches(t)) {
      LESE_AUDIOCLUSTER(clip, true, false);
    } else if (content && video_file.matches(t)) {
      children("obj", [&](const Tag& c) {
        if (!c.self_closing() || !path_ref.matches(c)) return false;
        clip->DATEIID = file_id = c.number_of("ID");
        return true;
      });
    } else if (!content && name_p.matches(t)) {
      name = t.value_of("value");
    } else if (!content && events.matches(t)) {
      ui().ask(MsgKind::Notice, "Events in PAudioClip !!??", "");
    } else {
      return false;
    }
    return true;
  });
}

void XmlReader::LESE_AUDIOCLUSTER(XMLCLIPZEIGER clip, bool with_segments, bool own_record) {
  static const Pattern substreams("<list name=\"Substreams\"");
  static const Pattern file("<obj class=\"AudioFile\"");
  static const Pattern segment_list("<list name=\"Segments\"");
  children("obj", [&](const Tag& t) {
    if (t.self_closing()) return true;
    if (substreams.matches(t)) {
      children("list", [&](const Tag& c) {
        if (c.self_closing() || !file.matches(c)) return false;
        audio_file(c.number_of("ID"));
        return true;
      });
      return true;
    }
    if (with_segments && segment_list.matches(t)) {
      // A cluster at the top level keeps its segments in a pool record of
      // its own (clip id 0).
      segments(own_record ? new_pool_clip(0) : clip);
      return true;
    }
    return false;
  });
}

void XmlReader::audio_file(int64_t file_id) {
  static const Pattern fpath_ref("<obj name=\"FPath\"");
  static const Pattern path_object("<obj class=\"FNPath\"");
  static const Pattern archive_ref("<obj name=\"archivePath\"");
  static const Pattern frame_count("<int name=\"FrameCount\"");
  static const Pattern sample_size("<int name=\"Sample Size\"");
  static const Pattern channels("<int name=\"Channels\"");
  static const Pattern frame_size("<int name=\"Frame Size\"");
  static const Pattern rate("<float name=\"Rate\"");
  // The archive path belongs to the record last appended.
  auto archive = [&](int64_t path_id) {
    if (last_cluster_file_ == nullptr) return;
    last_cluster_file_->set_extra().NUENDOFILEID = file_id;
    last_cluster_file_->set_extra().NUENDOPATHID = path_id;
    cluster_files_.emplace(file_id, last_cluster_file_);
  };
  children("obj", [&](const Tag& t) {
    if (t.self_closing()) {
      AUDIOZEIGER a = last_cluster_file_;
      if (fpath_ref.matches(t)) new_cluster_file(file_id, t.number_of("ID"));
      else if (archive_ref.matches(t)) archive(t.number_of("ID"));
      else if (a == nullptr) return true;
      else if (frame_count.matches(t)) a->LENGTH = t.number_of("value");
      else if (sample_size.matches(t)) a->BITS = static_cast<int32_t>(t.number_of("value"));
      else if (channels.matches(t)) a->CHANNELS = static_cast<uint8_t>(t.number_of("value"));
      else if (frame_size.matches(t)) {
        if (a->BITS >= 8) a->CHANNELS = static_cast<uint8_t>(t.number_of("value") / (a->BITS / 8));
      } else if (rate.matches(t)) {
        a->RATE = static_cast<int32_t>(STRTOVAL(t.value_of("value")));
      }
      return true;
    }
    if (!path_object.matches(t)) return false;
    const int64_t path_id = t.number_of("ID");
    if (t.value_of("name") == "archivePath") archive(path_id);
    else new_cluster_file(file_id, path_id);
    LESE_FNPATH(path_id, file_id, "AUDIO");
    return true;
  });
}

void XmlReader::segments(XMLCLIPZEIGER clip) {
  static const Pattern item("<item");
  static const Pattern stream("<obj name=\"Stream\"");
  XMLSEGMENTZEIGER last = clip->SEGMENTE;
  while (last != nullptr && last->NEXT != nullptr) last = last->NEXT;
  children("list", [&](const Tag& t) {
    if (t.self_closing() || !item.matches(t) || t.element() != "item") return false;
    XMLSEGMENTZEIGER seg = nullptr;
    int position = 0;
    children("item", [&](const Tag& c) {
      if (seg == nullptr) {
        if (!c.self_closing() || !stream.matches(c)) return false;
        seg = SESSION_ARENA().make<xmlsegmentliste>();
        seg->STREAMID = c.number_of("ID");
        const auto f = cluster_files_.find(seg->STREAMID);
        seg->DATEIID = f == cluster_files_.end() ? 0 : f->second->extra().NUENDOPATHID;
        if (last == nullptr) clip->SEGMENTE = seg;
        else last->NEXT = seg;
        last = seg;
        return true;
      }
      if (!c.self_closing()) return false;
      // The values by their member names; by position where the names are
      // others (offset, length, start).
      const std::string name = c.value_of("name");
      // A segment's times are sample counts and kept within the range of
      // every position, so the clip cutting adds them without overflow.
      const int64_t v = whole_count(c.number_of("value"), "Segment");
      if (name == "Offset") seg->OFFSET = v;
      else if (name == "Length") seg->LENGTH = v;
      else if (name == "Start") seg->START = v;
      else if (position == 0) seg->OFFSET = v;
      else if (position == 1) seg->LENGTH = v;
      else if (position == 2) seg->START = v;
      ++position;
      return true;
    });
    return true;
  });
}

void XmlReader::picture_events() {
  if (video_clips_.empty()) return;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (!c->has_extra() || c->TYP == "REGION") continue;
      const auto clip = video_clips_.find(c->extra().CLIPID);
      if (clip == video_clips_.end()) continue;
      const auto file = picture_files_.find(clip->second);
      if (file == picture_files_.end()) continue;
      c->TYP = "VIDEO";
      c->DATEIID = c->ORIGDATEIID = file->second->ID;
      c->PFAD = file->second->PFAD;
      picture_clips_.emplace_back(c, file->second);
    }
}

void XmlReader::count_picture_events() {
  for (const auto& [c, f] : picture_clips_) {
    std::string path = f->PFAD;
    int64_t id = f->ID, source_offset = 0;
    uint8_t multichannel = 0;
    PROOF_RECORD(f, path, id, multichannel, source_offset, c->RECIN, c->RECOUT);
  }
}

}  // namespace nuendo
