// The reconform tool's name keys: the split of a file name into a take key
// and a track key, and the media keys of a candidate. Touches no globals.
#include <algorithm>
#include <string>

#include "tools/reconform.h"

namespace tools {

namespace {

std::string base_name(const std::string& name) {
  const auto sep = name.find_last_of("/\\");
  std::string n = sep == std::string::npos ? name : name.substr(sep + 1);
  const auto dot = n.rfind('.');
  if (dot != std::string::npos) n.erase(dot);
  return n;
}

std::string reversed(std::string s) {
  std::reverse(s.begin(), s.end());
  return s;
}

// The character of sign at index i as a one-character sign; empty when the
// edit is shorter (a sign that never occurs).
std::string sign_at(const std::string& sign, std::size_t i) {
  return i < sign.size() ? sign.substr(i, 1) : std::string();
}

}  // namespace

void ERSTELLE_TRACKNAMEN(const std::string& name, const std::string& sign, Structure structure,
                         bool second_sign, std::string& track, std::string& take) {
  if (structure == Structure::NONE) return;
  const bool last = structure == Structure::LAST_TAKE || structure == Structure::LAST_TRACK;
  std::string n = base_name(name);
  if (last) n = reversed(n);
  // 0-based positions; npos stands for "past the end".
  const std::size_t p1 = sign.empty() ? std::string::npos : n.find(sign[0]);
  std::size_t p2 = std::string::npos;
  if (second_sign && p1 != std::string::npos) p2 = n.find(sign[0], p1 + 1);
  const std::string first = n.substr(0, p1 == std::string::npos ? n.size() : p1);
  std::string second;
  if (p1 != std::string::npos) second = n.substr(p1 + 1, p2 == std::string::npos ? std::string::npos : p2 - p1 - 1);
  switch (structure) {
    case Structure::FIRST_TAKE: take = first; track = second; break;
    case Structure::FIRST_TRACK: take = second; track = first; break;
    case Structure::LAST_TAKE: take = reversed(first); track = reversed(second); break;
    case Structure::LAST_TRACK: take = reversed(second); track = reversed(first); break;
    case Structure::NONE: break;
  }
}

void MEDIA_KEYS(model::audioliste& a, const ReconformOptions& o) {
  const std::string sign1 = sign_at(o.SPLITSIGN_MEDIA, 0);
  const std::string sign2 = sign_at(o.SPLITSIGN_MEDIA, 1);
  const bool second = o.USE_SECOND_SPLITSIGN;
  std::string track, take;
  if (o.MEDIA_RCN == Reference::TC) {
    // Matching goes by time alone: the take key is the time key, and the
    // track key comes from the file's own name (the Replace Files mode and
    // the track count read it).
    std::string ignored;
    ERSTELLE_TRACKNAMEN(a.PFAD, sign1, o.MEDIA_STRUCTURE, second, track, ignored);
    if (a.CHANNELS != 1) track = "0";
    if (track.empty()) ERSTELLE_TRACKNAMEN(a.PFAD, sign2, o.MEDIA_STRUCTURE, second, track, ignored);
    take = std::to_string(a.TIMESTAMP) + std::to_string(a.LENGTH);
  } else {
    const std::string& key = o.MEDIA_RCN == Reference::BWF_TAG    ? a.meta().TAG
                             : o.MEDIA_RCN == Reference::BWF_TAPE ? a.meta().TAPE
                                                                  : a.PFAD;
    ERSTELLE_TRACKNAMEN(key, sign1, o.MEDIA_STRUCTURE, second, track, take);
    if (a.CHANNELS != 1) track = "0";
    if (track.empty()) ERSTELLE_TRACKNAMEN(a.PFAD, sign1, o.MEDIA_STRUCTURE, second, track, take);
    if (track.empty()) ERSTELLE_TRACKNAMEN(a.PFAD, sign2, o.MEDIA_STRUCTURE, second, track, take);
  }
  if (track.empty()) track = "0";
  a.set_meta().ORIGTRACK = track;
  a.set_meta().ORIGTAKE = take;
  if (o.RECON_UseBWFChannelName) a.set_meta().ORIGTRACK = a.meta().TRACKNAMES;
}

}  // namespace tools
