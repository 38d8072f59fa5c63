// Token readers of the text formats. The readers pull bytes one at a time
// from a byte source (byte_source.h) and differ in what they skip, where a
// token ends, how quotes work and what happens to the delimiter.
//
// Globals: CH (the byte last read), NUMREAD (1, or 0 once the input has
// ended), CC (the byte last read by STRANGEOUT), CODE (error position of
// the number conversions).
//
// Texts are UTF-8 byte strings throughout the program, so the step that
// decodes a token from UTF-8 and encodes it again leaves a valid token as
// it is and keeps an invalid one raw: the tokens are returned as read.
// Every reader stops at the end of its input: an unclosed comment, quote,
// parenthesis or block ends there.
#pragma once

#include <string>
#include <string_view>

#include "model/byte_source.h"

namespace model {

// Whitespace tokens (AES31 ADL, Nuendo XML): skips blanks and control
// bytes and at most one /* comment */; a token that begins with a double
// quote runs to the end of the line, quotes kept. CR LF after a token is
// consumed whole.
std::string LESE_AES(ByteSource& f);
// LESE_AES into out, whose storage is reused from token to token.
void LESE_AES_INTO(ByteSource& f, std::string& out);

// As LESE_AES, but a token ends at delim (dropped) or the end; with delim
// '\0' exactly as LESE_AES. Bytes below 32 are not kept.
std::string LESEAUSSTREAM(ByteSource& stream, char delim);

// Skips blanks, TAB and CR (not LF); a token ends at delim, LF, TAB, a
// zero byte or the end; the delimiter and trailing blanks are dropped;
// nothing is read ahead.
std::string LESE_SAMP(ByteSource& f, char delim);
// LESE_SAMP into out, whose storage is reused from token to token.
void LESE_SAMP_INTO(ByteSource& f, char delim, std::string& out);
// LESE_SAMP_INTO over bytes in memory (as over a MemorySource of text,
// CH and NUMREAD left as that leaves them), without a source to read
// through: the first line of a header's text.
void LESE_SAMP_TEXT(std::string_view text, char delim, std::string& out);
// How a line of a line list ended: at the end of the input, or at its LF,
// CR LF or lone CR.
enum class LineEnd { None, Lf, CrLf, Cr };
// One whole line of a line list into out: leading blanks skipped, up to
// the line end (LF, CR LF, or a CR that no LF follows where lone_cr_ends:
// lists saved on old systems), trailing blanks and CRs dropped. A TAB, a
// zero byte or any other control byte inside the line stays in it (a lone
// CR too, where lone CRs end no line), so that the reader sees a damaged
// line whole and can tell it; control, when given, says whether the line
// holds one. Empty at the end of the input (NUMREAD 0).
LineEnd LESE_SAMP_LINE_INTO(ByteSource& f, std::string& out, bool lone_cr_ends, bool* control = nullptr);

// As LESE_SAMP, but LF is skipped before the token too.
std::string LESE_CMX(ByteSource& f, char delim);

// Skips blanks, LF, TAB and CR; the token runs up to and including delim;
// empty when the input ends first.
std::string LESE_XML(ByteSource& f, char delim);

// One OpenTL item: Key(value) gives key and value (quotes and doubled
// slashes undone, "_" for an empty value); Key { gives key and value "{";
// a closing brace gives key "}"; the end of the input gives key "#".
// one_quote, when given, tells whether the value was quoted at one end
// only (a quote or a parenthesis of it damaged).
void LESE_F(ByteSource& f, std::string& key, std::string& value, bool* one_quote = nullptr);

// Skips an OpenTL block whose "{" has just been read, nested blocks
// included; CC is the zero byte afterwards.
void STRANGEOUT(ByteSource& f);

// The OpenTL form of a path: what precedes the first "/" is dropped and
// every "/" is doubled (/Users/x.wav gives //Users//x.wav).
std::string OPENTLPFAD(std::string_view path);

// The leading whole number of s as decimal text ("0" when there is none).
std::string LESEZAHL(std::string_view s);

// s read as a real number with "." as decimal point, or with a "," in its
// place. CODE := the error position of the last conversion (0 = success).
// Kept in double precision: a millisecond time of ten hours needs it.
double LESE_REAL(std::string_view s);

}  // namespace model
