// A small INI file of our own for the settings file. Reads and writes
// "[section]" and "key=value" lines. Section and key names are matched
// without regard to case; values are raw text (no quoting, no comma lists,
// no escapes). An existing file keeps its other sections, comments and
// lines where they stand; a key that is written again is updated in place,
// keeping the spelling the file has; a new key goes behind the last line
// of its section. Saving goes through a temporary file and a rename.
// Touches no globals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

class IniFile {
 public:
  // An empty file that will be written to path.
  explicit IniFile(std::string path);

  // Reads the file at path. Returns false when it does not exist or cannot
  // be read; the object then starts empty.
  bool load();
  bool exists() const { return exists_; }
  const std::string& path() const { return path_; }

  // The raw value of key in section, or nothing when the key is missing.
  std::optional<std::string> value(const std::string& section, const std::string& key) const;

  // Text: the raw value, or def when the key is missing.
  std::string read_string(const std::string& section, const std::string& key,
                          const std::string& def) const;
  // Boolean: false when the value begins with "0", true otherwise; an empty
  // or missing value gives def.
  bool read_bool(const std::string& section, const std::string& key, bool def) const;
  // Whole number in decimal (blanks around it allowed); an empty, missing,
  // non-numeric or out-of-range value gives def.
  int32_t read_int(const std::string& section, const std::string& key, int32_t def) const;

  // Sets key in section. Line breaks in the value are dropped, since they
  // would start new lines of the file.
  void write_string(const std::string& section, const std::string& key, const std::string& value);
  void write_bool(const std::string& section, const std::string& key, bool v);
  void write_int(const std::string& section, const std::string& key, int32_t v);

  // Writes the lines to a temporary file beside path and renames it over
  // the old file. Returns false (and leaves the old file as it was) when
  // that fails.
  bool save() const;

  // The file text as save() would write it.
  std::string text() const;

 private:
  struct Line {
    std::string raw;      // as read, without the line end
    bool cr = false;      // the line ended with CR LF
  };
  // Index of the section header line, or -1; npos-like -2 when missing.
  int find_section(const std::string& section) const;
  // Index of the key line inside the section starting at header, or -1.
  int find_key(int header, const std::string& key) const;
  // One past the last non-blank line of the section starting at header.
  int section_end(int header) const;

  std::string path_;
  bool exists_ = false;
  std::vector<Line> lines_;
};

}  // namespace app
