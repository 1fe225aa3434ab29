#pragma once

// The left-hand part of the desktop payment body: a column of 22 % of the screen width with the
// action list (or the buyer panel of a gift-card order) over the method list, and beside it the
// amount input, started at the order's unpaid amount.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace zelmora {

class ElidedLabel;
class GCPaymentInfoWidget;
class PaymentBloc;
class PaymentInputWidget;
class PaymentMethodListWidget;
class SettingCubit;
class SvgIcon;
class TimerScheduler;
struct PaymentState;

// One action row: a light grey tile with the icon, the label and an arrow, all in dark, or in
// orange-red when highlighted. A tap (or Return/Space) runs the action.
class ActionButtonWidget : public QWidget {
  Q_OBJECT

 public:
  ActionButtonWidget(const QString& label, const QString& icon, std::function<void()> onTap,
                     QWidget* parent = nullptr);
  void setHighlight(bool highlight);
  bool highlighted() const { return highlight_; }
  ElidedLabel* label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> onTap_;
  bool highlight_ = false;
  SvgIcon* icon_;
  ElidedLabel* label_;
  SvgIcon* arrow_;
};

// What each action opens. A row is shown only when its action is given: each comes with the
// sheet it opens.
struct PaymentActions {
  std::function<void()> giftCard;
  std::function<void()> discount;
  std::function<void()> extraFee;
  std::function<void()> splitPayment;
};

class PaymentActionListWidget : public QWidget {
  Q_OBJECT

 public:
  PaymentActionListWidget(std::shared_ptr<PaymentBloc> bloc, PaymentActions actions,
                          QWidget* parent = nullptr);
  // By name: "giftCard", "discount", "extraFee", "splitPayment"; none when not built.
  ActionButtonWidget* row(const QString& name) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const PaymentState& state);

  ActionButtonWidget* giftCard_ = nullptr;
  ActionButtonWidget* discount_ = nullptr;
  ActionButtonWidget* extraFee_ = nullptr;
  ActionButtonWidget* split_ = nullptr;
};

class PaymentActionContainerWidget : public QWidget {
  Q_OBJECT

 public:
  PaymentActionContainerWidget(std::shared_ptr<PaymentBloc> bloc,
                               std::shared_ptr<SettingCubit> setting, PaymentActions actions,
                               std::shared_ptr<TimerScheduler> timers = {},
                               QWidget* parent = nullptr);

  PaymentActionListWidget* actionList() const { return actions_; }
  // The buyer panel of a gift-card order; none for any other order.
  GCPaymentInfoWidget* buyer() const { return buyer_; }
  PaymentMethodListWidget* methodList() const { return methods_; }
  // None until an order is loaded.
  PaymentInputWidget* input() const { return input_; }
  // Gives the Received field the focus a turn later, unless a field is being typed in.
  void focusReceived();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render(const PaymentState& state);

  std::shared_ptr<PaymentBloc> bloc_;
  std::shared_ptr<SettingCubit> setting_;
  std::shared_ptr<TimerScheduler> timers_;
  QWidget* side_;
  PaymentActionListWidget* actions_;
  GCPaymentInfoWidget* buyer_ = nullptr;
  PaymentMethodListWidget* methods_;
  QWidget* inputHost_;
  PaymentInputWidget* input_ = nullptr;
  std::optional<double> inputStart_;  // cents the input was started with
};

}  // namespace zelmora
