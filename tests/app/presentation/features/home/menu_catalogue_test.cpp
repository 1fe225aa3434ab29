// The menu-based wide catalogue over the real catalogue holder: the level choice, the strips'
// taps, the back chip, the product grid's density, rights, reloads and failures, the entrance
// on virtual time, the colours of colour mode, the gift-card switch, keyboard use and the
// screenshots.

#include <QtCore/QFile>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include "app/common/json/json_codec.h"
#include "app/presentation/features/catalogue/widgets/menu/home_product_info_widget_v2.h"
#include "app/presentation/features/catalogue/widgets/menu/menu_catalogue_views.h"
#include "app/presentation/kit/image_cache.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/string_color.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/test_paths.h"

namespace zelmora::home_test {
namespace {

using catalogue_test::category;
using catalogue_test::item;
using V = ItemVisibilityEnum;
using Level = HomeMenuLevel;

// A null colour leaves backgroundColor as HomeMenu sets it, while a given text is stored unparsed,
// so a test can also serve a text that is no colour, such as "12345".
HomeMenu menuOf(const char* id, const char* name, std::vector<QString> categoryIds,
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

// The shelf's products all come through here with the same 2500 and isDetail set, so two of them
// differ only in id, name and visibility, and a different reaction to a tap comes from visibility
// or from the user's role.
Product ready(const char* id, const char* name, V visibility = V::visible) {
  Product p = item(id, name, 2500);
  p.isDetail = true;
  p.visibility = visibility;
  return p;
}

// Two visible menus and an unavailable one; coffee and tea in the drinks, cakes in the food.
struct Shelf {
  // The priorities 1, 2 and 3 fix the order of the menu grid. The drinks menu also lists the
  // unavailable c-closed, which gives the category grid and the strip one inert entry to tap.
  std::vector<HomeMenu> menus{
      menuOf("m-drinks", "Drinks", {qs("c-coffee"), qs("c-tea"), qs("c-closed")}, 1),
      menuOf("m-food", "Food", {qs("c-cake")}, 2),
      menuOf("m-season", "Seasonal", {qs("c-tea")}, 3, V::unavailable)};
  // No category lists p5, so the tests reach it through a search. The ids in c-coffee are p1 then
  // p2, the reverse of their order by name, which shows which order a list follows.
  std::vector<Category> categories{category("c-coffee", "Coffee", {qs("p1"), qs("p2")}),
                                   category("c-tea", "Tea", {qs("p3")}),
                                   category("c-cake", "Cake", {qs("p4")}),
                                   category("c-closed", "Closed", {qs("p1")}, V::unavailable)};
  std::vector<Product> products{ready("p1", "Cà phê sữa"), ready("p2", "Bạc xỉu"),
                                ready("p3", "Trà đào"), ready("p4", "Bánh cam"),
                                ready("p5", "Trà vải", V::unavailable)};
};

// Tests fill the fake server, mount the panel and then send events to products() or real mouse and
// key input to the views, reading the outcome from the state and the shown widgets. Entrances,
// long presses and strip scrolls run on the rig's timers and move when a test advances them; loads
// are awaited in real time with qWaitFor.
class MenuCatalogueTest : public HomeRig {
 protected:
  // The image cache is reached through one global instance, so the fixture installs its own, with
  // a temporary folder and the virtual timers. The images member is already constructed when this
  // body runs, so its path is valid here.
  MenuCatalogueTest() {
    ImageCache::setInstance(
        std::make_unique<ImageCache>(ImageCacheOptions{.folder = images.path(), .timers = timers}));
  }
  // A destructor body runs before the members are destroyed, so the cache is uninstalled while its
  // folder still exists.
  ~MenuCatalogueTest() override { ImageCache::setInstance(nullptr); }

  // The panel gets the same holders that the tests use, so an event added to products() or a mode
  // set on homeConfig shows up in the mounted widgets.
  CatalogueViewDeps catalogueDeps() {
    return {.products = products(),
            .homeConfig = homeConfig,
            .user = user,
            .actions = productActions(),
            .timers = timers};
  }
  // The cashier has the same permission as the manager below and differs by role alone. The
  // default visibility leaves the image setting untouched, which the tests rely on for colour
  // mode.
  void signInCashier(ShopVisibilitySetting visibility = {}) {
    signInAs({UserPermissionEnum::kiosk_create_order}, UserRole::food_runner, visibility);
  }
  void signInManager() { signInAs({UserPermissionEnum::kiosk_create_order}, UserRole::manager); }
  static ShopVisibilitySetting showingImages() {
    ShopVisibilitySetting s;
    s.showImages = true;
    return s;
  }
  // Loads the menus, categories and items as the menu layout does.
  void load(const Shelf& shelfData = {}) {
    // The fake is filled before the events go out, because the load answers from these fields.
    productsFake()->serverMenus = shelfData.menus;
    productsFake()->serverCategories = shelfData.categories;
    productsFake()->server = shelfData.products;
    products()->add(GetMenusEvent{qs("shop-1")});
    products()->add(GetProductsEvent{.callback = {}, .isRefresh = true});
    // A fatal assertion returns from load() alone and the calling test goes on, so the failure is
    // recorded here and may be followed by others in the test.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
          // The status may already be success from an earlier load, so the category count is
          // compared with the served shelf as well.
          return products()->state().status == ProductStatus::success &&
                 products()->state().categories->size() == productsFake()->serverCategories.size();
        },
        5000));
    QApplication::processEvents();
  }
  // The panel member points to the latest panel and nothing here deletes an earlier one. A test
  // that mounts in a loop has to delete the old panel first, or two would share the column.
  HomeProductInfoWidgetV2* mountPanel(bool warning = false) {
    ProductInfoDeps deps{
        .header = headerDeps(), .catalogue = catalogueDeps(), .openCategorySheet = {}};
    panel = mount(new HomeProductInfoWidgetV2(std::move(deps), warning, [] {}));
    // This has to follow mount(), since a layout can set the stretch only of a widget it already
    // holds.
    column->setStretchFactor(panel, 1);
    QApplication::processEvents();
    return panel;
  }
  HomeMenuWidget* menu() const { return panel->menu(); }
  // Pending events run first so that a level change has reached the widgets. The cast gives null
  // when another level's widget is current or when there is no menu, as in gift-card mode, so
  // asserting the result also checks which level is shown.
  template <typename W>
  W* shown() const {
    QApplication::processEvents();
    return menu() ? qobject_cast<W*>(menu()->current()) : nullptr;
  }
  // Every model of the shown level, under the model tester for as long as it lives.
  void testModels() {
    for (auto* view : panel->findChildren<QAbstractItemView*>()) {
      QAbstractItemModel* model = view->model();
      // The mark on the model lets a test call this again after each level change without
      // attaching a second tester to a model that is still alive.
      if (!model || model->property("tested").toBool()) continue;
      model->setProperty("tested", true);
      // The model is the tester's parent, so the two are deleted together. In Fatal mode a broken
      // model contract aborts the run at the signal that broke it.
      new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal,
                                   model);
    }
  }
  // A null model gives an empty list, so a comparison fails with readable output where a call
  // through the pointer would crash.
  static QStringList names(const QAbstractItemModel* model) {
    QStringList out;
    for (int r = 0; model && r < model->rowCount(); ++r)
      out << model->index(r, 0).data(Qt::DisplayRole).toString();
    return out;
  }
  static void tapNamed(QAbstractItemView* view, const char* name) {
    // A missing name gives -1, which the assertion stops before a tap is sent to an invalid row.
    const int row = static_cast<int>(names(view->model()).indexOf(qs(name)));
    ASSERT_GE(row, 0) << name;
    tapRow(view, row);
  }
  // The click goes to the centre of the row's rectangle in viewport coordinates, so the row has to
  // be scrolled into view. A row past either edge has its centre outside the viewport.
  static void tapRow(QAbstractItemView* view, int row) {
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
  }

  // Four virtual seconds outlast the entrances used here: in the entrance test the tile at row 10
  // is fully in after 950 ms.
  void endEntrances() { timers->advance(std::chrono::seconds(4)); }
  std::vector<QString> cartIds() {
    std::vector<QString> ids;
    // An item without an id appears as an empty string, so it shows up in a comparison and is not
    // silently dropped.
    for (const Product& p : *cart->activeCart().items) ids.push_back(p.id.value_or(QString()));
    return ids;
  }
  // The point is in logical pixels while the grabbed image is in device pixels, hence the factor.
  // At a ratio of 2 the point (50, 10) is read at (100, 20).
  static QColor pixel(QWidget* w, QPoint at) {
    const QImage shot = w->grab().toImage();
    return shot.pixelColor(at * shot.devicePixelRatio());
  }

  QTemporaryDir images;
  HomeProductInfoWidgetV2* panel = nullptr;
};

TEST_F(MenuCatalogueTest, TheLevelFollowsTheSelectionAndTheSearch) {
  signInCashier();
  load();
  mountPanel();
  testModels();
  ASSERT_EQ(menu()->level(), Level::menus);
  auto* grid = shown<MainMenuListVerticalWidget>();
  ASSERT_TRUE(grid);
  EXPECT_EQ(names(grid->model()), (QStringList{qs("Drinks"), qs("Food"), qs("Seasonal")}))
      << "two visible and the unavailable menu are listed";

  // The unavailable menu is inert; a visible one opens its categories under the strip.
  tapRow(grid->grid(), 2);
  EXPECT_FALSE(products()->state().menu);
  tapRow(grid->grid(), 1);
  ASSERT_EQ(menu()->level(), Level::menuCategories);
  auto* categories = shown<MainCategoryListVerticalWidget>();
  ASSERT_TRUE(categories);
  testModels();
  EXPECT_EQ(names(categories->model()), QStringList{qs("Cake")});
  ASSERT_TRUE(categories->menuStrip());
  EXPECT_EQ(names(categories->menuStrip()->model()),
            (QStringList{qs("Food"), qs("Drinks"), qs("Seasonal")}))
      << "the selected chip first";

  // Another chip of the strip, already at its start, switches at once.
  tapRow(categories->menuStrip()->strip(), 1);
  // Row 1 is Drinks because the selected Food took row 0 and the others kept their order behind
  // it.
  EXPECT_EQ(products()->state().menu->id, qs("m-drinks"));
  // The widget is fetched again because a pointer taken before the switch may belong to the
  // previous menu's grid.
  categories = shown<MainCategoryListVerticalWidget>();
  ASSERT_TRUE(categories);
  testModels();
  // The menu lists its ids as coffee, tea, closed, so this order shows that the grid sorts the
  // categories and does not follow the menu's list.
  EXPECT_EQ(names(categories->model()), (QStringList{qs("Closed"), qs("Coffee"), qs("Tea")}))
      << "by priority, then name";

  // An unavailable category is inert; another opens the back chip, the strip and the grid.
  tapNamed(categories->grid(), "Closed");
  EXPECT_FALSE(products()->state().category);
  tapNamed(categories->grid(), "Coffee");
  ASSERT_EQ(menu()->level(), Level::items);
  auto* items = shown<MainProductListByCategoryWidget>();
  ASSERT_TRUE(items);
  testModels();
  ASSERT_TRUE(items->backMenu());
  EXPECT_EQ(names(items->backMenu()->model()), QStringList{qs("Drinks")});
  EXPECT_TRUE(items->backMenu()->delegate()->isSelected(products()->state().menu.value()));
  EXPECT_EQ(names(items->categoryStrip()->model()),
            (QStringList{qs("Coffee"), qs("Closed"), qs("Tea")}))
      << "the selected chip first";
  // The category holds p1 (Cà phê sữa) before p2 (Bạc xỉu), yet the list starts with p2: items are
  // ordered by name here.
  EXPECT_EQ(names(items->productList()->model()), (QStringList{qs("Bạc xỉu"), qs("Cà phê sữa")}));

  // The unavailable chip is inert.
  tapNamed(items->categoryStrip()->strip(), "Closed");
  EXPECT_EQ(products()->state().category->id, qs("c-coffee"));

  // Another chip moves to the front; the selected one again deselects: the category grid.
  tapNamed(items->categoryStrip()->strip(), "Tea");
  EXPECT_EQ(products()->state().category->id, qs("c-tea"));
  EXPECT_EQ(names(items->categoryStrip()->model()).front(), qs("Tea"));
  EXPECT_EQ(names(items->productList()->model()), QStringList{qs("Trà đào")});
  // Tea is at row 0 because it is the selected chip, so this tap deselects it. The menu stays set,
  // which is why the level falls back to menuCategories and not to menus.
  tapRow(items->categoryStrip()->strip(), 0);
  EXPECT_FALSE(products()->state().category);
  EXPECT_EQ(menu()->level(), Level::menuCategories);

  // A search replaces every level; clearing it returns to the menu's categories.
  products()->add(SetFilterEvent{qs(" ca ")});
  ASSERT_EQ(menu()->level(), Level::searchResults);
  auto* results = shown<MainProductListWidgetV2>();
  ASSERT_TRUE(results);
  testModels();
  // The search trims its text and ignores accents and case: " ca " becomes "ca", which is in "Bánh
  // cam" and in "Cà phê sữa" read as "ca phe sua", but not in "Bạc xỉu" or "Trà đào".
  EXPECT_EQ(names(results->model()), (QStringList{qs("Bánh cam"), qs("Cà phê sữa")}));
  products()->add(SetFilterEvent{QString()});
  EXPECT_EQ(menu()->level(), Level::menuCategories);

  // The back chip leaves the menu and the category: the menu grid.
  tapNamed(shown<MainCategoryListVerticalWidget>()->grid(), "Coffee");
  items = shown<MainProductListByCategoryWidget>();
  ASSERT_TRUE(items && items->backMenu());
  tapRow(items->backMenu()->strip(), 0);
  // Both selections have to go. A category left behind would remain selected with no menu around
  // it.
  EXPECT_FALSE(products()->state().menu);
  EXPECT_FALSE(products()->state().category);
  EXPECT_EQ(menu()->level(), Level::menus);

  // The selected menu's chip leaves the menu too.
  tapRow(shown<MainMenuListVerticalWidget>()->grid(), 0);
  tapRow(shown<MainCategoryListVerticalWidget>()->menuStrip()->strip(), 0);
  EXPECT_EQ(menu()->level(), Level::menus);
}

TEST_F(MenuCatalogueTest, WithoutMenusTheCategoryGridHasNoStripAndNothingLeavesTheAreaEmpty) {
  signInCashier();
  Shelf one;
  one.menus.resize(1);  // a single visible menu counts as none
  load(one);
  mountPanel();
  ASSERT_EQ(menu()->level(), Level::categories);
  auto* categories = shown<MainCategoryListVerticalWidget>();
  ASSERT_TRUE(categories);
  EXPECT_EQ(categories->menuStrip(), nullptr);
  EXPECT_EQ(names(categories->model()).size(), 4);
  // All four categories are listed, the unavailable one included. Sorted by name, row 0 is Cake,
  // which is available, so the tap opens it; row 1 would be the inert Closed.
  tapRow(categories->grid(), 0);
  auto* items = shown<MainProductListByCategoryWidget>();
  ASSERT_TRUE(items);
  EXPECT_EQ(items->backMenu(), nullptr) << "the row holds only the category strip";
  tapRow(items->categoryStrip()->strip(), 0);
  EXPECT_EQ(menu()->level(), Level::categories);

  // levelOf is a static function of the state and the category list, so the case with neither
  // menus nor categories needs no widget.
  ProductState bare;
  EXPECT_EQ(HomeMenuWidget::levelOf(bare, makeSharedList<Category>()), Level::none);
}

TEST_F(MenuCatalogueTest, TheDensitySetsColumnsCellsAndPictures) {
  signInCashier(showingImages());
  Shelf more;
  // Eight more products, p6 to p13, make sure that the widest layout of six columns has a full
  // first row. With fewer, the index of the last column below would be invalid.
  for (int i = 6; i < 14; ++i) {
    const QByteArray id = "p" + QByteArray::number(i);
    // The pointer into the joined temporary stays valid until the end of the full expression,
    // which is long enough for ready() to copy the name.
    more.products.push_back(ready(id.constData(), ("Trà " + id).constData()));
  }
  load(more);
  mountPanel();
  products()->add(SetFilterEvent{qs("a")});
  auto* list = shown<MainProductListWidgetV2>();
  ASSERT_TRUE(list);
  struct Case {
    HomeGridCount density;
    int columns;
    double cellAspect;
    double pictureAspect;
  };
  for (const Case& c :
       {Case{HomeGridCount::small, 6, 1.0, 1.375}, Case{HomeGridCount::large, 5, 1.43, 2.0},
        Case{HomeGridCount::larger, 4, 1.43, 2.0}}) {
    SCOPED_TRACE(c.columns);
    homeConfig->setGridCount(c.density);
    QApplication::processEvents();
    EXPECT_EQ(list->columns(), c.columns);
    const QRect cell = list->grid()->visualRect(list->model()->index(0));
    // The columns fill one row of the grid.
    const QRect last = list->grid()->visualRect(list->model()->index(c.columns - 1));
    // An equal top proves that the last column did not wrap to a second row, and the check below
    // that it is not cut at the right edge.
    EXPECT_EQ(last.top(), cell.top());
    EXPECT_LE(last.right(), list->grid()->viewport()->width());
    // The cell rectangle includes the gap, so the gap comes off both sides before the ratio is
    // taken. A cell of 210 by 150 with a gap of 10 has a face of 200 by 140, about 1.43. The
    // tolerance of 0.02 absorbs rounding to whole pixels.
    const double gap = list->delegate()->gap();
    EXPECT_NEAR((cell.width() - gap) / (cell.height() - gap), c.cellAspect, 0.02);
    const QRectF picture = list->delegate()->geometry(QRectF(cell)).picture;
    EXPECT_NEAR(picture.width() / picture.height(), c.pictureAspect, 0.02);
  }
}

TEST_F(MenuCatalogueTest, UnavailableItemsOpenTheDetailForManagersOnly) {
  // The fields up to longPress describe the gesture; cart and details are the ids expected
  // afterwards. Two empty lists mean that the gesture must do nothing.
  struct Case {
    const char* name;
    bool manager;
    const char* id;
    bool longPress;
    std::vector<QString> cart;
    QStringList details;
  };
  const Case cases[] = {
      {"cashier taps an available item", false, "p3", false, {qs("p3")}, {}},
      {"cashier taps an unavailable item", false, "p5", false, {}, {}},
      {"cashier long-presses an unavailable item", false, "p5", true, {}, {}},
      {"cashier long-presses an available item", false, "p3", true, {}, {qs("p3")}},
      {"manager taps an unavailable item", true, "p5", false, {}, {qs("p5")}},
  };
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.manager ? signInManager() : signInCashier();
    mountPanel();
    products()->add(SetFilterEvent{qs("tra")});
    auto* list = shown<MainProductListWidgetV2>();
    ASSERT_TRUE(list);
    endEntrances();
    // The badge depends on the role and not on the item, so a sample rectangle is enough to ask
    // whether the delegate has one.
    EXPECT_EQ(list->delegate()->badgeRect(QRectF(0, 0, 200, 140)).has_value(), c.manager);
    detailsOpened.clear();
    cart->add(ClearCartEvent{});
    const std::optional<int> row = list->rowOf(qs(c.id));
    ASSERT_TRUE(row);
    const QPoint at = list->grid()->visualRect(list->model()->index(*row)).center();
    QWidget* viewport = list->grid()->viewport();
    if (c.longPress) {
      QTest::mousePress(viewport, Qt::LeftButton, {}, at);
      // The press is held until the timer reaches the threshold, so the long press fires before
      // the release. The release that follows must not count as a tap too, which the empty cart in
      // the long-press rows checks.
      timers->advance(MainProductListWidgetV2::kLongPress);
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    } else {
      QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    }
    QApplication::processEvents();
    EXPECT_EQ(cartIds(), c.cart);
    EXPECT_EQ(detailsOpened, c.details);
    // The next case signs in as another user and mounts its own panel, so this one is removed and
    // the search is cleared from the shared state.
    delete panel;
    products()->add(SetFilterEvent{QString()});
  }

  // The manager's badge opens the detail of an available item without adding it.
  signInManager();
  mountPanel();
  products()->add(SetFilterEvent{qs("tra")});
  auto* list = shown<MainProductListWidgetV2>();
  endEntrances();
  detailsOpened.clear();
  cart->add(ClearCartEvent{});
  // The badge lies inside the cell of an available item, where a tap elsewhere adds to the cart.
  // The empty cart below shows that the badge took the click alone.
  const QRect cell = list->grid()->visualRect(list->model()->index(*list->rowOf(qs("p3"))));
  QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {},
                    list->delegate()->badgeRect(QRectF(cell))->center().toPoint());
  EXPECT_EQ(detailsOpened, QStringList{qs("p3")});
  EXPECT_TRUE(cartIds().empty());
}

TEST_F(MenuCatalogueTest, AReloadKeepsTheItemsAndAFailureShowsTheEmptyPictureThatAPullRetries) {
  signInCashier();
  load();
  mountPanel();
  products()->add(SetFilterEvent{qs("tra")});
  auto* list = shown<MainProductListWidgetV2>();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->model()->rowCount(), 2);

  // A reload held at the server: the current items stay.
  zelmora_test::CoroGate gate;
  productsFake()->cache.clear();  // nothing cached to show first: the load stays loading
  // Requests are numbered from zero, so the count so far is the index of the next one. After three
  // requests, slots 0 to 2 stay empty and slot 3 holds the gate and the failure; the later retry
  // finds no entry and succeeds.
  const int n = productsFake()->requests;
  productsFake()->requestGates.assign(static_cast<std::size_t>(n) + 1, nullptr);
  productsFake()->requestGates[static_cast<std::size_t>(n)] = &gate;
  productsFake()->requestFailures.assign(static_cast<std::size_t>(n) + 1, std::nullopt);
  productsFake()->requestFailures[static_cast<std::size_t>(n)] = std::string("offline");
  shelf.timers->advance(std::chrono::milliseconds(600));
  products()->add(GetProductsEvent{.callback = {}, .isRefresh = true});
  // A waiter at the gate proves that the request has reached the server, so the loading state
  // checked next belongs to this reload.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.hasWaiters(); }, 5000));
  QApplication::processEvents();
  EXPECT_EQ(products()->state().status, ProductStatus::loading);
  EXPECT_EQ(list->model()->rowCount(), 2);
  EXPECT_FALSE(list->showsEmpty());

  // It fails: the empty picture, inside the refresher.
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return products()->state().status == ProductStatus::failure; }, 5000));
  EXPECT_TRUE(list->showsEmpty());
  EXPECT_EQ(list->model()->rowCount(), 0);
  // The picture sits in the grid's viewport, the widget that the pull below is sent to, so an
  // empty list can still be pulled.
  EXPECT_EQ(list->emptyPicture()->parentWidget(), list->grid()->viewport());

  // A pull over the picture retries, and the items come back.
  shelf.timers->advance(std::chrono::milliseconds(600));
  QWidget* viewport = list->grid()->viewport();
  const QPoint from(viewport->width() / 2, 10);
  const QPoint to = from + QPoint(0, PullToRefresh::kThreshold + 40);
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 6; ++i) {
    // Six even steps lead from the start to 40 pixels past the threshold, so the third is halfway.
    // The drag arrives as gradual movement, not as one jump.
    const QPointF at = from + (to - from) * (i / 6.0);
    // A move event names no button of its own; the left button in the held state is what makes it
    // a drag.
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return products()->state().status == ProductStatus::success; }, 5000));
  QApplication::processEvents();
  EXPECT_FALSE(list->showsEmpty());
  EXPECT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(list->refresher()->controller()->status(), RefreshController::Status::completed);

  // A successful load without an item: the picture too.
  products()->add(SetFilterEvent{qs("zzz")});
  // The status is success here and the list is empty because nothing matches "zzz", so the picture
  // depends on having no items and not just on a failure.
  list = shown<MainProductListWidgetV2>();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->showsEmpty());
}

TEST_F(MenuCatalogueTest, TheEntranceRunsOnOneClockPerViewAndNeverDelaysATap) {
  signInCashier();
  Shelf many;
  // Nine menus join the shelf's three to make twelve. Their priorities run from 13 to 21, which
  // puts m-3 at row 3 and m-10 at row 10, and their long names make the strip overflow later.
  for (int i = 3; i < 12; ++i) {
    const QByteArray id = "m-" + QByteArray::number(i);
    const QByteArray name = "Weekend specials " + QByteArray::number(i);
    many.menus.push_back(
        menuOf(id.constData(), name.constData(), {qs("c-cake")}, 10 + i, V::visible, "#3E6B5A"));
  }
  load(many);
  mountPanel();
  auto* grid = shown<MainMenuListVerticalWidget>();
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->model()->rowCount(), 12);
  // The clock belongs to this grid, so the reference is good only while the grid lives; the second
  // grid further down is asked for its own.
  const EntranceClock& clock = grid->clock();
  EXPECT_TRUE(clock.isRunning());
  const QRect tenth = grid->grid()->visualRect(grid->model()->index(10));
  const QPoint centre = tenth.topLeft() + QPoint(tenth.width() / 2, 10);  // on its face
  // Sampled before time has moved, this is the bare background that shows where the tile will
  // appear.
  const QColor page = pixel(grid->grid()->viewport(), centre);

  // Tiles enter one after another. At 490 ms row 0 is done and row 10 has not begun, at 550 ms row
  // 10 is partly in, and at 950 ms it is complete. A change to the stagger or the duration moves
  // these limits.
  timers->advance(std::chrono::milliseconds(490));
  EXPECT_EQ(clock.opacity(10), 0.0);
  EXPECT_EQ(clock.opacity(0), 1.0) << "the first tile has entered";
  EXPECT_EQ(pixel(grid->grid()->viewport(), centre), page) << "tile 10 is not painted yet";
  timers->advance(std::chrono::milliseconds(60));
  EXPECT_GT(clock.opacity(10), 0.0);
  EXPECT_LT(clock.slide(10), 1.0);
  timers->advance(std::chrono::milliseconds(400));
  EXPECT_EQ(clock.opacity(10), 1.0);
  EXPECT_EQ(clock.slide(10), 1.0);
  EXPECT_EQ(pixel(grid->grid()->viewport(), centre), QColor(0x3E, 0x6B, 0x5A));
  endEntrances();
  EXPECT_FALSE(clock.isRunning());

  // The menu strip of a long list: another chip scrolls the strip home over 300 ms, and only
  // then switches.
  products()->add(SetMenuEvent{products()->state().menus->back()});
  // The menu just selected is m-11, the last by priority, which the strip moves to the front. The
  // chip at the far end is therefore another menu.
  auto* categories = shown<MainCategoryListVerticalWidget>();
  ASSERT_TRUE(categories && categories->menuStrip());
  TileListView* strip = categories->menuStrip()->strip();
  QScrollBar* bar = strip->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the chips overflow the strip";
  bar->setValue(bar->maximum());
  const int last = strip->model()->rowCount() - 1;
  strip->scrollTo(strip->model()->index(last, 0));
  QApplication::processEvents();
  const QString lastName = names(strip->model()).back();
  bar->setValue(bar->maximum());
  ASSERT_GT(bar->value(), 0);
  strip->activateRow(last);
  // The tap is accepted but the selection waits for the scroll, so the state still holds the old
  // menu.
  EXPECT_EQ(products()->state().menu->id, qs("m-11")) << "not before the strip is home";
  // Half of the scroll time leaves the bar strictly between its ends. The full scroll time added
  // next brings the total to 450 ms, past the 300 ms the scroll takes.
  timers->advance(MainMenuListHorizontalWidget::kScrollTime / 2);
  EXPECT_GT(bar->value(), 0);
  EXPECT_LT(bar->value(), bar->maximum());
  timers->advance(MainMenuListHorizontalWidget::kScrollTime);
  EXPECT_EQ(products()->state().menu->name, lastName);

  // A new grid enters anew; a tap before its tile has entered acts at once.
  products()->add(SetMenuEvent{std::nullopt});
  grid = shown<MainMenuListVerticalWidget>();
  ASSERT_TRUE(grid);
  EXPECT_TRUE(grid->clock().isRunning());
  EXPECT_EQ(grid->clock().opacity(10), 0.0);
  tapRow(grid->grid(), 10);
  // The state keeps the menus in the order of the grid, so entry 10 is the tile at row 10.
  EXPECT_EQ(products()->state().menu->id, products()->state().menus->at(10).id);
}

TEST_F(MenuCatalogueTest, ColourModePaintsTheStoredColoursOrTheDefault) {
  // Six digits with or without the hash are the same opaque colour; other texts give none.
  EXPECT_EQ(toColor(qs("#6F4E37")), toColor(qs("6F4E37")));
  EXPECT_EQ(toColor(qs("6F4E37"))->alpha(), 255);
  // In eight digits the alpha comes first: "806F4E37" is alpha 80 followed by the colour 6F4E37.
  EXPECT_EQ(toColor(qs("806F4E37"))->alpha(), 0x80);
  EXPECT_FALSE(toColor(qs("12345")));
  EXPECT_FALSE(toColor(qs("#GGGGGG")));

  signInCashier();  // no image setting: colour mode
  Shelf coloured;
  coloured.menus = {menuOf("m-a", "Hash", {qs("c-coffee")}, 1, V::visible, "#6F4E37"),
                    menuOf("m-b", "Bare", {qs("c-tea")}, 2, V::visible, "6F4E37"),
                    menuOf("m-c", "Broken", {qs("c-cake")}, 3, V::visible, "12345")};
  load(coloured);
  mountPanel();
  auto* grid = shown<MainMenuListVerticalWidget>();
  ASSERT_TRUE(grid);
  endEntrances();
  // The point is centred horizontally and 10 pixels below the top of the cell, which is past the
  // gap and on the face.
  const auto face = [&](int row) {
    const QRect cell = grid->grid()->visualRect(grid->model()->index(row));
    return pixel(grid->grid()->viewport(), cell.topLeft() + QPoint(cell.width() / 2, 10));
  };
  EXPECT_EQ(face(0), QColor(0x6F, 0x4E, 0x37));
  EXPECT_EQ(face(1), face(0));
  EXPECT_EQ(face(2), QColor(Qt::white)) << "the default face";
  // The name reads on the dark face.
  EXPECT_EQ(inkOn(QColor(0x6F, 0x4E, 0x37)), QColor(Qt::white));
  EXPECT_EQ(inkOn(QColor(Qt::white)), color(AppColors::text));

  // With images shown the same tiles are white.
  signInCashier(showingImages());
  // The panel is not mounted again, so the live grid has to repaint from the new user settings,
  // and face() still reads through the same grid pointer.
  QApplication::processEvents();
  EXPECT_EQ(face(0), QColor(Qt::white));
}

TEST_F(MenuCatalogueTest, GiftCardModeReplacesTheBodyAndCartModeShowsTheCurrentLevel) {
  signInCashier();
  load();
  mountPanel(true);
  // The pointer is kept to check that a mode switch replaces the body but leaves this very header
  // in place.
  HomeProductHeader* header = panel->header();
  ASSERT_NE(panel->banner(), nullptr);
  products()->add(SetMenuEvent{products()->state().menus->front()});
  ASSERT_EQ(menu()->level(), Level::menuCategories);

  homeConfig->setMode(HomeScreenMode::gift_card);
  QApplication::processEvents();
  EXPECT_EQ(panel->menu(), nullptr);
  ASSERT_NE(panel->giftCardList(), nullptr);
  EXPECT_EQ(panel->header(), header);
  EXPECT_TRUE(header->isVisibleTo(panel));

  homeConfig->setMode(HomeScreenMode::cart);
  QApplication::processEvents();
  EXPECT_EQ(panel->giftCardList(), nullptr);
  ASSERT_NE(panel->menu(), nullptr);
  // The menu widget was gone in gift-card mode, so the level can only come back from the selection
  // that products() kept.
  EXPECT_EQ(menu()->level(), Level::menuCategories);
  panel->setShowPrinterWarning(false);
  EXPECT_EQ(panel->banner(), nullptr);
}

TEST_F(MenuCatalogueTest, TilesWorkByKeyboardShowTheirFocusAndReadWell) {
  // A contrast of 4.5 to 1 is the WCAG AA minimum for normal text.
  for (auto [ink, face] :
       {std::pair{AppColors::primary, kMenuPanel}, std::pair{AppColors::primary, kChipFace},
        std::pair{AppColors::text, kChipFace}, std::pair{AppColors::text, kTileFace}})
    EXPECT_GE(contrastRatio(ink, face), 4.5) << std::hex << ink << " on " << face;
  // The faces run from black to white, so inkOn has to choose both light and dark ink to pass.
  for (const char* colour : {"#6F4E37", "#D9A441", "#3E6B5A", "#FFFFFF", "#000000"}) {
    const QColor face = *toColor(qs(colour));
    EXPECT_GE(contrastRatio(inkOn(face).rgb(), face.rgb()), 4.5) << colour;
  }

  signInCashier();
  load();
  mountPanel();
  // With the entrance over, the focused tile is fully painted and its frame can be read by pixel.
  endEntrances();
  auto* grid = shown<MainMenuListVerticalWidget>();
  ASSERT_TRUE(grid);
  grid->grid()->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(grid->grid()->currentIndex().isValid());
  const QRect cell = grid->grid()->visualRect(grid->grid()->currentIndex());
  const double gap = grid->delegate()->gap();
  // Half of the gap lies on each side of the tile, so one pixel further in is on the frame. With a
  // gap of 12 that is 7 pixels from the cell's left edge.
  const QPoint edge(cell.left() + int(gap / 2) + 1, cell.center().y());
  EXPECT_EQ(pixel(grid->grid()->viewport(), edge), color(AppColors::focusFrame));

  // Arrows move, Return opens; in the categories Space opens the category.
  QTest::keyClick(grid->grid(), Qt::Key_Right);
  QTest::keyClick(grid->grid(), Qt::Key_Return);
  ASSERT_EQ(menu()->level(), Level::menuCategories);
  // Focus starts on Drinks at row 0 and the Right key moves to Food at row 1.
  EXPECT_EQ(products()->state().menu->id, qs("m-food"));
  auto* categories = shown<MainCategoryListVerticalWidget>();
  ASSERT_TRUE(categories);
  categories->grid()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(categories->grid(), Qt::Key_Space);
  ASSERT_EQ(menu()->level(), Level::items);
  auto* items = shown<MainProductListByCategoryWidget>();
  ASSERT_TRUE(items);
  items->productList()->grid()->setFocus(Qt::TabFocusReason);
  items->productList()->grid()->setCurrentIndex(items->productList()->model()->index(0));
  QTest::keyClick(items->productList()->grid(), Qt::Key_Return);
  // Food has the single category Cake, which holds just p4, so the first row of each grid leads
  // here without arrow keys.
  EXPECT_EQ(cartIds(), std::vector<QString>{qs("p4")});

  // Tab reaches the back chip, the category strip and the grid in order.
  ASSERT_TRUE(items->backMenu());
  QStringList chain;
  // The focus chain is a ring, so the walk ends by count. Widgets that are hidden or do not take
  // Tab are passed over, as they are for a user pressing Tab.
  for (QWidget* w = items->backMenu()->strip(); w && chain.size() < 3; w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(panel)) chain << w->objectName();
  EXPECT_EQ(chain.join(u',').toStdString(), "menuStrip,categoryStrip,productGridV2");
  TileListView* back = items->backMenu()->strip();
  back->setFocus(Qt::TabFocusReason);
  back->setCurrentIndex(back->model()->index(0, 0));
  QTest::keyClick(back, Qt::Key_Return);
  EXPECT_EQ(menu()->level(), Level::menus);
}

// The sample shop's dong catalogue with its menus.
void serveSampleMenus(catalogue_test::FakeProductInteractor& fake) {
  QFile file(zelmora_test::sourcePath(u"sample_backend/data/catalog_vnd.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const Json tree = parseJson(file.readAll().toStdString());
  // The fake's earlier content is cleared so that the sample shop is all it serves.
  fake.server.clear();
  fake.serverCategories.clear();
  fake.serverMenus.clear();
  for (const Json& each : tree["products"]) fake.server.push_back(Product::fromJson(each));
  for (const Json& each : tree["categories"])
    fake.serverCategories.push_back(Category::fromJson(each));
  for (const Json& each : tree["menus"]) fake.serverMenus.push_back(HomeMenu::fromJson(each));
}

TEST_F(MenuCatalogueTest, Screenshots) {
  useCurrency(Currency::vnd);
  serveSampleMenus(*productsFake());
  products()->add(GetMenusEvent{qs("shop-1")});
  products()->add(GetProductsEvent{.callback = {}, .isRefresh = true});
  ASSERT_TRUE(QTest::qWaitFor(
      [this] {
        // Menus and products are loaded by separate events, so a successful status alone would not
        // prove that the three menus have arrived.
        return products()->state().status == ProductStatus::success &&
               products()->state().menus->size() == 3;
      },
      5000));
  for (bool images : {true, false}) {
    SCOPED_TRACE(images);
    images ? signInCashier(showingImages()) : signInCashier();
    // The first round ends inside a category, so the second has to clear the menu to start at the
    // menu grid again.
    products()->add(SetMenuEvent{std::nullopt});
    mountPanel();
    const std::string mode = images ? "image" : "colour";
    endEntrances();
    ASSERT_EQ(menu()->level(), Level::menus);
    screenshot(root, ("menu_catalogue_menus_" + mode).c_str());
    products()->add(SetMenuEvent{products()->state().menus->front()});
    endEntrances();
    ASSERT_EQ(menu()->level(), Level::menuCategories);
    screenshot(root, ("menu_catalogue_categories_" + mode).c_str());
    // The category is copied because the event changes the state that the reference from front()
    // points into.
    const Category coffee = products()->state().categories->front();
    products()->add(SetProductCategoryEvent{coffee});
    endEntrances();
    ASSERT_EQ(menu()->level(), Level::items);
    ASSERT_GT(shown<MainProductListByCategoryWidget>()->productList()->model()->rowCount(), 3);
    screenshot(root, ("menu_catalogue_items_" + mode).c_str());
    // Without this the colour round would mount its panel in the same column as the image round's.
    delete panel;
  }
}

// The three levels of the menu layout beside the cart, built in the smallest and the largest
// window at that window's scale: nothing cut.
class MenuCataloguePicturesTest : public MenuCatalogueTest,
                                  public testing::WithParamInterface<QSize> {};

TEST_P(MenuCataloguePicturesTest, TheLevelsAtTheEdgeSizes) {
  // The size comes before the panel is built, because the widgets are to be created at this
  // window's scale and not resized into it.
  zelmora_test::useWindowSize(root, GetParam());
  useCurrency(Currency::vnd);
  serveSampleMenus(*productsFake());
  products()->add(GetMenusEvent{qs("shop-1")});
  products()->add(GetProductsEvent{.callback = {}, .isRefresh = true});
  ASSERT_TRUE(QTest::qWaitFor(
      [this] {
        return products()->state().status == ProductStatus::success &&
               products()->state().menus->size() == 3;
      },
      5000));
  signInCashier(showingImages());
  products()->add(SetMenuEvent{std::nullopt});
  besideTheCart();
  mountPanel();
  endEntrances();
  ASSERT_EQ(menu()->level(), Level::menus);
  zelmora_test::edgeShot(root, qs("menu_catalogue_menus"));
  products()->add(SetMenuEvent{products()->state().menus->front()});
  endEntrances();
  ASSERT_EQ(menu()->level(), Level::menuCategories);
  zelmora_test::edgeShot(root, qs("menu_catalogue_categories"));
  products()->add(SetProductCategoryEvent{products()->state().categories->front()});
  endEntrances();
  ASSERT_EQ(menu()->level(), Level::items);
  zelmora_test::edgeShot(root, qs("menu_catalogue_items"));
}

// Each size in the list becomes its own test, and edgeSizeName gives it a readable suffix.
// GoogleTest requires these suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EdgeSizes, MenuCataloguePicturesTest,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::home_test
