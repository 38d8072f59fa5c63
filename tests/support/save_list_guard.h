// A save list for tests and benchmarks that build one outside a save (a
// save's list is its Save's, frame::Save): SORTONLYUSEDFILES when made,
// RESET_SAVELISTE on every way out (a Cancel, an error, an exception), so
// the clips get their ids and names back. Audio steps that ran meanwhile
// stay done. Header-only, so the benchmarks can use it too.
#pragma once

#include <cstdint>

#include "model/saveliste.h"
#include "model/ui_port.h"

namespace testing_support {

class SaveListGuard {
 public:
  // Runs SORTONLYUSEDFILES.
  SaveListGuard() { build(); }
  // Runs RESET_SAVELISTE unless reset() already did.
  ~SaveListGuard() {
    try {
      reset();
    } catch (...) {
      // A destructor must not throw; the clips are restored before the
      // port is asked to show anything.
    }
  }
  SaveListGuard(const SaveListGuard&) = delete;
  SaveListGuard& operator=(const SaveListGuard&) = delete;

  // The number of records of the save list last built.
  int32_t count() const { return count_; }

  // RESET_SAVELISTE, then SORTONLYUSEDFILES again (after consolidation or
  // phase inversion changed the clips).
  void rebuild() {
    reset();
    build();
  }

  // RESET_SAVELISTE now; a second call and the destructor then do nothing.
  void reset() {
    if (!active_) return;
    active_ = false;
    model::RESET_SAVELISTE();
  }

 private:
  void build() {
    active_ = true;
    try {
      model::SORTONLYUSEDFILES(count_);
    } catch (const model::Cancelled&) {
      // The cancel applies at the routine's first event pump, before any
      // clip is touched: there is nothing to undo.
      active_ = false;
      throw;
    } catch (...) {
      reset();
      throw;
    }
  }

  int32_t count_ = 0;
  bool active_ = false;
};

}  // namespace testing_support
