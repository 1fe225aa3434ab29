#pragma once

// The take-away customer's name and phone typed at the sale, without the customer list. What
// they produce is a bare customer (name and number only), handed to the active cart or, on the
// order-edit screens, to the screen's handler. A number pasted in international form ("+84 912
// 345 678") picks its country. The phone form (CartCustomerInfoFieldsMobileWidget) is the same
// view in a white card, and it sends no number that does not validate.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/customer.h"

class QLineEdit;

namespace zelmora {

class CartBloc;
class CountryDialCodePicker;
class CustomTextFormField;
class MaskedTextController;
class TextController;
struct CartState;

class CartCustomerInfoFieldsWidget : public QWidget {
 public:
  struct Params {
    // Given: the fields follow toGo and customer below instead of the cart.
    std::optional<bool> toGo;
    std::optional<Customer> customer;
    // Receives every customer the fields produce, at each keystroke too; none: the cart.
    std::function<void(std::optional<Customer>)> onChanged;
  };

  CartCustomerInfoFieldsWidget(std::shared_ptr<CartBloc> cart, Params params,
                               QWidget* parent = nullptr);
  ~CartCustomerInfoFieldsWidget() override;

  // The order being edited changed (with Params::toGo given).
  void setShown(bool toGo, std::optional<Customer> customer);

  QLineEdit* nameInput() const;
  QLineEdit* phoneInput() const;
  CountryDialCodePicker* picker() const { return picker_; }
  QString isoCode() const { return isoCode_; }
  QString phoneMask() const;

  // The dial-code picker chose a country.
  void onCountryChanged(const QString& isoCode);

 protected:
  enum class Look { panel, phoneCard };
  CartCustomerInfoFieldsWidget(std::shared_ptr<CartBloc> cart, Params params, Look look,
                               QWidget* parent);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the phone field shows for a number typed or pasted with its dial code.
  QString takeInternational(const QString& typed);
  std::optional<QString> phoneError(const QString& shown) const;
  void render(bool toGo, const std::optional<Customer>& customer, const QString& cartId = {});
  void syncFieldsFromCart(const std::optional<Customer>& customer);
  // `finished`: the field was left or submitted, not just typed in.
  void updateCustomerInfo(bool finished = true);
  void showPhone(const QString& isoCode, const QString& nationalDigits);

  std::shared_ptr<CartBloc> cart_;
  Params params_;
  Look look_;
  QString isoCode_;
  // The cart whose customer the fields hold; what they hold never goes to another cart.
  QString shownCartId_;
  std::optional<QString> lastName_;
  std::optional<QString> lastPhone_;
  TextController* name_;
  MaskedTextController* phone_;
  CustomTextFormField* nameField_;
  CustomTextFormField* phoneField_;
  CountryDialCodePicker* picker_;
};

}  // namespace zelmora
