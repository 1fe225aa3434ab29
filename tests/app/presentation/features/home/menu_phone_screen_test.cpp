// The menu-based phone sale screen over the real catalogue, cart and session holders in the
// phone layout: the levels as full-area views with their strips and the breadcrumb, the search,
// the product tiles' gestures, the bottom bar, the cart bar, the colours of colour mode, the
// keyboard walk, contrast and the cut-checked pictures.

#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QLineEdit>

#include "app/common/utils/keyed_timers.h"
#include "app/presentation/features/cart/widgets/mobile_cart_switcher_bottom_sheet.h"
#include "app/presentation/features/catalogue/widgets/menu/mobile_menu_views.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/catalogue/widgets/mobile_search_headers.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/home/screens/mobile_home_screen_v2.h"
#include "app/presentation/features/home/widgets/home_mobile_bars_v2.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/image_cache.h"
#include "app/presentation/kit/string_color.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora::home_test {
namespace {

using catalogue_test::category;
using catalogue_test::item;
using V = ItemVisibilityEnum;
using Level = HomeMenuLevel;

// The colour text is stored exactly as given, with or without a leading "#". A null colour leaves
// backgroundColor unset, which is a different state from an empty text.
HomeMenu phoneMenu(const char* id, const char* name, std::vector<QString> categoryIds,
                   std::int64_t priority, V visibility = V::visible, const char* colour = nullptr) {
  HomeMenu m;
  m.id = qs(id);
  m.name = qs(name);
  m.categoryIds = std::move(categoryIds);
  m.priority = priority;
  m.visibility = visibility;
  if (colour) m.backgroundColor = qs(colour);
  return m;
}

// Builds an item at price 350 without sizes. The gesture table below expects a tap on such an item
// to add one unit directly, without opening a page.
Product quick(const char* id, const char* name, V visibility = V::visible) {
  Product p = item(id, name, 350);
  p.isDetail = true;
  p.visibility = visibility;
  return p;
}

// Starts from quick() and adds two sizes, 350 and 450. The sizes are the only difference from a
// quick item, and they make a tap open the product page, since a size has to be chosen first.
Product withSizes(const char* id, const char* name) {
  Product p = quick(id, name);
  ProductSize small;
  small.id = qs("s");
  small.size = qs("Small");
  small.price = 350;
  ProductSize large;
  large.id = qs("l");
  large.size = qs("Large");
  large.price = 450;
  p.productSizes = {small, large};
  return p;
}

// Drinks (listing tea before coffee) and food; an unavailable tea.
struct PhoneShelf {
  // Tests shorten this list with resize(), which cuts from the back: a size of 1 keeps Drinks and
  // a size of 0 keeps nothing. The two colours differ in form on purpose, one bare and one with
  // "#".
  std::vector<HomeMenu> menus{
      phoneMenu("m-drinks", "Drinks", {qs("c-tea"), qs("c-coffee")}, 1, V::visible, "FFAA00"),
      phoneMenu("m-food", "Food", {qs("c-cake")}, 2, V::visible, "#336699")};
  // Coffee stands before Tea here while Drinks names tea first, so a test can tell the order on
  // screen from the menu's own order.
  std::vector<Category> categories{category("c-coffee", "Coffee", {qs("p1"), qs("p2")}),
                                   category("c-tea", "Tea", {qs("p3"), qs("p5")}),
                                   category("c-cake", "Cake", {qs("p4")})};
  // Three names contain "Trà" and they are spread over Coffee and Tea, so a search that stayed
  // inside one category would return too few. "Bánh cam" must not match.
  std::vector<Product> products{quick("p1", "Latte"), withSizes("p2", "Trà sữa"),
                                quick("p3", "Trà đào"), quick("p4", "Bánh cam"),
                                quick("p5", "Trà vải", V::unavailable)};
};

// A test signs in, calls load(), then mountScreen(), and only then taps. The catalogue, cart and
// user holders outlive each mounted screen, so a loop that mounts several screens has to reset
// what the previous round left selected or in the cart.
class MenuPhoneScreenTest : public HomeRig {
 protected:
  // Installs a process-wide image cache that writes to this test's temporary folder and runs on
  // the fixture's timers. The folder member already exists when this body runs.
  MenuPhoneScreenTest() {
    ImageCache::setInstance(
        std::make_unique<ImageCache>(ImageCacheOptions{.folder = images.path(), .timers = timers}));
  }
  // The body runs before the members are destroyed, so the cache is uninstalled while its folder
  // still exists.
  ~MenuPhoneScreenTest() override { ImageCache::setInstance(nullptr); }

  // Navigation callbacks append a text to the opened list instead of opening anything, and tests
  // compare that list. The lambdas capture the fixture, so a screen built from these must not be
  // used after it.
  MobileHomeDeps screenDeps() {
    MobileHomeDeps d;
    d.products = products();
    d.cart = cart;
    d.user = user;
    d.notifications = notifications;
    d.actions = productActions();
    d.openQuickSale = [this](QWidget*) { opened << qs("quickSale"); };
    d.showAddedItems = [this](QWidget*, const Product& p) {
      opened << qs("sheet:") + p.id.value_or(QString());
    };
    d.openDetail = [this](const Product& p) {
      opened << qs("/product:") + p.id.value_or(QString());
    };
    // Both flags are written as 0 or 1, so a cart opened for a table order and not for gift cards
    // reads "/cart:0,1".
    d.openCart = [this](const CartArgs& args) {
      opened << qs("/cart:%1,%2").arg(args.isGiftCardCart).arg(args.isTableOrder);
    };
    d.openOrders = [this](bool online) { opened << (online ? qs("online") : qs("pos")); };
    d.openTables = [this] { opened << qs("tables"); };
    d.drawer = [this] { return new HomeDrawerWidget(drawerDeps()); };
    d.timers = timers;
    // The debouncer runs on the same timers as the screen, so advancing them also ends the search
    // delay without real waiting.
    d.debouncer = std::make_shared<KeyedDebouncer>(timers);
    return d;
  }
  // Grants the single permission to create orders. The role stays a modest one, so what the tests
  // see comes from that permission; the optional visibility setting picks image or colour mode.
  void signInCashier(ShopVisibilitySetting visibility = {}) {
    signInAs({UserPermissionEnum::kiosk_create_order}, UserRole::food_runner, visibility);
  }
  static ShopVisibilitySetting showingImages() {
    ShopVisibilitySetting s;
    s.showImages = true;
    return s;
  }
  // Fills the fake server, drops the selected menu so that none carries over from an earlier
  // round, then requests menus and products and waits for the answers. A failed assertion here
  // returns from load() only, not from the calling test.
  void load(const PhoneShelf& data = {}) {
    productsFake()->serverMenus = data.menus;
    productsFake()->serverCategories = data.categories;
    productsFake()->server = data.products;
    products()->add(SetMenuEvent{std::nullopt});
    products()->add(GetMenusEvent{qs("shop-1")});
    products()->add(GetProductsEvent{.callback = {}, .isRefresh = true});
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
          // Success alone does not show that this data's categories are in place, so the count is
          // compared with the fake server's as well. With no categories both sides are 0.
          return products()->state().status == ProductStatus::success &&
                 products()->state().categories->size() == productsFake()->serverCategories.size();
        },
        5000));
    QApplication::processEvents();
  }
  // Sets the window size before building the screen, so the first layout already uses it. Clearing
  // the margins and giving the screen the stretch lets it fill the window as on a phone. Tests
  // that mount in a loop delete the previous screen first.
  MobileHomeScreenV2* mountScreen(bool chooseProduct = false, QSize size = {390, 844}) {
    zelmora_test::useWindowSize(root, size);
    screen = mount(new MobileHomeScreenV2(screenDeps(), chooseProduct, false));
    column->setContentsMargins(0, 0, 0, 0);
    column->setStretchFactor(screen, 1);
    QApplication::processEvents();
    return screen;
  }
  Level level() const { return screen->content()->level(); }
  // Returns the current level's view as W, or null when another kind of view, or none, is showing.
  // Tests use that null to check the level's type. Pending events are handled first, so a tap just
  // made has taken effect.
  template <typename W>
  W* shown() {
    QApplication::processEvents();
    testModels();
    return qobject_cast<W*>(screen->content()->current());
  }
  // Attaches a model tester to the models of the item views now under the screen. It runs on each
  // shown() call because new levels bring new models, and the "tested" property stops a model from
  // getting a second tester.
  void testModels() {
    for (auto* view : screen->findChildren<QAbstractItemView*>()) {
      QAbstractItemModel* model = view->model();
      if (!model || model->property("tested").toBool()) continue;
      model->setProperty("tested", true);
      // The model is the tester's parent, so the tester goes away with it. Fatal mode aborts the
      // run as soon as a model breaks the item model contract.
      new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal,
                                   model);
    }
  }
  // Lists the display texts in row order; a null model gives an empty list.
  static QStringList names(const QAbstractItemModel* model) {
    QStringList out;
    for (int r = 0; model && r < model->rowCount(); ++r)
      out << model->index(r, 0).data(Qt::DisplayRole).toString();
    return out;
  }
  // Finds the row by its text and clicks the centre of its cell. A missing name gives row -1 and
  // fails the assertion, and of two equal names the first is taken. The click goes to the viewport
  // because visualRect() is in viewport coordinates.
  static void tapNamed(QAbstractItemView* view, const char* name) {
    const int row = static_cast<int>(names(view->model()).indexOf(qs(name)));
    ASSERT_GE(row, 0) << name;
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
  }
  // Holds the button down while the fixture's timers move on by the long-press time, then releases
  // it. Releasing before the advance would make this an ordinary tap.
  void longPressNamed(QAbstractItemView* view, const char* name) {
    const int row = static_cast<int>(names(view->model()).indexOf(qs(name)));
    ASSERT_GE(row, 0) << name;
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    timers->advance(MainProductListWidgetV2::kLongPress);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }
  // Moves the timers four seconds on so entrance effects are over before a gesture, a pixel check
  // or a picture.
  void endEntrances() {
    timers->advance(std::chrono::seconds(4));
    QApplication::processEvents();
  }
  // Adding to the cart finishes later, through the event's callback, so this waits for it for up
  // to three seconds. Without the wait a test could read the cart before the line is there.
  void addLine(Product line) {
    bool done = false;
    cart->add(
        AddItemEvent{std::move(line), false, [&done](std::optional<QString>) { done = true; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 3000));
    QApplication::processEvents();
  }
  // Selects the old text so that typing replaces it. Typing an empty text would press no key and
  // leave the old search standing, so Backspace deletes the selection instead.
  void search(const QString& text) {
    QLineEdit* input = screen->searchHeader()->search()->input();
    input->setFocus();
    input->selectAll();
    if (text.isEmpty())
      QTest::keyClick(input, Qt::Key_Backspace);
    else
      typeText(input, text);
    // The search only takes effect once its typing delay has passed, so the timers are moved on by
    // exactly that delay.
    timers->advance(ProductSearchField::kDelay);
    QApplication::processEvents();
  }
  // Opens a category of the drinks as the cashier would.
  MobileProductListByCategoryWidget* openCoffee() {
    // Needs the menu grid to be showing, since the first tap looks for Drinks there. Returns null
    // if the taps did not end at a category's items.
    tapNamed(shown<MobileMenuListVerticalWidget>()->grid()->grid(), "Drinks");
    tapNamed(shown<MobileCategoryListVerticalWidget>()->grid()->grid(), "Coffee");
    return shown<MobileProductListByCategoryWidget>();
  }

  // Keeps the phone layout switched on for as long as the fixture lives.
  zelmora_test::ScopedCompactLayout compact;
  QTemporaryDir images;
  // The screen mounted last. After a test deletes it the pointer is stale until the next
  // mountScreen(), so helpers that read it must not be called in between.
  MobileHomeScreenV2* screen = nullptr;
};

// With fewer than two menus there is nothing to choose, so the screen skips the menu grid. The
// one-menu row also shows that a lone menu does not filter: Cake appears although Drinks does not
// list it.
TEST_F(MenuPhoneScreenTest, OneVisibleMenuStartsAtTheCategoriesAndTwoAtTheMenus) {
  struct Case {
    const char* name;
    int menus;
    Level start;
    QStringList tiles;
  };
  const Case cases[] = {
      {"two menus", 2, Level::menus, {qs("Drinks"), qs("Food")}},
      {"one menu", 1, Level::categories, {qs("Coffee"), qs("Tea"), qs("Cake")}},
      {"no menus", 0, Level::categories, {qs("Coffee"), qs("Tea"), qs("Cake")}},
  };
  signInCashier();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneShelf data;
    data.menus.resize(static_cast<std::size_t>(c.menus));
    load(data);
    mountScreen();
    ASSERT_EQ(level(), c.start);
    if (c.start == Level::menus) {
      auto* grid = shown<MobileMenuListVerticalWidget>();
      ASSERT_TRUE(grid);
      EXPECT_EQ(names(grid->grid()->model()), c.tiles);
      EXPECT_EQ(MainMenuListVerticalWidget::columns(), 2);
    } else {
      auto* grid = shown<MobileCategoryListVerticalWidget>();
      ASSERT_TRUE(grid);
      EXPECT_EQ(grid->menuStrip(), nullptr) << "no strip without menus";
      EXPECT_EQ(names(grid->grid()->model()), c.tiles);
    }
    // Two tiles side by side fill the row.
    QAbstractItemView* view = screen->content()->current()->findChildren<QAbstractItemView*>()[0];
    const QRect first = view->visualRect(view->model()->index(0, 0));
    const QRect second = view->visualRect(view->model()->index(1, 0));
    EXPECT_EQ(first.top(), second.top());
    // Two columns give each tile nearly half of the viewport, while three could give at most a
    // third, so this bound tells the two layouts apart.
    EXPECT_GT(first.width(), view->viewport()->width() / 3);
    if (c.start == Level::categories) {
      // Without menus the items have no menu strip, and the selected chip brings back the grid
      // of all categories.
      tapNamed(shown<MobileCategoryListVerticalWidget>()->grid()->grid(), "Tea");
      auto* items = shown<MobileProductListByCategoryWidget>();
      ASSERT_TRUE(items);
      EXPECT_EQ(items->menuStrip(), nullptr);
      EXPECT_EQ(items->breadcrumb()->text(), qs("Tea"));
      tapNamed(items->categoryStrip()->strip(), "Tea");
      EXPECT_EQ(level(), Level::categories);
      EXPECT_EQ(names(shown<MobileCategoryListVerticalWidget>()->grid()->model()), c.tiles);
    }
    // Makes room for the next round's screen in the same column.
    delete screen;
  }
}

// Follows one rule through the levels: tapping a selected chip goes back to the grid it was chosen
// from, and tapping another chip switches the choice in place.
TEST_F(MenuPhoneScreenTest, TheStripsAndTheBreadcrumbLeadBackThroughTheLevels) {
  signInCashier();
  load();
  mountScreen();
  tapNamed(shown<MobileMenuListVerticalWidget>()->grid()->grid(), "Drinks");
  ASSERT_EQ(level(), Level::menuCategories);
  auto* categories = shown<MobileCategoryListVerticalWidget>();
  ASSERT_TRUE(categories && categories->menuStrip());
  EXPECT_EQ(names(categories->grid()->model()), (QStringList{qs("Coffee"), qs("Tea")}))
      << "sorted, not in the menu's order";
  EXPECT_EQ(names(categories->menuStrip()->model()), (QStringList{qs("Drinks"), qs("Food")}));
  EXPECT_TRUE(categories->menuStrip()->delegate()->isSelected(*products()->state().menu));

  // The selected menu chip goes back to the menu grid.
  tapNamed(categories->menuStrip()->strip(), "Drinks");
  EXPECT_EQ(level(), Level::menus);
  EXPECT_FALSE(products()->state().menu);

  // Going back to the menu grid just above is what lets openCoffee() start here.
  MobileProductListByCategoryWidget* items = openCoffee();
  ASSERT_TRUE(items);
  EXPECT_EQ(level(), Level::items);
  ASSERT_TRUE(items->menuStrip());
  EXPECT_EQ(names(items->menuStrip()->model()).front(), qs("Drinks"));
  EXPECT_EQ(names(items->categoryStrip()->model()), (QStringList{qs("Coffee"), qs("Tea")}));
  EXPECT_EQ(items->breadcrumb()->text(), qs("Drinks / Coffee"));
  EXPECT_EQ(names(items->productList()->model()), (QStringList{qs("Latte"), qs("Trà sữa")}));
  EXPECT_EQ(items->productList()->columns(), 2);
  const QRect cell =
      items->productList()->grid()->visualRect(items->productList()->model()->index(0));
  // The cell includes the gap between tiles, so the gap is taken off both sides before the ratio
  // is formed. A cell of 190 by 100 with a gap of 10 gives 180 / 90 = 2.
  const double gap = items->productList()->delegate()->gap();
  EXPECT_NEAR((cell.width() - gap) / (cell.height() - gap), 2.0, 0.05) << "twice as wide";

  // Another category chip moves to the front and the breadcrumb follows.
  tapNamed(items->categoryStrip()->strip(), "Tea");
  EXPECT_EQ(names(items->categoryStrip()->model()), (QStringList{qs("Tea"), qs("Coffee")}));
  EXPECT_EQ(items->breadcrumb()->text(), qs("Drinks / Tea"));
  // The expected order differs from the shelf, which lists "Trà đào" first. It agrees with
  // comparing code points, where "v" comes before "đ".
  EXPECT_EQ(names(items->productList()->model()), (QStringList{qs("Trà vải"), qs("Trà đào")}));

  // The selected category chip goes back to the menu's category grid.
  tapNamed(items->categoryStrip()->strip(), "Tea");
  EXPECT_EQ(level(), Level::menuCategories);
  EXPECT_FALSE(products()->state().category);
  // Going back from the items clears the category only; the menu stays selected, or the screen
  // would fall back to the menu grid.
  EXPECT_EQ(products()->state().menu->id, qs("m-drinks"));

  // The other menu's chip switches menus.
  tapNamed(shown<MobileCategoryListVerticalWidget>()->menuStrip()->strip(), "Food");
  EXPECT_EQ(products()->state().menu->id, qs("m-food"));
  EXPECT_EQ(names(shown<MobileCategoryListVerticalWidget>()->grid()->model()),
            QStringList{qs("Cake")});
}

// A search drops the category but keeps the menu. Clearing it therefore returns to the menu's
// categories even when it began in a category's items, and to the whole category grid in a shop
// without menus.
TEST_F(MenuPhoneScreenTest, ASearchReplacesAnyLevelAndClearingItReturnsToTheMenusLevel) {
  struct Case {
    const char* name;
    int menus;
    const char* menu;      // opened first, or none
    const char* category;  // opened after it, or none
    Level after;
  };
  const Case cases[] = {
      {"from the menu grid", 2, nullptr, nullptr, Level::menus},
      {"from a menu's categories", 2, "Drinks", nullptr, Level::menuCategories},
      {"from a category's items", 2, "Drinks", "Coffee", Level::menuCategories},
      {"from the items of a shop without menus", 0, nullptr, "Tea", Level::categories},
  };
  signInCashier();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneShelf data;
    data.menus.resize(static_cast<std::size_t>(c.menus));
    load(data);
    // The filter lives in the product holder, not in the screen, so it is emptied to start each
    // round unfiltered.
    products()->add(SetFilterEvent{QString()});
    mountScreen();
    // The row without menus skips this tap, because its screen already starts at the categories.
    if (c.menu) tapNamed(shown<MobileMenuListVerticalWidget>()->grid()->grid(), c.menu);
    if (c.category) tapNamed(shown<MobileCategoryListVerticalWidget>()->grid()->grid(), c.category);
    search(qs("trà"));
    ASSERT_EQ(level(), Level::searchResults);
    auto* results = shown<MobileProductGridWidget>();
    ASSERT_TRUE(results);
    // The hits come from both Coffee and Tea whichever was open before, and the lower-case "trà"
    // matches the capitalised names.
    EXPECT_EQ(names(results->model()), (QStringList{qs("Trà sữa"), qs("Trà vải"), qs("Trà đào")}));
    EXPECT_FALSE(products()->state().category) << "the search deselects the category";
    search(QString());
    EXPECT_EQ(level(), c.after);
    delete screen;
  }
}

// Products are still loaded here, but without a menu or category there is no level to show them
// in. The bottom bar must remain, so orders and tables stay within reach.
TEST_F(MenuPhoneScreenTest, NoMenusAndNoCategoriesLeaveTheAreaEmpty) {
  signInCashier();
  PhoneShelf data;
  data.menus.clear();
  data.categories.clear();
  load(data);
  mountScreen();
  EXPECT_EQ(level(), Level::none);
  EXPECT_EQ(screen->content()->current(), nullptr);
  EXPECT_TRUE(screen->bottomBar()->isVisibleTo(screen));
}

// The table fixes the order of the rules. An unavailable item ignores both gestures. An item
// already in the cart opens the sheet of added items. Otherwise a long press, or a tap on an item
// with sizes, opens the product page, and a tap on a quick item adds one unit.
TEST_F(MenuPhoneScreenTest, TileGesturesAddChooseOrIgnore) {
  struct Case {
    const char* name;
    const char* category;
    const char* product;
    bool longPress;
    bool inCartFirst;
    QStringList opened;
    int unitsAdded;
  };
  const Case cases[] = {
      {"a tap on a quick item", "Coffee", "Latte", false, false, {}, 1},
      {"a tap on an item with sizes", "Coffee", "Trà sữa", false, false, {qs("/product:p2")}, 0},
      {"a tap on an item with sizes in the cart",
       "Coffee",
       "Trà sữa",
       false,
       true,
       {qs("sheet:p2")},
       0},
      {"a long press on a quick item", "Coffee", "Latte", true, false, {qs("/product:p1")}, 0},
      {"a long press on an item in the cart", "Coffee", "Latte", true, true, {qs("sheet:p1")}, 0},
      {"a tap on an unavailable item", "Tea", "Trà vải", false, false, {}, 0},
      {"a long press on an unavailable item", "Tea", "Trà vải", true, false, {}, 0},
  };
  signInCashier();
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cart->add(ClearCartEvent{});
    // This points into the holder's state, so the id is copied and the line added before the
    // SetMenuEvent below can replace that state.
    const Product* product = nullptr;
    for (const Product& p : *products()->state().products)
      if (p.name == qs(c.product)) product = &p;
    ASSERT_TRUE(product);
    const QString id = product->id.value_or(QString());
    if (c.inCartFirst) addLine(*product);
    // The menu opened in the previous round is still selected in the holder. Without this the new
    // screen would start at its categories and the tap on Drinks would find no menu grid.
    products()->add(SetMenuEvent{std::nullopt});
    mountScreen();
    tapNamed(shown<MobileMenuListVerticalWidget>()->grid()->grid(), "Drinks");
    tapNamed(shown<MobileCategoryListVerticalWidget>()->grid()->grid(), c.category);
    auto* items = shown<MobileProductListByCategoryWidget>();
    ASSERT_TRUE(items);
    endEntrances();
    opened.clear();
    // Rows that put the item in the cart first already count one unit, so the checks compare the
    // difference and not the total.
    const int before = inCartCount(cart->activeCart(), id);
    QAbstractItemView* grid = items->productList()->grid();
    c.longPress ? longPressNamed(grid, c.product) : tapNamed(grid, c.product);
    // The unit arrives some time after the tap, so the rows that expect one wait for it before the
    // final comparison.
    if (c.unitsAdded)
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return inCartCount(cart->activeCart(), id) - before == c.unitsAdded; }, 3000));
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(inCartCount(cart->activeCart(), id) - before, c.unitsAdded);
    delete screen;
  }
}

// Mounts the screen in both modes because choosing a product swaps the app bar and side menu for
// its own bar, while the bottom bar must look and act the same.
TEST_F(MenuPhoneScreenTest, TheBottomBarCountsHighlightsAndOpensInBothModes) {
  signInCashier();
  load();
  for (bool choose : {false, true}) {
    SCOPED_TRACE(choose);
    mountScreen(choose);
    BottomNavigationBarWidget* bar = screen->bottomBar();
    ASSERT_TRUE(bar->isVisibleTo(screen));
    EXPECT_EQ(bar->ordersButton()->label()->fullText(), qs("POS Orders"));
    EXPECT_EQ(bar->onlineOrdersButton()->label()->fullText(), qs("Online Orders"));
    EXPECT_EQ(bar->tablesButton()->label()->fullText(), qs("Table Management"));
    EXPECT_EQ(bar->ordersButton()->width(), bar->tablesButton()->width()) << "equal shares";
    EXPECT_EQ(screen->chooseProductBar() != nullptr, choose);
    EXPECT_EQ(screen->appBar() != nullptr, !choose);
    EXPECT_EQ(screen->scaffold() != nullptr, !choose) << "no side menu when choosing";
    opened.clear();
    // The click order matters: the recorded texts are compared as a list, so they must come as POS
    // orders, online orders, tables.
    for (AppBarIconButton* b :
         {bar->ordersButton(), bar->onlineOrdersButton(), bar->tablesButton()})
      click(b->tapArea());
    EXPECT_EQ(opened, (QStringList{qs("pos"), qs("online"), qs("tables")}));
    delete screen;
  }
  mountScreen();
  BottomNavigationBarWidget* bar = screen->bottomBar();
  EXPECT_FALSE(bar->onlineOrdersButton()->badge()->isVisibleTo(bar)) << "0 shows no badge";
  // An invalid colour means that no tint is set, so the icon keeps its normal look.
  EXPECT_FALSE(bar->onlineOrdersButton()->iconTint().isValid());
  notifications->setCountOnlineOrder(4);
  notifications->addNewOrder(qs("o-1"));
  QApplication::processEvents();
  EXPECT_TRUE(bar->onlineOrdersButton()->badge()->isVisibleTo(bar));
  // Compared with the holder's count and not with 4, since the new order added after it may change
  // the number.
  EXPECT_EQ(bar->onlineOrdersButton()->badge()->count(), notifications->state().countOnlineOrder);
  EXPECT_EQ(bar->onlineOrdersButton()->iconTint(), QColor(kAppBarHighlight));
  EXPECT_FALSE(bar->tablesButton()->iconTint().isValid());
  // An empty table entry is enough: a table asking for help highlights the tables button and must
  // leave the orders button alone.
  HelpTable table;
  notifications->addTableNeedToHelp(table);
  QApplication::processEvents();
  EXPECT_EQ(bar->tablesButton()->iconTint(), QColor(kAppBarHighlight));
  EXPECT_FALSE(bar->ordersButton()->iconTint().isValid());
  EXPECT_FALSE(bar->ordersButton()->badge()->isVisibleTo(bar));
}

// The bar needs both a line in the cart and the right to create orders; each hidden row lacks one
// of the two.
TEST_F(MenuPhoneScreenTest, TheCartBarOpensTheCartKeepsTheLastRowClearAndAHoldOpensTheSwitcher) {
  struct Case {
    const char* name;
    bool mayCreate;
    bool choose;
    bool withLine;
    bool shown;
    QStringList opened;
  };
  const Case cases[] = {
      {"an empty cart", true, false, false, false, {}},
      {"a line on /home", true, false, true, true, {qs("/cart:0,0")}},
      {"a line when choosing for a table", true, true, true, true, {qs("/cart:0,1")}},
      {"a user who may not create orders", false, false, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The user is signed in anew for each row, since the permission is what the last row takes
    // away.
    c.mayCreate ? signInCashier() : signInAs({});
    load();
    cart->add(ClearCartEvent{});
    if (c.withLine) addLine(quick("p1", "Latte"));
    mountScreen(c.choose);
    // Reads the state the bar is heading for, so the check does not depend on how far a slide in
    // or out has come.
    EXPECT_EQ(screen->cartBar()->isShownTarget(), c.shown);
    // The space under the content grows or shrinks with the bar, which keeps the last row of tiles
    // from being covered. The expected value goes through the same scaling as the layout.
    EXPECT_EQ(screen->contentBottomGap(),
              Scale::px(Scale::w(c.shown ? MobileHomeScreenV2::kCartBarGap
                                         : MobileHomeScreenV2::kBottomGap)));
    // There is no app bar when choosing a product, so the button is looked up only in the other
    // mode.
    if (!c.choose) EXPECT_EQ(screen->appBar()->quickSaleButton()->isVisibleTo(screen), c.mayCreate);
    opened.clear();
    if (c.shown) click(screen->cartButton()->button()->tapArea());
    EXPECT_EQ(opened, c.opened);
    delete screen;
  }
  signInCashier();
  addLine(quick("p1", "Latte"));
  mountScreen();
  // The switcher is opened from the keyboard: Shift+F10 on the focused button takes the place of
  // holding it.
  QWidget* bar = screen->cartButton()->button()->tapArea();
  bar->setFocus(Qt::TabFocusReason);
  QTest::keyClick(bar, Qt::Key_F10, Qt::ShiftModifier);
  MobileCartSwitcherBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Searched under the root and not under the screen, and again on each poll, because the
        // sheet does not exist until the key press has been handled.
        sheet = root->findChild<MobileCartSwitcherBottomSheet*>();
        return sheet && sheet->isVisible();
      },
      3000));
  EXPECT_EQ(sheet->rows().size(), 1u);
  // Closes the sheet so it is gone before the fixture is torn down.
  root->pop();
}

TEST_F(MenuPhoneScreenTest, ColourModePaintsTheStoredColoursOrTheDefault) {
  struct Case {
    const char* text;
    QColor expected;
  };
  const QColor fallback(Qt::white);
  // Six hex digits are accepted with or without "#". Eight digits put the alpha first, so
  // "80FFAA00" is FFAA00 at alpha 0x80. Non-hex digits, the three-digit short form and an empty
  // text give the fallback.
  const Case cases[] = {
      {"FFAA00", QColor(0xFF, 0xAA, 0x00)},
      {"#FFAA00", QColor(0xFF, 0xAA, 0x00)},
      {"80FFAA00", QColor(0xFF, 0xAA, 0x00, 0x80)},
      {"GG0000", fallback},
      {"FFF", fallback},
      {"", fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tileFace(qs(c.text), fallback).rgba(), c.expected.rgba());
  }
  // The menu tiles of colour mode show their menu's colour; image mode keeps them white.
  for (bool images : {false, true}) {
    // Inside this loop "images" is the mode flag and hides the fixture's folder of the same name.
    SCOPED_TRACE(images);
    images ? signInCashier(showingImages()) : signInCashier();
    load();
    mountScreen();
    endEntrances();
    auto* menus = shown<MobileMenuListVerticalWidget>();
    ASSERT_TRUE(menus);
    EXPECT_EQ(menus->grid()->delegate()->showImage(), images);
    TileListView* grid = menus->grid()->grid();
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    const QImage shot = grid->viewport()->grab().toImage();
    // The cell is measured in logical pixels but the grabbed image is in device pixels, hence the
    // factor. For a cell of 180 by 100 at the origin the point is (90, 90), and at a ratio of 2 it
    // reads pixel (180, 180).
    const QColor at =
        shot.pixelColor((cell.topLeft() + QPoint(cell.width() / 2, int(cell.height() * 0.9))) *
                        shot.devicePixelRatio());
    EXPECT_EQ(at.rgb(), images ? QColor(Qt::white).rgb() : QColor(0xFF, 0xAA, 0x00).rgb());
    delete screen;
  }
}

TEST_F(MenuPhoneScreenTest, KeysWalkTheLevelsReturnOpensAndAddsEscapeGoesBack) {
  signInCashier();
  load();
  mountScreen();
  endEntrances();
  auto* menus = shown<MobileMenuListVerticalWidget>();
  ASSERT_TRUE(menus);
  TileListView* grid = menus->grid()->grid();
  EXPECT_EQ(QApplication::focusWidget(), grid) << "the keyboard starts on the grid";
  // Arrow keys move from the current cell, so a known starting cell is set first.
  grid->setCurrentIndex(grid->model()->index(0, 0));
  QTest::keyClick(grid, Qt::Key_Right);
  EXPECT_EQ(grid->currentIndex().row(), 1);
  // Steps back to Drinks so that Return opens the first menu and not Food.
  QTest::keyClick(grid, Qt::Key_Left);
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_EQ(level(), Level::menuCategories);
  EXPECT_EQ(products()->state().menu->id, qs("m-drinks"));
  auto* categories = shown<MobileCategoryListVerticalWidget>();
  ASSERT_TRUE(categories);
  EXPECT_EQ(QApplication::focusWidget(), categories->grid()->grid()) << "the new level's grid";
  // No cell is chosen by hand here: the new grid must already have one that Return can open, and
  // the later check for p1 relies on it being Coffee.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(level(), Level::items);
  auto* items = shown<MobileProductListByCategoryWidget>();
  ASSERT_TRUE(items);
  // From here on this local name hides the fixture's products() method.
  QAbstractItemView* products = items->productList()->grid();
  // The offscreen platform lets the window go inactive as the product level comes in.
  root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(root));
  products->setFocus(Qt::TabFocusReason);
  products->setCurrentIndex(products->model()->index(0, 0));
  QTest::keyClick(products, Qt::Key_Return);
  // Besides proving that Return adds the item, this line brings up the cart bar, which is one of
  // the stops in the Tab walk below.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return inCartCount(cart->activeCart(), qs("p1")) == 1; }, 3000));

  // Tab: the search, the strips, the grid, the cart bar, the bottom bar.
  QWidget* input = screen->searchHeader()->search()->input();
  input->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> walked;
  // Seven presses match the seven stops listed below. The grid counts as one stop, since arrow
  // keys move between its tiles.
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked.push_back(QApplication::focusWidget());
  }
  const std::vector<QWidget*> expected{items->menuStrip()->strip(),
                                       items->categoryStrip()->strip(),
                                       products,
                                       screen->cartButton()->button()->tapArea(),
                                       screen->bottomBar()->ordersButton()->tapArea(),
                                       screen->bottomBar()->onlineOrdersButton()->tapArea(),
                                       screen->bottomBar()->tablesButton()->tapArea()};
  EXPECT_EQ(walked, expected);

  // Escape: the menu's categories, then the menu grid.
  products->setFocus();
  QTest::keyClick(products, Qt::Key_Escape);
  ASSERT_EQ(level(), Level::menuCategories);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(level(), Level::menus);
  EXPECT_EQ(lowContrastTexts(screen), QStringList());
}

// Each level at both phone sizes, in a dollar and a dong shop, in image and colour mode:
// nothing cut and every text readable.
TEST_F(MenuPhoneScreenTest, PicturesOfEachLevelAtBothPhoneSizesCutNothing) {
  struct Case {
    const char* stem;
    Currency currency;
    bool images;
  };
  // Pairs each currency with both modes, because price texts differ in length between the
  // currencies and tiles differ between the modes. The stem becomes part of the picture's name.
  const Case cases[] = {{"usd_image", Currency::usd, true},
                        {"usd_colour", Currency::usd, false},
                        {"vnd_image", Currency::vnd, true},
                        {"vnd_colour", Currency::vnd, false}};
  for (const Case& c : cases) {
    for (const QSize size : zelmora_test::kPhoneWindowSizes) {
      SCOPED_TRACE(c.stem + std::string(" ") + std::to_string(size.width()));
      // Currency and user are set before load() and before the screen is built, so the whole
      // screen is drawn with them.
      useCurrency(c.currency);
      c.images ? signInCashier(showingImages()) : signInCashier();
      load();
      cart->add(ClearCartEvent{});
      std::optional<Product> line = products()->quickProduct(qs("p1"));
      ASSERT_TRUE(line);
      // Three units in the cart keep the cart bar in the pictures, so its texts are checked too.
      line->quantity = 3;
      addLine(*line);
      mountScreen(false, size);
      const QString stem = qs("menu_phone_") + QString::fromLatin1(c.stem);
      // The steps build on each other: "menus" taps nothing, and each later step goes one level
      // deeper from where the one before stopped, so their order must stay.
      for (const char* step : {"menus", "categories", "items"}) {
        // Wrapping one side in std::string compares the characters; comparing two plain C strings
        // would compare addresses.
        if (step == std::string("categories"))
          tapNamed(shown<MobileMenuListVerticalWidget>()->grid()->grid(), "Drinks");
        if (step == std::string("items"))
          tapNamed(shown<MobileCategoryListVerticalWidget>()->grid()->grid(), "Coffee");
        endEntrances();
        EXPECT_EQ(lowContrastTexts(screen), QStringList()) << step;
        zelmora_test::edgeShot(root, stem + qs("_") + QString::fromLatin1(step));
      }
      delete screen;
    }
  }
}

// On phones "/home" builds the menu screen when the layout holder says isV2.
TEST_F(MenuPhoneScreenTest, TheSaleScreenTakesTheMenuScreenForTheMenuLayout) {
  signInCashier();
  load();
  zelmora_test::useWindowSize(root, {390, 844});
  for (bool v2 : {false, true}) {
    SCOPED_TRACE(v2);
    // The flag has to be set before getFromCached(), which makes the holder read it again, and
    // both must come before HomeScreen is built from that holder.
    isV2 = v2;
    homeConfig->getFromCached();
    HomeScreenDeps deps;
    deps.homeConfig = homeConfig;
    deps.user = user;
    deps.printers = printers;
    deps.actions = productActions();
    deps.timers = timers;
    // The factory for the wider layout yields nothing, so only the two phone factories can supply
    // the panel that is checked below.
    deps.catalogue = [](bool, std::function<void()>) -> CataloguePanel* { return nullptr; };
    deps.mobile = [this](bool warning, std::function<void()> onHide) -> CataloguePanel* {
      return new MobileHomeScreen(screenDeps(), false, warning, std::move(onHide));
    };
    deps.mobileV2 = [this](bool warning, std::function<void()> onHide) -> CataloguePanel* {
      return new MobileHomeScreenV2(screenDeps(), false, warning, std::move(onHide));
    };
    auto* home = mount(new HomeScreen(deps, false));
    QApplication::processEvents();
    // Both types are checked in each round, so the test also fails if the panel is null or if the
    // flag has no effect.
    EXPECT_EQ(qobject_cast<MobileHomeScreenV2*>(home->catalogue()) != nullptr, v2);
    EXPECT_EQ(qobject_cast<MobileHomeScreen*>(home->catalogue()) != nullptr, !v2);
    delete home;
  }
}

}  // namespace
}  // namespace zelmora::home_test
