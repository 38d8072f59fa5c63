// The writers' name for the save target of the model.
#pragma once

#include "model/save_target.h"

namespace frame {

using model::LINK_DESTINATION;
using model::SaveTarget;

}  // namespace frame
