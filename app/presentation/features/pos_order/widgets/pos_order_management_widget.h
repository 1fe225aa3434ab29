#pragma once

// The order history's list: one flat model of day headers, order rows and a footer, painted by
// one delegate. The model takes the holder's days one by one and leaves a day whose order list
// is the same object alone, so a new page costs the rows it adds. Shimmer while a first page
// loads, the empty picture without orders, pull (or wheel) past the top to refresh, and the
// next page when the footer comes into view, until the last page.

#include <QCoro/QCoroTask>
#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/presentation/features/pos_order/bloc/pos_order_state.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/features/pos_order/widgets/pos_order_item_widget.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;

namespace zelmora {

class PosOrderCubit;
class PosOrderDetailBloc;
class PosOrderPrinter;
class PullToRefresh;
class TimerScheduler;

struct PosOrderListRow {
  enum class Kind { day, order, footer };
  Kind kind = Kind::day;
  QString dayKey;
  const PosOrder* order = nullptr;  // into the day list the model holds
};

class PosOrderListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { KindRole = Qt::UserRole + 40, OrderIdRole, DayKeyRole };

  explicit PosOrderListModel(std::function<Currency()> currency, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The holder's days: a day whose list is the one shown is skipped; a day that gained orders
  // inserts them; new days are appended; anything else resets the model.
  void setDays(const PosOrderDays& days);
  void setFooter(LoadStatus status);
  LoadStatus footer() const { return footer_; }

  const PosOrderListRow& rowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  // The row of an order; none when not listed.
  std::optional<int> rowOf(const QString& orderId) const;
  // The day title: the key's date in the shop currency's pattern.
  QString dayTitle(const QString& key) const;
  QString footerText() const;

 signals:
  // After every setDays, once the lists it replaced are released.
  void daysApplied();

 private:
  void reset(const PosOrderDays& days);
  bool mergeDay(int headerRow, const PosOrderDay& before, const PosOrderDay& after);
  void appendDay(const PosOrderDay& day);
  void syncFooter();

  std::function<Currency()> currency_;
  PosOrderDays days_;
  std::vector<PosOrderListRow> rows_;
  LoadStatus footer_ = LoadStatus::idle;
};

// Paints day titles, order rows and the footer; the rows' geometry is kept per order for the
// current width until the model changes.
class PosOrderListDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kDayHeight = 44;
  static constexpr double kFooterHeight = 60;

  PosOrderListDelegate(PosOrderListModel* model,
                       std::function<PosOrderRowInputs(const PosOrder&)> inputs,
                       QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  void setWidth(int width);
  int width() const { return width_; }
  // Forgets every laid-out row (the model, the session or the print marks changed).
  void invalidate();
  // Forgets the rows of orders the model no longer holds.
  void prune();
  const PosOrderRowGeometry& geometry(int row) const;

 private:
  PosOrderListModel* model_;
  std::function<PosOrderRowInputs(const PosOrder&)> inputs_;
  int width_ = 800;
  mutable QHash<const PosOrder*, std::shared_ptr<PosOrderRowGeometry>> cache_;
};

class PosOrderListView : public QListView {
  Q_OBJECT

 public:
  using QListView::QListView;
  std::function<void(const QModelIndex&)> onActivate;  // Return or Enter on a row

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  // The first order row from `index` on in the direction of `step`.
  QModelIndex nearestRow(QModelIndex index, int step) const;
};

struct PosOrderListDeps {
  std::shared_ptr<PosOrderCubit> cubit;
  std::shared_ptr<PosOrderDetailBloc> detail;  // the screen's, shared with the detail sheet
  std::function<QString()> shopId;
  std::function<Currency()> currency;
  // The session the row buttons are chosen by.
  std::function<PosOrderActionContext()> actionContext;
  // The rows' actions; `order` and `isDetail` are set per row.
  PosOrderActionsDeps actions;
  // Openers; none: the history's sheets. The detail and owner openers answer the sheet's
  // result.
  std::function<QCoro::Task<std::optional<bool>>(QWidget* context, QString number, QString orderId)>
      openDetail;
  std::function<QCoro::Task<std::optional<bool>>(QWidget* context, PosOrder order)> openOwner;
  std::function<QCoro::Task<>(QWidget* context, QString orderId, bool hasTip)> openTransactions;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

class PosOrderManagementWidget : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kWheelPull = 240;  // two notches up at the top refresh

  explicit PosOrderManagementWidget(PosOrderListDeps deps, QWidget* parent = nullptr);
  ~PosOrderManagementWidget() override;

  PosOrderListModel* model() const { return model_; }
  PosOrderListDelegate* delegate() const { return delegate_; }
  PosOrderListView* view() const { return view_; }
  PullToRefresh* refresher() const { return refresher_; }
  // "shimmer", "empty" or "list".
  QString shown() const;
  // A control's rectangle in the view's viewport; empty when that row has none.
  QRect controlRect(const QString& orderId, const QString& control) const;
  // The control under a viewport point: "<orderId>/<control>", else empty.
  QString controlAt(QPoint at) const;

  // The actions of a row's order (made on first use, again when the order changed).
  PosOrderActions* actionsFor(const PosOrder& order);
  // The row's control as a press on it runs it.
  void activate(const PosOrder& order, const QString& control);
  void reload();
  // The next page, unless one is loading or the last was read.
  void loadMore();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render(const PosOrderState& state);
  void onRefresh();
  void checkEnd();
  void followWidth();
  void setFooter(LoadStatus status);
  QCoro::Task<> openDetail(PosOrder order);
  QCoro::Task<> openOwner(PosOrder order);
  QCoro::Task<> openTransactions(PosOrder order);

  PosOrderListDeps deps_;
  QStackedWidget* stack_;
  QWidget* shimmer_;
  QWidget* empty_;
  PullToRefresh* refresher_;
  PosOrderListView* view_;
  PosOrderListModel* model_;
  PosOrderListDelegate* delegate_;
  PosOrderDays shownDays_;
  std::optional<PosOrderStatus> shownStatus_;
  std::map<QString, QPointer<PosOrderActions>> actions_;
  std::optional<QPoint> pressAt_;
  int wheelPull_ = 0;
  bool loadingMore_ = false;
  std::shared_ptr<bool> alive_;
};

// The list's placeholder: two day sections of 2 and 4 rows under short title bars.
class PosOrderManagementShimmer : public QWidget {
  Q_OBJECT

 public:
  explicit PosOrderManagementShimmer(QWidget* parent = nullptr);
};

}  // namespace zelmora
