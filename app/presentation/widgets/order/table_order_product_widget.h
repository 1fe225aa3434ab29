#pragma once

// The order line view of the table screens and the order history, painted rather than built:
// an order's lines are a model with one row per line, and TableOrderProductDelegate paints each
// row's card from its TableOrderProductLayout. The card holds the name (size in brackets), "x"
// and the quantity, the unit price and the line's print control; under them the kitchen print
// failure, the options, the linked products (their quantities times the line's), the note, the
// seat, the billed time and, on voided lines, the reason. Voided lines are grey and struck
// through. The one control, the print button, is found by name at a point (controlAt).

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/kitchen_print_failure.h"
#include "app/data/models/order_item.h"
#include "app/data/models/order_session.h"
#include "app/presentation/kit/list_rows.h"

class QPainter;

namespace zelmora {

// Colours of the line view beyond the theme's roles, deepened to read at 4.5:1 on its card.
namespace line_colors {
inline constexpr QRgb card = 0xFFF4F5F5;         // the light grey card of the order history
inline constexpr QRgb failure = 0xFFA61B1B;      // "Kitchen print failed"
inline constexpr QRgb reprint = 0xFFC0470B;      // the Reprint chip's text and arrow
inline constexpr QRgb reprintFace = 0xFFFFF2EB;  // the Reprint chip's face
}  // namespace line_colors

// One line as the view shows it. `hasPrint` and `hasRetry` tell which print actions the host
// gives; without either the line has no print control.
struct TableOrderProductLine {
  OrderItem line;
  std::optional<QRgb> background;  // none: white
  std::optional<double> padding;   // .w on every side; none: no padding
  int nameFlex = 1;
  bool toGo = false;  // take-away: the seat is not shown
  std::optional<KitchenPrintFailure> printFailure;
  bool hasPrint = false;
  bool hasRetry = false;

  bool operator==(const TableOrderProductLine&) const = default;

  bool isVoided() const { return line.deletedAt.has_value(); }
  // The print control shows: a print action is given, the line is neither voided nor billed by
  // time.
  bool showsPrintControl() const;
  // The control is the Reprint chip.
  bool printFailed() const { return printFailure.has_value(); }
};

// What the line's prices and times read of the session.
struct TableOrderProductContext {
  OrderSession session;
  std::optional<Currency> currency;  // none: the stored one
};

// The name of the line's one control.
inline const QString kPrintItemControl = QStringLiteral("printItem");

struct TableOrderProductLayout {
  // One painted text: `name` tells the part ("name", "qty", "price", "failure", "option",
  // "linkedName", "linkedQty", "linkedPrice", "linkedOption", "note", "seat", "billableStart",
  // "billableEnd", "reason"); `html` is what is drawn, `text` what it reads.
  struct Block {
    QString name;
    QString text;
    QString html;
    QRectF rect;
    double fontSize = 14;  // design size before scaling, as the theme's
    bool bold = false;
    bool struck = false;
    QRgb color = 0xFF22313F;
    double opacity = 1;
    Qt::Alignment align = Qt::AlignLeft;
  };
  QRectF card;  // relative to the row's top-left
  std::vector<Block> blocks;
  std::optional<QRectF> failureIcon;
  std::optional<QRectF> billableArrow;
  std::optional<QRectF> printControl;  // drawn
  std::optional<QRectF> printTarget;   // tappable: the control grown to the touch size
  bool printFailed = false;
  QRgb background = 0xFFFFFFFF;
  double height = 0;

  // The first block of a part; none when the line has none.
  const Block* block(const QString& name) const;
  std::vector<const Block*> blocksNamed(const QString& name) const;
  // The texts of a part, in order.
  QStringList texts(const QString& name) const;
};

class TableOrderProductPainter {
 public:
  // The card for `width` logical pixels, at the current scale.
  static TableOrderProductLayout layout(const TableOrderProductLine& line,
                                        const TableOrderProductContext& context, int width);
  static void paint(QPainter& painter, const QRectF& rect, const TableOrderProductLayout& layout,
                    bool controlFocused, bool cardFocused);
  // The control at `point` (relative to the row), or the empty text.
  static QString controlAt(const TableOrderProductLayout& layout, QPointF point);
  // The time of a billed line: "--:--" without one, else "HH:mm dd/MM/yy" for the dong and
  // "MM/dd/yy HH:mm" for the dollar, in local time.
  static QString billableTime(const std::optional<DateTime>& time,
                              std::optional<Currency> currency);
};

using TableOrderProductModel = RecordListModel<TableOrderProductLine>;

// The lines' model; a line's id is its stable id.
TableOrderProductModel* makeTableOrderProductModel(QObject* parent);

class TableOrderProductDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // A line's control was pressed: the row and the control's name.
  using ControlAction = std::function<void(int row, const QString& control)>;

  TableOrderProductDelegate(const TableOrderProductModel* model, QObject* parent = nullptr);

  void setContext(TableOrderProductContext context);
  void setOnControl(ControlAction action) { onControl_ = std::move(action); }
  // The gap below every card but the last (.w).
  static constexpr double kGap = 12;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // The layout of a row at a width (cached until the rows or the width change).
  const TableOrderProductLayout& layoutOf(int row, int width) const;
  const TableOrderProductLine* lineAt(int row) const;
  void press(int row, const QString& control) const;
  void forget() const;

 private:
  const TableOrderProductModel* model_;
  TableOrderProductContext context_;
  ControlAction onControl_;
  mutable std::vector<std::optional<TableOrderProductLayout>> cache_;
  mutable int cacheWidth_ = -1;
};

// The lines as a list: Tab stops on the list, the arrows move between lines, Return, Enter or
// Space presses the current line's print control, whose focus ring shows while the list has
// the keyboard focus.
class TableOrderProductList : public QListView {
  Q_OBJECT

 public:
  explicit TableOrderProductList(QWidget* parent = nullptr);

  TableOrderProductModel* lines() const { return model_; }
  TableOrderProductDelegate* painter() const { return delegate_; }
  void setLines(std::shared_ptr<const std::vector<TableOrderProductLine>> lines);
  // The row's rectangle in the viewport.
  QRect rowRect(int row) const { return visualRect(model_->index(row)); }
  // The centre of a row's control in the viewport, for taps; none without one.
  std::optional<QPoint> controlCentre(int row, const QString& control) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  TableOrderProductModel* model_;
  TableOrderProductDelegate* delegate_;
};

}  // namespace zelmora
