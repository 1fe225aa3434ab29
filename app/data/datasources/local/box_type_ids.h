#pragma once

#include <cstdint>
#include <string_view>

namespace zelmora {

// The fixed type ids of every record and enum the box store keeps. An id is written into every
// stored value of its type, so an id is never reused or moved to another type.
enum class BoxTypeId : uint8_t {
  Product = 0,
  ProductOption = 1,
  ItemVisibilityEnum = 2,
  ProductSize = 3,
  LinkedProductGroup = 4,
  LinkedProduct = 5,
  DiscountModel = 6,
  ProductOptionType = 7,
  ProductType = 8,
  BillableProductMetadata = 9,
  POSPrinterDevice = 10,
  ConnectionType = 11,
  BillType = 12,
  POSDeviceType = 13,
  DeviceFontWeight = 14,
  DevicePaperSize = 15,
  PosPrinterSetting = 16,
  DevicePrinterMode = 17,
  PrinterNumberConsecutive = 18,
  OpeningHour = 19,
  TimeRange = 20,
  ProductSettingPrice = 21,
  ProductPriority = 22,
  ChannelEnum = 23,
  DiscountAction = 24,
  DPI = 25,
  LinkedProductType = 26,
  LinkedProductMetadata = 27,
  BillableMetadataLog = 28,
  SizePrice = 29,
  Category = 30,
  HomeMenu = 31,
  CategoryType = 32,
  CategoryPriority = 33,
  Shop = 34,
  ShopSetting = 35,
  OrderTypeConfig = 36,
  LayoutSetting = 37,
  ShopVisibilitySetting = 38,
  UserRole = 39,
  CartType = 40,
  TableGroup = 41,
  TableInfo = 42,
  TableStatusEnum = 43,
  TableShapeEnum = 44,
};

inline constexpr uint8_t kMaxBoxTypeId = 44;
// A stored value of a type with an adapter is tagged with this base plus its type id.
inline constexpr uint8_t kBoxObjectTagBase = 32;

// Name of the type stored under an id ("Product"), or an empty view for an id outside 0-44.
std::string_view boxTypeName(uint8_t typeId);

}  // namespace zelmora
