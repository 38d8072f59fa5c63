// The metadata CSV list, written and read (see metadata_csv.h).
#include "tools/metadata_csv.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include "model/arena.h"
#include "model/byte_source.h"
#include "model/clock.h"
#include "model/dateinamen.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/platform.h"
#include "model/save_target.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "tools/reconform.h"

namespace tools {

using namespace model;

namespace {

const std::string kRule(49, '-');
constexpr std::size_t kFileLineFields = 24;

int64_t frame_rate() { return (FRAMERATE & 0xFF) != 0 ? (FRAMERATE & 0xFF) : 25; }

// A field as written: in double quotes when it holds the separator, a
// double quote, CR or LF.
void put_field(std::string& out, const std::string& v, char sign) {
  if (v.find_first_of(std::string{sign, '"', '\r', '\n'}) == std::string::npos) {
    out += v;
    return;
  }
  out += '"';
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string clock_line() {
  const std::time_t now = NOW_TIME();
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  const std::size_t len = std::strftime(buf, sizeof buf, "%Y-%m-%d;%H:%M:%S", &tm);
  return std::string(buf, len);
}

void file_line(std::string& out, const audioliste& a, bool tc, char sign) {
  std::vector<std::string> fields = {std::to_string(a.ID), FILE_NAME_PART(a.PFAD), FOLDER_PART(a.PFAD),
                                     SIZE_TEXT(a.FILESIZE), CSV_FORMAT_TEXT(a.FORMAT)};
  HEADER_AND_METADATA_FIELDS(a, tc, fields);
  fields.push_back(a.meta().TAKEID);
  for (const std::string& f : fields) {
    put_field(out, f, sign);
    out += sign;
  }
  put_field(out, a.meta().NOTE, sign);  // the last field has no separator after it
  out += '\n';
}

// ---- reading

// Where a file line stands after some of its text: whether a quoted field
// is still open, so a record can go on in the next line. Each line is
// looked at once, however many lines a field spans.
struct QuoteState {
  enum { FieldStart, Plain, Quoted, QuoteInQuoted } at = FieldStart;
  void feed(std::string_view s) {
    for (char c : s) {
      switch (at) {
        case FieldStart: at = c == '"' ? Quoted : c == ';' ? FieldStart : Plain; break;
        case Plain: if (c == ';') at = FieldStart; break;
        case Quoted: if (c == '"') at = QuoteInQuoted; break;
        case QuoteInQuoted: at = c == '"' ? Quoted : c == ';' ? FieldStart : Plain; break;
      }
    }
  }
  bool open() const { return at == Quoted; }
};

bool begins_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The fields of one file line, separated by ";". A field that begins with
// a double quote runs to the closing quote; two quotes inside stand for
// one. Returns false when the line ends inside a quoted field (the record
// goes on in the next line). Fields past the last one a list line has are
// not kept: a line of millions of separators makes no more fields.
bool split_fields(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  std::string f;
  std::size_t i = 0;
  for (;;) {
    if (fields.size() > kFileLineFields) return true;
    f.clear();
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return false;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            f += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        f += line[i++];
      }
      // Anything between the closing quote and the separator belongs to the
      // field, as a spreadsheet would keep it.
      while (i < line.size() && line[i] != ';') f += line[i++];
    } else {
      while (i < line.size() && line[i] != ';') f += line[i++];
    }
    fields.push_back(f);
    if (i >= line.size()) return true;
    ++i;  // the separator
  }
}

uint8_t channel_count(const std::string& s) {
  return static_cast<uint8_t>(std::clamp<int64_t>(STRTOVAL(s), 0, 255));
}

int32_t int32_field(const std::string& s) {
  return static_cast<int32_t>(std::clamp<int64_t>(STRTOVAL(s), INT32_MIN, INT32_MAX));
}

// A sample count of a list of sample counts: the whole field a number.
bool sample_count(const std::string& s, int64_t& v) {
  int32_t code = 0;
  v = VAL_INT64(s, code);
  return code == 0 && !s.empty();
}

Arena& arena_of(const AUDIOZEIGER& head) {
  if (&head == &ANF_VIEWER_ZEIGER) return VIEWER_ARENA();
  if (&head == &ANF_RECONF_ZEIGER) return RECONF_CANDIDATE_ARENA();
  return SESSION_ARENA();
}

}  // namespace

void HEADER_AND_METADATA_FIELDS(const audioliste& a, bool tc, std::vector<std::string>& out) {
  for (std::string v : {std::to_string(a.CHANNELS), std::to_string(a.RATE), std::to_string(a.BITS),
                        METADATA_TIME_TEXT(a.LENGTH, a.RATE, tc), METADATA_TIME_TEXT(a.TIMESTAMP, STAMP_RATE(a), tc),
                        a.meta().BWFDATE, a.meta().BWFTIME, a.meta().UBITS, a.meta().SCENE, a.meta().TAKE, a.meta().TAPE, a.meta().TAG, a.meta().SPEED, a.meta().ORIGINATOR,
                        a.meta().ORIGINATORREF, a.meta().TRACKNAMES, a.meta().NOTE})
    out.push_back(std::move(v));
}

std::string METADATA_TIME_TEXT(int64_t samples, int64_t rate, bool tc) {
  if (!tc) return std::to_string(samples);
  return WANDEL_SAMPLESTOTC_AT(false, samples, rate, frame_rate());
}

int64_t STAMP_RATE(const audioliste& a) { return SAMPLERATE != 0 ? SAMPLERATE : a.RATE; }

std::string CSV_FORMAT_TEXT(uint8_t format) {
  switch (format) {
    case 1: return "WAV";
    case 2: return "AIF";
    case 3: return "MXF";
    default: return "OTHER";
  }
}

std::string METADATA_CSV_TEXT(AUDIOZEIGER first, const CsvListHead& head, char sign) {
  std::string out;
  out += kRule + "\n";
  out += "Quarvelintor Version 7\n";
  out += clock_line() + "\n";
  out += kRule + "\n";
  out += "\n";
  out += "BWF Viewer File List:\n";
  out += "\n";
  out += "all files in Directory: " + head.folder + "\n";
  out += "complete Media size: " + std::to_string(head.all_bytes / 1048576) + " MB\n";
  if (!head.tc) out += "TCisSAMPLEvalue\n";
  out += "\n";
  for (const char* name : CSV_HEADER_NAMES) {
    out += name;
    out += sign;
  }
  out += "\n";
  for (AUDIOZEIGER a = first; a != nullptr; a = a->NEXT) file_line(out, *a, head.tc, sign);
  out += "\n";
  return out;
}

bool SAVE_METADATA_CSV(const std::string& target, AUDIOZEIGER first, const CsvListHead& head) {
  ui().status(0, "creating CSV file ...");
  ZIELDATEINAME = target;
  const char sign = CSV_SIGN != '\0' ? CSV_SIGN : ';';
  SaveTarget out;
  if (!out.open(target) || !out.write(METADATA_CSV_TEXT(first, head, sign)) || !out.commit()) {
    SET_IORESULT(out.error() != 0 ? out.error() : EIO);
    FEHLER(true, "Cannot write the file " + target);
    return false;
  }
  ui().status(0, "... " + target + " is created ! ");
  return true;
}

std::string CSV_PROPOSED_NAME(const std::string& folder_in) {
  std::string folder = folder_in.empty() ? HOME_DIR() + "/" : folder_in;
  std::string last = folder;
  if (!last.empty() && last.back() == '/') last.pop_back();
  last = FILE_NAME_PART(last);
  std::string name = folder + last + "_FileList";
  FINDEDATEINAMEN(name, ".csv");
  return name;
}

bool READ_METADATA_CSV(std::string_view text, AUDIOZEIGER& head, const std::string& mode, int32_t& count,
                       const ReconformOptions& o, const std::string& source) {
  count = 0;
  const bool reconform = mode == RECONFORM_MODE;
  // The number of lines, for the progress.
  const int64_t lines = std::max<int64_t>(1, std::count(text.begin(), text.end(), '\n') + 1);
  Arena& arena = arena_of(head);

  bool header_seen = false, samples = false;
  std::vector<std::string> f;
  std::string record;
  // Lines passed over are told by kind: the first of a kind with its line
  // number, the others as one count at the end, so a list of millions of
  // bad lines gives a few messages, not millions.
  struct PassedOver {
    const char* what;
    const char* kind;
    int64_t count = 0;
  };
  PassedOver too_long{" is too long, passed over", "too long"},
      few_fields{" has fewer than 24 fields, passed over", "fewer than 24 fields"},
      no_samples{": length or time stamp is no sample count, passed over", "no sample count"};
  const auto pass_over = [](PassedOver& kind, const std::string& where) {
    if (kind.count++ == 0) FEHLERSAMMELN(where + kind.what);
  };
  QuoteState quotes;
  int64_t line_no = 0, record_line = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++line_no;
    // Lists saved by other programs end their lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (quotes.open()) {
      // A quoted field goes on in this line.
      record += '\n';
      record += line;
      quotes.feed("\n");
    } else {
      if (!header_seen && line.size() > kMaxToken) {
        // No list line is that long: a file of zeros or another kind.
        break;
      }
      if (!header_seen || line.empty()) {
        if (begins_with(line, "TCisSAMPLEvalue")) samples = true;
        if (begins_with(line, "ID;File;Path;Size;")) header_seen = true;
        continue;
      }
      record.assign(line);
      record_line = line_no;
      quotes = QuoteState();
    }
    quotes.feed(line);
    const std::string where = "Metadata list: line " + std::to_string(record_line);
    if (record.size() > kMaxToken) {
      // A record longer than any token a reader takes: passed over, and a
      // quoted field that never closes ends the list there.
      pass_over(too_long, where);
      if (quotes.open()) break;
      record.clear();
      continue;
    }
    if (quotes.open()) {
      if (pos <= text.size()) continue;
      FEHLERSAMMELN(where + " ends inside a quoted field, passed over");
      break;
    }
    split_fields(record, f);
    record.clear();
    if (f.size() < kFileLineFields) {
      pass_over(few_fields, where);
      continue;
    }
    audioliste r;
    r.PFAD = f[2] + f[1];
    r.ORIGPFAD = r.PFAD;
    r.FORMAT = f[4] == "WAV" ? 1 : f[4] == "AIF" ? 2 : f[4] == "MXF" ? 3 : 0;
    r.CHANNELS = channel_count(f[5]);
    r.MULTICHANNEL = r.CHANNELS > 1 ? 1 : 0;
    r.RATE = int32_field(f[6]);
    r.BITS = int32_field(f[7]);
    if (samples) {
      if (!sample_count(f[8], r.LENGTH) || !sample_count(f[9], r.TIMESTAMP)) {
        pass_over(no_samples, where);
        continue;
      }
    } else {
      r.LENGTH = WANDEL_TC_AT(f[8], r.RATE, frame_rate());
      r.TIMESTAMP = WANDEL_TC_AT(f[9], STAMP_RATE(r), frame_rate());
    }
    r.set_meta().BWFDATE = f[10];
    r.set_meta().BWFTIME = f[11];
    r.set_meta().UBITS = f[12];
    r.set_meta().SCENE = f[13];
    r.set_meta().TAKE = f[14];
    r.set_meta().TAPE = f[15];
    r.set_meta().TAG = f[16];
    r.set_meta().SPEED = f[17];
    r.set_meta().ORIGINATOR = f[18];
    r.set_meta().ORIGINATORREF = f[19];
    r.set_meta().TRACKNAMES = f[20];
    r.set_meta().NOTE = f[21];
    r.set_meta().DESCRIPTOR = f[22];
    r.set_meta().TAKEID = f[23];
    if (f.size() > kFileLineFields) r.FILESIZE = STRTOVAL(f[24]);
    r.TYP = "AUDIO";
    r.MINRECIN = r.LENGTH;
    r.MAXRECOUT = 0;
    r.USED = 0;

    ui().tool_status(std::to_string(count * 100 / lines) + "%  " + r.PFAD);
    PUMP();
    if (reconform && USE_MONOTRACKS && r.CHANNELS != 1) continue;

    AUDIOZEIGER a = reconform && &head == &ANF_RECONF_ZEIGER ? NEW_RECONFORM_CANDIDATE() : nullptr;
    if (a == nullptr) {
      a = arena.make<audioliste>();
      LINK_AT_TAIL(head, a);
    }
    // The list links stay; everything else comes from the line.
    const AUDIOZEIGER next = a->NEXT, prev = a->PREV, last = a->LAST;
    *a = std::move(r);
    a->NEXT = next;
    a->PREV = prev;
    a->LAST = last;
    MEDIA_KEYS(*a, o);
    ++count;
    if (!reconform) a->ID = count;
  }
  for (const PassedOver* kind : {&too_long, &few_fields, &no_samples})
    if (kind->count > 1)
      FEHLERSAMMELN("Metadata list: " + std::to_string(kind->count - 1) + " more lines passed over (" + kind->kind +
                    ")");
  if (!source.empty() && header_seen) ui().status(0, "read " + source);
  return header_seen;
}

bool IMPORT_METADATA_FROMCSV(AUDIOZEIGER& head, const std::string& mode, const std::string& file, int32_t& count,
                             const ReconformOptions& o) {
  count = 0;
  std::string text;
  const int err = READ_WHOLE_FILE(file, text);
  if (err != 0) {
    SET_IORESULT(err);
    FEHLER(true, "Cannot read the file " + file);
    return false;
  }
  if (!READ_METADATA_CSV(text, head, mode, count, o, file)) {
    // Without the list's header line the file is no metadata list.
    SET_IORESULT(0);
    FEHLER(true, "Cannot read the file " + file);
    return false;
  }
  return true;
}

}  // namespace tools
