/*
 * Pure functions over values passed in: they build the rows of the filter lists, edit a working
 * filter and decide whether a change may be saved. Both row builders skip one type of entry and
 * hand the rest to the same sort. The editing functions return a new value and leave their input
 * untouched, so the caller can go on comparing the working filter with the saved one.
 */
#include "app/presentation/features/kds/bloc/kds_setting_rules.h"

#include <algorithm>

#include "app/common/utils/string_utils.h"
#include "app/data/models/category.h"
#include "app/data/models/product.h"

namespace zelmora {
namespace {

// Sorted by key once per entry, not once per comparison.
std::vector<KdsFilterEntry> sortedByName(std::vector<KdsFilterEntry> entries) {
  std::vector<std::pair<QString, KdsFilterEntry>> keyed;
  keyed.reserve(entries.size());
  // The move inside the call is only a cast: the entry is moved when the pair is built, after its
  // key has been computed from the name.
  for (KdsFilterEntry& e : entries) keyed.emplace_back(kdsFilterSortKey(e.name), std::move(e));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<KdsFilterEntry> out;
  out.reserve(keyed.size());
  for (auto& [key, e] : keyed) out.push_back(std::move(e));
  return out;
}

}  // namespace

QString kdsFilterSortKey(const QString& name) {
  return StringUtils::removeDiacritics(name.toLower());
}

std::vector<KdsFilterEntry> kdsFilterCategories(const std::vector<Category>& categories) {
  std::vector<KdsFilterEntry> entries;
  for (const Category& c : categories)
    if (c.type != CategoryType::group)
      entries.push_back({c.id.value_or(QString()), c.name.value_or(QString())});
  return sortedByName(std::move(entries));
}

std::vector<KdsFilterEntry> kdsFilterProducts(const std::vector<Product>& products) {
  std::vector<KdsFilterEntry> entries;
  for (const Product& p : products)
    if (p.type != ProductType::billable)
      entries.push_back({p.id.value_or(QString()), p.name.value_or(QString())});
  return sortedByName(std::move(entries));
}

// With {a, b, a}, turning a off gives {b, a}; turning off an id that is not in the list returns
// the list unchanged.
std::vector<QString> kdsFlipFilterId(const std::vector<QString>& ids, const QString& id, bool on) {
  std::vector<QString> next = ids;
  if (on) {
    next.push_back(id);
  } else if (auto at = std::find(next.begin(), next.end(), id); at != next.end()) {
    next.erase(at);
  }
  return next;
}

KdsFilteringSetting kdsFilterWithCategories(std::vector<QString> categories) {
  const bool empty = categories.empty();
  return {.showAll = empty, .categories = std::move(categories), .products = {}};
}

KdsFilteringSetting kdsFilterWithProducts(std::vector<QString> products) {
  const bool empty = products.empty();
  return {.showAll = empty, .categories = {}, .products = std::move(products)};
}

KdsFilteringSetting kdsFilterShowAll(const KdsFilteringSetting& pending, bool on) {
  if (on) return {.showAll = true, .categories = {}, .products = {}};
  KdsFilteringSetting next = pending;
  next.showAll = false;
  return next;
}

bool kdsCanSaveFilter(const KdsFilteringSetting& pending, const KdsFilteringSetting& saved) {
  return pending.validated() && !(pending == saved);
}

bool kdsCanSaveTransitionTime(const TransitionTimeValue& pending,
                              const TransitionTimeValue& opened) {
  // An unchanged pair is refused first. After that 0/0 passes as off, 300/600 passes, and 300/300
  // or 600/0 is refused because yellow must come strictly before red.
  if (pending == opened) return false;
  const bool off = pending.turnYellowAfter == 0 && pending.turnRedAfter == 0;
  return off || pending.turnYellowAfter < pending.turnRedAfter;
}

}  // namespace zelmora
