#pragma once

// The phone form of "/payment": a nested navigator whose "/payment" page takes the method, the
// cash and the tip and runs the actions, and whose "/summary" page (sliding in) shows the
// figures and pays. Both are views over the route's one PaymentBloc; every reaction to the
// holder (billable time, the method dialog, the online wait, printing, success, failure,
// leaving) stays with the PaymentScreen that holds them, which opens its dialogs over these
// pages.

#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class ElidedLabel;
class EmptyWidget;
class GCInputCustomerInfoMobileWidget;
class InkwellWidget;
class MainAppBar;
class NestedNavigatorPage;
class OrderDineInWidget;
class OrderToGoWidget;
class PaymentBloc;
class PaymentInputGroupMobileWidget;
class PaymentMethodListWidget;
class PaymentSummaryWidget;
class SettingCubit;
class ThemedLabel;
struct Order;
struct PaymentState;

// What the phone pages are given by the payment screen.
struct MobilePaymentFlow {
  std::shared_ptr<PaymentBloc> payment;
  std::shared_ptr<SettingCubit> setting;
  bool isGiftCardOrder = false;
  PaymentActions actions;
  std::function<bool()> pricesIncludeTax;
  std::function<void()> leaveAsked;        // back on the payment page: the leave question
  std::function<void()> loadFailBack;      // the go-back of the load-failure view
  std::function<void()> openSummary;       // set by the flow's navigator
  std::function<void()> openPayment;       // set by the flow's navigator (after the buyer's page)
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  // "Edit order" of the payment page with the order's id; none: the button is inert.
  std::function<void(QString orderId)> editOrder;
  std::function<bool(const Order&)> canEdit;  // none: always
};

// The place of the order and its total in orange, 48 high.
class PaymentOrderInfoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PaymentOrderInfoWidget(QWidget* parent = nullptr);
  // `amount` in cents.
  void set(double amount, bool toGo, const std::optional<QString>& tableName,
           const std::optional<std::int64_t>& ticketNumber);
  ThemedLabel* amount() const { return amount_; }
  OrderToGoWidget* toGo() const { return toGo_; }
  OrderDineInWidget* dineIn() const { return dineIn_; }

 private:
  OrderDineInWidget* dineIn_;
  OrderToGoWidget* toGo_;
  ThemedLabel* amount_;
};

// The app bar of both pages (back, or close on the summary) over the order strip. Back asks the
// nearest navigator, the flow's own, as the system back does.
class PaymentHeaderMobileWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 108;

  // `onEditOrder` none: "Edit order" is inert; `canEdit` none: any order may be edited.
  PaymentHeaderMobileWidget(std::shared_ptr<PaymentBloc> bloc, bool isSummaryScreen,
                            QWidget* parent = nullptr,
                            std::function<void(QString orderId)> onEditOrder = {},
                            std::function<bool(const Order&)> canEdit = {});
  MainAppBar* appBar() const { return bar_; }
  PaymentOrderInfoWidget* info() const { return info_; }
  ButtonContainer* editButton() const { return edit_; }

 private:
  void render(const PaymentState& state);

  bool isSummaryScreen_;
  std::function<void(QString)> onEditOrder_;
  std::function<bool(const Order&)> canEdit_;
  QString orderId_;
  MainAppBar* bar_;
  ButtonContainer* edit_;
  PaymentOrderInfoWidget* info_;
};

class MobilePaymentScreen : public ScreenBase, public SystemBackGuard {
  Q_OBJECT

 public:
  explicit MobilePaymentScreen(MobilePaymentFlow flow, QWidget* parent = nullptr);

  // Back never leaves the flow by itself: it asks first. Above the buyer's page of a gift-card
  // sale it goes back to that page.
  bool interceptSystemBack() override;

  PaymentHeaderMobileWidget* header() const { return header_; }
  PaymentMethodListWidget* methods() const { return methods_; }
  PaymentInputGroupMobileWidget* inputs() const { return inputs_; }
  // "giftCard", "discount", "extraFee", "splitPayment"; none without an action row.
  InkwellWidget* action(const QString& name) const;
  ButtonContainer* confirmButton() const { return confirm_; }
  // The back button under Confirm of a gift-card sale; none otherwise.
  ButtonContainer* backButton() const { return back_; }
  EmptyWidget* emptyView() const { return empty_; }

 protected:
  QWidget* firstFocus() override;

 private:
  void render(const PaymentState& state);
  void openInput(bool isTip);

  MobilePaymentFlow flow_;
  PaymentHeaderMobileWidget* header_;
  QWidget* body_;
  PaymentMethodListWidget* methods_;
  PaymentInputGroupMobileWidget* inputs_;
  QWidget* actionRow_ = nullptr;
  InkwellWidget* discount_ = nullptr;
  InkwellWidget* extraFee_ = nullptr;
  ButtonContainer* confirm_;
  ButtonContainer* back_ = nullptr;
  EmptyWidget* empty_;
};

// "/customerInfo", the first page of a gift-card sale: the buyer's details, then "/payment".
class PaymentCustomerInfoScreen : public ScreenBase, public SystemBackGuard {
  Q_OBJECT

 public:
  explicit PaymentCustomerInfoScreen(const MobilePaymentFlow& flow, QWidget* parent = nullptr);

  // Back asks before leaving the payment.
  bool interceptSystemBack() override;

  MainAppBar* appBar() const { return bar_; }
  ElidedLabel* heading() const { return heading_; }
  GCInputCustomerInfoMobileWidget* form() const { return form_; }

 protected:
  QWidget* firstFocus() override;

 private:
  std::function<void()> leaveAsked_;
  MainAppBar* bar_;
  ElidedLabel* heading_;
  GCInputCustomerInfoMobileWidget* form_;
};

class PaymentSummaryScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit PaymentSummaryScreen(const MobilePaymentFlow& flow, QWidget* parent = nullptr);
  PaymentHeaderMobileWidget* header() const { return header_; }
  PaymentSummaryWidget* summary() const { return summary_; }

 private:
  PaymentHeaderMobileWidget* header_;
  PaymentSummaryWidget* summary_;
};

// "/payment" and "/summary" in a navigator of their own (scope "payment").
class MobilePaymentNestedScreen : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kCustomerInfoPage = QStringLiteral("/customerInfo");
  static inline const QString kPaymentPage = QStringLiteral("/payment");
  static inline const QString kSummaryPage = QStringLiteral("/summary");

  explicit MobilePaymentNestedScreen(MobilePaymentFlow flow, QWidget* parent = nullptr);

  Navigator* navigator() const;
  // The payment page, under every other page and dialog of the flow.
  MobilePaymentScreen* paymentPage() const;
  PaymentSummaryScreen* summaryPage() const;
  PaymentCustomerInfoScreen* customerInfoPage() const;
  void openSummary();
  void openPayment();

 private:
  NestedNavigatorPage* nested_;
};

}  // namespace zelmora
