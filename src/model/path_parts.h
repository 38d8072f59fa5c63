// The parts of a path that the save steps and the writers name files by.
// Touches no globals.
#pragma once

#include <string.h>

#include <string>
#include <string_view>
#include <vector>

namespace model {

// Whether s ends with end, ASCII letters compared without regard to case
// (file extensions: ".mxf", ".PTX").
inline bool ENDS_WITH_NOCASE(std::string_view s, std::string_view end) {
  if (s.size() < end.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const std::string_view tail = s.substr(s.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i)
    if (lower(tail[i]) != lower(end[i])) return false;
  return true;
}

// The file-name part of a path (after the last "/"), where the path
// stands; the last "/" is found with memrchr, a path of many folders is
// not walked byte by byte.
inline std::string_view FILE_NAME_VIEW(std::string_view path) {
  const void* slash = path.empty() ? nullptr : memrchr(path.data(), '/', path.size());
  return slash == nullptr ? path : path.substr(static_cast<const char*>(slash) - path.data() + 1);
}

// The same, as a string of its own.
inline std::string FILE_NAME_PART(std::string_view path) { return std::string(FILE_NAME_VIEW(path)); }

// The folder of a path with its trailing "/" (empty for a bare name).
inline std::string FOLDER_PART(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The path without its extension (the text from the last "." of the file
// name on).
inline std::string WITHOUT_EXTENSION(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string(path);
  return std::string(path.substr(0, dot));
}

// A chosen folder as the tool windows keep it: with "/" appended unless it
// ends with "/" or "\".
inline std::string WITH_SEPARATOR(std::string_view folder) {
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return std::string(folder);
  return std::string(folder) + "/";
}

// The parts of a path between its "/" ("/a/b" gives "", "a" and "b"); an
// empty path has none.
inline std::vector<std::string> PATH_PARTS(std::string_view path) {
  std::vector<std::string> parts;
  if (path.empty()) return parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = path.find('/', from);
    if (slash == std::string_view::npos) {
      parts.emplace_back(path.substr(from));
      return parts;
    }
    parts.emplace_back(path.substr(from, slash - from));
    from = slash + 1;
  }
}

}  // namespace model
