// Test stand-ins for the post-load check, the auto-fade and the offline
// search until those routines reach this tree: they change nothing, which
// is what they do in a session without AUTOFADE and without media to find.
// Built only while src/model/pruefen.h is missing.
#include "formats/edl/model_services.h"

namespace model {

void CHECK_EVENTS() {}
void AUTOFADECHECK(EVENTZEIGER) {}
void SEARCH_OFFLINE(const std::string&, bool) {}

}  // namespace model
