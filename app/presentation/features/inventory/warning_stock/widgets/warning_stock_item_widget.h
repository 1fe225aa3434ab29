#pragma once

// The cards of the warning stock report: a row with its number and the unit it is read in,
// painted by a delegate (number tile, name, status pill, the stock and warning parts, the unit
// chip), and the list that hands a unit choice back to its owner.

#include <QtCore/QRect>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/data/models/inventory/stock_report_models.h"
#include "app/presentation/kit/list_rows.h"

class QListView;

namespace zelmora {

struct WarningStockCardRow {
  WarningStockModel stock;
  int rowNumber = 0;
  std::optional<QString> selectedUnit;
  bool operator==(const WarningStockCardRow&) const = default;
};

// Where a card's parts sit inside its rectangle.
struct WarningStockCardLayout {
  QRect card, tile, name, pill, divider, stockPart, warningPart, unitChip;
  static WarningStockCardLayout of(const QRect& rect);
};

class WarningStockItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kCardHeight = 140;  // .w, with the gap under it
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

using WarningStockCardModel = RecordListModel<WarningStockCardRow>;

// The cards in a list. Up and Down move between cards; Space or a tap on the unit chip opens
// the unit choice of a card with more than one unit.
class WarningStockItemWidget : public QWidget {
  Q_OBJECT

 public:
  using OnUnit = std::function<void(const QString& ingredientId, const QString& code)>;
  explicit WarningStockItemWidget(OnUnit onUnit, QWidget* parent = nullptr);

  void setRows(std::vector<WarningStockCardRow> rows);
  WarningStockCardModel* model() const { return model_; }
  QListView* view() const { return view_; }
  // Opens the unit choice of `row`; false when the row has no choice.
  bool openUnits(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  OnUnit onUnit_;
  WarningStockCardModel* model_;
  QListView* view_;
};

}  // namespace zelmora
