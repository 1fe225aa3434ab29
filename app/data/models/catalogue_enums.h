#pragma once

// Enums the catalogue records share, the strict enum reader their codecs need, and the fixed
// order by name in which options and linked products are kept.

#include <QtCore/QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/common/json/json_codec.h"

namespace zelmora {

// Availability of a product, size, option, linked product, category or menu.
enum class ItemVisibilityEnum { visible, hidden, unavailable };

template <>
struct EnumWire<ItemVisibilityEnum> {
  using enum ItemVisibilityEnum;
  static constexpr WireEntry<ItemVisibilityEnum> table[] = {
      {visible, "visible"}, {hidden, "hidden"}, {unavailable, "unavailable"}};
};

// hidden and unavailable.
bool invalid(ItemVisibilityEnum visibility);

// bundle is a combo, billable a service billed by time, configurable an item whose sizes are
// variants made of options.
enum class ProductType { product, gift_card, bundle, simple, billable, configurable };

template <>
struct EnumWire<ProductType> {
  using enum ProductType;
  static constexpr WireEntry<ProductType> table[] = {
      {product, "product"}, {gift_card, "gift_card"}, {bundle, "bundle"},
      {simple, "simple"},   {billable, "billable"},   {configurable, "configurable"}};
};

// The label of the kind: "Combo" for bundle, "Service" for billable, else empty.
QString title(ProductType type);

// Log form: "ItemVisibilityEnum.hidden".
QString logText(ItemVisibilityEnum visibility);
QString logText(ProductType type);

// Absent or null -> none; a string outside the wire table fails the decode (unlike
// JsonReader::opt, which gives none for it).
template <WireEnum E>
std::optional<E> strictEnum(const JsonReader& r, std::string_view key) {
  if (!r.has(key)) return std::nullopt;
  return r.require<E>(key);
}

namespace catalogue_detail {
// The integer value of a name: optional sign, decimal digits, white space around ignored.
std::optional<std::int64_t> nameInteger(const std::optional<QString>& name);
}  // namespace catalogue_detail

// Sorts by name: by integer value when every name reads as an integer, otherwise as text by
// UTF-16 code units, a missing name counting as the empty text. Equal keys keep their order.
template <class T>
void sortByName(std::vector<T>& items) {
  if (items.empty()) return;
  std::vector<std::pair<std::int64_t, size_t>> numbers;
  numbers.reserve(items.size());
  bool allNumbers = true;
  for (size_t i = 0; i < items.size() && allNumbers; ++i) {
    const auto value = catalogue_detail::nameInteger(items[i].name);
    if (value)
      numbers.emplace_back(*value, i);
    else
      allNumbers = false;
  }
  if (allNumbers) {
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& [value, index] : numbers) sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
    return;
  }
  std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) {
    static const QString empty;
    return QString::compare(a.name ? *a.name : empty, b.name ? *b.name : empty, Qt::CaseSensitive) <
           0;
  });
}

}  // namespace zelmora
