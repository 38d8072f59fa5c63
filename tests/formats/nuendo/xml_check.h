// Checks a written Nuendo XML document the way a strict peer reads it:
// Qt's XML stream reader must read it to the end without an error, and the
// line structure must hold (CR LF line ends, three blanks per depth, every
// opening line closed at its own depth, the root last at depth 0). The
// value attributes come back decoded, in document order, for tests that
// compare them with the session. Test code only (Qt6::Core).
#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct XmlValue {
  std::string element;  // "int", "float", "string", "item"
  std::string name;     // the name attribute (empty for an item)
  std::string value;    // the value attribute, decoded
};

struct XmlCheck {
  bool ok = true;
  std::string error;  // the first fault found
  std::vector<XmlValue> values;
  // The texts of the named value attributes, in document order.
  std::vector<std::string> named(std::string_view element, std::string_view name) const {
    std::vector<std::string> v;
    for (const XmlValue& x : values)
      if (x.element == element && x.name == name) v.push_back(x.value);
    return v;
  }
};

namespace xml_check_detail {

inline bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

inline bool ends(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// The line structure: depths from the blanks, openings and closings paired.
inline void check_lines(const std::string& doc, XmlCheck& r) {
  auto fail = [&r](std::size_t line_no, const std::string& what) {
    if (r.ok) r.error = "line " + std::to_string(line_no) + ": " + what;
    r.ok = false;
  };
  std::vector<std::size_t> open;  // depths of the open elements
  std::size_t at = 0, line_no = 0, last_depth = 0;
  std::string last;
  while (at < doc.size()) {
    ++line_no;
    const std::size_t end = doc.find("\r\n", at);
    if (end == std::string::npos) return fail(line_no, "no CR LF at the end");
    const std::string_view line(doc.data() + at, end - at);
    at = end + 2;
    if (line_no <= 3) {
      // The declaration and the two comment lines, the second one opening
      // with a blank.
      if (!starts(line, line_no == 1 ? "<?xml" : line_no == 2 ? "<!--" : " convert source:"))
        return fail(line_no, "not the document's head");
      continue;
    }
    std::size_t blanks = 0;
    while (blanks < line.size() && line[blanks] == ' ') ++blanks;
    if (blanks % 3 != 0) return fail(line_no, "indent of " + std::to_string(blanks) + " blanks");
    const std::size_t depth = blanks / 3;
    std::string_view text = line.substr(blanks);
    // The two TAB lines of an envelope's first point stand at the depth of
    // their item line.
    const bool tab = !text.empty() && text[0] == '\t';
    if (tab) text.remove_prefix(1);
    if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos)
      return fail(line_no, "a line break inside a line");
    last = std::string(text);
    last_depth = depth;
    if (starts(text, "</")) {
      if (open.empty()) return fail(line_no, "closing line without an opening one");
      if (open.back() != depth) return fail(line_no, "closed at depth " + std::to_string(depth) +
                                                         ", opened at " + std::to_string(open.back()));
      open.pop_back();
      continue;
    }
    if (open.size() != depth + (tab ? 1 : 0)) return fail(line_no, "content at depth " + std::to_string(depth) +
                                                       " inside " + std::to_string(open.size()) + " open elements");
    if (!ends(text, "/>") && starts(text, "<") && !(starts(text, "<item>") && ends(text, "</item>")))
      open.push_back(depth);
  }
  if (!open.empty()) return fail(line_no, std::to_string(open.size()) + " elements left open");
  if (last != "</tracklist>" || last_depth != 0) return fail(line_no, "the document does not end with </tracklist>");
}

}  // namespace xml_check_detail

inline XmlCheck CheckNuendoXml(const std::string& doc) {
  XmlCheck r;
  QXmlStreamReader xml(QByteArray(doc.data(), static_cast<qsizetype>(doc.size())));
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto attrs = xml.attributes();
      if (attrs.hasAttribute(QStringLiteral("value")))
        r.values.push_back({xml.name().toString().toStdString(),
                            attrs.value(QStringLiteral("name")).toString().toStdString(),
                            attrs.value(QStringLiteral("value")).toString().toStdString()});
    }
  }
  if (xml.hasError()) {
    r.ok = false;
    r.error = "XML: " + xml.errorString().toStdString() + " at line " + std::to_string(xml.lineNumber()) +
              " column " + std::to_string(xml.columnNumber());
    return r;
  }
  xml_check_detail::check_lines(doc, r);
  return r;
}

}  // namespace testing_support
