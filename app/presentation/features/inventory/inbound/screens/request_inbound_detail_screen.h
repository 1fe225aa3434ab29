#pragma once

// One request on "/inbound/detail": its code in the header with back (always answering true)
// and, while it may still be edited, the pen; the information card (type, status, from and to,
// execution date), the line table with its summary, and under them the actions its status
// allows: reject and approve, or confirm with the actual quantities sheet.

#include <QtWidgets/QWidget>

#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/screen_base.h"

class QLineEdit;
class QTableWidget;

namespace zelmora {

class ButtonContainer;
class ConfirmationButtonGroupWidget;
class DescribeTransTypeWidget;
class RequestInboundDetailBloc;
class TabletAppBar;
class ThemedLabel;
class TimerScheduler;
class TransactionQuantityWidget;
struct RequestInboundDetailState;

namespace confirm_quantity {

// The actual quantities of an approved request, one field per line; Confirm only while the
// stock the goods leave allows every one.
class ConfirmQuantityBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  explicit ConfirmQuantityBottomSheet(std::shared_ptr<RequestInboundDetailBloc> bloc,
                                      QWidget* parent = nullptr);
  // The field of each line, in the request's order.
  const std::vector<QLineEdit*>& fields() const { return fields_; }
  // The source's stock figures under each line, shown once its record is known.
  const std::vector<TransactionQuantityWidget*>& figures() const { return figures_; }
  ConfirmationButtonGroupWidget* buttons() const { return buttons_; }
  // Whether a line's field shows the stock it leaves is short.
  bool isOutlined(int line) const;
  void confirm();

 private:
  void render(const RequestInboundDetailState& state);

  std::shared_ptr<RequestInboundDetailBloc> bloc_;
  std::vector<QLineEdit*> fields_;
  std::vector<TransactionQuantityWidget*> figures_;
  ConfirmationButtonGroupWidget* buttons_;
};

// Digits and one point; anything else reads 0, kept to six decimals.
double actualQuantityOf(const QString& text);

}  // namespace confirm_quantity

class RequestInboundDetailScreen : public ScreenBase {
  Q_OBJECT

 public:
  // Its pen opens the editor in `section`.
  RequestInboundDetailScreen(QString id, QString code,
                             std::shared_ptr<RequestInboundDetailBloc> bloc,
                             InventorySection section = {},
                             std::shared_ptr<TimerScheduler> timers = nullptr,
                             QWidget* parent = nullptr);
  ~RequestInboundDetailScreen() override;

  TabletAppBar* appBar() const { return appBar_; }
  QWidget* pen() const { return pen_; }
  QTableWidget* table() const { return table_; }
  ThemedLabel* statusBadge() const { return status_; }
  DescribeTransTypeWidget* route() const { return route_; }
  ThemedLabel* lineCount() const { return count_; }
  ThemedLabel* totalValue() const { return total_; }
  ButtonContainer* rejectButton() const { return reject_; }
  ButtonContainer* approveButton() const { return approve_; }
  ButtonContainer* confirmButton() const { return confirm_; }

  QCoro::Task<> changeStatus(bool approve);
  QCoro::Task<> openConfirmation();
  QCoro::Task<> modify();

 protected:
  void showEvent(QShowEvent* event) override;
  QWidget* firstFocus() override;

 private:
  void render(const RequestInboundDetailState& state);

  QString id_;
  QString code_;
  std::shared_ptr<RequestInboundDetailBloc> bloc_;
  InventorySection section_;
  std::shared_ptr<TimerScheduler> timers_;
  TabletAppBar* appBar_;
  QWidget* pen_;
  QWidget* infoCard_;
  ThemedLabel* type_;
  ThemedLabel* status_;
  DescribeTransTypeWidget* route_;
  ThemedLabel* date_;
  QTableWidget* table_;
  ThemedLabel* count_;
  ThemedLabel* total_;
  QWidget* actions_;
  ButtonContainer* reject_;
  ButtonContainer* approve_;
  ButtonContainer* confirm_;
  TimerHandle firstLoad_;
  bool started_ = false;
};

// "/inbound/detail" in the section's table.
void registerInboundDetailPage(InventoryRoutes& routes);

}  // namespace zelmora
