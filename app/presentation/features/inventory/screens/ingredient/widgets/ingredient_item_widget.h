#pragma once

// The material rows of the materials page, painted: the badge, the name with its status, the
// chips and the row's controls, one joined block per page. Controls are hit-tested by name;
// the list takes the keys (Up/Down the row, Left/Right its controls, Return runs, Delete
// deletes).

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <functional>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/inventory/ingredient_model.h"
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
namespace IngredientRowControl {
inline const QString row = QStringLiteral("row");
inline const QString sku = QStringLiteral("sku");
inline const QString print = QStringLiteral("print");
inline const QString edit = QStringLiteral("edit");
inline const QString remove = QStringLiteral("delete");
}  // namespace IngredientRowControl

struct IngredientRowGeometry {
  QRect badge;
  QRect name;
  QRect status;
  std::vector<std::pair<IngredientChip, QRect>> chips;
  // Controls in keyboard order, with whether they act.
  struct Control {
    QString name;
    QRect rect;
    bool active = true;
  };
  std::vector<Control> controls;
  int height = 0;
};

// Lays a row out in `rect` (its top and width; the height follows the chips).
IngredientRowGeometry layoutIngredientRow(const IngredientModel& ingredient, Currency currency,
                                          QRect rect, bool withPrint);

// The row's record, as a pointer into the model's list.
inline constexpr int IngredientRowPointerRole = Qt::UserRole + 40;

using IngredientListModel_ = RecordListModel<IngredientModel>;

class IngredientItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  IngredientItemDelegate(Currency currency, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The keyboard's control on the current row, drawn with the focus frame; empty: the row.
  void setFocusedControl(QString name) { focused_ = std::move(name); }
  const QString& focusedControl() const { return focused_; }

 private:
  Currency currency_;
  QString focused_;
};

// The list: a tap on a control (else the row) reports it by name with the row's material.
class IngredientListView : public QListView {
  Q_OBJECT

 public:
  using Action = std::function<void(const QString& control, const IngredientModel& ingredient)>;
  IngredientListView(Currency currency, Action action, QWidget* parent = nullptr);

  IngredientListModel_* rowsModel() const { return model_; }
  IngredientItemDelegate* rowDelegate() const { return delegate_; }
  // The control under `pos` (viewport coordinates) of the row there; empty outside rows.
  QString controlAt(QPoint pos) const;
  // The rect of a row's control in viewport coordinates (tests, the focus frame).
  QRect controlRect(int row, const QString& control) const;
  // Runs what a tap on the control does.
  void activate(int row, const QString& control);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  IngredientRowGeometry geometryOf(int row) const;

  IngredientListModel_* model_ = nullptr;
  IngredientItemDelegate* delegate_ = nullptr;
  Currency currency_;
  Action action_;
};

}  // namespace zelmora
