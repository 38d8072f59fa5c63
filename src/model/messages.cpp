#include "model/messages.h"

#include <cstring>
#include <vector>

#include "model/arena.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/ui_port.h"

namespace model {

namespace {

// The list is appended at its end; the tail is kept here so that a long
// load does not walk the whole list per message. When the head changed
// behind our back (a reset, or a list built by hand) the tail is found
// again by one walk.
MARKERZEIGER g_head_seen = nullptr;
MARKERZEIGER g_tail = nullptr;
// The arena's release count when the tail was taken: after a release the
// remembered records are gone, whoever released them.
std::size_t g_generation = 0;

bool starts_with(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

void append_record(MARKERZEIGER rec) {
  if (ANFANG_FEHLERLISTE == nullptr) {
    ANFANG_FEHLERLISTE = rec;
  } else {
    if (ANFANG_FEHLERLISTE != g_head_seen || g_tail == nullptr ||
        g_generation != SESSION_ARENA().generation() || g_tail->NEXT != nullptr) {
      g_tail = ANFANG_FEHLERLISTE;
      while (g_tail->NEXT != nullptr) g_tail = g_tail->NEXT;
    }
    g_tail->NEXT = rec;
  }
  g_head_seen = ANFANG_FEHLERLISTE;
  g_tail = rec;
  g_generation = SESSION_ARENA().generation();
}

// The folded lines of the list: a record that stands for lines has the
// place of its entry here plus one as its INDEX (a line's record keeps 0).
// Record and lines are both in the session arena; after its release the
// entries are gone with them.
struct Folded {
  const markerliste* record;
  const FoldedLines* lines;
};
std::vector<Folded> g_folded;
std::size_t g_folded_generation = 0;

const FoldedLines* folded_of(const markerliste* m) {
  if (m->INDEX <= 0 || g_folded_generation != SESSION_ARENA().generation()) return nullptr;
  const std::size_t i = static_cast<std::size_t>(m->INDEX) - 1;
  return i < g_folded.size() && g_folded[i].record == m ? g_folded[i].lines : nullptr;
}

}  // namespace

void FEHLERSAMMELN(const std::string& msg) {
  if (starts_with(msg, "Loading: Resampling ")) RESAMPLING = true;
  if (starts_with(msg, "odd ")) return;
  LOGMESSAGES.push_back(msg);
  COLLECT_FOR_SAVE_LOG(msg);
}

void COLLECT_FOR_SAVE_LOG(const std::string& msg) {
  MARKERZEIGER rec = SESSION_ARENA().make<markerliste>();
  rec->NAME = msg;
  append_record(rec);
}

void COLLECT_FOR_SAVE_LOG(const FoldedLines* lines) {
  if (lines == nullptr || lines->size() == 0) return;
  if (g_folded_generation != SESSION_ARENA().generation()) {
    g_folded.clear();
    g_folded_generation = SESSION_ARENA().generation();
  }
  MARKERZEIGER rec = SESSION_ARENA().make<markerliste>();
  g_folded.push_back({rec, lines});
  rec->INDEX = static_cast<int32_t>(g_folded.size());
  append_record(rec);
}

void EACH_SAVE_LOG_LINE(const markerliste* m, const std::function<void(const std::string&)>& line) {
  if (const FoldedLines* lines = folded_of(m)) lines->each(line);
  else line(m->NAME);
}

std::size_t SAVE_LOG_LINE_COUNT(const markerliste* m) {
  const FoldedLines* lines = folded_of(m);
  return lines != nullptr ? lines->size() : 1;
}

std::string IO_ERROR_TEXT(int code) {
  std::string text = "IO-Error Nr " + std::to_string(code);
  // The number alone tells the user nothing: the system's words for it.
  if (code > 0) text += std::string(": ") + std::strerror(code);
  return text;
}

bool FEHLER(bool show, const std::string& msg) {
  CODE = IORESULT();
  if (show || (CODE != 0 && SEARCH)) {
    ui().ask(MsgKind::Error, msg + "\r\n" + IO_ERROR_TEXT(CODE), "Error");
    return true;
  }
  return CODE != 0;
}

void FORGET_MESSAGE_TAIL() {
  g_head_seen = nullptr;
  g_tail = nullptr;
  g_folded.clear();
}

int MESSAGE_COUNT() {
  std::size_t n = 0;
  for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) n += SAVE_LOG_LINE_COUNT(m);
  return static_cast<int>(n);
}

}  // namespace model
