#pragma once

// The take-away customer's fields on the phone cart (and the phone order edit): the panel's
// fields and behaviour in a white card on the grey page; a number that does not validate keeps
// its error in the field and is not handed on.

#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_widget.h"

namespace zelmora {

class CartCustomerInfoFieldsMobileWidget : public CartCustomerInfoFieldsWidget {
 public:
  CartCustomerInfoFieldsMobileWidget(std::shared_ptr<CartBloc> cart, Params params,
                                     QWidget* parent = nullptr);
};

}  // namespace zelmora
