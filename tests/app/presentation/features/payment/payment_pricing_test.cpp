// The discount, coupon and extra-fee sheets of the payment screen and the action rows that open
// them, over the payment holder and its fake interactor.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/basekit/text_controller.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/discount/discount_interactor.h"
#include "app/presentation/common/extra_fee/extra_fee_bloc.h"
#include "app/presentation/common/extra_fee/extra_fee_interactor.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/discount_bottom_sheet.h"
#include "app/presentation/features/payment/payment_price_steps.h"
#include "app/presentation/features/payment/screens/mobile_payment_screen.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/widgets/order/coupon_bottom_sheet.h"
#include "app/presentation/widgets/order/discount_at_payment_bottom_sheet.h"
#include "app/presentation/widgets/order/extra_fee_item_widget.h"
#include "payment_screen_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using namespace payment_test;
using zelmora_test::CoroGate;

// The shop's fees as the server lists them; the n-th load waits at `gate` when one is set.
class FakeExtraFees final : public ExtraFeeInteractor {
 public:
  // Copied into the answer after any wait at the gate, so a test may still change the list while a
  // load is held back.
  std::vector<ExtraFee> fees;
  // Makes a load throw instead of answering. It is read after the gate, so a held load can be made
  // to fail too.
  bool fails = false;
  // Not owned: it points at a gate in the test's own scope. Null means that the load answers
  // without waiting.
  CoroGate* gate = nullptr;
  int loads = 0;

  QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() override {
    // Counted before the wait, so a test can tell that a load has started while the gate still
    // holds its answer back. The placeholder test relies on this by waiting for `loads == 1`
    // before it looks for the shimmers.
    ++loads;
    if (gate) co_await gate->wait();
    // Thrown inside the coroutine, so the error reaches whoever awaits the task rather than the
    // plain call that created it.
    if (fails) throw std::runtime_error("offline");
    co_return BaseListResponse<ExtraFee>{.data = fees, .isSuccess = true};
  }
};

// The coupons on offer; their load waits at `gate` when one is set.
class FakeCoupons final : public DiscountInteractor {
 public:
  std::vector<Coupon> coupons;
  CoroGate* gate = nullptr;
  // Answers at once with a successful empty list, so coupons are the one thing the app-wide holder
  // has to offer in these tests.
  QCoro::Task<BaseListResponse<Discount>> getDiscounts(QString, std::optional<QString>,
                                                       std::optional<QString>) override {
    co_return BaseListResponse<Discount>{.data = std::vector<Discount>{}, .isSuccess = true};
  }
  QCoro::Task<BaseListResponse<Coupon>> getCoupons(std::optional<QString>, std::optional<QString>,
                                                   QString) override {
    // While the gate is closed the coupon tab can be seen in its loading state. The list is copied
    // after the wait, as in the fee fake.
    if (gate) co_await gate->wait();
    co_return BaseListResponse<Coupon>{.data = coupons, .isSuccess = true};
  }
  // An empty answer is enough here: the tests make kiosk discounts through the payment interactor
  // and count them in its `created.calls`.
  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest) override {
    co_return BaseResponse<Discount>{};
  }
  QCoro::Task<BaseResponse<bool>> deleteDiscount(QString) override {
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
};

// Builds a 5 percent fee that is optional both ways unless told otherwise. Passing "REQUIRED" as
// the third argument makes it compulsory for dine-in while take-away stays optional, which is how
// the tests get a locked tile.
ExtraFee fee(const char* id, const char* name, const char* dineIn = "OPTIONAL",
             const char* takeAway = "OPTIONAL") {
  ExtraFee f;
  f.id = qs(id);
  f.name = qs(name);
  f.isPercent = true;
  f.percent = 5;
  f.dineInApplyType = qs(dineIn);
  f.takeAwayApplyType = qs(takeAway);
  return f;
}

// Builds a listed coupon. With a phone it becomes a customer's own coupon, and that phone then
// takes precedence over the order's in the lookup; without one the coupon leaves both customer
// fields as `couponFor` set them.
Coupon offered(const char* code, std::optional<const char*> phone = std::nullopt) {
  Coupon c = couponFor(code, "d-coupon");
  // The name equals the code, so a test can find a coupon's row by comparing the row's title label
  // with the code it wants.
  c.name = qs(code);
  if (phone) {
    c.customerPhone = qs(*phone);
    c.isCustomerCoupon = true;
  }
  return c;
}

// 10:00 on 16 December 2026 (UTC), as milliseconds.
constexpr qint64 kNowMs = 1797415200000;

// The payment page's holder over an order of $100, with the sheets opened on its page.
struct PricingRig : WidgetRig {
  // Wires the fakes before anything is loaded. The toast scheduler is set on the class rather than
  // on an object, so it outlives a single rig and the destructor has to put it back to null.
  PricingRig() {
    ToastHost::setScheduler(timers);
    interactor->shop = Shop{.shopId = qs("shop-1")};
    // The server prices what it is sent: the order with those ids and that coupon.
    interactor->handled.answer = [this](const HandleDiscountRequest& r) {
      Order priced = interactor->orders.at(*r.orderId);
      priced.discountIds = r.discountIds;
      priced.coupon = r.coupon;
      HandleDiscountRes res;
      res.order = priced;
      return BaseResponse<HandleDiscountRes>{.data = res, .isSuccess = true};
    };
    mount(new QWidget);
  }
  // Closes both holders while the fakes they use are still alive, because members are destroyed
  // after this body has run. The scheduler is cleared here so that no later toast reaches this
  // rig's timers.
  ~PricingRig() {
    bloc->close();
    discounts->close();
    ToastHost::setScheduler(nullptr);
  }

  // Stores the order under its id first, because both the initial load and the pricing answer look
  // it up there. It then turns the event loop until the holder reports success, for at most two
  // seconds.
  void load(Order o) {
    interactor->orders[*o.id] = o;
    bloc->add(InitialValue{*o.id});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bloc->state().status == PaymentStatus::loadSuccess; }, 2000));
  }
  // Passing false leaves out the discount holder, so the sheet has no coupon list to load and can
  // show just what the payment state holds. The context carries the fixed clock, which makes the
  // names of new kiosk discounts predictable.
  PaymentDiscountSheetDeps discountDeps(bool withDiscountBloc = true) {
    return {.payment = bloc,
            .discounts = withDiscountBloc ? discounts : nullptr,
            .context = {qs("shop-1"), Currency::usd, &clock}};
  }
  // Starts the modal's task without waiting for its end, keeps the outcome in `sheet` so a test
  // can later see it finish, and returns the widget found under the root. The result is null if
  // nothing opened, so callers check it first.
  PaymentDiscountBottomSheet* openDiscount(std::optional<QString> approvedById = std::nullopt,
                                           bool withDiscountBloc = true) {
    sheet = zelmora_test::start(
        PaymentModal::showDiscountModal(page, approvedById, discountDeps(withDiscountBloc)));
    settle();
    return root->findChild<PaymentDiscountBottomSheet*>();
  }
  // Opens the fee sheet directly, without the payment page's own update step. Confirm merely
  // appends the chosen ids to `confirmed`, which lets a test see what the sheet hands over without
  // any request being sent.
  PaymentExtraFeeBottomSheet* openFees(std::vector<QString> selected, bool toGo,
                                       std::optional<OrderContext> context = std::nullopt) {
    // Without a context of its own a test gets a dine-in order for two guests. `toGo` is passed on
    // separately and is not derived from the context.
    if (!context) context = dineIn();
    sheet = zelmora_test::start(PaymentModal::showExtraFeeBottomSheet(
        page, [this](std::vector<QString> ids) { confirmed.push_back(std::move(ids)); }, context,
        std::move(selected), toGo, extraFees));
    settle();
    return root->findChild<PaymentExtraFeeBottomSheet*>();
  }
  static OrderContext dineIn() {
    OrderContext c;
    c.time = DateTime::local(2026, 12, 16, 12);
    c.guestCount = 2;
    return c;
  }
  // False both before a sheet was started and after its task ended, so a true result means a modal
  // is still waiting for its answer.
  bool sheetOpen() const { return sheet && !sheet->done; }
  // Waits out the sheet's slide into view, so that what is grabbed is the sheet at rest.
  void waitShown() {
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    settle();
  }
  std::vector<QString> toastTexts() { return toastTextsOf(root); }

  // The constant is in milliseconds and the factor of 1000 turns it into the microseconds the
  // clock takes. The discount names in the request bodies show the same instant in milliseconds
  // again.
  FixedClock clock{kNowMs * 1000};
  // Declared ahead of the holder below on purpose: members are initialised in the order of
  // declaration, and the holder's initialiser already uses this one. The same goes for `coupons`
  // and `discounts`.
  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<PaymentBloc> bloc =
      std::make_shared<PaymentBloc>(std::make_shared<RecordingAnalytics>(), interactor);
  std::shared_ptr<FakeCoupons> coupons = std::make_shared<FakeCoupons>();
  std::shared_ptr<DiscountBloc> discounts = std::make_shared<DiscountBloc>(coupons);
  std::shared_ptr<FakeExtraFees> extraFees = std::make_shared<FakeExtraFees>();
  // One entry for a press of Confirm, so the size tells how often it was pressed and the entry
  // tells with which ids.
  std::vector<std::vector<QString>> confirmed;
  // Outcome of the modal opened last. `done` turns true when the sheet closes, and a test that
  // opens a second sheet replaces the first one's outcome.
  std::shared_ptr<zelmora_test::TaskOutcome<void>> sheet;
};

// Puts the coupon on the order itself, as one already applied. The phone goes on the order and not
// on the coupon, so anything that shows a customer for the coupon has to take it from the order.
Order withCoupon(Order o, std::optional<const char*> phone = std::nullopt) {
  o.coupon = couponFor("ZEL10", "d-coupon");
  if (phone) o.customerPhone = qs(*phone);
  return o;
}

// ---- the discount sheet -----------------------------------------------------------------------

TEST(PaymentDiscountSheet, OpensOnCouponOnlyForACouponWithoutAKioskDiscount) {
  // An applied coupon opens its own tab unless a kiosk discount is there as well. With both, the
  // discount tab wins, and it is also the default when the order has neither.
  struct Case {
    const char* name;
    bool coupon, kiosk;
    OrderDiscountTypeEnum tab;
  };
  const Case cases[] = {
      {"coupon only", true, false, OrderDiscountTypeEnum::coupon},
      {"both", true, true, OrderDiscountTypeEnum::discount},
      {"neither", false, false, OrderDiscountTypeEnum::discount},
      {"kiosk only", false, true, OrderDiscountTypeEnum::discount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PricingRig r;
    Order o = order("o-1", 10000);
    if (c.coupon) o = withCoupon(o);
    if (c.kiosk) {
      // The order carries just the id, so the discount behind it has to be answered too; its type
      // is what marks it as a kiosk discount.
      o.discountIds = {qs("k-1")};
      r.interactor->discounts.answer = [](const DiscountsCall&) {
        return BaseListResponse<Discount>{.data = std::vector{discount("k-1", DiscountType::kiosk)},
                                          .isSuccess = true};
      };
    }
    r.load(o);
    auto* sheet = r.openDiscount();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->currentTab(), c.tab);
    // The two pages exist side by side and are shown or hidden, so both can be asked for at any
    // time and exactly one should be visible.
    EXPECT_EQ(sheet->discountTab()->isVisible(), c.tab == OrderDiscountTypeEnum::discount);
    EXPECT_EQ(sheet->couponTab()->isVisible(), c.tab == OrderDiscountTypeEnum::coupon);
  }
}

// Goes back and forth between the tabs with text in each. This holds as long as switching hides a
// page instead of rebuilding it, so a change that recreates pages on a switch would lose the input
// and fail here.
TEST(PaymentDiscountSheet, WhatWasTypedStaysWhileTheOtherTabShows) {
  PricingRig r;
  r.load(order("o-1", 10000));
  auto* sheet = r.openDiscount();
  ASSERT_NE(sheet, nullptr);
  sheet->discountTab()->value().setText(qs("12"));
  sheet->discountTab()->reason().setText(qs("Birthday"));
  r.click(sheet->tabs()->button(OrderDiscountTypeEnum::coupon));
  EXPECT_EQ(sheet->currentTab(), OrderDiscountTypeEnum::coupon);
  sheet->couponTab()->codeField()->controller().setText(qs("ZEL"));
  r.click(sheet->tabs()->button(OrderDiscountTypeEnum::discount));
  EXPECT_EQ(sheet->discountTab()->value().text(), qs("12"));
  EXPECT_EQ(sheet->discountTab()->reason().text(), qs("Birthday"));
  r.click(sheet->tabs()->button(OrderDiscountTypeEnum::coupon));
  EXPECT_EQ(sheet->couponTab()->codeField()->controller().text(), qs("ZEL"));
}

// Checks which phone goes with a coupon code. A listed coupon with its own phone uses that one, so
// ANH5 sends 0912345678 although the order has 0900000001. ZEL10 has none and falls back to the
// order's phone, as does a typed code; with no phone on either side none is sent.
TEST(PaymentDiscountSheet, ACouponIsLookedUpWithThePickedOrTheOrdersPhone) {
  struct Case {
    const char* name;
    std::optional<const char*> orderPhone;
    const char* pick;  // a listed coupon's code, or "" to apply the typed "TYPED1"
    std::optional<QString> sent;
  };
  const Case cases[] = {
      {"the coupon's own phone", "0900000001", "ANH5", qs("0912345678")},
      {"else the order's customer phone", "0900000001", "ZEL10", qs("0900000001")},
      {"typed: the holder finds the order's phone", "0900000001", "", qs("0900000001")},
      {"no phone anywhere", std::nullopt, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PricingRig r;
    r.coupons->coupons = {offered("ZEL10"), offered("ANH5", "0912345678")};
    // Requested before the sheet opens, so the app-wide holder has the two coupons and the tab can
    // list them as rows to pick from.
    r.discounts->add(GetDiscountEvent{.shopId = qs("shop-1")});
    Order o = order("o-1", 10000);
    if (c.orderPhone) o.customerPhone = qs(*c.orderPhone);
    r.load(o);
    // Echoes the requested code as a found coupon. The temporary UTF-8 bytes live until the end of
    // the return statement, and `offered` has turned them into strings by then.
    r.interactor->coupon.answer = [](const CouponCall& call) {
      return BaseResponse<Coupon>{.data = offered(call.code.toUtf8().constData()),
                                  .isSuccess = true};
    };
    auto* sheet = r.openDiscount();
    ASSERT_NE(sheet, nullptr);
    r.click(sheet->tabs()->button(OrderDiscountTypeEnum::coupon));
    // A code that starts with the terminating zero is the empty one, which selects the branch that
    // types a code instead of picking a row.
    if (*c.pick) {
      QWidget* apply = nullptr;
      for (QWidget* row : sheet->couponTab()->rows())
        if (row->findChild<QLabel*>(qs("title"))->text() == qs(c.pick))
          apply = row->findChild<QWidget*>(qs("selectCoupon"));
      r.click(apply);
    } else {
      sheet->couponTab()->codeField()->controller().setText(qs("TYPED1"));
      r.click(sheet->couponTab()->findChild<QWidget*>(qs("applyCode")));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.interactor->coupon.calls.empty(); }, 2000));
    EXPECT_EQ(r.interactor->coupon.calls[0].phone, c.sent);
    EXPECT_EQ(r.interactor->coupon.calls[0].code, *c.pick ? qs(c.pick) : qs("TYPED1"));
    // Finding the coupon is just the first half: the order must then be priced again with it.
    // Waiting for that second request makes sure the overlay and toast checks below look at the
    // finished flow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.interactor->handled.calls.empty(); }, 2000));
    EXPECT_FALSE(LoadingOverlay::instance().visible());
    EXPECT_TRUE(r.toastTexts().empty());
    EXPECT_TRUE(r.sheetOpen()) << "the sheet stays for the new coupon";
  }
}

TEST(PaymentDiscountSheet, TheCurrentCouponShowsWithTheOrdersPhoneAndComesOffWithoutAWord) {
  PricingRig r;
  r.load(withCoupon(order("o-1", 10000), "0900000001"));
  // The phone was set on the order alone, yet the coupon shown carries it and counts as a
  // customer's coupon. The payment state's raw coupon and the one shown are therefore not
  // interchangeable.
  const auto shown = shownPaymentCoupon(r.bloc->state());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->customerPhone, qs("0900000001"));
  EXPECT_EQ(shown->isCustomerCoupon, true);

  // Without a discount holder: the applied coupon alone, nothing loading.
  auto* sheet = r.openDiscount(std::nullopt, false);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->currentTab(), OrderDiscountTypeEnum::coupon);
  const auto rows = sheet->couponTab()->rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->objectName(), qs("selectedCouponRow"));
  EXPECT_FALSE(sheet->couponTab()->findChild<QWidget*>(qs("loading"))->isVisible());

  QWidget* remove = rows[0]->findChild<QWidget*>(qs("removeCoupon"));
  ASSERT_NE(remove, nullptr);
  // If the remove control wraps an inkwell, the click goes to that inner widget, as it is the part
  // that reacts to the mouse.
  if (auto* inkwell = remove->findChild<InkwellWidget*>()) remove = inkwell;
  r.click(remove);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.interactor->handled.calls.empty(); }, 2000));
  // Removal is a pricing request without a coupon, not a call of its own. The fake server then
  // returns the order without one, and that answer clears the coupon in the state.
  EXPECT_FALSE(r.interactor->handled.calls[0].coupon);
  EXPECT_FALSE(r.bloc->state().coupon);
  EXPECT_TRUE(r.toastTexts().empty());
  EXPECT_FALSE(LoadingOverlay::instance().visible());
}

// The gate holds the coupon load open, so the tab must show its loading mark first. Once the gate
// opens, the sheet that is already on screen has to fill itself with the one row and drop the
// mark.
TEST(PaymentDiscountSheet, TheCouponListLoadsFromTheAppWideHolder) {
  PricingRig r;
  CoroGate gate;
  r.coupons->gate = &gate;
  r.coupons->coupons = {offered("ZEL10")};
  r.discounts->add(GetDiscountEvent{.shopId = qs("shop-1")});
  r.load(order("o-1", 10000));
  auto* sheet = r.openDiscount();
  ASSERT_NE(sheet, nullptr);
  r.click(sheet->tabs()->button(OrderDiscountTypeEnum::coupon));
  EXPECT_TRUE(sheet->couponTab()->findChild<QWidget*>(qs("loading"))->isVisible());
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->couponTab()->rows().size() == 1; }, 2000));
  EXPECT_FALSE(sheet->couponTab()->findChild<QWidget*>(qs("loading"))->isVisible());
}

// Four ways for a lookup to fail and the toast that belongs to each. An empty success counts as
// not found and an expired coupon has its own text, while a lost connection and a status 500 share
// the general message.
TEST(PaymentDiscountSheet, AFailedLookupSaysWhatWentWrong) {
  struct Case {
    const char* name;
    std::function<BaseResponse<Coupon>(const CouponCall&)> answer;
    const char* toast;
  };
  const Case cases[] = {
      {"nothing found", [](const CouponCall&) { return BaseResponse<Coupon>{.isSuccess = true}; },
       "Coupon code not found!"},
      {"expired",
       [](const CouponCall&) -> BaseResponse<Coupon> {
         throw serverRefusal(R"({"error":"coupon_expire","message":"coupon_expire"})");
       },
       "Coupon is invalid or has expired!"},
      {"the network",
       [](const CouponCall&) -> BaseResponse<Coupon> {
         throw HttpError(HttpErrorKind::connectionError, qs("connection refused"), HttpRequest{});
       },
       "Something went wrong, please try again!"},
      {"a server failure",
       [](const CouponCall&) -> BaseResponse<Coupon> {
         throw serverRefusal(R"({"error":"internal_error","message":"internal_error"})", 500);
       },
       "Something went wrong, please try again!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PricingRig r;
    r.load(order("o-1", 10000));
    r.interactor->coupon.answer = c.answer;
    auto* sheet = r.openDiscount();
    ASSERT_NE(sheet, nullptr);
    // Calls the sheet's handler directly, so the check does not depend on whether a button can be
    // pressed for an empty field.
    sheet->onAddCoupon(qs(""));
    EXPECT_TRUE(r.interactor->coupon.calls.empty()) << "an empty code looks nothing up";
    sheet->onAddCoupon(qs("ZEL10"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.toastTexts().empty(); }, 2000));
    EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs(c.toast)});
    EXPECT_FALSE(LoadingOverlay::instance().visible());
    // After a failed lookup the order must not be priced again, which leaves its present discounts
    // and coupon as they were.
    EXPECT_TRUE(r.interactor->handled.calls.empty());
  }
}

// ---- the kiosk discount -------------------------------------------------------------------------

TEST(PaymentKioskDiscount, IsMadeChangedOrRemovedThroughThePaymentHolder) {
  struct Case {
    const char* name;
    bool percent;
    const char* typed;
    std::optional<QString> approver;
    const char* body;
  };
  const Case cases[] = {
      {"a percentage approved by a manager", true, "10", qs("m-1"),
       R"({"name":"Manual_Discount_1797415200000","shopId":"shop-1","value":10.0,)"
       R"("reason":"Late order","discountAction":"fixed_percent","approvedById":"m-1"})"},
      {"an amount in cents, the user's own right", false, "12.50", std::nullopt,
       R"({"name":"Manual_Discount_1797415200000","shopId":"shop-1","value":1250.0,)"
       R"("reason":"Late order","discountAction":"fixed_amount","approvedById":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PricingRig r;
    r.load(order("o-1", 10000));
    Discount made = discount("k-9", DiscountType::kiosk);
    r.interactor->created.answer = [made](const CreateDiscountRequest&) {
      return BaseResponse<Discount>{.data = made, .isSuccess = true};
    };
    auto* sheet = r.openDiscount(c.approver);
    ASSERT_NE(sheet, nullptr);
    DiscountAtPaymentBottomSheet* tab = sheet->discountTab();
    // The sheet starts out in percent mode for an order without a discount, so only the amount
    // case has to switch first.
    if (!c.percent) r.click(tab->findChild<QWidget*>(qs("toggleAmount")));
    tab->value().setText(qs(c.typed));
    tab->reason().setText(qs("Late order"));
    r.click(tab->findChild<QWidget*>(qs("confirmButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.sheet->done; }, 2000)) << "closed on success";
    ASSERT_EQ(r.interactor->created.calls.size(), 1u);
    EXPECT_EQ(r.interactor->created.calls[0].toJson().dump(), std::string(c.body));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.interactor->handled.calls.empty(); }, 2000));
    // Creating the discount does not put it on the order by itself. The id that came back, k-9,
    // must travel in the pricing request that follows.
    EXPECT_EQ(r.interactor->handled.calls[0].discountIds, std::vector<QString>{qs("k-9")});
    EXPECT_EQ(r.bloc->state().discount, made);
  }
}

// Uses one sheet for two steps. Changing 10 to 15 is refused, so the sheet stays open and the
// state keeps the old discount. Clearing the field then removes the discount, closes the sheet and
// prices the order with no ids.
TEST(PaymentKioskDiscount, AnEmptyValueRemovesItAndARefusalKeepsTheSheet) {
  PricingRig r;
  Order o = order("o-1", 10000);
  o.discountIds = {qs("k-1")};
  Discount kiosk = discount("k-1", DiscountType::kiosk);
  // The action and its setting are what the sheet reads back, so the field starts at "10" rather
  // than blank.
  kiosk.discountAction = DiscountAction::fixed_percent;
  kiosk.discountActionSetting = DiscountActionSetting{.discountValue = 10};
  r.interactor->discounts.answer = [kiosk](const DiscountsCall&) {
    return BaseListResponse<Discount>{.data = std::vector{kiosk}, .isSuccess = true};
  };
  r.load(o);
  r.interactor->updated.answer = [](const UpdateDiscountRequest&) -> BaseResponse<Discount> {
    throw serverRefusal(R"({"error":"invalid_request","message":"invalid_request"})");
  };
  auto* sheet = r.openDiscount();
  ASSERT_NE(sheet, nullptr);
  DiscountAtPaymentBottomSheet* tab = sheet->discountTab();
  EXPECT_EQ(tab->value().text(), qs("10"));
  tab->value().setText(qs("15"));
  r.click(tab->findChild<QWidget*>(qs("confirmButton")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.toastTexts().empty(); }, 2000));
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Something went wrong, please try again!")});
  EXPECT_TRUE(r.sheetOpen());
  EXPECT_FALSE(LoadingOverlay::instance().visible());
  EXPECT_EQ(r.bloc->state().discount, kiosk);

  tab->value().setText(qs(""));
  r.click(tab->findChild<QWidget*>(qs("confirmButton")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.sheet->done; }, 2000));
  // The count is still one from the refused change to 15. A second update would mean that the
  // removal took the wrong path.
  EXPECT_EQ(r.interactor->updated.calls.size(), 1u) << "removing sends no update";
  EXPECT_FALSE(r.bloc->state().discount);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.interactor->handled.calls.empty(); }, 2000));
  EXPECT_TRUE(r.interactor->handled.calls.back().discountIds.empty());
}

// ---- the extra-fee sheet ----------------------------------------------------------------------

TEST(PaymentExtraFeeSheet, ShowsFivePlaceholdersThenTheTilesStartedFromTheOrder) {
  PricingRig r;
  CoroGate gate;
  r.extraFees->gate = &gate;
  r.extraFees->fees = {fee("service", "Service charge", "REQUIRED"), fee("music", "Live music"),
                       fee("towel", "Towel")};
  auto* sheet = r.openFees({qs("music")}, false);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.extraFees->loads == 1; }, 2000));
  EXPECT_EQ(sheet->findChildren<ExtraFeeItemShimmer*>().size(), 5u);
  EXPECT_EQ(sheet->findChildren<ExtraFeeItemShimmer*>()[0]->height(), Scale::px(Scale::w(100)));
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->tiles().size() == 3; }, 2000));
  r.settle();
  const auto tiles = sheet->tiles();
  // Widgets released with `deleteLater` stay children of the sheet until their deferred delete
  // event is handled. Sending these events now keeps old placeholders from being found by the
  // check that follows.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sheet->findChildren<ExtraFeeItemShimmer*>().empty());
  // Required at dine-in: ticked and locked though the order does not list it.
  EXPECT_TRUE(tiles[0]->required());
  EXPECT_TRUE(tiles[0]->selected());
  EXPECT_TRUE(tiles[1]->selected());
  EXPECT_FALSE(tiles[2]->selected());
  EXPECT_EQ(tiles[0]->y(), tiles[1]->y()) << "two columns";

  // The click on the required tile must change nothing. The selection runs from {music} to {music,
  // towel} and, with the last click, to {towel}.
  r.click(tiles[0]);
  r.click(tiles[2]);
  r.click(tiles[1]);
  // No order was loaded in this test, so the holder is still in its first state; an event that
  // starts a load or an update would have moved it.
  EXPECT_EQ(r.bloc->state().status, PaymentStatus::initial) << "the payment is not touched";
  EXPECT_TRUE(tiles[0]->selected());
  EXPECT_TRUE(tiles[2]->selected());
  EXPECT_FALSE(tiles[1]->selected());
  r.click(sheet->buttons()->confirmButton());
  // The required fee goes only as the selection holds it.
  ASSERT_EQ(r.confirmed.size(), 1u);
  EXPECT_EQ(r.confirmed[0], std::vector<QString>{qs("towel")});
  EXPECT_TRUE(r.sheetOpen()) << "Confirm leaves closing to the host";
  r.click(sheet->buttons()->cancelButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.sheet->done; }, 2000));
}

// When the fee list cannot be loaded, the sheet has no tiles but still knows the order's ids.
// Confirm has to return a and b unchanged, since an empty answer would read as the wish to take
// both fees off.
TEST(PaymentExtraFeeSheet, AFailedLoadShowsTheEmptyPictureAndConfirmHandsBackTheOrdersFees) {
  PricingRig r;
  r.extraFees->fails = true;
  auto* sheet = r.openFees({qs("a"), qs("b")}, true);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return sheet->bloc().state().status == ExtraFeeStatus::failure; }, 2000));
  r.settle();
  ASSERT_NE(sheet->findChild<QWidget*>(qs("extraFeeEmpty")), nullptr);
  EXPECT_TRUE(sheet->findChild<QWidget*>(qs("extraFeeEmpty"))->isVisible());
  // Pressed by key, which covers the keyboard route to Confirm as well.
  QTest::keyClick(sheet->buttons()->confirmButton(), Qt::Key_Return);
  ASSERT_EQ(r.confirmed.size(), 1u);
  EXPECT_EQ(r.confirmed[0], (std::vector<QString>{qs("a"), qs("b")}));
}

// One method: the page asks for none.
std::vector<PaymentMethodModel> cashOnly() {
  return {namedMethod(PaymentMethodTypeEnum::cash, "Cash")};
}

// The Extra fee row of the payment page: the update under the page's overlay.
struct FeeRowRig : PaymentScreenRig {
  // `phone`: the window's size in the phone layout (the caller holds the flag).
  explicit FeeRowRig(std::optional<QSize> phone = std::nullopt) : PaymentScreenRig(cashOnly()) {
    if (phone) zelmora_test::useWindowSize(root, *phone);
    pricing.extraFees = extraFees;
    pricing.context = {qs("shop-1"), Currency::usd, &clock};
    extraFees->fees = {fee("service", "Service charge", "REQUIRED"), fee("music", "Live music")};
    Order o = order("o-1", 10000);
    // Both offered fees are already on the order, so a single click on the music tile is a real
    // change and two clicks are none.
    o.extraFeeIds = {qs("service"), qs("music")};
    o.subTotal = 10000;
    o.pax = 2;
    o.tableId = qs("t-1");
    hold(o);
    open("o-1");
  }
  // Opens the sheet the way a user would on either layout: by click on the phone, by the Return
  // key on the desktop row. It returns null after recording a failure, because a function with a
  // return value cannot use the fatal assertions.
  PaymentExtraFeeBottomSheet* openFees() {
    QWidget* row =
        screen->mobile()
            ? static_cast<QWidget*>(screen->mobile()->paymentPage()->action(qs("extraFee")))
            : screen->actions()->actionList()->row(qs("extraFee"));
    EXPECT_NE(row, nullptr);
    if (!row) return nullptr;
    if (screen->mobile())
      click(row);
    else
      QTest::keyClick(row, Qt::Key_Return);
    PaymentExtraFeeBottomSheet* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          // Looked up again on each turn of the loop, as the sheet appears first with
          // placeholders. It is ready for the tests once both fee tiles are there.
          sheet = root->findChild<PaymentExtraFeeBottomSheet*>();
          return sheet && sheet->tiles().size() == 2;
        },
        2000));
    return sheet;
  }
  FixedClock clock{kNowMs * 1000};
  std::shared_ptr<FakeExtraFees> extraFees = std::make_shared<FakeExtraFees>();
};

// Confirming what the order already has should save the round trip and still count as success. The
// sheet closes with the usual message, and the interactor has seen no update.
TEST(PaymentExtraFeeRow, UnchangedFeesAreAcceptedWithoutARequest) {
  FeeRowRig r;
  auto* sheet = r.openFees();
  ASSERT_NE(sheet, nullptr);
  // The order's facts: dine-in at its table with its guests and subtotal.
  const OrderContext& context = *sheet->bloc().state().orderContext;
  EXPECT_EQ(context.channel, OrderChannel::dineIn);
  EXPECT_EQ(context.guestCount, 2);
  EXPECT_EQ(context.orderAmount, 10000);
  EXPECT_EQ(context.tableId, qs("t-1"));
  // The same ids in another order.
  r.click(sheet->tiles()[1]);
  r.click(sheet->tiles()[1]);
  // Taking music off and putting it back goes from {service, music} through {service} to {service,
  // music}, so the selection ends with the ids the order holds.
  EXPECT_EQ(sheet->bloc().state().selectedExtraFees,
            (std::vector<QString>{qs("service"), qs("music")}));
  r.click(sheet->buttons()->confirmButton());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !r.root->findChild<PaymentExtraFeeBottomSheet*>(); }, 2000));
  EXPECT_TRUE(r.interactor->fees.calls.empty());
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Update extra fee successfully!")});
}

// The counterpart with a real change: removing music leaves {service}, which is sent in one
// request, and the order is then fetched again to pick up the new figures.
TEST(PaymentExtraFeeRow, AChangeIsSentOnceAndTheOrderReloads) {
  FeeRowRig r;
  auto* sheet = r.openFees();
  ASSERT_NE(sheet, nullptr);
  // Taken after the sheet has opened and before Confirm, so loads made by opening the screen do
  // not count towards the one expected reload.
  const size_t loads = r.interactor->order.calls.size();
  r.click(sheet->tiles()[1]);
  r.click(sheet->buttons()->confirmButton());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !r.root->findChild<PaymentExtraFeeBottomSheet*>(); }, 2000));
  ASSERT_EQ(r.interactor->fees.calls.size(), 1u);
  EXPECT_EQ(r.interactor->fees.calls[0].orderId, qs("o-1"));
  EXPECT_EQ(r.interactor->fees.calls[0].extraFeeIds, std::vector<QString>{qs("service")});
  EXPECT_TRUE(QTest::qWaitFor([&] { return r.interactor->order.calls.size() == loads + 1; }, 2000))
      << "the order reloads";
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Update extra fee successfully!")});
}

TEST(PaymentExtraFeeRow, ARefusalKeepsTheSheetAndHidesTheOverlay) {
  FeeRowRig r;
  r.interactor->fees.answer = [](const UpdateExtraFeesRequest&) {
    // The request itself succeeds but its data says no. Both have to be looked at: going by
    // `isSuccess` alone would close the sheet and announce an update that did not happen.
    return BaseResponse<bool>{.data = false, .isSuccess = true};
  };
  auto* sheet = r.openFees();
  ASSERT_NE(sheet, nullptr);
  r.click(sheet->tiles()[1]);
  r.click(sheet->buttons()->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.toastTexts().empty(); }, 2000));
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Something went wrong, please try again!")});
  EXPECT_NE(r.root->findChild<PaymentExtraFeeBottomSheet*>(), nullptr);
  EXPECT_FALSE(LoadingOverlay::instance().visible());
}

// The phone page's Extra fee action: the same sheet on the root navigator, the update under the
// overlay; the reloaded order's figures reach the header and the summary page, a refusal keeps
// the sheet and the figures.
TEST(PaymentExtraFeeRow, OnThePhoneTheReloadedFiguresShow) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "accepted");
    // Declared before the rig, so the phone layout is on while the screen is built and stays on
    // until after the rig has been destroyed, locals being destroyed in reverse order.
    zelmora_test::ScopedCompactLayout compact;
    FeeRowRig r(QSize(390, 844));
    ASSERT_NE(r.screen->mobile(), nullptr);
    MobilePaymentScreen* page = r.screen->mobile()->paymentPage();
    EXPECT_EQ(page->header()->info()->amount()->text(), qs("$100.00"));
    if (refused)
      r.interactor->fees.answer = [](const UpdateExtraFeesRequest&) {
        return BaseResponse<bool>{.data = false, .isSuccess = true};
      };
    // What the shop answers once the music fee is off.
    Order updated = order("o-1", 10500);
    updated.extraFeeIds = {qs("service")};
    updated.extraFee = 500;
    updated.subTotal = 10000;
    // Swapped in after the screen has loaded the first order. The page goes on showing $100.00
    // until it reloads, so a header of $105.00 proves that the reload took place.
    if (!refused) r.hold(updated);
    auto* sheet = r.openFees();
    ASSERT_NE(sheet, nullptr);
    // The sheet lies inside the app's own window as an entry on the root navigator, rather than
    // being a separate top-level window.
    EXPECT_EQ(sheet->window(), r.root->window());
    EXPECT_EQ(r.root->top()->settings().name, qs("paymentExtraFee")) << "a sheet on the root";
    r.click(sheet->tiles()[1]);
    r.click(sheet->buttons()->confirmButton());
    // Both outcomes end in a toast, so this one wait serves either case before the paths part.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.toastTexts().empty(); }, 2000));
    EXPECT_FALSE(LoadingOverlay::instance().visible());
    ASSERT_EQ(r.interactor->fees.calls.size(), 1u);
    if (refused) {
      EXPECT_EQ(r.toastTexts(),
                std::vector<QString>{qs("Something went wrong, please try again!")});
      EXPECT_NE(r.root->findChild<PaymentExtraFeeBottomSheet*>(), nullptr);
      EXPECT_EQ(page->header()->info()->amount()->text(), qs("$100.00"));
      continue;
    }
    EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Update extra fee successfully!")});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !r.root->findChild<PaymentExtraFeeBottomSheet*>(); }, 2000));
    // The toast and the new figures need not arrive together, so the header gets its own wait. On
    // a timeout the text it shows is added to the failure.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page->header()->info()->amount()->text() == qs("$105.00"); }, 2000))
        << page->header()->info()->amount()->text().toStdString();
    r.screen->mobile()->openSummary();
    PaymentSummaryWidget* summary = r.screen->mobile()->summaryPage()->summary();
    EXPECT_EQ(summary->row(qs("extraFee"))->amount()->text(), qs("$5.00"));
    EXPECT_EQ(summary->row(qs("total"))->amount()->text(), qs("$105.00"));
  }
}

// ---- the Discount row ---------------------------------------------------------------------------

struct DiscountRowRig : PaymentScreenRig {
  // Signs in a user with the given rights and role before the screen opens. The profile has to be
  // filled before `getUserInfo` runs, as the approval step asks this user holder whether a PIN is
  // needed.
  DiscountRowRig(std::vector<UserPermissionEnum> rights, UserRole role)
      : PaymentScreenRig(cashOnly()) {
    UserInfo info;
    info.id = qs("user-1");
    info.rights = std::move(rights);
    info.role = role;
    auth->profile.user = info;
    zelmora_test::runTask(user->getUserInfo());
    // Binds the approval to the scripted prompt, so a test decides the PIN answer in advance and
    // can count how often it was asked.
    pricing.approveDiscount = discountApproval(user, prompt);
    pricing.context = {qs("shop-1"), Currency::usd, &clock};
    interactor->shop = Shop{.shopId = qs("shop-1")};
    hold(order("o-1", 10000));
    open("o-1");
  }
  ~DiscountRowRig() { user->close(); }
  // The sheet the tap opened; `opens` false: once the PIN was asked for, none should show.
  PaymentDiscountBottomSheet* tapDiscount(bool opens = true) {
    ActionButtonWidget* row = screen->actions()->actionList()->row(qs("discount"));
    EXPECT_NE(row, nullptr);
    if (!row) return nullptr;
    click(row);
    if (!opens) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return prompt->asked > 0; }, 3000));
      QCoreApplication::processEvents();  // what the refused answer resumes
      return root->findChild<PaymentDiscountBottomSheet*>();
    }
    PaymentDiscountBottomSheet* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = root->findChild<PaymentDiscountBottomSheet*>()) != nullptr; }, 3000));
    return sheet;
  }
  FixedClock clock{kNowMs * 1000};
  std::shared_ptr<cart_view_test::ProfileAuth> auth =
      std::make_shared<cart_view_test::ProfileAuth>();
  std::shared_ptr<UserCubit> user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  std::shared_ptr<cart_view_test::ScriptedPinPrompt> prompt =
      std::make_shared<cart_view_test::ScriptedPinPrompt>();
};

// The approver the opened sheet puts in a kiosk discount it makes.
std::optional<QString> approverOf(DiscountRowRig& r, PaymentDiscountBottomSheet* sheet) {
  r.interactor->created.answer = [](const CreateDiscountRequest&) {
    return BaseResponse<Discount>{.data = discount("k-1", DiscountType::kiosk), .isSuccess = true};
  };
  sheet->discountTab()->value().setText(qs("5"));
  r.click(sheet->discountTab()->findChild<QWidget*>(qs("confirmButton")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r.interactor->created.calls.empty(); }, 2000));
  return r.interactor->created.calls.empty() ? std::nullopt
                                             : r.interactor->created.calls[0].approvedById;
}

// With the kiosk right a manager gets the sheet without being asked. The discount then names no
// approver, as nobody else had to agree.
TEST(PaymentDiscountRow, AManagerWhoMaySkipThePinOpensTheSheetAtOnce) {
  DiscountRowRig r({UserPermissionEnum::kiosk_discount}, UserRole::manager);
  auto* sheet = r.tapDiscount();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(r.prompt->asked, 0);
  EXPECT_EQ(approverOf(r, sheet), std::nullopt);
}

// A user without the right needs someone else's approval. The id the prompt returns must reach the
// request as approver; if the prompt returns a null string, no sheet opens and no message is
// shown.
TEST(PaymentDiscountRow, ACashierIsAskedForAManagersPinOrGetsNothing) {
  {
    // The inner block ends the first rig before the second is built, so the two screens never
    // exist at the same time.
    DiscountRowRig r({}, UserRole::food_runner);
    r.prompt->answer = qs("manager-7");
    auto* sheet = r.tapDiscount();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(r.prompt->asked, 1);
    EXPECT_EQ(approverOf(r, sheet), qs("manager-7"));
  }
  DiscountRowRig refused({}, UserRole::food_runner);
  refused.prompt->answer = QString();
  EXPECT_EQ(refused.tapDiscount(false), nullptr);
  EXPECT_EQ(refused.prompt->asked, 1);
  EXPECT_TRUE(refused.toastTexts().empty());
}

// Once part of an order is paid its price must not move any more, so both rows are hidden. The
// approval and the fee source are supplied on purpose, so their absence cannot be the reason for
// the hiding.
TEST(PaymentDiscountRow, APartlyPaidOrderShowsNeitherPriceRow) {
  PaymentScreenRig r;
  r.pricing.approveDiscount = []() -> QCoro::Task<std::optional<QString>> {
    co_return std::nullopt;
  };
  r.pricing.extraFees = std::make_shared<FakeExtraFees>();
  r.hold(owing("o-1", 4000));
  r.open("o-1");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return r.bloc->state().status == PaymentStatus::loadSuccess; }, 2000));
  PaymentActionListWidget* list = r.screen->actions()->actionList();
  ASSERT_NE(list->row(qs("discount")), nullptr);
  ASSERT_NE(list->row(qs("extraFee")), nullptr);
  // The rows still exist in the list. `isVisibleTo` asks whether a row would show if the list did,
  // so the result does not depend on the list itself being on screen.
  EXPECT_FALSE(list->row(qs("discount"))->isVisibleTo(list));
  EXPECT_FALSE(list->row(qs("extraFee"))->isVisibleTo(list));
}

// ---- keyboard, contrast and the look
// -------------------------------------------------------------

TEST(PaymentPricingSheets, WorkByKeyboardAndReadAtFourAndAHalfToOne) {
  PricingRig r;
  r.coupons->coupons = {offered("ZEL10"), offered("ANH5", "0912345678")};
  r.discounts->add(GetDiscountEvent{.shopId = qs("shop-1")});
  r.load(withCoupon(order("o-1", 10000)));
  auto* sheet = r.openDiscount();
  ASSERT_NE(sheet, nullptr);
  // The slide must be over first: contrast is judged and pictures are taken of the sheet at rest.
  r.waitShown();
  EXPECT_EQ(lowContrastTexts(r.root), QStringList{}) << "coupon tab";
  r.screenshot(qs("payment_discount_coupon.png"));
  // Tab reaches both tab buttons; Space on Discount shows its page.
  QAbstractButton* discountTab = sheet->tabs()->button(OrderDiscountTypeEnum::discount);
  const QStringList walk = WidgetRig::tabWalk(discountTab, 1);
  EXPECT_EQ(walk, (QStringList{qs("discountTab"), qs("couponTab")}));
  QTest::keyClick(discountTab, Qt::Key_Space);
  EXPECT_EQ(sheet->currentTab(), OrderDiscountTypeEnum::discount);
  r.settle();
  EXPECT_EQ(lowContrastTexts(r.root), QStringList{}) << "discount tab";
  r.screenshot(qs("payment_discount_kiosk.png"));
  // Escape closes the sheet with nothing said.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.sheet->done; }, 2000));
  EXPECT_TRUE(r.toastTexts().empty());

  // Holds the fees back long enough to take a picture of the placeholders.
  CoroGate gate;
  r.extraFees->gate = &gate;
  r.extraFees->fees = {fee("service", "Service charge", "REQUIRED"), fee("music", "Live music"),
                       fee("towel", "Towel service")};
  auto* fees = r.openFees({}, false);
  ASSERT_NE(fees, nullptr);
  r.waitShown();
  r.screenshot(qs("payment_extra_fee_loading.png"));
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fees->tiles().size() == 3; }, 2000));
  r.settle();
  EXPECT_EQ(lowContrastTexts(r.root), QStringList{}) << "fee tiles";
  // Tab skips the locked tile; Space ticks a tile.
  ExtraFeeItemWidget* music = fees->tiles()[1];
  // Focus starts on music because the service tile before it is locked. Space ticks music, and Tab
  // must then land on towel, the next tile that can be changed.
  music->setFocus(Qt::TabFocusReason);
  QTest::keyClick(music, Qt::Key_Space);
  EXPECT_TRUE(QTest::qWaitFor([&] { return music->selected(); }, 1000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), fees->tiles()[2]);
  r.screenshot(qs("payment_extra_fee.png"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.sheet->done; }, 2000));
  // Music was ticked when Escape closed the sheet, so an empty list shows that leaving this way
  // drops the selection instead of confirming it.
  EXPECT_TRUE(r.confirmed.empty());
}

// The discount sheet's two tabs and the extra-fee sheet built in the smallest and the largest
// window, at that window's scale: nothing cut.
TEST(PaymentPricingSheets, AtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    PricingRig r;
    // Resized before a sheet is opened, because sizes are worked out from the window's scale while
    // the sheet is being built.
    zelmora_test::useWindowSize(r.root, size);
    r.coupons->coupons = {offered("ZEL10"), offered("ANH5", "0912345678")};
    r.discounts->add(GetDiscountEvent{.shopId = qs("shop-1")});
    r.load(withCoupon(order("o-1", 10000)));
    auto* sheet = r.openDiscount();
    ASSERT_NE(sheet, nullptr);
    r.waitShown();
    zelmora_test::edgeShot(r.root, qs("payment_discount_coupon"));
    QAbstractButton* discountTab = sheet->tabs()->button(OrderDiscountTypeEnum::discount);
    discountTab->setFocus(Qt::TabFocusReason);
    QTest::keyClick(discountTab, Qt::Key_Space);
    r.settle();
    zelmora_test::edgeShot(r.root, qs("payment_discount_kiosk"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.sheet->done; }, 2000));

    // No gate is set here, so the tiles arrive without help and the picture shows the loaded
    // sheet.
    r.extraFees->fees = {fee("service", "Service charge", "REQUIRED"), fee("music", "Live music"),
                         fee("towel", "Towel service")};
    auto* fees = r.openFees({}, false);
    ASSERT_NE(fees, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fees->tiles().size() == 3; }, 2000));
    r.waitShown();
    zelmora_test::edgeShot(r.root, qs("payment_extra_fee"));
    QTest::keyClick(fees, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.sheet->done; }, 2000));
  }
}

// On the phone the discount and the extra-fee sheets take the width and at most 80 % of the
// height, what is longer scrolling inside; the desktop keeps its own sizes.
TEST(PaymentPricingSheets, OnThePhoneAtMost80PercentHigh) {
  // Climbs from a sheet's content to the frame around it, testing the widget itself first. It
  // returns null if no such parent exists, which the callers check before measuring.
  const auto frameOf = [](QWidget* content) -> BaseBottomSheet* {
    QWidget* w = content;
    while (w && !qobject_cast<BaseBottomSheet*>(w)) w = w->parentWidget();
    return static_cast<BaseBottomSheet*>(w);
  };
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    SCOPED_TRACE(size.width());
    // As in the phone test above, the layout flag must come before the rig and outlive it.
    zelmora_test::ScopedCompactLayout compact;
    PricingRig r;
    zelmora_test::useWindowSize(r.root, size);
    r.load(order("o-1", 10000));
    auto* discount = r.openDiscount();
    ASSERT_NE(discount, nullptr);
    r.waitShown();
    BaseBottomSheet* frame = frameOf(discount);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->box()->width(), size.width());
    // One pixel of slack on either side allows for rounding. A window 844 high, for example,
    // permits a box of up to 676.2 and asks for at least 421.
    EXPECT_LE(frame->box()->height(), size.height() * 0.8 + 1);
    EXPECT_GE(frame->box()->height(), size.height() * 0.5 - 1);
    // The scroll area lets content taller than the limit stay reachable instead of being cut off.
    EXPECT_NE(frame->findChild<QWidget*>(qs("sheetScroll")), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.sheet->done; }, 2000));

    // More fees than the phone shows at once.
    for (int i = 0; i < 12; ++i) {
      const QByteArray id = "fee" + QByteArray::number(i);
      r.extraFees->fees.push_back(fee(id.constData(), id.constData()));
    }
    auto* fees = r.openFees({}, false);
    ASSERT_NE(fees, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fees->tiles().size() == 12; }, 2000));
    r.waitShown();
    // The second sheet has a frame of its own, and the earlier pointer belongs to a sheet that has
    // been closed, so it is looked up again before measuring.
    frame = frameOf(fees);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->box()->width(), size.width());
    EXPECT_LE(frame->box()->height(), size.height() * 0.8 + 1);
    EXPECT_GE(frame->box()->height(), size.height() * 0.5 - 1);
    QTest::keyClick(fees, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.sheet->done; }, 2000));
  }
}

}  // namespace
}  // namespace zelmora
