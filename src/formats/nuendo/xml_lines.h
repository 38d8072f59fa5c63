// The line side of the Nuendo XML writer, shared by its two files: every
// line goes through NEUEZEILE at the depth EINRUECK; an opening line takes
// the depth one deeper, its closing line one back. Object definitions take
// their id from XML_ID when their opening line is written.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <string_view>

#include "formats/nuendo/xml_vocabulary.h"
#include "model/konstanten.h"
#include "model/out_file.h"
#include "model/zeile.h"

namespace nuendo {

class XmlLines {
 public:
  explicit XmlLines(model::OutFile& f) : f_(f) {}

  void put(std::string_view text) { model::NEUEZEILE(f_, model::EINRUECK, true, text); }
  void open(std::string_view text) {
    put(text);
    ++model::EINRUECK;
  }
  void close(std::string_view text) {
    --model::EINRUECK;
    put(text);
  }

  void int_member(std::string_view name, int64_t v) {
    INT_ELEMENT(line_, name, v);
    put(line_);
  }
  void float_member(std::string_view name, std::string_view value) {
    FLOAT_ELEMENT(line_, name, value);
    put(line_);
  }
  // A whole number in a real member.
  void float_member(std::string_view name, int64_t v) {
    line_.assign("<float name=\"").append(name).append("\" value=\"");
    APPEND_INTEGER(line_, v);
    line_.append("\"/>");
    put(line_);
  }
  // A real member in a fixed form: digits after the point, padded to width.
  void float_fixed(std::string_view name, double v, int digits, int width = 0) {
    line_.assign("<float name=\"").append(name).append("\" value=\"");
    APPEND_FIXED(line_, v, digits, width);
    line_.append("\"/>");
    put(line_);
  }
  void string_member(std::string_view name, std::string_view value, bool wide = true) {
    STRING_ELEMENT(line_, name, value, wide);
    put(line_);
  }
  void reference(std::string_view name, int64_t id) {
    OBJ_REFERENCE(line_, name, id);
    put(line_);
  }

  // An object definition with a new id; returns the id.
  int32_t obj(std::string_view cls, std::string_view name = {}) {
    const int32_t id = model::XML_ID();
    obj_with_id(cls, name, id);
    return id;
  }
  // An object definition whose id is not counted (pool clips, marker
  // devices).
  void obj_with_id(std::string_view cls, std::string_view name, int64_t id) {
    OBJ_ELEMENT(line_, cls, name, id);
    open(line_);
  }
  void end_obj() { close("</obj>"); }
  void member(std::string_view name) {
    MEMBER_ELEMENT(line_, name);
    open(line_);
  }
  void end_member() { close("</member>"); }
  void list(std::string_view name, std::string_view kind) {
    LIST_ELEMENT(line_, name, kind);
    open(line_);
  }
  void end_list() { close("</list>"); }

  // The time-domain block every Domain member is written with.
  void domain() {
    member("Domain");
    put("<int name=\"Type\" value=\"1\"/>");
    put("<float name=\"Period\" value=\"1\"/>");
    end_member();
  }

  // A member holding the Type list of a channel arrangement.
  void arrangement(std::string_view name, std::string_view format) {
    member(name);
    list("Type", "int");
    for (const int32_t item : ARRANGEMENT(format)) {
      INT_ITEM(line_, item);
      put(line_);
    }
    end_list();
    end_member();
  }

 private:
  model::OutFile& f_;
  std::string line_;
};

// Seconds of a sample count at SAMPLERATE (0 without a rate: the save
// refuses a session without one, and the writer never divides by it).
inline double SECONDS(int64_t samples) {
  return model::SAMPLERATE != 0 ? static_cast<double>(samples) / model::SAMPLERATE : 0.0;
}
// Whole seconds, truncated.
inline int64_t WHOLE_SECONDS(int64_t samples) {
  return model::SAMPLERATE != 0 ? samples / model::SAMPLERATE : 0;
}

// The track list's track objects (xml_write_tracks.cpp). pictures gives
// the pool clip (less POOL_CLIP_ID_BASE) that the picture clips of a file
// serving sound clips too take (frame::PICTURE_ENTRIES).
void SCHREIBESTEINBERGXMLTRACKS(XmlLines& w, const std::unordered_map<int64_t, int64_t>& pictures);

}  // namespace nuendo
