#pragma once

// The gift-card buyer's details on the phone: the customer-code search, the attached customer's
// code band, name, e-mail and phone, and Confirm. The form is checked on every change; Confirm
// attaches the customer with what was typed (trimmed) to the payment holder, its id and code
// kept, and hands on to the flow. Nothing of the form is logged.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"

class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CustomerCodeWidget;
class FormState;
class PaymentBloc;
class PhoneNumberField;
class SearchCustomerWidget;
class SingleTextField;
struct PaymentState;

class GCInputCustomerInfoMobileWidget : public QWidget {
  Q_OBJECT

 public:
  // `onConfirmed` runs after the customer was sent (the flow opens its payment page).
  GCInputCustomerInfoMobileWidget(std::shared_ptr<PaymentBloc> bloc,
                                  std::function<void()> onConfirmed,
                                  std::shared_ptr<TimerScheduler> timers = {},
                                  QWidget* parent = nullptr);
  ~GCInputCustomerInfoMobileWidget() override;

  SearchCustomerWidget* search() const { return search_; }
  // None while the attached customer has no code.
  CustomerCodeWidget* codeBand() const { return band_; }
  SingleTextField* nameField() const { return name_; }
  SingleTextField* emailField() const { return email_; }
  PhoneNumberField* phoneField() const { return phone_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  bool isValid() const { return valid_; }

 private:
  void render(const PaymentState& state);
  void revalidate();
  void check();
  void onConfirm();

  std::shared_ptr<PaymentBloc> bloc_;
  std::function<void()> onConfirmed_;
  FormState* form_;
  SearchCustomerWidget* search_;
  QVBoxLayout* bandHost_;
  CustomerCodeWidget* band_ = nullptr;
  QString bandCode_;
  SingleTextField* name_;
  SingleTextField* email_;
  PhoneNumberField* phone_;
  ButtonContainer* confirm_;
  std::function<std::optional<QString>(const std::optional<QString>&)> nameRule_, emailRule_,
      phoneRule_;
  std::optional<QString> shownId_;
  bool valid_ = false;
  bool patching_ = false;
  bool seeded_ = false;   // a customer was there to fill the fields from
  bool touched_ = false;  // a field changed by hand
};

}  // namespace zelmora
