/*
 * Maps a type id to its type name through a constant table indexed by the id, so the order of the
 * names is the mapping itself.
 */
#include "app/data/datasources/local/box_type_ids.h"

#include <array>

namespace zelmora {

std::string_view boxTypeName(uint8_t typeId) {
  // Each name's position must equal its `BoxTypeId` value: "Shop" is at index 34. A name left out
  // would still compile, shift the names after it and leave an empty view at the end.
  static constexpr std::array<std::string_view, kMaxBoxTypeId + 1> names = {
      "Product",
      "ProductOption",
      "ItemVisibilityEnum",
      "ProductSize",
      "LinkedProductGroup",
      "LinkedProduct",
      "DiscountModel",
      "ProductOptionType",
      "ProductType",
      "BillableProductMetadata",
      "POSPrinterDevice",
      "ConnectionType",
      "BillType",
      "POSDeviceType",
      "DeviceFontWeight",
      "DevicePaperSize",
      "PosPrinterSetting",
      "DevicePrinterMode",
      "PrinterNumberConsecutive",
      "OpeningHour",
      "TimeRange",
      "ProductSettingPrice",
      "ProductPriority",
      "ChannelEnum",
      "DiscountAction",
      "DPI",
      "LinkedProductType",
      "LinkedProductMetadata",
      "BillableMetadataLog",
      "SizePrice",
      "Category",
      "HomeMenu",
      "CategoryType",
      "CategoryPriority",
      "Shop",
      "ShopSetting",
      "OrderTypeConfig",
      "LayoutSetting",
      "ShopVisibilitySetting",
      "UserRole",
      "CartType",
      "TableGroup",
      "TableInfo",
      "TableStatusEnum",
      "TableShapeEnum"};
  // Id 44 is the last valid index; 45 and above give an empty view.
  return typeId <= kMaxBoxTypeId ? names[typeId] : std::string_view();
}

}  // namespace zelmora
