#pragma once

// The body that creates a manual discount made at the till for one order or cart.

#include <QtCore/QString>
#include "app/data/models/requests/discount_requests.h"

#include <optional>

#include "app/common/json/json_fwd.h"
#include "app/data/models/discount.h"

namespace zelmora {}  // namespace zelmora
