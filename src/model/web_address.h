// The program's web address: the splash's third line and the About box's
// link, and the address the written media files name as their maker's.
#pragma once

namespace model {

inline constexpr const char* WEB_ADDRESS = "https://quarvelintor.example";

}  // namespace model
