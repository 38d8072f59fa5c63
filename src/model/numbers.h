// Number, byte and string helpers shared by every format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace model {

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

}  // namespace model
