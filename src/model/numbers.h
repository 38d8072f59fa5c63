// Number, byte and string helpers shared by every format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/byte_cursor.h"

namespace model {

// A 64-bit value for a 32-bit field of a written file: values outside
// 0..0xFFFFFFFF are clamped to the nearer end, and "Saving: value out of
// range, clamped: " + what + " " + the value is collected.
uint32_t CLAMP_U32(int64_t v, const std::string& what);

// The whole number at the start of s (leading blanks and tabs, a sign,
// leading zeros and the radix prefixes "$"/"0x", "&", "%" allowed); the
// rest of the text is ignored ("12:00" gives 12). CODE ends as 0 when a
// number was read, else as the 1-based position of the first bad character
// (a text with no digit gives 0). A number of more than 18 significant
// digits that goes on past the 19th character keeps its last 18 digits and
// sets INTEGER_OVERLOAD; one whose first 19 digits already pass the 64-bit
// range gives its first 18 digits.
int64_t STRTOVAL(std::string_view s);

// The standard text-to-integer conversion that STRTOVAL and the timecode
// reader build on: leading blanks and tabs, a sign, the radix prefixes "$"
// and "0x" (hexadecimal), "&" (octal) and "%" (binary), then digits up to
// the end of the text. code := the 1-based position of the first character
// that is not part of the number, or of the digit at which a decimal value
// would pass the 64-bit range (length + 1 when the text ends before a
// digit); 0 when the whole text is the number. On failure the result is 0.
// Never depends on the process locale.
int64_t VAL_INT64(std::string_view s, int32_t& code);

// A file size as the lists show it: "1023 kB" below 1 MiB, "1 MB" from
// there on (whole units, truncated).
std::string SIZE_TEXT(int64_t bytes);

// A file's number padded with "0" to the width of count's decimal ("007"
// of 120).
std::string INDEX_TEXT(int64_t id, int64_t count);

// Reverses the byte order of the low n bytes of v (n = 2, 3 or 4; any other
// n gives the lowest byte). Higher bytes of the result are 0.
int32_t ENDIAN(int32_t v, uint8_t n);

// Raw views of a single-precision float.
using Bytes4 = std::array<uint8_t, 4>;
Bytes4 SINGLE_TO_BYTES4(float x);
float BYTES4_TO_SINGLE(const Bytes4& b);
int32_t BYTES4_TO_LONGINT(const Bytes4& b);

// The bit pattern of x as a signed 32-bit integer.
int32_t FLOATTOSTRING4BYTES(float x);

// The bits of n read as a single-precision float, written with two
// decimals and "." as decimal point whatever the locale ("-160.00" when the
// bits are no finite number).
std::string INTTOFLOATTOSTRING(int32_t n);

// Pro Tools media ids: eight hex digits, the first pair being the lowest
// byte. Reading stops at the first character that is not a hex digit.
uint32_t SERIALNUMBERTOCARDINAL(std::string_view s);
std::string CARDINALTOSERIALNUMBER(uint32_t v);

// Up to n bytes from the cursor's position (fewer at the end); one trailing
// zero byte is dropped. CODE := the number of bytes read.
std::string STRFRSTREAM(ByteCursor& stream, int32_t n);

// A single-precision float stored as two 16-bit halves, high half first,
// each big-endian when swap is set; the value must be a whole number (as a
// sample rate is). CODE := 0 on success; a value with a fraction, too large
// or not a number, or a short read gives 0 with CODE other than 0.
int64_t READFLOAT32BIG(ByteCursor& f, bool swap);

// A big-endian double, times 100000, rounded to 15 significant digits and
// cut to its integer part. A short read or a value out of range gives 0
// with CODE other than 0.
int64_t READFLOAT64BIG(ByteCursor& f);

// The standard real conversion: leading blanks, a sign, digits with "." as
// decimal point, an optional exponent; the whole text must be the number.
// code := the 1-based position of the first bad character (0 = success);
// 0.0 on an error. Never depends on the process locale.
double VAL_REAL(std::string_view s, int32_t& code);

// v with the given decimals, a point whatever the locale, padded with
// leading blanks to width ("%*.*f" of the C locale).
std::string FIXED_TEXT(double v, int decimals, int width = 0);

// Whether a mute point's value text mutes: any number but 0 ("1", "1.000",
// "1.0"); a text that is no number does not.
bool MUTE_TEXT_ON(std::string_view value);

// The bytes of s in reverse order.
std::string STRREVERSE(std::string_view s);

}  // namespace model
