#pragma once

// The split order screen of "/splitOrder", desktop and tablet layout: the bar with back and
// the header (title, hint, the number of split orders, "Save change"), and the split orders as
// panels in a two-row grid that scrolls sideways. Units move by selection and a tap on another
// panel's highlight, or one at a time by a long-press drag. Saving asks first; success closes
// the route with true.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/utils/currency.h"
#include "app/data/models/order.h"
#include "app/data/models/order_session.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/screen_base.h"

class QListView;
class QScrollArea;

namespace zelmora {

class RouteTable;
class SvgIcon;
class SplitOrderCubit;
class SplitOrderScreen;
class ThemedLabel;
struct SplitOrder;
struct SplitOrderState;

struct SplitOrderScreenDeps {
  std::shared_ptr<SplitOrderCubit> split;             // the route's own
  std::function<std::optional<Currency>()> currency;  // none: the stored currency
  std::function<OrderSession()> orderSession;         // what prices read; none: a plain one
  std::shared_ptr<TimerScheduler> timers;             // long press and sweep; none: Qt timers

  // Everything but `split` from the service locator.
  static SplitOrderScreenDeps fromLocator(std::shared_ptr<SplitOrderCubit> split);
};

// One unit as its card shows it.
struct SplitUnitRow {
  QString splitId;
  QString name;
  QString price;
  QString seat;  // "Seat #2", empty without a seat
  bool selected = false;
  bool enabled = true;
  bool dragged = false;  // its place while it is dragged
  bool operator==(const SplitUnitRow&) const = default;
};

using SplitUnitModel = RecordListModel<SplitUnitRow>;

// What a panel shows, either layout: none when no split order has the id.
const SplitOrder* splitOrderOf(const SplitOrderState& state, const QString& splitOrderId);
// The units of a split order as their cards show them: ticked, on by the first panel's rule
// (`isFirst`), dragged; `withSeat` adds the seat line.
std::vector<SplitUnitRow> splitUnitRows(const SplitOrderState& state, const SplitOrderCubit& cubit,
                                        const QString& splitOrderId, bool isFirst,
                                        const std::function<QString(const OrderItem&)>& priceOf,
                                        bool withSeat);
// The trash button of panel `index`: not the first, empty, and more than two split orders.
bool splitOrderDeletable(const SplitOrderState& state, int index, const QString& splitOrderId);
// A selection of at least one unit lies in another split order: this panel takes it by a tap.
bool selectionElsewhere(const SplitOrderState& state, const QString& splitOrderId);
// A panel's trash button (40 units, white, the red bin); it keeps its place while hidden.
ButtonContainer* splitTrashButton(std::function<void()> onTap);
// The white control with a plus and "Add split order".
ButtonContainer* addSplitOrderControl(std::function<void()> onTap, QWidget* parent = nullptr);
// What a panel of either layout is made of, built into `panel`: the grey face, the head with the
// title and the trash button, and the body of the units (painted cards) or "Order is empty". On
// the phone the units take their own height and the body does not stretch.
struct SplitPanelParts {
  ThemedLabel* title = nullptr;
  ButtonContainer* trash = nullptr;
  QWidget* body = nullptr;
  QListView* list = nullptr;
  SplitUnitModel* model = nullptr;
  ThemedLabel* empty = nullptr;
};
SplitPanelParts buildSplitPanel(QWidget* panel, const QString& name, bool phone,
                                std::function<void()> onDelete);
// The list, its viewport and the body report to `panel`'s event filter: once the panel holds
// its parts, since the filter reads them.
void watchSplitPanel(const SplitPanelParts& parts, QObject* panel);
// A unit's price as money: its line's unit price with its share of the line's tax.
QString splitUnitPrice(const SplitOrderScreenDeps& deps, const OrderItem& unit);

// The unit cards: a check box (orange when ticked), the name on one line, the price in orange
// and the seat; disabled at half opacity, the dragged unit's place at 35 %.
class SplitProductItemDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 84;       // .w, the gap included
  static constexpr double kPhoneRowHeight = 64;  // without the seat line
  explicit SplitProductItemDelegate(const SplitUnitModel* model, QObject* parent = nullptr,
                                    double rowHeight = kRowHeight);
  double rowHeight() const { return rowHeight_; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  static QColor nameInk();
  static QColor priceInk();

 private:
  const SplitUnitModel* model_;
  double rowHeight_;
};

// The card that follows the pointer while a unit is dragged: 260 x 72 units.
class SplitProductDragFeedback final : public QWidget {
  Q_OBJECT

 public:
  explicit SplitProductDragFeedback(QWidget* parent = nullptr);
  void setUnit(const QString& name, const QString& price);
  const QString& name() const { return name_; }
  const QString& price() const { return price_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  QString price_;
};

// What covers a panel's body while units may come to it: a dashed border over an orange tint
// and a sweep repeating every 2 s. It takes every tap; `onTap` runs only when set.
class SplitOrderHighlight final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSweepMs = 2000;
  SplitOrderHighlight(std::shared_ptr<TimerScheduler> timers, QWidget* parent = nullptr);
  ~SplitOrderHighlight() override;
  // `strong`: the 6 % tint of a drag or a hover, else 2 %.
  void setLook(bool strong);
  bool isStrong() const { return strong_; }
  double tintAlpha() const { return strong_ ? 0.06 : 0.02; }
  double sweepPhase() const { return phase_; }
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
  bool hasTap() const { return static_cast<bool>(onTap_); }
  void tap();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void tick();

  std::shared_ptr<TimerScheduler> timers_;
  TimerHandle next_;
  bool strong_ = false;
  int elapsed_ = 0;
  double phase_ = 0;
  std::function<void()> onTap_;
};

// One split order: "Split order {n}", the trash button, its units or "Order is empty", and the
// highlight. Its body takes dropped units of other panels.
class SplitOrderItemWidget final : public QWidget {
  Q_OBJECT

 public:
  SplitOrderItemWidget(SplitOrderScreen* screen, QString splitOrderId, QWidget* parent = nullptr);
  ~SplitOrderItemWidget() override;

  void render(const SplitOrderState& state, int index);
  const QString& splitOrderId() const { return id_; }
  int index() const { return index_; }
  ThemedLabel* title() const { return title_; }
  ButtonContainer* trashButton() const { return trash_; }
  QListView* list() const { return list_; }
  SplitUnitModel* model() const { return model_; }
  ThemedLabel* emptyText() const { return empty_; }
  SplitOrderHighlight* highlight() const { return highlight_; }
  QWidget* body() const { return body_; }
  // Whether a unit of `fromSplitOrderId` may be dropped here.
  bool accepts(const QString& fromSplitOrderId) const { return fromSplitOrderId != id_; }
  void setHover(bool hover);
  bool isHovered() const { return hover_; }
  // The unit card's rectangle of `splitId` in the list's viewport.
  QRect unitRect(const QString& splitId) const;
  std::vector<QWidget*> tabStops() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeHighlight();
  void updateHighlight();
  bool handleViewportMouse(QEvent* event);
  const SplitUnitRow* rowAt(const QPoint& pos) const;

  QPointer<SplitOrderScreen> screen_;
  QString id_;
  int index_ = 0;
  ThemedLabel* title_;
  ButtonContainer* trash_;
  QWidget* body_;
  QListView* list_;
  SplitUnitModel* model_;
  ThemedLabel* empty_;
  SplitOrderHighlight* highlight_;
  bool hover_ = false;
  bool selectionElsewhere_ = false;
  bool dragElsewhere_ = false;
  // A press that may become a tap or, after 500 ms, a drag.
  struct Press {
    QString splitId;
    QPoint pos;
    QPoint global;
  };
  std::optional<Press> press_;
  TimerHandle longPress_;
  bool dragging_ = false;
};

// The panels in two rows scrolling sideways: the first over both rows, the others column by
// column, top first, and the add control in the next free cell.
class SplitOrderList final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMargin = 32;  // .w, left and right
  static constexpr double kGap = 8;      // .w
  explicit SplitOrderList(SplitOrderScreen* screen, QWidget* parent = nullptr);

  const std::vector<SplitOrderItemWidget*>& panels() const { return panels_; }
  SplitOrderItemWidget* panel(const QString& splitOrderId) const;
  QWidget* addControl() const { return add_; }
  QScrollArea* scroller() const { return scroll_; }
  int cellSide() const;
  void render(const SplitOrderState& state);

 signals:
  void panelsChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QPointer<SplitOrderScreen> screen_;
  QScrollArea* scroll_;
  QWidget* grid_;
  QWidget* add_;
  std::vector<SplitOrderItemWidget*> panels_;
};

// "Save change" with its save icon, the phone's full-width button and the desktop header's: orange
// with a white label while on, else grey with `offInk` (deepened until it reads on the grey).
class ButtonSaveChangeWidget final : public ButtonContainer {
  Q_OBJECT

 public:
  ButtonSaveChangeWidget(std::function<void()> onTap, QRgb offInk, QWidget* parent = nullptr);
  void setOn(bool on);
  // The label's and the icon's colour now.
  QColor ink() const { return ink_; }
  ThemedLabel* label() const { return label_; }

 private:
  QColor offInk_;
  QColor ink_;
  ThemedLabel* label_ = nullptr;
  SvgIcon* icon_ = nullptr;
};

class SplitOrderHeaderWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit SplitOrderHeaderWidget(SplitOrderScreen* screen, QWidget* parent = nullptr);
  ThemedLabel* count() const { return count_; }
  ButtonSaveChangeWidget* saveButton() const { return save_; }
  void render(const SplitOrderState& state);

 private:
  QPointer<SplitOrderScreen> screen_;
  ThemedLabel* count_;
  ButtonSaveChangeWidget* save_;
};

class SplitOrderScreen final : public ScreenBase {
  Q_OBJECT

 public:
  SplitOrderScreen(Order order, SplitOrderScreenDeps deps, QWidget* parent = nullptr);
  ~SplitOrderScreen() override;

  const SplitOrderScreenDeps& deps() const { return deps_; }
  const std::shared_ptr<SplitOrderCubit>& cubit() const { return deps_.split; }
  SplitOrderHeaderWidget* header() const { return header_; }
  SplitOrderList* list() const { return list_; }
  SplitProductDragFeedback* dragFeedback() const { return feedback_; }
  QWidget* backButton() const;
  const std::shared_ptr<TimerScheduler>& timers() const { return timers_; }
  // The money text of a unit.
  QString priceOf(const OrderItem& unit) const;

  // A drag of one unit of `from`, at global point `global`.
  void beginDrag(SplitOrderItemWidget* from, const QString& splitId, QPoint global);
  void dragTo(QPoint global);
  void endDrag(QPoint global);
  bool isDragging() const { return dragFrom_.has_value(); }

  // "Save change": the popup, then the split.
  void onConfirmSplit();

 protected:
  QWidget* firstFocus() override;

 private:
  void chainFocus();
  SplitOrderItemWidget* panelAt(QPoint global) const;

  Order order_;
  SplitOrderScreenDeps deps_;
  std::shared_ptr<TimerScheduler> timers_;
  QWidget* appBar_;
  SplitOrderHeaderWidget* header_;
  SplitOrderList* list_;
  SplitProductDragFeedback* feedback_;
  std::optional<QString> dragFrom_;
  QString dragUnit_;
};

// "Save change" of either layout while a unit lies outside the first split order: the
// confirmation, then the split under the overlay; success removes every route above
// "/splitOrder" and closes it with true, an error keeps the screen under the one error text.
void confirmSplitOrder(ScreenBase* screen, std::shared_ptr<SplitOrderCubit> split);

// The confirmation before a split ("Notification", the bill discount's warning, Cancel and
// Confirm); Confirm closes it first, then runs `onConfirm`. Completes when it closed.
QCoro::Task<> handleSplitOrderDialog(QWidget* context, std::function<void()> onConfirm);

// "/splitOrder": with SplitOrderArgs the screen over a new SplitOrderCubit from the locator,
// closed with the page; any other argument gives the error page.
void registerSplitOrderRoutes(RouteTable& table);

}  // namespace zelmora
