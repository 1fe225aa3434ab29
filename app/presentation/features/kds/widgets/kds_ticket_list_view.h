#pragma once

// The kitchen tickets in one horizontal row: a model of orders keyed by id (else number, else
// place), a delegate that paints each as a card, and the view that keeps what each card holds
// while others come and go (busy flags, the inner scroll of its items, its banner's clock, its
// completion badge), runs the cook's actions and checks held orders on every clock tick.

#include <QtCore/QAbstractListModel>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "app/common/bloc/shared_list.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/features/kds/widgets/kds_order_card.h"
#include "app/presentation/widgets/card_strip/painted_card_strip.h"

namespace zelmora {

class KdsConfigCubit;
class TimeService;

// The key a ticket keeps its state under.
QString kdsTicketKey(const KdsOrder& order, int place);

class KdsTicketModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { KeyRole = Qt::UserRole + 1 };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // Same keys in the same order: dataChanged for the changed tickets, whose rows it returns;
  // else a reset, and none.
  std::optional<std::vector<int>> setOrders(SharedList<KdsOrder> orders);
  const SharedList<KdsOrder>& orders() const { return orders_; }
  const KdsOrder& order(int row) const { return (*orders_)[static_cast<std::size_t>(row)]; }
  QString key(int row) const;

 private:
  SharedList<KdsOrder> orders_ = makeSharedList<KdsOrder>();
};

class KdsTicketListView;

class KdsOrderCardDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit KdsOrderCardDelegate(KdsTicketListView* view);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // A ticket's layout as it is painted now.
  KdsCardLayout layoutFor(int row) const;
  // A named control of a ticket in viewport coordinates, as drawn; empty when it has none.
  QRect controlRect(int row, const QString& name) const;
  // The control of a ticket drawn at a viewport point; empty outside its cell.
  QString controlAt(int row, QPoint at) const;

 private:
  KdsTicketListView* view_;
};

class KdsTicketListView final : public PaintedCardStrip,
                                public KdsOrderActionMixin,
                                public KdsOrderItemActionMixin {
  Q_OBJECT

 public:
  struct Deps {
    std::shared_ptr<KdsOrderBloc> orders;
    std::shared_ptr<KdsConfigCubit> config;
    std::shared_ptr<KdsTicketPrinter> printer;
    TimeService* clock = nullptr;  // none: the process's service
    bool readOnly = false;
    std::function<void(const KdsOrder&)> onTap;  // read-only lists: a tap on a card
    std::function<qint64()> animationMs;         // none: a monotonic timer
    int ticketGap = 4;                           // between two tickets
    bool animateEntry = false;                   // a ticket that appears slides and fades in
  };
  // A ticket's width: this share of the screen (the window) width.
  static constexpr double kWidthShare = 0.24;
  static constexpr int kTicketGap = 4;
  static constexpr double kSlideMs = 300;
  static constexpr double kFadeMs = 250;

  explicit KdsTicketListView(Deps deps, QWidget* parent = nullptr);
  ~KdsTicketListView() override;

  void setOrders(SharedList<KdsOrder> orders);
  KdsTicketModel* ticketModel() const { return model_; }
  KdsOrderCardDelegate* cardDelegate() const { return delegate_; }

  // What the view keeps per ticket.
  struct TicketState {
    bool busy = false;
    std::set<QString> busyItems;
    double scroll = 0;
    std::optional<DateTime> bannerStart;   // the priority time when the banner appeared
    std::optional<DateTime> priorityTick;  // the banner's latest tick
    std::optional<qint64> doneSinceMs;
    std::optional<qint64> enteredAtMs;  // while it slides in
  };
  // How far an entering ticket is through its entry: its opacity and its slide offset as a
  // share of its width (1 at the start, 0 once in place).
  struct Entry {
    double opacity = 1;
    double offset = 0;
  };
  Entry entryFor(int row) const;
  // True while some ticket is still sliding in.
  bool entering() const;
  // The width the tickets take side by side, gaps included.
  int contentWidth() const;
  // Where a ticket is drawn within its cell while it slides in.
  QPoint slideOf(int row, const QRect& cell) const;
  // The row of a ticket key; -1 when gone.
  int rowOf(const QString& key) const;
  const TicketState* ticketState(int row) const;
  KdsCardInputs inputsFor(int row) const;
  QSize ticketSize() const;
  DateTime now() const { return now_; }
  // Runs a named control of a ticket as a tap would.
  void press(int row, const QString& name) override;

 protected:
  QString controlAt(int row, QPointF at) const override;
  std::vector<QString> controls(int row) const override;
  bool scrollCard(int row, double by) override;
  double cardScroll(int row) const override;
  void revealControl(int row, const QString& name) override;
  // Return on a ticket with no control chosen presses the ticket itself.
  QString defaultControl(int row) const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onTick(const DateTime& tick);
  void checkHolds(const DateTime& tick);
  // Every ticket's state after a reset; else only those of `rows`.
  void syncStates(const std::optional<std::vector<int>>& rows);
  void syncState(int row, qint64 at, TicketState& state) const;
  void setBusy(const QString& key, const QString& itemId, bool busy);
  KdsActionHost hostFor(const QString& key, const QString& itemId);
  void updateAnimation();
  void relayout();
  qint64 animationNow() const;

  Deps deps_;
  TimeService* clock_;
  KdsTicketModel* model_;
  KdsOrderCardDelegate* delegate_;
  std::map<QString, TicketState> states_;
  DateTime now_;
  std::optional<DateTime> lastTick_;
  QTimer animation_;
  QElapsedTimer elapsed_;
};

}  // namespace zelmora
