// The program's own web page, support mail and notice texts, used by the
// main window's logo, the About box and the help page. Neutral texts of our
// own.
#pragma once

#include <string>

#include "model/web_address.h"

namespace app {

inline constexpr const char* PRODUCT_NAME = "Quarvelintor";
inline constexpr const char* PRODUCT_WEB_PAGE = model::WEB_ADDRESS;
inline constexpr const char* SUPPORT_MAIL = "support@quarvelintor.example";
inline constexpr const char* COPYRIGHT_NOTICE = "Copyright (c) the Quarvelintor developers";

// "mailto:" + the support address with the subject "Quarvelintor support
// request", encoded for a mail link.
inline std::string SUPPORT_MAIL_LINK() {
  return std::string("mailto:") + SUPPORT_MAIL + "?subject=Quarvelintor%20support%20request";
}

}  // namespace app
