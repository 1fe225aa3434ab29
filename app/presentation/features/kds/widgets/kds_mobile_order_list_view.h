#pragma once

// The phone kitchen list: the open orders as painted cards one under the other, a model keyed
// by order and a delegate. A tap runs the control under it; a drag to the right past a third of
// the card completes the order and the card slides back (it leaves only when the holder drops
// it). By keyboard: Up and Down walk the controls of every card, Return, Enter or Space press
// the one the keyboard is on, Ctrl+Right is the swipe. Held and completed orders' cards are
// the same list with another face and no swipe.

#include <QtCore/QElapsedTimer>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QTimer>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <map>
#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/presentation/features/kds/widgets/kds_mobile_order_card.h"

class QHBoxLayout;

namespace zelmora {

class AppBarIconButton;

class KdsTicketModel;
class KdsMobileOrderListView;

class KdsMobileOrderCardDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kSide = 16;  // .w, left and right of a card
  static constexpr double kGap = 12;   // between two cards

  explicit KdsMobileOrderCardDelegate(KdsMobileOrderListView* view);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  KdsMobileCardLayout layoutFor(int row) const;

 private:
  KdsMobileOrderListView* view_;
};

class KdsMobileOrderListView final : public QListView {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(const KdsOrder&)> detail, hold, priority, complete;
    std::function<void(const KdsOrder&)> resume, recall;  // held and completed cards
    // A tap on a shown line: the order, the line, its place among the shown lines.
    std::function<void(const KdsOrder&, const KdsOrderItem&, int)> line;
  };
  static constexpr double kSwipeShare = 1.0 / 3;
  static constexpr int kPulseMs = 900;

  explicit KdsMobileOrderListView(Actions actions, QWidget* parent = nullptr);
  ~KdsMobileOrderListView() override;

  void setOrders(SharedList<KdsOrder> orders);
  // The settings and the clock every card reads.
  void setInputs(KdsMobileCardInputs inputs);
  const KdsMobileCardInputs& inputs() const { return inputs_; }
  // The line of an order whose serve or recall is on its way; none: none.
  void setBusyLine(const QString& orderKey, std::optional<int> line);

  KdsTicketModel* orderModel() const { return model_; }
  KdsMobileOrderCardDelegate* cardDelegate() const { return delegate_; }
  const KdsOrder& orderAt(int row) const;
  int count() const;
  // The inputs one card is painted with (its busy line, the pulse).
  KdsMobileCardInputs inputsFor(int row) const;
  // A named control of a card in viewport coordinates.
  QRect controlRect(int row, const QString& name) const;
  // Runs a named control of a card as a tap would.
  void press(int row, const QString& name);
  // The keyboard's card and control; -1 and empty when none.
  int focusRow() const { return focusRow_; }
  QString focusedControl() const { return focusControl_; }
  // How far the card being swiped is moved; 0 when none is.
  double swipeShift(int row) const;
  // The opacity of a pulsing pill now.
  double pulse() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void moveFocus(int by);
  void keepFocus();
  void updatePulse();
  QString controlAtPoint(int row, QPoint at) const;

  Actions actions_;
  KdsTicketModel* model_;
  KdsMobileOrderCardDelegate* delegate_;
  KdsMobileCardInputs inputs_;
  std::map<QString, int> busy_;
  int focusRow_ = -1;
  QString focusControl_;
  std::optional<QPoint> pressAt_;
  QPersistentModelIndex pressed_;
  QString pressControl_;
  enum class Drag { none, swipe, scroll } drag_ = Drag::none;
  double shift_ = 0;
  int scrollAtPress_ = 0;
  QTimer pulseTimer_;
  QElapsedTimer pulseClock_;
};

// The white 56-unit bar of the phone kitchen's pages behind its home: back, the centred title
// and "Clear all" (named "<name>Back" and "<name>ClearAll"); a page adds its own buttons to `row`.
struct KdsMobileTitleBar {
  QWidget* bar = nullptr;
  QHBoxLayout* row = nullptr;
  AppBarIconButton* back = nullptr;
  AppBarIconButton* clearAll = nullptr;
};
KdsMobileTitleBar makeKdsMobileTitleBar(QWidget* parent, const QString& name, const QString& title,
                                        std::function<void()> onBack,
                                        std::function<void()> onClearAll);

}  // namespace zelmora
