/*
 * Drives the discount, coupon, elapsed-time and time-picker widgets by taps and typed keys and
 * checks what reaches fake back ends. The shared fixture opens a navigator with a home route; a
 * test starts a sheet as a coroutine from that page, works it by object name, then waits until the
 * coroutine is done and reads its result. Requests are compared as JSON text, so field names,
 * their order and number formats are part of the check. Toast and throttle time is virtual and
 * moves by explicit calls, while the waits run the real event loop. The tests without the fixture
 * check grouping, formatting and typing rules directly.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/common/di/app_handler.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/count_up_time/count_up_time.h"
#include "app/presentation/widgets/order/apply_item_discount_bottom_sheet.h"
#include "app/presentation/widgets/order/coupon_bottom_sheet.h"
#include "app/presentation/widgets/order/create_discount_bottom_sheet.h"
#include "app/presentation/widgets/order/create_discount_item_bottom_sheet.h"
#include "app/presentation/widgets/order/discount_at_payment_bottom_sheet.h"
#include "app/presentation/widgets/order/discount_sheet_parts.h"
#include "app/presentation/widgets/picker/input_time_picker.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using namespace std::chrono_literals;

// Creates manual discounts as the server would, recording each request.
class RecordingDiscountInteractor final : public DiscountInteractor {
 public:
  // Requests in call order, including those answered with a failure, because the push comes before
  // the look at the fail flag. Tests read it both to prove that a refused value was never sent and
  // to compare what was sent.
  std::vector<CreateDiscountRequest> created;
  std::vector<QString> deleted;
  // While true, createDiscount answers with a default response that carries no discount, which the
  // sheet reports as a failure. A test can flip it between two confirms to try again on the same
  // open sheet.
  bool fail = false;

  // An empty list marked as a success means "nothing on offer", so a holder that loads discounts
  // is not sent down its error path.
  QCoro::Task<BaseListResponse<Discount>> getDiscounts(QString, std::optional<QString>,
                                                       std::optional<QString>) override {
    co_return BaseListResponse<Discount>{.data = std::vector<Discount>{}, .isSuccess = true};
  }
  QCoro::Task<BaseListResponse<Coupon>> getCoupons(std::optional<QString>, std::optional<QString>,
                                                   QString) override {
    co_return BaseListResponse<Coupon>{.data = std::vector<Coupon>{}, .isSuccess = true};
  }
  // The answer is built from the request itself: action, value and reason are copied over, so the
  // discount that arrives at the cart or the order still shows what the sheet sent.
  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest request) override {
    created.push_back(request);
    if (fail) co_return BaseResponse<Discount>{};
    Discount d;
    // The size is read after the push, so numbering starts at 1 and counts failures too: one
    // failed and one accepted request give the accepted discount the id d-2.
    d.id = u"d-"_s + QString::number(created.size());
    d.discountType = DiscountType::kiosk;
    d.discountAction = request.discountAction;
    d.discountActionSetting = DiscountActionSetting{.discountValue = request.value};
    d.reason = request.reason;
    co_return BaseResponse<Discount>{.data = d, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<bool>> deleteDiscount(QString id) override {
    deleted.push_back(id);
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
};

// Gives each test a navigator with a home page, over which sheets are opened. Tests reach into the
// topmost sheet through find and tapNamed, so the sheet must be on top of the stack when they are
// called.
class OrderSheetsTest : public testing::Test {
 protected:
  // The member initialisers have run before this body, so the scale and throttle guards are in
  // place when the first widget is built, and the clock exists when the toasts receive it.
  OrderSheetsTest() {
    // Toast timers now run on the manual clock. These tests do not advance it, so a toast stays up
    // until the test ends and its text can still be read after later steps.
    ToastHost::setScheduler(clock);
    root = new Navigator;
    root->resize(Scale::kDesignSize);
    // The route's builder stores the page it creates, so `page` is null until the navigator builds
    // the home route. Sheets are opened from that page.
    root->open(
        std::make_unique<Route>(RouteSettings{u"home"_s}, [this] { return page = new QWidget; }));
    root->show();
  }
  // The widget tree is deleted here by hand, while the scale, throttle and clock members are still
  // alive; members are destroyed only after this body.
  ~OrderSheetsTest() override {
    delete root;
    // The loading overlay and the toast scheduler are shared by the whole process. Both are put
    // back so that the next test does not inherit a visible overlay or this fixture's clock.
    LoadingOverlay::instance().hide();
    ToastHost::setScheduler(nullptr);
  }
  // The home route alone gives depth 1, so nothing is looked up until another route lies on top.
  // The result is also null when the top route's widget is not a ModalFrame.
  ModalFrame* frame() const {
    return root->depth() > 1 ? dynamic_cast<ModalFrame*>(root->top()->widget()) : nullptr;
  }
  // Searches the top frame only, so equal object names in a sheet further down are not found. Null
  // means that no frame is open or that the name or type does not match.
  template <typename W>
  W* find(const QString& name) const {
    return frame() ? frame()->findChild<W*>(name) : nullptr;
  }
  // The clock step after the click lets the next tap count as a new one instead of being swallowed
  // by the throttle. The assertion leaves only this helper on a null widget; the test itself goes
  // on with the failure recorded.
  void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
    throttle.clock->advance(300ms);
  }
  void tapNamed(const QString& name) { tap(find<QWidget>(name)); }
  // Types on the sheet's own keypad, one button per character: "100.5" taps key_1, key_0, key_0,
  // key_extra and key_5. A key missing from the sheet is recorded as a failure by tap.
  void keys(const QString& typed) {
    for (QChar k : typed) tapNamed(k == u'.' ? u"key_extra"_s : u"key_"_s + k);
  }
  // Takes the full text, so a message that is shortened to fit its label still compares equal.
  QStringList toastTexts() {
    QStringList out;
    for (auto* toast : ToastHost::of(root)->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> clock =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  // Microseconds since the epoch. The sheet names a manual discount after this time in
  // milliseconds, so 1765800000000000 here becomes the 1765800000000 in the expected request.
  FixedClock now{1'765'800'000'000'000};
  // Owned by the fixture and set only in the constructor body; the destructor deletes it together
  // with the widgets below it.
  Navigator* root;
  QWidget* page = nullptr;
};

// The order sheet against the real discount and cart holders: a refused value is never sent,
// a valid one is created with the approver and becomes the active cart's order discount.
TEST_F(OrderSheetsTest, OrderDiscountIsCreatedThenSelectedOnTheCart) {
  using namespace cart_test;
  auto discounts = std::make_shared<RecordingDiscountInteractor>();
  // The cart and the sheet's targets share this one holder, so the discount created through the
  // sheet is the one the cart can select.
  auto discountBloc = std::make_shared<DiscountBloc>(discounts);
  auto cartInteractor = std::make_shared<FakeCartInteractor>();
  cartInteractor->shop = shopAllowing(true, true, CartType::dineIn);
  auto cart = std::make_shared<CartBloc>(std::make_shared<RecordingAnalytics>(),
                                         std::make_shared<FakeCartSettings>(), discountBloc,
                                         cartInteractor, std::make_shared<FakeCatalogue>());
  cart->add(InitCartEvent{});
  cart->add(AddItemEvent{line("p1", 3000)});

  // The last value is the order's amount in cents, equal to the single cart line. It is the upper
  // limit for a fixed amount. The two empty callbacks mean that no placed order is being edited.
  OrderDiscountTargets targets{discountBloc, cart, {}, {}, 3000};
  auto shown = zelmora_test::start(CreateDiscountBottomSheet::show(
      page, u"m1"_s, targets, DiscountSheetContext{u"shop-1"_s, Currency::usd, &now}));
  ASSERT_NE(frame(), nullptr);
  auto* sheet = frame()->findChild<CreateDiscountBottomSheet*>();
  ASSERT_NE(sheet, nullptr);

  // The sheet opens in percent mode, where the keypad's extra key types the decimal point. 100.5
  // is the case just above the whole: the field accepts it, and only confirming refuses it.
  keys(u"100.5"_s);
  EXPECT_EQ(sheet->value().text(), u"100.5"_s);
  tapNamed(u"confirmButton"_s);
  EXPECT_EQ(toastTexts(), QStringList{u"Discount value invalid!"_s});
  EXPECT_TRUE(discounts->created.empty());

  // 50 % in amount mode switches back to percent; the toggle empties the value.
  tapNamed(u"toggleAmount"_s);
  EXPECT_FALSE(sheet->isPercent());
  EXPECT_EQ(sheet->value().text(), QString());
  // In amount mode the digits fill up from the cents, without a point: 3, 0, 0, 1 reads 30.01.
  // That is 3001 cents against an order of 3000, one cent too much.
  keys(u"3001"_s);
  EXPECT_EQ(sheet->value().text(), u"30.01"_s);
  tapNamed(u"confirmButton"_s);
  EXPECT_TRUE(discounts->created.empty()) << "more than the order";
  tapNamed(u"suggest_50"_s);
  EXPECT_TRUE(sheet->isPercent());
  EXPECT_EQ(sheet->value().text(), u"50"_s);
  tapNamed(u"toggleAmount"_s);
  // 1250 reads 12.50 in the field and leaves as 1250.0 cents in the request, so the value is sent
  // in minor units and not as the text shown.
  keys(u"1250"_s);
  EXPECT_EQ(sheet->value().text(), u"12.50"_s);
  // The blanks around the reason are there to show that it is sent as typed, without trimming.
  sheet->reason().setText(u" Regular "_s);
  tapNamed(u"confirmButton"_s);

  // The request and the closing of the sheet run through coroutines, so the event loop has to turn
  // before the result can be read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  EXPECT_TRUE(shown->get());
  ASSERT_EQ(discounts->created.size(), 1u);
  EXPECT_EQ(discounts->created[0].toJson().dump(),
            R"({"name":"Manual_Discount_1765800000000","shopId":"shop-1","value":1250.0,)"
            R"("reason":" Regular ","discountAction":"fixed_amount","approvedById":"m1"})");
  // The selection can reach the cart after the sheet has closed, so it gets a wait of its own.
  // Reading front() without it could hit an empty list.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !cart->activeCart().discountsSelected->empty(); }, 2000));
  EXPECT_EQ(cart->activeCart().discountsSelected->front().id, u"d-1"_s);
  EXPECT_FALSE(LoadingOverlay::instance().visible());
}

// With no cart given, the new discount goes to the callback of the order being edited. The test
// also covers a failed request: the sheet stays open with its value, and a second confirm sends it
// again.
TEST_F(OrderSheetsTest, OrderDiscountGoesToThePlacedOrderBeingEdited) {
  auto discounts = std::make_shared<RecordingDiscountInteractor>();
  auto discountBloc = std::make_shared<DiscountBloc>(discounts);
  std::vector<Discount> selected;
  // The first callback says that a placed order is being edited and the second receives the
  // created discount. Without an order amount there is no upper limit to compare with, so the test
  // uses a percentage.
  OrderDiscountTargets targets{discountBloc, nullptr, [] { return true; },
                               [&](const Discount& d) { selected.push_back(d); }, std::nullopt};
  auto shown = zelmora_test::start(CreateDiscountBottomSheet::show(
      page, std::nullopt, targets, DiscountSheetContext{u"shop-1"_s, Currency::usd, &now}));
  tapNamed(u"suggest_10"_s);
  discounts->fail = true;
  tapNamed(u"confirmButton"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toastTexts().isEmpty(); }, 2000));
  EXPECT_EQ(toastTexts(), QStringList{u"Something went wrong, please try again!"_s});
  EXPECT_FALSE(shown->done) << "a failure keeps the sheet";
  discounts->fail = false;
  // Nothing is typed again: the 10 % chosen before the failure must still be in the sheet for this
  // confirm to create a discount.
  tapNamed(u"confirmButton"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  ASSERT_EQ(selected.size(), 1u);
  // The failed attempt used up number 1, so the accepted discount is d-2 and its request is the
  // second in the list.
  EXPECT_EQ(selected[0].id, u"d-2"_s);
  // The sheet was opened without an approver, and the request leaves that field unset.
  EXPECT_FALSE((discounts->created[1].approvedById).has_value());
}

// The product-line sheet against the real cart holder: 15 % of 10.00 becomes a fixed amount of
// 150 cents on the server, and the returned manual price replaces the line in the cart.
// By taps, and by the keyboard alone: Tab reaches the discount field, typed digits fill it and
// Return confirms.
TEST_F(OrderSheetsTest, ProductLinePriceReplacesTheCartLine) {
  using namespace cart_test;
  // Keyboard focus is only given inside an active window. Without this wait the focus checks in
  // the keyboard round would depend on the window system's timing.
  root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(root));
  for (const bool byKeys : {false, true}) {
    SCOPED_TRACE(byKeys ? "by keys" : "by taps");
    auto settings = std::make_shared<FakeCartSettings>();
    settings->displayCurrency = Currency::usd;
    auto cartInteractor = std::make_shared<FakeCartInteractor>();
    cartInteractor->shop = shopAllowing(true, true, CartType::dineIn);
    // The server's answer carries the final price, 1000 - 150 = 850, and the id under which the
    // manual price is known. The cart line is checked against that id below.
    cartInteractor->discountItemAnswer = [] {
      return BaseResponse<DiscountItemRes>{
          .data = DiscountItemRes{.price = 850, .discountId = u"di-1"_s}, .isSuccess = true};
    };
    auto cart = std::make_shared<CartBloc>(
        std::make_shared<RecordingAnalytics>(), settings,
        std::make_shared<DiscountBloc>(std::make_shared<RecordingDiscountInteractor>()),
        cartInteractor, std::make_shared<FakeCatalogue>());
    cart->add(InitCartEvent{});
    cart->add(AddItemEvent{line("p1", 1000)});
    // Adding a line finishes asynchronously, and front() on the next line needs it to be there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 2000));
    // Taken as a copy because the cart replaces its own line once the discount is confirmed, while
    // the sheet works from the line as it was.
    const Product cartLine = cart->activeCart().items->front();

    ItemPriceActions actions{cart, {}, settings->priceSession()};
    auto shown = zelmora_test::start(CreateDiscountItemBottomSheet::show(
        page, cartLine, u"m1"_s, actions, DiscountSheetContext{u"shop-1"_s, Currency::usd, &now}));
    auto* sheet = frame()->findChild<CreateDiscountItemBottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The highlight marks the field the keypad types into. At opening that is the new price, so
    // both rounds must move to the discount field first, otherwise 15 would be read as a price.
    EXPECT_TRUE(find<DiscountOutlinedField>(u"newPrice"_s)->isHighlighted());
    auto* discount = find<DiscountOutlinedField>(u"discount"_s);
    if (byKeys) {
      QLineEdit* newPrice = find<DiscountOutlinedField>(u"newPrice"_s)->input();
      ASSERT_TRUE(QTest::qWaitFor([&] { return newPrice->hasFocus(); }, 1000))
          << "the sheet opens on the field its keypad types into";
      // The keystroke goes to the price field, which must hold the focus for Tab to move on to the
      // discount field.
      QTest::keyClick(newPrice, Qt::Key_Tab);
      QApplication::processEvents();  // the keypad re-bound to the field shows
      ASSERT_TRUE(discount->input()->hasFocus());
      EXPECT_TRUE(discount->isHighlighted());
      QTest::keyClicks(discount->input(), u"15"_s);
    } else {
      tap(discount->input());
      keys(u"15"_s);
    }
    // 15 % of 1000 cents is 150, leaving 850. The price field follows the discount field at once,
    // before anything is confirmed.
    EXPECT_EQ(sheet->fields().newPrice().text(), u"8.50"_s);
    if (byKeys)
      QTest::keyClick(discount->input(), Qt::Key_Return);
    else
      tapNamed(u"confirmButton"_s);

    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
    // Each round builds its own cart and fakes, so exactly one request is expected in both. A
    // Return that confirmed twice would show here.
    ASSERT_EQ(cartInteractor->discountItems.size(), 1u);
    EXPECT_EQ(
        cartInteractor->discountItems[0].toJson().dump(),
        R"({"productId":"p1","productSizeId":null,"applyDiscountedId":null,"shopId":"shop-1",)"
        R"("discount":{"value":150.0,"discountAction":"fixed_amount","reason":null},)"
        R"("approvedById":"m1"})");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cart->activeCart().items->front().manualDiscount.has_value(); }, 2000));
    // Still one line: the discounted product takes the place of the old one and is not added next
    // to it.
    EXPECT_EQ(cart->activeCart().items->size(), 1u);
    EXPECT_EQ(cart->activeCart().items->front().manualDiscount->id, u"di-1"_s);
  }
}

// A payment that already has a discount must update that one. The sheet starts from the discount's
// own mode, value and reason, and a changed mode goes out under the same id.
TEST_F(OrderSheetsTest, PaymentSheetPrefillsAndChangesTheDiscountItCarries) {
  Discount current;
  current.id = u"d-9"_s;
  current.discountType = DiscountType::kiosk;
  current.discountAction = DiscountAction::fixed_amount;
  current.discountActionSetting = DiscountActionSetting{.discountValue = 2000};
  current.reason = u"Regular"_s;
  std::vector<std::optional<UpdateDiscountRequest>> updates;
  PaymentDiscountActions actions;
  actions.currentDiscount = [&] { return std::optional(current); };
  // Creating is a failure here: the test ends up in this callback only if the sheet loses track of
  // the discount it carries.
  actions.createDiscount = [](CreateDiscountRequest, Completion) { FAIL() << "not a new one"; };
  actions.updateDiscount = [&](std::optional<UpdateDiscountRequest> r, Completion done) {
    updates.push_back(r);
    // An empty completion value means no error, and the sheet closes on it.
    done(std::nullopt);
  };
  // The amount to be paid, 50.00. The carried discount of 20.00 lies below it, so it is a valid
  // starting value.
  actions.baseCents = 5000;
  auto* sheet = new DiscountAtPaymentBottomSheet(current, u"m1"_s, actions,
                                                 {u"shop-1"_s, Currency::usd, &now});
  auto shown = zelmora_test::start(BaseBottomSheet::show<bool>(page, sheet));
  EXPECT_FALSE(sheet->isPercent());
  EXPECT_EQ(sheet->value().text(), u"20.00"_s);
  EXPECT_EQ(sheet->reason().text(), u"Regular"_s);
  EXPECT_TRUE(find<DiscountToggleItem>(u"toggleAmount"_s)->isSelected());

  // The suggestion changes both value and mode, from a fixed 20.00 to 50 %. The reason is left
  // alone and must come back in the request.
  tapNamed(u"suggest_50"_s);
  EXPECT_TRUE(sheet->isPercent());
  tapNamed(u"confirmButton"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  ASSERT_EQ(updates.size(), 1u);
  ASSERT_TRUE(updates[0]);
  EXPECT_EQ(updates[0]->toJson().dump(),
            R"({"id":"d-9","value":50.0,"reason":"Regular","discountAction":"fixed_percent",)"
            R"("approvedById":"m1"})");
}

// The reason field's inner padding above and below its text: 12 on the phone, 16 otherwise.
TEST_F(OrderSheetsTest, PaymentSheetsReasonPaddingFollowsTheLayout) {
  for (bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    // The guard exists only in the phone round and ends with it. It is declared before the sheet,
    // so the sheet is built, measured and destroyed under the same layout.
    std::optional<AppHandler::ScopedSmallDevice> small;
    if (phone) small.emplace(true);
    PaymentDiscountActions actions;
    actions.currentDiscount = [] { return std::optional<Discount>(); };
    DiscountAtPaymentBottomSheet sheet(std::nullopt, u"m1"_s, actions,
                                       {u"shop-1"_s, Currency::usd, &now});
    auto* reason = sheet.findChild<DiscountOutlinedField*>(u"reason"_s);
    ASSERT_NE(reason, nullptr);
    const QMargins m = reason->box()->layout()->contentsMargins();
    // The design value goes through the same scaling as the widget, so the expected number holds
    // at any scale in force.
    const int want = Scale::px(Scale::w(phone ? 12 : 16));
    EXPECT_EQ(m.top(), want);
    EXPECT_EQ(m.bottom(), want);
  }
}

// The sheet opens with the line as the caller knows it and then loads the order again; limits and
// prefilled values come from the loaded line. Removing the discount goes through the quantity
// check and a confirmation popup first.
TEST_F(OrderSheetsTest, ItemDiscountSheetReloadsTheLineAndRemovesItsDiscount) {
  OrderItem given;
  given.id = u"line-1"_s;
  given.productName = u"Latte"_s;
  given.qty = 2;
  given.originPrice = 1000;
  OrderItem fresh = given;
  // Only the reloaded line has three pieces and a discount, so the values 3 and 8.50 below prove
  // that the sheet uses the loaded order and not the line it was given.
  fresh.qty = 3;
  OrderItemDiscount manual;
  manual.discountType = DiscountType::kiosk;
  manual.discountAction = DiscountAction::fixed_amount;
  manual.discountActionSetting = DiscountActionSetting{.discountValue = 150};
  fresh.discounts.push_back(manual);
  Order order;
  order.orderItems = {fresh};

  std::vector<ApplyItemDiscountQtyRequest> applied;
  ItemDiscountActions actions;
  // The captured order lives in this function object and not in the coroutine, so the object has
  // to outlive the load it starts.
  actions.loadOrder = [order](QString) -> QCoro::Task<BaseResponse<Order>> {
    co_return BaseResponse<Order>{.data = order, .isSuccess = true};
  };
  actions.discounts = std::make_shared<RecordingDiscountInteractor>();
  actions.applyItemDiscountQty = [&](ApplyItemDiscountQtyRequest r, Completion done) {
    applied.push_back(r);
    done(std::nullopt);
  };
  auto shown = zelmora_test::start(ApplyItemDiscountBottomSheet::show(
      page, given, u"order-1"_s, u"m1"_s, actions, {u"shop-1"_s, Currency::usd, &now}));
  auto* sheet = frame()->findChild<ApplyItemDiscountBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  // Both conditions are needed: the new limit shows that the loaded line has arrived, and the
  // loading flag that the sheet accepts input again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->maxQty() == 3 && !sheet->isLoading(); }, 2000));
  EXPECT_EQ(sheet->quantity().text(), u"3"_s);
  EXPECT_EQ(sheet->fields().newPrice().text(), u"8.50"_s);
  EXPECT_EQ(sheet->fields().discount().text(), u"1.5"_s);
  ASSERT_TRUE(find<QWidget>(u"deleteButton"_s)->isVisible());

  // An amount above the unit price is refused before anything is asked.
  tap(find<DiscountOutlinedField>(u"discount"_s)->input());
  tapNamed(u"toggleAmount"_s);
  EXPECT_EQ(sheet->fields().discount().text(), QString());
  // Ten dollars and one cent against a unit price of 1000 cents. The new price stops at 0 and does
  // not go negative, and confirming is refused.
  keys(u"1001"_s);
  EXPECT_EQ(sheet->fields().newPrice().text(), u"0"_s);
  tapNamed(u"confirmButton"_s);
  EXPECT_EQ(toastTexts(), QStringList{u"Discount value invalid!"_s});

  // One above the loaded quantity of 3. The earlier toast is still on screen because the toast
  // clock stands still, hence the check for "contains" and not for the whole list.
  sheet->quantity().setText(u"4"_s);
  tapNamed(u"deleteButton"_s);
  EXPECT_TRUE(toastTexts().contains(u"Quantity 1 - 3"_s));
  sheet->quantity().setText(u"2"_s);
  tapNamed(u"deleteButton"_s);
  // The confirmation popup lies above the sheet now.
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == 3; }, 2000));
  // The sheet below has a confirmButton of its own, so the search starts at the widget of the top
  // route.
  auto* confirm = root->top()->widget()->findChild<ButtonContainer*>(u"confirmButton"_s);
  tap(confirm);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  EXPECT_TRUE(shown->get());
  // Only the confirmed removal arrives. The refused amount and the refused quantity of 4 left no
  // entry; a removal is recognised by its null discountId.
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].toJson().dump(),
            R"({"orderId":"order-1","orderItemId":"line-1","discountId":null,"discountQty":2,)"
            R"("reason":"","approvedById":"m1"})");
}

// Coupons that carry a customer phone form one group and the rest another. An applied coupon
// already on offer stays in its place; one that is not is put first in the group its phone
// decides.
TEST(CouponListTest, AppliedCouponIsFoundOrPutFirst) {
  // A null id or code leaves that field unset, so a case can check matching by code alone or by id
  // alone.
  const auto coupon = [](const char* id, const char* code, std::optional<QString> phone = {}) {
    Coupon c;
    if (id) c.id = QString::fromLatin1(id);
    if (code) c.couponCode = QString::fromLatin1(code);
    c.customerPhone = phone;
    return c;
  };
  const std::vector<Coupon> offered{coupon("1", "A"), coupon("2", "B", u"0901"_s),
                                    coupon("3", "C")};
  struct Case {
    const char* name;
    std::optional<Coupon> applied;
    std::vector<QString> customer, others;  // codes
    QString selected;
  } cases[] = {
      {"none applied", std::nullopt, {u"B"_s}, {u"A"_s, u"C"_s}, {}},
      {"typed by hand", coupon(nullptr, "Z"), {u"B"_s}, {u"Z"_s, u"A"_s, u"C"_s}, u"Z"_s},
      {"listed, found by code", coupon(nullptr, "C"), {u"B"_s}, {u"A"_s, u"C"_s}, u"C"_s},
      {"listed, found by id", coupon("1", nullptr), {u"B"_s}, {u"A"_s, u"C"_s}, u"A"_s},
      {"customer's own",
       coupon(nullptr, "Y", u"0902"_s),
       {u"Y"_s, u"B"_s},
       {u"A"_s, u"C"_s},
       u"Y"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto groups = groupCoupons(c.applied, offered);
    const auto codes = [](const std::vector<Coupon>& list) {
      std::vector<QString> out;
      for (const auto& e : list) out.push_back(e.couponCode.value_or(QString()));
      return out;
    };
    EXPECT_EQ(codes(groups.customer), c.customer);
    EXPECT_EQ(codes(groups.others), c.others);
    // The codes of all matches are joined, so a second coupon wrongly taken for the applied one
    // makes the text longer and fails the comparison.
    QString selected;
    for (const auto& list : {groups.customer, groups.others})
      for (const auto& e : list)
        if (isAppliedCoupon(c.applied, e)) selected += e.couponCode.value_or(QString());
    EXPECT_EQ(selected, c.selected);
  }
  // When name and code are the same the code would only repeat the title, so there is no code
  // line. With a different name it appears.
  Coupon same = coupon("1", "SAME");
  same.name = u"SAME"_s;
  EXPECT_EQ(couponTitle(same), u"SAME"_s);
  EXPECT_FALSE((couponCodeLine(same)).has_value());
  same.name = u"Welcome"_s;
  EXPECT_EQ(couponCodeLine(same), u"SAME"_s);
}

// The hand-typed coupon is not among the offered ones, so after loading it gets the first row,
// marked as selected, and the offered one follows.
TEST_F(OrderSheetsTest, CouponSheetReportsTrimmedCodesAndRowTaps) {
  Coupon applied;
  applied.couponCode = u"HAND"_s;
  Coupon offered;
  offered.id = u"c1"_s;
  offered.couponCode = u"TEN"_s;
  QStringList calls;
  CouponBottomSheet sheet(
      applied, {offered}, true,
      {[&](const QString& code) { calls << u"apply "_s + code; }, [&] { calls << u"remove"_s; },
       [&](const Coupon& c) { calls << u"select "_s + *c.couponCode; }});
  sheet.resize(600, 500);
  sheet.show();
  EXPECT_TRUE(sheet.rows().empty()) << "loading shows only the indicator";
  sheet.setData(applied, {offered}, false);
  const auto rows = sheet.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->objectName(), u"selectedCouponRow"_s);
  auto* remove = rows[0]->findChild<QWidget*>(u"removeCoupon"_s);
  ASSERT_NE(remove, nullptr);
  // A test click goes straight to the widget it is given. Taking the child at the centre hits what
  // a real pointer would touch there, so a child covering the mark cannot hide a fault.
  tap(remove->childAt(remove->rect().center()));
  tap(rows[1]->findChild<QWidget*>(u"selectCoupon"_s));
  // Only blanks: nothing is left after trimming, so no apply call may appear in the list.
  sheet.codeField()->controller().setText(u"   "_s);
  tap(sheet.findChild<QWidget*>(u"applyCode"_s));
  sheet.codeField()->controller().setText(u"  SUMMER  "_s);
  tap(sheet.findChild<QWidget*>(u"applyCode"_s));
  EXPECT_EQ(calls, (QStringList{u"remove"_s, u"select TEN"_s, u"apply SUMMER"_s}));
  EXPECT_EQ(sheet.codeField()->controller().text(), u"  SUMMER  "_s) << "the field keeps it";
}

// Leading units that are zero are dropped, those in between are kept: 7207 s is 2 h, 0 min, 7 s
// and reads 02h:00m:07s. The styles differ only in suffixes: on each part, on the seconds alone,
// or none.
TEST(ElapsedTimeTest, PartsAndSuffixesOfEachDisplay) {
  struct Case {
    std::int64_t seconds;
    const char *countUp, *priority, *hoursWorked;
  } cases[] = {
      {7, "07s", "07s", "07"},
      {45, "45s", "45s", "45"},
      {303, "05m:03s", "05:03s", "05:03"},
      {7207, "02h:00m:07s", "02:00:07s", "02:00:07"},
      {93600, "01d:02h:00m:00s", "01:02:00:00s", "01:02:00:00"},
      {12 * 86400, "12d:00h:00m:00s", "12:00:00:00s", "12:00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const auto parts = elapsedParts(std::chrono::seconds(c.seconds));
    EXPECT_EQ(elapsedText(parts, TimeItemStyle::countUp), QString::fromLatin1(c.countUp));
    EXPECT_EQ(elapsedText(parts, TimeItemStyle::priorityTimer), QString::fromLatin1(c.priority));
    EXPECT_EQ(elapsedText(parts, TimeItemStyle::hoursWorked), QString::fromLatin1(c.hoursWorked));
  }
}

// The display takes the distance to its start time once and then adds a second per tick. The sign
// is dropped, so a start time an hour ahead also counts upwards, from 3600.
TEST(ElapsedTimeTest, CountsUpOneSecondPerTickOnVirtualTime) {
  ScopedFixedClock now(1'765'800'000'000'000);
  auto timers = std::make_shared<zelmora_test::ManualTimerScheduler>();
  const auto at = [](std::int64_t offsetSeconds) {
    return DateTime::fromMicrosecondsSinceEpoch(1'765'800'000'000'000 + offsetSeconds * 1'000'000,
                                                true);
  };
  CountUpTime past(at(-59), timers);
  CountUpTime future(at(3600), timers);
  EXPECT_EQ(past.shownText(), u"..."_s);
  EXPECT_EQ(future.shownText(), u"..."_s);
  now->advance(5'000'000);  // the clock is read only once
  timers->advance(1s);
  // 59 s at the start plus one tick is 60, so the minute appears. Had the clock been read again,
  // the five seconds added above would show too.
  EXPECT_EQ(past.shownText(), u"01m:00s"_s);
  EXPECT_EQ(future.shownText(), u"01h:00m:01s"_s);
  timers->advance(60s);
  EXPECT_EQ(past.shownText(), u"02m:00s"_s);
  { CountUpTime gone(at(0), timers); }
  // One timer each for the two displays still alive.
  EXPECT_EQ(timers->pending(), 2u) << "a removed display leaves no timer";
}

// Each step types into one box and checks three things: whether the focus moves, whether the input
// is flagged, and which time is held. Refused input leaves the last valid time in place but blocks
// confirming.
TEST(TimePickerStateTest, TypingRules) {
  struct Step {
    bool hour;  // else the minute box
    QString text;
    bool submit;
    bool moves;  // focus moves on (hour) or drops (minute)
    bool invalid;
    QTime selected;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::optional<QTime> confirmed;
  } cases[] = {
      {"1 then 18 moves on",
       {{true, u"1"_s, false, false, false, QTime(1, 30)},
        {true, u"18"_s, false, true, false, QTime(18, 30)}},
       QTime(18, 30)},
      {"25 is refused", {{true, u"25"_s, false, false, true, QTime(9, 30)}}, std::nullopt},
      {"a valid minute clears the flag",
       {{true, u"25"_s, false, false, true, QTime(9, 30)},
        {false, u"07"_s, true, true, false, QTime(9, 7)}},
       QTime(9, 7)},
      {"emptied minute", {{false, u""_s, false, false, true, QTime(9, 30)}}, std::nullopt},
      {"submitted hour moves at once",
       {{true, u"7"_s, true, true, false, QTime(7, 30)}},
       QTime(7, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TimePickerState state(QTime(9, 30));
    for (const auto& s : c.steps) {
      const bool moves =
          s.hour ? state.hourChanged(s.text, s.submit) : state.minuteChanged(s.text, s.submit);
      EXPECT_EQ(moves, s.moves);
      EXPECT_EQ(state.invalid(), s.invalid);
      EXPECT_EQ(state.selected(), s.selected);
    }
    EXPECT_EQ(state.confirm(), c.confirmed);
  }
}

// While the hour is invalid, confirming leaves the picker open. After a correction the typed hour
// joins the minute that was prefilled.
TEST_F(OrderSheetsTest, TimePickerConfirmsTheTypedTimeAndCancelGivesNone) {
  auto picked = zelmora_test::start(showInputTimePicker(page, QTime(9, 5), {}, u"Start"_s));
  auto* picker = find<InputTimePicker>(u"inputTimePicker"_s);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->hourBox()->text(), u"09"_s);
  EXPECT_EQ(picker->minuteBox()->text(), u"05"_s);
  picker->hourBox()->clear();
  picker->hourBox()->setFocus();
  QTest::keyClicks(picker->hourBox(), u"25"_s);
  EXPECT_TRUE(find<QWidget>(u"timeInvalid"_s)->isVisible());
  tapNamed(u"confirm"_s);
  EXPECT_FALSE(picked->done);
  picker->hourBox()->clear();
  QTest::keyClicks(picker->hourBox(), u"18"_s);
  // focusWidget names the child that would hold the focus within the picker, so this check does
  // not need an active window.
  EXPECT_EQ(picker->focusWidget(), picker->minuteBox());
  tapNamed(u"confirm"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picked->done; }, 2000));
  EXPECT_EQ(picked->get(), QTime(18, 5));

  auto cancelled = zelmora_test::start(showInputTimePicker(page, QTime(9, 5), {}, u"End"_s));
  tapNamed(u"cancel"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled->done; }, 2000));
  // No value tells a cancelled picker apart from one confirmed with the time it was opened with.
  EXPECT_FALSE((cancelled->get()).has_value());
}

}  // namespace
}  // namespace zelmora
