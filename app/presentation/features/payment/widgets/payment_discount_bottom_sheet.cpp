/*
 * Builds the two-page discount sheet and turns what the cashier does on either page into events
 * for the payment bloc. The constructor picks the starting tab from the payment state, puts both
 * pages into one stacked layout, then binds renderCoupons to the payment and, when given, to the
 * discount bloc, so the Coupon page is fed from both states. The Discount page reaches the payment
 * bloc through callbacks handed to it, while the Coupon page's callbacks lead to onAddCoupon and
 * onRemoveCoupon. A lookup answers through a completion that takes the overlay down and shows a
 * toast on failure.
 */
#include "app/presentation/features/payment/widgets/payment_discount_bottom_sheet.h"

#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/features/cart/widgets/discount_bottom_sheet.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/coupon_bottom_sheet.h"
#include "app/presentation/widgets/order/discount_at_payment_bottom_sheet.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

OrderDiscountTypeEnum startingPaymentDiscountTab(const PaymentState& state) {
  const bool hasCoupon = state.order && state.order->coupon;
  // An order with both a coupon and a manual discount opens on Discount, and so does one with
  // neither.
  return hasCoupon && !state.discount ? OrderDiscountTypeEnum::coupon
                                      : OrderDiscountTypeEnum::discount;
}

std::optional<Coupon> shownPaymentCoupon(const PaymentState& state) {
  if (!state.order || !state.order->coupon) return std::nullopt;
  const Coupon& coupon = *state.order->coupon;
  const std::optional<QString>& phone = state.order->customerPhone;
  if (!phone) return coupon;
  // The phone and the flag are completed separately: a coupon with its own phone but no flag still
  // gets the flag here, because the order has a phone.
  return coupon.copyWith(coupon.customerPhone ? coupon.customerPhone : phone,
                         coupon.isCustomerCoupon ? coupon.isCustomerCoupon : std::optional(true));
}

QString paymentCouponFailureText(const QString& error) {
  // The bare code "error" reads as nothing found, just like coupon_not_found; a code not listed
  // here falls through to the network text.
  if (error == u"error"_s || error == u"coupon_not_found"_s)
    return kitText("common.couponCodeNotFound");
  if (error == u"coupon_expire"_s) return kitText("payment.couponInvalid");
  return kitText("common.networkFailed");
}

PaymentDiscountBottomSheet::PaymentDiscountBottomSheet(std::optional<QString> approvedById,
                                                       PaymentDiscountSheetDeps deps,
                                                       QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"paymentDiscountBottomSheet"_s);
  const PaymentState& s = deps_.payment->state();
  tab_ = startingPaymentDiscountTab(s);

  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(24));
  column->setContentsMargins(pad, 0, pad, pad);
  column->setSpacing(Scale::px(Scale::w(16)));
  tabs_ = new DiscountTabWidget(tab_, [this](OrderDiscountTypeEnum tab) { selectTab(tab); });
  column->addWidget(tabs_);

  // The pages get their parent first: a stacked layout shows its current page at once.
  auto* pagesHost = new QWidget(this);
  pages_ = new QStackedLayout(pagesHost);
  pages_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pagesHost, 1);

  PaymentDiscountActions actions;
  // The callbacks hold the bloc weakly, so the copies given to the Discount page don't keep it
  // alive; the sheet's own share is in deps_. Once the bloc is gone, the read gives no discount
  // and the changes are dropped.
  std::weak_ptr<PaymentBloc> weak = deps_.payment;
  actions.currentDiscount = [weak]() -> std::optional<Discount> {
    auto bloc = weak.lock();
    return bloc ? bloc->state().discount : std::nullopt;
  };
  actions.createDiscount = [weak](CreateDiscountRequest request, Completion done) {
    if (auto bloc = weak.lock()) bloc->add(PaymentCreateDiscountEvent{std::move(request), done});
  };
  actions.updateDiscount = [weak](std::optional<UpdateDiscountRequest> request, Completion done) {
    if (auto bloc = weak.lock()) bloc->add(PaymentUpdateDiscountEvent{std::move(request), done});
  };
  // What the order comes to before its discount.
  if (s.order) actions.baseCents = s.order->grandTotal + s.order->discountAmount.value_or(0);
  // An order at 9000 cents after 1000 off gives a base of 10000 here; an order without a discount
  // gives its grand total as it is.
  discount_ = new DiscountAtPaymentBottomSheet(s.discount, std::move(approvedById),
                                               std::move(actions), deps_.context, pagesHost);

  CouponBottomSheet::Callbacks callbacks;
  callbacks.onApply = [this](const QString& code) { onAddCoupon(code); };
  callbacks.onRemove = [this] { onRemoveCoupon(); };
  // The coupon's own phone wins over the order's, which is read at the tap and not when the sheet
  // is built. A coupon without a code becomes an empty string, which onAddCoupon ignores.
  callbacks.onSelect = [this](const Coupon& coupon) {
    std::optional<QString> phone = coupon.customerPhone;
    const PaymentState& now = deps_.payment->state();
    if (!phone && now.order) phone = now.order->customerPhone;
    onAddCoupon(coupon.couponCode.value_or(QString()), phone);
  };
  coupons_ = new CouponBottomSheet(std::nullopt, {}, false, std::move(callbacks), pagesHost);
  // The order of these two calls fixes the page numbers, 0 for Discount and 1 for Coupon, that are
  // used below and in selectTab.
  pages_->addWidget(discount_);
  pages_->addWidget(coupons_);
  pages_->setCurrentIndex(tab_ == OrderDiscountTypeEnum::discount ? 0 : 1);

  // Bound last, because renderCoupons writes to coupons_.
  bindState(this, *deps_.payment, [this](const PaymentState&) { renderCoupons(); });
  if (deps_.discounts)
    bindState(this, *deps_.discounts, [this](const DiscountState&) { renderCoupons(); });
}

PaymentDiscountBottomSheet::~PaymentDiscountBottomSheet() = default;

void PaymentDiscountBottomSheet::selectTab(OrderDiscountTypeEnum tab) {
  tab_ = tab;
  tabs_->setSelected(tab);
  pages_->setCurrentIndex(tab == OrderDiscountTypeEnum::discount ? 0 : 1);
}

void PaymentDiscountBottomSheet::renderCoupons() {
  std::vector<Coupon> offered;
  bool loading = false;
  if (deps_.discounts) {
    // Copies the shared list, so the bloc's own stays intact when the copy is moved on. Without a
    // discount bloc the page gets an empty list that isn't loading.
    offered = *deps_.discounts->state().coupons;
    loading = deps_.discounts->state().couponsStatus == DiscountStatus::loading;
  }
  coupons_->setData(shownPaymentCoupon(deps_.payment->state()), std::move(offered), loading);
}

void PaymentDiscountBottomSheet::onAddCoupon(const QString& code,
                                             std::optional<QString> customerPhone) {
  if (code.isEmpty()) return;
  // Qt clears this pointer when the sheet is destroyed, so the completion can outlive the sheet
  // and still tell that it's gone.
  QPointer<PaymentDiscountBottomSheet> self(this);
  // The overlay goes whatever the answer, also once the sheet has closed.
  Completion done = [self](std::optional<QString> error) {
    LoadingOverlay::instance().hide();
    if (!self || !self->mounted() || !error) return;
    ToastContainer::showError(self, paymentCouponFailureText(*error),
                              kitText("common.notification"));
  };
  // The overlay goes up before the event is added: were the lookup to answer at once, the other
  // order would hide it first and then leave it showing.
  showLoading();
  deps_.payment->add(GetCouponEvent{std::move(done), code, std::move(customerPhone)});
}

void PaymentDiscountBottomSheet::onRemoveCoupon() {
  deps_.payment->add(RemoveCouponEvent{});
}

}  // namespace zelmora
