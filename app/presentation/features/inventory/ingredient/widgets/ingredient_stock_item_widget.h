#pragma once

// The cards of the ingredient stock report: a row of the report with its number and the unit it
// is read in, painted by a delegate with two named controls (the unit chip and "Recreate"), and
// the list that hands the choices back to its owner.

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

struct IngredientStockCardRow {
  IngredientStockModel stock;
  int rowNumber = 0;
  std::optional<QString> selectedUnit;
  bool operator==(const IngredientStockCardRow&) const = default;
};

inline const QString kStockUnitChipControl = QStringLiteral("ingredientStockUnitChip");
inline const QString kStockRecreateControl = QStringLiteral("ingredientStockRecreate");

// Colours that carry meaning, with the text shades that keep 4.5:1 on the card and the tints.
namespace stock_card_colors {
inline constexpr QRgb accent = 0xFFFB7331;
inline constexpr QRgb accentText = 0xFFA83E08;
inline constexpr QRgb green = 0xFF13CE66;
inline constexpr QRgb greenText = 0xFF0A6B35;
inline constexpr QRgb red = 0xFFF16063;
inline constexpr QRgb redText = 0xFFB3261E;
inline constexpr QRgb blue = 0xFF3B82F6;
inline constexpr QRgb blueText = 0xFF1D4ED8;
inline constexpr QRgb orange = 0xEDEE873C;  // 93 %
inline constexpr QRgb orangeText = 0xFF9A4A0C;
inline constexpr QRgb inert = 0xFFE9EAEC;
inline constexpr QRgb inertText = 0xFF4E5A65;
// A hue at 10 % over white: the face of badges, tiles and cells.
QRgb tint(QRgb hue);
}  // namespace stock_card_colors

// Where a card's parts sit inside its rectangle.
struct IngredientStockCardLayout {
  QRect card, tile, name, id, badge, stockLine, unitChip, flowCaption, recreate, net;
  std::vector<QRect> cells;  // Begin, Import, Export, Lost
  static IngredientStockCardLayout of(const QRect& rect);
  // The named control under `point`, else empty.
  static QString controlAt(const QRect& rect, const QPoint& point);
};

class IngredientStockItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kCardHeight = 258;         // .w
  static constexpr int RowRole = Qt::UserRole + 60;  // the IngredientStockCardRow index
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

using IngredientStockCardModel = RecordListModel<IngredientStockCardRow>;

// The cards in a list. Up and Down move between cards; Space opens the current card's unit
// choice, Return its recreate.
class IngredientStockItemWidget : public QWidget {
  Q_OBJECT

 public:
  using OnUnit = std::function<void(const QString& ingredientId, const QString& code)>;
  using OnRecreate = std::function<void(const QString& ingredientId)>;
  IngredientStockItemWidget(OnUnit onUnit, OnRecreate onRecreate, QWidget* parent = nullptr);

  void setRows(std::vector<IngredientStockCardRow> rows);
  IngredientStockCardModel* model() const { return model_; }
  QListView* view() const { return view_; }
  // What a tap on a control of a row does; false when nothing happens (an inert control).
  bool activate(int row, const QString& control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void openUnits(int row);

  OnUnit onUnit_;
  OnRecreate onRecreate_;
  IngredientStockCardModel* model_;
  QListView* view_;
};

}  // namespace zelmora
