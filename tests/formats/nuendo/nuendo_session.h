// Hand-built sessions for the Nuendo XML writer's tests, fuzz target and
// benchmark: automation points, envelope points and markers appended as a
// reader appends them, the save list built as the save builds it, and the
// document written into a file.
#pragma once

#include <cstdint>
#include <string>

#include "formats/nuendo/xml_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/out_file.h"
#include "model/saveliste.h"

namespace testing_support {

inline model::GAINZEIGER AddGain(model::GAINZEIGER& head, int64_t position, const std::string& value) {
  model::GAINZEIGER g = nullptr;
  model::APPENDGAIN(head, g);
  g->POSITION = position;
  g->VALUE = value;
  return g;
}

inline model::PANZEIGER AddPan(model::PANZEIGER& head, int64_t position, const std::string& value) {
  model::PANZEIGER p = nullptr;
  model::APPENDPAN(head, p);
  p->POSITION = position;
  p->VALUE = value;
  return p;
}

inline model::MUTEZEIGER AddMute(model::MUTEZEIGER& head, int64_t position, const std::string& value) {
  model::MUTEZEIGER m = nullptr;
  model::APPENDMUTE(head, m);
  m->POSITION = position;
  m->VALUE = value;
  return m;
}

inline model::MARKERZEIGER AddMarker(model::MARKERZEIGER& head, int64_t position, const std::string& name,
                                     int32_t index, const std::string& typ = "", int64_t length = 0) {
  model::MARKERZEIGER m = nullptr;
  model::APPENDMARKER(head, m);
  m->POSITION = position;
  m->NAME = name;
  m->INDEX = index;
  m->TYP = typ;
  m->LENGTH = length;
  return m;
}

// The save list as the save builds it; SAVEDAUDIODATEIEN := its count.
inline void BuildSaveList() {
  int32_t n = 0;
  model::SORTONLYUSEDFILES(n);
  model::SAVEDAUDIODATEIEN = n;
}

// The save-list record of id (nullptr when there is none).
inline model::SAVEZEIGER SaveFile(int64_t id) {
  for (model::SAVEZEIGER a = model::ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT)
    if (a->ID == id) return a;
  return nullptr;
}

// Header data of a save-list file.
inline void SetFormat(model::SAVEZEIGER a, int64_t length, int channels, int bits, int rate = 48000) {
  a->LENGTH = length;
  a->CHANNELS = static_cast<uint8_t>(channels);
  a->BITS = bits;
  a->RATE = rate;
}

// Writes the document into path; false when the file could not be written.
inline bool WriteNuendoXml(const std::string& path) {
  model::OutFile f;
  if (!f.create(path)) return false;
  nuendo::WRITE_NUENDO_XML(f);
  return f.close();
}

}  // namespace testing_support
