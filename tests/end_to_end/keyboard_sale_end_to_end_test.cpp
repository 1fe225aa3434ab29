// A sale by the keyboard alone, in a program of its own against a sample shop of its own, once
// in each sample shop: sign in, choose the shop, open the shift with typed cash, find a drink by
// its name, size and top it on its sheet, discount the line with the manager's PIN, seat a
// table, place; where the shop pays at once, Escape on the method dialog, Cash from the
// screen's list, the cash typed, Return, and the bill printed; where dine-in is paid later, the
// placed order is paid the same way from the order history, its kitchen ticket printed when it
// was placed and not again at payment. A third walk in the dollar shop pays by card on the sample
// terminal, Return on the confirm button starting the charge. Every key goes to the focused
// control, and at every stop the focus shows (an input's border or the focus frame).

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <functional>

#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/features/pos_order/screens/pos_order_screen.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_management_widget.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/escpos_printout.h"

namespace keyboard_sale_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

struct ShopCase {
  QString name;
  QString shift;        // what the keypad's typed digits read as
  QString prefix;       // of the shop's catalogue ids
  bool paysAtOnce;      // a placed order goes to payment
  bool byCard = false;  // on the shop's terminal, else in cash
};

class KeyboardSaleEndToEndTest : public ::testing::TestWithParam<int> {};

// The walk's keys, each to the focused control, a second after the one before.
class Keys {
 public:
  explicit Keys(zelmora_test::ScopedThrottleClock& throttle) : throttle_(throttle) {}

  static QString describe(QWidget* w) {
    if (!w) return u"(none)"_s;
    QString name =
        QString::fromLatin1(w->metaObject()->className()) + u" '"_s + w->objectName() + u'\'';
    if (w->parentWidget()) name += u" in '"_s + w->parentWidget()->objectName() + u'\'';
    return name;
  }
  // The focus is somewhere a person sees it, once a sheet sliding in has come to rest.
  static ::testing::AssertionResult focusShows() {
    // What is queued (a screen's first focus) lands first: the control named is the focused one.
    (void)QTest::qWaitFor([] { return bool(shownNow()); }, 2000);
    return shownNow();
  }
  static ::testing::AssertionResult shownNow() {
    QApplication::processEvents();
    QWidget* now = zelmora::focusedControl();
    if (!now) return ::testing::AssertionFailure() << "nothing has the focus";
    if (!now->isVisible())
      return ::testing::AssertionFailure() << describe(now).toStdString() << " is not on show";
    if (qobject_cast<QLineEdit*>(now)) {
      if (!now->visibleRegion().isEmpty()) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << describe(now).toStdString() << " is not on show";
    }
    // The frame lies over the control's own face (which may fill the control), so the frame's
    // unobscured part is what a person sees.
    QWidget* frame = zelmora::currentFocusFrame();
    if (frame && frame->isVisible() && frame->parentWidget() == now &&
        !frame->visibleRegion().isEmpty())
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no focus frame on " << describe(now).toStdString() << " (the frame: "
           << (frame ? describe(frame->parentWidget()).toStdString() : std::string("none"))
           << (frame && frame->isVisible() ? ", shown" : ", hidden") << ")";
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    throttle_.clock->advance(std::chrono::seconds(1));
    QWidget* to = QApplication::focusWidget();
    if (to)
      QTest::keyClick(to, key, modifiers);
    else
      QTest::keyClick(QApplication::activeWindow(), key, modifiers);
    QApplication::processEvents();
  }
  void type(const QString& text) {
    for (const QChar c : text) {
      QWidget* to = QApplication::focusWidget();
      ASSERT_NE(to, nullptr);
      // A letter no key of a US keyboard makes comes as the text of a key event, as a layout
      // or input method gives it.
      if (c.unicode() > 0x7f)
        QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
      else
        QTest::keyClicks(to, QString(c));
    }
    QApplication::processEvents();
  }
  // Tab until `found` holds for the focused control, each stop showing its focus; false after
  // `most` stops.
  ::testing::AssertionResult tabTo(const std::function<bool(QWidget*)>& found, int most = 60) {
    QStringList walked;
    for (int i = 0; i <= most; ++i) {
      QWidget* now = zelmora::focusedControl();
      if (now && found(now)) return ::testing::AssertionSuccess();
      if (now) {
        auto shows = focusShows();
        if (!shows) return shows << " after " << walked.join(u", "_s).toStdString();
      }
      walked << describe(now);
      press(Qt::Key_Tab);
    }
    return ::testing::AssertionFailure()
           << "not reached by Tab: " << walked.join(u", "_s).toStdString();
  }
  ::testing::AssertionResult tabTo(const QWidget* target, int most = 60) {
    if (!target) return ::testing::AssertionFailure() << "no such control";
    return tabTo([target](QWidget* w) { return w == target; }, most);
  }

 private:
  zelmora_test::ScopedThrottleClock& throttle_;
};

const ShopCase kShops[] = {{u"Zel Café Mission Street"_s, u"50.00"_s, u"sf"_s, true},
                           {u"Zel Café Nguyễn Huệ"_s, u"5.000"_s, u"hcm"_s, false},
                           {u"Zel Café Mission Street"_s, u"50.00"_s, u"sf"_s, true, true}};

// The shown control of that name, once it shows; null when none did.
QWidget* shown(const QString& name, int ms = 10000) {
  QWidget* w = nullptr;
  (void)QTest::qWaitFor([&] { return (w = zelmora_e2e::shownWidget(name)) != nullptr; }, ms);
  return w;
}

bool named(QWidget* w, const QString& name) {
  return w && w->objectName() == name;
}

// The dong shop's placed dine-in order paid from the order history by keys: the history from
// the header, the newest order by Tab and Return, Pay, Cash from the screen's list, the cash
// typed and Return. The kitchen printed the order when it was placed, and prints nothing more.
void payPlacedOrderByKeys(ProgramWindow& program, Keys& keys, zelmora_test::FakePrinter& bill,
                          zelmora_test::FakePrinter& kitchen, const QString& drink) {
  using namespace zelmora;
  auto* header = program.window().findChild<HomeProductHeader*>();
  ASSERT_TRUE(header);
  ASSERT_TRUE(keys.tabTo(header->posOrdersItem()->tapArea()));
  keys.press(Qt::Key_Return);
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrder, 10000)) << program.topRoute().toStdString();
  auto* history = program.waitFor<PosOrderScreen>(10000);
  ASSERT_TRUE(history);
  EXPECT_TRUE(Keys::focusShows()) << "the history opens with the focus on show";
  PosOrderManagementWidget* list = history->list();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* model = list->model();
        return list->shown() == u"list"_s && model->rowCount() > 0;
      },
      15000))
      << shopLog();
  ASSERT_TRUE(keys.tabTo(list->view()));
  // The newest order leads the list: the one just placed, unpaid, with the drink on it.
  const QModelIndex current = list->view()->currentIndex();
  ASSERT_TRUE(current.isValid());
  const auto& row = list->model()->rowAt(current.row());
  ASSERT_TRUE(row.order);
  const QString orderId = row.order->id.value_or(QString());
  EXPECT_FALSE(row.order->isPaid());
  EXPECT_TRUE(transactionsOf("shop-hcm", orderId).empty());
  {
    const Json placed = managerGet("shop-hcm", u"/api/v1/kiosk/orders/"_s + orderId);
    EXPECT_NE(placed.dump().find(drink.toStdString()), std::string::npos)
        << "the order focused first is the one placed: " << placed.dump();
  }
  keys.press(Qt::Key_Return);
  PosOrderDetailWidget* page = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Navigator* nested = nestedNavigatorOf<PosOrderDetailView>();
        const Route* top = nested ? nested->top() : nullptr;
        page = top ? qobject_cast<PosOrderDetailWidget*>(top->widget()) : nullptr;
        return page && page->isVisible() && page->orderId() == orderId &&
               page->shown() == PosOrderDetailWidget::Shown::content;
      },
      20000))
      << "Return opens the focused order's detail";
  EXPECT_TRUE(Keys::focusShows()) << "the detail opens with the focus on show";
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return zelmora_test::readEscPos(kitchen.received()).cuts > 0; }, 60000))
      << "no kitchen ticket for the placed order: " << kitchen.received().size() << " bytes";
  const int placedCuts = zelmora_test::readEscPos(kitchen.received()).cuts;
  ASSERT_TRUE(keys.tabTo([](QWidget* w) {
    return named(w, u"payButton"_s) || (w && named(w->parentWidget(), u"payButton"_s));
  }));
  keys.press(Qt::Key_Return);

  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000)) << shopLog();
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  if (shown(u"paymentMethodDialog"_s, 3000)) {
    ASSERT_TRUE(Keys::focusShows()) << "the method dialog opens with the focus on show";
    keys.press(Qt::Key_Escape);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !zelmora_e2e::shownWidget(u"paymentMethodDialog"_s); }, 5000))
        << "Escape closes the method dialog";
  }
  ASSERT_TRUE(Keys::focusShows());
  PaymentMethodItemWidget* cash = shownMethodIn(payment, u"Tiền mặt"_s);
  ASSERT_TRUE(cash) << "the screen's method list";
  ASSERT_TRUE(keys.tabTo([&](QWidget* w) { return w == cash || cash->isAncestorOf(w); }));
  keys.press(Qt::Key_Return);
  PaymentInputWidget* input = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (input = payment->actions()->input()) && input->isVisible(); }, 5000))
      << "the cash entry once Cash is chosen";

  // 500.000 ₫ received, more than the order: paid with change.
  QLineEdit* received = input->receivedField()->input();
  ASSERT_TRUE(keys.tabTo(received));
  keys.press(Qt::Key_A, Qt::ControlModifier);
  keys.type(u"500000"_s);
  EXPECT_EQ(received->text(), u"500.000"_s);
  keys.press(Qt::Key_Return);
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrder, 20000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
  EXPECT_TRUE(Keys::focusShows()) << "the focus shows in the history after the payment";
  const Json paid = transactionsOf("shop-hcm", orderId);
  ASSERT_EQ(paid.size(), 1u) << paid.dump() << "\n" << shopLog();
  EXPECT_EQ(paid[0].value("status", std::string()), "succeeded") << paid.dump();
  EXPECT_EQ(paid[0].value("proceeds", 0.0), 50000000) << paid.dump();
  EXPECT_LT(paid[0].value("amount", 0.0), 50000000) << paid.dump();
  // The bill with the drawer opening for the cash; the kitchen has the order already.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return bill.received().contains(zelmora_test::kDrawerKick); }, 60000))
      << bill.received().size() << " bytes at the bill printer";
  EXPECT_EQ(zelmora_test::readEscPos(kitchen.received()).cuts, placedCuts)
      << "a second kitchen ticket at payment";
}

// Card from the screen's list by Tab and Return, the charge started by Return on the confirm
// button; the sample terminal approves and the sale is paid, its bill printed.
void payByCardOnTheTerminal(ProgramWindow& program, Keys& keys, zelmora::PaymentScreen* payment,
                            zelmora_test::FakePrinter& bill, const QString& orderId) {
  using namespace zelmora;
  auto terminals = ServiceLocator::instance().get<PaymentTerminalCubit>();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return terminals->state().selectedTerminalId.has_value(); }, 20000));
  PaymentMethodItemWidget* card = shownMethodIn(payment, u"Card"_s);
  ASSERT_TRUE(card) << "the screen's method list";
  ASSERT_TRUE(keys.tabTo([&](QWidget* w) { return w == card || card->isAncestorOf(w); }));
  keys.press(Qt::Key_Return);
  ButtonContainer* confirm = payment->summary()->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
  ASSERT_TRUE(keys.tabTo([&](QWidget* w) { return w == confirm || confirm->isAncestorOf(w); }));
  keys.press(Qt::Key_Return);
  // While the terminal waits on the card, the focus still shows (on what can cancel the wait).
  ASSERT_TRUE(QTest::qWaitFor([&] { return payment->resultWatch() != nullptr; }, 10000));
  EXPECT_TRUE(Keys::shownNow()) << "while the terminal waits";
  ASSERT_TRUE(program.waitForRoute(u"/home"_s, 30000)) << program.topRoute().toStdString() << "\n"
                                                       << shopLog();
  EXPECT_TRUE(Keys::focusShows()) << "the focus shows on the sale screen after the payment";
  const Json paid = transactionsOf("shop-sf", orderId);
  ASSERT_EQ(paid.size(), 1u) << paid.dump() << "\n" << shopLog();
  EXPECT_EQ(paid[0].value("status", std::string()), "succeeded") << paid.dump();
  // The bill, and no drawer opened for a card.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return zelmora_test::readEscPos(bill.received()).cuts > 0; }, 60000))
      << bill.received().size() << " bytes at the bill printer";
  EXPECT_FALSE(bill.received().contains(zelmora_test::kDrawerKick));
}

TEST_P(KeyboardSaleEndToEndTest, SellsByKeysAloneFromSignInToPayment) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the keyboard walk";
  const std::string step = "WalkStep/" + std::to_string(GetParam());
  walkInSteps("Shops/KeyboardSaleEndToEndTest", step.c_str(), {"walk"});
}

TEST_P(KeyboardSaleEndToEndTest, WalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the keyboard walk";
  using namespace zelmora;
  const ShopCase& shop = kShops[GetParam()];
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  installFocusFrame(*qApp);
  zelmora_test::ScopedThrottleClock throttle;
  Keys keys(throttle);

  // Sign-in: brand, phone and PIN typed, Return.
  FormLoginWidget* form = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (form = program.window().findChild<FormLoginWidget*>()) && form->isVisible(); },
      20000));
  program.window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(program.window().windowHandle()));
  ASSERT_TRUE(keys.tabTo(form->brandInput()));
  keys.type(u"ZELCAFE"_s);
  ASSERT_TRUE(keys.tabTo(form->phoneInput()));
  keys.type(u"0901000002"_s);
  ASSERT_TRUE(keys.tabTo(form->pinInput()));
  keys.type(u"222222"_s);
  keys.press(Qt::Key_Return);

  // The shop, by Tab and Return.
  QWidget* shopRow = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* item : program.window().findChildren<ShopItemWidget*>()) {
          auto* name = item->findChild<ThemedLabel*>(u"shopName"_s);
          if (name && name->text() == shop.name && item->isVisible())
            shopRow = item->findChild<QWidget*>(u"shopTap"_s);
        }
        return shopRow != nullptr;
      },
      20000))
      << shopLog();
  ASSERT_TRUE(keys.tabTo(shopRow));
  keys.press(Qt::Key_Return);

  // The starting cash typed on the keyboard, Return.
  StartNewShiftInputWidget* entry = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        entry = program.window().findChild<StartNewShiftInputWidget*>();
        return entry && entry->isVisible();
      },
      20000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
  EXPECT_TRUE(Keys::focusShows()) << "the shift entry opens with the focus on show";
  keys.type(u"5000"_s);
  EXPECT_EQ(entry->amountInput()->text(), shop.shift);
  keys.press(Qt::Key_Return);
  ASSERT_TRUE(program.waitForRoute(u"/home"_s, 20000)) << shopLog();

  auto* screen = program.waitFor<HomeScreen>(10000);
  ASSERT_TRUE(screen);
  // The sample profile's stations on test printers, for the bill.
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(bill, kitchen);
  if (HasFatalFailure()) return;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  const auto lines = [&] { return *cart->activeCart().items; };
  const QString drink = shop.prefix + u"-p017"_s;

  // The drink found by its name, opened from the grid by Return.
  ASSERT_TRUE(keys.tabTo([](QWidget* w) { return named(w, u"productSearchInput"_s); }));
  keys.type(u"đường đen"_s);
  auto* list = screen->findChild<ProductListWidget*>(u"productList"_s);
  ASSERT_TRUE(list);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return list->rowOf(drink) == std::optional<int>(0) &&
               !list->rowOf(shop.prefix + u"-p018"_s);
      },
      10000))
      << "the search keeps the drink alone at the front";
  ASSERT_TRUE(keys.tabTo([](QWidget* w) { return named(w, u"productGrid"_s); }));
  keys.press(Qt::Key_Return);
  QWidget* sheet = shown(u"productDetailLoaded"_s);
  ASSERT_TRUE(sheet) << shopLog();
  // The sheet slides in while the product loads; its controls come after.
  EXPECT_TRUE(Keys::focusShows());

  // Size M, half sugar, less ice and one topping, each by Tab and Space; added by Return.
  for (const QString& choice : {u"size_%1-M"_s, u"option_%1-opt-sugar-50"_s,
                                u"option_%1-opt-ice-less"_s, u"plus_%1-grp-topping-%2-p056"_s}) {
    const QString name = QString(choice).replace(u"%1"_s, drink).replace(u"%2"_s, shop.prefix);
    ASSERT_TRUE(keys.tabTo([&](QWidget* w) {
      return named(w, name) || (w && w->parentWidget() && named(w->parentWidget(), name));
    })) << name.toStdString();
    keys.press(Qt::Key_Space);
  }
  ASSERT_TRUE(keys.tabTo([](QWidget* w) {
    return named(w, u"productAddButton"_s) ||
           (w && named(w->parentWidget(), u"productAddButton"_s));
  }));
  keys.press(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 1; }, 10000)) << shopLog();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !zelmora_e2e::shownWidget(u"productDetailLoaded"_s); }, 10000));
  const Product added = lines()[0];
  EXPECT_EQ(added.id, drink);
  EXPECT_EQ(ProductExt::crrSize(added), u"M"_s);
  EXPECT_TRUE(Keys::focusShows()) << "the focus shows again once the sheet closed";

  // A line discount: the pencil by Return, the manager's PIN typed, the amount typed, Return.
  ASSERT_TRUE(keys.tabTo([](QWidget* w) { return named(w, u"editPrice"_s); }));
  keys.press(Qt::Key_Return);
  ASSERT_TRUE(shown(u"verifyPasswordPopup"_s)) << "the manager PIN popup";
  ASSERT_TRUE(
      QTest::qWaitFor([] { return named(QApplication::focusWidget(), u"pinInput"_s); }, 3000))
      << Keys::describe(QApplication::focusWidget()).toStdString();
  keys.type(u"111111"_s);
  keys.press(Qt::Key_Return);
  QWidget* discountSheet = shown(u"createDiscountItemBottomSheet"_s);
  ASSERT_TRUE(discountSheet) << shopLog();
  ASSERT_TRUE(Keys::focusShows());
  auto* amount = discountSheet->findChild<QWidget*>(u"discount"_s);
  ASSERT_TRUE(amount);
  ASSERT_TRUE(keys.tabTo(
      [&](QWidget* w) { return amount->isAncestorOf(w) && qobject_cast<QLineEdit*>(w); }));
  keys.type(u"10"_s);  // per cent, the sheet's first kind
  keys.press(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !zelmora_e2e::shownWidget(u"createDiscountItemBottomSheet"_s); }, 5000))
      << "Return confirms the discount";
  ASSERT_EQ(lines().size(), 1u);
  // A copy of the lines: the chosen size points into it.
  const auto discounted = lines();
  const ProductSize* size = ProductExt::selectedSize(discounted[0]);
  EXPECT_TRUE(discounted[0].manualDiscount || (size && size->manualDiscount))
      << "the line is discounted";
  EXPECT_TRUE(Keys::focusShows());

  // The table by Return on the cart's table button, a table by Tab and Return, two guests typed.
  ASSERT_TRUE(keys.tabTo([](QWidget* w) { return named(w, u"chooseTable"_s); }));
  keys.press(Qt::Key_Return);
  const QString tableName = u"table_"_s + shop.prefix + u"-t2"_s;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
          if (top->objectName() == tableName && top->isVisible()) return true;
        return false;
      },
      10000))
      << "the table picker";
  ASSERT_TRUE(Keys::focusShows());
  ASSERT_TRUE(keys.tabTo([&](QWidget* w) {
    return w->window()->objectName() == tableName && named(w, u"tableCard"_s);
  }));
  keys.press(Qt::Key_Return);
  auto* pax = qobject_cast<QLineEdit*>(shown(u"paxField"_s));
  ASSERT_TRUE(pax) << "the guest editor";
  ASSERT_TRUE(Keys::focusShows());
  // The keypad takes what is typed anywhere in the popup.
  keys.press(Qt::Key_Backspace);
  keys.type(u"2"_s);
  EXPECT_EQ(pax->text(), u"2"_s);
  ASSERT_TRUE(keys.tabTo([](QWidget* w) {
    return named(w, u"confirmButton"_s) && named(w->parentWidget(), u"editOrderMemberWidget"_s);
  }));
  keys.press(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().numOfPeople == 2; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([] { return !zelmora_e2e::shownWidget(u"paxField"_s); }, 10000));
  ASSERT_TRUE(cart->crrTable());
  EXPECT_EQ(cart->crrTable()->id, shop.prefix + u"-t2"_s);
  EXPECT_TRUE(Keys::focusShows());

  // Placed by Return on the cart's main button.
  ASSERT_TRUE(keys.tabTo([](QWidget* w) {
    return named(w, u"mainButton"_s) && named(w->parentWidget(), u"orderCard"_s);
  }));
  keys.press(Qt::Key_Return);
  if (!shop.paysAtOnce) {
    // Dine-in is paid later in this shop: the cart empties and the sale screen stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines().empty(); }, 20000)) << shopLog();
    EXPECT_EQ(program.topRoute(), u"/home"_s);
    EXPECT_TRUE(Keys::focusShows()) << "the focus shows once the order is placed";
    payPlacedOrderByKeys(program, keys, bill, kitchen, drink);
    return;
  }

  // This shop pays at once: the payment screen asks for the method. Escape closes the dialog
  // choosing nothing; the screen's own list takes Cash by Tab and Return.
  ASSERT_TRUE(program.waitForRoute(u"/payment"_s, 20000)) << shopLog();
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  const auto* args = routeArgument<PaymentArgs>(
      program.window().findChild<AppRoot*>()->navigator()->top()->settings());
  ASSERT_TRUE(args);
  const QString orderId = args->orderId;
  ASSERT_TRUE(shown(u"paymentMethodDialog"_s)) << "the method dialog";
  ASSERT_TRUE(Keys::focusShows()) << "the method dialog opens with the focus on show";
  keys.press(Qt::Key_Escape);
  ASSERT_TRUE(
      QTest::qWaitFor([] { return !zelmora_e2e::shownWidget(u"paymentMethodDialog"_s); }, 5000))
      << "Escape closes the method dialog";
  ASSERT_TRUE(Keys::focusShows());
  if (shop.byCard) {
    payByCardOnTheTerminal(program, keys, payment, bill, orderId);
    return;
  }
  PaymentMethodItemWidget* cash = shownMethodIn(payment, u"Cash"_s);
  ASSERT_TRUE(cash) << "the screen's method list";
  ASSERT_TRUE(keys.tabTo([&](QWidget* w) { return w == cash || cash->isAncestorOf(w); }));
  keys.press(Qt::Key_Return);
  PaymentInputWidget* input = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (input = payment->actions()->input()) && input->isVisible(); }, 5000))
      << "the cash entry once Cash is chosen";

  // $20 received, typed into the received field, and Return pays.
  QLineEdit* received = input->receivedField()->input();
  ASSERT_TRUE(keys.tabTo(received));
  keys.press(Qt::Key_A, Qt::ControlModifier);
  keys.type(u"2000"_s);
  EXPECT_EQ(received->text(), u"20.00"_s);
  keys.press(Qt::Key_Return);
  ASSERT_TRUE(program.waitForRoute(u"/home"_s, 20000)) << program.topRoute().toStdString() << "\n"
                                                       << shopLog();
  EXPECT_TRUE(Keys::focusShows()) << "the focus shows on the sale screen after the payment";
  // Paid in cash with change: the $20 received is more than the order.
  const Json paid = transactionsOf("shop-sf", orderId);
  ASSERT_EQ(paid.size(), 1u) << paid.dump() << "\n" << shopLog();
  EXPECT_EQ(paid[0].value("status", std::string()), "succeeded") << paid.dump();
  EXPECT_EQ(paid[0].value("proceeds", 0.0), 2000) << paid.dump();
  EXPECT_LT(paid[0].value("amount", 0.0), 2000) << paid.dump();
  // The bill, then the drawer opening for the cash.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return bill.received().contains(zelmora_test::kDrawerKick); }, 60000))
      << bill.received().size() << " bytes at the bill printer";
}

INSTANTIATE_TEST_SUITE_P(Shops, KeyboardSaleEndToEndTest, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace keyboard_sale_walk
