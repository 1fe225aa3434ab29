// Gift cards and the buyer of a gift-card sale at payment, end to end: the payment page on
// "/payment" over the client's own pipeline (HTTP client, APIs, repositories, the payment
// holder) against the sample shop program on loopback, walked as a cashier does.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <memory>

#include "app/basekit/masked_text_controller.h"
#include "app/basekit/text_controller.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/remote/customer_api.h"
#include "app/data/datasources/remote/gift_card_api.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/repositories/customer_repository_impl.h"
#include "app/data/repositories/gift_card_repository_impl.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/gc_payment_info_widget.h"
#include "app/presentation/features/payment/widgets/gift_card_sheets.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/sample_shop_process.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/task_runner.h"

namespace {

using namespace zelmora;

// Walks the payment page against a sample shop process, with real HTTP requests underneath and
// taps and keystrokes on top. The fixture signs in first, building the repositories over one
// client and a window to open pages in, and then opens the payment page for an order the shop
// already holds. A test drives the widgets, reads the payment bloc for what the page has worked
// out, and asks the shop again once the page has closed. The interactor is shared by the page and
// the test's own queries, so both speak to the same shop session. Analytics events are dropped, so
// nothing here depends on them.
class NoAnalytics final : public AnalyticsService {
 public:
  void logEvent(const AnalyticsEvent&) override {}
  std::shared_ptr<AnalyticsRouteObserver> observer(const QString&) override { return nullptr; }
};

// A manager signed in to one of the sample shops, the client's payment services over that
// session, and a window with "/home" below where "/payment" opens.
class GiftCardPaymentWalk : public testing::Test {
 protected:
  // Has to run before open(), which uses the interactor, the setting cubit and the window made
  // here. The currency goes into the utils first, before any page is built.
  void signInTo(const char* shopId, Currency currency) {
    utils.currency_ = currency;
    baseUrl = shop.waitReady();
    ASSERT_FALSE(baseUrl.isEmpty()) << "the sample shop did not start";
    std::shared_ptr<DataManagerTokenStorage> tokens;
    auto client = zelmora_test::clientOfSampleShop(baseUrl, store.data, &tokens);
    user = zelmora_test::userOfSampleShop(client, store.data, tokens);
    // Starts out as an error, so a login whose callback is not called fails the check below
    // instead of passing as a success.
    std::optional<QString> error = QStringLiteral("no answer");
    zelmora_test::runTask(user->login(QStringLiteral("ZELCAFE"), QStringLiteral("0901000001"),
                                      QStringLiteral("111111"),
                                      [&](std::optional<QString> e) { error = e; }));
    ASSERT_EQ(error, std::nullopt);
    for (const Shop& s : *user->state().shops)
      if (s.shopId == QString::fromLatin1(shopId)) zelmora_test::runTask(user->selectShop(s));
    ASSERT_TRUE(user->state().user);

    // The repositories share the client that logged in, so their requests belong to the same
    // session and the shop selected above.
    PaymentInteractorDeps deps;
    deps.payments = std::make_shared<PaymentRepositoryImpl>(
        std::make_shared<PaymentApiImpl>(client), store.data);
    deps.auth = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthApiImpl>(client),
                                                     store.data, tokens);
    deps.orders =
        std::make_shared<OrderRepositoryImpl>(std::make_shared<OrderApiImpl>(client), nullptr);
    deps.data = store.data;
    deps.giftCards =
        std::make_shared<GiftCardRepositoryImpl>(std::make_shared<GiftCardApiImpl>(client));
    deps.customers =
        std::make_shared<CustomerRepositoryImplV1>(std::make_shared<CustomerApiV1Impl>(client));
    interactor = std::make_shared<PaymentInteractorImpl>(deps);

    // Cash is the one method in the settings, so whatever a gift card leaves open is paid in cash.
    PaymentMethodModel cash;
    cash.type = PaymentMethodTypeEnum::cash;
    cash.isActive = true;
    cash.name = QStringLiteral("Cash");
    PaymentSetting payment;
    payment.methods = {cash};
    setting = std::make_shared<SettingCubit>(
        SettingCubitDeps{}, SettingState{.currency = currency, .paymentSetting = payment});
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    // A plain page at the bottom of the stack, so that the payment page has something to close
    // back to.
    root->open(std::make_unique<Route>(RouteSettings{RouteName::home}, [] { return new QWidget; }));
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root));
    // Qt gives keyboard focus to widgets of the active window, and the buyer tests move the focus
    // between fields.
    root->activateWindow();
  }
  void TearDown() override {
    // The widgets go before the fixture's members do, while the blocs they were given still exist.
    // Sign-in may have stopped early: deleting a null root does nothing, and the cubit is checked
    // for the same reason.
    delete root;
    if (setting) setting->close();
  }

  // Opens "/payment" for the shop's order and waits until it is loaded.
  void open(const char* orderId, bool giftCardSale = false) {
    // Both blocs are new for the opened page, but share the interactor and, through the split bloc
    // and the page, the setting cubit.
    bloc = std::make_shared<PaymentBloc>(std::make_shared<NoAnalytics>(), interactor);
    split =
        std::make_shared<SplitPaymentBloc>(interactor, std::make_shared<NoAnalytics>(), setting);
    PaymentScreenDeps deps;
    deps.payment = bloc;
    deps.split = split;
    deps.setting = setting;
    // Printing and the cash drawer do nothing, so a finished payment needs no device.
    deps.print = [](StartPrintCustomerReceiptEvent) {};
    deps.openDrawer = [] {};
    const QString id = QString::fromLatin1(orderId);
    // The push completes when the page closes, so its outcome is kept rather than awaited here;
    // closedWith() reads it later. The builder captures its values by copy because it must not
    // depend on this call's locals.
    result = zelmora_test::start(root->push<bool>(
        std::make_unique<Route>(RouteSettings{RouteName::payment, PaymentArgs{id, giftCardSale}},
                                [this, id, giftCardSale, deps] {
                                  screen = new PaymentScreen(id, giftCardSale, deps);
                                  return screen;
                                })));
    // Loading alone is not enough: the tests go on to enter cash, so a payment method must be
    // chosen as well.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc->state().status == PaymentStatus::loadSuccess && bloc->state().method; },
        10000));
  }
  // A tap as a person makes it: after the throttle window of the one before.
  void tap(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->isVisible(); }, 3000))
        << widget->objectName().toStdString();
    // The throttle clock is moved by hand, so a second tap soon after the first is not swallowed
    // and no real second is spent waiting.
    throttle.clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  // Looks for the first widget of the type anywhere under the window, for up to ten seconds. Gives
  // null on a timeout, so callers assert the result.
  template <class W>
  W* waitFor() {
    W* found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = root->findChild<W*>()) != nullptr; }, 10000);
    return found;
  }
  // Asks the shop for the card, not the page, so a balance read after a payment is the stored one.
  // Empty when the lookup brings no data.
  std::optional<GiftCardCode> card(const char* code) {
    return zelmora_test::runTask(interactor->getGiftCardCode(QString::fromLatin1(code))).data;
  }
  // Dereferences the answer directly, so it is meant for orders known to exist in the sample shop.
  Order shopOrder(const char* id) {
    return *zelmora_test::runTask(interactor->getOrder(QString::fromLatin1(id))).data;
  }
  // Waits for the page to close; its result.
  std::optional<bool> closedWith() {
    // A page still open after ten seconds records a failure and gives nullopt, which also differs
    // from the true the tests expect.
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->done; }, 10000));
    return result->done ? result->get() : std::nullopt;
  }
  ButtonContainer* confirm() const { return screen->summary()->confirmButton(); }

  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  // Members are destroyed in reverse order, so the user, interactor and blocs declared below are
  // released before the shop process and the data store.
  zelmora_test::SampleShopProcess shop;
  zelmora_test::TempDataManager store;
  QString baseUrl;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<PaymentInteractor> interactor;
  std::shared_ptr<SettingCubit> setting;
  std::shared_ptr<PaymentBloc> bloc;
  std::shared_ptr<SplitPaymentBloc> split;
  Navigator* root = nullptr;
  // Set by the route's builder, so it is usable only after open().
  PaymentScreen* screen = nullptr;
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> result;
};

// Amounts in the state and the shop are hundredths of a dong: 50.000 đ due is 5000000, the card
// takes 2000000 and cash the remaining 3000000.
TEST_F(GiftCardPaymentWalk, InTheDongShopACardPaysPartAndCashTheRest) {
  signInTo("shop-hcm", Currency::vnd);
  ASSERT_EQ(card("HCMGIFT100")->remainingBalance, 10000000);
  open("hcm-order-togo");  // 50.000 đ due

  tap(screen->actions()->actionList()->row(QStringLiteral("giftCard")));
  GCBottomSheet* sheet = waitFor<GCBottomSheet>();
  ASSERT_NE(sheet, nullptr);
  // A mistyped code first: nothing of it is sold.
  sheet->codeField()->controller().setText(QStringLiteral("HCMGIFT1"));
  tap(sheet->addButton());
  // The lookup has to finish first; otherwise the missing edit sheet would prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->loaderVisible(); }, 10000));
  EXPECT_EQ(root->findChild<GCEditBottomSheet*>(), nullptr);

  sheet->codeField()->controller().setText(QStringLiteral("HCMGIFT100"));
  tap(sheet->addButton());
  GCEditBottomSheet* edit = waitFor<GCEditBottomSheet>();
  ASSERT_NE(edit, nullptr);
  // The card holds 100.000 đ but only 50.000 đ is due, so the smaller amount is offered.
  EXPECT_EQ(edit->controller()->text(), QStringLiteral("50.000")) << "the whole amount due";
  edit->controller()->setText(QStringLiteral("20.000"));
  tap(edit->applyButton());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return root->findChild<GCEditBottomSheet*>() == nullptr; }, 5000));
  ASSERT_EQ(sheet->items().size(), 1u);
  // The field is emptied once the card is applied, ready for another code.
  EXPECT_EQ(sheet->codeField()->controller().text(), QString());
  EXPECT_EQ(bloc->state().giftCardAmount(), 2000000);
  EXPECT_EQ(bloc->state().total(), 3000000) << "cash pays the rest";
  // Escape closes the sheet, which uncovers the confirm button for the tap below.
  QTest::keyClick(sheet->codeField()->editor(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->findChild<GCBottomSheet*>() == nullptr; }, 5000));

  // Cash is entered in whole dong, not hundredths: 30000 here covers the 3000000 left in the
  // state.
  bloc->add(SetCashAdvance{30000});
  ASSERT_FALSE(confirm()->options().disabled);
  tap(confirm());
  EXPECT_EQ(closedWith(), std::optional<bool>(true));
  // 10000000 less the 2000000 applied; the card is charged what was typed, not the amount first
  // offered.
  EXPECT_EQ(card("HCMGIFT100")->remainingBalance, 8000000);
  const Order paid = shopOrder("hcm-order-togo");
  EXPECT_EQ(paid.unpaidAmount(), 0);
  // One transaction for each way of paying, the cash listed ahead of the gift card.
  ASSERT_EQ(paid.orderTransactions.size(), 2u);
  EXPECT_EQ(paid.orderTransactions[0].paymentMethod, PaymentMethodTypeEnum::cash);
  EXPECT_EQ(paid.orderTransactions[0].amount, 3000000);
  EXPECT_EQ(paid.orderTransactions[1].paymentMethod, PaymentMethodTypeEnum::gift_card);
}

TEST_F(GiftCardPaymentWalk, AGiftCardSaleIsPaidOnceItsBuyerIsNamed) {
  signInTo("shop-sf", Currency::usd);
  open("sf-order-giftcard", true);  // $50.00 of gift cards
  GCPaymentInfoWidget* buyer = screen->actions()->buyer();
  ASSERT_NE(buyer, nullptr);
  EXPECT_FALSE(screen->actions()->actionList()->isVisible());
  // The cash already covers the $50.00, so the missing buyer is what keeps the button disabled in
  // the checks that follow.
  bloc->add(SetCashAdvance{50});
  EXPECT_TRUE(confirm()->options().disabled) << "no buyer yet";

  QTest::keyClicks(buyer->nameField()->input(), QStringLiteral("Sam Walker"));
  EXPECT_TRUE(confirm()->options().disabled) << "a name alone is not enough";
  buyer->emailField()->input()->setFocus();
  QTest::keyClicks(buyer->emailField()->input(), QStringLiteral("sam.walker@"));
  EXPECT_TRUE(confirm()->options().disabled) << "nor half an e-mail";
  // Typed onto the half already there, which completes the address; the button is enabled without
  // leaving the field.
  QTest::keyClicks(buyer->emailField()->input(), QStringLiteral("example.test"));
  ASSERT_FALSE(confirm()->options().disabled);
  tap(confirm());
  EXPECT_EQ(closedWith(), std::optional<bool>(true));
  EXPECT_EQ(shopOrder("sf-order-giftcard").unpaidAmount(), 0);
}

TEST_F(GiftCardPaymentWalk, ACustomerFoundByCodeBuysTheGiftCards) {
  signInTo("shop-hcm", Currency::vnd);
  open("hcm-order-giftcard", true);  // 200.000 đ of gift cards
  GCPaymentInfoWidget* buyer = screen->actions()->buyer();
  ASSERT_NE(buyer, nullptr);
  // 200.000 đ in whole dong, the full price, so again only the buyer is outstanding.
  bloc->add(SetCashAdvance{200000});
  EXPECT_TRUE(confirm()->options().disabled);

  buyer->search()->field()->editor()->setFocus();
  QTest::keyClicks(buyer->search()->field()->editor(), QStringLiteral("KH0002"));
  // Typing the code is enough to start the search. The tile may not exist until the answer
  // arrives, hence the null check before its visibility.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return buyer->search()->customerTile() && buyer->search()->customerTile()->isVisible();
      },
      10000));
  tap(buyer->search()->customerTile());
  ASSERT_NE(buyer->codeBand(), nullptr);
  // Choosing the customer fills both fields from the shop's record, and that satisfies the confirm
  // button with nothing typed into them.
  EXPECT_EQ(buyer->nameField()->state().value(), QStringLiteral("Trần Bảo"));
  EXPECT_EQ(buyer->emailField()->state().value(), QStringLiteral("bao.tran@example.com"));
  ASSERT_FALSE(confirm()->options().disabled);
  tap(confirm());
  EXPECT_EQ(closedWith(), std::optional<bool>(true));
  EXPECT_EQ(shopOrder("hcm-order-giftcard").unpaidAmount(), 0);
}

}  // namespace
