// What the PTX reader's and writer's families share inside the library:
// the state of one load, the family readers the walk calls, and the family
// writers the frame of SAVE_PTX calls in chunk order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/frame/writer_conventions.h"
#include "formats/protools/ptx_container.h"
#include "formats/protools/ptx_tracks.h"
#include "model/byte_cursor.h"
#include "model/type_deklaration.h"

namespace protools {

// ---- one load --------------------------------------------------------------------

// The clip lists whose entries the playlists place by number.
enum class PtxList { AudioClips, Regions, VideoClips };

class PtxLoad {
 public:
  explicit PtxLoad(std::string_view plain);

  model::ByteCursor img;  // the whole unscrambled file

  // The header chunk's fooder offset (0 when the header chunk is missing).
  uint32_t fooder_offset = 0;
  // Top-level chunks walked before the current one.
  int32_t chunks_walked = 0;
  bool fooder_met = false;
  // Where the current top-level chunk's mark stands.
  uint64_t chunk_pos = 0;

  // Left by the track configuration for the session info.
  bool interleaved = false;
  // The channel format of the last track or bus configured (log lines).
  std::string channel_format;

  // The project offset waits for both the session info (rate) and the
  // frame-rate chunk (frames), in either order.
  bool rate_read = false;
  bool frames_read = false;
  uint32_t offset_frames = 0;
  void convert_offset();

  // The channel of the last audio or video clip entry read (a region entry
  // has none and takes this one's).
  int32_t last_channel = 0;
  // An audio file list that names files was read: a clip entry's file
  // number is checked against the files it gave.
  bool audio_files_listed = false;
  // The entries of each clip list that could not be read (told by the
  // list): their numbers, rising, and those from lost_from up to lost_to
  // that the list's count names beyond what it held.
  struct UnreadEntries {
    std::vector<uint32_t> numbers;
    // Audio clips whose file number names no file of the file list.
    std::vector<uint32_t> no_file;
    uint64_t lost_from = 0, lost_to = 0;
    bool has(uint32_t number) const;
  };
  UnreadEntries unread[3];
  // "Audio Clips", "Regions", "Video Clips"
  static const char* list_label(PtxList list);
  // A clip that a playlist places at position by the number of an entry of
  // list that no definition answers: told ("Loading: " + playlist + ": the
  // clip at ... plays entry N of the ..., which cannot be read; it is left
  // out", or "which names no file of the file list", or for a number past
  // what the list holds "which the list does not hold").
  void tell_unread(PtxList list, uint32_t number, const std::string& playlist, int64_t position);
  // In a session this program wrote, the entries the playlists placed
  // (list and number), each with the playlist and time of its clip.
  // By list (0 the audio clips, 1 the regions) and entry number; a
  // playlist of none where the entry is not placed yet. A table, not a
  // map: a large session places its hundreds of thousands of entries in
  // 16 bytes each.
  std::vector<std::pair<model::TRACKZEIGER, int64_t>> placed_entries[2];
  // Playlist records whose clip list a track took, with that track: a
  // playlist played again gives a copy of the list the track holds now.
  std::unordered_map<model::TRACKZEIGER, model::TRACKZEIGER> given_playlists;
  // Playlists that place clips at tick-based (musical) positions, and the
  // tracks already told of it (one message per track).
  std::set<model::TRACKZEIGER> tick_playlists;
  std::set<std::string> ticks_told;
  // "This track is based on ticks: " + the track's name, once per name,
  // when the playlist holds tick-based positions.
  void tell_ticks(model::TRACKZEIGER playlist, const std::string& track_name);
  // Frames to samples at the session's rates; false while a rate is still
  // 0 (the message is collected once per load).
  bool frames_to_samples(uint64_t frames, int64_t& samples);
  bool video_rate_told = false;
  // The payload of the last region group clip-source chunk 0x2428 (read
  // again by the region names chunk), and whether groups were expanded.
  bool has_region_source = false;
  model::ByteCursor region_source;
  bool groups_expanded = false;

  // A structural message box: shown once per load; repeats are collected
  // with the chunk's position. said, when given, follows text in the box
  // and tells the user what of the session it concerns.
  void box(const std::string& text, const std::string& said = std::string());
  // A line of the session log (and the log window).
  void log(const std::string& line);
  // Whether the UI port keeps the log lines (fixed for the load): the
  // readers build their lines of each clip, file and fade only then, since
  // a large session writes hundreds of thousands of them.
  const bool logs;
  // The last line logged (the fooder check appends its verdicts to it).
  std::string last_line;

 private:
  std::set<std::string> shown_;
};

// ---- chunks that lie back to back ---------------------------------------------

// The entries of a clip list, the elements of a playlist, the playlists of
// a playlist chunk and the entries of the active playlists lie one after
// another up to the end of what holds them. Each is found by its form: its
// head ('Z', a type of the run, a size that ends inside), or, where the
// head is damaged, the sub-chunk that opens every item of the run nine
// bytes after its start (inner). Positions are those of the cursor.
class PtxRun {
 public:
  using Kind = bool (*)(uint16_t);
  PtxRun(const model::ByteCursor& c, uint64_t end, Kind item, Kind inner = nullptr)
      : d_(c.data()), end_(std::min<uint64_t>(end, c.size())), item_(item), inner_(inner) {}

  uint64_t end() const { return end_; }
  // Whether a chunk of kind begins at p and its size ends inside the run.
  bool chunk_at(uint64_t p, Kind kind) const;
  // Whether an item begins at p: its head, or its inner sub-chunk. In a
  // run without inner sub-chunks a head whose size is damaged is an item
  // all the same: its mark and type are there.
  bool item_at(uint64_t p) const {
    return chunk_at(p, item_) || (inner_ != nullptr ? chunk_at(p + 9, inner_) : head_at(p));
  }
  // Where the size of a chunk at p says it ends (may lie past the run).
  uint64_t declared_end(uint64_t p) const;
  // The first place after `after` where an item begins; end() when none.
  uint64_t next_item_at(uint64_t after) const;

  // Where one item lies: from at to end, whether its size ends where the
  // next item begins (found, or framed) or within tail bytes of the run's
  // end (confirmed),
  // whether no item follows it (last), and whether its size ends inside
  // the run (sized). An item whose size is confirmed ends there; one whose
  // size is not ends where the next item begins, the last one where its
  // size says when that lies inside. The next item is looked for at next.
  struct Span {
    uint64_t at = 0, end = 0, next = 0;
    bool head = false, confirmed = false, last = false, sized = false;
  };
  // The item at p, which item_at or framed found. With last_ends_run the
  // last item, where its size is not confirmed, ends where the run does
  // (its tail bytes aside): what holds the run gives its end.
  Span span_at(uint64_t p, uint64_t tail = 0, bool last_ends_run = false) const;
  // Whether an item whose head is damaged and that has no inner sub-chunk
  // lies at p all the same: its size ends where the next item begins or at
  // the run's end (within tail bytes).
  bool framed(uint64_t p, uint64_t tail = 0) const;

  // Each item from `from` on in order, the last ending with the run
  // (span_at): found(span), which returns false to stop; and gap(at) where
  // bytes stand that hold no item, up to the next item found.
  template <class Found, class Gap>
  void each(uint64_t from, uint64_t tail, Found&& found, Gap&& gap) const {
    for (uint64_t p = from; p + 9 <= end_;) {
      if (!item_at(p) && !framed(p, tail)) {
        gap(p);
        p = next_item_at(p);
        continue;
      }
      const Span s = span_at(p, tail, true);
      p = s.next;
      if (!found(s)) return;
    }
  }

 private:
  bool ends_run(uint64_t at, uint64_t tail) const { return at <= end_ && at + tail >= end_; }
  bool head_at(uint64_t p) const;
  const uint8_t* d_;
  uint64_t end_;
  Kind item_, inner_;
};

// ---- playlist elements, shared by the playlists and the region groups ---------

// A position of musical time: bit 62 set, 10^12 + ticks below it (a
// playlist element of a tick-based track, a marker of such a session).
inline bool TICK_BASED(uint64_t position) { return (position >> 62 & 1) != 0; }

struct PtxPlacement {
  uint8_t mute = 0, lock = 0, mode = 0;
  uint32_t number = 0, region = 0;
  // As stored: a playlist places by its low 32 bits (samples), a region
  // group by all 64. Bit 62 of an audio element marks a position of a
  // tick-based track (10^12 + ticks below it).
  uint64_t position = 0;
  bool ticks = false;
};

// One element (0x1050, or 0x1051 of a video playlist) at the cursor: its
// placement and, for an audio element, its kind byte. False when it holds
// no placement ("SUB2 wo bin ich?" / "SUB3 wo bin ich?" for missing marks).
bool READ_ELEMENT(PtxLoad& l, model::ByteCursor& pb, bool audio, PtxPlacement& r, uint8_t& kind);

// A placed clip's kind and file: a region plays no file; an audio clip's
// DATEIID (the file number) becomes the file's id, and the media registry
// gives its path and multichannel flag (also owner's STEREOSPLIT while 0).
void PLACE_FILE(model::EVENTZEIGER c, bool region, const std::string& kind, model::TRACKZEIGER owner);

// A fade-out or crossfade element gives its fade-out to the clip before
// it (HARDCUTS or FADEOUTS counts it).
void GIVE_FADE_OUT(model::EVENTZEIGER p, model::EVENTZEIGER fade);

// Whether the byte under the cursor starts another chunk.
inline bool NEXT_IS_CHUNK(const model::ByteCursor& c) {
  return c.ok() && !c.at_end() && c.data()[c.pos()] == 'Z';
}

// The first record of a list for each value of a field, as a walk from
// the head would find it. Built in one or two allocations, not one per
// record: the definition lists of a large session hold hundreds of
// thousands. The readers number their definitions from 0, so the values
// are mostly a dense run and index a table directly; any other values are
// found in a sorted copy.
template <class Key>
class PtxFirstBy {
 public:
  template <class Field>
  PtxFirstBy(model::EVENTZEIGER head, Field field) {
    std::size_t n = 0;
    Key lo = 0, hi = 0;
    for (model::EVENTZEIGER e = head; e != nullptr; e = e->NEXT, ++n) {
      const Key k = static_cast<Key>(e->*field);
      if (n == 0 || k < lo) lo = k;
      if (n == 0 || k > hi) hi = k;
    }
    if (n == 0) return;
    if (lo >= 0 && static_cast<uint64_t>(hi) < 2 * static_cast<uint64_t>(n) + 64) {
      direct_.assign(static_cast<std::size_t>(hi) + 1, nullptr);
      for (model::EVENTZEIGER e = head; e != nullptr; e = e->NEXT) {
        model::EVENTZEIGER& slot = direct_[static_cast<std::size_t>(static_cast<Key>(e->*field))];
        if (slot == nullptr) slot = e;
      }
      return;
    }
    sorted_.reserve(n);
    for (model::EVENTZEIGER e = head; e != nullptr; e = e->NEXT)
      sorted_.emplace_back(static_cast<Key>(e->*field), e);
    // Stable: of equal values the one first in the list comes first.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  model::EVENTZEIGER find(Key k) const {
    if (!direct_.empty())
      return k >= 0 && static_cast<uint64_t>(k) < direct_.size() ? direct_[static_cast<std::size_t>(k)] : nullptr;
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), k,
                                     [](const auto& a, Key v) { return a.first < v; });
    return it != sorted_.end() && it->first == k ? it->second : nullptr;
  }

 private:
  std::vector<model::EVENTZEIGER> direct_;
  std::vector<std::pair<Key, model::EVENTZEIGER>> sorted_;
};

// ---- family readers: each gets the payload after the content type, bounded
// by its top-level chunk --------------------------------------------------

// The product this program's sessions name in their version chunk, at the
// start of EDL_VERSION after a load.
inline constexpr const char* kOwnProduct = "Quarvelintor v";

void READ_VERSION(PtxLoad& l, model::ByteCursor& c);        // 0x0003
void READ_INFO(PtxLoad& l, model::ByteCursor& c);           // 0x2067
void READ_TRACK_CONFIG(PtxLoad& l, model::ByteCursor& c);   // 0x2519
void READ_SESSION_INFO(PtxLoad& l, model::ByteCursor& c);   // 0x1028
void READ_FRAME_RATE(PtxLoad& l, model::ByteCursor& c);     // 0x204d
void READ_USED_DISKS(PtxLoad& l, model::ByteCursor& c);     // 0x0f3d
void READ_FILE_LIST(PtxLoad& l, model::ByteCursor& c, uint16_t type);  // 0x1004, 0x1006, 0x2096
void READ_CLIP_GAINS(PtxLoad& l, model::ByteCursor& c);     // 0x2637
void READ_CLIP_LIST(PtxLoad& l, model::ByteCursor& c, uint16_t type);  // 0x262a, 0x262c, 0x262e, 0x100b
void READ_FADES(PtxLoad& l, model::ByteCursor& c);          // 0x2630
void READ_PLAYLISTS(PtxLoad& l, model::ByteCursor& c, uint16_t type);  // 0x1054, 0x1055
void READ_ACTIVE_PLAYLISTS(PtxLoad& l, model::ByteCursor& c);          // 0x1015
void READ_REGION_SOURCE(PtxLoad& l, model::ByteCursor& c);  // 0x2428
void READ_REGION_NAMES(PtxLoad& l, model::ByteCursor& c);   // 0x2424
void READ_REGION_MAPPING(PtxLoad& l, model::ByteCursor& c); // 0x2426
void READ_MARKERS(PtxLoad& l, model::ByteCursor& c);        // 0x2030
// The bytes of a marker's name that a marker record holds (the writer
// keeps the first ones of a longer name, never cutting a character).
inline constexpr std::size_t PTX_MARKER_NAME_BYTES = 31;
void READ_OUTPUTS(PtxLoad& l, model::ByteCursor& c);        // 0x2603
void READ_INPUTS(PtxLoad& l, model::ByteCursor& c);         // 0x1022
void READ_AUTOMATION(PtxLoad& l, model::ByteCursor& c);     // 0x2624

// ---- family writers, in chunk order ------------------------------------------------

// Where an audio clip's entries go: the playlist (channel of its track) of
// the first, how many follow in channel order, and the channel of its file
// the first plays.
struct PtxPlacedClip {
  int32_t first_playlist = 0;
  int32_t entries = 1;
  int32_t first_channel = 0;
};

// Per save: the count of file entries written (the audio file list).
struct PtxSave {
  PtxSave() = default;
  // The file of a save: the passes take the written tracks from its value
  // (the clips as the save plays them, their crossfades and records) and
  // every record from its one file index.
  explicit PtxSave(const frame::TracksAsWritten& as_written) : as_written_(&as_written) {}

  PtxImage img;
  int32_t file_entries = 0;
  // Entries written to the region list 0x262c.
  uint32_t regions = 0;
  // The region clip of each entry of that list, by entry number (one per
  // channel of its track): the region names 0x2424 name the entries by
  // number with their clip's name. Pointers to the written tracks' clips,
  // not copies: a save of tens of thousands of markers as regions would
  // otherwise hold a clip record per entry.
  std::vector<model::EVENTZEIGER> region_entries;
  // Per written track group, the playlists 0x1054 holds for it (0x1015
  // names as many channels).
  std::vector<uint32_t> group_playlists;
  // The number of each audio file of the save list (by its save id) in the
  // audio file list 0x1004: a clip names its file by that number (in the
  // audio clip list, which empties the table once it is written). A table
  // sorted by id, not a hash map: a list of tens of thousands of files
  // takes 16 bytes each. Of an id listed twice the last number counts.
  std::vector<std::pair<int64_t, uint32_t>> audio_numbers;
  void audio_numbers_done();
  std::optional<uint32_t> audio_number(int64_t id) const;
  // The audio clips written to 0x262a, per track in the order of its
  // list, with the channel entries each has there; once that list is
  // written, the playlists place only these, each on the playlists of its
  // entries.
  using ListedClips = std::vector<std::pair<model::EVENTZEIGER, PtxPlacedClip>>;
  std::unordered_map<const model::trackliste*, ListedClips> clip_entries;
  bool clip_list_written = false;
  // The written tracks in their groups (WRITTEN_TRACK_GROUPS), found at
  // the first family that walks them: what they depend on stays as it is
  // while the file is written.
  const std::vector<TrackGroup>& groups() {
    if (!groups_) groups_ = WRITTEN_TRACK_GROUPS(media());
    return *groups_;
  }
  // The numbers the fade list (WRITE_FADES) gave a clip's fade-in and
  // fade-out, which its playlist elements name. Kept here, not in the
  // clip's record: a side record per clip for two numbers would be the
  // largest part of what a save of tens of thousands of clips holds. A
  // clip the fade list numbered nothing of has the numbers its record
  // holds (FADEINID, FADEOUTID).
  void set_fade_in_id(const model::eventliste* c, uint32_t id);
  void set_fade_out_id(const model::eventliste* c, uint32_t id);
  // Once the fade list is written: the numbers sorted for the lookups.
  void fade_ids_done();
  int64_t fade_in_id(const model::eventliste* c) const;
  int64_t fade_out_id(const model::eventliste* c) const;
  // The save's file index; a family written on its own (no save) builds
  // one at its first use.
  const frame::SaveMedia& media();
  // A written track's clips as the save plays them. A track the save's
  // value does not hold (a family written on its own, a track of a group
  // the save does not select) as its list stands, taken once.
  const frame::WrittenTrack& written(model::TRACKZEIGER t);

 private:
  std::optional<std::vector<TrackGroup>> groups_;
  const frame::TracksAsWritten* as_written_ = nullptr;
  std::shared_ptr<const frame::SaveMedia> own_media_;
  std::unordered_map<const model::trackliste*, frame::WrittenTrack> as_listed_;
  // Per clip numbered, in the fade list's order until fade_ids_done(),
  // then by clip, one entry each.
  struct FadeIds {
    const model::eventliste* clip;
    uint32_t in, out;
    bool has_in, has_out;
  };
  std::vector<FadeIds> fade_ids_;
  const FadeIds* fade_ids_of(const model::eventliste* c) const;
};

void WRITE_VERSION(PtxSave& s);         // 0x0003
void WRITE_INFO(PtxSave& s);            // 0x2067
void WRITE_TRACK_CONFIG(PtxSave& s);    // uniqueness, 0x2519
void WRITE_SESSION_INFO(PtxSave& s);    // 0x1028, 0x2026, 0x2032
void WRITE_USED_DISKS(PtxSave& s);      // 0x0f3d
void WRITE_FILE_LISTS(PtxSave& s);      // 0x1004, 0x2096, 0x1006
void WRITE_SMALL_TAIL(PtxSave& s);      // 0x2027, 0x2025
void WRITE_FRAME_RATE(PtxSave& s);      // 0x204d
// 0x2637; false (with the reason) when a clip's gain is no number.
bool WRITE_CLIP_GAINS(PtxSave& s, std::string& reason);
void WRITE_CLIP_LISTS(PtxSave& s);      // 0x262c, 0x2632, 0x262a, 0x2504
void WRITE_FADES(PtxSave& s);           // 0x2630
void WRITE_VIDEO_CLIP_LIST(PtxSave& s); // 0x262e
void WRITE_PLAYLISTS(PtxSave& s);       // 0x1054, 0x1015, 0x1055
void WRITE_IO_SETUP(PtxSave& s);        // 0x1018, 0x2603, 0x1022, RAWDATA_02
void WRITE_AUTOMATION(PtxSave& s);      // 0x2624
void WRITE_GROUPS(PtxSave& s);          // 0x202b
void WRITE_MARKERS(PtxSave& s);         // 0x271a, 0x2030
void WRITE_REGION_GROUPS(PtxSave& s);   // 0x2428, RAWDATA_2E24, 0x2424, 0x2426

// How a PTX session plays its written tracks (frame::TracksAsWritten): one
// clip at a time; the clips placed are the regions and the sound clips the
// audio clip list holds (LISTED_SOUND), the overlap rule takes all but the
// region clips of markers and scenes (no media), and the sound clips take
// the automatic fades. media must outlive the object made of the rules.
frame::WrittenTrackRules PTX_TRACK_RULES(const frame::SaveMedia& media);

// A sound clip the audio clip list holds: one with a record of the save
// list that is a sound file (or none: SORTONLYUSEDFILES has told it).
bool LISTED_SOUND(model::EVENTZEIGER c, const frame::SaveMedia& media);
// The same with the clip's record (nullptr: none).
bool LISTED_SOUND(model::EVENTZEIGER c, model::SAVEZEIGER file);

// Whether a clip of a written track is placed in the playlists (and has
// fades in the fade list): every clip but a picture clip ("VIDEO"; a clip
// of another kind, as "wav" of an OpenTL project, plays audio); an audio
// clip without a save record (DATEIID 0) or, with EXPORT_ONLY_USED_FILES,
// one not in use is passed over.
bool PLACED_CLIP(model::EVENTZEIGER c);

// Playlists of a track group: count of them from first, in channel order.
struct PtxPlaylists {
  int32_t first = 0;
  int32_t count = 0;
  bool has(int32_t l) const { return l >= first && l - first < count; }
};

// A track's placed clips (PLACED_CLIP) in list order, each with the
// playlists of its group it plays on and those where it shares a crossfade
// with the clip before it and with the clip after it (as the written
// track gives them, frame::WrittenClip): the playlists both clips play on. An
// audio clip plays on the playlists of its entries in the audio clip list
// (on none where the list has it not), a region clip on every one, and so
// does every placed clip while no audio clip list is written (a family
// written on its own). On its other playlists a clip has a fade of its
// own, as long as the crossfade and at the same place, so that every
// channel of a clip plays from the same place with the same fades whatever
// the other channels' playlists hold. The clips are met in the order of
// the audio clip list: nothing is looked up per clip.
class PtxPlaylistWalk {
 public:
  // The walk over w, the written track t of the group g.
  PtxPlaylistWalk(const PtxSave& s, const TrackGroup& g, const frame::WrittenTrack& w);
  struct At {
    PtxPlaylists on, crossfade_in, crossfade_out;
  };
  // The clip at place i of the written track, the next of the walk in the
  // track's order. A walk passes over no clip the audio clip list holds:
  // those are met one after the other, as the list has them (the clips
  // passed over play on no entry of it).
  At at(std::size_t i);

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  PtxPlaylists playlists_of(model::EVENTZEIGER c, std::size_t listed) const;
  const bool written_;
  const PtxPlaylists every_;
  const std::vector<frame::WrittenClip>& clips_;
  const PtxSave::ListedClips* listed_ = nullptr;
  std::size_t next_listed_ = 0;  // the first clip of the list not met yet
  std::size_t last_ = kNone;     // the place of the clip met before, and its crossfade out
  PtxPlaylists last_out_;
  std::size_t next_ = kNone;  // the place of the clip after it where they crossfade, and its playlists
  PtxPlaylists next_on_;
};

// Automation values: a volume in tenths of a dB as its text with one
// decimal ("-3.5"), and the nearest 16-bit value of a number (a half to
// the even neighbour, clamped to the 16-bit range).
std::string AUTOMATION_DB_TEXT(int16_t tenths);
int16_t AUTOMATION_ROUND16(double x);

}  // namespace protools

namespace protools {

void WRITE_RAWDATA_01(PtxSave& s);  // after 0x2025
void WRITE_RAWDATA_02(PtxSave& s);  // after the I/O setup
void WRITE_RAWDATA_03(PtxSave& s);  // after the edit and mix groups
void WRITE_RAWDATA_04(PtxSave& s);  // after the markers
void WRITE_RAWDATA_05(PtxSave& s);  // last before the fooder

}  // namespace protools
