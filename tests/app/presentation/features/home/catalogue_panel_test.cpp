// The wide catalogue panel over the real catalogue holder: the painted product grid and its
// gestures by rights, the pull-down refresh, the category strip and its arrows, the category
// sheet and the missing-printer banner.

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "app/basekit/text_controller.h"
#include "app/common/json/json_codec.h"
#include "app/presentation/features/catalogue/widgets/category_bottom_sheet.h"
#include "app/presentation/features/catalogue/widgets/category_list_widget.h"
#include "app/presentation/features/catalogue/widgets/no_printer_connection_widget.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/features/catalogue/widgets/product_info_widget.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/image_cache.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/test_paths.h"

namespace zelmora::home_test {
namespace {

using catalogue_test::category;
using catalogue_test::item;
using V = ItemVisibilityEnum;

// An item whose detail is loaded and that needs no choices: a tap adds it straight away.
Product simple(const char* id, const char* name, double price = 10000) {
  Product p = item(id, name, price);
  p.isDetail = true;
  return p;
}

// The tests follow one order: sign in, load, mount, then act. The grid helpers dereference list
// and the strip helpers dereference strip, so the matching mount call has to come first. The fake
// timers stand in for real waiting in gestures and animations.
class CataloguePanelTest : public HomeRig {
 protected:
  // The cache is a process-wide instance, so each test installs its own with a fresh folder and
  // the fake timers. The body runs after the members are built, so images already has its path
  // here.
  CataloguePanelTest() {
    ImageCache::setInstance(
        std::make_unique<ImageCache>(ImageCacheOptions{.folder = images.path(), .timers = timers}));
  }
  // The destructor body runs before the members are destroyed, so the cache is taken out while its
  // temporary folder still exists.
  ~CataloguePanelTest() override { ImageCache::setInstance(nullptr); }

  CatalogueViewDeps catalogueDeps() {
    return {.products = products(),
            .homeConfig = homeConfig,
            .user = user,
            .actions = productActions(),
            .timers = timers};
  }
  // Cashier and manager get the same permission and differ in the role alone, so a difference
  // between the two in a test comes from the role.
  void signInCashier() { signInAs({UserPermissionEnum::kiosk_create_order}); }
  void signInManager() { signInAs({UserPermissionEnum::kiosk_create_order}, UserRole::manager); }
  // Serves these items and categories and loads them as the sale screen does.
  void load(std::vector<Product> items, std::vector<Category> categories = {}) {
    // The fake is filled before the event is sent, because the event starts the request that reads
    // it. A timeout in the assertion below leaves this helper only: the failure is recorded, but
    // the calling test runs on.
    productsFake()->server = std::move(items);
    productsFake()->serverCategories = std::move(categories);
    products()->add(InitProductEvent{qs("shop-1")});
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return products()->state().status == ProductStatus::success; }, 5000));
  }
  ProductListWidget* mountList() {
    list = mount(new ProductListWidget(catalogueDeps()));
    // The stretch gives the list the spare height of the column, and processing events lets the
    // layout run, so that the tile rectangles read afterwards are the final ones.
    column->setStretchFactor(list, 1);
    QApplication::processEvents();
    return list;
  }
  CategoryListWidget* mountStrip() {
    strip = mount(new CategoryListWidget(catalogueDeps(), [this](QWidget* from) {
      unawaited(MainModal::showCategoryModal(from, saleHolders()));
    }));
    QApplication::processEvents();
    return strip;
  }
  // The switch shows or hides the printer banner, and each request to close it is counted in
  // hides.
  ProductInfoWidget* mountPanel(bool warning = false) {
    ProductInfoDeps deps{.header = headerDeps(),
                         .catalogue = catalogueDeps(),
                         .openCategorySheet = [this](QWidget* from) {
                           unawaited(MainModal::showCategoryModal(from, saleHolders()));
                         }};
    panel = mount(new ProductInfoWidget(std::move(deps), warning, [this] { ++hides; }));
    column->setStretchFactor(panel, 1);
    QApplication::processEvents();
    // These are snapshots of what the panel shows now, there so that the grid and strip helpers
    // work on a panel too. After a change of the home mode ask the panel again, since it then
    // returns other widgets or null.
    list = panel->productList();
    strip = panel->categoryList();
    return panel;
  }

  // The ids come in row order, so comparing the result checks the order of the tiles as well as
  // which ones are shown.
  QStringList gridIds() const {
    QStringList ids;
    for (int r = 0; r < list->model()->rowCount(); ++r)
      ids << list->model()->index(r).data(IdRole).toString();
    return ids;
  }
  // The rectangle is in viewport coordinates, which is also what the tap and press helpers expect.
  QPoint tileCentre(int row) const {
    return list->grid()->visualRect(list->model()->index(row)).center();
  }
  // The delegate gives no rectangle when the user has no badge. The fallback point lies outside
  // the viewport, so it can't be mistaken for a spot on a tile.
  QPoint badgeCentre(int row) const {
    const auto badge =
        list->delegate()->badgeRect(QRectF(list->grid()->visualRect(list->model()->index(row))));
    return badge ? badge->center().toPoint() : QPoint(-1, -1);
  }
  void tapAt(QPoint at) {
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }
  // The timers advance while the button is still down, so the long press fires before the release.
  // The release that follows is part of the check: it must not count as a tap on top.
  void longPressAt(QPoint at) {
    QWidget* viewport = list->grid()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    timers->advance(ProductListWidget::kLongPress);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }
  // A left-button drag through the view's viewport in steps.
  std::vector<QString> cartIds() {
    // An item without an id is listed as an empty string instead of being skipped, so it still
    // makes a comparison fail.
    std::vector<QString> ids;
    for (const Product& p : *cart->activeCart().items) ids.push_back(p.id.value_or(QString()));
    return ids;
  }
  // Returns the first chip with this name, or null when there is none.
  CategoryChip* chipNamed(const char* name) const {
    for (CategoryChip* chip : strip->chips())
      if (chip->category().name == qs(name)) return chip;
    return nullptr;
  }
  // Null both when no modal is open and when the open one holds no category sheet, so tests use it
  // to check for opening and closing alike.
  CategoryBottomSheet* sheet() const {
    ModalFrame* f = frame();
    return f ? f->findChild<CategoryBottomSheet*>() : nullptr;
  }
  // Goes through the strip's own button, so a strip or a whole panel must be mounted before.
  CategoryBottomSheet* openSheet() {
    click(strip->viewAll());
    settle();
    return sheet();
  }

  QTemporaryDir images;
  ProductListWidget* list = nullptr;
  CategoryListWidget* strip = nullptr;
  ProductInfoWidget* panel = nullptr;
  int hides = 0;
};

// One item for each visibility the tests tell apart, in the order p1, p2, p3. All three have their
// detail loaded, so a tap that adds nothing is down to rights and not to a detail still to be
// fetched.
std::vector<Product> threeItems() {
  Product unavailable = simple("p2", "Trà đào", 4500);
  unavailable.visibility = V::unavailable;
  Product hidden = simple("p3", "Bánh mì", 3000);
  hidden.visibility = V::hidden;
  return {simple("p1", "Cà phê", 2500), unavailable, hidden};
}

TEST_F(CataloguePanelTest, TapsAndLongPressesFollowTheUsersRights) {
  struct Case {
    const char* name;
    bool manager;
    const char* tapped;
    bool longPress;
    std::vector<QString> cart;
    QStringList details;
  };
  // The unavailable item p2 separates the roles: a cashier gets nothing from a tap or a long
  // press, while a manager's tap opens the detail. On the available p1 a cashier's tap adds and a
  // long press opens the detail, with the cart left empty.
  const Case cases[] = {
      {"cashier taps an available item", false, "p1", false, {qs("p1")}, {}},
      {"cashier taps an unavailable item", false, "p2", false, {}, {}},
      {"cashier long-presses an unavailable item", false, "p2", true, {}, {}},
      {"manager taps an unavailable item", true, "p2", false, {}, {qs("p2")}},
      {"cashier long-presses an available item", false, "p1", true, {}, {qs("p1")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.manager ? signInManager() : signInCashier();
    load(threeItems());
    mountList();
    // The opened details and the cart belong to the fixture and outlive a case. Without clearing
    // them, the p1 added by the first case would still be in the cart when the second expects it
    // empty.
    detailsOpened.clear();
    cart->add(ClearCartEvent{});
    const std::optional<int> row = list->rowOf(qs(c.tapped));
    ASSERT_TRUE(row);
    c.longPress ? longPressAt(tileCentre(*row)) : tapAt(tileCentre(*row));
    EXPECT_EQ(cartIds(), c.cart);
    EXPECT_EQ(detailsOpened, c.details);
    // Deleting the widget also takes it out of the column, so the next case doesn't lay out two
    // lists side by side. The pointer is invalid until mountList sets it again.
    delete list;
  }
}

// A drag that starts on a tile pulls or scrolls; it is never a tap, however long it is held and
// wherever it ends.
TEST_F(CataloguePanelTest, ADragFromATileIsNoTapNorALongPress) {
  struct Case {
    const char* name;
    bool manager;
    int dy;  // how far down the drag goes
    bool endsOnTheTile;
  };
  // The second case has a distance of 0 because endsOnTheTile makes the loop use its own path; the
  // other two travel 40 pixels past the pull threshold.
  const Case cases[] = {
      {"a pull down from an available tile", false, PullToRefresh::kThreshold + 40, false},
      {"a short drag that comes back to the tile", false, 0, true},
      {"a manager's pull from an unavailable tile", true, PullToRefresh::kThreshold + 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.manager ? signInManager() : signInCashier();
    load(threeItems());
    mountList();
    detailsOpened.clear();
    cart->add(ClearCartEvent{});
    const std::optional<int> row = list->rowOf(qs(c.manager ? "p2" : "p1"));
    ASSERT_TRUE(row);
    QWidget* viewport = list->grid()->viewport();
    const QPoint from = tileCentre(*row);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A pull covers its distance in six equal parts, so a distance of 120 would give 20, 40 and so
    // on up to 120. The short drag stays at three times the slop for steps 1 to 5 and is back at 0
    // on step 6, right where it was pressed.
    for (int step = 1; step <= 6; ++step) {
      // Out past the slop and, for the short drag, back again.
      const int dy =
          c.endsOnTheTile ? (step < 6 ? 3 * PullToRefresh::kDragSlop : 0) : c.dy * step / 6;
      const QPointF at = from + QPoint(0, dy);
      // A move has no button that changed, hence NoButton, but it reports the left one as held.
      // That is what makes it a drag and not a hover.
      QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &move);
    }
    // The full long-press time passes with the button still down, so a press timer that the drag
    // had failed to cancel would open the detail here.
    timers->advance(ProductListWidget::kLongPress);
    QTest::mouseRelease(viewport, Qt::LeftButton, {},
                        c.endsOnTheTile ? from : from + QPoint(0, c.dy));
    QApplication::processEvents();
    EXPECT_EQ(cartIds(), std::vector<QString>{});
    EXPECT_EQ(detailsOpened, QStringList{});
    // The next plain tap still works.
    if (!c.manager) {
      // Checked for the cashier's cases, where the row is p1 and a tap adds it. The manager's case
      // uses p2, whose tap opens the detail instead.
      tapAt(tileCentre(*row));
      EXPECT_EQ(cartIds(), std::vector<QString>{qs("p1")});
    }
    delete list;
  }
}

TEST_F(CataloguePanelTest, AManagersBadgeTapOpensTheDetailWithoutAddingAndCashiersSeeNoBadge) {
  signInManager();
  load(threeItems());
  mountList();
  const int row = *list->rowOf(qs("p1"));
  tapAt(badgeCentre(row));
  EXPECT_EQ(detailsOpened, QStringList{qs("p1")});
  EXPECT_TRUE(cartIds().empty());

  // The badge in the visibility's colour at 90 %, over the picture face.
  const QImage shot = list->grid()->viewport()->grab().toImage();
  // The sample point sits just inside the badge's upper left. It has to hit the plain face,
  // because the expected value below mixes in no icon colour.
  const QPoint corner = list->delegate()
                            ->badgeRect(QRectF(list->grid()->visualRect(list->model()->index(row))))
                            ->topLeft()
                            .toPoint() +
                        QPoint(6, 2);
  // The grab is in device pixels while the point is in logical ones: at a ratio of 2, the point
  // (10, 4) is pixel (20, 8).
  const QColor painted = shot.pixelColor(corner * shot.devicePixelRatio());
  const QColor green = color(kBadgeVisible);
  // The badge gives nine tenths of each channel and the picture face one tenth, which is 0.1 * 238
  // = 23.8. The tolerance of 6 leaves room for rounding.
  EXPECT_NEAR(painted.green(), 0.9 * green.green() + 0.1 * 0xEE, 6);
  EXPECT_NEAR(painted.red(), 0.9 * green.red() + 0.1 * 0xEE, 6);

  // The user changes while the list stays mounted, so this also checks that the delegate follows
  // the new rights without being rebuilt.
  signInCashier();
  EXPECT_FALSE(list->delegate()->badgeRect(QRectF(0, 0, 200, 260)));
  const QImage plain = list->grid()->viewport()->grab().toImage();
  EXPECT_NE(plain.pixelColor(corner * plain.devicePixelRatio()), painted);
  // Without a badge the same spot is an ordinary tap.
  tapAt(corner);
  EXPECT_EQ(cartIds(), std::vector<QString>{qs("p1")});
}

TEST_F(CataloguePanelTest, PicturesLoadWithoutWaitingAndRepaintTheirTileByIdOrStayPlaceholders) {
  ShopVisibilitySetting showImages;
  showImages.showImages = true;
  signInAs({UserPermissionEnum::kiosk_create_order}, UserRole::food_runner, showImages);
  // The picture is encoded in memory and served as a data address, so the successful load needs
  // neither a file nor the network.
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(QColor(0xFF, 0, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  Product loaded = item("p1", "Red");
  loaded.photo = qs("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
  Product broken = item("p2", "Broken");
  broken.photo = qs("http://127.0.0.1:1/none.png");  // nobody listens there
  load({loaded, broken, item("p3", "None")});
  // Built by hand instead of through mountList, because the callback must be wrapped before the
  // list is mounted and shown. Otherwise a picture could finish before the test is listening.
  list = new ProductListWidget(catalogueDeps());
  QSet<QString> repainted;
  auto forward = list->delegate()->images().onLoaded;
  // The wrapper notes the ids and then passes them on. Dropping the forward call would cut off the
  // list's own handling of a loaded picture, which the pixel checks below depend on.
  list->delegate()->images().onLoaded = [&repainted, forward](const QSet<QString>& ids) {
    repainted.unite(ids);
    forward(ids);
  };
  mount(list);
  column->setStretchFactor(list, 1);
  // Uses the same geometry and gap as the delegate, so the point follows the layout and isn't a
  // fixed offset.
  const auto pictureCentre = [this](const char* id) {
    const QRect cell = list->grid()->visualRect(list->model()->index(*list->rowOf(qs(id))));
    return TileGeometry::of(QRectF(cell), list->delegate()->gap(), false)
        .picture.center()
        .toPoint();
  };
  const auto pixel = [this](QPoint at) {
    const QImage shot = list->grid()->viewport()->grab().toImage();
    return shot.pixelColor(at * shot.devicePixelRatio());
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return repainted.contains(qs("p1")); }, 5000));
  EXPECT_EQ(pixel(pictureCentre("p1")), QColor(0xFF, 0, 0));
  // A failed load reports its id through the same callback as a successful one, so the wait ends
  // on failure too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return repainted.contains(qs("p2")); }, 5000));
  // A failed picture and a missing one both stay the placeholder.
  EXPECT_EQ(pixel(pictureCentre("p2")), pixel(pictureCentre("p3")));
  EXPECT_NE(pixel(pictureCentre("p2")), QColor(0xFF, 0, 0));
  EXPECT_FALSE(repainted.contains(qs("p3"))) << "an empty address asks for nothing";
}

TEST(ProductTileTest, BadgesTypeLabelsAndPricesFollowTheItem) {
  EXPECT_EQ(tileBadge(V::visible).color, 0xFF13CE66u);
  EXPECT_EQ(tileBadge(std::nullopt).icon, TileBadge::Icon::openEye);
  EXPECT_EQ(tileBadge(V::unavailable).color, 0xFFEE6227u);
  EXPECT_EQ(tileBadge(V::unavailable).icon, TileBadge::Icon::crossedEye);
  EXPECT_EQ(tileBadge(V::hidden).color, 0xFFF33335u);
  EXPECT_EQ(tileBadge(V::hidden).icon, TileBadge::Icon::outlinedCrossedEye);

  EXPECT_FALSE(tileTypeLabel(ProductType::simple));
  EXPECT_EQ(tileTypeLabel(ProductType::bundle)->text, qs("Combo"));
  EXPECT_EQ(tileTypeLabel(ProductType::billable)->text, qs("Service"));
  // White label text reads on both faces even over a white picture.
  for (ProductType type : {ProductType::bundle, ProductType::billable}) {
    // The label face is translucent, so it is blended over white first, the backdrop that lightens
    // it most. A channel of 100 at an alpha of 0.8 becomes 100 * 0.8 + 255 * 0.2 = 131, and the
    // white text is measured against that result.
    const QColor face = color(tileTypeLabel(type)->face);
    const double a = face.alphaF();
    const QColor over(static_cast<int>(face.red() * a + 255 * (1 - a)),
                      static_cast<int>(face.green() * a + 255 * (1 - a)),
                      static_cast<int>(face.blue() * a + 255 * (1 - a)));
    EXPECT_GE(contrastRatio(QColor(Qt::white).rgb(), over.rgb()), 4.5);
  }
  EXPECT_GE(contrastRatio(AppColors::text, kTileFace), 4.5);
  EXPECT_GE(contrastRatio(AppColors::secondaryText, kTileFace), 4.5);

  FakeUtilsContext utils;
  utils.currency_ = Currency::usd;
  PriceSession session;
  Product discounted = item("p1", "Latte", 10000);
  discounted.discounts = {DiscountModel{.id = qs("d1"), .price = 8000}};
  Product plain = item("p2", "Mocha", 5000);
  Product service = discounted;
  service.type = ProductType::billable;
  struct Case {
    const char* name;
    Product product;
    const char* price;
    std::optional<QString> struck;
  };
  // Amounts are in cents: 10000 reads $100.00. The discount's price is the new price and not the
  // amount taken off, so 8000 shows as $80.00 with $100.00 struck. The billable item carries the
  // same discount but shows its full price with nothing struck.
  const Case cases[] = {
      {"discounted", discounted, "$80.00", qs("$100.00")},
      {"plain", plain, "$50.00", std::nullopt},
      {"billable", service, "$100.00", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TileTexts texts = TileTexts::of(c.product, session);
    EXPECT_EQ(texts.price, qs(c.price));
    EXPECT_EQ(texts.struckPrice, c.struck);
  }
}

TEST_F(CataloguePanelTest, TheDensitySetsColumnsAndNameLines) {
  signInCashier();
  Product longName = item("p1", "");
  longName.name =
      qs("Trà sữa trân châu hoàng kim kem cheese phô mai đặc biệt size lớn "
         "thêm thạch dừa, pudding trứng, trân châu trắng và kem muối biển, "
         "ít đá, ít đường, mang về trong ly giấy lớn có nắp");
  // Doubling the name makes it overflow even the four lines of the larger density, so each density
  // has something to cut.
  longName.name = *longName.name + u' ' + *longName.name;
  load({longName, item("p2", "Tea")});
  mountList();
  struct Case {
    HomeGridCount density;
    int columns;
    int lines;
  };
  // The density is changed on the mounted list, so each step also checks that columns, cell size
  // and delegate follow the setting live.
  for (const Case& c : {Case{HomeGridCount::larger, 3, 4}, Case{HomeGridCount::large, 4, 2},
                        Case{HomeGridCount::small, 5, 2}}) {
    SCOPED_TRACE(c.columns);
    homeConfig->setGridCount(c.density);
    QApplication::processEvents();
    EXPECT_EQ(list->columns(), c.columns);
    EXPECT_EQ(list->delegate()->larger(), c.density == HomeGridCount::larger);
    const QRect cell = list->grid()->visualRect(list->model()->index(0));
    // One pixel is held back and the division rounds down, so a row of cells stays narrower than
    // the viewport. A width of 1000 gives cells of 333, 249 and 199 pixels for 3, 4 and 5 columns.
    EXPECT_EQ(cell.width(), (list->grid()->viewport()->width() - 1) / c.columns);
    // Cards (a cell less its gap) are 0.76 as wide as high.
    const double gap = list->delegate()->gap();
    // The gap comes off both sides before the ratio is taken. With a gap of 10, a cell of 200 by
    // 260 holds a card of 190 by 250, and 190 / 250 is 0.76.
    EXPECT_NEAR((cell.width() - gap) / (cell.height() - gap), 0.76, 0.01);
    const QStringList lines = list->delegate()->nameLinesIn(longName, QRectF(cell));
    EXPECT_EQ(lines.size(), c.lines);
    // The ellipsis shows that the name was really cut at the line limit and didn't just happen to
    // fit.
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.join(u'|').toStdString();
  }
}

TEST_F(CataloguePanelTest, StatusesShowTheGridThePictureOrAnEmptyAreaThatAPullRetries) {
  signInCashier();
  mountList();
  EXPECT_EQ(list->currentPage(), list->refresher());
  EXPECT_EQ(list->model()->rowCount(), 0) << "before the first load the grid is simply empty";

  // A first load that fails with nothing cached.
  productsFake()->requestFailures = {std::string("offline")};
  productsFake()->server = {item("p1", "Tea")};
  products()->add(InitProductEvent{qs("shop-1")});
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return products()->state().status == ProductStatus::failure; }, 5000));
  EXPECT_EQ(list->currentPage(), list->refresher());
  EXPECT_EQ(list->model()->rowCount(), 0);

  // A pull from the top retries (once the load throttle's window is over); this load succeeds.
  shelf.timers->advance(std::chrono::milliseconds(600));
  // Counting from here shows that the pull makes exactly one request.
  const int before = productsFake()->requests;
  QWidget* viewport = list->grid()->viewport();
  drag(viewport, QPoint(100, 10), QPoint(100, 10 + PullToRefresh::kThreshold + 40));
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return products()->state().status == ProductStatus::success; }, 5000));
  EXPECT_EQ(productsFake()->requests, before + 1);
  EXPECT_EQ(gridIds(), QStringList{qs("p1")});
  // The outcome stays on show for a set time before the indicator goes idle, so both states are
  // checked, with the timers advanced in between.
  EXPECT_EQ(list->refresher()->controller()->status(), RefreshController::Status::completed);
  timers->advance(PullToRefresh::kOutcomeShown);
  EXPECT_EQ(list->refresher()->controller()->status(), RefreshController::Status::idle);

  // A short pull does nothing; a failed refresh ends the indicator failed.
  drag(viewport, QPoint(100, 10), QPoint(100, 40));
  EXPECT_EQ(productsFake()->requests, before + 1);
  // The entries line up with the requests counted from the start. The first load and the pull have
  // used two, so the two empty entries cover those and the third request is the one that fails.
  productsFake()->requestFailures = {std::nullopt, std::nullopt, std::string("offline")};
  shelf.timers->advance(std::chrono::milliseconds(600));
  // This time by touch.
  static QPointingDevice* finger = QTest::createTouchDevice();
  QTest::touchEvent(viewport, finger).press(0, QPoint(100, 10));
  // The finger moves in steps of 20 pixels, since a pull is recognised from its moves, and the
  // release then lands at the full distance.
  for (int y = 30; y <= 10 + PullToRefresh::kThreshold + 40; y += 20)
    QTest::touchEvent(viewport, finger).move(0, QPoint(100, y));
  QTest::touchEvent(viewport, finger).release(0, QPoint(100, 10 + PullToRefresh::kThreshold + 40));
  ASSERT_TRUE(QTest::qWaitFor(
      [this] {
        return list->refresher()->controller()->status() == RefreshController::Status::failed;
      },
      5000));

  // Success without a valid item: the empty-catalogue picture.
  Product hidden = item("p9", "Gone");
  hidden.visibility = V::hidden;
  // The failure list has to be emptied before the next load, which waits for success.
  productsFake()->requestFailures.clear();
  shelf.timers->advance(std::chrono::milliseconds(600));
  load({hidden});
  EXPECT_EQ(list->currentPage(), list->emptyPicture());
}

TEST_F(CataloguePanelTest, TheModelUpdatesByIdAndKeepsTheScrollPosition) {
  signInCashier();
  std::vector<Product> many;
  for (int i = 0; i < 120; ++i) {
    // Starting at 1000 keeps all ids four digits long, so p1000 to p1119 sort the same as text and
    // as numbers. The names equal the ids and the prices rise with them, so the ascending sort
    // further down leaves the order as it is.
    const QByteArray id = "p" + QByteArray::number(1000 + i);
    many.push_back(item(id.constData(), id.constData(), 1000 + i));
  }
  load(many, {category("c1", "Even", {qs("p1000"), qs("p1002")})});
  mountList();
  // The tester watches the model's signals and row counts through all the changes below and aborts
  // the run as soon as they contradict each other.
  QAbstractItemModelTester tester(list->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
  QScrollBar* bar = list->grid()->verticalScrollBar();
  // There must be more than 400 pixels to scroll, or the bar would clamp the value set next and
  // the position check would prove little.
  ASSERT_GT(bar->maximum(), 400);
  bar->setValue(400);

  products()->add(TriggerEmitProductEvent{});
  products()->add(SetProductSortEvent{Sort::asc});
  EXPECT_EQ(resets.count(), 0) << "states with the same ids keep the rows";
  EXPECT_EQ(bar->value(), 400);

  // A copy, because the events sent next replace the state this category is read from. Sending the
  // same category a second time deselects it, which brings all 120 rows back.
  const Category even = products()->state().categories->front();
  products()->add(SetProductCategoryEvent{even});
  EXPECT_EQ(gridIds(), (QStringList{qs("p1000"), qs("p1002")}));
  products()->add(SetProductCategoryEvent{even});
  EXPECT_EQ(list->model()->rowCount(), 120);
}

TEST_F(CataloguePanelTest, StripArrowsStepThreeHundredPixelsAndStopAtTheEnds) {
  signInCashier();
  std::vector<Category> categories;
  for (int i = 0; i < 40; ++i) {
    const QByteArray id = "c" + QByteArray::number(10 + i);
    categories.push_back(category(id.constData(), ("Category " + id).constData()));
  }
  load({item("p1", "Tea")}, categories);
  mountStrip();
  QScrollBar* bar = strip->strip()->horizontalScrollBar();
  const int end = bar->maximum();
  // The strip must be long enough that a step of 300 from one end stays well clear of the other.
  ASSERT_GT(end, 700);
  struct Case {
    const char* name;
    int from;
    bool isNext;
    int expected;
  };
  // A step is 300 pixels, clamped to the range. From 120 before the end the target would be 180
  // too far, so it stops at the end; from 100, going back would give -200, so it stops at 0.
  const Case cases[] = {
      {"at the end, forward", end, true, end},
      {"120 before the end, forward", end - 120, true, end},
      {"at the start, back", 0, false, 0},
      {"from the start, forward", 0, true, 300},
      {"100 from the start, back", 100, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar->setValue(c.from);
    click(c.isNext ? strip->forwardArrow() : strip->backArrow());
    // Halfway through, the bar must not have arrived yet. Cases that start on their target have
    // nothing to animate and skip that check. The second advance runs past the end of the
    // animation, so the final value is settled.
    timers->advance(CategoryListWidget::kScrollTime / 2);
    if (c.from != c.expected) EXPECT_NE(bar->value(), c.expected) << "it animates";
    timers->advance(CategoryListWidget::kScrollTime);
    EXPECT_EQ(bar->value(), c.expected);
  }
  // The arrows never change the selection.
  EXPECT_FALSE(products()->state().category);
}

TEST_F(CataloguePanelTest, ChipsSelectAndDeselectAndEmptyTheHeaderSearch) {
  signInCashier();
  Category unavailable = category("c3", "Closed", {qs("p3")}, V::unavailable);
  load({item("p1", "Cà phê"), item("p2", "Trà đá"), item("p3", "Bánh")},
       {category("c1", "Coffee", {qs("p1")}), category("c2", "Tea", {qs("p2")}), unavailable});
  mountPanel();
  EXPECT_EQ(gridIds().size(), 3);

  // A search typed in the header, then a chip: the search goes, the category's items show.
  QLineEdit* input = panel->header()->search()->productField()->input();
  input->setFocus();
  // The plain letters find "Trà đá", so the search ignores both accents and case.
  typeText(input, qs("tra"));
  EXPECT_EQ(gridIds(), QStringList{qs("p2")});
  click(chipNamed("Coffee"));
  EXPECT_EQ(products()->state().filter, QString());
  EXPECT_EQ(input->text(), QString());
  EXPECT_EQ(gridIds(), QStringList{qs("p1")});
  CategoryChip* chip = chipNamed("Coffee");
  EXPECT_TRUE(chip->isSelected());
  EXPECT_EQ(chip->fill(), color(CategoryChip::kSelectedFace));
  EXPECT_EQ(chip->label()->palette().color(QPalette::WindowText), QColor(Qt::white));

  // The selected chip again: deselected, light grey, the whole catalogue.
  click(chip);
  // The chip is looked up again by name, so the checks don't rely on the same widget surviving the
  // change of selection.
  chip = chipNamed("Coffee");
  EXPECT_FALSE(chip->isSelected());
  EXPECT_EQ(chip->fill(), color(CategoryChip::kFace));
  EXPECT_FALSE(products()->state().category);
  EXPECT_EQ(gridIds().size(), 3);

  // An unavailable chip is inert.
  click(chipNamed("Closed"));
  EXPECT_FALSE(products()->state().category);
  EXPECT_EQ(lowContrastTexts(strip), QStringList());

  // By keyboard: the strip's controls in order, Return selects a chip.
  const QStringList walk = tabWalk(strip->backArrow(), 4);
  EXPECT_EQ(walk.join(u',').toStdString(),
            "categoryBack,categoryChip,categoryChip,categoryViewAll,categoryForward");
  chipNamed("Tea")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(gridIds(), QStringList{qs("p2")});
}

TEST_F(CataloguePanelTest, GridWorksByKeyboard) {
  signInCashier();
  load({simple("p1", "Cà phê"), simple("p2", "Trà")});
  mountList();
  list->grid()->setFocus(Qt::TabFocusReason);
  list->grid()->setCurrentIndex(list->model()->index(0));
  // The focused tile shows the focus frame along its card.
  const QRect cell = list->grid()->visualRect(list->model()->index(0));
  const QRectF card = TileGeometry::of(QRectF(cell), list->delegate()->gap(), false).card;
  // One pixel inside the card's left edge at half its height, where the focus frame runs and the
  // corners play no part.
  const QPoint edge(static_cast<int>(card.left()) + 1, static_cast<int>(card.center().y()));
  const QImage focused = list->grid()->viewport()->grab().toImage();
  EXPECT_EQ(focused.pixelColor(edge * focused.devicePixelRatio()), color(AppColors::focusFrame));
  // The right arrow moves the current tile from p1 to p2, so the frame must leave the first card,
  // and the keys sent next act on p2.
  QTest::keyClick(list->grid(), Qt::Key_Right);
  const QImage moved = list->grid()->viewport()->grab().toImage();
  EXPECT_NE(moved.pixelColor(edge * moved.devicePixelRatio()), color(AppColors::focusFrame));
  QTest::keyClick(list->grid(), Qt::Key_Return);
  EXPECT_EQ(cartIds(), std::vector<QString>{qs("p2")});
  // The Menu key is the keyboard's counterpart of the long press: it opens the detail and adds
  // nothing.
  QTest::keyClick(list->grid(), Qt::Key_Menu);
  EXPECT_EQ(detailsOpened, QStringList{qs("p2")});
}

TEST_F(CataloguePanelTest, SheetGroupsCategoriesByInitialAndKeepsItsSearch) {
  signInCashier();
  Category closed = category("c5", "Bò kho", {}, V::unavailable);
  // Initials are grouped without regard to case, so "bánh", "Bún" and "Bò kho" share B, the last
  // one although it is unavailable. "7Up" goes under its digit, and "(x)", which starts with
  // neither a letter nor a digit, under "#".
  load({item("p1", "Tea")}, {category("c1", "bánh"), category("c2", "Bún"), category("c3", "7Up"),
                             category("c4", "(x)"), closed});
  mountStrip();
  CategoryBottomSheet* shown = openSheet();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(frame()->findChild<ThemedLabel*>()->text(), qs("Categories"));
  QStringList titles;
  QList<int> sizes;
  for (CategorySessionWidget* group : shown->groups()) {
    titles << group->title();
    sizes << static_cast<int>(group->tiles().size());
  }
  EXPECT_EQ(titles, (QStringList{qs("#"), qs("7"), qs("B")}));
  EXPECT_EQ(sizes, (QList<int>{1, 1, 3}));

  // An unavailable tile: nothing, the sheet stays.
  CategorySheetTile* unavailable = nullptr;
  // The groups were checked above to end with B, so the last one is where the unavailable tile
  // must be.
  for (CategorySheetTile* tile : shown->groups().back()->tiles())
    if (tile->label()->text() == qs("Bò kho")) unavailable = tile;
  ASSERT_NE(unavailable, nullptr);
  click(unavailable);
  EXPECT_EQ(sheet(), shown);
  EXPECT_FALSE(products()->state().category);

  // A search without match, closed, and opened again: the text is back.
  QLineEdit* input = shown->search()->input();
  input->setFocus();
  typeText(input, qs("zzz"));
  EXPECT_TRUE(shown->groups().empty());
  ASSERT_NE(shown->emptyPicture(), nullptr);
  click(shown->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([this] { return sheet() == nullptr; }, 2000));
  shown = openSheet();
  ASSERT_NE(shown, nullptr);
  // The first sheet is gone by now, so the text must have been kept outside it.
  EXPECT_EQ(shown->search()->controller().text(), qs("zzz"));
  EXPECT_NE(shown->emptyPicture(), nullptr);

  // A tile selects and closes; the selected one is orange on reopening.
  click(shown->search()->clearButton());
  ASSERT_EQ(shown->groups().size(), 3u);
  click(shown->groups().front()->tiles().front());
  ASSERT_TRUE(QTest::qWaitFor([this] { return sheet() == nullptr; }, 2000));
  // The first group is "#", and its single tile is the category "(x)" with the id c4.
  EXPECT_EQ(products()->state().category->id, qs("c4"));
  shown = openSheet();
  CategorySheetTile* selected = shown->groups().front()->tiles().front();
  EXPECT_TRUE(selected->isSelected());
  EXPECT_EQ(selected->borderColor(), color(CategorySheetTile::kSelectedBorder));
  EXPECT_EQ(lowContrastTexts(shown), QStringList());
  // Escape closes it.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame(),
                  Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([this] { return sheet() == nullptr; }, 2000));
}

TEST_F(CataloguePanelTest, PanelBannerOpensTheHardwareSettingsAndModeSwapsGridAndStrip) {
  signInCashier();
  load({item("p1", "Tea")});
  mountPanel(true);
  NoPrinterConnectionWidget* banner = panel->banner();
  ASSERT_NE(banner, nullptr);
  EXPECT_NE(banner->graphicsEffect(), nullptr) << "it enters";
  // The entrance runs on a graphics effect that is removed when it ends. The extra 20 ms carry the
  // timers past the last moment, and the contrast is measured after that, on the banner as it
  // stays.
  timers->advance(NoPrinterConnectionWidget::kEntrance + std::chrono::milliseconds(20));
  EXPECT_EQ(banner->graphicsEffect(), nullptr);
  EXPECT_EQ(lowContrastTexts(banner), QStringList());

  click(banner->settingButton());
  ASSERT_TRUE(QTest::qWaitFor([this] { return topRoute() == RouteName::setting; }, 2000));
  const auto* args = routeArgument<SettingScreenArgs>(root->top()->settings());
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(*args, (SettingScreenArgs{1, 1}));
  // Back to the first route, so that the banner is on top again for the keyboard check that
  // follows.
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([this] { return root->depth() == 1; }, 2000));

  banner->closeButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(banner->closeButton(), Qt::Key_Return);
  // Closing just reports through the callback. The banner goes when the owner calls
  // setShowPrinterWarning(false), which the next line does.
  EXPECT_EQ(hides, 1);
  panel->setShowPrinterWarning(false);
  EXPECT_EQ(panel->banner(), nullptr);

  // In the gift card mode the panel has neither grid nor strip, so from here on the test asks the
  // panel for them and leaves the fixture's saved pointers alone.
  homeConfig->setMode(HomeScreenMode::gift_card);
  EXPECT_EQ(panel->productList(), nullptr);
  EXPECT_EQ(panel->categoryList(), nullptr);
  EXPECT_NE(panel->giftCardList(), nullptr);
  homeConfig->setMode(HomeScreenMode::cart);
  ASSERT_NE(panel->productList(), nullptr);
  ASSERT_NE(panel->categoryList(), nullptr);
  EXPECT_EQ(panel->productList()->grid()->verticalScrollBar()->value(), 0);
}

// The sample shop's dong catalogue.
void serveSampleCatalogue(catalogue_test::FakeProductInteractor& fake) {
  QFile file(zelmora_test::sourcePath(u"sample_backend/data/catalog_vnd.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const Json tree = parseJson(file.readAll().toStdString());
  fake.server.clear();
  fake.serverCategories.clear();
  for (const Json& each : tree["products"]) fake.server.push_back(Product::fromJson(each));
  for (const Json& each : tree["categories"])
    fake.serverCategories.push_back(Category::fromJson(each));
}

TEST_F(CataloguePanelTest, Screenshots) {
  useCurrency(Currency::vnd);
  signInCashier();
  serveSampleCatalogue(*productsFake());
  products()->add(InitProductEvent{qs("shop-1")});
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return products()->state().status == ProductStatus::success; }, 5000));
  mountPanel(true);
  // Gives the banner's entrance time to run before the picture is taken.
  timers->advance(std::chrono::milliseconds(400));
  // Guards against a picture of an empty or nearly empty grid, which would otherwise be saved
  // without complaint.
  ASSERT_GT(list->model()->rowCount(), 20);
  screenshot(root, "catalogue_cashier");
  // The mounted panel is kept, so the second picture shows the same catalogue with just the user
  // changed.
  signInManager();
  screenshot(root, "catalogue_manager");
  openSheet();
  ASSERT_NE(sheet(), nullptr);
  screenshot(root, "catalogue_category_sheet");
}

// The sample catalogue and its category sheet beside the cart, built in the smallest and the
// largest window at that window's scale: nothing cut.
class CataloguePanelPicturesTest : public CataloguePanelTest,
                                   public testing::WithParamInterface<QSize> {};

TEST_P(CataloguePanelPicturesTest, TheCatalogueAtTheEdgeSizes) {
  zelmora_test::useWindowSize(root, GetParam());
  useCurrency(Currency::vnd);
  signInManager();
  serveSampleCatalogue(*productsFake());
  products()->add(InitProductEvent{qs("shop-1")});
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return products()->state().status == ProductStatus::success; }, 5000));
  // The cart's place is set up before the panel is mounted, so the panel is laid out in the width
  // that remains.
  besideTheCart();
  mountPanel(true);
  timers->advance(std::chrono::milliseconds(400));
  ASSERT_GT(list->model()->rowCount(), 20);
  zelmora_test::edgeShot(root, qs("catalogue_manager"));
  openSheet();
  ASSERT_NE(sheet(), nullptr);
  zelmora_test::edgeShot(root, qs("catalogue_category_sheet"));
}

INSTANTIATE_TEST_SUITE_P(EdgeSizes, CataloguePanelPicturesTest,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::home_test
