/*
 * Drives the gift-card grid and the gift-card sheet through real widgets, with a scripted card
 * source behind them and a cart that the checks read back. A typical test signs a user in, mounts
 * the widget, queues an answer, sends an event and advances the manual timers past the 500 ms
 * debounce before it looks at the result. The order matters: the answer has to be queued before
 * the timers move, because the request goes out on that advance. The sheet fixture builds on the
 * list fixture, so both share the cart, the line reader and the recorded card openings.
 */
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QScrollBar>

#include <memory>

#include "app/common/utils/date_time_utils.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_detail_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_list_widget.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/support/fixed_clock.h"

namespace zelmora::home_test {
namespace {

using namespace std::chrono_literals;

// Amounts are in cents, so a price of 8000 is shown as $80.00. The period fields keep their
// defaults, and a card left that way shows neither a validity nor an expiry text.
GiftCard giftCard(const char* id, double price, double balance) {
  GiftCard c;
  c.id = qs(id);
  c.name = qs("Card ") + qs(id);
  c.price = price;
  c.balance = balance;
  return c;
}

// 2026-03-10 09:30 UTC.
constexpr qint64 kNow = 1773135000LL * 1000000;

// Runs cards through GiftCardItemTexts::of and compares the texts. The badge carries the balance,
// and the struck value appears when the price differs from it: 8000 against 10000 strikes $100.00,
// while 5000 against 5000 strikes nothing. A period type with a length of 0 counts as no period at
// all.
TEST(GiftCardItemTexts, ShowWhatTheCardSays) {
  ScopedFixedClock clock(kNow);
  GiftCard discounted = giftCard("a", 8000, 10000);
  GiftCard plain = giftCard("b", 5000, 5000);
  GiftCard noPeriod = giftCard("c", 5000, 5000);
  noPeriod.periodTimeType = PeriodTimeType::months;
  noPeriod.expiredDate = 0;
  GiftCard yearly = giftCard("d", 5000, 5000);
  yearly.periodTimeType = PeriodTimeType::years;
  yearly.expiredDate = 1;
  GiftCard bare;
  // Taken while the fixed clock is in force, so the expected date and the one computed inside the
  // texts start from the same now. The dereference relies on the period type and the length of 1
  // set just above.
  const DateTime inAYear = *yearly.expired();

  // One row per card. The optional fields are empty when that text must be absent, which differs
  // from an empty string, and the what field names the row in a failure message.
  struct Case {
    const char* what;
    GiftCard card;
    QString badge;
    std::optional<QString> struck;
    std::optional<QString> validity;
    std::optional<QString> expiry;
    QString name;
  };
  const Case cases[] = {
      {"discounted", discounted, qs("$100.00"), qs("$100.00"), {}, {}, qs("Card a")},
      {"price equals value", plain, qs("$50.00"), {}, {}, {}, qs("Card b")},
      {"months, no length", noPeriod, qs("$50.00"), {}, {}, {}, qs("Card c")},
      {"one year",
       yearly,
       qs("$50.00"),
       {},
       qs("1 year"),
       qs("Expiration date: ") + DateTimeUtils::getDate(inAYear),
       qs("Card d")},
      {"no name", bare, qs("$0.00"), {}, {}, {}, QString()},
  };
  for (const Case& c : cases) {
    const GiftCardItemTexts texts = GiftCardItemTexts::of(c.card);
    EXPECT_EQ(texts.balanceBadge, c.badge) << c.what;
    EXPECT_EQ(texts.struckBalance, c.struck) << c.what;
    EXPECT_EQ(texts.validity, c.validity) << c.what;
    EXPECT_EQ(texts.expiry, c.expiry) << c.what;
    EXPECT_EQ(texts.name, c.name) << c.what;
  }
  EXPECT_EQ(GiftCardItemTexts::of(discounted).price, qs("$80.00"));
  // One year after the fixed now, the date without its time.
  EXPECT_EQ(DateTimeUtils::getDate(inAYear, {.format = qs("yyyy")}), qs("2027"));
  // The label "Expiration date: " is 17 characters long and holds a colon of its own, so it is
  // skipped before looking for the colon of a time of day.
  EXPECT_FALSE(GiftCardItemTexts::of(yearly).expiry->mid(17).contains(u':'));
}

// Guards the colour constants themselves, without drawing anything. The bound of 4.5 to 1 is what
// WCAG level AA asks for text of normal size, so a lighter badge, orange or shade that drops below
// it fails here.
TEST(GiftCardItemColours, WhiteTextsKeepTheirContrast) {
  EXPECT_GE(contrastRatio(0xFFFFFFFF, kGiftCardBadgeFace), 4.5);
  EXPECT_GE(contrastRatio(0xFFFFFFFF, kGiftCardOrange), 4.5);
  // The shade over a white picture, where the white name and expiry sit.
  const int grey = static_cast<int>(255 * (1 - kGiftCardShadeAlpha));
  // White seen through a black shade of opacity a becomes a grey of 255 * (1 - a), cut to a whole
  // number. An opacity of 0.5, for example, would give 127. White is the worst picture to lie
  // under white text, so darker pictures give more contrast than this.
  EXPECT_GE(contrastRatio(0xFFFFFFFF, qRgb(grey, grey, grey)), 4.5);
}

// Puts the list into the home rig and replaces the opening of a card by a recorder, so list tests
// can check which card was opened without a sheet coming up.
class GiftCardListTest : public HomeRig {
 protected:
  // Call it after signInAs, as the tests here do, so the list is built for the user under test.
  // The stretch gives the list the spare height of the column, and the event pass lets the layout
  // settle before a test asks for rectangles.
  GiftCardListWidget* mountList() {
    CatalogueViewDeps deps{.products = products(),
                           .homeConfig = homeConfig,
                           .user = user,
                           .actions = nullptr,
                           .timers = timers,
                           .giftCards = giftCards,
                           .gcCart = gcCart,
                           .openGiftCard = [this](QWidget*, const GiftCard& c) {
                             openedCards << c.id.value_or(QString());
                           }};
    list = mount(new GiftCardListWidget(deps));
    column->setStretchFactor(list, 1);
    QApplication::processEvents();
    return list;
  }
  // Loads a page and lets the debounce pass.
  void loadPage(std::optional<int> page, gift_card_test::ScriptedGiftCardInteractor::Answer a) {
    // Queued before the event is added, so the answer is there when the debounce ends. Advancing
    // by 500 ms releases the request, and the event pass afterwards lets the model and the grid
    // take up the result.
    giftCardFake->answers.push_back(std::move(a));
    giftCards->add(GetGiftCardsEvent{page, std::nullopt, nullptr});
    timers->advance(500ms);
    QApplication::processEvents();
  }
  void clickControl(int row, const char* name) {
    // The rectangle is used in viewport coordinates, which is why the click goes to the viewport
    // and not to the grid. An invalid rectangle fails the test through ASSERT_TRUE, but that
    // leaves just this helper: the calling test runs on.
    const QRect box = list->controlRect(row, qs(name));
    ASSERT_TRUE(box.isValid());
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, box.center());
  }
  // Reduces the cart to pairs of id and quantity in cart order, so one comparison covers the
  // lines, their order and their amounts. A card without an id appears as an empty string.
  std::vector<std::pair<QString, int>> cartLines() const {
    std::vector<std::pair<QString, int>> out;
    for (const GiftCard& c : *gcCart->state().items)
      out.emplace_back(c.id.value_or(QString()), c.quantity);
    return out;
  }

  GiftCardListWidget* list = nullptr;
  // Ids in the order the cards were opened. It is never cleared, so a test compares it with
  // everything opened since its start.
  QStringList openedCards;
};

// The plus control and the rest of the card are separate targets: two clicks on plus make one cart
// line of quantity 2 and open nothing, and a click on the card opens it and adds nothing. The
// model tester is attached before the first load so that it also watches the rows being inserted.
TEST_F(GiftCardListTest, PlusAddsTheCardAsListedAndATapElsewhereOpensIt) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountList();
  QAbstractItemModelTester tester(list->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The same card twice on one page: the model keys it by id and occurrence.
  const GiftCard gold = giftCard("gold", 8000, 10000);
  loadPage(1, {.count = 3, .total = 3, .cards = {gold, giftCard("silver", 5000, 5000), gold}});
  ASSERT_EQ(list->model()->rowCount(), 3);
  // The page in front is the one that holds the pull-to-refresh, not the empty picture.
  EXPECT_EQ(list->currentPage(), list->refresher()->parentWidget());

  clickControl(0, "add");
  clickControl(0, "add");
  EXPECT_EQ(cartLines(), (std::vector<std::pair<QString, int>>{{qs("gold"), 2}}));
  EXPECT_TRUE(openedCards.isEmpty());
  clickControl(1, "card");
  EXPECT_EQ(openedCards, QStringList{qs("silver")});
}

// The right to create orders governs adding, by pointer and by keyboard alike, while opening a
// card stays possible. The final list holds a single "0", which also shows that the click where
// plus would be did not open the card.
TEST_F(GiftCardListTest, AUserWhoMayNotCreateOrdersOpensCardsButCannotAdd) {
  signInAs({UserPermissionEnum::kiosk_hardware_setting});
  mountList();
  loadPage(1, {.count = 1, .total = 1});
  EXPECT_FALSE(list->delegate()->canAdd());
  clickControl(0, "add");
  // The Insert key acts on the current cell, so a cell has to be current first; otherwise the
  // empty cart would prove nothing about the right.
  list->grid()->setCurrentIndex(list->model()->index(0));
  QTest::keyClick(list->grid(), Qt::Key_Insert);
  EXPECT_TRUE(cartLines().empty());
  clickControl(0, "card");
  EXPECT_EQ(openedCards, QStringList{qs("0")});
}

// The list is filled first and checked not to show the empty picture, so the last check proves a
// change made by the search and not a starting state.
TEST_F(GiftCardListTest, AnEmptySearchShowsTheEmptyPicture) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountList();
  loadPage(1, {.count = 2, .total = 2});
  EXPECT_NE(list->currentPage(), list->emptyPicture());
  giftCardFake->answers.push_back({.count = 0, .total = 0});
  giftCards->add(SetGiftCardFilterEvent{qs("nothing")});
  timers->advance(500ms);
  QApplication::processEvents();
  EXPECT_EQ(list->currentPage(), list->emptyPicture());
}

// Holding exactly the total, 20 of 20, does not end the list by itself. The empty page that
// follows does, and from then on loadMore sends no request until a first page arrives.
TEST_F(GiftCardListTest, AfterTheLastPageNothingIsAskedUntilAFirstPageComesBackToTheTop) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountList();
  loadPage(1, {.count = 20, .first = 0, .total = 20});
  list->loadMore();  // exactly the total held: one more page is asked, it comes back empty
  // Queued after loadMore and still in time, because the request waits for the debounce that the
  // next line runs out.
  giftCardFake->answers.push_back({.count = 0, .total = 20});
  timers->advance(500ms);
  QApplication::processEvents();
  EXPECT_TRUE(list->noMoreData());
  EXPECT_EQ(list->footer()->status(), LoadStatus::noMore);
  const std::size_t asked = giftCardFake->requests.size();
  list->loadMore();
  timers->advance(500ms);
  EXPECT_EQ(giftCardFake->requests.size(), asked);

  // A sort (like a refresh or a search) restarts at page 1, opens the list and scrolls up.
  QScrollBar* bar = list->grid()->verticalScrollBar();
  // Without room to scroll, the later wait for position 0 would pass without the list having
  // moved.
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  giftCardFake->answers.push_back({.count = 20, .first = 50, .total = 40});
  giftCards->add(GetGiftCardsEvent{1, Sort::desc, nullptr});
  timers->advance(500ms);
  QApplication::processEvents();
  EXPECT_FALSE(list->noMoreData());
  // Waits in real time, up to two seconds, because the way to the top is not driven by the manual
  // timers. Page 2 is asked afterwards, since page 1 brought 20 of 40 cards and reopened the list.
  EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() == 0; }, 2000));
  list->loadMore();
  timers->advance(500ms);
  EXPECT_EQ(giftCardFake->requests.back().page, 2);
}

// Scrolling to the bottom loads a page, so the list's own return to the top must not count as such
// a scroll. A request caused by it would meet the sort that follows; the test checks that exactly
// one request goes out and that it carries the sort.
TEST_F(GiftCardListTest, TheWayBackToTheTopAsksForNothingSoASortRightAfterStands) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountList();
  loadPage(1, {.count = 20, .total = 40});
  QScrollBar* bar = list->grid()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  giftCardFake->answers.push_back({.count = 20, .first = 20, .total = 40});
  bar->setValue(bar->maximum());  // scrolled down to the end: the next page
  timers->advance(500ms);
  QApplication::processEvents();
  ASSERT_EQ(list->model()->rowCount(), 40);

  // A search that fits without scrolling brings the list back to the top.
  giftCardFake->answers.push_back({.count = 3, .first = 100, .total = 3});
  giftCards->add(SetGiftCardFilterEvent{qs("few")});
  timers->advance(500ms);
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->value() == 0; }, 2000));
  // Counted once the bar has reached 0, so a request sent before the sort is not mistaken for the
  // sort's own.
  const std::size_t asked = giftCardFake->requests.size();
  giftCardFake->answers.push_back({.count = 3, .first = 200, .total = 3});
  giftCards->add(GetGiftCardsEvent{1, Sort::desc, nullptr});
  timers->advance(500ms);
  QApplication::processEvents();
  ASSERT_EQ(giftCardFake->requests.size(), asked + 1);
  EXPECT_EQ(giftCardFake->requests.back().order, qs("DESC"));
  EXPECT_EQ(giftCards->state().sort, Sort::desc);
}

// The row count falls from 2 to 1, which shows that the reloaded page replaces the rows and is not
// appended to them. The refresh control must also end as completed.
TEST_F(GiftCardListTest, APullDownReloadsTheFirstPage) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountList();
  loadPage(1, {.count = 2, .total = 2});
  giftCardFake->answers.push_back({.count = 1, .first = 9, .total = 1});
  // The pull runs 40 pixels past the threshold, so the release counts as a refresh and not as a
  // short drag that springs back.
  drag(list->grid()->viewport(), QPoint(100, 10), QPoint(100, 10 + PullToRefresh::kThreshold + 40));
  timers->advance(500ms);
  QApplication::processEvents();
  EXPECT_EQ(giftCardFake->requests.back().page, 1);
  EXPECT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(list->refresher()->controller()->status(), RefreshController::Status::completed);
}

// Changing the density on the mounted list has to change the column count while the shape of the
// cells stays the same.
TEST_F(GiftCardListTest, TheGridFollowsTheDensity) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountList();
  loadPage(1, {.count = 6, .total = 6});
  for (const HomeGridCount density :
       {HomeGridCount::small, HomeGridCount::large, HomeGridCount::larger}) {
    homeConfig->setGridCount(density);
    QApplication::processEvents();
    EXPECT_EQ(list->columns(), columnCount(density));
    // The grid size of a view includes the spacing, so the gap is taken off both sides before the
    // ratio is formed. The tolerance of 0.02 leaves room for sizes in whole pixels.
    const QSize cell = list->grid()->gridSize();
    const double gap = list->delegate()->gap();
    EXPECT_NEAR((cell.width() - gap) / (cell.height() - gap), GiftCardListWidget::kCellAspect,
                0.02);
    // Equal tops put the first two cards in one row, so every density tried has at least two
    // columns.
    EXPECT_EQ(list->grid()->visualRect(list->model()->index(1)).top(),
              list->grid()->visualRect(list->model()->index(0)).top());
  }
}

// Right moves the current cell from row 0 to row 1, and the keys after it act on that card. Plus
// and Insert each add one, which gives a single line of quantity 2.
TEST_F(GiftCardListTest, KeysMoveOpenAndAdd) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountList();
  loadPage(1, {.count = 4, .total = 4});
  list->grid()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(list->grid()->hasFocus());
  list->grid()->setCurrentIndex(list->model()->index(0));
  QTest::keyClick(list->grid(), Qt::Key_Right);
  EXPECT_EQ(list->grid()->currentIndex().row(), 1);
  QTest::keyClick(list->grid(), Qt::Key_Return);
  EXPECT_EQ(openedCards, QStringList{qs("1")});
  QTest::keyClick(list->grid(), Qt::Key_Plus);
  QTest::keyClick(list->grid(), Qt::Key_Insert);
  EXPECT_EQ(cartLines(), (std::vector<std::pair<QString, int>>{{qs("1"), 2}}));
}

}  // namespace
}  // namespace zelmora::home_test

namespace zelmora::home_test {
namespace {

// Adds the real sheet to the list fixture. Most of its tests leave the grid unmounted and open the
// sheet straight from the root, since the sheet needs just the cart and the signed-in user.
class GiftCardSheetTest : public GiftCardListTest {
 protected:
  // Shows the sheet and returns its content, or null when none is found, so callers assert the
  // result before using it. The modal is not awaited: the call comes back while the sheet is still
  // open, and settle lets it arrive.
  GiftCardDetailWidget* open(GiftCard card, bool isEdit) {
    SaleHolders holders = saleHolders();
    holders.gcCart = gcCart;
    unawaited(MainModal::showGiftCardModal(root, holders, std::move(card), isEdit));
    settle();
    return sheet();
  }
  // Searched afresh on every call. That makes it the way to wait for the end of a closed sheet,
  // whose widget can outlive its place on the navigation stack.
  GiftCardDetailWidget* sheet() const { return root->findChild<GiftCardDetailWidget*>(); }
  // Activates the control directly, without a pointer event. A null control fails the test but
  // ends just this helper.
  void tap(InkwellWidget* control) {
    ASSERT_NE(control, nullptr);
    control->activate();
    QApplication::processEvents();
  }
  void putLine(const GiftCard& card, int quantity) {
    GiftCard line = card;
    line.quantity = quantity;
    gcCart->add(AddItemGCEvent{line, false});
  }
};

// The confirmed quantity is added to the line already in the cart: 1 held and 2 chosen give 3 on
// one line. Minus stops at 1, and the amount is price times quantity, 2 * $80.00 = $160.00.
TEST_F(GiftCardSheetTest, FromTheGridTheQuantityStartsAtOneAndAddsToTheEqualLine) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  const GiftCard gold = giftCard("gold", 8000, 10000);
  putLine(gold, 1);
  GiftCardDetailWidget* shown = open(gold, false);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->quantityField()->text(), qs("1"));
  tap(shown->minus());
  EXPECT_EQ(shown->quantity(), 1);
  tap(shown->plus());
  EXPECT_EQ(shown->quantityField()->text(), qs("2"));
  EXPECT_EQ(shown->orderedAmount()->text(), qs("$160.00"));
  tap(shown->confirm());
  EXPECT_TRUE(QTest::qWaitFor([this] { return root->depth() == 1; }, 2000)) << root->depth();
  EXPECT_EQ(cartLines(), (std::vector<std::pair<QString, int>>{{qs("gold"), 3}}));
}

TEST_F(GiftCardSheetTest, EditingALineStopsAtOneAndUpdatesIt) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  putLine(giftCard("gold", 8000, 10000), 3);
  // Read back from the cart and not built anew, so the sheet edits the item with the identity the
  // cart gave it.
  const GiftCard line = (*gcCart->state().items)[0];
  GiftCardDetailWidget* shown = open(line, true);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->quantity(), 3);
  EXPECT_EQ(shown->confirm()->findChild<ThemedLabel*>(qs("giftCardConfirmLabel"))->text(),
            qs("Update item"));
  // Three presses from 3 go 3, 2, 1 and stay at 1. Confirming then replaces the quantity of the
  // line; adding would have left 4.
  tap(shown->minus());
  tap(shown->minus());
  tap(shown->minus());
  EXPECT_EQ(shown->quantity(), 1);
  // Return confirms.
  QTest::keyClick(shown, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([this] { return root->depth() == 1; }, 2000)) << root->depth();
  EXPECT_EQ(cartLines(), (std::vector<std::pair<QString, int>>{{qs("gold"), 1}}));
}

TEST_F(GiftCardSheetTest, ADismissedSheetChangesNothingAndTabReachesItsControls) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  GiftCardDetailWidget* shown = open(giftCard("gold", 8000, 10000), false);
  ASSERT_NE(shown, nullptr);
  // The next stop Tab takes from a control.
  auto next = [](QWidget* from) {
    // Follows Qt's focus chain and skips widgets whose policy does not accept Tab. The chain is a
    // ring, so the stop at the starting widget keeps the loop from running forever.
    QWidget* w = from->nextInFocusChain();
    while (w != from && !(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
    return w;
  };
  EXPECT_EQ(next(shown->minus()), shown->plus());
  EXPECT_EQ(next(shown->plus()), shown->confirm());
  tap(shown->plus());
  root->pop();  // dismissed without confirming
  EXPECT_TRUE(QTest::qWaitFor([this] { return root->depth() == 1; }, 2000)) << root->depth();
  EXPECT_TRUE(cartLines().empty());
}

// Goes through the keyboard and pointer paths in one run, opening the sheet four times. Each
// opening waits until the sheet before it is gone, because findChild could otherwise return the
// one that is closing.
TEST_F(GiftCardSheetTest, RealKeysWalkTheSheetAndEscapeOrTheCrossCloseIt) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  installFocusFrame(*qApp);
  // Opened while a control of the page below holds the focus, as the grid does.
  auto* below = mount(new InkwellWidget(new QWidget, [] {}));
  below->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), below);
  GiftCardDetailWidget* shown = open(giftCard("gold", 8000, 10000), false);
  ASSERT_NE(shown, nullptr);
  auto* frame = root->findChild<BaseBottomSheet*>();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(frame->isAncestorOf(QApplication::focusWidget()) ||
              QApplication::focusWidget() == frame)
      << "the sheet takes the focus: " << QApplication::focusWidget()->objectName().toStdString();
  auto* cross = qobject_cast<CloseModalButton*>(frame->closeButton());
  ASSERT_NE(cross, nullptr);
  // Tab from the cross goes round the sheet's own controls, each with the focus frame.
  cross->tapTarget()->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), cross->tapTarget())
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : std::string("none"))
      << " active " << (QApplication::activeWindow() != nullptr);
  // The walk holds the starting control followed by one name per Tab, so four steps give five
  // entries. The last equals the first when focus has gone round the sheet without leaving it.
  QStringList walk = tabWalk(cross->tapTarget(), 4);
  EXPECT_EQ(walk.mid(1, 3),
            (QStringList{qs("giftCardMinus"), qs("giftCardPlus"), qs("giftCardConfirm")}))
      << walk.join(u',').toStdString();
  EXPECT_EQ(walk[4], walk[0]) << "focus stays in the sheet";
  shown->plus()->setFocus(Qt::TabFocusReason);
  ASSERT_NE(currentFocusFrame(), nullptr);
  EXPECT_EQ(currentFocusFrame()->parentWidget(), shown->plus());
  // Return on the sheet itself confirms, but a focused control takes the key first: the quantity
  // goes from 1 to 2 and the sheet stays open.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(shown->quantity(), 2) << "Return on plus presses plus";
  EXPECT_TRUE(lowContrastTexts(frame).isEmpty())
      << lowContrastTexts(frame).join(u'\n').toStdString();

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([this] { return root->depth() == 1; }, 2000)) << root->depth();
  EXPECT_TRUE(QTest::qWaitFor([this] { return sheet() == nullptr; }, 2000));
  EXPECT_TRUE(cartLines().empty());

  // Escape at once after opening, from wherever the focus went.
  below->setFocus(Qt::TabFocusReason);
  shown = open(giftCard("gold", 8000, 10000), false);
  ASSERT_NE(shown, nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([this] { return sheet() == nullptr; }, 2000));

  // Opened again, the cross closes it; a pointer tap on it, then the same by keyboard.
  shown = open(giftCard("gold", 8000, 10000), false);
  ASSERT_NE(shown, nullptr);
  // Looked up again because every opening builds a new sheet, and the pointers from the earlier
  // one no longer refer to a living widget.
  frame = root->findChild<BaseBottomSheet*>();
  cross = qobject_cast<CloseModalButton*>(frame->closeButton());
  ASSERT_NE(cross, nullptr);
  QTest::mouseClick(cross->tapTarget(), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([this] { return root->depth() == 1; }, 2000)) << root->depth();
  EXPECT_TRUE(QTest::qWaitFor([this] { return sheet() == nullptr; }, 2000));
  shown = open(giftCard("gold", 8000, 10000), false);
  ASSERT_NE(shown, nullptr);
  cross = qobject_cast<CloseModalButton*>(root->findChild<BaseBottomSheet*>()->closeButton());
  cross->tapTarget()->setFocus(Qt::TabFocusReason);
  // The pointer tap on the cross has just started the throttle. Moving its clock on keeps the
  // Space press from being swallowed as a repeat.
  throttle.clock->advance(400ms);
  QTest::keyClick(cross->tapTarget(), Qt::Key_Space);
  EXPECT_TRUE(QTest::qWaitFor([this] { return root->depth() == 1; }, 2000)) << root->depth();
  EXPECT_TRUE(cartLines().empty());
}

// The sheet still opens for such a user, but confirm() is null, so code that uses it has to allow
// for that. Return must not add the card by another way either.
TEST_F(GiftCardSheetTest, WithoutTheRightToOrderTheSheetHasNoConfirm) {
  signInAs({UserPermissionEnum::kiosk_hardware_setting});
  GiftCardDetailWidget* shown = open(giftCard("gold", 8000, 10000), false);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->confirm(), nullptr);
  QTest::keyClick(shown, Qt::Key_Return);
  EXPECT_TRUE(cartLines().empty());
}

// Writes pictures of the grid, both forms of the sheet and the empty list at two window sizes. Its
// assertions just make sure the right state is on screen before the next picture.
TEST_F(GiftCardSheetTest, ScreensForReview) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountList();
  std::vector<GiftCard> cards;
  // Price and balance rise together and stay 1000 apart, from $50.00 for $60.00 up to $120.00 for
  // $130.00, so all eight cards show a struck value.
  for (int i = 0; i < 8; ++i)
    cards.push_back(giftCard(std::to_string(i).c_str(), 5000 + 1000 * i, 6000 + 1000 * i));
  loadPage(1, {.count = 8, .total = 8, .cards = cards});
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    root->window()->resize(size);
    QApplication::processEvents();
    const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
    for (const HomeGridCount density :
         {HomeGridCount::small, HomeGridCount::large, HomeGridCount::larger}) {
      homeConfig->setGridCount(density);
      QApplication::processEvents();
      screenshot(root,
                 ("gift_card_grid_" + std::to_string(columnCount(density)) + "_" + at).c_str());
    }
    open(cards[1], false);
    screenshot(root, ("gift_card_sheet_add_" + at).c_str());
    root->pop();
    // The old sheet has to be gone before the next opens, or it would still be in the picture.
    ASSERT_TRUE(QTest::qWaitFor([this] { return sheet() == nullptr; }, 2000));
    GiftCard line = cards[2];
    line.quantity = 3;
    open(line, true);
    screenshot(root, ("gift_card_sheet_edit_" + at).c_str());
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([this] { return sheet() == nullptr; }, 2000));
  }
  giftCardFake->answers.push_back({.count = 0, .total = 0});
  giftCards->add(SetGiftCardFilterEvent{qs("nothing")});
  timers->advance(500ms);
  QApplication::processEvents();
  ASSERT_EQ(list->currentPage(), list->emptyPicture());
  screenshot(root, "gift_card_empty");
}

// Checks the two text lines on their own. The worth line states the balance, $100.00, and not the
// price of $80.00. The expiry line comes from a factory that returns null for a card without a
// period, so callers must test the result.
TEST(GiftCardLineWidgets, ValueAndExpiryLines) {
  ScopedFixedClock clock(kNow);
  GiftCard card = giftCard("gold", 8000, 10000);
  GiftCardDescriptionWidget worth(card);
  EXPECT_TRUE(worth.label()->text().contains(qs("$100.00")));
  EXPECT_TRUE(worth.label()->text().startsWith(qs("Gift card worth ")));
  EXPECT_EQ(newGiftCardExpiredWidget(card), nullptr);
  card.periodTimeType = PeriodTimeType::months;
  card.expiredDate = 2;
  // Created without a parent, so nothing else deletes it and the unique_ptr takes ownership.
  std::unique_ptr<QWidget> line(newGiftCardExpiredWidget(card));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->findChild<ThemedLabel*>()->text(),
            qs("Expiration date: ") + DateTimeUtils::getDate(*card.expired()));
}

}  // namespace
}  // namespace zelmora::home_test
