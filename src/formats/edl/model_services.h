// Model services the edit-list readers and writers call beyond the list
// routines: the post-load clip check, the auto-fade of a written clip and
// the offline-media search. Taken from their own headers where this tree
// has them; declared here with their model names until then.
#pragma once

#include <string>

#include "model/type_deklaration.h"

#if __has_include("model/pruefen.h")
#include "model/pruefen.h"
#include "model/offline_search.h"
#else
namespace model {
// Links every clip to its media file (paths, multichannel flags, time
// stamps).
void CHECK_EVENTS();
// With AUTOFADE: fades for a clip without them.
void AUTOFADECHECK(EVENTZEIGER c);
// Looks for the offline media in folder (ends with "/").
void SEARCH_OFFLINE(const std::string& folder, bool ask);
}  // namespace model
#endif
