/*
 * Builds the shared customer fields with the phone-card look; every behaviour, validation
 * included, lives in the base class.
 */
#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_mobile_widget.h"

namespace zelmora {

CartCustomerInfoFieldsMobileWidget::CartCustomerInfoFieldsMobileWidget(
    std::shared_ptr<CartBloc> cart, Params params, QWidget* parent)
    : CartCustomerInfoFieldsWidget(std::move(cart), std::move(params), Look::phoneCard, parent) {}

}  // namespace zelmora
