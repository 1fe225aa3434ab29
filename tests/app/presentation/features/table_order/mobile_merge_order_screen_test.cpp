// The phone's merge order page opened from the actions sheet's "Merge order" over the real table
// order holder and the rig's fake server, at both phone sizes: the compact cards folding their
// lines at two, the count taken when the page was built while the list follows the holder, the
// confirmation's column form, Cancel, a merge that lands on "/tableOrder" and one refused, the
// keyboard, contrast and pictures.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/table_order/screens/mobile_merge_order_screen.h"
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"
#include "app/presentation/features/table_order/widgets/table_order_actions_sheet.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/table_order/table_order_screen_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora::table_order_screen_test::mobile_merge {
namespace {

// Drives the phone's merge order page from end to end, from the table order screen through "View
// more" and "Merge order" to the confirmation and back. The fixture loads one target and three
// candidates into the fake server, and openPage() and select() walk the routes that the tests
// share. Each step waits for its page to appear and settle before the next click, so the helpers
// must run in that order. This base holds the compact layout flag and stands first in the
// fixture's base list, because C++ constructs bases from left to right and the rig must already
// find the flag set.
struct CompactBeforeTheRig {
  zelmora_test::ScopedCompactLayout compact;
};

// The target o1 (No. 101) and three candidates: two lines, three lines, and lines all gone
// (one deleted, one fully refunded).
std::vector<Order> tableOfCandidates() {
  // Each total matches its lines in cents: 2 x 500 + 1 x 1500 = 2500 here, and 1000 + 1400 + 2 x
  // 900 = 4200 for o3. Change a line and its total together.
  Order two = orderOf("o2", 102, 2500);
  two.orderItems = {lineOf("l21", "Milk tea", 2, 500), lineOf("l22", "Egg bread", 1, 1500)};
  Order three = orderOf("o3", 103, 4200);
  three.orderItems = {lineOf("l31", "Black coffee", 1, 1000),
                      lineOf("l32", "Salted coffee", 1, 1400), lineOf("l33", "Lychee tea", 2, 900)};
  // This order has two lines but none left to show: one carries a deletion time, the other has as
  // many units refunded as it was ordered with (2 of 2). Its card must therefore say that it is
  // empty, although orderItems is not.
  Order gone = orderOf("o4", 104, 0);
  OrderItem deleted = lineOf("l41", "Black coffee", 1, 1000);
  deleted.deletedAt = minutesAgo(3);
  OrderItem refunded = lineOf("l42", "Egg bread", 2, 1500);
  refunded.qtyRefunded = 2;
  gone.orderItems = {deleted, refunded};
  // o1 comes first and is the order the others merge into, so it gets no card of its own. Card i
  // is therefore orders[i + 1] on the server until a test changes the list.
  return {orderOf("o1", 101), two, three, gone};
}

class MobileMergeOrderScreenTest : public CompactBeforeTheRig,
                                   public TableOrderScreenTest,
                                   public testing::WithParamInterface<QSize> {
 protected:
  // The body runs after the bases are built, so the server and the sign-in are ready to use. The
  // orders have to be in place before openPage(), since opening the table order screen loads them.
  MobileMergeOrderScreenTest() {
    signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_payment}, true);
    server->orders = tableOfCandidates();
    adjustDeps = [](TableOrderScreenDeps& d) {
      d.closeChooseTable = nullptr;
      // The real actions sheet is opened here instead of a canned answer, so that the merge page
      // gets the route stack it has in use: table order screen, sheet, page. The lambda captures
      // nothing, so the coroutine depends on no object of the fixture.
      d.showActions = [](QWidget* context, QString title) -> QCoro::Task<bool> {
        co_return co_await showMobileTableOrderActionsModal(
            qobject_cast<TableOrderScreen*>(context), std::move(title));
      };
    };
  }

  // Looks through the whole widget tree under the root and passes over hidden sheets, so null
  // means that none is visible, not that none exists.
  TableOrderActionsBottomSheet* sheet() const {
    for (auto* s : rig.root->findChildren<TableOrderActionsBottomSheet*>())
      if (s->isVisible()) return s;
    return nullptr;
  }
  // Looked up afresh on each call rather than kept, because the tests wait for the page to go away
  // and a stored pointer could outlive it.
  MobileMergeOrderScreen* page() const {
    for (auto* p : rig.root->findChildren<MobileMergeOrderScreen*>())
      if (p->isVisible()) return p;
    return nullptr;
  }
  MergeOrderConfirmWidget* confirmation() const {
    for (auto* c : rig.root->findChildren<MergeOrderConfirmWidget*>())
      if (c->isVisible()) return c;
    return nullptr;
  }
  // A route counts as visible before it has come to rest, so this follows each wait for a new page
  // and precedes any click or measurement on it.
  void settle() {
    zelmora_test::waitUntilWindowSettled(rig.root);
    rig.settle();
  }
  // The table order screen, "View more", then "Merge order": the phone page once it settled.
  MobileMergeOrderScreen* openPage() {
    open(tableOf(false), GetParam());
    // The screen slides in, so its position reaches the origin only at the end. A click sent
    // earlier would aim at a button that is still moving.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->pos() == QPoint(0, 0); }, 2000));
    rig.click(screen->mobile()->viewMoreButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet() != nullptr; }, 2000));
    settle();
    rig.click(sheet()->orderActions()->mergeOrderButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page() != nullptr; }, 2000));
    settle();
    // Null if the page is not up, which is why the callers assert on the result before they use
    // it.
    return page();
  }
  // Throws on an index past the last card, and reads the list anew on each call, so after a reload
  // the same index may give another order.
  MergeOrderItemMobileWidget* card(std::size_t i) const { return page()->list()->cards().at(i); }
  // Once the card's size change is over.
  bool linesSettled(MergeOrderItemMobileWidget* c) {
    // shownLines() changes at the click itself while the height takes time to follow. The two
    // agree again when the height equals the one worked out for the new number of lines.
    return QTest::qWaitFor(
        [&] { return c->lines()->height() == c->lines()->heightOf(c->shownLines()); }, 2000);
  }
  // Ends with the confirmation open and at rest, or returns null if it did not come. Nothing has
  // been sent to the server by then; that takes the confirm button.
  MergeOrderConfirmWidget* select(std::size_t i) {
    rig.click(card(i)->selectButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return confirmation() != nullptr; }, 2000));
    settle();
    return confirmation();
  }
  // Searches the whole list of toasts rather than its last entry, so another toast shown around
  // the same time does not hide the one wanted.
  bool shownToast(const QString& text) {
    return QTest::qWaitFor(
        [&] {
          const auto all = toasts();
          return std::find(all.begin(), all.end(), text) != all.end();
        },
        2000);
  }
};

TEST_P(MobileMergeOrderScreenTest, CardsShowTwoLinesUntilMoreAndTheEmptyOrderSaysSo) {
  MobileMergeOrderScreen* p = openPage();
  ASSERT_NE(p, nullptr);
  // Four orders on the table less the target o1 leave three.
  EXPECT_EQ(p->count()->text(), u"Total: 3"_s);
  ASSERT_EQ(p->list()->cards().size(), 3u);
  struct Case {
    std::size_t card;
    const char* number;
    const char* total;
    int lines;   // all remaining lines
    int folded;  // shown before "More"
    bool link;
  };
  // The three rows cover both sides of the fold limit and the empty case: two lines fit and need
  // no link, three lines show two and a link, and the order with nothing left has no lines at all.
  const Case cases[] = {
      {0, "Order No. 102", "$25.00", 2, 2, false},
      {1, "Order No. 103", "$42.00", 3, 2, true},
      {2, "Order No. 104", "$0.00", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    MergeOrderItemMobileWidget* shown = card(c.card);
    EXPECT_EQ(shown->header()->number()->text(), QString::fromUtf8(c.number));
    EXPECT_EQ(shown->header()->total()->text(), QString::fromUtf8(c.total));
    EXPECT_EQ(shown->header()->height(), Scale::px(Scale::w(40)));
    EXPECT_FALSE(shown->isExpanded()) << "folded at creation";
    EXPECT_EQ(shown->moreLink() != nullptr, c.link);
    EXPECT_EQ(shown->shownLines(), c.folded);
    // A card without lines has no lines view, so the loop must move on before the checks below
    // call into it.
    if (c.lines == 0) {
      ASSERT_NE(shown->emptyText(), nullptr);
      EXPECT_EQ(shown->emptyText()->text(), u"Order is empty"_s);
      EXPECT_EQ(shown->lines(), nullptr);
      continue;
    }
    ASSERT_NE(shown->lines(), nullptr);
    EXPECT_EQ(static_cast<int>(shown->lines()->lines().size()), c.lines);
    // There is one gap fewer than there are rows: two folded rows give 2 x 60 + 1 x 12 = 132
    // design units. Row and gap are each converted to pixels before multiplying, so that rounding
    // cannot set the test apart from the widget.
    EXPECT_EQ(shown->lines()->height(),
              Scale::px(Scale::w(60)) * c.folded + Scale::px(Scale::w(12)) * (c.folded - 1))
        << "white rows 60 high, 12 apart";
  }
  // The unit total of a line and its quantity, as the desktop card shows them.
  const auto& tea = card(0)->lines()->lines()[0];
  EXPECT_EQ(tea.name, u"Milk tea"_s);
  // The price of one unit, not 2 x $5.00; the quantity stands beside it.
  EXPECT_EQ(tea.price, u"$5.00"_s);
  EXPECT_EQ(tea.quantity, u"x2"_s);
  zelmora_test::edgeShot(rig.root, u"phone_merge_order"_s);

  MergeOrderItemMobileWidget* three = card(1);
  EXPECT_EQ(three->moreLink()->labelText(), u"More"_s);
  rig.click(three->moreLink());
  EXPECT_TRUE(three->isExpanded());
  EXPECT_EQ(three->shownLines(), 3);
  EXPECT_EQ(three->moreLink()->labelText(), u"Less"_s);
  ASSERT_TRUE(linesSettled(three));
  // Measured in the page's coordinates once the card has stopped growing. Folding must shrink the
  // card from below, so the same point is expected after "Less".
  const int top = three->lines()->mapTo(p, QPoint(0, 0)).y();
  rig.click(three->moreLink());
  EXPECT_EQ(three->shownLines(), 2);
  EXPECT_EQ(three->moreLink()->labelText(), u"More"_s);
  ASSERT_TRUE(linesSettled(three));
  EXPECT_EQ(three->lines()->mapTo(p, QPoint(0, 0)).y(), top) << "anchored at the top";
}

TEST_P(MobileMergeOrderScreenTest, TheCountIsTakenOnceWhileTheListFollowsTheHolder) {
  MobileMergeOrderScreen* p = openPage();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->list()->cards().size(), 3u);
  // Another device merged o3 meanwhile: the next load has one candidate fewer.
  server->orders.erase(server->orders.begin() + 2);
  // Index 2 was o3, so o1, o2 and o4 remain. The page is not reopened: the holder's reload alone
  // has to bring the list down from three cards to two.
  orders->refreshTable();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->list()->cards().size() == 2u; }, 2000));
  EXPECT_EQ(card(1)->order().id, std::optional<QString>(u"o4"_s));
  EXPECT_EQ(p->count()->text(), u"Total: 3"_s) << "counted when the page was built";

  // A table left with its selected order alone: the empty picture.
  server->orders = {orderOf("o1", 101)};
  // With only the target left there are no candidates, so the list swaps its scroller for the
  // empty view.
  orders->refreshTable();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->list()->cards().empty(); }, 2000));
  EXPECT_TRUE(p->list()->emptyView()->isVisible());
  EXPECT_FALSE(p->list()->scroller()->isVisible());
  // A second page built now from the same holder counts zero, while the older one still says
  // three. That shows the count belongs to the moment of building.
  auto* bare = new MobileMergeOrderScreen(orders, {});
  rig.root->open(std::make_unique<Route>(RouteSettings{}, [bare] { return bare; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bare->isVisible(); }, 2000));
  settle();
  EXPECT_EQ(bare->count()->text(), u"Total: 0"_s);
  EXPECT_TRUE(bare->list()->emptyView()->isVisible());
  zelmora_test::edgeShot(rig.root, u"phone_merge_order_none"_s);
}

TEST_P(MobileMergeOrderScreenTest, TheConfirmationStacksItsListsAndCancelSendsNothing) {
  ASSERT_NE(openPage(), nullptr);
  MergeOrderConfirmWidget* c = select(0);
  ASSERT_NE(c, nullptr);
  // The chosen card is the source and the table's selected order the target, so the first card
  // reads from 102 to 101.
  EXPECT_EQ(c->valueLabel()->fullText(), u"No. 102 to No. 101"_s);
  EXPECT_EQ(c->valueLabel()->font().pixelSize(), Theme::font(48.0, true).pixelSize());
  EXPECT_EQ(c->valueLabel()->maxLines(), 2);
  // Whole-number arithmetic for at least 80 percent of the window: a root 400 wide asks for 320.
  EXPECT_GE(c->width(), rig.root->width() * 8 / 10) << "the popup spans the screen";
  // Both panels are found by object name, and their entries by the same name with "Item" added,
  // such as "applyListItem". Renaming one in the widget without the other breaks this lookup.
  for (const char* list : {"applyList", "notApplyList"}) {
    SCOPED_TRACE(list);
    auto* panel = c->findChild<QWidget*>(QString::fromUtf8(list));
    ASSERT_NE(panel, nullptr);
    const auto names = panel->findChildren<ThemedLabel*>(QString::fromUtf8(list) + u"Item"_s);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0]->text(), u"Discount on bill"_s);
    EXPECT_EQ(names[1]->text(), u"Extra fee"_s);
    // Both positions are mapped into the confirmation, since the labels' own coordinates may
    // belong to different parents. A larger y is further down.
    EXPECT_GT(names[1]->mapTo(c, QPoint()).y(), names[0]->mapTo(c, QPoint()).y())
        << "one name under the other";
  }
  auto* confirm = c->buttons()->confirmButton();
  auto* cancel = c->buttons()->cancelButton();
  EXPECT_LT(confirm->mapTo(c, QPoint()).y(), cancel->mapTo(c, QPoint()).y()) << "Confirm on top";
  // Too low a window scrolls the body above the buttons: its texts are read in full.
  auto* body = c->findChild<QScrollArea*>(u"confirmBody"_s);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(payment_test::lowContrastTexts(body->widget()), QStringList());
  EXPECT_EQ(payment_test::lowContrastTexts(c->buttons()), QStringList());
  zelmora_test::edgeShot(rig.root, u"phone_merge_order_confirm"_s);

  rig.click(cancel);
  ASSERT_TRUE(QTest::qWaitFor([&] { return confirmation() == nullptr; }, 2000));
  // The fake server records each merge it is asked for, so an empty list shows that Cancel made no
  // request at all.
  EXPECT_TRUE(server->orderMerges.empty());
  EXPECT_NE(page(), nullptr) << "the page stays as it was";
  EXPECT_EQ(page()->list()->cards().size(), 3u);
}

TEST_P(MobileMergeOrderScreenTest, ConfirmMergesAndLandsOnTheTableOrderUnderItsToast) {
  ASSERT_NE(openPage(), nullptr);
  // Read after the page has opened, so that the loads made on the way there do not count as the
  // reload after the merge.
  const int loads = server->listCalls;
  MergeOrderConfirmWidget* c = select(1);
  ASSERT_NE(c, nullptr);
  rig.click(c->buttons()->confirmButton());
  // The merge runs asynchronously, and success closes two routes. Waiting for both keeps the route
  // check below from seeing the sheet halfway.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page() == nullptr && sheet() == nullptr; }, 2000))
      << "the page and the actions sheet close";
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
  ASSERT_EQ(server->orderMerges.size(), 1u);
  // The direction matters: o3 is merged into o1, and swapping the two ids would keep the wrong
  // order.
  EXPECT_EQ(server->orderMerges[0].fromOrderId, std::optional<QString>(u"o3"_s));
  EXPECT_EQ(server->orderMerges[0].toOrderId, std::optional<QString>(u"o1"_s));
  EXPECT_TRUE(shownToast(u"Merge order successfully"_s));
  EXPECT_GT(server->listCalls, loads) << "the table's orders were read again";
}

TEST_P(MobileMergeOrderScreenTest, ARefusedMergeKeepsThePageUnderTheMappedError) {
  server->mergeRefusal = u"order_duplicate"_s;
  ASSERT_NE(openPage(), nullptr);
  rig.click(select(0)->buttons()->confirmButton());
  EXPECT_TRUE(shownToast(u"Order is duplicated!"_s));
  // The refused request is recorded as well, so one entry shows that it was sent once and not
  // repeated after the error.
  ASSERT_EQ(server->orderMerges.size(), 1u);
  ASSERT_NE(page(), nullptr);
  EXPECT_FALSE(page()->loaderVisible());
  EXPECT_EQ(page()->list()->cards().size(), 3u) << "the candidates unchanged";
  // Searched without the visibility test that sheet() makes, because the sheet only has to exist
  // beneath the page.
  EXPECT_NE(rig.root->findChild<TableOrderActionsBottomSheet*>(), nullptr) << "under the page";
}

TEST_P(MobileMergeOrderScreenTest, TabWalksBackSelectAndMoreEscapeLeavesAndEveryTextReads) {
  MobileMergeOrderScreen* p = openPage();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), card(0)->selectButton()) << "the first Select first";
  // The walk starts from the back button and not from the initial focus, so that the whole order
  // is covered. Four Tabs give five entries with the starting one.
  p->backButton()->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> walk{QApplication::focusWidget()};
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk.push_back(QApplication::focusWidget());
  }
  // Only the second card adds two stops, as it alone has more than two lines and so a link.
  const std::vector<QWidget*> expected{p->backButton(), card(0)->selectButton(),
                                       card(1)->selectButton(), card(1)->moreLink(),
                                       card(2)->selectButton()};
  EXPECT_EQ(walk, expected);
  // Return on the link unfolds the card.
  card(1)->moreLink()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(card(1)->moreLink(), Qt::Key_Return);
  EXPECT_TRUE(card(1)->isExpanded());
  EXPECT_EQ(payment_test::lowContrastTexts(p), QStringList());
  const auto phone = MergeOrderLinesView::phoneLook();
  // The row texts are checked from the look's own inks against the row face, besides the scan of
  // the page above.
  EXPECT_GE(contrastRatio(MergeOrderLinesView::priceInk(phone).rgba(), phone.rowFace), 4.5);
  EXPECT_GE(contrastRatio(MergeOrderLinesView::nameInk(phone).rgba(), phone.rowFace), 4.5);
  // Sent to whichever widget has the focus, so Escape has to reach the page from inside a card.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page() == nullptr; }, 2000));
  EXPECT_NE(sheet(), nullptr) << "back to the actions sheet";
  EXPECT_TRUE(server->orderMerges.empty());
}

// Every test above runs once for each phone size, which GetParam() hands to open().
INSTANTIATE_TEST_SUITE_P(PhoneSizes, MobileMergeOrderScreenTest,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::table_order_screen_test::mobile_merge
