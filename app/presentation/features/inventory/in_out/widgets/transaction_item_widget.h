#pragma once

// The executed movement cards: what a card shows (`TransactionCardLook`, without painting),
// where its parts sit, the delegate that paints it, and the list of cards with its numbering.

#include <QtCore/QRect>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/movement_models.h"
#include "app/presentation/features/inventory/common/widgets/describe_trans_type_widget.h"
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_texts.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/theme/stock_move_colors.h"

class QListView;
class QPainter;

namespace zelmora {

StockMoveColors::Look transactionKindLook(TransactionKind kind);
// The badge's label in the current language; empty for unknown.
QString transactionKindLabel(TransactionKind kind);

struct TransactionCardLook {
  TransactionKind kind = TransactionKind::unknown;
  QString kindLabel;
  std::optional<QString> number;  // the tile's text; none: no tile
  QString name;
  QString code;
  QString date;
  TransactionRoute route;
  QString quantity;  // with the unit code
  QString unitCost;
  QString total;
  bool operator==(const TransactionCardLook&) const = default;
};

// The cards' glyphs for the phone list: the receipt of a group's tile, a kind's arrow.
void paintTransactionReceiptGlyph(QPainter& painter, const QRect& rect, const QColor& ink);
void paintTransactionKindGlyph(QPainter& painter, const QRect& rect, TransactionKind kind,
                               const QColor& ink);

TransactionCardLook transactionCardLook(const InOutTransactionItemModel& item,
                                        std::optional<int> number);

// Where a card's parts sit inside its rectangle (the list's row, gap included).
struct TransactionCardLayout {
  QRect card, tile, name, badge, code, date, routeIcon, route;
  QRect metrics[3];
  int dividers[3] = {0, 0, 0};  // the tops of the section lines
  static TransactionCardLayout of(const QRect& rect, bool hasTile);
};

using TransactionCardModel = RecordListModel<InOutTransactionItemModel>;

class TransactionItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 215;       // .w, the 8-unit gap under a card included
  static constexpr double kRoomyCardWidth = 400;  // narrower cards draw no metric tiles
  using QStyledItemDelegate::QStyledItemDelegate;

  // The first row's number; none: the cards carry no numbers.
  void setFirstNumber(std::optional<int> first) { firstNumber_ = first; }
  std::optional<int> firstNumber() const { return firstNumber_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // One card into `rect`, as a row of the list paints it.
  static void paintCard(QPainter& painter, const QRect& rect, const TransactionCardLook& look,
                        bool focused);

 private:
  std::optional<int> firstNumber_;
};

// The cards of one page in a list, keyed by transaction and material. Up and Down move between
// cards; the cards have no action.
class TransactionItemWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TransactionItemWidget(QWidget* parent = nullptr);

  void setRows(SharedList<InOutTransactionItemModel> rows, std::optional<int> firstNumber);
  TransactionCardModel* model() const { return model_; }
  QListView* view() const { return view_; }
  TransactionItemDelegate* delegate() const { return delegate_; }

 private:
  TransactionCardModel* model_;
  QListView* view_;
  TransactionItemDelegate* delegate_;
};

}  // namespace zelmora
