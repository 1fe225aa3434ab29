#pragma once

// The rows of the request list, painted: code, status and total on the first line, type and
// execution date on the second, in one bordered column whose outer rows are rounded. A row
// dragged towards the start (or Left on the current row) uncovers its pane over half the row:
// view, download and delete, the first and last greyed and inert unless the request allows
// them. One pane is open at a time; a tap or scroll elsewhere, an action or Escape closes it.
//
// Keys: Up and Down move the current row, Return opens it (or runs the pane's chosen action),
// Left opens the pane and moves across its actions with Right, Delete asks to delete when
// allowed.

#include <QtCore/QPoint>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/inventory/request_transaction_model.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/theme/request_status_colors.h"

namespace zelmora {

class TimedAnimation;
class TimerScheduler;

using RequestRowModel = RecordListModel<RequestTransactionModel>;

namespace request_list {

enum class RowAction { view, download, remove };
inline constexpr RowAction kRowActions[] = {RowAction::view, RowAction::download,
                                            RowAction::remove};

// Requested, with both deleted flags present and false.
bool canView(const RequestTransactionModel& request);
// Requested.
bool canDelete(const RequestTransactionModel& request);
bool isActionActive(const RequestTransactionModel& request, RowAction action);

// The texts a row shows, empty where a field is missing.
struct RowTexts {
  QString code;
  QString status;
  QString total;
  QString type;
  QString date;  // "MM/dd/yyyy, HH:mm", local
};
RowTexts rowTexts(const RequestTransactionModel& request);

// The colours of a status's badge and text; a missing status looks requested.
RequestStatusColors::Look statusLook(std::optional<inventory::RequestTransactionStatusEnum> status);

RequestRowModel* newRequestRowModel(QObject* parent);

}  // namespace request_list

class RequestInboundItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 76;  // .w

  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The open pane, its chosen action (by keyboard) and whether the view has the focus.
  int openRow = -1;
  int chosenAction = 0;
  // How much of the open pane has slid in, 0 to 1.
  double paneShown = 1.0;
  // The pane sliding out after it closed; it takes no clicks.
  int closingRow = -1;
  // A pane action's rectangle inside a row's rectangle.
  static QRect actionRect(const QRect& row, request_list::RowAction action);
};

class RequestInboundListView : public QListView {
  Q_OBJECT

 public:
  static constexpr int kOpenDrag = 24;  // logical pixels towards the start
  static constexpr int kSlideMs = 200;  // the pane sliding in from the row's end, or out

  explicit RequestInboundListView(QWidget* parent = nullptr);
  RequestRowModel* rows() const;
  RequestInboundItemDelegate* rowDelegate() const { return delegate_; }

  std::function<void(int row)> onView;  // a tap on the row, Return, or the pane's view
  std::function<void(int row)> onDownload;
  std::function<void(int row)> onDelete;

  // The clock of the pane's slide; none: Qt timers.
  void setTimers(std::shared_ptr<TimerScheduler> timers) { timers_ = std::move(timers); }
  double paneShown() const { return delegate_->paneShown; }
  int openRow() const { return delegate_->openRow; }
  // The row whose pane still slides out; -1 when none.
  int closingRow() const { return delegate_->closingRow; }
  int chosenAction() const { return delegate_->chosenAction; }
  void openPane(int row);
  void closePane();
  // What a tap or key on a pane action does: nothing for an inert one.
  void trigger(int row, request_list::RowAction action);
  // A pane action's rectangle in the viewport.
  QRect controlRect(int row, request_list::RowAction action) const;
  // Takes the row taps and sideways drags before anything else watching the viewport (a pull
  // to refresh installed later); vertical drags go on to it.
  void takeRowGestures();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  const RequestTransactionModel* requestAt(int row) const;
  void slidePane(double from, double to);

  RequestInboundItemDelegate* delegate_;
  std::shared_ptr<TimerScheduler> timers_;
  TimedAnimation* slide_ = nullptr;
  std::optional<QPoint> pressAt_;
  int pressRow_ = -1;
  bool dragged_ = false;
};

}  // namespace zelmora
