/*
 * Drives the sale screen's header through real key presses and clicks and checks what reaches the
 * state holders behind it. Each test signs in, mounts a header wired by the rig's headerDeps,
 * acts, and then compares widget and holder, in both directions: input must change the holder, and
 * a change in the holder must show in the header. Gift-card requests wait on the rig's manual
 * timers, so tests advance the clock themselves. Orders and tables open nothing here; the rig
 * notes their names.
 */
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>

#include "app/basekit/text_controller.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/svg_icon.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora::home_test {
namespace {

// The header pointer doesn't own the widget and is null until mountHeader has run; typeSearch
// needs it.
class HomeHeaderTest : public HomeRig {
 protected:
  HomeProductHeader* mountHeader() {
    header = mount(new HomeProductHeader(headerDeps()));
    // The stretch below takes the spare height, so the header keeps its own height at the top.
    column->addStretch(1);
    return header;
  }
  // Types one character at a time into the focused field, so the holder sees each intermediate
  // text. The text is added to what the field already holds.
  void typeSearch(const QString& text) {
    QLineEdit* input = header->search()->productField()->input();
    input->setFocus();
    typeText(input, text);
  }
  QString filter() { return products()->state().filter; }

  HomeProductHeader* header = nullptr;
};

TEST_F(HomeHeaderTest, OnlineOrdersShowTheirCountAndAreHighlightedByANewOrder) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountHeader();
  HeaderMenuItem* online = header->onlineOrdersItem();
  struct Case {
    int count;
    bool newOrder;
    bool badgeShown;
    const char* badge;
  };
  // The holder carries its state from row to row, so the new order comes last. That row has a
  // count of 0 and a new order: the badge stays hidden while the item is highlighted, which shows
  // that the badge follows the count and the highlight follows the order.
  for (const Case& c :
       {Case{0, false, false, "0"}, Case{3, false, true, "3"}, Case{0, true, false, "0"}}) {
    SCOPED_TRACE(c.count);
    notifications->setCountOnlineOrder(c.count);
    if (c.newOrder) notifications->addNewOrder(qs("order-9"));
    EXPECT_EQ(online->badgeLabel()->isVisibleTo(header), c.badgeShown);
    EXPECT_EQ(online->badgeLabel()->text(), qs(c.badge));
    EXPECT_EQ(online->highlighted(), c.newOrder);
    // The highlight changes both colour and weight, so both are compared, on the palette and font
    // the label really uses.
    const QColor title = online->titleLabel()->palette().color(QPalette::WindowText);
    EXPECT_EQ(title.rgba(), c.newOrder ? kHeaderHighlight : AppColors::text);
    EXPECT_EQ(online->titleLabel()->font().bold(), c.newOrder);
  }
  EXPECT_FALSE(header->tablesItem()->highlighted());
  // A default table is enough: its presence in the help list highlights the tables item and must
  // leave the POS orders item alone.
  HelpTable help;
  notifications->addTableNeedToHelp(help);
  EXPECT_TRUE(header->tablesItem()->highlighted());
  EXPECT_FALSE(header->posOrdersItem()->highlighted());
  EXPECT_EQ(lowContrastTexts(header), QStringList());
}

TEST_F(HomeHeaderTest, QuickSaleSortAndSwitcherFollowRightsLayoutAndShopSettings) {
  struct Case {
    const char* name;
    bool isV2;
    bool sortView;
    bool resizing;
    bool canCreate;
    bool sortShown;
    bool switcherShown;
  };
  // In the menu layout the sort and the switcher each follow their own shop setting. In the
  // category layout both show even with both settings off, as the third row has it. Quick sale
  // depends on the order right alone.
  const Case cases[] = {
      {"menu layout, sort off", true, false, true, true, false, true},
      {"menu layout, both off", true, false, false, true, false, false},
      {"category layout, both off", false, false, false, true, true, true},
      {"no order rights", false, true, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    isV2 = c.isV2;
    // The config is read again after isV2 changes and before the header is built, so that the
    // header starts with the layout of this row.
    homeConfig->getFromCached();
    ShopVisibilitySetting visibility;
    visibility.enableSortView = c.sortView;
    visibility.allowViewResizing = c.resizing;
    // Both vectors are spelled out because a bare braced list can't be an operand of the
    // conditional operator.
    signInAs(c.canCreate ? std::vector<UserPermissionEnum>{UserPermissionEnum::kiosk_create_order}
                         : std::vector<UserPermissionEnum>{},
             UserRole::food_runner, visibility);
    auto* shown = mountHeader();
    EXPECT_EQ(shown->quickSale()->isVisibleTo(shown), c.canCreate);
    EXPECT_EQ(shown->sortWidget()->isVisibleTo(shown), c.sortShown);
    EXPECT_EQ(shown->switcher()->isVisibleTo(shown), c.switcherShown);
    // Deleting the header takes it out of the column, so the next row doesn't stack a second one
    // above or below it.
    delete shown;
  }
}

TEST_F(HomeHeaderTest, SearchSendsEveryKeystrokeAndFollowsAFilterSetElsewhere) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountHeader();
  // The controller belongs to the field, so the reference holds as long as the header is mounted.
  TextController& field = header->search()->productField()->controller();
  typeSearch(qs("Cà Phê "));
  EXPECT_EQ(filter(), qs("Cà Phê "));
  // The filter equals the typing, so the field keeps capitals, marks and the blank.
  EXPECT_EQ(field.text(), qs("Cà Phê "));

  // Choosing a category clears the filter in the holder, and the field must follow although nobody
  // typed in it.
  products()->add(SetProductCategoryEvent{catalogue_test::category("c1", "Coffee")});
  EXPECT_EQ(filter(), QString());
  EXPECT_EQ(field.text(), QString());

  typeSearch(qs("tra"));
  EXPECT_EQ(filter(), qs("tra"));
  // Another spelling of the same search leaves the field alone.
  products()->add(SetFilterEvent{qs("TRÀ")});
  // "TRÀ" and "tra" differ just in case and marks, so they count as the same search. Writing the
  // filter back would change the text under the user's hands.
  EXPECT_EQ(field.text(), qs("tra"));
  // The clear button empties both.
  click(header->search()->productField()->clearButton());
  EXPECT_EQ(field.text(), QString());
  EXPECT_EQ(filter(), QString());
}

TEST_F(HomeHeaderTest, GiftCardModeSwapsSearchAndSortAndKeepsTheQuickSaleSpace) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountHeader();
  typeSearch(qs("latte"));
  // Taken before the mode changes, to be compared with the place in gift-card mode below.
  const QRect sortPlace = header->sortWidget()->geometry();
  homeConfig->setMode(HomeScreenMode::gift_card);
  // Lets the layout settle after the change of mode, before indexes and positions are read.
  QApplication::processEvents();
  EXPECT_EQ(header->search()->stack()->currentIndex(), 1);
  EXPECT_EQ(header->sortWidget()->stack()->currentIndex(), 1);
  // The gift-card search filters the route's list at every change; the sort asks page 1 the
  // other way round and shows the holder's direction.
  ASSERT_TRUE(header->search()->giftCardField()->isEnabled());
  ASSERT_TRUE(header->sortWidget()->giftCardSort()->isEnabled());
  QLineEdit* cardInput = header->search()->giftCardField()->input();
  cardInput->setFocus();
  typeText(cardInput, qs("gold"));
  // The filter is in the holder at once, but the request waits for the clock to move.
  EXPECT_EQ(giftCards->state().filter, qs("gold"));
  timers->advance(std::chrono::milliseconds(500));
  // Four keystrokes for "gold" lead to a single request with the full word. The ASSERT protects
  // the index on the next line.
  ASSERT_EQ(giftCardFake->requests.size(), 1u);
  EXPECT_EQ(giftCardFake->requests[0].filter, qs("gold"));
  click(header->sortWidget()->giftCardSort()->tapArea());
  timers->advance(std::chrono::milliseconds(500));
  ASSERT_EQ(giftCardFake->requests.size(), 2u);
  EXPECT_EQ(giftCardFake->requests[1].order, qs("DESC"));
  EXPECT_EQ(giftCardFake->requests[1].page, 1);
  EXPECT_EQ(header->sortWidget()->giftCardSort()->sort(), Sort::desc);
  // The two sorts keep separate directions: turning the gift cards to descending leaves the
  // products ascending.
  EXPECT_EQ(header->sortWidget()->productSort()->sort(), Sort::asc);
  // Just the button is hidden. The widget around it stays visible and keeps its width, which is
  // why the sort beside it hasn't moved.
  EXPECT_FALSE(header->quickSale()->button()->isVisibleTo(header));
  EXPECT_TRUE(header->quickSale()->isVisibleTo(header));
  EXPECT_EQ(header->sortWidget()->geometry(), sortPlace);

  homeConfig->setMode(HomeScreenMode::cart);
  EXPECT_EQ(header->search()->stack()->currentIndex(), 0);
  // The product search was out of sight, not reset, so "latte" is still there on return.
  EXPECT_EQ(header->search()->productField()->controller().text(), qs("latte"));
  EXPECT_TRUE(header->quickSale()->button()->isVisibleTo(header));
}

// The sort has two states, so a second tap undoes the first. The icon is checked each time because
// it must follow the holder.
TEST_F(HomeHeaderTest, SortTappedTwiceReturnsToTheFirstOrder) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountHeader();
  SortButton* sort = header->sortWidget()->productSort();
  EXPECT_EQ(products()->state().sort, Sort::asc);
  click(sort->tapArea());
  EXPECT_EQ(products()->state().sort, Sort::desc);
  EXPECT_EQ(sort->icon()->asset(), qs("assets/icons/ic_sort_desc.svg"));
  click(sort->tapArea());
  EXPECT_EQ(products()->state().sort, Sort::asc);
  EXPECT_EQ(sort->icon()->asset(), qs("assets/icons/ic_sort_asc.svg"));
}

TEST_F(HomeHeaderTest, SwitcherSelectsAndStoresTheDensity) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  // Stored before the config reads the preferences, and both before the header is built, so that
  // the switcher starts from this value.
  shelf.store.data->preferences().saveHomeGridCount(columnCount(HomeGridCount::larger));
  homeConfig->getFromCached();
  mountHeader();
  HomeGridSwitcherWidget* switcher = header->switcher();
  // "larger" can only come from the preference: neither button is selected.
  EXPECT_FALSE(switcher->largeButton()->selected());
  EXPECT_FALSE(switcher->smallButton()->selected());
  // Selecting one button must release the other, starting here from a state where neither is
  // selected.
  click(switcher->smallButton()->tapArea());
  EXPECT_EQ(homeConfig->state().gridCount, HomeGridCount::small);
  EXPECT_TRUE(switcher->smallButton()->selected());
  EXPECT_FALSE(switcher->largeButton()->selected());
  click(switcher->largeButton()->tapArea());
  EXPECT_TRUE(switcher->largeButton()->selected());
  // The preference holds a number of columns, not the enum value, so both sides are converted. The
  // last tap has replaced the stored "larger".
  EXPECT_EQ(shelf.store.data->preferences().getHomeGridCount(), columnCount(HomeGridCount::large));
}

TEST_F(HomeHeaderTest, EveryControlIsReachedByTabAndPressedByTheKeyboard) {
  signInAs({UserPermissionEnum::kiosk_create_order});
  mountHeader();
  // Eight steps give nine names. The three header items share the name "tapArea", so the walk
  // can't tell them apart; the key presses below show which is which.
  const QStringList walk = tabWalk(header->findChild<QWidget*>(qs("drawerMenuButton")), 8);
  EXPECT_EQ(walk.join(u' ').toStdString(),
            (QStringList{qs("drawerMenuButton"), qs("tapArea"), qs("tapArea"), qs("tapArea"),
                         qs("productSearchInput"), qs("quickSaleButton"), qs("sortButton"),
                         qs("toggleGridItem"), qs("toggleGridItem")})
                .join(u' ')
                .toStdString());
  // Three keys are tried, one on each item: Return, Space, and the Enter key of the number pad.
  // The focus is set directly so each press hits a known item.
  header->posOrdersItem()->tapArea()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(header->posOrdersItem()->tapArea(), Qt::Key_Return);
  header->onlineOrdersItem()->tapArea()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(header->onlineOrdersItem()->tapArea(), Qt::Key_Space);
  header->tablesItem()->tapArea()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(header->tablesItem()->tapArea(), Qt::Key_Enter);
  // The order of the names also proves that no key press opened an item twice.
  EXPECT_EQ(opened, (QStringList{qs("pos"), qs("online"), qs("tables")}));
  EXPECT_EQ(lowContrastTexts(header), QStringList());

  // The header in cart mode with a new online order, on the design window.
  notifications->setCountOnlineOrder(3);
  notifications->addNewOrder(qs("order-1"));
  screenshot(root, "sale_header");
}

// The header beside the cart, in cart mode with new online orders, built in the smallest and the
// largest window at that window's scale: nothing cut.
class HomeHeaderPicturesTest : public HomeHeaderTest, public testing::WithParamInterface<QSize> {};

TEST_P(HomeHeaderPicturesTest, TheHeaderAtTheEdgeSizes) {
  zelmora_test::useWindowSize(root, GetParam());
  signInAs({UserPermissionEnum::kiosk_create_order});
  // Comes after the window size, as the margin is worked out from the current scale. It leaves the
  // header just the width it has beside the cart.
  besideTheCart();
  mountHeader();
  notifications->setCountOnlineOrder(3);
  notifications->addNewOrder(qs("order-1"));
  zelmora_test::edgeShot(root, qs("sale_header"));
}

// Makes one test for each edge size, with the size in its name, so a failure tells which window it
// was.
INSTANTIATE_TEST_SUITE_P(EdgeSizes, HomeHeaderPicturesTest,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::home_test
