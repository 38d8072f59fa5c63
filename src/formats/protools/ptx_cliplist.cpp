// The PTX clip lists, both directions: audio clips 0x262a (and the older
// 0x100b, read alike), regions 0x262c with their region source 0x2523,
// video clips 0x262e, and the empty chunks 0x2632 and 0x2504 the writer
// puts between them; and how a PTX session plays its written tracks (one
// clip at a time, PTX_TRACK_RULES).
//
// Globals: ANFANGCLIPPT5ZEIGER, ANFANGPTXREGIONZEIGER,
// ANFANGCLIPPTXVIDEOZEIGER (filled by the reader; the writer numbers its
// region entries in the save, PtxSave::region_entries), SAMPLERATE and FRAMERATE (video entries), the
// clips of the written tracks (ORIGDATEIID set by the writer),
// EXPORT_ONLY_USED_FILES. The writer takes the crossfades as the overlap
// rule of the save made them (the written tracks, PtxSave::written): a
// clip's entry ends in the middle of its crossfade out, the next one starts
// there; region clips that start together are no crossfade, each is placed
// whole.
#include <algorithm>
#include <cstring>
#include <limits>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/frame/time_limits.h"
#include "formats/frame/writer_conventions.h"
#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_packed.h"
#include "formats/protools/ptx_tracks.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace protools {

using namespace model;

bool PtxLoad::frames_to_samples(uint64_t frames, int64_t& samples) {
  if (SAMPLERATE <= 0 || FRAMERATE <= 0) {
    if (!video_rate_told) FEHLERSAMMELN("PTX: video before frame rate");
    video_rate_told = true;
    return false;
  }
  // Whole seconds first: a frame's start is exact only within its second.
  const int64_t fr = FRAMERATE;
  const uint64_t seconds = frames / static_cast<uint64_t>(fr);
  const int64_t rest = static_cast<int64_t>(frames % static_cast<uint64_t>(fr));
  samples = clamp_time(static_cast<__int128>(seconds) * SAMPLERATE + FRAME_START(rest, SAMPLERATE, fr));
  return true;
}

// ---- reading ---------------------------------------------------------------------------

namespace {

bool is_entry(uint16_t t) { return t == 0x2629 || t == 0x262b || t == 0x262d || t == 0x1008; }

// The values of one entry.
struct EntryValues {
  std::string name;
  uint8_t gain_flag = 0;
  uint64_t start = 0, length = 0, source = 0;
  bool has_source = false;
  uint32_t file = 0;
  uint16_t channel = 0;
  uint32_t gain_number = 0;
  // The name sub-chunk ended before the clip-gain number its fields put
  // there (its fields' widths or its size damaged): the clip has none.
  bool gain_cut = false;
};

// The name sub-chunk (after its header) of an entry. False when it ends
// before the clip's start and length (or a region's source start) are
// read: the entry cannot be read.
bool read_name_chunk(ByteCursor& nb, EntryValues& v, bool region, bool video) {
  v.name = PTX_STRING(nb);
  ENTFERNE_ZEICHEN(v.name, '"');
  v.start = v.length = v.source = 0;
  v.has_source = false;
  v.file = 0;
  v.gain_number = 0;
  v.gain_cut = false;
  v.gain_flag = nb.u8();
  const uint8_t l1 = nb.u8(), l2 = nb.u8(), l3 = nb.u8(), l4 = nb.u8();
  if (!video) PACKED_FIELD(nb, l1 & 15);
  v.start = PACKED_FIELD(nb, l1 >> 4);
  PACKED_FIELD(nb, l2 & 15);
  v.length = PACKED_FIELD(nb, l2 >> 4);
  if (nb.failed()) return false;
  nb.skip((l3 >> 4) + (l3 & 15) + (l4 >> 4) + (l4 & 15));
  nb.u16le();
  if (nb.u16le() != 0) {
    // A nested chunk, passed over by its size.
    nb.u8();
    nb.u16le();
    nb.skip(nb.u32le());
  }
  nb.skip(2 + 2 + 4 + 4);
  if (region) {
    const ChunkHead src = READ_CHUNK_HEAD(nb);
    if (src.is(0x2523)) {
      const ChunkHead inner = READ_CHUNK_HEAD(nb);
      if (inner.complete) nb.seek(inner.end());
      v.source = nb.u32le();
      // A region source cut short holds no source start.
      if (nb.failed()) return false;
      v.has_source = true;
      nb.seek(src.end());
    }
  }
  // A name sub-chunk that ends before its clip-gain number gives the clip
  // none (never the first clip gain's).
  nb.skip(17);
  const uint32_t gain = nb.u32le();
  v.gain_number = nb.ok() ? gain : 0xFFFFFFFFu;
  return true;
}

uint16_t u16_at(const uint8_t* d, uint64_t p) { return static_cast<uint16_t>(d[p] | d[p + 1] << 8); }
uint32_t u32_at(const uint8_t* d, uint64_t p) {
  return uint32_t{d[p]} | uint32_t{d[p + 1]} << 8 | uint32_t{d[p + 2]} << 16 | uint32_t{d[p + 3]} << 24;
}

bool is_name(uint16_t t) { return t == 0x2628 || t == 0x1007; }

// What follows the name sub-chunk of an audio or video entry: the file
// number (u32), the channel (u16) and 17 bytes.
constexpr uint64_t kEntryTail = 4 + 2 + 17;

// The entry at s into v. False when it cannot be read whole: no head or
// name sub-chunk, or a start, length, file and channel or region source it
// does not hold. A region's file number stands eight bytes before its
// entry's end; for the last entry, unless its size is confirmed, where the
// list's other entries (region_tail: what follows their name sub-chunk)
// put it.
bool read_entry(PtxLoad& l, const ByteCursor& c, const PtxRun::Span& s, bool region, bool video,
                std::optional<uint64_t>& region_tail, EntryValues& v) {
  const uint8_t* d = c.data();
  if (d[s.at] != 'Z' || !is_entry(u16_at(d, s.at + 7))) return false;
  ByteCursor entry(d + s.at + 9, s.end > s.at + 9 ? s.end - s.at - 9 : 0);
  const ChunkHead n = READ_CHUNK_HEAD(entry);
  if (!(n.complete && n.mark == 'Z' && is_name(n.type) && n.size >= 2 && n.end() <= entry.size())) {
    if (n.complete && n.mark != 'Z') l.box("SUB Clipinhalt wo bin ich?");
    return false;
  }
  if (!region) {
    // An audio or video entry's file and channel follow the name sub-chunk,
    // and the entry ends a fixed tail after them. The name sub-chunk's
    // content is read up to the entry's end: where it ends (after the
    // clip-gain number) is the sub-chunk's end by its form. Where its size
    // says otherwise and the entry's end confirms the form, the size is
    // the damaged one; else the size holds (a sub-chunk may hold more than
    // is read of it).
    const uint64_t body = n.base + 2, declared = n.end(), entry_end = entry.size();
    uint64_t name_end = declared;
    bool read = false;
    {
      ByteCursor whole(entry.data() + body, entry_end - body);
      try {
        if (read_name_chunk(whole, v, region, video) && whole.ok()) {
          const uint64_t formed = body + whole.pos();
          const bool fits = s.confirmed && formed + kEntryTail == entry_end && declared + kEntryTail != entry_end;
          if (formed <= declared || fits) {
            read = true;
            if (fits) name_end = formed;
          }
        }
      } catch (const PtxReadBeyond&) {
      }
    }
    if (!read) {
      ByteCursor nb = CHUNK_BODY(entry, n);
      try {
        if (!read_name_chunk(nb, v, region, video)) return false;
      } catch (const PtxReadBeyond&) {
        return false;  // a name that runs past its sub-chunk
      }
      v.gain_cut = nb.failed();
    }
    entry.seek(name_end);
    v.file = entry.u32le();
    v.channel = entry.u16le();
    if (entry.failed()) return false;
    l.last_channel = v.channel;
    return true;
  }
  ByteCursor nb = CHUNK_BODY(entry, n);
  try {
    if (!read_name_chunk(nb, v, region, video)) return false;
  } catch (const PtxReadBeyond&) {
    return false;  // a name that runs past its sub-chunk
  }
  v.file = 0;
  if (!v.has_source) return true;
  const uint64_t name_end = s.at + 9 + n.end();
  uint64_t tail = s.end - name_end;
  if (s.confirmed && !s.last) {
    if (!region_tail) region_tail = tail;
  } else if (s.last && region_tail && name_end + *region_tail <= c.size()) {
    tail = *region_tail;
  } else if (s.last && !s.sized) {
    return false;  // where it ends is not known
  }
  if (tail < 8) return false;
  v.file = u32_at(d, name_end + tail - 8);
  return true;
}

// The log line of an entry read, built in one piece (one line per clip of
// the session).
std::string entry_line(int32_t i, const EntryValues& v, uint64_t source, int32_t channel) {
  std::string line;
  line.reserve(v.name.size() + 128);
  line.append("Clip:  ").append(std::to_string(i)).append(" ").append(std::to_string(v.gain_flag)).append("  ");
  line.append(v.name).append("\t RecIn/L\xC3\xA4nge: ").append(std::to_string(source)).append(" ");
  line.append(std::to_string(v.length)).append("\tClipGainID/AudioID/Channel: ");
  line.append(std::to_string(v.gain_number)).append(" ").append(std::to_string(v.file)).append(" ");
  line.append(std::to_string(channel));
  return line;
}

// "entry 3" or "entries 2, 5 and 7" (numbers from 1), at most ten named.
std::string entry_numbers(const std::vector<uint32_t>& unread) {
  const std::size_t named = std::min<std::size_t>(unread.size(), 10);
  std::string text = unread.size() == 1 ? "entry " : "entries ";
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) text += k + 1 == unread.size() ? " and " : ", ";
    text += std::to_string(uint64_t{unread[k]} + 1);
  }
  if (named < unread.size()) text += " and " + std::to_string(unread.size() - named) + " more";
  return text;
}

}  // namespace

const char* PtxLoad::list_label(PtxList list) {
  switch (list) {
    case PtxList::Regions: return "Regions";
    case PtxList::VideoClips: return "Video Clips";
    default: return "Audio Clips";
  }
}

bool PtxLoad::UnreadEntries::has(uint32_t number) const {
  return std::binary_search(numbers.begin(), numbers.end(), number) || (number >= lost_from && number < lost_to);
}

void PtxLoad::tell_unread(PtxList list, uint32_t number, const std::string& playlist, int64_t position) {
  const UnreadEntries& u = unread[static_cast<int>(list)];
  // Video entries before the rates are passed over, and told as such.
  if (list == PtxList::VideoClips && video_rate_told && !u.has(number)) return;
  const char* why = "which the list does not hold";
  if (u.has(number)) why = "which cannot be read";
  else if (std::binary_search(u.no_file.begin(), u.no_file.end(), number)) why = "which names no file of the file list";
  FEHLERSAMMELN("Loading: " + playlist + ": the clip at " +
                WANDEL_SAMPLESTOTC(false, position + OFFSET, SAMPLERATE) + " plays entry " +
                std::to_string(uint64_t{number} + 1) + " of the " + list_label(list) + ", " + why +
                "; it is left out");
}

// An entry's number is its place in the list, whatever happens to the
// entries before it: the playlists place clips by these numbers. Each
// entry runs from its head to where the next one begins; its size is
// taken where it ends there (or, for the last, inside the list). An entry
// whose size ends elsewhere is read up to the next entry's head, as the
// entries lie back to back; a head that is damaged ('Z' or type gone) is
// found by its name sub-chunk and its entry left out. An entry that cannot
// be read whole is left out under its number and told by number, never
// made into a clip of values it does not hold; a chunk that holds no entry
// is passed over and takes no number.
void READ_CLIP_LIST(PtxLoad& l, ByteCursor& c, uint16_t type) {
  const uint32_t count = c.u32le();
  const bool region = type == 0x262c, video = type == 0x262e;
  const PtxList list = region ? PtxList::Regions : video ? PtxList::VideoClips : PtxList::AudioClips;
  const std::string label = PtxLoad::list_label(list);
  l.log(label + ": " + std::to_string(count));
  if (count < 1 || c.failed()) return;
  EVENTZEIGER& head = region ? ANFANGPTXREGIONZEIGER : video ? ANFANGCLIPPTXVIDEOZEIGER : ANFANGCLIPPT5ZEIGER;
  const char* kind = region ? "REGION" : video ? "VIDEO" : "AUDIO";
  const uint8_t* d = c.data();
  const uint64_t size = c.size();
  // The entries found (the next entry's number), those left out, and
  // whether the list ran otherwise than entry after entry.
  int32_t i = 0;
  std::vector<uint32_t> left_out, no_file, gain_cut;
  // The ids of the files an audio file list gave (a clip names its file by
  // the id less one).
  // The ids of the files an audio file list gave (a clip names its file by
  // the id less one).
  // Sorted, 8 bytes a file: a hash set of a large session's files would
  // be three times the size at the load's peak.
  std::optional<std::vector<int64_t>> listed_files;
  if (!region && !video && l.audio_files_listed) {
    listed_files.emplace();
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
      if (a->ID >= 1) listed_files->push_back(a->ID);
    if (!std::is_sorted(listed_files->begin(), listed_files->end()))
      std::sort(listed_files->begin(), listed_files->end());
  }
  bool irregular = false;
  std::optional<uint64_t> region_tail;
  EntryValues v;
  const uint64_t first = c.pos();
  uint64_t p = first;
  const PtxRun run(c, size, is_entry, is_name);
  while (p < size) {
    if (!run.item_at(p)) {
      // No entry: passed over by its size where that ends at an entry or
      // at the list's end, else up to the next entry found (a few bytes
      // after the last entry are the list's own).
      if (p == first && d[p] != 'Z')
        l.box("SUB ClipListe wo bin ich?", "The " + label + " list of this session does not begin with a clip "
                                           "entry: what stands before its first entry is passed over.");
      if (run.framed(p)) {
        p = run.declared_end(p);
        continue;
      }
      const uint64_t next = run.next_item_at(p);
      if (next < size || size - p >= 9) irregular = true;
      p = next;
      continue;
    }
    // The entry's size is confirmed where it ends at the next entry or at
    // the list's end; else the next entry is looked for. It ends where its
    // size says when that is confirmed or (the last entry) inside the
    // list, else where the next entry begins.
    const PtxRun::Span s = run.span_at(p);
    const uint64_t declared = run.declared_end(p);
    p = s.next;
    // Room for another entry's head after the last one: the list holds
    // what it cannot read.
    if (s.end != declared || (s.last && size - s.end >= 9)) irregular = true;
    if (!read_entry(l, c, s, region, video, region_tail, v)) {
      if (d[s.at] != 'Z')
        l.box("SUB ClipListe wo bin ich?", "Entry " + std::to_string(i + 1) + " of the " + label +
                                               " of this session cannot be read (its head is damaged). It is left "
                                               "out, with every clip that plays it; the log names them.");
      left_out.push_back(static_cast<uint32_t>(i));
      l.log("Clip:  " + std::to_string(i) + " cannot be read");
      ++i;
      continue;
    }
    const uint64_t source = region && v.has_source ? v.source : v.start;
    if (l.logs) l.log(entry_line(i, v, source, (region ? l.last_channel : v.channel) + 1));
    // An audio clip of a file the file list does not hold plays nothing of
    // the session's: its file number is damaged, and no other file may
    // take its place.
    if (v.gain_cut) gain_cut.push_back(static_cast<uint32_t>(i));
    if (listed_files && !std::binary_search(listed_files->begin(), listed_files->end(), int64_t{v.file} + 1)) {
      no_file.push_back(static_cast<uint32_t>(i));
      ++i;
      continue;
    }
    int64_t recin = clamp_time(source), length = clamp_time(v.length);
    if (video && !(l.frames_to_samples(source, recin) && l.frames_to_samples(v.length, length))) {
      // No rates yet: the entry is passed over, its number stays taken.
      ++i;
      continue;
    }
    EVENTZEIGER e = nullptr;
    APPENDCLIP(head, e);
    e->TYP = kind;
    e->NAME = v.name;
    e->ORIGNAME = v.name;
    e->CLIPINDEX = i;
    e->DATEIID = v.file;
    e->CHANNEL = static_cast<int8_t>((region ? l.last_channel : v.channel) + 1);
    e->RECIN = recin;
    e->RECOUT = clamp_time(static_cast<__int128>(recin) + length);
    e->PLAYIN = clamp_time(v.start);
    e->ENVELOPEID = static_cast<int32_t>(v.gain_number);
    // A region is in use once a playlist places it (the claims of the
    // region names tell placed and unplaced regions apart by this).
    if (region) e->USED = 0;
    ++i;
  }
  // What is left out is told by number; the entries the count names
  // beyond those found, where the list did not run whole to its end.
  const uint32_t entries = static_cast<uint32_t>(i);
  if (!left_out.empty()) {
    const std::string text = "PTX: " + label + ": " + entry_numbers(left_out) + " of " +
                             std::to_string(std::max(count, entries)) + " cannot be read; " +
                             (left_out.size() == 1 ? "it is" : "they are") + " left out";
    l.log(text);
    FEHLERSAMMELN("Loading: " + text);
  }
  if (!gain_cut.empty()) {
    const std::string text = "PTX: " + label + ": " + entry_numbers(gain_cut) + " of " +
                             std::to_string(std::max(count, entries)) +
                             (gain_cut.size() == 1 ? " ends" : " end") +
                             " before the clip-gain number its fields put there; no clip gain is read for " +
                             (gain_cut.size() == 1 ? "it" : "them");
    l.log(text);
    FEHLERSAMMELN("Loading: " + text);
  }
  if (!no_file.empty()) {
    const std::string text = "PTX: " + label + ": " + entry_numbers(no_file) + " of " +
                             std::to_string(std::max(count, entries)) +
                             (no_file.size() == 1 ? " names no file of the file list; it is left out"
                                                  : " name no file of the file list; they are left out");
    l.log(text);
    FEHLERSAMMELN("Loading: " + text);
  }
  PtxLoad::UnreadEntries& unread = l.unread[static_cast<int>(list)];
  if (irregular && entries < count) {
    const std::string text = "PTX: " + label + ": the entries after entry " + std::to_string(entries) + " of " +
                             std::to_string(count) + " cannot be read; " + std::to_string(count - entries) +
                             " of them are left out";
    l.log(text);
    FEHLERSAMMELN("Loading: " + text);
    unread.lost_from = entries;
    unread.lost_to = count;
  }
  for (const uint32_t n : left_out)
    unread.numbers.insert(std::upper_bound(unread.numbers.begin(), unread.numbers.end(), n), n);
  for (const uint32_t n : no_file)
    unread.no_file.insert(std::upper_bound(unread.no_file.begin(), unread.no_file.end(), n), n);
}

// ---- writing ---------------------------------------------------------------------------

namespace {

// A clip the audio clip list may hold as far as the clip itself tells:
// no region or picture clip, and one with a file.
bool sound_clip(EVENTZEIGER c) { return c->TYP != "REGION" && c->TYP != "VIDEO" && c->DATEIID != 0; }

}  // namespace

bool LISTED_SOUND(EVENTZEIGER c, SAVEZEIGER file) {
  return sound_clip(c) && (file == nullptr || (file->TYP != "VIDEO" && file->TYP != "REGION"));
}

bool LISTED_SOUND(EVENTZEIGER c, const frame::SaveMedia& media) {
  // The file is looked up only for a clip that may be listed.
  return sound_clip(c) && LISTED_SOUND(c, media.find(c->DATEIID));
}

frame::WrittenTrackRules PTX_TRACK_RULES(const frame::SaveMedia& media) {
  frame::WrittenTrackRules r;
  r.play = frame::TrackPlay::OneAtATime;
  r.plays = [&media](EVENTZEIGER c) { return c->TYP == "REGION" || LISTED_SOUND(c, media); };
  // The region clips of the markers and scenes stay as they lie, those on
  // the placeholder file too: each comes back as its marker, also where
  // two markers share a place.
  r.ruled = [](EVENTZEIGER c) { return c->TYP != "REGION"; };
  r.autofades = [&media](EVENTZEIGER c) { return LISTED_SOUND(c, media); };
  // A fade-out of a clip's own (no crossfade) within the clip beside its
  // fade-in: the region clips' and those of clips of no length.
  r.fit_fades = frame::WrittenTrackRules::FadeFit::FadeOutOfItsOwn;
  return r;
}

const frame::SaveMedia& PtxSave::media() {
  if (as_written_ != nullptr) return as_written_->media();
  if (!own_media_) own_media_ = std::make_shared<const frame::SaveMedia>();
  return *own_media_;
}

const frame::WrittenTrack& PtxSave::written(TRACKZEIGER t) {
  if (as_written_ != nullptr)
    if (const frame::WrittenTrack* w = as_written_->track(t)) return *w;
  const auto it = as_listed_.find(t);
  if (it != as_listed_.end()) return it->second;
  // Its own fade-outs fitted as the save's rule fits those of the tracks
  // it writes (a group's member track the save does not select).
  std::vector<EVENTZEIGER> listed;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) listed.push_back(c);
  frame::FIT_FADES_AS_WRITTEN(listed, frame::WrittenTrackRules::FadeFit::FadeOutOfItsOwn);
  return as_listed_.emplace(t, frame::WRITTEN_AS_LISTED(t, media())).first->second;
}

bool PLACED_CLIP(EVENTZEIGER c) {
  if (c->TYP == "REGION") return true;
  // A clip without a kind (as the AES31 reader leaves them) or of a file
  // kind is audio, as the audio clip list takes it.
  if (c->TYP == "VIDEO") return false;
  return c->DATEIID != 0 && !frame::SKIPS_CLIP(c);
}

namespace {

PtxPlaylists both(PtxPlaylists a, PtxPlaylists b) {
  const int32_t first = std::max(a.first, b.first);
  const int32_t end = std::min(a.first + a.count, b.first + b.count);
  return end > first ? PtxPlaylists{first, end - first} : PtxPlaylists{};
}

}  // namespace

PtxPlaylistWalk::PtxPlaylistWalk(const PtxSave& s, const TrackGroup& g, const frame::WrittenTrack& w)
    : written_(s.clip_list_written), every_{0, g.multichannel ? g.channels : 1}, clips_(w.clips) {
  if (!written_) return;
  const auto it = s.clip_entries.find(w.track);
  if (it != s.clip_entries.end()) listed_ = &it->second;
}

// The playlists of c, the clip at place listed of the audio clip list where
// the list has it there.
PtxPlaylists PtxPlaylistWalk::playlists_of(EVENTZEIGER c, std::size_t listed) const {
  if (!written_) return PLACED_CLIP(c) ? every_ : PtxPlaylists{};
  if (listed_ != nullptr && listed < listed_->size() && (*listed_)[listed].first == c) {
    const PtxPlacedClip& p = (*listed_)[listed].second;
    return {p.first_playlist, p.entries};
  }
  return c->TYP == "REGION" ? every_ : PtxPlaylists{};
}

PtxPlaylistWalk::At PtxPlaylistWalk::at(std::size_t i) {
  At a;
  const frame::WrittenClip& w = clips_[i];
  const EVENTZEIGER c = w.clip;
  const std::size_t here = next_listed_;
  a.on = i == next_ ? next_on_ : playlists_of(c, here);
  if (listed_ != nullptr && here < listed_->size() && (*listed_)[here].first == c) ++next_listed_;
  if (i > 0 && i - 1 == last_) {
    a.crossfade_in = last_out_;
  } else if (w.crossfade_in) {
    // A clip the walk was not shown: where the audio clip list has it, it
    // is the one before c there.
    a.crossfade_in = both(playlists_of(clips_[i - 1].clip, here > 0 ? here - 1 : kNone), a.on);
  }
  next_ = kNone;
  if (w.crossfade_out) {
    next_ = i + 1;
    next_on_ = playlists_of(clips_[next_].clip, next_listed_);
    a.crossfade_out = both(a.on, next_on_);
  }
  last_ = i;
  last_out_ = a.crossfade_out;
  return a;
}

namespace {

uint64_t non_negative(int64_t v) { return v > 0 ? static_cast<uint64_t>(v) : 0; }

// An empty list chunk (kind 1, count 0), registered.
void empty_chunk(PtxImage& o, uint16_t type) {
  const std::size_t at = o.begin_chunk(1, type);
  o.STORECHUNK(static_cast<uint32_t>(at), type, 1, 0, 0, 1);
  o.u32(0);
  o.end_chunk(at);
}

// The clips of each written track in turn with the group it belongs to,
// and the carry that restarts on every track.
template <class Each>
void each_track(PtxSave& s, Each each) {
  for (const TrackGroup& g : s.groups())
    for (TRACKZEIGER t : g.members) each(t, g);
}

// The channel entries of an audio clip: one per channel of a multichannel
// track that its (online) file has from the clip's own channel on, at
// least one, placed from the track's channel of the clip's number on: a
// clip of the right channel (a mono file's clip given channel 2, or one
// that plays a stereo file's second channel) plays on the right.
PtxPlacedClip entries_of(EVENTZEIGER c, const TrackGroup& g, SAVEZEIGER file) {
  const bool online = file != nullptr && file->OFFLINE() == 0 && file->CHANNELS >= 1;
  // The file's channel the first entry plays: a mono file has only its first.
  int32_t first = std::max<int32_t>(c->CHANNEL, 1) - 1;
  if (online) first = std::min<int32_t>(first, file->CHANNELS - 1);
  if (!g.multichannel) return {0, 1, first};
  const int32_t playlist = PLAYS_EVERY_CHANNEL(*c) ? 0 : std::clamp<int32_t>(c->CHANNEL, 1, g.channels) - 1;
  const int32_t room = g.channels - playlist;
  if (!online) return {playlist, room, first};
  return {playlist, std::clamp<int32_t>(file->CHANNELS - first, 1, room), first};
}

constexpr uint64_t kRegionOrigin = 1000000000000ULL;  // 10^12

void region_entry(PtxImage& o, EVENTZEIGER c, const std::string& name, uint64_t length, uint32_t number) {
  const std::size_t e = o.begin_chunk(2, 0x262b);
  const std::size_t n = o.begin_chunk(1, 0x2628);
  o.str(name);
  o.u8(0);
  // The length takes the bytes it needs, never fewer than 3.
  const unsigned lw = PACKED_WIDTH(length, 3);
  o.u8(0x50);
  o.u8(static_cast<uint8_t>(lw << 4));
  o.u8(0x44);
  o.u8(0x08);
  PUT_PACKED(o, kRegionOrigin, 5);
  PUT_PACKED(o, length, lw);
  o.raw(std::string_view("\x00\x58\x52\x0A\x00\x58\x52\x0A", 8));
  o.raw(std::string_view("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
  o.raw(std::string_view("\xFE\xFF\x00\x00\x00\x00\xFF\xFF\x04\x00\x04\x00", 12));
  o.u32(1);
  // The region source; its declared size ends 7 bytes into the first u64.
  o.raw(std::string_view("\x5A\x09\x00", 3));
  o.u32(58);
  o.u16(0x2523);
  o.raw(std::string_view("\x5A\x02\x00", 3));
  o.u32(14);
  o.u16(0x2526);
  o.zeros(12);
  o.u32(CLAMP_U32(c->PLAYIN, "region source start of " + c->NAME));
  o.u32(0);
  o.u32(0xFFFFFFFFu);
  o.zeros(16);
  o.u64(kRegionOrigin);
  o.u64(length + kRegionOrigin);
  o.u64(static_cast<uint64_t>(c->PLAYOUT));
  o.u32(static_cast<uint32_t>(c->ENVELOPEID));
  o.zeros(24);
  o.zeros(2);
  o.u32(0xFFFFFFFFu);
  o.end_chunk(n);
  o.u8(0);
  o.u32(number);
  o.u32(0);
  o.end_chunk(e);
}

void audio_entry(PtxImage& o, EVENTZEIGER c, uint32_t file, const std::string& name, uint64_t start,
                 uint64_t length, uint16_t channel) {
  const std::size_t e = o.begin_chunk(2, 0x2629);
  const std::size_t n = o.begin_chunk(1, 0x2628);
  o.str(name);
  o.u8(c->ENVELOPEID != -1 ? 1 : 0);
  // Start and length take the bytes they need, never fewer than 4.
  const unsigned sw = PACKED_WIDTH(start, 4), lw = PACKED_WIDTH(length, 4);
  o.u8(static_cast<uint8_t>(sw << 4));
  o.u8(static_cast<uint8_t>(lw << 4));
  o.u8(0);
  o.u8(0);
  PUT_PACKED(o, start, sw);
  PUT_PACKED(o, length, lw);
  o.raw(std::string_view("\xFE\xFF\x00\x00\x00\x00\xFF\xFF\x04\x00\x04\x00", 12));
  o.u32(0);
  o.zeros(12);
  o.zeros(5);
  o.u32(static_cast<uint32_t>(c->ENVELOPEID));
  o.end_chunk(n);
  o.u32(file);
  o.u16(channel);
  o.raw(std::string_view("\x00\x00\x80\x3F\x00\x00\x80\x3F", 8));
  o.u32(0);
  o.raw(std::string_view("\x00\x00\x00\x00\xFF", 5));
  o.end_chunk(e);
}

void write_region_list(PtxSave& s) {
  PtxImage& o = s.img;
  STATUS("write region list...");
  const std::size_t at = o.begin_chunk(1, 0x262c);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x262c, 1, 0, 0, 1);
  STATUS("... write region list");
  const std::size_t count_at = o.size();
  o.u32(0);
  uint32_t counter = 0;
  s.region_entries.clear();
  each_track(s, [&](TRACKZEIGER t, const TrackGroup& g) {
    const int32_t channels = g.multichannel ? g.channels : 1;
    const bool multichannel = g.multichannel;
    const std::vector<frame::WrittenClip>& clips = s.written(t).clips;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      const EVENTZEIGER c = clips[i].clip;
      if (c->TYP != "REGION") continue;
      c->ORIGDATEIID = counter;
      // Every channel entry of a region takes the half of a crossfade from
      // a region before it, and gives the half of one into the next clip.
      const EVENTZEIGER p = clips[i].crossfade_in ? clips[i - 1].clip : nullptr;
      const int64_t in = p != nullptr && p->TYP == "REGION" ? p->FADEOUT / 2 : 0;
      const int64_t length = c->RECOUT - c->RECIN - in - (clips[i].crossfade_out ? c->FADEOUT / 2 : 0);
      for (int32_t k = 0; k < channels; ++k) {
        s.region_entries.push_back(c);
        ++counter;
        region_entry(o, c, multichannel ? c->NAME + CHANNEL_SUFFIX(k) : c->NAME, non_negative(length), counter - 1);
      }
    }
  });
  o.u32(0);
  o.patch_u32(count_at, counter);
  o.end_chunk(at);
  s.regions = counter;
}

void write_audio_clip_list(PtxSave& s) {
  PtxImage& o = s.img;
  STATUS("write audio clip list...");
  const std::size_t at = o.begin_chunk(1, 0x262a);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x262a, 1, 0, 0, 1);
  STATUS("... write audio clip list");
  const std::size_t count_at = o.size();
  o.u32(0);
  uint32_t counter = 0;
  s.clip_entries.clear();
  s.clip_list_written = true;
  std::vector<std::size_t> places;  // of the listed clips in the written track
  each_track(s, [&](TRACKZEIGER t, const TrackGroup& g) {
    // The sound clips the list holds, each with its entries: only no save
    // record (SORTONLYUSEDFILES has told it already), or a record that is
    // no sound file, keeps a clip out. Every clip's entries are known
    // before the first is written: a crossfade lies on the playlists both
    // its clips play on.
    const frame::WrittenTrack& w = s.written(t);
    PtxSave::ListedClips& listed = s.clip_entries[t];
    listed.clear();
    places.clear();
    for (std::size_t i = 0; i < w.clips.size(); ++i) {
      const frame::WrittenClip& wc = w.clips[i];
      if (frame::SKIPS_CLIP(wc.clip) || !LISTED_SOUND(wc.clip, wc.file)) continue;
      listed.push_back({wc.clip, entries_of(wc.clip, g, wc.file)});
      places.push_back(i);
    }
    PtxPlaylistWalk walk(s, g, w);
    for (std::size_t k = 0; k < listed.size(); ++k) {
      const auto& [c, placed] = listed[k];
      // The file's number in the audio file list; without a written list
      // (a family written on its own) the save id counts from 1.
      const std::optional<uint32_t> number = s.audio_number(c->DATEIID);
      const uint32_t file_number = number ? *number : static_cast<uint32_t>(c->DATEIID - 1);
      c->ORIGDATEIID = counter;
      const PtxPlaylistWalk::At on = walk.at(places[k]);
      for (int32_t e = 0; e < placed.entries; ++e) {
        const int32_t l = placed.first_playlist + e;
        // The clip is as long on the timeline as it plays (a source range
        // of another length, as a reader may leave it, does not count). On
        // a playlist where it receives a crossfade it starts in the middle
        // of it; where it gives one it ends there.
        const int64_t in = on.crossfade_in.has(l) ? w.clips[places[k] - 1].clip->FADEOUT / 2 : 0;
        const int64_t length = c->PLAYOUT - c->PLAYIN - in - (on.crossfade_out.has(l) ? c->FADEOUT / 2 : 0);
        ++counter;
        audio_entry(o, c, file_number, g.multichannel ? c->NAME + CHANNEL_SUFFIX(l) : c->NAME,
                    non_negative(c->RECIN + in), non_negative(length), static_cast<uint16_t>(placed.first_channel + e));
      }
    }
  });
  o.patch_u32(count_at, counter);
  o.end_chunk(at);
  // The clips name their files by number in this list only: the numbers
  // are given back before the families that follow hold their own.
  std::vector<std::pair<int64_t, uint32_t>>().swap(s.audio_numbers);
}

}  // namespace

void PtxSave::audio_numbers_done() {
  const auto by_id = [](const std::pair<int64_t, uint32_t>& a, const std::pair<int64_t, uint32_t>& b) {
    return a.first < b.first;
  };
  if (!std::is_sorted(audio_numbers.begin(), audio_numbers.end(), by_id))
    std::stable_sort(audio_numbers.begin(), audio_numbers.end(), by_id);
}

std::optional<uint32_t> PtxSave::audio_number(int64_t id) const {
  const auto after = std::upper_bound(audio_numbers.begin(), audio_numbers.end(), id,
                                      [](int64_t v, const std::pair<int64_t, uint32_t>& e) { return v < e.first; });
  if (after == audio_numbers.begin() || std::prev(after)->first != id) return std::nullopt;
  return std::prev(after)->second;
}

void WRITE_CLIP_LISTS(PtxSave& s) {
  write_region_list(s);
  empty_chunk(s.img, 0x2632);
  write_audio_clip_list(s);
  empty_chunk(s.img, 0x2504);
}

void WRITE_VIDEO_CLIP_LIST(PtxSave& s) {
  STATUS("... write video clip list");
  empty_chunk(s.img, 0x262e);
}

}  // namespace protools
