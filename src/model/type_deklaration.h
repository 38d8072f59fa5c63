// Session records: tracks, clips, media files, markers and automation points.
//
// Every list is a chain of plain records whose first field is the next
// pointer. Two link orders exist and stay apart:
//   order A (NEXT, PREV, LAST): trackliste, audioliste, markerliste
//   order B (NEXT, LAST, PREV): eventliste, gain_liste, pan_liste, mute_liste
// LAST is meaningful only in the first record of a list, where it names the
// last record; the append routines keep it there.
//
// Records are never freed one by one: the session arena (arena.h) owns them
// and RESET_VARIABLEN releases them all at once.
//
// A large session holds a clip and a file record for almost every edit, so
// the small fields of those two sit together where they leave no padding
// hole; their order means nothing else (the session dump has its own).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/file_stamp.h"

namespace model {

struct eventliste;
struct trackliste;
struct audioliste;
struct saveliste;
struct markerliste;
struct gain_liste;
struct pan_liste;
struct mute_liste;
struct bandliste;
struct takeliste;
struct xmlclipliste;
struct xmlsegmentliste;

using EVENTZEIGER = eventliste*;
using TRACKZEIGER = trackliste*;
using AUDIOZEIGER = audioliste*;
using SAVEZEIGER = saveliste*;
using MARKERZEIGER = markerliste*;
using GAINZEIGER = gain_liste*;
using PANZEIGER = pan_liste*;
using MUTEZEIGER = mute_liste*;
using BANDZEIGER = bandliste*;
using TAKEZEIGER = takeliste*;
using XMLCLIPZEIGER = xmlclipliste*;
using XMLSEGMENTZEIGER = xmlsegmentliste*;

// The fade curve names are stored with their double quotes.
inline constexpr const char* CURVE_DEFAULT = "\"*default\"";
inline constexpr const char* CURVE_DEFAULT2 = "\"*default2\"";

// A group of fields most records leave at their defaults, held apart from
// the record and made at its first write: a large list then touches no
// memory for them. A copy of the record copies the group with it; reading
// a record without one reads the defaults.
template <class T>
class SideRecord {
 public:
  SideRecord() = default;
  SideRecord(const SideRecord& o) : p_(o.p_ != 0 ? owned(new T(*o.ptr())) : 0) {}
  SideRecord(SideRecord&& o) noexcept : p_(o.p_) { o.p_ = 0; }
  SideRecord& operator=(const SideRecord& o) {
    if (this == &o) return *this;
    if (o.p_ == 0) {
      reset();
    } else if (p_ != 0) {
      *ptr() = *o.ptr();
    } else {
      p_ = owned(new T(*o.ptr()));
    }
    return *this;
  }
  SideRecord& operator=(SideRecord&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = o.p_;
      o.p_ = 0;
    }
    return *this;
  }
  ~SideRecord() { reset(); }

  const T& get() const { return p_ != 0 ? *ptr() : defaults(); }
  T& edit() {
    if (p_ == 0) p_ = owned(new T());
    return *ptr();
  }
  // The same, a new group made in arena (model::Arena), which owns it: for
  // a reader that makes the groups of a whole list, in blocks rather than
  // one allocation each. Only for a record that lives in that arena too,
  // so that the group lasts as long as the record.
  template <class Arena>
  T& edit_in(Arena& arena) {
    if (p_ == 0) p_ = reinterpret_cast<uintptr_t>(arena.template make<T>()) | kInArena;
    return *ptr();
  }
  // A group edit() made, handed to arena, which owns it from then on: for
  // a record of that arena whose group is filled by code that does not
  // know the arena (the header readers). The group moves, its texts stay
  // where they are, and the freed place serves the next record's edit().
  template <class Arena>
  void move_into(Arena& arena) {
    if (p_ == 0 || (p_ & kInArena) != 0) return;
    T* heap = ptr();
    T* kept = arena.template make<T>(std::move(*heap));
    p_ = reinterpret_cast<uintptr_t>(kept) | kInArena;
    delete heap;
  }
  bool made() const { return p_ != 0; }

 private:
  static const T& defaults() {
    static const T d{};
    return d;
  }
  // The group's address; its lowest bit set when an arena owns it.
  static constexpr uintptr_t kInArena = 1;
  static_assert(alignof(T) > 1);
  static uintptr_t owned(T* p) { return reinterpret_cast<uintptr_t>(p); }
  T* ptr() const { return reinterpret_cast<T*>(p_ & ~kInArena); }
  void reset() {
    if (p_ != 0 && (p_ & kInArena) == 0) delete ptr();
    p_ = 0;
  }
  uintptr_t p_ = 0;
};

// The Pro Tools and Nuendo fields of a clip, and the few others an edit
// list leaves at their defaults: the ids of the clip, its fades, its curve
// and its event, the crossfade partner, the marker kind of a region, the
// source before a reconform, the stacking priority and the PTX clip mode.
// A clip read from an edit list carries none of them, so eventliste holds
// them in a side record.
struct clip_extra {
  std::string XFADEPARTNER;
  std::string LWTYP;
  std::string ORIGSOURCE;
  int64_t FADEINID = 0;
  int64_t FADEOUTID = 0;
  int64_t EVENTID = -1;
  int64_t CLIPID = 0;
  int64_t CURVEID = 0;
  int32_t ENVANCHOR = 0;
  int32_t PRIORITY = 1;
  int32_t PTXMODE = 3;
};

// The name of the volume a clip's media lies on. Only the OpenTL reader
// (for every clip of its list) and the track split set it; it has a side
// record of its own so that an OpenTL clip makes no clip_extra.
struct clip_volume {
  std::string LWNAME;
};

// One clip of a track; also a region, a fade, a clip-gain envelope, a Pro
// Tools clip definition and a cleared edit. Defaults are those of NEWCLIP;
// the rarely set fields and the volume name in side records (clip_extra,
// clip_volume).
struct eventliste {
  // Held by the ten thousand in a large session: the arena keeps them in
  // huge-page blocks.
  static constexpr bool kManyRecords = true;
  EVENTZEIGER NEXT = nullptr;
  EVENTZEIGER LAST = nullptr;
  EVENTZEIGER PREV = nullptr;
  int64_t DATEIID = -1;
  int64_t ORIGDATEIID = -1;
  int32_t CLIPINDEX = -1;
  uint8_t MULTICHANNEL = 0;
  uint8_t USED = 1;
  uint8_t PHASEINVERT = 0;
  uint8_t PARTFLAG = 0;
  int8_t CHANNEL = 0;
  std::string NAME;
  std::string ORIGNAME;
  std::string FADEINKURVE = CURVE_DEFAULT;
  std::string FADEOUTKURVE = CURVE_DEFAULT;
  std::string GAIN = "0";
  int32_t ENVELOPEID = -1;
  int32_t ENVELOPEANZAHL = 0;
  GAINZEIGER ENVELOPE = nullptr;
  std::string MUTE = "0";
  std::string LOCK = "0";
  int32_t FADEIN = 0;
  int32_t FADEOUT = 0;
  int32_t FADEINSTAERKE = 0;
  int32_t FADEOUTSTAERKE = 0;
  int64_t PLAYIN = 0;
  int64_t PLAYOUT = 0;
  int64_t RECIN = 0;
  int64_t RECOUT = 0;
  std::string TYP = "AUDIO";
  std::string PFAD;
  int64_t PARTOFFSET = 0;

  // The rarely set fields (clip_extra): extra() reads them (the defaults
  // when the clip has none), set_extra() makes the side record for a write.
  const clip_extra& extra() const { return EXTRA.get(); }
  clip_extra& set_extra() { return EXTRA.edit(); }
  // set_extra() with the side record made in arena (the clip's own).
  template <class Arena>
  clip_extra& set_extra_in(Arena& arena) {
    return EXTRA.edit_in(arena);
  }
  bool has_extra() const { return EXTRA.made(); }
  SideRecord<clip_extra> EXTRA;

  // The volume name (clip_volume): volume() reads it (empty when the clip
  // has none), set_volume() makes the side record for a write.
  const clip_volume& volume() const { return VOLUME.get(); }
  clip_volume& set_volume() { return VOLUME.edit(); }
  bool has_volume() const { return VOLUME.made(); }
  SideRecord<clip_volume> VOLUME;
};

// One track; also a PTX playlist and a PTX bus. INDEX and POSITION are set
// from TRACKANZAHL by the list routines.
struct trackliste {
  // In huge-page blocks like clips and files: a Pro Tools session lists
  // its playlists and buses as tracks, by the thousand.
  static constexpr bool kManyRecords = true;
  TRACKZEIGER NEXT = nullptr;
  TRACKZEIGER PREV = nullptr;
  TRACKZEIGER LAST = nullptr;
  uint8_t CHANNELINDEX = 0;
  // On the tracks a Pro Tools multichannel track loads for its further
  // channels (behind its head track, which has CHANNELINDEX = channels - 1):
  // the channel of the head's files the track plays, 2 and up. 0 on every
  // track of its own.
  uint8_t CHANNELOFHEAD = 0;
  // On a track an AES31 list plays as a further channel of an entry on the
  // track before it (an entry "1~6" on "2~7" plays list tracks 3 to 7 too):
  // which channel of that entry's range, 2 and up. 0 on every other track.
  // The AES31 writer writes such a track into its head's range again, so a
  // list goes out on the tracks it came in on.
  uint8_t ADLCHANNEL = 0;
  // On a track a save's split inserts behind a track for a further channel
  // of its split files: which channel, 2 and up (the AES31 writer puts its
  // clips on the list track that held that channel). 0 on every other track.
  uint8_t SPLITCHANNEL = 0;
  std::string TYP;
  int32_t INPUT = 0;
  int32_t OUTPUT = 0;
  int32_t OUTID = 0;
  int32_t INID = 0;
  int64_t PTXTRACKID = 0;
  EVENTZEIGER CLIPLISTE = nullptr;
  GAINZEIGER GAINLISTE = nullptr;
  MUTEZEIGER MUTELISTE = nullptr;
  PANZEIGER PANLISTE = nullptr;
  PANZEIGER PANLISTE2 = nullptr;
  PANZEIGER PANLISTE3 = nullptr;
  PANZEIGER PANLISTE4 = nullptr;
  int64_t VOLPOINTS = 0;
  int32_t INDEX = 0;
  int32_t POSITION = 0;
  int32_t OUTNUMMER = 0;
  std::string NAME;
  std::string LWNAME;
  std::string TRACKDATEI;
  std::string FORMAT;
  int32_t PLAYLISTCLIPS = 0;
  uint8_t STEREOSPLIT = 0;
  uint8_t SELECTED = 1;
  int64_t CMXPOS = 0;
  int64_t CMXEND = 0;
  uint8_t MUTE = 0;
  uint8_t INACTIVE = 0;
  uint8_t SOLO = 0;
  int64_t TRACKTAG = 0;
  std::string OUTFORMAT;
};

// The broadcast-wave, iXML and recorder metadata of a media file, and the
// names a reconform gives it. Most files of a large list carry none (an
// edit list's files are often not on this machine), so audioliste holds
// them in a side record.
struct audio_meta {
  // One for every file of a large session that carries metadata: the
  // session's own are moved to its arena's huge-page blocks.
  static constexpr bool kManyRecords = true;
  std::string UBITS;
  std::string SCENE;
  std::string TAKE;
  std::string TAPE;
  std::string SPEED;
  std::string TAG;
  std::string NOTE;
  std::string TRACKNAMES;  // channel names, each followed by "~"
  std::string ORIGINATOR;
  std::string ORIGINATORREF;
  std::string BWFDATE;
  std::string BWFTIME;
  std::string AESTAPE;
  std::string ORIGTRACK;
  std::string ORIGTAKE;
  std::string TAKEID;
  std::string DESCRIPTOR;
  std::string IXMLREFERENCE;
  uint64_t UMID1 = 0;
  uint64_t UMID2 = 0;
  bool operator==(const audio_meta&) const = default;
};

// The ids a media file gets from a Nuendo document or a Pro Tools session
// and from the channel tools: the document's file id and the ids of its
// file and path objects, the partner of a channel file, the combined file
// made for its split group and the next channel file of that group. A file
// of an edit list carries none of them, and audio_meta is made for every
// file with broadcast-wave metadata, so they have a side record of their
// own.
struct audio_extra {
  std::string NUENDOID;
  int64_t NUENDOPATHID = 0;
  int64_t NUENDOFILEID = 0;
  int64_t PARTNERID = 0;
  int64_t COMBINEDID = 0;     // id of the combined file made for its split group
  int64_t NEXTCHANNELID = 0;  // id of the next channel file of its split group
  bool operator==(const audio_extra&) const = default;
};

// The volume a media file lies on: its id, file-system type and name, as
// the table of mounted volumes gives them for the drive letter of its path.
// Only a file on a volume of that table has them (a file of an edit list
// is seldom on this machine), so audioliste holds them in a side record.
struct audio_volume {
  std::string LWID;
  std::string LWTYP;
  std::string LWNAME;
  bool operator==(const audio_volume&) const = default;
};

// One media file (audio or video) with its header data; its volume, its
// metadata and its ids from the sessions and channel tools in side records
// (audio_volume, audio_meta, audio_extra). NEWAUDIOFILE leaves every field
// 0 or empty.
struct audioliste {
  // Held by the ten thousand in a large session: the arena keeps them in
  // huge-page blocks.
  static constexpr bool kManyRecords = true;
  AUDIOZEIGER NEXT = nullptr;
  AUDIOZEIGER PREV = nullptr;
  AUDIOZEIGER LAST = nullptr;
  std::string PFAD;
  std::string ORIGPFAD;
  int64_t ID = 0;
  int64_t ORIGID = 0;
  int64_t FILESIZE = 0;
  // Which file the load measured and how it stood (see FileStamp): its
  // device and inode, its size in bytes and the time of its last write. A
  // step that reads the file takes it only as it stood then; all 0 for a
  // file that was not measured on a drive.
  FileStamp STAMP;
  uint8_t OFFLINE = 0;
  uint8_t MULTICHANNEL = 0;
  uint8_t CHANNELS = 0;
  uint8_t USED = 0;
  uint8_t HASIXML = 0;
  uint8_t FORMAT = 0;  // 1 WAV/BWF/RF64, 2 AIFF/AIFC, 3 MXF, 9 other
  int32_t RATE = 0;
  // The form of a WAV file's samples: its fmt tag (1 PCM, 3 IEEE float,
  // 85 MPEG layer 3, 17 IMA ADPCM, ...), for the extensible form the tag
  // its sub-format names.
  int32_t FORMATTAG = 0;
  int32_t BITS = 0;
  int32_t REFCOUNT = 0;
  int64_t LENGTH = 0;
  int64_t SOURCEOFFSET = 0;
  int64_t TIMESTAMP = 0;
  int64_t MINRECIN = 0;
  int64_t MAXRECOUT = 0;
  int64_t DATAOFFSET = 0;
  std::string TYP;

  // The volume fields (audio_volume): volume() reads them (empty when the
  // file has none), set_volume() makes the side record for a write.
  const audio_volume& volume() const { return VOLUME.get(); }
  audio_volume& set_volume() { return VOLUME.edit(); }
  bool has_volume() const { return VOLUME.made(); }
  SideRecord<audio_volume> VOLUME;

  // The metadata fields (audio_meta): meta() reads them (the defaults when
  // the file has none), set_meta() makes the side record for a write.
  const audio_meta& meta() const { return META.get(); }
  audio_meta& set_meta() { return META.edit(); }
  bool has_meta() const { return META.made(); }
  SideRecord<audio_meta> META;

  // The ids of the Nuendo and Pro Tools readers and of the channel tools
  // (audio_extra): extra() reads them (0 when the file has none),
  // set_extra() makes the side record for a write.
  const audio_extra& extra() const { return EXTRA.get(); }
  audio_extra& set_extra() { return EXTRA.edit(); }
  bool has_extra() const { return EXTRA.made(); }
  SideRecord<audio_extra> EXTRA;
};

// One file of a save list: the media file an output refers to, numbered
// by the save. It refers to the loaded record of the file (FILE) and holds
// only what the save gives it or its steps and writers change: the save
// id, the path the output names, the kind of clips it serves, its use,
// and the header fields, ids and counts a split, a conversion, a copy, the
// channel tracks or a writer write. The rest is read through FILE, which
// the save never changes. A file a step makes (a split's further channel)
// has a file record of the save's own behind FILE (ANF_SAVE_DATEI_ZEIGER).
//
// The save's file has no take, reference or session ids of the loaded
// file (ORIGTAKE, TAKEID, IXMLREFERENCE, UMID, PARTNERID, COMBINEDID,
// NEXTCHANNELID, NUENDOFILEID): meta() and extra() read them cleared. A
// loaded file that has any of them gives the record a cleared copy of its
// side record; so does the first set_meta() / set_extra().
struct saveliste {
  static constexpr bool kManyRecords = true;
  SAVEZEIGER NEXT = nullptr;
  SAVEZEIGER PREV = nullptr;
  SAVEZEIGER LAST = nullptr;
  AUDIOZEIGER FILE = nullptr;
  std::string PFAD;
  int64_t ID = 0;
  int64_t ORIGID = 0;
  int64_t FILESIZE = 0;
  FileStamp STAMP;
  int64_t LENGTH = 0;
  int64_t DATAOFFSET = 0;
  int32_t RATE = 0;
  int32_t FORMATTAG = 0;
  int32_t BITS = 0;
  int32_t REFCOUNT = 0;
  uint8_t MULTICHANNEL = 0;
  uint8_t CHANNELS = 0;
  uint8_t USED = 0;
  uint8_t FORMAT = 0;
  std::string TYP;

  // Read through the loaded record.
  const std::string& ORIGPFAD() const;
  uint8_t OFFLINE() const;
  uint8_t HASIXML() const;
  int64_t SOURCEOFFSET() const;
  int64_t TIMESTAMP() const;
  int64_t MINRECIN() const;
  int64_t MAXRECOUT() const;

  const audio_volume& volume() const;
  audio_volume& set_volume();
  bool has_volume() const;
  const audio_meta& meta() const;
  audio_meta& set_meta();
  bool has_meta() const;
  const audio_extra& extra() const;
  audio_extra& set_extra();
  bool has_extra() const;

  // The record as a whole file record: the loaded record with the fields
  // this record holds (a step's working copy; nothing refers to it).
  audioliste as_file() const;
  // Takes back the fields a step may have written into a working copy.
  void take_step_fields(const audioliste& worked);
  // Refers to the file record f and takes its fields that this record
  // holds; NEXT, PREV, LAST, ID, PFAD, TYP and USED stay. With clear_ids
  // (a loaded file) the record reads the ids named above cleared.
  void refer_to(AUDIOZEIGER f, bool clear_ids);

  SideRecord<audio_volume> OWN_VOLUME;
  SideRecord<audio_meta> OWN_META;
  SideRecord<audio_extra> OWN_EXTRA;
};

// One pool clip of a Nuendo XML track archive: the clip object's id, the id
// of its path object (its media file's id) and the segments that cut the
// clip out of the files of its cluster. Appended at the tail, in document
// order.
struct xmlclipliste {
  XMLCLIPZEIGER NEXT = nullptr;
  int64_t CLIPID = 0;
  int64_t DATEIID = 0;
  XMLSEGMENTZEIGER SEGMENTE = nullptr;
};

// One segment of a pool clip: the audio file object it plays (STREAMID),
// that file's path id (0 when the file object was not read before it), and
// its offset, length and start in samples.
struct xmlsegmentliste {
  XMLSEGMENTZEIGER NEXT = nullptr;
  int64_t STREAMID = 0;
  int64_t DATEIID = 0;
  int64_t OFFSET = 0;
  int64_t START = 0;
  int64_t LENGTH = 0;
};

// One marker, cycle marker or scene; also one entry of the message list
// (only NEXT and NAME are set there). POSITION is 64 bits wide in this
// program: a marker past 24:51:18 at 48 kHz stays where it is.
struct markerliste {
  MARKERZEIGER NEXT = nullptr;
  MARKERZEIGER PREV = nullptr;
  MARKERZEIGER LAST = nullptr;
  int64_t POSITION = 0;
  int64_t LENGTH = 0;
  std::string NAME;
  std::string COMMENT;
  std::string DIALOG;
  std::string SCENE;
  std::string TYP;
  std::string ISRC;
  int32_t INDEX = 0;
  int32_t MARKERID = 0;
  uint8_t IMPORTED = 0;
};

// Volume point (also a clip-gain envelope point).
struct gain_liste {
  GAINZEIGER NEXT = nullptr;
  GAINZEIGER LAST = nullptr;
  GAINZEIGER PREV = nullptr;
  int64_t AUTOID = 0;
  int64_t POSITION = 0;
  std::string VALUE = "0";  // level in dB
  int32_t FLOATVALUE = 0;   // the same level as the raw bits of an IEEE single
};

struct mute_liste {
  MUTEZEIGER NEXT = nullptr;
  MUTEZEIGER LAST = nullptr;
  MUTEZEIGER PREV = nullptr;
  int64_t AUTOID = 0;
  int64_t POSITION = 0;
  std::string VALUE = "0";  // "0" or "1"
};

struct pan_liste {
  PANZEIGER NEXT = nullptr;
  PANZEIGER LAST = nullptr;
  PANZEIGER PREV = nullptr;
  int64_t AUTOID = 0;
  int64_t POSITION = 0;
  int16_t PANVALUE = 0;
  std::string VALUE = "0";  // pan in percent
};

// A take of a tape found by the reconform tool.
struct takeliste {
  TAKEZEIGER NEXT = nullptr;
  std::string NAME;
  int32_t TRACKS = 0;
  int64_t RECIN = 0;
  int64_t RECOUT = 0;
  AUDIOZEIGER FILES = nullptr;  // chained through audioliste.NEXT
};

// A tape of the reconform tool, singly linked in the order found.
struct bandliste {
  BANDZEIGER NEXT = nullptr;
  TAKEZEIGER TAKES = nullptr;
  int64_t DATEIID = 0;    // the file id of the clips the tape stands for
  int64_t BANDINDEX = 0;  // running number, 1 for the first tape built
  int32_t FOUNDFILES = 0;
  int32_t RIGHTTAKES = 0;
  int32_t MISSINGTAKES = 0;
  int32_t MAXTRACKS = 0;
  std::string FOUNDPATH;
  int64_t TIMESTAMP = 0;
  int64_t MININ = 0;
  int64_t MAXOUT = 0;
  std::string DATEINAME;
  std::string TAPE;  // the source file's tape name, without folder
  std::string TAG;   // the source file's tag text, without folder
};

}  // namespace model
