/*
 * Finds ingredients for the quick-add panel in two ways: scan() resolves one code to one candidate
 * by its whole SKU, while search() returns the positions of candidates whose keys contain the
 * typed text. The constructor fills both key lists in candidate order, so position i in names_ and
 * skus_ belongs to candidate i.
 */
#include "app/presentation/features/inventory/audit/bloc/audit_quick_add_rules.h"

#include "app/common/utils/string_utils.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QString searchKey(const std::optional<QString>& text) {
  return StringUtils::removeDiacritics(text.value_or(QString())).toLower();
}

}  // namespace

// A null list is replaced by an empty one, so scan() can dereference candidates_ unchecked.
QuickAddIndex::QuickAddIndex(SharedList<IngredientQuantityModel> candidates)
    : candidates_(candidates ? std::move(candidates) : makeSharedList<IngredientQuantityModel>()) {
  names_.reserve(candidates_->size());
  skus_.reserve(candidates_->size());
  for (const IngredientQuantityModel& c : *candidates_) {
    names_.push_back(searchKey(c.ingredient ? c.ingredient->name : std::nullopt));
    skus_.push_back(searchKey(c.ingredient ? c.ingredient->sku : std::nullopt));
  }
}

QuickAddScan QuickAddIndex::scan(const QString& code, const QSet<QString>& selectedIds) const {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return {};
  // Only letter case is folded here, unlike in search(): "crème-1" does not match the SKU
  // "CREME-1".
  const QString wanted = trimmed.toLower();
  for (const IngredientQuantityModel& c : *candidates_) {
    const QString sku = c.ingredient ? c.ingredient->sku.value_or(QString()) : QString();
    if (sku.isEmpty() || sku.toLower() != wanted) continue;
    const QString id = c.ingredientId.value_or(QString());
    // The first matching SKU decides, even when already selected; a later duplicate is not tried.
    if (selectedIds.contains(id))
      return {QuickAddScan::Outcome::alreadyAdded, id, u"Ingredient already added to cart"_s};
    return {QuickAddScan::Outcome::pick, id, QString()};
  }
  return {QuickAddScan::Outcome::notFound, QString(), u"SKU \""_s + trimmed + u"\" not found"_s};
}

std::vector<int> QuickAddIndex::search(const QString& text) const {
  const QString query = StringUtils::removeDiacritics(text.trimmed()).toLower();
  // Holds indexes into candidates(), not ids.
  std::vector<int> shown;
  shown.reserve(names_.size());
  for (int i = 0; i < static_cast<int>(names_.size()); ++i)
    if (query.isEmpty() || names_[i].contains(query) || skus_[i].contains(query))
      shown.push_back(i);
  return shown;
}

}  // namespace zelmora
