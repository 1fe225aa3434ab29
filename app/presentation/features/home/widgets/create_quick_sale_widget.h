#pragma once

// The quick-sale form: an article that is not in the catalogue, sold under a typed name and
// price. Confirm creates it on the server as a product of the shop and puts the product that
// comes back into the active cart; a failure keeps the form and its input.

#include <QtWidgets/QWidget>

#include <memory>

#include "app/common/utils/currency.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class CartBloc;
class ConfirmationButtonGroupWidget;
class FormState;
class MoneyMaskedTextController;
class ProductBloc;
class SingleTextField;
class UserCubit;

// The typed price in cents: cleaned by `stored` (dong: digits only; otherwise digits and the
// last "."), 0 when it does not parse.
double quickSalePriceCents(const QString& typed, Currency stored);

struct QuickSaleDeps {
  std::shared_ptr<ProductBloc> products;
  std::shared_ptr<CartBloc> cart;
  std::shared_ptr<UserCubit> user;    // the shop's tax
  Currency currency = Currency::usd;  // the price mask and its symbol
};

class CreateQuickSaleWidget : public ScreenBase {
  Q_OBJECT

 public:
  explicit CreateQuickSaleWidget(QuickSaleDeps deps, QWidget* parent = nullptr);

  SingleTextField* nameField() const { return name_; }
  SingleTextField* priceField() const { return price_; }
  MoneyMaskedTextController* priceController() const { return controller_; }
  ConfirmationButtonGroupWidget* buttons() const { return buttons_; }

 protected:
  QWidget* firstFocus() override;

 private:
  void onCreate();

  QuickSaleDeps deps_;
  FormState* form_;
  MoneyMaskedTextController* controller_;
  SingleTextField* name_;
  SingleTextField* price_;
  ConfirmationButtonGroupWidget* buttons_;
  bool pending_ = false;
};

}  // namespace zelmora
