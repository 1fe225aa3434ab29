#pragma once

// What a product's option type with its chosen options becomes in an order request.

#include <QtCore/QString>
#include "app/data/models/requests/order_requests.h"

#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/order_line_parts.h"

namespace zelmora {}  // namespace zelmora
