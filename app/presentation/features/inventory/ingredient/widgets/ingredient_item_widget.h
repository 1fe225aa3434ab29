#pragma once

// The material rows of the materials page, painted: the badge, the name with its status, the
// chips and the row's controls, one joined block per page. Controls are hit-tested by name;
// the list takes the keys (Up/Down the row, Left/Right its controls, Return runs, Delete
// deletes).

#include <QtCore/QRect>
#include <QtCore/QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/presentation/features/inventory/common/widgets/inventory_row_list.h"
#include "app/presentation/kit/list_rows.h"

namespace zelmora {

enum class IngredientChipKind { sku, purchaseUnit, warningStock, recipeCount, cost, unitCost };

struct IngredientChip {
  IngredientChipKind kind;
  QString text;
  bool operator==(const IngredientChip&) const = default;
};

// A chip's text: longer than 16 characters, its first 16 and "…".
QString cutIngredientChipText(const QString& text);
// The chips of a material in their order; amounts are cents in the shop currency.
std::vector<IngredientChip> ingredientChips(const IngredientModel& ingredient, Currency currency);

// The named controls of a row.
namespace IngredientRowControl = InventoryRowControl;

struct IngredientRowGeometry {
  QRect badge;
  QRect name;
  QRect status;
  std::vector<std::pair<IngredientChip, QRect>> chips;
  // Controls in keyboard order, with whether they act.
  using Control = InventoryRowButton;
  std::vector<Control> controls;
  int height = 0;
};

// Lays a row out in `rect` (its top and width; the height follows the chips).
IngredientRowGeometry layoutIngredientRow(const IngredientModel& ingredient, Currency currency,
                                          QRect rect, bool withPrint);

// The row's record, as a pointer into the model's list.
inline constexpr int IngredientRowPointerRole = Qt::UserRole + 40;

using IngredientListModel_ = RecordListModel<IngredientModel>;

class IngredientItemDelegate : public InventoryRowDelegate {
  Q_OBJECT

 public:
  IngredientItemDelegate(Currency currency, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  Currency currency_;
};

// The list: a tap on a control (else the row) reports it by name with the row's material.
class IngredientListView : public InventoryRowListView {
  Q_OBJECT

 public:
  using Action = std::function<void(const QString& control, const IngredientModel& ingredient)>;
  IngredientListView(Currency currency, Action action, QWidget* parent = nullptr);

  IngredientListModel_* rowsModel() const { return model_; }
  IngredientItemDelegate* rowDelegate() const { return delegate_; }

 protected:
  std::vector<InventoryRowButton> controlsOf(int row, QRect rect) const override;
  // The SKU chip opens the code.
  QString spotAt(int row, QRect rect, QPoint pos) const override;
  void run(int row, const QString& control) override;

 private:
  IngredientListView(IngredientListModel_* model, IngredientItemDelegate* delegate,
                     Currency currency, Action action, QWidget* parent);

  IngredientListModel_* model_;
  IngredientItemDelegate* delegate_;
  Currency currency_;
  Action action_;
};

}  // namespace zelmora
