// The writers' name for the save target of the model.
#pragma once

#include "model/save_target.h"

namespace edl {

using model::LINK_DESTINATION;
using model::SaveTarget;

}  // namespace edl
