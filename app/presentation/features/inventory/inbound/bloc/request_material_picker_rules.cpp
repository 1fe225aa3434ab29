/*
 * Decides, without widgets, what the material picker does with typed and scanned text. The index
 * prepares one search key per name and SKU when it is built, and search matches parts of them and
 * answers with positions in the candidate list. A scan compares whole SKUs instead, first against
 * the request's lines and then against the candidates, and returns the outcome for the caller to
 * carry out. Nothing here changes the request.
 */
#include "app/presentation/features/inventory/inbound/bloc/request_material_picker_rules.h"

#include "app/common/utils/string_utils.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::request_form {

namespace {

QString pickerSearchKey(const std::optional<QString>& text) {
  return StringUtils::removeDiacritics(text.value_or(QString())).toLower();
}

// A code as a toast shows it: at most 40 characters.
QString shownCode(const QString& code) {
  // The ellipsis counts towards the limit: a code of 41 characters is shown as its first 39 and
  // the ellipsis, 40 in all.
  constexpr int kShown = 40;
  return code.size() <= kShown ? code : code.left(kShown - 1) + u"…"_s;
}

}  // namespace

// Both parts must sit in the same measure: one with only a code and another with only a ratio do
// not add up to a valid one.
bool hasValidRecipeMeasure(const IngredientModel& material) {
  if (!material.recipeMeasures) return false;
  for (const IngredientRecipeMeasureModel& measure : *material.recipeMeasures)
    if (measure.measureUnitCode && measure.ratio) return true;
  return false;
}

QString invalidRecipeMeasureText(const std::optional<QString>& name) {
  const QString who = name && !name->isEmpty() ? *name : u"Material"_s;
  return who + u" is missing a valid unit. Please update ingredient units first."_s;
}

QString skuNotFoundText(const QString& code) {
  return u"SKU \""_s + shownCode(code) + u"\" not found"_s;
}

QString candidateBadgeText(int count) {
  if (count <= 0) return {};
  return count > 99 ? u"99+"_s : QString::number(count);
}

// A null list is replaced by an empty one, so the other methods can dereference candidates_
// without a check.
MaterialPickerIndex::MaterialPickerIndex(SharedList<IngredientModel> candidates)
    : candidates_(candidates ? std::move(candidates) : makeSharedList<IngredientModel>()) {
  names_.reserve(candidates_->size());
  skus_.reserve(candidates_->size());
  // One entry is pushed to both vectors for each candidate, also when its name or SKU is absent,
  // so position i means the same material in names_, skus_ and candidates_.
  for (const IngredientModel& c : *candidates_) {
    names_.push_back(pickerSearchKey(c.name));
    skus_.push_back(pickerSearchKey(c.sku));
  }
}

std::vector<int> MaterialPickerIndex::search(const QString& text) const {
  // The query must be folded the same way as pickerSearchKey folds the keys, or a match would be
  // missed.
  const QString query = StringUtils::removeDiacritics(text.trimmed()).toLower();
  std::vector<int> shown;
  shown.reserve(names_.size());
  for (int i = 0; i < static_cast<int>(names_.size()); ++i)
    if (query.isEmpty() || names_[i].contains(query) || skus_[i].contains(query))
      shown.push_back(i);
  return shown;
}

SkuScan MaterialPickerIndex::scan(const QString& code,
                                  const std::vector<TransactionItemModel>& lines,
                                  const std::vector<IngredientModel>& materials) const {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty() || trimmed.size() > kMaxCodeLength) return {};
  const QString wanted = trimmed.toLower();
  for (const TransactionItemModel& line : lines) {
    QString sku = line.sku.value_or(QString());
    // The line's own SKU wins; its material is looked up just when the line has none.
    if (sku.isEmpty())
      for (const IngredientModel& material : materials)
        if (material.id && material.id == line.ingredientId) {
          sku = material.sku.value_or(QString());
          break;
        }
    if (sku.isEmpty() || sku.toLower() != wanted) continue;
    TransactionItemModel raised = line;
    // An absent quantity counts as 1, so the scan makes it 2; a held 2.5 becomes 3.5. The raise is
    // made on a copy, and the caller's line stays as it was.
    raised.requestQuantity = line.requestQuantity.value_or(1) + 1;
    return {.outcome = SkuScan::Outcome::raiseLine, .line = std::move(raised)};
  }
  for (const IngredientModel& material : *candidates_) {
    const QString sku = material.sku.value_or(QString());
    if (sku.isEmpty() || sku.toLower() != wanted) continue;
    // The first candidate with the SKU decides: without a valid unit the scan ends here, even if a
    // later candidate has the same SKU.
    if (!hasValidRecipeMeasure(material))
      return {.outcome = SkuScan::Outcome::invalidUnit,
              .message = invalidRecipeMeasureText(material.name)};
    return {.outcome = SkuScan::Outcome::addMaterial,
            .materialId = material.id.value_or(QString())};
  }
  return {.outcome = SkuScan::Outcome::notFound, .message = skuNotFoundText(trimmed)};
}

}  // namespace zelmora::request_form
