#pragma once

// The serving screen's by-orders tab: the four-box placeholder while loading, the empty-cart
// picture without orders, else the orders as painted cards in one horizontal strip (a model
// keyed by order id and a painting delegate). The strip keeps each card's busy flags (the
// card's and one per line id) and inner scroll while orders come and go, so an answer clears
// only its own row, and runs the waiter's serves.

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "app/common/bloc/shared_list.h"
#include "app/presentation/features/serving_order/widgets/serving_order_card.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/widgets/card_strip/painted_card_strip.h"

class QStackedLayout;

namespace zelmora {

class KdsTicketPrinter;
class ServingOrderBloc;
struct ServingOrderState;
enum class ServingOrderStatus;

using ServingOrderModel = RecordListModel<ServingOrder>;

// The tabs' picture for an empty view, centred.
QWidget* servingEmptyCart(const QString& objectName);

// A tab's three forms in `stack`: `placeholder` while the view's status is loading, else
// `view` when `fill` (given the holder's state) found something to show, else `empty`; run
// again whenever the status or the list (by identity) that `watch` names changes.
struct ServingTabForms {
  QStackedLayout* stack;
  QWidget* placeholder;
  QWidget* empty;
  QWidget* view;
  // "placeholder", "empty" or `viewName`.
  QString form(const QString& viewName) const;
};
struct ServingTabWatch {
  ServingOrderStatus status;
  const void* list;
  bool operator==(const ServingTabWatch&) const = default;
};
void bindServingTabForms(QWidget* owner, const ServingTabForms& forms,
                         const std::shared_ptr<ServingOrderBloc>& bloc,
                         std::function<ServingTabWatch(const ServingOrderState&)> watch,
                         std::function<bool(const ServingOrderState&)> fill);

// The key a card keeps its state under: the order id, else "#<number>".
QString servingOrderKey(const ServingOrder& order);

struct ServingStripDeps {
  std::shared_ptr<ServingOrderBloc> bloc;
  std::shared_ptr<KdsTicketPrinter> printer;  // the served-items tickets
  std::function<qint64()> animationMs;        // none: a monotonic timer
};

class ServingOrderStrip;

class ServingOrderCardDelegate final : public QStyledItemDelegate {
 public:
  explicit ServingOrderCardDelegate(ServingOrderStrip* strip);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  ServingOrderStrip* strip_;
};

class ServingOrderStrip final : public PaintedCardStrip {
  Q_OBJECT

 public:
  // A card's width: this share of the window width; 16 between cards, 32 at the sides.
  static constexpr double kWidthShare = 0.23;
  static constexpr double kGap = 16;
  static constexpr double kSide = 32;

  explicit ServingOrderStrip(ServingStripDeps deps, QWidget* parent = nullptr);

  void setOrders(SharedList<ServingOrder> orders);
  ServingOrderModel* orderModel() const { return model_; }

  struct CardState {
    bool busy = false;
    std::set<QString> busyLines;
    double scroll = 0;
  };
  const CardState* cardState(int row) const;
  ServingCardInputs inputsFor(int row) const;
  ServingOrderCardLayout layoutFor(int row) const;
  QSize cardSize() const;
  // A control's rectangle in viewport coordinates; empty when the card has none.
  QRect controlRect(int row, const QString& name) const;
  void press(int row, const QString& name) override;

 protected:
  QString controlAt(int row, QPointF at) const override;
  std::vector<QString> controls(int row) const override;
  bool scrollCard(int row, double by) override;
  double cardScroll(int row) const override;
  void revealControl(int row, const QString& name) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const ServingOrder& order(int row) const;
  void serveLine(const ServingOrder& order, const QString& lineId);
  void serveAll(const ServingOrder& order);
  void setBusy(const QString& key, const QString& lineId, bool busy);
  void syncStates();
  void updateAnimation();
  qint64 animationNow() const;

  ServingStripDeps deps_;
  ServingOrderModel* model_;
  ServingOrderCardDelegate* delegate_;
  std::map<QString, CardState> states_;
  QTimer animation_;
  QElapsedTimer elapsed_;
};

class ServingTabOrderWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit ServingTabOrderWidget(ServingStripDeps deps, QWidget* parent = nullptr);

  // What the tab shows now: "placeholder", "empty" or "strip".
  QString form() const;
  ServingOrderStrip* strip() const { return strip_; }
  QWidget* placeholder() const { return placeholder_; }
  int builds() const { return builds_; }

 private:
  QStackedLayout* stack_;
  QWidget* placeholder_;
  QWidget* empty_;
  ServingOrderStrip* strip_;
  int builds_ = 0;
};

}  // namespace zelmora
