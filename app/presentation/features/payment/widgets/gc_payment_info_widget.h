#pragma once

// The buyer of a gift-card sale at payment: a search by customer code with its result popup,
// the band naming the attached customer's code, and the panel holding both over the buyer's
// name, e-mail and phone. All of it reads and changes the payment holder's customers only.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"

class QStackedLayout;
class QVBoxLayout;

namespace zelmora {

class CustomTextFormField;
class ElidedLabel;
class FormState;
class InkwellWidget;
class PaymentBloc;
class PhoneNumberField;
class SingleTextField;
class ThemedLabel;
struct PaymentState;

class SearchCustomerWidget : public QWidget {
  Q_OBJECT

 public:
  // The popup closes this long after the field loses the focus, so a tap on the result lands.
  static constexpr std::chrono::milliseconds kCloseDelay{150};
  static constexpr double kPopupGap = 5;

  explicit SearchCustomerWidget(std::shared_ptr<PaymentBloc> bloc,
                                std::shared_ptr<TimerScheduler> timers = {},
                                QWidget* parent = nullptr);
  ~SearchCustomerWidget() override;

  CustomTextFormField* field() const { return field_; }
  // The result popup; none before it first opened.
  QWidget* popup() const { return popup_; }
  bool isOpen() const { return open_; }
  bool isLoading() const { return loading_; }
  // The found customer's tile, spinner and empty picture inside the popup.
  InkwellWidget* customerTile() const { return tile_; }
  QWidget* spinner() const { return spinner_; }
  QWidget* emptyPicture() const { return empty_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onSearchCustomer(const QString& text);
  void openOverlay();
  void closeOverlay();
  void placeOverlay();
  void renderOverlay(const PaymentState& state);
  void pick();
  void makePopup();

  std::shared_ptr<PaymentBloc> bloc_;
  std::shared_ptr<TimerScheduler> timers_;
  CustomTextFormField* field_;
  QPointer<QWidget> popup_;  // a child of the window, above the page
  QStackedLayout* pages_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* empty_ = nullptr;
  InkwellWidget* tile_ = nullptr;
  ElidedLabel* tileName_ = nullptr;
  ElidedLabel* tileInfo_ = nullptr;
  QPointer<QWidget> watchedWindow_;
  TimerHandle closing_;
  bool open_ = false;
  bool loading_ = false;
};

// "Customer code: " and the code, with a cross that detaches the customer.
class CustomerCodeWidget : public QWidget {
  Q_OBJECT

 public:
  CustomerCodeWidget(const QString& code, std::function<void()> onClose, QWidget* parent = nullptr);
  ElidedLabel* label() const { return label_; }
  InkwellWidget* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ElidedLabel* label_;
  InkwellWidget* close_;
};

class GCPaymentInfoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit GCPaymentInfoWidget(std::shared_ptr<PaymentBloc> bloc,
                               std::shared_ptr<TimerScheduler> timers = {},
                               QWidget* parent = nullptr);
  ~GCPaymentInfoWidget() override;

  SearchCustomerWidget* search() const { return search_; }
  // None while the attached customer has no code.
  CustomerCodeWidget* codeBand() const { return band_; }
  SingleTextField* nameField() const { return name_; }
  SingleTextField* emailField() const { return email_; }
  PhoneNumberField* phoneField() const { return phone_; }
  FormState* form() const { return form_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  enum class Part { name, email, phone };
  void render(const PaymentState& state);
  void onChange(Part part, const QString& value);

  std::shared_ptr<PaymentBloc> bloc_;
  FormState* form_;
  SearchCustomerWidget* search_;
  QVBoxLayout* bandHost_;
  CustomerCodeWidget* band_ = nullptr;
  QString bandCode_;
  SingleTextField* name_;
  SingleTextField* email_;
  PhoneNumberField* phone_;
  std::optional<QString> shownId_;
  bool patching_ = false;
};

}  // namespace zelmora
