// The PTX session in the session_dump program: "ptx FILE" is Open > Pro
// Tools session with FILE taken as the dropped file (the rates come from
// the file, so --rate and --fps are refused); "--save ptx OUT" writes the
// session as it stands with its save list built and ZIELDATEINAME set to
// OUT for the run (--fixed-clock pins the key byte to 1); "--chunks" adds
// the plain image of the file read or written: one chunk line per
// top-level chunk (a file list's with its table and file entries) and one
// fooder line per index entry with its verdicts.
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/protools/ptx_container.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_save.h"
#include "model/byte_cursor.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "support/session_dump.h"
#include "support_tools/dump_dialogs.h"

namespace {

using protools::HEX2;

// The image of the last file read or written, scrambled as in the file.
std::string& last_image() {
  static std::string image;
  return image;
}

std::string type_text(uint16_t t) { return HEX2(t >> 8) + HEX2(t & 0xFF); }

// What a listed offset holds, as the reader's check says it.
std::string verdict(const std::string& plain, uint16_t type, uint64_t offset) {
  model::ByteCursor c(plain);
  if (!c.seek(offset) || c.u8() != 'Z') return "force";
  c.skip(6);
  const uint16_t found = c.u16le();
  if (c.failed()) return "force";
  return found == type ? "ok" : "sub";
}

// The folder table of a file list (0x1004 audio, 0x1006 video, 0x2096
// render sources) entry by entry, then its file descriptions (0x1003 with
// its 0x1001), as a reader walks them: "listentry LIST=1004 INDEX=0
// KIND=2 PARENT=1 NAME=a.wav CODE=EVAW" (CODE the four bytes after the
// name) and "fileentry LIST=1004 TABLEINDEX=2 RATE=48000 CHANNELS=1
// BITS=24 LENGTH=...".
void print_file_list(std::ostream& out, model::ByteCursor body, uint16_t type) {
  const std::string list = type_text(type);
  const uint32_t files = body.u32le();
  const protools::ChunkHead th = protools::READ_CHUNK_HEAD(body);
  if (!th.is(0x103a)) return;
  model::ByteCursor t = protools::CHUNK_BODY(body, th);
  const uint32_t entries = t.u32le();
  out << "filelist LIST=" << list << " FILES=" << files << " ENTRIES=" << entries << '\n';
  for (uint32_t i = 0; i < entries && t.ok() && !t.at_end(); ++i) {
    const unsigned kind = t.u8();
    const uint32_t parent = t.u32le();
    const std::string name = protools::PTX_STRING(t);
    std::string code(4, '\0');
    for (char& ch : code) ch = static_cast<char>(t.u8());
    if (t.failed()) break;
    out << "listentry LIST=" << list << " INDEX=" << i << " KIND=" << kind << " PARENT=" << static_cast<int32_t>(parent)
        << " NAME=" << testing_support::DumpValue(name) << " CODE=" << testing_support::DumpValue(code) << '\n';
  }
  while (body.ok() && !body.at_end()) {
    const protools::ChunkHead h = protools::READ_CHUNK_HEAD(body);
    if (!h.is(0x1003)) break;
    model::ByteCursor e = protools::CHUNK_BODY(body, h);
    const uint32_t index = e.u32le();
    const protools::ChunkHead dh = protools::READ_CHUNK_HEAD(e);
    if (!dh.is(0x1001)) break;
    model::ByteCursor d = protools::CHUNK_BODY(e, dh);
    const uint32_t rate = d.u32le();
    const unsigned channels = d.u8(), bits = d.u8();
    const uint64_t length = d.u64le();
    if (d.failed()) break;
    out << "fileentry LIST=" << list << " TABLEINDEX=" << index << " RATE=" << rate << " CHANNELS=" << channels
        << " BITS=" << bits << " LENGTH=" << length << '\n';
  }
}

void print_chunks(std::ostream& out) {
  if (!testing_support::DumpSwitch("--chunks") || last_image().size() < protools::PTX_FIRST_CHUNK) return;
  std::string plain = last_image();
  protools::PTX_SCRAMBLE(plain.data(), plain.size(), static_cast<uint8_t>(plain[18]), static_cast<uint8_t>(plain[19]));
  model::ByteCursor c(plain);
  c.seek(protools::PTX_FIRST_CHUNK);
  uint64_t fooder = 0, fooder_end = 0;
  while (c.ok() && !c.at_end()) {
    const uint64_t pos = c.pos();
    const protools::ChunkHead h = protools::READ_CHUNK_HEAD(c);
    if (!h.complete || h.mark != 'Z') break;
    out << "chunk POS=" << pos << " KIND=" << h.kind << " SIZE=" << h.size << " TYPE=" << type_text(h.type) << '\n';
    if (h.type == 0x1004 || h.type == 0x1006 || h.type == 0x2096) {
      model::ByteCursor at = c;
      print_file_list(out, protools::CHUNK_BODY(at, h), h.type);
    }
    if (h.type == 0x0002) {
      fooder = h.base + 2;
      fooder_end = h.end();
    }
    if (!c.seek(h.end())) break;
  }
  if (fooder == 0) return;
  model::ByteCursor f(plain.data(), fooder_end <= plain.size() ? fooder_end : plain.size());
  f.seek(fooder);
  f.u32le();
  while (f.ok() && !f.at_end()) {
    const uint32_t path_len = f.u32le();
    uint16_t type = f.u16le();
    std::string path = type_text(type);
    f.skip(4);
    const uint32_t flag = f.u8();
    const uint32_t number = f.u32le();
    // The offsets are of the innermost type of the path.
    for (uint32_t s = 1; s < path_len && f.ok(); ++s) {
      type = f.u16le();
      path += "/" + type_text(type);
      f.skip(9);
    }
    const uint32_t instances = f.u32le();
    std::ostringstream offsets, verdicts;
    for (uint32_t i = 0; i < instances && f.ok() && !f.at_end(); ++i) {
      f.skip(3);
      const uint16_t m = f.u16le();
      for (uint32_t k = 0; k < m && f.ok(); ++k) {
        const uint32_t o = f.u32le();
        if (f.failed()) break;
        offsets << (offsets.tellp() > 0 ? "," : "") << o;
        verdicts << (verdicts.tellp() > 0 ? "," : "") << verdict(plain, type, o);
      }
      f.skip(6);
    }
    if (f.failed()) break;
    out << "fooder PATH=" << path << " FLAG=" << flag << " NUMBER=" << number << " OFFSETS=" << offsets.str()
        << " VERDICTS=" << verdicts.str() << '\n';
  }
}

const bool kFlags = [] {
  testing_support::RegisterDumpRatesFromFile("ptx");
  testing_support::RegisterDumpSwitch("--chunks");
  return true;
}();

const testing_support::DumpRegistration kPtx{testing_support::DumpFormat{
    "ptx",
    [](const std::vector<std::string>& files) {
      if (files.size() != 1) return false;
      // The file as read, for --chunks only: a run that measures the
      // load's memory does not hold a second image beside the reader's.
      if (testing_support::DumpSwitch("--chunks")) model::READ_WHOLE_FILE(files.front(), last_image());
      else last_image().clear();
      return protools::LOAD_PTX(files.front()) == frame::Outcome::Done;
    },
    nullptr,
    [](const std::string& out) {
      testing_support::DumpDialogs d;
      d.save_file = out;
      if (protools::SAVE_PTX_SESSION() != frame::Outcome::Done) return false;
      // The file as written, wherever the save put it (a project folder),
      // for --chunks only: a run that measures the save's memory does not
      // hold the file after it.
      if (!testing_support::DumpSwitch("--chunks")) return true;
      return model::READ_WHOLE_FILE(model::ZIELDATEINAME, last_image()) == 0;
    },
    print_chunks}};

}  // namespace
