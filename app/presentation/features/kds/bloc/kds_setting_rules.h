#pragma once

// The kitchen settings pages' rules, without widgets: the rows the filter lists offer, a flip
// of one of their switches, what the filtering page makes of a changed list, and when a
// filter or a pair of transition times may be saved.

#include <QtCore/QString>

#include <cstdint>
#include <vector>

#include "app/data/models/kds_setting.h"

namespace zelmora {

struct Category;
struct Product;

// One row of a filter list; an entry without an id or a name has the empty text.
struct KdsFilterEntry {
  QString id;
  QString name;
  bool operator==(const KdsFilterEntry&) const = default;
};

// What a name sorts by: lower-cased, diacritics removed ("Đồ uống" -> "do uong").
QString kdsFilterSortKey(const QString& name);
// The categories except groups, by their sort key; equal keys keep catalogue order.
std::vector<KdsFilterEntry> kdsFilterCategories(const std::vector<Category>& categories);
// The products except billable ones, sorted the same way.
std::vector<KdsFilterEntry> kdsFilterProducts(const std::vector<Product>& products);

// A flip of the switch of `id`: appended when turned on, its first occurrence removed when
// turned off.
std::vector<QString> kdsFlipFilterId(const std::vector<QString>& ids, const QString& id, bool on);

// The page's working filter after a changed list: that list, the other emptied, "Show all"
// exactly when the list is empty.
KdsFilteringSetting kdsFilterWithCategories(std::vector<QString> categories);
KdsFilteringSetting kdsFilterWithProducts(std::vector<QString> products);
// "Show all" turned on empties both lists; turned off keeps them.
KdsFilteringSetting kdsFilterShowAll(const KdsFilteringSetting& pending, bool on);
// Savable and not what is saved.
bool kdsCanSaveFilter(const KdsFilteringSetting& pending, const KdsFilteringSetting& saved);

// The transition sheet's "Save change": changed, and both off or yellow before red.
bool kdsCanSaveTransitionTime(const TransitionTimeValue& pending,
                              const TransitionTimeValue& opened);
// The picker's bound: 23:59:59.
inline constexpr std::int64_t kKdsTransitionMaxSeconds = 23 * 3600 + 59 * 60 + 59;

}  // namespace zelmora
