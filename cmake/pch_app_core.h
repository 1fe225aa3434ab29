// Precompiled header of the application's core layer (app_core): the core family and the
// codec kit, the logger and the records that most of its units read.
#pragma once
#include "pch.h"
#ifdef __cplusplus
#include "app/common/json/date_time.h"
#include "app/common/json/json_codec.h"
#include "app/common/json/json_error.h"
#include "app/common/json/json_fwd.h"
#include "app/common/json/json_limits.h"
#include "app/common/json/json_view.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/currency.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/text_pool.h"
#include "app/data/models/billable_metadata.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/discount.h"
#include "app/data/models/opening_hour.h"
#include "app/data/models/order_item.h"
#include "app/data/models/order_session.h"
#include "app/data/models/order_type_config.h"
#include "app/data/models/shop.h"
#include "app/data/models/user_info.h"
#include "app/data/models/user_role.h"
#endif
