// Number, byte and string helpers shared by every format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace model {

// The whole number at the start of s (leading blanks and tabs, a sign,
// leading zeros and the radix prefixes "$"/"0x", "&", "%" allowed). CODE
// gets the 1-based position of the first bad character (0 = the whole text
// was a number); the rest of the text is ignored. A text with no digit gives
// 0. A number longer than a 64-bit integer keeps its last 18 digits and sets
// INTEGER_OVERLOAD.
int64_t STRTOVAL(std::string_view s);

}  // namespace model
