// The line writer of the text session formats and the name cleaner.
//
// NEUEZEILE writes one line: three blanks per indent level, the text, and
// CR LF when the line is complete. Without UTF_DECODE it repairs bytes of
// the Windows-1252 code page that are not part of a UTF-8 sequence.
// ENTFERNE_ZEICHEN makes a name read from a file safe as a clip, track or
// file name. Globals: UTF_DECODE, _FILLEMPTYCLIPNAMES, FORBIDDENUMLAUTE,
// MAXCLIPGAIN, MAXAUTOMATIONGAIN, CODE.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/out_file.h"

namespace model {

// Writes indent x 3 blanks and text to f, then CR LF when newline is set.
// A non-ASCII byte that cannot be written as it is collects "Filename
// namespace problem with: " + text (once per line); a failed write
// collects the file's failure text once (OutFile::failure_text).
void NEUEZEILE(OutFile& f, uint8_t indent, bool newline, std::string_view text);

// The bytes NEUEZEILE writes for text (no indent, no line end), with the
// same report, for a writer that builds its file in memory.
std::string LINE_TEXT(std::string_view text);

// A text as one field of a ";"-separated list: a text holding the
// separator, a double quote, a CR or an LF is put between double quotes
// with each double quote doubled (as RFC 4180 quotes a field); a NUL, which
// ends a line for line readers, becomes a blank. Any other text stays as
// it is.
std::string CSV_FIELD(std::string_view text, char separator = ';');

// A text for a report line whose fields are not quoted: CR, LF and NUL
// become blanks and the separator a comma, so the text keeps the line and
// its columns.
std::string REPORT_FIELD(std::string_view text, char separator = ';');

// Cleans s: leading blanks go, ch is replaced (a blank by "_", a double
// quote by an apostrophe, a comma by "-", anything else by an apostrophe),
// the name is cut to 180 bytes (never inside a UTF-8 sequence), and the
// bytes 1 to 30 and " & * / : < > ? \ | are removed (with FORBIDDENUMLAUTE
// every byte from 128 up too). An empty name becomes "_empty" when
// _FILLEMPTYCLIPNAMES is set; a one-character name stays as it is.
void ENTFERNE_ZEICHEN(std::string& s, char ch);

// A new zero-terminated copy of s for a system call.
std::unique_ptr<char[]> INPCHAR(std::string_view s);

// Raise MAXCLIPGAIN / MAXAUTOMATIONGAIN to the level in s (dB, "." as
// decimal point) when it is higher. CODE := the conversion's error position.
void PROOFMAXGAIN(std::string_view s);
void PROOFMAXAUTOMATIONGAIN(std::string_view s);

// The length of the valid UTF-8 sequence that starts at p (at most n bytes
// available), or 0 when none starts there.
std::size_t UTF8_SEQUENCE_LENGTH(const uint8_t* p, std::size_t n);

// The first n bytes of s (all of it when it is no longer), never cut
// inside a UTF-8 sequence: a character that would reach past byte n is
// left out whole. A byte that begins no valid sequence (a Latin-1 name
// has them) is a character of its own, so such a name keeps all n bytes.
std::string HEAD_BYTES(std::string_view s, std::size_t n);

// A byte that begins no UTF-8 sequence, taken as Windows-1252 (Latin-1
// where that leaves a code unassigned), appended as UTF-8.
void APPEND_BYTE_AS_UTF8(std::string& out, uint8_t b);

// The other way: every character that Windows-1252 (or Latin-1, for its
// C1 codes) holds in one byte becomes that byte; other characters and
// bytes stay as they are. A name written in its Latin-1 reading gives
// the bytes it had.
std::string UTF8_AS_1252(std::string_view text);

}  // namespace model
