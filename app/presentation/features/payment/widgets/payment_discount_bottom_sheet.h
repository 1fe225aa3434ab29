#pragma once

// The payment's discount sheet: a Discount tab with the order's one manual (kiosk) discount and
// a Coupon tab, both over the route's PaymentBloc, which re-prices the order on the server after
// each change. Both tab bodies are built once and keep what was typed while the other shows.

#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/data/models/cart_type.h"
#include "app/data/models/discount.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/order/discount_sheet_logic.h"

class QStackedLayout;

namespace zelmora {

class CouponBottomSheet;
class DiscountAtPaymentBottomSheet;
class DiscountBloc;
class DiscountTabWidget;
class PaymentBloc;
struct PaymentState;

// Coupon first when the order carries a coupon and the payment no kiosk discount.
OrderDiscountTypeEnum startingPaymentDiscountTab(const PaymentState& state);

// The current coupon as the Coupon tab shows it: the order's, completed with the order's phone
// (and marked as a customer coupon) when it has none of its own.
std::optional<Coupon> shownPaymentCoupon(const PaymentState& state);

// The toast of a failed coupon lookup at payment: nothing found and an expired coupon keep
// their own texts; anything else is a failure the cashier can only retry.
QString paymentCouponFailureText(const QString& error);

struct PaymentDiscountSheetDeps {
  std::shared_ptr<PaymentBloc> payment;
  std::shared_ptr<DiscountBloc> discounts;  // the app-wide one; none: no coupon list
  DiscountSheetContext context;             // the shop, its currency and the clock
};

class PaymentDiscountBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  PaymentDiscountBottomSheet(std::optional<QString> approvedById, PaymentDiscountSheetDeps deps,
                             QWidget* parent = nullptr);
  ~PaymentDiscountBottomSheet() override;

  OrderDiscountTypeEnum currentTab() const { return tab_; }
  DiscountTabWidget* tabs() const { return tabs_; }
  DiscountAtPaymentBottomSheet* discountTab() const { return discount_; }
  CouponBottomSheet* couponTab() const { return coupons_; }

  // Looks `code` up with `customerPhone` (none: the holder picks the customer's or the order's).
  void onAddCoupon(const QString& code, std::optional<QString> customerPhone = std::nullopt);
  void onRemoveCoupon();

 private:
  void selectTab(OrderDiscountTypeEnum tab);
  void renderCoupons();

  PaymentDiscountSheetDeps deps_;
  OrderDiscountTypeEnum tab_;
  DiscountTabWidget* tabs_;
  QStackedLayout* pages_;
  DiscountAtPaymentBottomSheet* discount_;
  CouponBottomSheet* coupons_;
};

}  // namespace zelmora
