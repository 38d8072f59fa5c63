// The PTX clip lists, both directions: audio clips 0x262a (and the older
// 0x100b, read alike), regions 0x262c with their region source 0x2523,
// video clips 0x262e, and the empty chunks 0x2632 and 0x2504 the writer
// puts between them; and how a PTX session plays its written tracks (one
// clip at a time, PTX_TRACK_RULES).
//
// Globals: ANFANGCLIPPT5ZEIGER, ANFANGPTXREGIONZEIGER,
// ANFANGCLIPPTXVIDEOZEIGER (filled by the reader; the region list is
// rebuilt by the writer), SAMPLERATE and FRAMERATE (video entries), the
// clips of the written tracks (ORIGDATEIID set by the writer),
// EXPORT_ONLY_USED_FILES. The writer takes the crossfades as the overlap
// rule of the save made them (frame::CROSSFADES_INTO_NEXT): a clip's entry
// ends in the middle of its crossfade out, the next one starts there;
// region clips that start together are no crossfade, each is placed whole.
#include <algorithm>
#include <limits>
#include <string>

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

// The values of one entry; those of the name sub-chunk stay from the entry
// before when an entry's name sub-chunk is missing.
struct EntryValues {
  std::string name;
  uint8_t gain_flag = 0;
  uint64_t start = 0, length = 0, source = 0;
  bool has_source = false;
  uint32_t file = 0;
  uint16_t channel = 0;
  uint32_t gain_number = 0;
};

// The name sub-chunk (after its header) of an entry.
void read_name_chunk(ByteCursor& nb, EntryValues& v, bool region, bool video) {
  v.name = PTX_STRING(nb);
  ENTFERNE_ZEICHEN(v.name, '"');
  v.start = v.length = v.source = 0;
  v.has_source = false;
  v.file = 0;
  v.gain_number = 0;
  v.gain_flag = nb.u8();
  const uint8_t l1 = nb.u8(), l2 = nb.u8(), l3 = nb.u8(), l4 = nb.u8();
  if (!video) PACKED_FIELD(nb, l1 & 15);
  v.start = PACKED_FIELD(nb, l1 >> 4);
  PACKED_FIELD(nb, l2 & 15);
  v.length = PACKED_FIELD(nb, l2 >> 4);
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
      v.has_source = nb.ok();
      nb.seek(src.end());
    }
  }
  nb.skip(17);
  v.gain_number = nb.u32le();
}

// Where the entry after a damaged one begins (its size does not end where
// the next entry's head is): the first place from `from` on where an entry
// head ('Z', an entry type) begins whose size ends inside the list; the
// list's size when there is none.
uint64_t next_entry_head(const ByteCursor& c, uint64_t from) {
  const uint8_t* d = c.data();
  for (uint64_t p = from; p + 9 <= c.size(); ++p) {
    if (d[p] != 'Z') continue;
    const uint64_t size = uint64_t{d[p + 3]} | uint64_t{d[p + 4]} << 8 | uint64_t{d[p + 5]} << 16 |
                          uint64_t{d[p + 6]} << 24;
    const uint16_t type = static_cast<uint16_t>(d[p + 7] | d[p + 8] << 8);
    if (is_entry(type) && size >= 2 && p + 7 + size <= c.size()) return p;
  }
  return c.size();
}

}  // namespace

void READ_CLIP_LIST(PtxLoad& l, ByteCursor& c, uint16_t type) {
  const uint32_t count = c.u32le();
  const bool region = type == 0x262c, video = type == 0x262e;
  const std::string label = region ? "Regions" : video ? "Video Clips" : "Audio Clips";
  l.log(label + ": " + std::to_string(count));
  if (count < 1) return;
  EVENTZEIGER& head = region ? ANFANGPTXREGIONZEIGER : video ? ANFANGCLIPPTXVIDEOZEIGER : ANFANGCLIPPT5ZEIGER;
  const char* kind = region ? "REGION" : video ? "VIDEO" : "AUDIO";
  EntryValues v;
  int32_t i = 0;
  // The entries taken out of the list, and whether one could not be read:
  // an entry whose size does not end where the next entry begins leaves
  // the entries after it to be found by their heads, and what the list
  // then lacks is told with the entry after which it went wrong.
  uint64_t taken = 0, after = 0;
  bool unreadable = false;
  uint64_t entry_at = 0;
  const auto trouble = [&](uint64_t last_whole) {
    if (!unreadable) after = last_whole;
    unreadable = true;
  };
  const auto next_entry = [&]() {
    if (NEXT_IS_CHUNK(c)) return true;
    if ((c.at_end() && c.ok()) || taken >= count) return false;
    // The last entry's size ends past the list (it was read as far as the
    // list goes), or where no entry begins.
    trouble(c.ok() ? taken : taken - 1);
    c.clear();
    const uint64_t at = next_entry_head(c, entry_at + 9);
    if (at >= c.size()) return false;
    c.seek(at);
    return true;
  };
  do {
    entry_at = c.pos();
    const ChunkHead h = READ_CHUNK_HEAD(c);
    if (!h.complete) {
      trouble(taken);
      break;
    }
    ++taken;
    if (h.mark != 'Z' || !is_entry(h.type)) {
      // The record stands with its defaults; the entry number stays.
      EVENTZEIGER e = nullptr;
      APPENDCLIP(head, e);
      e->TYP = kind;
      if (h.mark != 'Z') l.box("SUB ClipListe wo bin ich?");
      c.seek(h.end());
      continue;
    }
    ByteCursor entry = CHUNK_BODY(c, h);
    v.name.clear();
    const ChunkHead n = READ_CHUNK_HEAD(entry);
    bool source_chunk = false;
    if (n.complete && n.mark == 'Z' && (n.type == 0x2628 || n.type == 0x1007)) {
      ByteCursor nb = CHUNK_BODY(entry, n);
      read_name_chunk(nb, v, region, video);
      source_chunk = v.has_source;
    } else {
      if (n.complete && n.mark != 'Z') l.box("SUB Clipinhalt wo bin ich?");
      entry.seek(n.end());
    }
    if (region) {
      v.file = 0;
      if (source_chunk && entry.size() >= 8) {
        ByteCursor tail(entry.data(), entry.size());
        tail.seek(entry.size() - 8);
        v.file = tail.u32le();
      }
    } else {
      v.file = entry.u32le();
      v.channel = entry.u16le();
      entry.skip(17);
      l.last_channel = v.channel;
    }
    const uint64_t source = region && source_chunk ? v.source : v.start;
    if (l.logs)
      l.log("Clip:  " + std::to_string(i) + " " + std::to_string(v.gain_flag) + "  " + v.name +
            "\t RecIn/L\xC3\xA4nge: " + std::to_string(source) + " " + std::to_string(v.length) +
            "\tClipGainID/AudioID/Channel: " + std::to_string(v.gain_number) + " " + std::to_string(v.file) + " " +
            std::to_string((region ? l.last_channel : v.channel) + 1));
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
  } while (next_entry());
  if (unreadable && taken < count) {
    const std::string text = "PTX: " + label + ": the entries after entry " + std::to_string(after) + " of " +
                             std::to_string(count) + " cannot be read; " + std::to_string(count - taken) +
                             " of them are left out";
    l.log(text);
    FEHLERSAMMELN("Loading: " + text);
  }
}

// ---- writing ---------------------------------------------------------------------------

bool LISTED_SOUND(EVENTZEIGER c, const frame::SaveMedia& media) {
  if (c->TYP == "REGION" || c->TYP == "VIDEO" || c->DATEIID == 0) return false;
  const SAVEZEIGER file = media.find(c->DATEIID);
  return file == nullptr || (file->TYP != "VIDEO" && file->TYP != "REGION");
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
  return r;
}

bool PLACED_CLIP(EVENTZEIGER c) {
  if (c->TYP == "REGION") return true;
  // A clip without a kind (as the AES31 reader leaves them) or of a file
  // kind is audio, as the audio clip list takes it.
  if (c->TYP == "VIDEO") return false;
  return c->DATEIID != 0 && !frame::SKIPS_CLIP(c);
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
  const int32_t playlist = PLAYS_EVERY_CHANNEL(c) ? 0 : std::clamp<int32_t>(c->CHANNEL, 1, g.channels) - 1;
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
  ANFANGPTXREGIONZEIGER = nullptr;
  each_track(s, [&](TRACKZEIGER t, const TrackGroup& g) {
    const int32_t channels = g.multichannel ? g.channels : 1;
    const bool multichannel = g.multichannel;
    int64_t carry = 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->TYP != "REGION") continue;
      const bool overlap = frame::CROSSFADES_INTO_NEXT(c);
      c->ORIGDATEIID = counter;
      // Every channel entry of a clip takes the carry the clip before left.
      const int64_t in = carry;
      const int64_t length = c->RECOUT - c->RECIN - in - (overlap ? c->FADEOUT / 2 : 0);
      for (int32_t k = 0; k < channels; ++k) {
        EVENTZEIGER r = nullptr;
        APPENDCLIP(ANFANGPTXREGIONZEIGER, r);
        COPYCLIP(c, r);
        r->ORIGDATEIID = counter;  // its own entry number
        ++counter;
        region_entry(o, c, multichannel ? c->NAME + CHANNEL_SUFFIX(k) : c->NAME, non_negative(length), counter - 1);
      }
      carry = overlap ? c->FADEOUT / 2 : 0;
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
  const frame::SaveMedia media;
  each_track(s, [&](TRACKZEIGER t, const TrackGroup& g) {
    int64_t carry = 0;
    for (EVENTZEIGER c : frame::WRITTEN_CLIPS(t)) {
      if (c->TYP == "REGION" || c->TYP == "VIDEO") continue;
      if (!LISTED_SOUND(c, media)) {
        // No save record (SORTONLYUSEDFILES has told it already), or a
        // record that is no sound file (the audio file list has it not).
        carry = 0;
        continue;
      }
      const SAVEZEIGER file = media.find(c->DATEIID);
      // The file's number in the audio file list; without a written list
      // (a family written on its own) the save id counts from 1.
      const auto number = s.audio_numbers.find(c->DATEIID);
      const uint32_t file_number =
          number != s.audio_numbers.end() ? number->second : static_cast<uint32_t>(c->DATEIID - 1);
      const bool overlap = frame::CROSSFADES_INTO_NEXT(c);
      c->ORIGDATEIID = counter;
      const int64_t in = carry;
      // The clip is as long on the timeline as it plays (a source range of
      // another length, as a reader may leave it, does not count). A clip
      // that receives a crossfade starts the carry later; one that gives
      // one ends in the middle of it.
      const int64_t length = c->PLAYOUT - c->PLAYIN - in - (overlap ? c->FADEOUT / 2 : 0);
      const PtxPlacedClip placed = entries_of(c, g, file);
      s.clip_entries[c] = placed;
      for (int32_t k = 0; k < placed.entries; ++k) {
        ++counter;
        audio_entry(o, c, file_number, g.multichannel ? c->NAME + CHANNEL_SUFFIX(placed.first_playlist + k) : c->NAME,
                    non_negative(c->RECIN + in), non_negative(length), static_cast<uint16_t>(placed.first_channel + k));
      }
      carry = overlap ? c->FADEOUT / 2 : 0;
    }
  });
  o.patch_u32(count_at, counter);
  o.end_chunk(at);
}

}  // namespace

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
