#pragma once

// Answers of the order, shift, kitchen and serving operations whose records are not in this
// tree yet. Each travels as its JSON object, checked to be an object as the record's decoder
// would; an alias gives way to its record when that lands, and callers change only the type.

#include "app/common/json/json_fwd.h"

namespace zelmora {

// Order operations.
using CountOnlineOrderData = Json;  // CountOnlineOrder

// Shift operations.
using ShiftData = Json;                   // Shift
using ShiftEmployeeData = Json;           // ShiftEmployee
using ShortShiftData = Json;              // ShortShift
using ShiftModelData = Json;              // ShiftModel
using ShiftClockInOutDetailData = Json;   // ShiftClockInOutDetail
using ShiftClockInOutHistoryData = Json;  // ShiftClockInOutHistory
using CloseBatchDataData = Json;          // CloseBatchData
using CashSafeSettingData = Json;         // CashSafeSetting

// Kitchen display and serving.
using KdsOrderData = Json;          // KdsOrder
using KdsShopSettingData = Json;    // KdsShopSetting
using KdsSummaryData = Json;        // KdsSummary
using KdsPriorityResData = Json;    // KdsPriorityRes
using ServingOrderResData = Json;   // ServingOrderRes of ServingOrder, ServingTable or
                                    // ServingItemProduct
using ServedOrderPrintData = Json;  // ServedOrderPrint

}  // namespace zelmora
