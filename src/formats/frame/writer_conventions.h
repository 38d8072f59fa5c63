// What each clip, marker and automation writer of every format
// shares: which tracks, clips and markers are written, the doubled-edit
// rule, the media record of a clip in the save list, and the gain values
// with the reductions of the save applied.
//
// Globals read: EXPORT_ONLY_USED_FILES, EDIT_CLEAR, ANF_SAVE_ZEIGER,
// CLIPGAINOFFSET, AUTOMATIONGAINOFFSET, EXPORT_LOAD_MARKER,
// EXPORT_IMPORT_MARKER, OFFSET; CODE is written by the number conversions.
// Writers write every line through NEUEZEILE at the indent level EINRUECK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/id_index.h"
#include "model/type_deklaration.h"

namespace model {
class SavedFilesByOrigId;
}  // namespace model

namespace frame {

// Only selected tracks are written, in list order.
bool WRITES_TRACK(model::TRACKZEIGER t);

// With EXPORT_ONLY_USED_FILES, clips whose USED flag is 0 are skipped;
// so are the clips of a kind the running save leaves out (LEFT_OUT_KIND).
bool SKIPS_CLIP(model::EVENTZEIGER c);

// What a save writes, as the save list marks it (the USED flags it sets)
// and the running save's left-out kinds: the written tracks from first on
// in list order (WRITES_TRACK), and a track's written clips in the order
// of its clip list (those SKIPS_CLIP does not skip). The writers take
// their tracks and clips from these instead of asking about each one. The
// tracks are read where a loop begins; the clips as the loop comes to
// them, so a long track's clips are fetched from memory once, not once for
// the list and again for the loop: a loop over them relinks no clip. A
// written clip's neighbours are still its list's (NEXT, LAST), written or
// not.
class WrittenClips {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = model::EVENTZEIGER;
    using difference_type = std::ptrdiff_t;
    using pointer = const model::EVENTZEIGER*;
    using reference = model::EVENTZEIGER;

    iterator() = default;
    explicit iterator(model::EVENTZEIGER c) : c_(written_from(c)) {}
    model::EVENTZEIGER operator*() const { return c_; }
    iterator& operator++() {
      c_ = written_from(c_->NEXT);
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const iterator&) const = default;

   private:
    static model::EVENTZEIGER written_from(model::EVENTZEIGER c);
    model::EVENTZEIGER c_ = nullptr;
  };

  explicit WrittenClips(const model::trackliste* t);
  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(); }
  bool empty() const { return begin() == end(); }
  std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
  operator std::vector<model::EVENTZEIGER>() const { return {begin(), end()}; }

 private:
  model::EVENTZEIGER first_;
};

std::vector<model::TRACKZEIGER> WRITTEN_TRACKS();
std::vector<model::TRACKZEIGER> WRITTEN_TRACKS(model::TRACKZEIGER first);
WrittenClips WRITTEN_CLIPS(const model::trackliste* t);

// The clips a format has no place for: picture clips (kind "VIDEO") in a
// format without picture tracks, and region clips that play no file (kind
// "REGION" without media: the clips of a Pro Tools marker or scene track)
// in a format each of whose events plays a file. The save frame sets them
// for the run of one save (LeftOutKindsForSave) and tells the user how
// many clips it leaves out; outside a save nothing is left out.
struct LeftOutKinds {
  bool pictures = false;
  bool regions_without_media = false;
  // Picture clips also while this option is set (a version of the format
  // that has no picture, chosen in the options dialog).
  const bool* pictures_while = nullptr;
  // What else of the session the format has no place for; the save tells
  // it with the clips. A format without a marker list, without volume or
  // mute automation, with fewer pan lanes than a track may hold (0 to 4),
  // without clip gain (unless this option writes it another way).
  bool markers = false;
  bool volume_automation = false;
  bool mute_automation = false;
  int pan_lanes = 4;
  bool clip_gain = false;
  const bool* clip_gain_unless = nullptr;
  // A format that names no channel of a file: a clip that plays one
  // channel of a file of more (CHANNEL) plays the file with every channel
  // there. Such a clip is written so and told by name.
  bool channels_of_files = false;
};
bool LEFT_OUT_KIND(model::EVENTZEIGER c);
// Whether the running save leaves picture clips out (as the option that
// chooses a version of its format stands now).
bool LEAVES_OUT_PICTURES();

// Sets the kinds for its lifetime, and nothing left out again after it.
class LeftOutKindsForSave {
 public:
  explicit LeftOutKindsForSave(const LeftOutKinds& kinds);
  ~LeftOutKindsForSave();
  LeftOutKindsForSave(const LeftOutKindsForSave&) = delete;
  LeftOutKindsForSave& operator=(const LeftOutKindsForSave&) = delete;
};

// The clips of the written tracks that the running save leaves out for
// their kind, counted per kind, and the rest of the session it leaves out:
// the markers, the automation points of the written tracks (a list two
// tracks share counted once), the clips with a gain other than 0 dB, and
// the clips of one channel of their files that the format plays whole
// (after the save's steps: a clip the split gave its channel's file is
// none).
struct LeftOutCounts {
  int32_t pictures = 0;
  int32_t regions = 0;
  int32_t markers = 0;
  int64_t volume_points = 0;
  int64_t mute_points = 0;
  int64_t pan_points = 0;
  int32_t gains = 0;
  // The written clips of one channel of a file of more, each with its
  // track, where the format names no channel (channels_of_files).
  std::vector<std::pair<model::TRACKZEIGER, model::EVENTZEIGER>> one_channel;
};
LeftOutCounts LEFT_OUT_COUNTS();

// With EDIT_CLEAR: c is dropped in favour of next, the clip after it on the
// same track (its list's NEXT in the first form), when both have the same
// file, start and source start and next ends with c or later. A region
// clip (a marker or scene the save made a clip of) is no edit and stays.
// Each drop is told in the log as "Saving: Edit cleared: " with the file
// id, the path and the timecode of the start. Every writer that drops
// doubled edits drops them by this test, through TracksAsWritten, once.
bool EDIT_CLEAR_DROPS(model::EVENTZEIGER c);
bool EDIT_CLEAR_DROPS(model::EVENTZEIGER c, model::EVENTZEIGER next);

// A track's list as it is now: its clips in list order, each with its
// LAST; give_back() links the track's list so again. The clips of a list
// lie near one another in memory: each is kept as its distance from the
// clip before it, in as few bytes as that takes (seven bits a byte), so a
// long list is kept in a few bytes a clip. A list links each clip but its
// first to itself as its LAST (the first holds the tail): only the LASTs
// that differ from that are kept, by place.
class KeptList {
 public:
  explicit KeptList(model::TRACKZEIGER t);
  // The list given as its clips in order (as the track's list holds them).
  KeptList(model::TRACKZEIGER t, const std::vector<model::EVENTZEIGER>& listed);
  void give_back() const;

 private:
  void keep(model::EVENTZEIGER c);
  void done();
  model::TRACKZEIGER track_;
  std::string steps_;  // each clip's distance from the one before it
  std::size_t count_ = 0;
  uintptr_t last_kept_ = 0;
  std::vector<std::pair<std::size_t, model::EVENTZEIGER>> lasts_;  // place, LAST where LAST is not the clip
};

// Links these clips as the track's list in their order, the first holding
// the tail; no clips leave the track without a list.
void LINK_AS_LIST(model::TRACKZEIGER t, const std::vector<model::EVENTZEIGER>& clips);

// ---- the clips of a track as a format plays them ---------------------------------

// How a format plays the clips of one track.
enum class TrackPlay {
  // Clips sound over one another as they lie (AES31, OpenTL, Nuendo XML):
  // overlaps are written as they are.
  Layered,
  // One clip at a time, two only in a crossfade (the Pro Tools sessions):
  // overlaps are resolved by ONE_CLIP_AT_A_TIME, a clip's fades together
  // shorter than the clip (but for a fade-in that reaches the crossfade
  // out of it).
  OneAtATime,
  // As OneAtATime, but a clip's fades may fill it (CMX: a dissolve in and
  // a dissolve out may meet; the list's frames keep such a clip so).
  OneAtATimeFadesMayFill,
  // As OneAtATime, except that a clip whose fade-out begins only after
  // the fade-in of the clip after it has ended sounds over that clip as it
  // lies (the Samplitude EDL: such objects play over one another).
  OneAtATimeFadesApartLayered,
};

// The one rule for the formats that play one clip at a time, over the
// clips of one track in time order (starts ascending, equal starts in list
// order); a later clip plays over an earlier one. Every clip is cut back,
// never widened and never moved against its source (position minus
// source offset stays):
// - a clip that a later one starts inside ends where that one starts, or,
//   where either fades there, within the longer of the earlier clip's
//   fade-out and the later clip's fade-in: the two then share one
//   crossfade as long as their overlap (the earlier clip's fade-out equals
//   the later clip's fade-in); the fade-out of a clip that plays on after
//   the later one is its tail's, so a clip inside a longer one keeps its
//   own fade-in;
// - a clip that reaches past the later clips that lie inside it plays on
//   after each stretch of them as a clip of its own (a copy of the clip
//   from the session's arena, the same file, its source moved with it),
//   starting within the fade-out of the clip that ends the stretch: the
//   two share that fade-out as a crossfade; told once per tail
//   ("L plays on after S from ");
// - a clip that a later one starts with plays from where the clips laid
//   over its start end, without its fade-in, or is left out when they
//   cover it whole;
// - a clip's fades together stay shorter than the clip (OneAtATime) or
//   within it (OneAtATimeFadesMayFill), its own fade-out giving way to its
//   fade-in and its fade-in ending where a crossfade out of it begins at
//   the latest; so crossfades never overlap, however deep the clips were
//   stacked;
// - a clip of no length stays where no clip plays over it, else it is
//   left out.
// Its own output it leaves as it is. Each cut ("Save: overlap cut at "),
// each tail and each clip left out or moved to the end of the clips over it
// is told in the log; a track with more than ten such lines gets one line
// in the log window with their count and first places, and every line in
// the Save Log alone (COLLECT_FOR_SAVE_LOG), kept as the kind of each line
// and the names and timecodes in it until the Save Log is written. Returns
// the clips kept and the tails, in time order.
std::vector<model::EVENTZEIGER> ONE_CLIP_AT_A_TIME(const std::vector<model::EVENTZEIGER>& clips, TrackPlay play,
                                                   const std::string& track);

// What a writer takes from each written track (WRITES_TRACK, from first
// on), in this order: the clips it does not write (SKIPS_CLIP) or does not
// place (plays false) aside; the doubled edits "edit clear" drops (with
// edit_clear); the overlap rule of play over the clips ruled takes (the
// others placed, and the region clips of the markers and scenes in every
// format, stay as they lie); the automatic fades (AutoFades::along, one
// run per object, with the clip's neighbours among the clips kept, for the
// clips autofades takes).
struct WrittenTrackRules {
  TrackPlay play = TrackPlay::Layered;
  bool edit_clear = true;
  std::function<bool(model::EVENTZEIGER)> plays;      // empty: every written clip
  std::function<bool(model::EVENTZEIGER)> ruled;      // empty: every clip placed
  std::function<bool(model::EVENTZEIGER)> autofades;  // empty: every clip kept
  model::TRACKZEIGER first = nullptr;                 // nullptr: ANFANGTRACKZEIGER
  // The tracks that play on one channel of the format together (a CMX
  // list's picture on "V"), one at a time: their clips are ruled as one
  // track's, in time order (ties in track order), and written with the
  // first of them, the others empty for the writer's run. Empty: none.
  std::function<bool(model::TRACKZEIGER)> one_channel;
  // One at a time, last: the fades the overlap rule leaves as they came
  // (those of the region clips, of a clip of no length, of a clip before
  // a region clip that starts inside its fade-in) cut to fit their clip,
  // over each track's clips as written (FadeFit).
  enum class FadeFit : uint8_t {
    // Left as they are.
    None,
    // The fade-out of a clip that shares no crossfade with the clip after
    // it within the clip beside its fade-in (at least one sample): a PTX
    // session writes such a fade-out as a fade of its own.
    FadeOutOfItsOwn,
    // In list order, the fade-in of a clip that takes no fade-out of the
    // clip before it (that clip shares no fade with it, or has none) within
    // the clip beside its fade-out (at least one sample) and ending before
    // the clip after it starts, none where that leaves nothing; then every
    // fade-out, also a crossfade's, within the clip beside its fade-in (at
    // least one sample). A clip shares its fade-out where it crossfades
    // into the clip after it or where that one starts over its start
    // (WrittenClip::next_over_start): a Pro Tools 5 session writes both as
    // a crossfade.
    EveryFade,
  };
  FadeFit fit_fades = FadeFit::None;
  // Whether the writer reads the written tracks as a value (tracks(),
  // track()); a writer that writes the lists as they stand while the
  // object lives leaves it out, and the save keeps no second list of its
  // clips.
  bool value = true;

  // The rules of the formats that lay clips over one another as they lie
  // and write each track's list as it stands while the object lives
  // (AES31, OpenTL, Nuendo XML): no value.
  static WrittenTrackRules lists_as_they_stand() {
    WrittenTrackRules r;
    r.value = false;
    return r;
  }
};

class SaveMedia;

// A written clip as the format plays it: whether it shares its fade-in
// with the clip before it as a crossfade and its fade-out with the clip
// after it (CROSSFADES_INTO_NEXT of the clip before it and of the clip),
// and its save-list record (nullptr: the save list has none for its
// DATEIID).
struct WrittenClip {
  model::EVENTZEIGER clip = nullptr;
  model::SAVEZEIGER file = nullptr;
  bool crossfade_in = false;
  bool crossfade_out = false;
  // The clip after it starts with it or before it, and before it ends:
  // no crossfade, the rule leaves no two clips it takes so, but region
  // clips (two markers at one place) may lie so.
  bool next_over_start = false;
  // Whether the clip after it starts before it ends: a crossfade, or a
  // clip the rule leaves as it lies (a region clip of a marker or scene)
  // starting with it. A format that writes a clip's end into the clip
  // after it wherever the two overlap (a CMX list's dissolve) takes this.
  bool overlaps_next = false;
};

// A written track's clips as its list holds them while TracksAsWritten
// lives (a clip's NEXT is the next entry).
struct WrittenTrack {
  model::TRACKZEIGER track = nullptr;
  std::vector<WrittenClip> clips;
};

// The written tracks as TrackPlay plays them for as long as the object
// lives: each track's list holds its clips without the doubled edits
// "edit clear" drops; one at a time, only the clips the format places,
// without those the overlap rule leaves out and with the tails it makes,
// in time order (a clip's NEXT and PREV are its neighbours as written).
// Afterwards the lists are given back as they were (the tails fall out of
// them); the cuts, fades and automatic fades stay in the clips.
//
// The tracks as written are also given as a value: each written track
// with a clip, in the order of WRITTEN_TRACKS, its clips in list order,
// each with the crossfades it shares and its save-list record, found once
// in the save's one file index (media, or one of its own built after the
// save list). A writer takes crossfades and files from here instead of
// asking its clips' neighbours again.
class TracksAsWritten {
 public:
  explicit TracksAsWritten(const WrittenTrackRules& rules);
  TracksAsWritten(const WrittenTrackRules& rules, const SaveMedia& media);
  ~TracksAsWritten();
  TracksAsWritten(const TracksAsWritten&) = delete;
  TracksAsWritten& operator=(const TracksAsWritten&) = delete;

  const std::vector<WrittenTrack>& tracks() const { return tracks_; }
  // The written track t; nullptr where the save writes no clip of it.
  const WrittenTrack* track(model::TRACKZEIGER t) const;
  // The save's file index the value took its records from.
  const SaveMedia& media() const { return *media_; }

 private:
  void rule(const WrittenTrackRules& rules);
  // The value, from the lists as written (where the rules ask for one).
  void take_value(const WrittenTrackRules& rules);
  // The track's list as written, from the list it had.
  void write_as(model::TRACKZEIGER t, const std::vector<model::EVENTZEIGER>& listed,
                const std::vector<model::EVENTZEIGER>& written);
  // A clip taken out of its list, with its neighbours then.
  struct Taken {
    model::TRACKZEIGER track;
    model::EVENTZEIGER clip;
    model::EVENTZEIGER prev;
    model::EVENTZEIGER next;
    bool was_first;
  };
  std::vector<Taken> taken_;
  std::vector<std::pair<model::EVENTZEIGER, model::EVENTZEIGER>> tails_;  // a list's first clip, its LAST
  std::vector<KeptList> kept_;  // lists linked anew
  std::vector<WrittenTrack> tracks_;
  std::unordered_map<const model::trackliste*, std::size_t> track_at_;
  std::unique_ptr<const SaveMedia> own_media_;
  const SaveMedia* media_ = nullptr;
};

// A track's clips as its list holds them now, as TracksAsWritten gives a
// written track: each with the crossfades it shares with its neighbours
// in the list and its record in media. For a track the value does not
// hold, or a writer's pass run outside a save.
WrittenTrack WRITTEN_AS_LISTED(model::TRACKZEIGER t, const SaveMedia& media);

// The fades the overlap rule leaves as they came fitted to their clips as
// fit asks, over a track's clips as written (in time order): the rule's
// last stage, for the tracks a writer writes beside those it rules.
void FIT_FADES_AS_WRITTEN(const std::vector<model::EVENTZEIGER>& clips, WrittenTrackRules::FadeFit fit);

// Whether a written clip and the clip after it on its track (its NEXT)
// are written as a crossfade: the next one starts inside the clip, after
// its start. On a track TracksAsWritten plays one clip at a time this is
// where the overlap rule (or the automatic fades, at a hard cut) gave the
// two clips a crossfade: two clips the rule takes overlap nowhere else
// (but for the pairs OneAtATimeFadesApartLayered leaves layered) and never
// start together; in a crossfade the earlier clip's fade-out is the later
// one's fade-in and as long as their overlap (a crossfade of the automatic
// fades of an odd length too). Where the format keeps fades within their
// clip (OneAtATime, OneAtATimeFadesMayFill), the clip's fade-in ends before
// the crossfade out of it begins (or where it begins). The clips the rule
// leaves as they lie (the region clips of markers and scenes, and those
// the writer's rules keep out of it) are taken by the same test, whatever
// their fades.
bool CROSSFADES_INTO_NEXT(model::EVENTZEIGER c);

// Every track's clips in order of start for as long as a writer runs, and
// the list order they had given back afterwards. The writers take the clip
// before and the clip after from a track's list (overlaps, crossfades, the
// doubled-edit rule); a list in the order of its records, as picture
// editors write their lists, would pair clips that are no neighbours in
// time and cut them to nothing. The order is stable: clips that start
// together keep their order, and a track already in order is not touched.
class ClipsInTimeOrder {
 public:
  ClipsInTimeOrder();
  ~ClipsInTimeOrder();
  ClipsInTimeOrder(const ClipsInTimeOrder&) = delete;
  ClipsInTimeOrder& operator=(const ClipsInTimeOrder&) = delete;

 private:
  std::vector<KeptList> kept_;
};

// A track's clips in order of start, ties in list order (the order
// ClipsInTimeOrder gives), without touching the list.
std::vector<model::EVENTZEIGER> CLIPS_IN_TIME_ORDER(model::TRACKZEIGER t);

// The places of clips (given in a list's order) in time order, ties in
// list order. Sorted on the starts alone, without reading a clip record
// again (a long track's clips lie far apart); a list in order already is
// only checked.
std::vector<uint32_t> TIME_ORDER(const std::vector<model::EVENTZEIGER>& clips);

// The save-list record of a clip's DATEIID, found without a walk per clip.
// Build it after the save list is complete (the writers run then).
class SaveMedia {
 public:
  SaveMedia();
  // The records of clips found as model::SavedFilesByOrigId finds them: by
  // the save id, else by the id the clip's file had before the save list
  // (a CMX list finds its reels so).
  struct ByLoadedId {};
  explicit SaveMedia(ByLoadedId);
  // nullptr when no record of ANF_SAVE_ZEIGER has that id.
  model::SAVEZEIGER find(int64_t id) const;
  // The record of a clip: the record of its DATEIID, or as ByLoadedId
  // finds it where the index was built so.
  model::SAVEZEIGER find(model::EVENTZEIGER c) const;

 private:
  // The first record of each id, indexed in one array (a save list in id
  // order, as it is built, is found by place).
  std::optional<model::SaveIdIndex> by_id_;
  std::shared_ptr<const model::SavedFilesByOrigId> by_loaded_id_;
};

// The files of the save list that serve written picture clips and written
// sound clips alike: one record, a sound file, for the camera file with
// picture and sound. A format that lists its picture files apart from its
// sound files gives each such file a second entry, which its picture
// clips take: numbered after the save list (count + 1, count + 2, ...),
// by the file's save id. Empty where every file serves clips of one kind.
std::unordered_map<int64_t, int64_t> PICTURE_ENTRIES(model::TRACKZEIGER first, int64_t count);

// The dB value of a gain text ("." or "," as decimal point; a text that is
// no number counts 0 and leaves its error position in CODE) minus the
// save's reduction, rounded to hundredths.
double CLIP_GAIN_DB(std::string_view gain);
double AUTOMATION_GAIN_DB(std::string_view gain);

// A gain right-aligned in ten characters with two decimals ("     -3.00").
std::string GAIN_FIELD(double db);

// An empty marker name becomes "Empty Marker" in the session itself.
void NAME_EMPTY_MARKER(model::MARKERZEIGER m);

// Loaded markers are written with EXPORT_LOAD_MARKER, imported ones with
// EXPORT_IMPORT_MARKER.
bool WRITES_MARKER(model::MARKERZEIGER m);
// The Pro Tools sessions' rule: every marker with EXPORT_LOAD_MARKER, the
// imported ones also with EXPORT_IMPORT_MARKER alone.
bool WRITES_SESSION_MARKER(model::MARKERZEIGER m);

// A timeline position as a format with absolute times writes it.
int64_t ABSOLUTE_TIME(int64_t position);

// ---- fields that cannot break their line --------------------------------------

// Whether a text holds a CR or an LF, which would end a writer's line.
bool BREAKS_LINE(std::string_view text);

// A name as a writer puts it into a field: CR, LF and NUL (which ends a
// line for the line readers) become blanks and, for a field between double
// quotes, a TAB a blank and a double quote an apostrophe. A name names no
// file, so nothing is lost; paths never go through this.
std::string FIELD_NAME(std::string_view name, bool quoted_field = true);
// FIELD_NAME(name) appended to out.
void APPEND_FIELD_NAME(std::string& out, std::string_view name, bool quoted_field = true);

// The check of a save into a format that has no way to write some bytes of
// a path: every file of the save list whose path unwritable() refuses is
// named, with the written clips that use it, in one error box, and false
// is returned before anything is written. True when every path fits.
bool PATHS_FIT(const std::string& format, bool (*unwritable)(std::string_view path));

}  // namespace frame
