#pragma once

// What the quick-add panel decides without widgets: which candidate a scanned or typed code
// means, and which candidates a search shows. The search keys (name and SKU without diacritics,
// lower-cased) are made once per candidate list, not per keystroke.

#include <QtCore/QSet>
#include <QtCore/QString>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/audit_models.h"

namespace zelmora {

struct QuickAddScan {
  enum class Outcome { ignored, notFound, alreadyAdded, pick };
  Outcome outcome = Outcome::ignored;
  QString ingredientId;  // for pick
  QString message;       // the toast of notFound and alreadyAdded
};

class QuickAddIndex {
 public:
  explicit QuickAddIndex(SharedList<IngredientQuantityModel> candidates = {});

  const SharedList<IngredientQuantityModel>& candidates() const { return candidates_; }
  // A code trimmed, matched with the first SKU equal to it apart from letter case.
  QuickAddScan scan(const QString& code, const QSet<QString>& selectedIds) const;
  // The candidates, in order, whose name or SKU holds the query (trimmed, without diacritics,
  // lower-cased); all of them for an empty query.
  std::vector<int> search(const QString& text) const;

 private:
  SharedList<IngredientQuantityModel> candidates_;
  std::vector<QString> names_;
  std::vector<QString> skus_;
};

}  // namespace zelmora
