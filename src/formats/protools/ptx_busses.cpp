// The PTX busses and I/O setup, both directions: the outputs 0x2603 read
// into the bus list (one 0x2602 entry per bus) and the inputs 0x1022
// counted; after the walk every bus becomes a track and the tracks it
// feeds get fresh bus ids (ADDBUSGROUPS). The writer's I/O setup is fixed:
// 0x1018, the outputs with the one stereo bus "BUS" that every written
// track is routed to, the inputs and the template run after them.
//
// Globals: ANFANGBUSLISTZEIGER and BUSID (outputs reader, ADDBUSGROUPS),
// ANFANGTRACKZEIGER and TRACKANZAHL (ADDBUSGROUPS).
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_tracks.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

// ---- reading ----------------------------------------------------------------------------

void READ_OUTPUTS(PtxLoad& l, ByteCursor& c) {
  const uint32_t announced = c.u32le();
  l.log("Busses: " + std::to_string(announced));
  // An entry ends at least seven bytes after it starts (a size of 0 ends
  // it right after its size field), so no more can stand in the chunk;
  // the count cut to that keeps BUSID (count + 1000) far from overflowing.
  const uint64_t room = c.remaining() / 7;
  const uint32_t count = announced > room ? static_cast<uint32_t>(room) : announced;
  if (count < announced)
    FEHLERSAMMELN("PTX: the outputs announce " + std::to_string(announced) + " busses, the chunk holds at most " +
                  std::to_string(room));
  BUSID = static_cast<int32_t>(1000 + count);
  for (uint32_t i = 0; i < count && c.ok() && !c.at_end(); ++i) {
    const ChunkHead h = READ_CHUNK_HEAD(c);
    if (!h.complete) break;
    // An entry of another kind counts as one of the busses but gives none.
    if (h.is(0x2602)) {
      ByteCursor e = CHUNK_BODY(c, h);
      e.u8();
      const uint8_t code = e.u8();
      const std::string name = PTX_STRING(e);
      TRACKZEIGER b = nullptr;
      APPENDTRACK(ANFANGBUSLISTZEIGER, b);
      b->TYP = "GROUP";
      b->STEREOSPLIT = code == 0 ? 0 : 1;
      std::string format;
      int32_t channels_minus_1 = 0;
      if (CHANNEL_FORMAT(code, format, channels_minus_1)) b->CHANNELINDEX = static_cast<uint8_t>(channels_minus_1);
      else format = std::to_string(code);
      l.channel_format = format;
      l.log("  Bus " + std::to_string(i + 1) + ": \t" + name + " " + format);
      b->FORMAT = format;
      b->NAME = name;
      b->INID = static_cast<int32_t>(1001 + i);
      b->OUTID = b->INID;
      b->INDEX = 0;
      b->POSITION = 0;
    }
    if (!c.seek(h.end())) break;
  }
}

void READ_INPUTS(PtxLoad& l, ByteCursor& c) { l.log("I/O Inputs: " + std::to_string(c.u32le())); }

// ---- after the walk ------------------------------------------------------------------------

int32_t INC_BUSID() {
  BUSID = static_cast<int32_t>(static_cast<uint32_t>(BUSID) + 1u);
  return BUSID;
}

// Each bus becomes a track, selected when a track takes its input from the
// bus or sends to it; each track fed by the bus gets a fresh OUTID, and the
// bus track's OUTPUT is the last of them. The tracks fed by a bus and the
// tracks sending to it are found through indexes built once, with the
// result a walk over all tracks per bus gives.
void ADDBUSGROUPS() {
  if (ANFANGBUSLISTZEIGER == nullptr) return;
  // The tracks by their INPUT, in list order, and how many send to each
  // OUTPUT. A bus track takes its bus's INPUT, which the outputs reader
  // leaves 0, and no bus has the id 0, so no bus feeds a bus track.
  std::unordered_map<int32_t, std::vector<TRACKZEIGER>> fed;
  std::unordered_map<int32_t, uint64_t> sending;
  for (TRACKZEIGER x = ANFANGTRACKZEIGER; x != nullptr; x = x->NEXT) {
    if (x->INPUT != 0) fed[x->INPUT].push_back(x);
    ++sending[x->OUTPUT];
  }
  // Busses of one id (a file with more than one outputs chunk) feed the
  // same tracks again. After the first of them only tracks other than
  // "GROUP" are left, each renumbered once more per bus: only the ids of
  // the last such round stay, so a round is only counted, and its ids
  // given at the end.
  std::unordered_set<int32_t> settled;
  std::unordered_map<int32_t, uint32_t> last_round;
  for (TRACKZEIGER b = ANFANGBUSLISTZEIGER; b != nullptr; b = b->NEXT) {
    TRACKZEIGER t = nullptr;
    COPY_TRACK(b, t);
    t->NAME = b->NAME;
    t->SELECTED = 0;
    ++sending[t->OUTPUT];
    auto it = b->INID == 0 ? fed.end() : fed.find(b->INID);
    if (it != fed.end() && !it->second.empty()) {
      std::vector<TRACKZEIGER>& xs = it->second;
      --sending[t->OUTPUT];
      if (settled.count(b->INID) != 0) {
        last_round[b->INID] = static_cast<uint32_t>(BUSID) + 1u;
        BUSID = static_cast<int32_t>(static_cast<uint32_t>(BUSID) + static_cast<uint32_t>(xs.size()));
        t->OUTPUT = BUSID;
      } else {
        std::vector<TRACKZEIGER> kept;
        for (TRACKZEIGER x : xs) {
          x->OUTID = INC_BUSID();
          t->OUTPUT = x->OUTID;
          if (x->TYP == "GROUP") x->INPUT = 0;
          else kept.push_back(x);
        }
        xs.swap(kept);
        settled.insert(b->INID);
      }
      ++sending[t->OUTPUT];
      t->SELECTED = 1;
    }
    auto s = sending.find(b->OUTID);
    if (s != sending.end() && s->second > 0) t->SELECTED = 1;
  }
  for (const auto& [inid, first] : last_round) {
    uint32_t id = first;
    for (TRACKZEIGER x : fed[inid]) x->OUTID = static_cast<int32_t>(id++);
  }
}

// ---- writing -------------------------------------------------------------------------------

namespace {

// The bus entry's tail after its fixed head: a routing block that opens
// two nested chunks (0x2601 and 0x2600). Their sizes are those of chunks
// that end with the entry: the "OUTPUT" string and the 18 bytes after this
// tail lie inside both.
constexpr char kBusRest[] =
    "\x2A\x00\x00\x00\xA4\xC0\x44\x00\xEC\x31\xFC\xDA\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x5A\x01\x00\x43\x00\x00\x00\x01\x26\x01\x00\x00\x00"
    "\x5A\x06\x00\x36\x00\x00\x00\x00\x26\x0A\x04\x00\x00\x35\xE5\xB1\xEC\x00\x00\x00\x00\x2A\x00\x00\x00\xA4\xC0\x44"
    "\x00\xED\x31\xFC\xDA";
static_assert(sizeof kBusRest - 1 == 74);

constexpr char kBusHead[] = "\x02\x00\x00\x00\x01\x00\x02\x00\xFF\xFF\x01\x01\x00\x00\x00\x00";
constexpr char kBusFoot[] = "\x01\x01\x00\x00\x00\x00\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00\xFF\x00";

std::string_view bytes_of(const char* b, std::size_t with_nul) { return {b, with_nul - 1}; }

}  // namespace

void WRITE_IO_SETUP(PtxSave& s) {
  PtxImage& o = s.img;
  const std::size_t pre = o.begin_chunk(1, 0x1018);
  o.u32(0);
  o.end_chunk(pre);
  o.STORECHUNK(static_cast<uint32_t>(pre), 0x1018, 1, 0, 0, 1);

  const std::size_t outputs = o.begin_chunk(1, 0x2603);
  o.u32(1);
  const std::size_t bus = o.begin_chunk(3, 0x2602);
  o.u8(2);
  o.u8(1);  // stereo
  o.str("BUS");
  o.raw(bytes_of(kBusHead, sizeof kBusHead));
  o.raw(bytes_of(kBusRest, sizeof kBusRest));
  o.str("OUTPUT");
  o.raw(bytes_of(kBusFoot, sizeof kBusFoot));
  o.end_chunk(bus);
  o.end_chunk(outputs);
  o.STORECHUNK(static_cast<uint32_t>(outputs), 0x2603, 1, 0, 0, 1);

  const std::size_t inputs = o.begin_chunk(2, 0x1022);
  STATUS("... write i7o setup");
  o.zeros(8);
  o.end_chunk(inputs);
  o.STORECHUNK(static_cast<uint32_t>(inputs), 0x1022, 1, 0, 0, 1);

  WRITE_RAWDATA_02(s);
}

}  // namespace protools
