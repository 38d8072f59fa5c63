// A table of audio steps for tests: installs itself in place of the
// program's steps (as RecordingUi does for the window), records every call
// with its arguments in order, and by default does nothing, like a
// placeholder. A test gives a step a body of its own through the body
// members (for example a splitter that writes mono files and fills
// NAMENARRAY). Header-only, so the test support needs no audio library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_steps.h"

namespace testing_support {

class RecordingSteps {
 public:
  // One call: the step's name and its arguments as text (a record as its
  // path).
  struct Call {
    std::string step;
    std::vector<std::string> args;
    bool operator==(const Call&) const = default;
  };

  RecordingSteps() {
    table_.XML_CLIPSCONSOLIDATE = two("XML_CLIPSCONSOLIDATE", consolidate);
    table_.CLIPSPHASEINVERTING = two("CLIPSPHASEINVERTING", phase_invert);
    table_.CHECKPT5SHORTNAMES = [this](std::string& report) {
      calls.push_back({"CHECKPT5SHORTNAMES", {}});
      if (short_names) short_names(report);
      else report.clear();
    };
    table_.SPLIT_STEREO_FILES = two("SPLIT_STEREO_FILES", split_stereo);
    table_.COPY_ALL_FILES = two("COPY_ALL_FILES", copy_all);
    table_.CONVERTFILES = two("CONVERTFILES", convert);
    table_.RENAME_FILES = [this]() {
      calls.push_back({"RENAME_FILES", {}});
      if (rename) rename();
    };
    table_.SPLITAUDIO_WAV = [this](model::AUDIOZEIGER file, const std::string& base) {
      calls.push_back({"SPLITAUDIO_WAV", {file ? file->PFAD : std::string("nil"), base}});
      const uint8_t n = split_wav ? split_wav(file, base) : 0;
      return n > 0 ? audio::StepResult::done(n) : audio::StepResult::failed("the test's splitter wrote nothing");
    };
    table_.REMOVEUMIDCHUNK = [this](model::AUDIOZEIGER first) {
      calls.push_back({"REMOVEUMIDCHUNK", {first ? first->PFAD : std::string("nil")}});
      return remove_umid ? remove_umid(first) : false;
    };
    table_.COPYDOUBLEFILES = two("COPYDOUBLEFILES", copy_doubled);
    table_.CONVERTFILE = [this](model::AUDIOZEIGER file, std::string& name, int32_t bits) {
      calls.push_back({"CONVERTFILE", {file ? file->PFAD : std::string("nil"), name, std::to_string(bits)}});
      return convert_file ? convert_file(file, name, bits) : false;
    };
    table_.CONVERTMXFFILE = [this](model::AUDIOZEIGER file, std::string& name) {
      calls.push_back({"CONVERTMXFFILE", {file ? file->PFAD : std::string("nil"), name}});
      return convert_mxf_file ? convert_mxf_file(file, name) : false;
    };
    table_.CONVERTMXFFILES = two("CONVERTMXFFILES", convert_mxf);
    table_.COMBINEMULTITRACKS = two("COMBINEMULTITRACKS", combine);
    audio::set_steps(&table_);
  }
  ~RecordingSteps() { audio::set_steps(nullptr); }
  RecordingSteps(const RecordingSteps&) = delete;
  RecordingSteps& operator=(const RecordingSteps&) = delete;

  // The names of the steps called, in order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.step);
    return out;
  }

  // Bodies a test gives the steps (empty: the step does nothing).
  using TwoArgs = std::function<void(const std::string& P, const std::string& T)>;
  TwoArgs consolidate, phase_invert, split_stereo, copy_all, convert, copy_doubled, convert_mxf,
      combine;
  std::function<bool(model::AUDIOZEIGER file, std::string& name, int32_t bits)> convert_file;
  std::function<bool(model::AUDIOZEIGER file, std::string& name)> convert_mxf_file;
  std::function<void(std::string& report)> short_names;
  std::function<void()> rename;
  std::function<uint8_t(model::AUDIOZEIGER file, const std::string& base)> split_wav;
  std::function<bool(model::AUDIOZEIGER first)> remove_umid;

  std::vector<Call> calls;

 private:
  std::function<void(const std::string&, const std::string&)> two(const char* name, TwoArgs& body) {
    return [this, name, &body](const std::string& P, const std::string& T) {
      calls.push_back({name, {P, T}});
      if (body) body(P, T);
    };
  }

  audio::AudioSteps table_;
};

}  // namespace testing_support
