#pragma once

// The adapters through which the box store keeps the catalogue, categories and menus, the shop,
// the tables and the printer stations: one per record and enum type, each under its fixed type id
// (box_type_ids.h). Field numbers are part of the stored files and never change.

#include <optional>

#include "app/common/json/date_time.h"
#include "app/data/datasources/local/box_value.h"

namespace zelmora {

class AdapterRegistry;

// Registers every record and enum adapter; call once, before the first box opens.
void registerRecordAdapters(AdapterRegistry& registry);

// A record's date-time as stored: whole milliseconds (the microseconds below are dropped,
// rounding toward the past) and the UTC flag.
std::optional<BoxDateTime> toBoxDateTime(const std::optional<DateTime>& value);
std::optional<DateTime> fromBoxDateTime(const std::optional<BoxDateTime>& value);

}  // namespace zelmora
