#pragma once

// What the request editor's material picker decides without widgets: which line or material
// a scanned or typed code means, which candidates a search shows, and the picker's texts. The
// search keys (name and SKU without diacritics, lower-cased) are made once per candidate list,
// not per keystroke.

#include <QtCore/QString>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/request_transaction_model.h"

namespace zelmora::request_form {

// Codes longer than this are ignored: the scanner's own buffer is bounded the same way.
inline constexpr int kMaxCodeLength = 256;

// A material has a recipe measure with both a unit code and a ratio.
bool hasValidRecipeMeasure(const IngredientModel& material);
// "<name> is missing a valid unit. Please update ingredient units first." ("Material" without a
// name).
QString invalidRecipeMeasureText(const std::optional<QString>& name);
// `SKU "<code>" not found`, the code cut short when long.
QString skuNotFoundText(const QString& code);
// The list button's badge: none at 0, "99+" above 99.
QString candidateBadgeText(int count);

struct SkuScan {
  enum class Outcome { ignored, raiseLine, addMaterial, invalidUnit, notFound };
  Outcome outcome = Outcome::ignored;
  TransactionItemModel line;  // raiseLine: the line with its quantity raised by one
  QString materialId;         // addMaterial
  QString message;            // invalidUnit and notFound: the toast
};

class MaterialPickerIndex {
 public:
  explicit MaterialPickerIndex(SharedList<IngredientModel> candidates = {});

  const SharedList<IngredientModel>& candidates() const { return candidates_; }
  // The candidates, in order, whose name or SKU holds the query (trimmed, without diacritics,
  // lower-cased); all of them for an empty query.
  std::vector<int> search(const QString& text) const;
  // A code (trimmed) first raises the line whose SKU (its own, else its material's among
  // `materials`) equals it apart from case; else names the first candidate of that SKU.
  SkuScan scan(const QString& code, const std::vector<TransactionItemModel>& lines,
               const std::vector<IngredientModel>& materials) const;

 private:
  SharedList<IngredientModel> candidates_;
  std::vector<QString> names_;
  std::vector<QString> skus_;
};

}  // namespace zelmora::request_form
