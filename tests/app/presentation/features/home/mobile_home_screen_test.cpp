// The phone sale screen over the real catalogue, cart and session holders in the phone layout:
// the painted rows and their gestures, the floating cart bar, choose-product mode, the app bar's
// shortcuts, the category and added-items sheets, the phone side menu, the keyboard walk,
// contrast and the cut-checked pictures.

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "app/common/utils/keyed_timers.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/features/cart/widgets/mobile_cart_switcher_bottom_sheet.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/catalogue/widgets/mobile_sale_sheets.h"
#include "app/presentation/features/catalogue/widgets/mobile_search_headers.h"
#include "app/presentation/features/catalogue/widgets/no_printer_connection_widget.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/create_quick_sale_widget.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/image_cache.h"
#include "app/presentation/kit/pinned_header_list.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/widgets/order/bottom_order_info_records.h"
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora::home_test {
namespace {

using catalogue_test::category;
using catalogue_test::item;
using V = ItemVisibilityEnum;

// Loaded in detail without choices: a tap adds it straight away.
Product simple(const char* id, const char* name, double price = 350) {
  // Prices are in hundredths of the dollar here: the default 350 is what the tests below read as
  // $3.50, so two of them make $7.00.
  Product p = item(id, name, price);
  p.isDetail = true;
  return p;
}

// An item with two sizes: it needs the detail first.
Product sized(const char* id, const char* name) {
  // The item's own price equals that of its small size. Only the large one differs, so a line of
  // two large at 550 each comes to 1100, shown as $11.00 in the added-items test.
  Product p = item(id, name, 450);
  p.isDetail = true;
  ProductSize small;
  small.id = qs("s");
  small.size = qs("Small");
  small.price = 450;
  ProductSize large;
  large.id = qs("l");
  large.size = qs("Large");
  large.price = 550;
  p.productSizes = {small, large};
  return p;
}

// One item for each kind of row: plain with a long description, with sizes, and unavailable. The
// order matters, since the picture test reaches the sizes through items[1], and several tests
// count on exactly three rows.
std::vector<Product> shelfItems() {
  Product closed = simple("p3", "Bánh mì", 300);
  closed.visibility = V::unavailable;
  Product latte = simple("p1", "Latte", 350);
  latte.description = qs("Espresso with steamed milk and a thin layer of foam on top");
  return {latte, sized("p2", "Trà đào"), closed};
}

// Tests sign in, load the catalogue and fill the cart before calling mountScreen, because the
// screen is built over the holders as they stand. Callbacks that would leave the screen write a
// short string into `opened`, and a test compares that list with the one it expects.
class MobileHomeScreenTest : public HomeRig {
 protected:
  // The temporary folder is a member, so it already exists when this body runs and its path can be
  // handed to the cache. Sharing `timers` lets a test move the cache's clock together with the
  // screen's.
  MobileHomeScreenTest() {
    ImageCache::setInstance(
        std::make_unique<ImageCache>(ImageCacheOptions{.folder = images.path(), .timers = timers}));
  }
  // The body runs before the members are destroyed, so the shared cache is dropped while its
  // folder and timers still exist. Otherwise the global instance would outlive the fixture and
  // reach the next test.
  ~MobileHomeScreenTest() override { ImageCache::setInstance(nullptr); }

  // Builds a fresh set for each mount. The holders are the fixture's own, so what a test loaded or
  // added beforehand is on the screen from the start.
  MobileHomeDeps screenDeps() {
    MobileHomeDeps d;
    d.products = products();
    d.cart = cart;
    d.user = user;
    d.notifications = notifications;
    d.actions = productActions();
    d.openQuickSale = [this](QWidget*) { opened << qs("quickSale"); };
    // Unlike its neighbours this one opens the real sheet, because the category test has to see
    // how clearing the search and choosing a category follow each other.
    d.openCategories = [this](QWidget* from, std::function<void()> onClear,
                              SharedList<Category> categories, std::optional<Category> current) {
      unawaited(MainModal::showMobileCategoryListModal(from, saleHolders(), std::move(onClear),
                                                       std::move(categories), std::move(current)));
    };
    d.showAddedItems = [this](QWidget*, const Product& p) {
      opened << qs("sheet:") + p.id.value_or(QString());
    };
    d.openDetail = [this](const Product& p) {
      opened << qs("/product:") + p.id.value_or(QString());
    };
    // The two flags print as 0 or 1, so a cart opened for a table reads "/cart:0,1" and a plain
    // one "/cart:0,0".
    d.openCart = [this](const CartArgs& args) {
      opened << qs("/cart:%1,%2").arg(args.isGiftCardCart).arg(args.isTableOrder);
    };
    d.openOrders = [this](bool online) { opened << (online ? qs("online") : qs("pos")); };
    d.openTables = [this] { opened << qs("tables"); };
    d.drawer = [this] { return new HomeDrawerWidget(drawerDeps()); };
    d.timers = timers;
    // Built on the same timers as the screen, so that debounced work also moves with the clock the
    // tests advance instead of with real time.
    d.debouncer = std::make_shared<KeyedDebouncer>(timers);
    return d;
  }
  void signInCashier() { signInAs({UserPermissionEnum::kiosk_create_order}); }
  void signInManager() { signInAs({UserPermissionEnum::kiosk_create_order}, UserRole::manager); }
  // Replaces the catalogue and returns once the new one is in the state. A failed ASSERT ends only
  // this helper, not the test that called it, so later failures in the same test may merely follow
  // from a load that timed out.
  void load(std::vector<Product> items, std::vector<Category> categories = {}) {
    productsFake()->cache.clear();  // a load serves what it is given, not the last one
    productsFake()->server = std::move(items);
    productsFake()->serverCategories = std::move(categories);
    shelf.timers->advance(std::chrono::milliseconds(600));  // past the load throttle's window
    // Tests that loop load several times, and the status may still be success from the round
    // before. Waiting for the list to differ from this one proves that the new load has arrived.
    const auto before = products()->state().products;
    products()->add(InitProductEvent{qs("shop-1")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return products()->state().status == ProductStatus::success &&
                 products()->state().products != before;
        },
        5000));
  }
  // The window size is set before the screen is constructed, so sizes worked out during
  // construction already use the right phone. The column's margins go to zero and the screen gets
  // the stretch, so that it fills the window edge to edge; the events are then run so that rows
  // have their positions before a test clicks them.
  MobileHomeScreen* mountScreen(bool chooseProduct = false, bool warning = false,
                                QSize size = {390, 844}) {
    zelmora_test::useWindowSize(root, size);
    screen = mount(new MobileHomeScreen(screenDeps(), chooseProduct, warning, [this] { ++hides; }));
    column->setContentsMargins(0, 0, 0, 0);
    column->setStretchFactor(screen, 1);
    QApplication::processEvents();
    return screen;
  }
  MobileProductListWidget* list() const { return screen->productList(); }
  // Gives the point in viewport coordinates. An id without a row yields a null point, which QTest
  // takes as the middle of the widget, so callers must pass ids that are in the list and in view.
  QPoint rowCentre(const char* id) const {
    const auto row = list()->rowOf(qs(id));
    return row ? list()->view()->visualRect(list()->model()->index(*row)).center() : QPoint();
  }
  void tap(const char* id) {
    QTest::mouseClick(list()->view()->viewport(), Qt::LeftButton, {}, rowCentre(id));
    QApplication::processEvents();
  }
  // Presses, moves the fake clock by the long-press time while the button is down, then releases
  // at the same spot. Without the advance no time would pass for the timers and the gesture would
  // be an ordinary tap.
  void longPress(const char* id) {
    QWidget* viewport = list()->view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(id));
    timers->advance(ProductListWidget::kLongPress);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(id));
    QApplication::processEvents();
  }
  // The row's pill as painted: "n items", or empty for the plus.
  QString pill(const char* id) const { return list()->delegate()->pillText(qs(id)); }
  // Adds a line straight through the cart, not through the screen, and blocks until the cart has
  // answered. The answer's text is not looked at, so this confirms only that the event was
  // handled. The line goes to whichever cart is active at that moment.
  void addLine(Product line) {
    bool done = false;
    cart->add(
        AddItemEvent{std::move(line), false, [&done](std::optional<QString>) { done = true; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 3000));
    QApplication::processEvents();
  }
  // Asks for the state the bar is heading to, so tests need not wait for its entrance to finish.
  bool cartBarShown() const { return screen->cartBar()->isShownTarget(); }

  // Keeps the phone layout in force for the whole life of the fixture, from before the first
  // screen is built.
  zelmora_test::ScopedCompactLayout compact;
  QTemporaryDir images;
  // The screen mounted last. Tests that mount in a loop delete it at the end of each round, after
  // which the pointer must not be used until mountScreen sets it again.
  MobileHomeScreen* screen = nullptr;
  int hides = 0;
};

// Each round expects both the exact list of things opened and the change in units, so a gesture
// that does the right thing and something extra still fails. The same tap on p2 opens the product
// page while it is out of the cart and the added-items sheet once it is in.
TEST_F(MobileHomeScreenTest, RowGesturesFollowTheItemTheCartAndTheRights) {
  struct Case {
    const char* name;
    bool manager;
    const char* id;
    bool longPress;
    bool inCartFirst;
    QStringList opened;
    int unitsAdded;
  };
  const Case cases[] = {
      {"a cashier's tap on an unavailable item", false, "p3", false, false, {}, 0},
      {"a cashier's long press on an unavailable item", false, "p3", true, false, {}, 0},
      {"a manager's tap on an unavailable item", true, "p3", false, false, {qs("/product:p3")}, 0},
      {"a tap on a simple item", false, "p1", false, false, {}, 1},
      {"a tap on an item with sizes", false, "p2", false, false, {qs("/product:p2")}, 0},
      {"a tap on an item with sizes in the cart", false, "p2", false, true, {qs("sheet:p2")}, 0},
      {"a long press on a simple item", false, "p1", true, false, {qs("/product:p1")}, 0},
      {"a long press on a simple item in the cart", false, "p1", true, true, {qs("sheet:p1")}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.manager ? signInManager() : signInCashier();
    load(shelfItems());
    // The cart holder lives through all rounds, so lines left by the round before would turn an
    // item that should be out of the cart into one that is in it.
    cart->add(ClearCartEvent{});
    // Adds the catalogue's own copy of the product, so the line carries the same id as the row,
    // and does so before the screen is mounted.
    if (c.inCartFirst)
      for (const Product& p : *products()->state().products)
        if (p.id == qs(c.id)) addLine(p);
    mountScreen();
    opened.clear();
    // Counting the difference keeps the first line out of the result: a long press on p1 already
    // in the cart starts at 1, ends at 1 and gives 0.
    const int before = inCartCount(cart->activeCart(), qs(c.id));
    c.longPress ? longPress(c.id) : tap(c.id);
    QApplication::processEvents();
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(inCartCount(cart->activeCart(), qs(c.id)) - before, c.unitsAdded);
    delete screen;
  }
}

// Follows one item from the plus to a count of two, checking that the row's pill, the bar's count
// and the bar's amount all agree with the cart.
TEST_F(MobileHomeScreenTest, TwoTapsOnASimpleItemShowTwoItemsOnItsPillAndTheCartsTotalOnTheBar) {
  signInCashier();
  load(shelfItems());
  mountScreen();
  EXPECT_EQ(pill("p1"), QString()) << "the plus while out of the cart";
  EXPECT_FALSE(cartBarShown());
  tap("p1");
  // The second tap waits for the first to show up, so it is made on an item already in the cart
  // and has to raise that count instead of starting over.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pill("p1") == qs("1 item"); }, 3000));
  tap("p1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return pill("p1") == qs("2 items"); }, 3000));
  EXPECT_EQ(pill("p2"), QString());
  EXPECT_TRUE(cartBarShown());
  FloatingBarButton* bar = screen->cartButton()->button();
  EXPECT_EQ(bar->titleText(), qs("Ordered"));
  EXPECT_EQ(bar->subtitleText(), qs("2 items"));
  // The amount is checked twice: against the cart's own total, and against a fixed text that would
  // catch a wrong total shared by both sides. Two units at 350 make 700, written as $7.00.
  EXPECT_EQ(bar->amountText(), formatCurrency(cartOrderInfo(*cart).total));
  EXPECT_EQ(bar->amountText(), qs("$7.00")) << "two at $3.50";
  EXPECT_GT(screen->cartBar()->listGap(), 0) << "the last row stays clear of the bar";
}

// A take-away-only shop's cart refuses a time-billed service: the row shows the cart's message
// and nothing is added.
TEST_F(MobileHomeScreenTest, ARefusedAddShowsTheCartsMessageAndAddsNothing) {
  signInCashier();
  Product room = simple("p7", "Meeting room");
  room.type = ProductType::billable;
  load({room});
  // The shop is swapped before the cart is initialised again, and the test then waits until
  // dine-in is gone. Tapping earlier would try the add under the former shop's rules.
  cartInteractor->shop = cart_test::shopAllowing(false, true, CartType::toGo);
  cart->add(InitCartEvent{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cart->state().hasDineIn(); }, 3000));
  mountScreen();
  tap("p7");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toastTexts().isEmpty(); }, 3000));
  EXPECT_EQ(toastTexts().value(0), qs("The service does not support adding to takeaway orders!"));
  EXPECT_TRUE(cart->activeCart().items->empty());
  EXPECT_EQ(pill("p7"), QString());
  EXPECT_FALSE(cartBarShown());
}

// The count on the bar is the sum of the quantities, not the number of lines, while the badge
// counts open carts and stays at 0 when there is just one.
TEST_F(MobileHomeScreenTest, TheCartBarFollowsTheLinesTheOpenCartsAndTheCreateRight) {
  struct Case {
    const char* name;
    bool mayCreate;
    std::vector<int> quantities;
    bool secondCart;
    bool shown;
    QString count;
    int badge;
  };
  const Case cases[] = {
      {"an empty cart", true, {}, false, false, {}, 0},
      {"lines of 2 and 3", true, {2, 3}, false, true, qs("5 items"), 0},
      {"one line of 1", true, {1}, false, true, qs("1 item"), 0},
      {"a user who may not create orders", false, {2}, false, false, {}, 0},
      // Last: the second cart stays open.
      {"two open carts", true, {1}, true, true, qs("1 item"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.mayCreate ? signInCashier() : signInAs({});
    load(shelfItems());
    cart->add(ClearCartEvent{});
    int n = 0;
    for (int q : c.quantities) {
      // The first line gets the id p1 and later ones p9, so quantities of 2 and 3 stay two
      // separate lines and the bar has to add them up to 5.
      Product line = simple(n++ ? "p9" : "p1", "Latte");
      line.quantity = q;
      addLine(line);
    }
    if (c.secondCart) {
      cart->add(CreateNewCartEvent{});
      ASSERT_TRUE(QTest::qWaitFor([&] { return cart->state().carts->size() == 2; }, 3000));
      // Goes back to the front cart, which holds the line, after the new one was opened. The bar
      // then shows "1 item" for the active cart while its badge says 2 for the carts.
      cart->add(UpdateActiveCardIdEvent{cart->state().carts->front().id});
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return cart->state().activeCartId == cart->state().carts->front().id; }, 3000));
    }
    mountScreen();
    EXPECT_EQ(cartBarShown(), c.shown);
    EXPECT_EQ(screen->appBar()->quickSaleButton()->isVisibleTo(screen), c.mayCreate)
        << "no quick sale without the create right";
    if (c.shown) {
      EXPECT_EQ(screen->cartButton()->button()->subtitleText(), c.count);
      EXPECT_EQ(screen->cartButton()->badgeCount(), c.badge);
    }
    delete screen;
  }
}

// Uses Shift+F10, the keyboard's usual way to ask for a context menu, in place of holding the bar.
// The bar's tap area needs the focus first, since the key goes to that widget.
TEST_F(MobileHomeScreenTest, AHeldCartBarOpensTheSwitcherOfTheOpenCarts) {
  signInCashier();
  load(shelfItems());
  addLine(simple("p1", "Latte"));
  cart->add(CreateNewCartEvent{});
  addLine(simple("p9", "Latte"));
  mountScreen();
  ASSERT_TRUE(cartBarShown());
  QWidget* bar = screen->cartButton()->button()->tapArea();
  bar->setFocus(Qt::TabFocusReason);
  QTest::keyClick(bar, Qt::Key_F10, Qt::ShiftModifier);
  MobileCartSwitcherBottomSheet* sheet = nullptr;
  // The sheet is looked up again on each poll because it comes into being some time after the key
  // press; finding it is not enough, it must also be visible.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = root->findChild<MobileCartSwitcherBottomSheet*>();
        return sheet && sheet->isVisible();
      },
      3000));
  EXPECT_EQ(sheet->title()->text(), qs("Order (2)"));
  EXPECT_EQ(sheet->rows().size(), 2u);
  root->pop();
}

// Both rounds ask for the printer warning, so its absence in choose-product mode comes from the
// mode and not from the argument. The line added before the loop stays in the cart, which keeps
// the bar there to be clicked in both rounds.
TEST_F(MobileHomeScreenTest, ChooseProductModeHasTheBackBarNoMenuAndOpensTheCartForTheTable) {
  signInCashier();
  load(shelfItems());
  addLine(simple("p1", "Latte"));
  for (bool choose : {false, true}) {
    SCOPED_TRACE(choose);
    mountScreen(choose, true);
    opened.clear();
    EXPECT_EQ(screen->chooseProductBar() != nullptr, choose);
    EXPECT_EQ(screen->appBar() != nullptr, !choose);
    EXPECT_EQ(screen->scaffold() != nullptr, !choose) << "no side menu in choose-product mode";
    EXPECT_EQ(screen->banner() != nullptr, !choose) << "no printer notice in choose-product mode";
    if (choose) {
      EXPECT_EQ(screen->chooseProductBar()->titleLabel()->fullText(), qs("Choose product"));
      EXPECT_TRUE(screen->chooseProductBar()->backButton()->isVisibleTo(screen));
    }
    click(screen->cartButton()->button()->tapArea());
    EXPECT_EQ(opened, QStringList{choose ? qs("/cart:0,1") : qs("/cart:0,0")});
    delete screen;
  }
}

// Starts with nothing to report, then raises the online count, a new order and a table asking for
// help, and checks that only the matching buttons change colour. An invalid tint on the orders
// button means that it has no highlight.
TEST_F(MobileHomeScreenTest, TheAppBarsShortcutsBadgeAndHighlights) {
  signInCashier();
  load(shelfItems());
  mountScreen();
  HomeMobileAppBar* bar = screen->appBar();
  EXPECT_EQ(bar->onlineOrdersButton()->badge()->isVisibleTo(bar), false) << "0 shows no badge";
  notifications->setCountOnlineOrder(3);
  notifications->addNewOrder(qs("o-1"));
  HelpTable table;
  notifications->addTableNeedToHelp(table);
  QApplication::processEvents();
  EXPECT_TRUE(bar->onlineOrdersButton()->badge()->isVisibleTo(bar));
  // Compared with the state's own count instead of the 3 set above, because a new order was added
  // in between.
  EXPECT_EQ(bar->onlineOrdersButton()->badge()->count(), notifications->state().countOnlineOrder);
  EXPECT_EQ(bar->onlineOrdersButton()->iconTint(), QColor(kAppBarHighlight));
  EXPECT_EQ(bar->tablesButton()->iconTint(), QColor(kAppBarHighlight));
  EXPECT_FALSE(bar->ordersButton()->iconTint().isValid());
  // The buttons are clicked in a fixed order, so the list compared below also shows that each one
  // is wired to its own callback and fires once.
  for (AppBarIconButton* b : {bar->ordersButton(), bar->onlineOrdersButton(), bar->tablesButton(),
                              bar->quickSaleButton()})
    click(b->tapArea());
  EXPECT_EQ(opened, (QStringList{qs("pos"), qs("online"), qs("tables"), qs("quickSale")}));
  // The menu button opens the phone menu, 85 % of the width, without a close button beside it.
  click(bar->menuButton()->tapArea());
  ASSERT_TRUE(screen->scaffold()->isDrawerOpen());
  // On a scaffold 390 wide this is 331.5 before Scale::px turns it into whole pixels.
  EXPECT_EQ(screen->scaffold()->drawerWidth(), Scale::px(0.85 * screen->scaffold()->width()));
  EXPECT_FALSE(screen->scaffold()->closeButton()->isVisibleTo(screen->scaffold()));
  click(bar->menuButton()->tapArea());
  EXPECT_TRUE(screen->scaffold()->isDrawerOpen()) << "the button never closes it";
}

// Gift cards come first, so the home entry really has to bring the mode back from gift_card to
// cart instead of finding it there already.
TEST_F(MobileHomeScreenTest, ThePhoneMenusHomeAndGiftCardsSetTheModeAndOpenTheirScreens) {
  signInCashier();
  load(shelfItems());
  mountScreen();
  struct Case {
    const char* entry;
    HomeScreenMode mode;
    QString route;
  };
  for (const Case& c : {Case{"entryGiftCards", HomeScreenMode::gift_card, RouteName::giftCard},
                        Case{"entryHome", HomeScreenMode::cart, RouteName::home}}) {
    SCOPED_TRACE(c.entry);
    // Choosing an entry closes the menu, so each round opens it again.
    screen->scaffold()->openDrawer();
    auto* entry = screen->scaffold()->drawer()->findChild<QWidget*>(qs(c.entry));
    ASSERT_NE(entry, nullptr);
    click(entry);
    QApplication::processEvents();
    EXPECT_FALSE(screen->scaffold()->isDrawerOpen());
    EXPECT_EQ(homeConfig->state().mode, c.mode);
    EXPECT_EQ(topRoute(), c.route);
    // Takes the opened page away and waits for the depth to return to 1, so the next round's top
    // route is the one it opened itself.
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == 1; }, 3000));
  }
}

TEST_F(MobileHomeScreenTest, TheCategorySheetClearsTheSearchFirstAndTheSelectedOneDeselects) {
  signInCashier();
  load(shelfItems(), {category("c1", "Coffee", {qs("p1")}), category("c2", "Tea", {qs("p2")})});
  mountScreen();
  QLineEdit* search = screen->searchHeader()->search()->input();
  // Each entry pairs the category with the search text at the moment the category changed. Had the
  // category been set before the search was cleared, the second entry would read "category c1
  // search 'lat'".
  QStringList seen;  // the search text and the catalogue's category, at each step
  // The first entry in the list comes from binding, which reports the current value at once; the
  // other two come from choosing Coffee and from deselecting it.
  bindSlice(
      screen, *products(),
      [](const ProductState& s) { return s.category ? s.category->id : std::optional<QString>(); },
      [&](const std::optional<QString>& id) {
        seen << qs("category %1 search '%2'").arg(id.value_or(qs("none")), search->text());
      });
  // Opens the sheet through the category box and clicks a row, as a user would. Rows count from 0
  // in the order of the loaded categories, so 0 is Coffee and 1 is Tea.
  const auto choose = [&](int row) {
    click(screen->searchHeader()->categoryBox()->box());
    settle();
    auto* sheet = root->findChild<CategoryListBottomContent*>();
    ASSERT_NE(sheet, nullptr);
    click(sheet->rows().at(static_cast<std::size_t>(row)));
    QApplication::processEvents();
  };
  search->setFocus();
  typeText(search, qs("lat"));
  choose(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return products()->state().category.has_value(); }, 3000));
  EXPECT_EQ(screen->searchHeader()->categoryBox()->shownName(), qs("Coffee"));
  // Opened again, the selected row is bold with the check mark; choosing it deselects it.
  zelmora_test::StrayWindows strays;
  click(screen->searchHeader()->categoryBox()->box());
  settle();
  auto* sheet = root->findChild<CategoryListBottomContent*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(strays.shown().isEmpty()) << strays.shown().join(u',').toStdString();
  EXPECT_TRUE(sheet->checkedAt(0));
  EXPECT_FALSE(sheet->checkedAt(1));
  EXPECT_TRUE(sheet->nameOf(0)->font().bold());
  EXPECT_FALSE(sheet->nameOf(1)->font().bold());
  click(sheet->rows().at(0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !products()->state().category.has_value(); }, 3000));
  EXPECT_EQ(seen, (QStringList{qs("category none search ''"), qs("category c1 search ''"),
                               qs("category none search ''")}))
      << "the search is empty before the category changes";
  EXPECT_EQ(screen->searchHeader()->categoryBox()->shownName(), qs("All"));
}

// The cart holds p2 and p1, and the sheet for p2 must list only its own lines. The first round
// edits a line, the second chooses the item again; both must end on the product page with the
// sheet gone.
TEST_F(MobileHomeScreenTest, TheAddedItemsSheetFollowsTheCartAndGivesWayToTheProductPage) {
  signInCashier();
  load(shelfItems());
  const auto byId = [this](const char* id) {
    for (const Product& p : *products()->state().products)
      if (p.id == qs(id)) return p;
    return Product{};
  };
  // A copy of the catalogue's item, turned into a line of two. The 550 is the price of one unit,
  // so the sheet's price text is 2 × 550 = 1100, or $11.00.
  Product large = byId("p2");
  large.quantity = 2;
  large.totalPrice = 550;
  large.priceWithoutDiscount = 550;
  addLine(large);
  addLine(simple("p1", "Latte"));
  RouteTable table = zelmora_test::namedPages();
  // The page writes the product id and the edit flag into its object name, so the test can read
  // what the route was given: "product:p2:1" for an edit, "product:p2:0" for a new choice, and
  // "wrong" when the argument has another type.
  table.setPage(RouteName::product, [](const RouteSettings& s) -> QWidget* {
    auto* page = new QWidget;
    const auto* args = routeArgument<ProductDetailArgs>(s);
    page->setObjectName(args ? qs("product:%1:%2").arg(*args->product.id).arg(args->isEdit)
                             : qs("wrong"));
    return page;
  });
  AppNavigate::setRoot(root, &table);
  mountScreen();
  for (bool edit : {true, false}) {
    SCOPED_TRACE(edit);
    const int depth = root->depth();
    unawaited(MainModal::showMobileProductItemsInfoModal(screen, saleHolders(), byId("p2")));
    settle();
    auto* sheet = root->findChild<ProductItemsAddedBottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The first round added a second line of the item.
    ASSERT_EQ(sheet->lines().size(), edit ? 1u : 2u) << "only the item's own lines";
    EXPECT_EQ(sheet->lines()[0]->titleText(), qs("Trà đào (2)"));
    EXPECT_EQ(sheet->lines()[0]->priceText(), qs("$11.00")) << "the line's total of 2";
    // Another line of the item shows up while the sheet is open.
    Product again = large;
    again.quantity = 1;
    // The note makes this a different line from the first, so the sheet grows from one line to two
    // instead of raising a quantity. It stays in the cart, which is why the second round starts
    // with two.
    again.note = qs("less ice");
    if (edit) {
      addLine(again);
      ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->lines().size() == 2u; }, 3000));
    }
    click(edit ? sheet->lines()[0]->tapArea() : sheet->chooseAgainButton());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return root->findChild<ProductItemsAddedBottomSheet*>() == nullptr; }, 3000));
    // The sheet itself added one level. A page pushed on top of it would give depth + 2, so depth
    // + 1 means that the sheet was replaced.
    EXPECT_EQ(root->depth(), depth + 1) << "the page took the sheet's place";
    EXPECT_EQ(root->top()->widget()->objectName(), qs("product:p2:%1").arg(edit));
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == depth; }, 3000));
  }
  // The local table is destroyed at the end of the test, so the navigator goes back to the
  // fixture's pages first.
  AppNavigate::setRoot(root, &pages);
}

TEST_F(MobileHomeScreenTest, SameIdsKeepTheRowsScrollAndFocusAndALeavingItemTakesItsCountAway) {
  signInCashier();
  // Sixty rows are more than the phone's window can hold, so there is a real scroll position to
  // keep.
  std::vector<Product> many;
  for (int i = 0; i < 60; ++i) {
    const QByteArray id = QByteArray("m") + QByteArray::number(i);
    many.push_back(simple(id.constData(), "Item"));
  }
  load(many);
  mountScreen();
  // Checks the model's signals against its contents throughout the test and stops the run at the
  // first breach, which covers the row removal at the end as well.
  QAbstractItemModelTester tester(list()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  addLine(simple("m30", "Item"));
  QSignalSpy resets(list()->model(), &QAbstractItemModel::modelReset);
  list()->view()->setFocus();
  list()->view()->setCurrentIndex(list()->model()->index(30));
  // Set after the current row, because making a row current may scroll the list to it.
  list()->view()->verticalScrollBar()->setValue(list()->view()->verticalScrollBar()->maximum() / 2);
  const int scrolled = list()->view()->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);
  // The server sends the same items again, one of them at a new price.
  many[30].price = 999;
  productsFake()->server = many;
  shelf.timers->advance(std::chrono::milliseconds(600));  // the load throttle's window
  bool refreshed = false;
  products()->add(GetProductsEvent{.callback = [&](std::optional<QString>) { refreshed = true; },
                                   .isRefresh = true});
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed; }, 5000));
  QApplication::processEvents();
  // A model reset would make the view forget its current row, so the refresh has to update the
  // rows in place. The new price of 999 on row 30 shows that the update did arrive.
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(list()->delegate()->productAt(list()->model()->index(30))->price, 999);
  EXPECT_EQ(list()->view()->currentIndex().row(), 30);
  EXPECT_EQ(list()->view()->verticalScrollBar()->value(), scrolled);
  EXPECT_TRUE(list()->view()->hasFocus());

  // The item leaves the catalogue: its row goes with the next state.
  many.erase(many.begin() + 30);
  productsFake()->server = many;
  shelf.timers->advance(std::chrono::milliseconds(600));
  refreshed = false;
  products()->add(GetProductsEvent{.callback = [&](std::optional<QString>) { refreshed = true; },
                                   .isRefresh = true});
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed; }, 5000));
  QApplication::processEvents();
  EXPECT_FALSE(list()->rowOf(qs("m30")));
  EXPECT_EQ(list()->model()->rowCount(), 59);
}

// The same pull is made twice, first with a working server and then with a failing one. Either way
// it must cost exactly one request and leave the three rows standing.
TEST_F(MobileHomeScreenTest, APullRefreshesTheCatalogueAndAFailedOneEndsTheIndicatorFailed) {
  signInCashier();
  load(shelfItems());
  mountScreen();
  RefreshController* refresh = list()->pinned()->refresher()->controller();
  QWidget* viewport = list()->view()->viewport();
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    shelf.timers->advance(std::chrono::milliseconds(600));
    // Lets the time for showing an outcome pass, so the first round's completed state is over
    // before the second pull starts.
    timers->advance(PullToRefresh::kOutcomeShown);
    const int before = productsFake()->requests;
    // The failures are listed by request number, so the requests already made are filled with
    // empty entries. With 2 made so far, the list is empty, empty, "offline", and the third
    // request is the one that fails.
    if (fails) productsFake()->requestFailures.assign(before, std::nullopt);
    if (fails) productsFake()->requestFailures.push_back(std::string("offline"));
    // Goes 40 past the threshold, so that the release counts as a refresh.
    drag(viewport, QPoint(100, 10), QPoint(100, 10 + PullToRefresh::kThreshold + 40));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return refresh->status() ==
                 (fails ? RefreshController::Status::failed : RefreshController::Status::completed);
        },
        5000));
    EXPECT_EQ(productsFake()->requests, before + 1);
    EXPECT_EQ(list()->model()->rowCount(), 3) << "the rows of the state stay";
  }
}

TEST_F(MobileHomeScreenTest, KeysWalkTheScreenReturnAddsAndTheMenuKeyOpensTheSheet) {
  signInCashier();
  load(shelfItems());
  // An item that is not on the shelf: it brings up the cart bar, which must be the last stop of
  // the walk, and leaves p1's pill empty for the Return check.
  addLine(simple("p9", "Other"));
  mountScreen();
  HomeMobileAppBar* bar = screen->appBar();
  bar->menuButton()->tapArea()->setFocus(Qt::TabFocusReason);
  // The starting widget plus eight Tab presses gives the nine stops listed below. The whole
  // product list is a single stop.
  std::vector<QWidget*> walked{QApplication::focusWidget()};
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked.push_back(QApplication::focusWidget());
  }
  const std::vector<QWidget*> expected{
      bar->menuButton()->tapArea(),
      bar->quickSaleButton()->tapArea(),
      bar->ordersButton()->tapArea(),
      bar->onlineOrdersButton()->tapArea(),
      bar->tablesButton()->tapArea(),
      screen->searchHeader()->categoryBox()->box(),
      screen->searchHeader()->search()->input(),
      list()->view(),
      screen->cartButton()->button()->tapArea(),
  };
  EXPECT_EQ(walked, expected);
  list()->view()->setFocus();
  // Return and the menu key act on the current row, so p1 is made current before either is
  // pressed.
  list()->view()->setCurrentIndex(list()->model()->index(*list()->rowOf(qs("p1"))));
  opened.clear();
  QTest::keyClick(list()->view(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pill("p1") == qs("1 item"); }, 3000));
  // Stands for a long press. As p1 is in the cart by now, it opens the added-items sheet and not
  // the product page, and the list of openings also shows that Return opened nothing.
  QTest::keyClick(list()->view(), Qt::Key_Menu);
  EXPECT_EQ(opened, QStringList{qs("sheet:p1")});
  // Covers the texts held by widgets. The rows are painted by a delegate, so their colours are
  // checked as pairs below, against the 4.5 contrast ratio commonly asked of normal text.
  EXPECT_EQ(lowContrastTexts(screen), QStringList());
  // The rows' painted texts: name and price, description and struck price, the pill's count.
  for (const auto& [ink, face] :
       {std::pair{AppColors::text, kTileFace}, std::pair{AppColors::secondaryText, kTileFace},
        std::pair{QRgb(0xFFFFFFFF), AppColors::primary}})
    EXPECT_GE(contrastRatio(ink, face), 4.5) << std::hex << ink << " on " << face;
}

// The pictures of the phone screen, cut-checked: a dollar and a dong shop, with and without the
// printer banner, and choose-product mode, in a common phone and the smallest one.
TEST_F(MobileHomeScreenTest, PicturesAtBothPhoneSizesCutNothing) {
  struct Case {
    const char* stem;
    Currency currency;
    bool banner;
    bool choose;
  };
  const Case cases[] = {{"mobile_home_usd", Currency::usd, false, false},
                        {"mobile_home_usd_banner", Currency::usd, true, false},
                        {"mobile_home_vnd", Currency::vnd, false, false},
                        {"mobile_home_vnd_banner", Currency::vnd, true, false},
                        {"mobile_choose_product", Currency::usd, false, true}};
  for (const Case& c : cases) {
    for (const QSize size : zelmora_test::kPhoneWindowSizes) {
      SCOPED_TRACE(c.stem + std::string(" ") + std::to_string(size.width()));
      useCurrency(c.currency);
      signInManager();
      // 35.000 đ against $3.50.
      const double unit = c.currency == Currency::vnd ? 10000 : 1;
      std::vector<Product> items = shelfItems();
      for (Product& p : items) p.price = p.price * unit;
      // Sizes carry prices of their own, so scaling the item alone would leave p2 with
      // dollar-sized amounts in a dong shop.
      for (ProductSize& s : items[1].productSizes) s.price = s.price * unit;
      load(items);
      cart->add(ClearCartEvent{});
      // Taken from the loaded catalogue, so the line has the price already scaled for this
      // currency. Twelve units give a two-digit count and a longer amount, 4200 or $42.00 in the
      // dollar shop, which puts more strain on the bar's width.
      std::optional<Product> line = products()->quickProduct(qs("p1"));
      ASSERT_TRUE(line);
      line->quantity = 12;
      addLine(*line);
      mountScreen(c.choose, c.banner, size);
      timers->advance(std::chrono::milliseconds(400));  // the bar's and the banner's entrances
      QApplication::processEvents();
      EXPECT_EQ(lowContrastTexts(screen), QStringList());
      zelmora_test::edgeShot(root, QString::fromLatin1(c.stem));
      delete screen;
    }
  }
}

// On phones "/home" is the phone screen alone, with the desktop's start-up checks: the printer
// banner after half a second, gone once closed.
TEST_F(MobileHomeScreenTest, OnPhonesTheSaleScreenIsThePhoneScreenWithItsStartUpChecks) {
  signInAs({UserPermissionEnum::kiosk_create_order, UserPermissionEnum::kiosk_hardware_setting});
  load(shelfItems());
  zelmora_test::useWindowSize(root, {390, 844});
  HomeScreenDeps deps;
  deps.homeConfig = homeConfig;
  deps.user = user;
  deps.printers = printers;
  deps.actions = productActions();
  deps.timers = timers;
  // The desktop catalogue gives nothing, so a phone screen found below can only have come from the
  // `mobile` factory.
  deps.catalogue = [](bool, std::function<void()>) -> CataloguePanel* { return nullptr; };
  // Passes on the warning flag and the hide callback it is given, so closing the banner on the
  // phone screen reports back to the home screen that owns the flag.
  deps.mobile = [this](bool warning, std::function<void()> onHide) -> CataloguePanel* {
    return new MobileHomeScreen(screenDeps(), false, warning, std::move(onHide));
  };
  auto* home = mount(new HomeScreen(deps, true));
  column->setStretchFactor(home, 1);
  QApplication::processEvents();
  QApplication::processEvents();
  auto* phone = qobject_cast<MobileHomeScreen*>(home->catalogue());
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(home->rightPanel(), nullptr);
  EXPECT_EQ(home->scaffold(), nullptr) << "the phone screen brings its own menu";
  EXPECT_NE(phone->scaffold(), nullptr);
  EXPECT_EQ(phone->banner(), nullptr);
  // The same phone pointer is used before and after the delay, so the banner has to appear on the
  // screen already in place and not on a newly built one.
  timers->advance(HomeScreen::kPrinterCheckDelay);
  QApplication::processEvents();
  ASSERT_NE(phone->banner(), nullptr);
  EXPECT_TRUE(phone->banner()->isVisibleTo(phone));
  EXPECT_EQ(phone->banner()->parentWidget()->layout()->contentsMargins().top(),
            Scale::px(Scale::w(8)))
      << "the phone placement";
  // Closing must do two things: take the banner off the phone screen and clear the warning in the
  // home screen, so that it is not handed down again.
  click(phone->banner()->closeButton());
  QApplication::processEvents();
  EXPECT_EQ(phone->banner(), nullptr);
  EXPECT_FALSE(home->showPrinterWarning());
}

// The phone quick sale: the form 40 % of the window high, its buttons stacked, nothing cut.
TEST_F(MobileHomeScreenTest, ThePhoneQuickSaleFormIsFortyPercentHighWithStackedButtons) {
  signInCashier();
  load(shelfItems());
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    SCOPED_TRACE(size.width());
    mountScreen(false, false, size);
    unawaited(MainModal::showQuickSaleProductModal(screen, saleHolders()));
    settle();
    auto* form = root->findChild<CreateQuickSaleWidget*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->height(), Scale::px(Scale::sh(0.4)));
    EXPECT_EQ(form->buttons()->axis(), Qt::Vertical);
    EXPECT_LE(frame()->box()->width(), size.width());
    // Maps the form's right edge into the window's coordinates, because a form that is narrow
    // enough could still be placed partly outside.
    EXPECT_LE(form->mapTo(root, QPoint(form->width(), 0)).x(), size.width())
        << "the form within the window";
    EXPECT_EQ(zelmora_test::cutTexts(frame()->box()), QStringList());
    zelmora_test::edgeShot(root, qs("mobile_quick_sale"));
    root->pop();
    // The dialog was opened from this screen, so the test waits for it to be gone before deleting
    // the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == 1; }, 3000));
    delete screen;
  }
}

// Tests the decision alone, without a screen. The function is told nothing of the product or the
// cart, so `add` and `choose` are still open: on the screen a tap on p2 opens its page because of
// the sizes, and a long press leads to the page or to the sheet depending on the cart.
TEST(PhoneRowActionTest, ByGestureAvailabilityAndRights) {
  struct Case {
    TileGesture gesture;
    bool unavailable;
    bool manager;
    PhoneRowAction action;
  };
  using G = TileGesture;
  using A = PhoneRowAction;
  // An unavailable item gives a cashier nothing for either gesture, while a manager still gets the
  // detail on a tap and the choice on a long press. A tap on the badge works the other way round
  // from a plain tap: it does nothing without the manager's role, even on an available item.
  const Case cases[] = {
      {G::tap, false, false, A::add},       {G::tap, true, false, A::none},
      {G::tap, true, true, A::detail},      {G::longPress, false, false, A::choose},
      {G::longPress, true, false, A::none}, {G::longPress, true, true, A::choose},
      {G::badgeTap, false, false, A::none}, {G::badgeTap, false, true, A::choose},
  };
  for (const Case& c : cases)
    EXPECT_EQ(phoneRowAction(c.gesture, c.unavailable, c.manager), c.action)
        << int(c.gesture) << c.unavailable << c.manager;
}

}  // namespace
}  // namespace zelmora::home_test
