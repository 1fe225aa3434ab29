/*
 * Turns the catalogue enums into labels and log text and reads product names as integers for
 * sortByName. Log forms reuse the wire text, so a renamed wire entry changes the logs too.
 */
#include "app/data/models/catalogue_enums.h"

#include <charconv>

#include "app/data/models/model_texts.h"

namespace zelmora {

bool invalid(ItemVisibilityEnum visibility) {
  return visibility != ItemVisibilityEnum::visible;
}

QString title(ProductType type) {
  switch (type) {
    case ProductType::bundle:
      return modelText("common.combo");
    case ProductType::billable:
      return modelText("common.service");
    default:
      return {};
  }
}

QString logText(ItemVisibilityEnum visibility) {
  return QStringLiteral("ItemVisibilityEnum.") +
         QString::fromStdString(zelmora::toJson(visibility));
}

QString logText(ProductType type) {
  return QStringLiteral("ProductType.") + QString::fromStdString(zelmora::toJson(type));
}

namespace catalogue_detail {

// Yields none for empty text, trailing characters or a value beyond 64 bits; one such name makes
// sortByName order the whole list as text. " +12 " gives 12, "12a" none.
std::optional<std::int64_t> nameInteger(const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  const std::string text = name->trimmed().toStdString();
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes a minus but not a plus.
  if (begin != end && *begin == '+') {
    ++begin;
    // With the plus skipped, from_chars would read "+-5" as -5.
    if (begin != end && *begin == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace catalogue_detail
}  // namespace zelmora
