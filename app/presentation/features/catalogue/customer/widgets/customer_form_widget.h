#pragma once

// The one form that creates a customer at the sale and edits an existing one. While creating it
// watches the phone number and offers a customer who already has it; a created or chosen
// customer goes onto the sale cart and the gift-card cart, unless a cart already holds it (a
// cart takes its own customer sent again as a removal).

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"
#include "app/data/models/customer.h"
#include "app/data/models/shop.h"
#include "app/presentation/kit/screen_base.h"

class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CartBloc;
class ConfirmationButtonGroupWidget;
class CustomerBloc;
class CustomerDynamicAttributesForm;
class CustomerMetricsCubit;
class DateTimeField;
class FormState;
class GCCartBloc;
class PhoneNumberField;
class SingleTextField;
class UserCubit;
template <typename T>
class DropdownField;

struct CustomerFormDeps {
  std::shared_ptr<CustomerBloc> customers;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<CartBloc> cart;                 // none: nothing attached there
  std::shared_ptr<GCCartBloc> gcCart;             // none: nothing attached there
  std::shared_ptr<CustomerMetricsCubit> metrics;  // none: no figures on the card
  std::function<std::optional<Shop>()> storedShop;
  std::function<bool()> crmSwitch;         // none: the stored feature switch
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  // Opens the customer's detail; none: the card offers no "View details".
  std::function<QCoro::Task<>(QWidget* context, Customer customer)> showDetail;
  // The country a number without dial code is read under; none: the shop's default.
  std::optional<QString> defaultIsoCode;
};

// "Existing customer found": who has the typed number, and what to do with them.
class ExistingCustomerCard : public QWidget {
  Q_OBJECT

 public:
  ExistingCustomerCard(const Customer& customer, std::shared_ptr<CustomerMetricsCubit> metrics,
                       std::function<void()> onSelect, std::function<void()> onView,
                       std::function<void()> onEdit, QWidget* parent = nullptr);
  ButtonContainer* selectButton() const { return select_; }
  ButtonContainer* editButton() const { return edit_; }
  ButtonContainer* viewButton() const { return view_; }  // none without a detail to open

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ButtonContainer* select_;
  ButtonContainer* edit_;
  ButtonContainer* view_ = nullptr;
};

class CustomerFormWidget : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kLookupDelay{400};
  static constexpr int kRemotePageSize = 5;

  struct Inputs {
    std::optional<Customer> customer;              // none: creates one
    std::function<void(const Customer&)> onSaved;  // none: closes the sheet with the customer
    std::function<void()> onCancel;                // none: closes the sheet with no result
  };

  CustomerFormWidget(CustomerFormDeps deps, Inputs inputs, QWidget* parent = nullptr);
  ~CustomerFormWidget() override;

  // Has an attribute map, else an attribute-detail list, that is not empty.
  static bool hasDetails(const Customer& customer);
  // Id (or "create"), "_", a hash of the attributes, "_", a hash of the details.
  static QString attributeBlockKey(const std::optional<Customer>& customer);

  // The loaded record, else the input.
  const std::optional<Customer>& customer() const;
  bool isEdit() const { return customer().has_value(); }
  bool canEditCustomer() const;
  bool enableForm() const { return canEditCustomer() || !isEdit(); }
  const std::optional<Customer>& foundCustomer() const { return found_; }
  QString blockKey() const { return blockKey_; }

  // The host hands in another record.
  void setCustomer(std::optional<Customer> customer);

  FormState* form() const { return form_; }
  SingleTextField* emailField() const { return email_; }
  PhoneNumberField* phoneField() const { return phone_; }
  SingleTextField* firstNameField() const { return firstName_; }
  SingleTextField* lastNameField() const { return lastName_; }
  DateTimeField* dobField() const { return dob_; }
  DropdownField<int>* genderField() const { return gender_; }
  SingleTextField* noteField() const { return note_; }
  CustomerDynamicAttributesForm* attributesForm() const { return attributes_; }
  ExistingCustomerCard* card() const { return card_; }
  const std::shared_ptr<CustomerMetricsCubit>& metrics() const { return deps_.metrics; }
  ButtonContainer* confirmButton() const;
  ButtonContainer* cancelButton() const;

  // What the fields describe; none when a field does not validate.
  std::optional<Customer> buildCustomer();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool crmOn() const;
  QString isoCode() const;
  void buildFields();
  void renderMode();
  void renderAttributes(bool force);
  void orderTabs();
  void bindCustomer(const Customer& customer);
  void onPhoneChanged(const std::optional<QString>& value);
  void setFound(std::optional<Customer> customer);
  void attachAndFinish(const Customer& customer);
  void syncCustomer(const Customer& saved);
  void finish(const Customer& customer);
  void onConfirm();
  void onCreate();
  void onUpdate();
  void showFailure(const std::optional<QString>& error);
  QCoro::Task<> loadFullCustomer(Customer input);
  QCoro::Task<> lookUp(QString phone);
  QCoro::Task<> prefetch(Customer found);
  QCoro::Task<> editFound();
  QCoro::Task<std::optional<Customer>> fetchFull(Customer customer);

  CustomerFormDeps deps_;
  Inputs inputs_;
  std::optional<Customer> loaded_;
  std::optional<Customer> found_;
  TimerHandle lookupTimer_;
  QString blockKey_;
  FormState* form_;
  QVBoxLayout* column_ = nullptr;
  QVBoxLayout* cardHost_ = nullptr;
  QVBoxLayout* attributesHost_ = nullptr;
  SingleTextField* email_ = nullptr;
  PhoneNumberField* phone_ = nullptr;
  SingleTextField* firstName_ = nullptr;
  SingleTextField* lastName_ = nullptr;
  DateTimeField* dob_ = nullptr;
  DropdownField<int>* gender_ = nullptr;
  SingleTextField* note_ = nullptr;
  CustomerDynamicAttributesForm* attributes_ = nullptr;
  ExistingCustomerCard* card_ = nullptr;
  ConfirmationButtonGroupWidget* buttons_ = nullptr;
  std::optional<std::vector<CustomerAttributeDefinition>> shownDefinitions_;
  std::vector<DynamicSourcePreset> shownPresets_;
  bool shownLoading_ = false;
};

// The form in create mode with the sheet's margins.
class CreateCustomerWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CreateCustomerWidget(CustomerFormDeps deps, QWidget* parent = nullptr);
  CustomerFormWidget* form() const { return form_; }

 private:
  CustomerFormWidget* form_;
};

}  // namespace zelmora
