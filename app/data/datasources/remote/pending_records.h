#pragma once

// Answers whose records have no codec in this tree yet travel as their JSON object (checked to
// be an object, as a record decoder would). Each alias gives way to its record when it lands;
// callers then change only the type they read.

#include "app/common/json/json_fwd.h"

namespace zelmora {

using OrderPrintData = Json;  // OrderPrint

}  // namespace zelmora
