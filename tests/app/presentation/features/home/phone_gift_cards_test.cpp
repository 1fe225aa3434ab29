// The phone gift-card pieces over a real gift-card cart whose placement is scripted: the phone
// card's texts, the phone detail (adding from one, an edited line down to 0 and removed), the
// gift-card cart screen (first line until "More", the amounts, the empty cart, "Clear order",
// the outcome of placing), the list screen's floating bar, and each at the phone sizes.

#include <QtTest/QTest>

#include <memory>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/catalogue/cart/screens/gc_cart_screen.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gc_cart_item_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_detail_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_item_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_list_widget.h"
#include "app/presentation/features/home/screens/mobile_gift_card_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"
#include "app/presentation/widgets/order/gc_cart_floating_action_widget.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"

namespace zelmora::home_test {
namespace {

// Amounts are in cents: a price of 8000 reads $80.00. A price below the balance makes a discounted
// card, and the id also ends the name, as in "Gift card gold".
GiftCard phoneCard(const char* id, double price, double balance) {
  GiftCard c;
  c.id = qs(id);
  c.name = qs("Gift card ") + qs(id);
  c.price = price;
  c.balance = balance;
  return c;
}

TEST(PhoneGiftCardTexts, PriceSavingValidityAndExpiry) {
  // The expiry is counted from the present moment, so the clock is held at one time for the whole
  // test.
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 10, 30).microsecondsSinceEpoch()};
  struct Case {
    const char* what;
    double price;
    double balance;
    std::optional<PeriodTimeType> unit;
    std::optional<std::int64_t> count;
    QString priceText;
    std::optional<QString> struck;
    std::optional<QString> saving;
    std::optional<QString> validity;
    bool expiry;
  };
  // In the first row the balance of 10000 is struck out and 10000 - 8000 = 2000 reads "Save
  // $20.00". An empty optional means the card must not show that text at all.
  const Case cases[] = {
      {"discounted", 8000, 10000, std::nullopt, std::nullopt, qs("$80.00"), qs("$100.00"),
       qs("Save $20.00"), std::nullopt, false},
      {"at its value", 5000, 5000, std::nullopt, std::nullopt, qs("$50.00"), std::nullopt,
       std::nullopt, std::nullopt, false},
      {"0 months: the badge, no expiry", 5000, 5000, PeriodTimeType::months, 0, qs("$50.00"),
       std::nullopt, std::nullopt, qs("0 month"), false},
      {"1 year: the badge and the expiry", 5000, 5000, PeriodTimeType::years, 1, qs("$50.00"),
       std::nullopt, std::nullopt, qs("1 year"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GiftCard card = phoneCard("x", c.price, c.balance);
    card.periodTimeType = c.unit;
    card.expiredDate = c.count;
    const GiftCardMobileTexts texts = GiftCardMobileTexts::of(card);
    EXPECT_EQ(texts.price, c.priceText);
    EXPECT_EQ(texts.struckBalance, c.struck);
    EXPECT_EQ(texts.saving, c.saving);
    EXPECT_EQ(texts.validity, c.validity);
    EXPECT_EQ(texts.expiry.has_value(), c.expiry);
    // The guards keep rows without an expiry from reading an empty optional. Only the opening
    // words and a colon are checked, not the exact date.
    if (texts.expiry) EXPECT_TRUE(texts.expiry->startsWith(qs("Expiration date: ")));
    if (texts.expiry) EXPECT_TRUE(texts.expiry->contains(u':')) << "with its time";
  }
  // Two cards on one line are charged twice.
  GiftCard two = phoneCard("x", 5000, 5000);
  two.quantity = 2;
  // 2 * 5000 = 10000 cents, so the price text is the amount for the whole line and not for one
  // card.
  EXPECT_EQ(GiftCardMobileTexts::of(two).price, qs("$100.00"));
}

// Mounts the detail, the cart or the list over one shared gift-card cart. Their callbacks record
// what was asked for instead of navigating, so a test checks the counters and vectors. A test that
// mounts the same piece again deletes the earlier one first, since the pointer is overwritten.
class PhoneGiftCardsTest : public HomeRig {
 protected:
  PhoneGiftCardsTest() {
    zelmora_test::useWindowSize(root, zelmora_test::kPhoneWindowSizes[0]);
    signInAs({UserPermissionEnum::kiosk_create_order});
  }
  // The overlay is shared by the whole process, so a test that stops midway must not leave it
  // showing for the next one.
  ~PhoneGiftCardsTest() override { LoadingOverlay::instance().hide(); }

  // The quantity is set on a copy, so the caller's card stays as it was. Events are run before
  // returning, which lets a mounted screen catch up with the cart.
  void putLine(const GiftCard& card, int quantity) {
    GiftCard line = card;
    line.quantity = quantity;
    gcCart->add(AddItemGCEvent{line, false});
    QApplication::processEvents();
  }
  // Gives id and quantity pairs in cart order, so comparisons also check the order of the lines. A
  // line without an id appears with an empty string.
  std::vector<std::pair<QString, int>> lines() const {
    std::vector<std::pair<QString, int>> out;
    for (const GiftCard& c : *gcCart->state().items)
      out.emplace_back(c.id.value_or(QString()), c.quantity);
    return out;
  }
  // Moves the throttle's clock on by a second so that repeated presses count, then clicks the
  // middle of the widget. A null widget ends this helper only, not the calling test.
  void press(QWidget* w) {
    ASSERT_NE(w, nullptr);
    throttle.clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
  }
  // Lines tapped for editing and payments asked for are stored in edited and payments, in the
  // order they came.
  GCCartScreen* mountCart() {
    GCCartScreenDeps deps;
    deps.gcCart = gcCart;
    deps.openLine = [this](QWidget*, const GiftCard& line) { edited.push_back(line); };
    deps.openPayment = [this](QWidget*, const PaymentArgs& args) { payments.push_back(args); };
    cartScreen = mount(new GCCartScreen(std::move(deps)));
    settle();
    return cartScreen;
  }
  // The last argument counts each request to close, which shows whether a confirm went through.
  GiftCardDetailMobileWidget* mountDetail(GiftCard card, bool isEdit) {
    detail = mount(new GiftCardDetailMobileWidget(std::move(card), isEdit, gcCart, true,
                                                  [this] { ++closed; }));
    settle();
    return detail;
  }
  MobileGiftCardScreen* mountList() {
    MobileGiftCardDeps deps;
    deps.giftCards = giftCards;
    deps.gcCart = gcCart;
    deps.user = user;
    deps.openCart = [this] { ++cartsOpened; };
    deps.openGiftCard = [this](QWidget*, const GiftCard& card) {
      opened << card.id.value_or(QString());
    };
    // The list loads on virtual time, so tests must advance these timers before a request appears.
    deps.timers = timers;
    listScreen = mount(new MobileGiftCardScreen(std::move(deps)));
    settle();
    return listScreen;
  }

  zelmora_test::ScopedCompactLayout compact;
  GCCartScreen* cartScreen = nullptr;
  GiftCardDetailMobileWidget* detail = nullptr;
  MobileGiftCardScreen* listScreen = nullptr;
  std::vector<GiftCard> edited;
  std::vector<PaymentArgs> payments;
  int closed = 0;
  int cartsOpened = 0;
  QStringList opened;
};

TEST_F(PhoneGiftCardsTest, TheDetailAddsFromOneAndAnEditedLineGoesDownToZeroAndIsRemoved) {
  // From the list: 1 at least; two of a card the cart holds once make one line of three.
  putLine(phoneCard("gold", 8000, 10000), 1);
  mountDetail(phoneCard("gold", 8000, 10000), false);
  // The detail starts from 1 and not from what the cart holds, because the quantity here is the
  // number to add.
  EXPECT_EQ(detail->quantity(), 1);
  press(detail->minus());
  EXPECT_EQ(detail->quantity(), 1) << "minus does nothing at 1 when adding";
  press(detail->plus());
  // 2 * 8000 = 16000 cents. The card already in the cart is not part of this amount.
  EXPECT_EQ(detail->orderedAmount()->text(), qs("$160.00"));
  EXPECT_EQ(detail->findChild<ThemedLabel*>(qs("giftCardConfirmLabel"))->text(), qs("Add"));
  press(detail->confirm());
  EXPECT_EQ(closed, 1);
  // The one held plus the two added make 3 on a single line, since the cart joins equal cards.
  EXPECT_EQ(lines(), (std::vector<std::pair<QString, int>>{{qs("gold"), 3}}));
  delete detail;

  // A line of one, edited: down to 0, still "Update item" at $0.00; confirmed, it goes.
  gcCart->add(ClearGCCartEvent{});
  putLine(phoneCard("gold", 8000, 10000), 1);
  putLine(phoneCard("fifty", 5000, 5000), 2);
  // The edited line is taken from the cart's state, so it carries the identity the cart knows it
  // by. A freshly built card would not.
  mountDetail((*gcCart->state().items)[0], true);
  press(detail->minus());
  EXPECT_EQ(detail->quantity(), 0);
  press(detail->minus());
  EXPECT_EQ(detail->quantity(), 0) << "not below 0";
  EXPECT_EQ(detail->findChild<ThemedLabel*>(qs("giftCardConfirmLabel"))->text(), qs("Update item"));
  EXPECT_EQ(detail->orderedAmount()->text(), formatCurrency(0));
  press(detail->confirm());
  // Confirming at 0 removes the edited line and leaves the other one untouched.
  EXPECT_EQ(lines(), (std::vector<std::pair<QString, int>>{{qs("fifty"), 2}}));
  delete detail;

  // A full-width confirm 54 units high under the quantity row.
  mountDetail(phoneCard("gold", 8000, 10000), false);
  EXPECT_EQ(detail->confirm()->height(), Scale::px(Scale::w(54)));
  // Allows a margin of 20 scaled units on each side, plus 2 pixels for rounding.
  EXPECT_GE(detail->confirm()->width(), detail->width() - 2 * Scale::px(Scale::w(20)) - 2);
}

TEST_F(PhoneGiftCardsTest, TheCartShowsItsFirstLineUntilMoreWithTheAmountsAndClears) {
  // The screen is mounted before any line exists, so everything below also proves that it follows
  // the cart while open.
  mountCart();
  // Empty: the picture, zero amounts, no toggle, both buttons off.
  EXPECT_TRUE(cartScreen->emptyPicture()->isVisible());
  EXPECT_FALSE(cartScreen->showMore()->isVisible());
  EXPECT_EQ(cartScreen->totalText(), formatCurrency(0));
  EXPECT_TRUE(cartScreen->footer()->mainButton()->options().disabled);
  EXPECT_TRUE(cartScreen->footer()->secondButton()->options().disabled);

  putLine(phoneCard("fifty", 5000, 5000), 2);
  EXPECT_EQ(cartScreen->lineRows().size(), 1u);
  EXPECT_FALSE(cartScreen->showMore()->isVisible()) << "one line: no toggle";
  putLine(phoneCard("gold", 8000, 10000), 1);
  putLine(phoneCard("ten", 1000, 1000), 3);
  // Three lines are in the cart, yet one row shows until the toggle is pressed.
  EXPECT_EQ(cartScreen->lineRows().size(), 1u);
  ASSERT_TRUE(cartScreen->showMore()->isVisible());
  press(cartScreen->showMore());
  ASSERT_EQ(cartScreen->lineRows().size(), 3u);
  // 3 * 1000 = 3000 cents for the last line. With 2 * 5000 and 8000 the cart comes to 21000, the
  // $210.00 expected below.
  EXPECT_EQ(cartScreen->lineRows()[2]->amountLabel()->fullText(), qs("$30.00"));
  EXPECT_EQ(cartScreen->subTotalText(), qs("$210.00"));
  EXPECT_EQ(cartScreen->totalText(), qs("$210.00"));
  EXPECT_EQ(cartScreen->footer()->totalText(), qs("$210.00")) << "the footer agrees";
  EXPECT_FALSE(cartScreen->footer()->mainButton()->options().disabled);

  // A tap opens the line's sheet; Delete behind the slide removes it.
  press(cartScreen->lineRows()[1]->tapArea());
  ASSERT_EQ(edited.size(), 1u);
  // Compared by uuid, which tells the line itself and not just the kind of card.
  EXPECT_EQ(edited[0].uuid, (*gcCart->state().items)[1].uuid);
  // The delete action lies behind the row, so the row has to be slid open before it can be
  // pressed.
  cartScreen->lineRows()[1]->slidable()->open();
  press(cartScreen->lineRows()[1]->slidable()->deleteAction());
  EXPECT_EQ(lines(), (std::vector<std::pair<QString, int>>{{qs("fifty"), 2}, {qs("ten"), 3}}));

  // "Clear order" at once; line edits never showed the overlay.
  EXPECT_FALSE(LoadingOverlay::instance().visible());
  press(cartScreen->footer()->secondButton());
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(cartScreen->emptyPicture()->isVisible());
}

TEST_F(PhoneGiftCardsTest, APlacedOrderGoesToPaymentWithTheFlagAndAFailureKeepsTheLines) {
  putLine(phoneCard("fifty", 5000, 5000), 2);
  // Answers are queued before the button is pressed, as the placement takes its scripted answer
  // when the request arrives.
  gcPlacement->answers.push_back({.fail = true});
  mountCart();
  press(cartScreen->footer()->mainButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return gcPlacement->requests.size() == 1u; }, 2000));
  QApplication::processEvents();
  EXPECT_TRUE(toastTexts().contains(qs("Something went wrong, please try again!")))
      << toastTexts().join(u'|').toStdString();
  EXPECT_TRUE(payments.empty());
  EXPECT_EQ(lines(), (std::vector<std::pair<QString, int>>{{qs("fifty"), 2}}));
  delete cartScreen;

  // A screen opened on an earlier failure says nothing of it.
  const int shownToasts = static_cast<int>(toastTexts().size());
  mountCart();
  EXPECT_EQ(static_cast<int>(toastTexts().size()), shownToasts);

  // The gate holds the placement open, so the overlay can be seen while the order is still on its
  // way. Without it the answer might arrive before the check.
  auto gate = std::make_shared<zelmora_test::CoroGate>();
  gcPlacement->answers.push_back({.orderId = qs("order-9"), .gate = gate});
  press(cartScreen->footer()->mainButton());
  EXPECT_TRUE(LoadingOverlay::instance().visible());
  gate->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !payments.empty(); }, 2000));
  EXPECT_FALSE(LoadingOverlay::instance().visible());
  EXPECT_EQ(payments, (std::vector<PaymentArgs>{{qs("order-9"), true}}));
  EXPECT_TRUE(toastTexts().contains(qs("Your order was successful!")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return lines().empty(); }, 2000)) << "the cart is emptied";
  // Checked after the cart was emptied, so a second opening caused by that later state change
  // would be counted too.
  EXPECT_EQ(payments.size(), 1u) << "payment opened once";
}

TEST_F(PhoneGiftCardsTest, TheListLoadsOnceLaidOutAndItsBarFollowsTheCartAndTheRight) {
  giftCardFake->answers.push_back({.count = 3, .first = 1, .total = 3});
  mountList();
  // Each poll moves virtual time on by 100 ms, because the request waits on the timers and real
  // waiting alone would not bring it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        timers->advance(std::chrono::milliseconds(100));
        return !giftCardFake->requests.empty();
      },
      2000));
  EXPECT_EQ(giftCardFake->requests[0].page, 1);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        timers->advance(std::chrono::milliseconds(100));
        return listScreen->list()->model()->rowCount() == 3;
      },
      2000));
  EXPECT_TRUE(listScreen->list()->delegate()->phoneCards());
  const QRect first = listScreen->list()->controlRect(0, qs("card"));
  const QRect second = listScreen->list()->controlRect(1, qs("card"));
  EXPECT_EQ(first.height(), Scale::px(Scale::w(GiftCardItemDelegate::kPhoneCardHeight)));
  EXPECT_NEAR(first.width(), listScreen->list()->grid()->viewport()->width(), 1) << "one a row";
  EXPECT_EQ(second.left(), first.left());
  // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A card from 0 with
  // height 100 has its bottom at 99; with the next top at 108 the gap is 8.
  EXPECT_NEAR(second.top() - first.bottom() - 1, Scale::w(8), 1.5);
  EXPECT_FALSE(listScreen->cartBar()->isShownTarget()) << "an empty cart shows no bar";

  // "+" puts the card in the cart as listed; the bar then reads the cart.
  const QRect add = listScreen->list()->controlRect(0, qs("add"));
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(listScreen->list()->grid()->viewport(), Qt::LeftButton, {}, add.center());
  QApplication::processEvents();
  EXPECT_EQ(lines(), (std::vector<std::pair<QString, int>>{{qs("1"), 1}}));
  EXPECT_TRUE(listScreen->cartBar()->isShownTarget());
  EXPECT_EQ(listScreen->cartButton()->button()->subtitleText(), qs("1 item"));
  press(listScreen->cartButton()->button()->tapArea());
  EXPECT_EQ(cartsOpened, 1);

  // By keyboard: Tab from the search reaches the cards, then the bar; on a card "+" adds and
  // Return opens its sheet.
  listScreen->searchHeader()->input()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(listScreen->searchHeader()->input(), Qt::Key_Tab);
  QAbstractItemView* grid = listScreen->list()->grid();
  ASSERT_EQ(QApplication::focusWidget(), grid);
  // The second card is made current directly, so "+" must add id 2 and leave the first line alone.
  grid->setCurrentIndex(grid->model()->index(1, 0));
  QTest::keyClick(grid, Qt::Key_Plus);
  EXPECT_EQ(lines(), (std::vector<std::pair<QString, int>>{{qs("1"), 1}, {qs("2"), 1}}));
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(opened, QStringList{qs("2")});
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), listScreen->cartButton()->button()->tapArea());

  // Without the right to create orders: no bar, even with lines.
  signInAs({});
  QApplication::processEvents();
  EXPECT_FALSE(listScreen->cartBar()->isShownTarget());
}

TEST_F(PhoneGiftCardsTest, AtThePhoneSizesNothingIsCutTextsReadAndTabWalksTheCart) {
  // The frame has to be installed on the application before showsFocusFrame can find one.
  installFocusFrame(*qApp);
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    SCOPED_TRACE(size.width());
    zelmora_test::useWindowSize(root, size);
    // The cart outlives each round, so it is cleared to keep the lines of the previous size from
    // adding up.
    gcCart->add(ClearGCCartEvent{});
    GiftCard named = phoneCard("gold", 8000, 10000);
    // A long name puts the layout under strain, which makes the check for cut texts worth
    // something.
    named.name = qs("Gift card of the season, gold edition");
    putLine(named, 2);
    putLine(phoneCard("fifty", 5000, 5000), 1);
    mountCart();
    cartScreen->resize(size);
    settle();
    EXPECT_EQ(zelmora_test::cutTexts(cartScreen), QStringList());
    EXPECT_TRUE(lowContrastTexts(cartScreen).isEmpty())
        << lowContrastTexts(cartScreen).join(qs("; ")).toStdString();
    zelmora_test::saveShot(cartScreen, zelmora_test::sizedShotName(qs("gc_cart_phone"), size));
    // Tab from the first line: the toggle, the chip, then the footer's buttons.
    cartScreen->lineRows()[0]->tapArea()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(showsFocusFrame(cartScreen->lineRows()[0]->tapArea()));
    QStringList walked;
    for (int i = 0; i < 6; ++i) {
      QWidget* at = QApplication::focusWidget();
      // The name is noted before Tab is sent, so the starting row comes first. Six stops take in
      // the app bar's back button, which follows the footer.
      walked << at->objectName();
      QTest::keyClick(at, Qt::Key_Tab);
    }
    EXPECT_EQ(walked, (QStringList{qs("gcLineTap"), qs("gcCartShowMore"), qs("customerChip"),
                                   qs("secondButton"), qs("mainButton"), qs("appBarBack")}))
        << walked.join(qs(", ")).toStdString();
    delete cartScreen;

    mountDetail(named, false);
    // The sheet gets 85 percent of the window's height; whole-number division drops the rest, so
    // 844 gives 717.
    detail->resize(size.width(), size.height() * 85 / 100);
    settle();
    EXPECT_EQ(zelmora_test::cutTexts(detail), QStringList());
    EXPECT_TRUE(lowContrastTexts(detail).isEmpty())
        << lowContrastTexts(detail).join(qs("; ")).toStdString();
    zelmora_test::saveShot(detail, zelmora_test::sizedShotName(qs("gift_card_detail_phone"), size));
    QTest::keyClick(detail, Qt::Key_Return);
    EXPECT_EQ(closed, 1) << "Return confirms";
    // The counter belongs to the fixture and would read 2 in the next round if it were not reset.
    closed = 0;
    delete detail;

    // Every round mounts a new list that sends its own request, so each needs a fresh answer.
    giftCardFake->answers.push_back({.count = 2, .first = 1, .total = 2});
    mountList();
    listScreen->resize(size);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          timers->advance(std::chrono::milliseconds(100));
          return listScreen->list()->model()->rowCount() == 2;
        },
        2000));
    settle();
    EXPECT_EQ(zelmora_test::cutTexts(listScreen), QStringList());
    zelmora_test::saveShot(listScreen,
                           zelmora_test::sizedShotName(qs("gift_card_list_phone"), size));
    delete listScreen;
  }
}

}  // namespace
}  // namespace zelmora::home_test
