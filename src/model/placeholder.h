// The placeholder file (DUMMYST, "DUMMY.WAV" beside the program) that
// offline media and the region clips of a save's markers play. Reads
// DUMMYST; touches no other global.
#pragma once

#include <sys/types.h>

#include <string>

#include "model/type_deklaration.h"

namespace model {

// Tells the placeholder by what it is rather than by its name. A record is
// the placeholder when it names DUMMYST (its path, or the loaded path a
// save record keeps), when its file is DUMMYST's own file or holds the
// same bytes (a copy of it beside a saved session, under any name), or,
// while its file is not there, when it bears the placeholder's name
// (nothing else can be told of it then). An online file of the
// placeholder's name with other bytes is a medium like any other.
//
// The placeholder file is looked at once, when the object is made; its
// bytes are read only when a file of its size is to be compared.
class Placeholder {
 public:
  Placeholder();
  bool is(const audioliste& f) const;
  bool is(const saveliste& f) const;
  // The placeholder's file name ("DUMMY.WAV").
  const std::string& name() const { return name_; }

 private:
  bool is(const std::string& path, const std::string& loaded_path, bool offline) const;

  std::string path_;
  std::string name_;
  bool there_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  off_t size_ = 0;
  mutable bool read_ = false;
  mutable std::string bytes_;
};

}  // namespace model
