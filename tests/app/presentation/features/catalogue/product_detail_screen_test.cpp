// The phone product detail on "/product", opened through the route table over the real cart,
// order-edit and catalogue holders (their fakes behind them) and a real detail holder fed by a
// fake interactor, in the phone layout: loading, the phone selectors, the quantity row that
// takes an edited line to 0, the add, update and remove steps, the right to create orders, the
// visibility change, the route's argument and holder, the keyboard and the screenshots.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/common/cart/cart_error_type.h"
#include "app/presentation/features/catalogue/product/product_detail_routes.h"
#include "app/presentation/features/catalogue/product/screens/product_detail_screen.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_view_parts.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_widget.h"
#include "app/presentation/features/catalogue/product/widgets/product_topping_group_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/row_pieces.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"
#include "tests/app/presentation/features/catalogue/product_detail_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test::phone_detail {
namespace {

using namespace std::chrono_literals;
namespace pd = product_detail_test;
using UP = UserPermissionEnum;

// Builds a window of the given size with the product route registered, and leaves signing in and
// opening the page to each test. Page slides run in real time, while toasts and the bottom bar
// follow the manual timers, so a test has to wait for the first and advance the second.
class ProductDetailScreenTest : public CartViewRig {
 protected:
  explicit ProductDetailScreenTest(QSize window = QSize(390, 844)) {
    // The scheduler is set on ToastHost as a whole and not on this window, so the destructor has
    // to take it back or the next test would inherit it.
    ToastHost::setScheduler(timers);
    // Sized before it is shown, so the first layout already happens at the phone size under test.
    zelmora_test::useWindowSize(root, window);
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    // The lambda runs when a route is built, not here, so each opened page gets its own set of
    // holders.
    registerProductDetailRoutes(table, [this] { return detailDeps(); });
  }
  // Closes the pages and runs their posted events while the holders and timers they use still
  // exist, and only then takes the scheduler away.
  ~ProductDetailScreenTest() override {
    while (root->depth() > 1) root->pop();
    QApplication::processEvents();
    ToastHost::setScheduler(nullptr);
  }

  ProductDetailSheetDeps detailDeps() {
    // Replaced on each call, so this refers to the holder of the page built last. The shared
    // reference also keeps that holder alive after its page is gone, which lets a test still read
    // its state.
    made = std::make_shared<ProductDetailBloc>(detailSettings, detailInteractor);
    ProductDetailSheetDeps d;
    d.bloc = made;
    d.user = user;
    d.cart = cart;
    d.order = bloc;
    d.products = catalogue.bloc;
    d.pinPrompt = prompt;
    d.timers = timers;
    // Stands in for the recipe sheet by noting the item's id. It finishes without suspending, so
    // the id is there as soon as the tap has been handled.
    d.showRecipes = [this](QWidget*, Product item) -> QCoro::Task<> {
      recipesShown.push_back(item.id.value_or(QString()));
      co_return;
    };
    return d;
  }

  // Opens "/product" for `product`, answering the load with `loaded` (none: the product
  // itself), and waits until the page has slid in and its bar risen.
  ProductDetailScreen* open(const Product& product, bool isEdit = false,
                            std::optional<BaseResponse<Product>> loaded = std::nullopt) {
    // An empty response passed as `loaded` is a failed load, while leaving the argument out means
    // success with `product`. For an edit the answer goes unused, because the line is taken as it
    // is.
    const BaseResponse<Product> answer =
        loaded.value_or(BaseResponse<Product>{.data = product, .isSuccess = true});
    // Captured by copy, since the function stays in the interactor after this method has returned.
    detailInteractor->byIdAnswer = [answer] { return answer; };
    root->open(table.generateRoute({RouteName::product, ProductDetailArgs{product, isEdit}}));
    ProductDetailScreen* s = screen();
    EXPECT_NE(s, nullptr);
    if (!s) return nullptr;
    // Waits for the slide to end, so that later taps and position checks meet a page at rest.
    EXPECT_TRUE(QTest::qWaitFor([s] { return s->pos() == QPoint(0, 0); }, 2000));
    // The item is in (or the load failed), and the bar has risen.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return made->state().status != ProductStatus::initial &&
                 made->state().status != ProductStatus::loading;
        },
        2000));
    // Several rounds, because handling one posted event can post another, as nested layouts do.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // Moves the bar by its full entry time in one step, so its progress must be exactly 1.0. A
    // page without a bar, as after a failed load, skips the check.
    timers->advance(FloatingBarFrame::kEnter);
    if (FloatingBarFrame* bar = s->bottomBar()) EXPECT_EQ(bar->progress(), 1.0);
    return s;
  }
  // Null when only the root page is left or when something else, such as a dialog, is the top
  // route. The lookups below then find nothing, so tests search from `root` for widgets in a
  // dialog.
  ProductDetailScreen* screen() const {
    return root->depth() > 1 ? qobject_cast<ProductDetailScreen*>(root->top()->widget()) : nullptr;
  }
  template <typename W = QWidget>
  W* find(const char* name) const {
    ProductDetailScreen* s = screen();
    return s ? s->findChild<W*>(qs(name)) : nullptr;
  }
  QString textOf(const char* name) const {
    auto* label = find<QLabel>(name);
    // A missing label gives a text that no test expects, so the comparison fails with a readable
    // message instead of a null access.
    return label ? label->text() : qs("(none)");
  }
  void tap(const char* name) {
    QWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    // The click goes straight to the widget it is given, and a stepper button reacts on its inner
    // tap area, so the target is moved there. Without this the tap on plus or minus would be lost.
    if (auto* button = qobject_cast<ActionButton*>(w)) w = button->findChild<InkwellWidget*>();
    click(w);
  }
  QStringList toastTexts() {
    QStringList out;
    for (auto* toast : ToastHost::of(root)->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }
  // The route closed and its page went.
  bool closed() const {
    // A closing page leaves the route stack first and lives on while it slides out, so the depth
    // alone would report it as closed too early.
    return root->depth() == 1 && root->findChild<ProductDetailScreen*>() == nullptr;
  }
  const SharedItems<Product>& cartLines() const { return *cart->activeCart().items; }

  // A placed order whose tea line has 3 units, 1 already voided for "Wrong".
  Order orderWithVoidedTea() {
    Order order = order_test::placedOrder();
    OrderItem& tea = order.orderItems[0];
    // 3 ordered less 1 voided leaves 2 units, the quantity an edit of this line starts from and
    // the amount it has to void.
    tea.qty = 3;
    tea.deleteQty = 1;
    tea.reason = qs("Wrong");
    tea.productType = ProductType::simple;
    return order;
  }

  // Held as a member so that the phone layout stays in force for the whole test, including while
  // pages are being built.
  zelmora_test::ScopedCompactLayout compact;
  RouteTable table;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  catalogue_test::CatalogueFixture catalogue;
  std::shared_ptr<pd::FakeDetailSettings> detailSettings =
      std::make_shared<pd::FakeDetailSettings>();
  std::shared_ptr<pd::FakeProductInteractor> detailInteractor =
      std::make_shared<pd::FakeProductInteractor>();
  std::shared_ptr<ProductDetailBloc> made;
  std::vector<QString> recipesShown;
};

// The item's own price is 0 and the chosen size brings the price. The sugar type allows one choice
// and keeps the add button off until it is made, while the add-ons have no limits.
Product phoneDrink() {
  Product p = pd::item("milk-tea", 0);
  p.name = qs("Milk tea");
  p.productSizes = {pd::size("S", 3500), pd::size("M", 4000), pd::size("L", 4500)};
  p.productOptionTypes = {
      pd::optionType("sugar", false, {pd::option("sugar", "less"), pd::option("sugar", "full")})};
  p.linkedProductGroups = {pd::group("add-ons", LinkedProductType::addons,
                                     {pd::linked("pearl", 1000), pd::linked("jelly", 800)})};
  p.visibility = ItemVisibilityEnum::visible;
  return p;
}

// The group has a maximum and a minimum of 1, so the set takes exactly one of the two mains. Both
// cost 0 extra, so the price stays at 9000.
Product phoneCombo() {
  Product p = pd::item("lunch", 9000, ProductType::bundle);
  p.name = qs("Lunch set");
  p.visibility = ItemVisibilityEnum::visible;
  p.linkedProductGroups = {pd::group("mains", LinkedProductType::addons,
                                     {pd::linked("rice", 0), pd::linked("noodles", 0)}, 1, 1)};
  return p;
}

bool anySpinnerShown(QWidget* within) {
  for (auto* spinner : within->findChildren<CircleSpinner*>())
    if (spinner->isVisible()) return true;
  return false;
}

// The cells' left edges: one per row gives one column.
QSet<int> columnsOf(const std::vector<QWidget*>& cells) {
  QSet<int> lefts;
  // Measured against the window, because cells with different parents could have equal x values
  // and still stand in different places.
  for (QWidget* cell : cells) lefts.insert(cell->mapTo(cell->window(), QPoint()).x());
  return lefts;
}

// Follows one drink from load to cart line and checks that the price on the bar is the price the
// cart ends up with.
TEST_F(ProductDetailScreenTest, ALoadedItemShowsOneSelectorARowAndTheBarAddsAtTheShownPrice) {
  signIn({UP::kiosk_create_order});
  ProductDetailScreen* s = open(phoneDrink());
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(detailInteractor->byIdCalls.size(), 1u);
  // The test passes no shop id to the page, so this value can only come from the price session of
  // the settings.
  EXPECT_EQ(detailInteractor->byIdCalls[0].shopId, qs("shop-1"));
  EXPECT_EQ(find<ElidedLabel>("appBarTitle")->fullText(), qs("Milk tea"));
  EXPECT_EQ(find<ProductVisibilityButton>("productVisibility")->label(), qs("Visible"));
  EXPECT_EQ(find("viewRecipesButton"), nullptr) << "the item tracks no stock";
  EXPECT_FALSE(anySpinnerShown(s));

  const std::vector<QWidget*> sizes{find("size_S"), find("size_M"), find("size_L")};
  const std::vector<QWidget*> options{find("option_less"), find("option_full")};
  const std::vector<QWidget*> toppings{find("topping_pearl"), find("topping_jelly")};
  for (const auto* cells : {&sizes, &options, &toppings}) {
    // Stops before columnsOf, which uses each pointer without a null check.
    ASSERT_EQ(std::count(cells->begin(), cells->end(), nullptr), 0);
    EXPECT_EQ(columnsOf(*cells).size(), 1) << (*cells)[0]->objectName().toStdString();
  }
  // The stepper beside the name, at its fixed width.
  QWidget* card = toppings[0];
  auto* stepper = card->findChild<QuantityStepper*>();
  auto* name = card->findChild<QWidget*>(qs("toppingName"));
  ASSERT_NE(stepper, nullptr);
  EXPECT_EQ(stepper->width(), Scale::px(Scale::w(LinkedItemCard::kPhoneStepperWidth)));
  // The stepper starts to the right of the name's last pixel, and the next check has it begin
  // above the name's lower edge. Together they rule out a stepper that wrapped below the name.
  EXPECT_GT(stepper->x(), name->x() + name->width() - 1);
  EXPECT_LT(stepper->y(), name->y() + name->height());
  ASSERT_NE(find("productNoteInput"), nullptr);

  EXPECT_EQ(textOf("productAddLabel"), qs("Add item"));
  EXPECT_EQ(textOf("productAddTitle"), qs("Total"));
  auto* add = find<ButtonContainer>("productAddButton");
  EXPECT_TRUE(add->options().disabled) << "a sugar level is required";
  // Size M is 4000 and the pearl 1000, so one unit costs 5000. The plus raises the quantity to 2,
  // and 2 x 5000 = 10000 is shown as $100.00.
  tap("size_M");
  tap("option_less");
  tap("plus_pearl");
  tap("productPlus");
  EXPECT_EQ(textOf("productQuantity"), qs("2"));
  EXPECT_EQ(textOf("productAddPrice"), qs("$100.00"));
  ASSERT_FALSE(add->options().disabled);
  // Copied before the tap, because the label is destroyed together with the page when the add
  // succeeds.
  const QString shown = textOf("productAddPrice");
  tap("productAddButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, 2000)) << "the add closes the route";
  ASSERT_EQ(cartLines().size(), 1u);
  const Product& line = cartLines()[0];
  // The line's totalPrice is for one unit, so it is multiplied by the quantity before it is
  // compared with the bar's text: 5000 x 2 gives $100.00 again.
  EXPECT_EQ(formatCurrency(line.totalPrice * double(line.quantity),
                           CurrencyFormat{.currency = Currency::usd}),
            shown);
}

TEST_F(ProductDetailScreenTest, AFailedLoadShowsOnlyThePhoto) {
  signIn({UP::kiosk_create_order});
  // The item passed in is complete and only the answer fails, so the page must not fall back on
  // showing the item it was opened with.
  ProductDetailScreen* s = open(phoneDrink(), false, BaseResponse<Product>{});
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(made->state().status, ProductStatus::failure);
  EXPECT_TRUE(find("productDetailPhoto")->isVisible());
  // The content and the add button are not built at all after a failure, whereas the actions at
  // the right exist and are hidden. That is why one check looks for null and the other for
  // visibility.
  EXPECT_EQ(find("productDetailContent"), nullptr);
  EXPECT_EQ(find("productAddButton"), nullptr);
  EXPECT_FALSE(find("productDetailRightActions")->isVisible());
  EXPECT_FALSE(anySpinnerShown(s)) << "no progress indicator";
  EXPECT_EQ(find("productDetailEmpty"), nullptr) << "no empty picture";
}

TEST_F(ProductDetailScreenTest, AComboShowsItsGroupsAndAnOrdinaryItemItsSelectorsAndNote) {
  signIn({UP::kiosk_create_order});
  struct Case {
    Product product;
    const char* content;
    bool note;
    const char* card;
  } cases[] = {
      {phoneCombo(), "productComboContent", false, "combo_rice"},
      {phoneDrink(), "productDetailContent", true, "topping_pearl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    ASSERT_NE(open(c.product), nullptr);
    EXPECT_NE(find(c.content), nullptr);
    EXPECT_EQ(find("productNote") != nullptr, c.note);
    ASSERT_NE(find(c.card), nullptr);
    EXPECT_EQ(find(c.card)->findChild<QuantityStepper*>()->width(),
              Scale::px(Scale::w(LinkedItemCard::kPhoneStepperWidth)));
    // The page must be gone before the next case opens, or its widgets and its position could be
    // taken for those of the new page.
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, 2000));
  }
}

TEST_F(ProductDetailScreenTest, TheQuantityGoesToZeroOnlyForAnEditedLineWhichConfirmRemoves) {
  signIn({UP::kiosk_create_order});
  // Both cases press minus twice from 1. A new item stays at 1, while an edited line goes to 0 and
  // stays there on the second press.
  struct Case {
    const char* what;
    bool isEdit;
    const char* label;
    const char* afterMinus;
  } cases[] = {
      {"a new item stays at 1", false, "Add item", "1"},
      {"an edited line goes to 0", true, "Update item", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cart->add(ClearCartEvent{});
    cart->add(AddItemEvent{pd::item("tea", 1500)});
    ASSERT_EQ(cartLines().size(), 1u);
    // A copy, because the cart's list changes when the line is removed, and a reference into it
    // would no longer hold.
    const Product line = cartLines()[0];
    ASSERT_NE(open(c.isEdit ? line : pd::item("tea", 1500), c.isEdit), nullptr);
    // The load calls are empty exactly when editing: a new item is fetched by id, an edited line
    // is not.
    EXPECT_EQ(detailInteractor->byIdCalls.empty(), c.isEdit) << "an edit takes the line as it is";
    EXPECT_EQ(textOf("productAddLabel"), qs(c.label));
    tap("productMinus");
    tap("productMinus");
    EXPECT_EQ(textOf("productQuantity"), qs(c.afterMinus));
    if (!c.isEdit) {
      root->pop();
      ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, 2000));
      detailInteractor->byIdCalls.clear();
      continue;
    }
    EXPECT_EQ(textOf("productAddPrice"), qs("$0.00"));
    tap("productAddButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return cartLines().empty(); }, 2000)) << "removed";
    // Runs what the removal may have posted, so a close that was merely delayed would be caught by
    // the next check.
    QApplication::processEvents();
    EXPECT_FALSE(closed()) << "the screen stays";
    // Leaving is a separate step after the removal, and the check below it shows that the way out
    // does not put the removed line back.
    QTest::keyClick(find("productAddButton"), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, 2000));
    EXPECT_TRUE(cartLines().empty()) << "back adds no stale line";
  }
}

TEST_F(ProductDetailScreenTest, WithoutTheCreateOrderRightTheAddButtonIsOff) {
  signIn({});
  ASSERT_NE(open(pd::item("tea", 1500)), nullptr);
  auto* add = find<ButtonContainer>("productAddButton");
  ASSERT_NE(add, nullptr);
  // The item itself is ready to be added, so the missing right is the one reason left for the
  // button being off.
  ASSERT_TRUE(made->validate());
  EXPECT_TRUE(add->options().disabled);
  add->setFocus();
  // Tries the keyboard as well as the mouse, since a button drawn as disabled could still react to
  // one of them.
  QTest::keyClick(add, Qt::Key_Return);
  click(add);
  EXPECT_TRUE(cartLines().empty());
  EXPECT_FALSE(closed());
}

TEST_F(ProductDetailScreenTest, ARefusedAddShowsTheMappedTextAndTheScreenStays) {
  signIn({UP::kiosk_create_order});
  // The cart has to be initialised again after the shop is replaced. This shop offers no dine-in,
  // so it refuses a time-billed item. Opening it as an edit skips the load.
  cartInteractor->shop = cart_test::shopAllowing(false, true, CartType::toGo);
  cart->add(InitCartEvent{});
  ASSERT_NE(open(pd::item("pool", 6000, ProductType::billable), true), nullptr);
  tap("productAddButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toastTexts().isEmpty(); }, 2000));
  EXPECT_EQ(toastTexts().value(0), qs("The service does not support adding to takeaway orders!"));
  EXPECT_FALSE(closed());
  EXPECT_TRUE(cartLines().empty());
}

// Editing a placed line voids what is left of it and puts a new line in the cart. The void and the
// new line must happen once, even when the add is triggered twice.
TEST_F(ProductDetailScreenTest, APlacedOrderLineIsVoidedOnceForItsRemainderAndAddedOnce) {
  signIn({UP::kiosk_create_order});
  ASSERT_EQ(load(orderWithVoidedTea()), qs("none"));
  Product tea = pd::item("tea", 30000);
  tea.orderItemId = qs("l1");
  tea.quantity = 2;  // the line's 3 less the 1 voided
  ASSERT_NE(open(tea, true), nullptr);
  EXPECT_EQ(textOf("productQuantity"), qs("2"));
  // A second tap while the first add runs: the screen is still there, sliding out.
  QPointer<ProductDetailScreen> s = screen();
  // Called on the page directly, because after the first add its route may have left the stack,
  // where tap() no longer finds the button. The QPointer turns null if the page is deleted, which
  // the assert between the calls would show.
  s->addProductToCart();
  ASSERT_TRUE(s);
  s->addProductToCart();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, 2000));
  const OrderItem& line = order().orderItems[0];
  // The 1 unit voided earlier plus the 2 voided now make 3, the whole ordered quantity. The reason
  // of the earlier void is replaced by the new one.
  EXPECT_EQ(line.deleteQty, 3) << "exactly the remaining 2 were voided, once";
  EXPECT_EQ(line.reason, qs("Edit item"));
  ASSERT_EQ(cartLines().size(), 1u);
  EXPECT_EQ(cartLines()[0].quantity, 2);
  // The order holder takes over the new cart line a little later than the cart itself, so this is
  // waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().addOrderItems->size() == 1; }, 2000));
}

TEST_F(ProductDetailScreenTest, AManagersVisibilityChangeClosesTheRoute) {
  // Signed in with no single rights: the manager role alone is enough to change the visibility,
  // without a PIN.
  signIn({}, false, UserRole::manager);
  ASSERT_NE(open(phoneDrink()), nullptr);
  tap("productVisibilityButton");
  // Searched from the root, because the choice opens in a dialog above the page and find() looks
  // inside the page alone.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return root->findChild<QWidget*>(qs("visibility_unavailable")) != nullptr; }, 2000));
  click(root->findChild<QWidget*>(qs("visibility_unavailable")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, 2000));
  ASSERT_EQ(detailInteractor->visibilityCalls.size(), 1u);
  EXPECT_EQ(detailInteractor->visibilityCalls[0].visibility, ItemVisibilityEnum::unavailable);
  EXPECT_EQ(toastTexts().value(0), qs("Update successfully"));
}

TEST_F(ProductDetailScreenTest, ARecipeTrackingItemOffersItsRecipes) {
  signIn({UP::kiosk_create_order});
  Product tracked = pd::item("tea", 1500);
  // This flag is what brings up the recipe button. An item without it, such as the drink in the
  // first test, has none.
  tracked.isInventoryTracking = true;
  ASSERT_NE(open(tracked), nullptr);
  ASSERT_NE(find("viewRecipesButton"), nullptr);
  tap("viewRecipesButton");
  EXPECT_EQ(recipesShown, (std::vector<QString>{qs("tea")}));
}

TEST_F(ProductDetailScreenTest, TheRouteSlidesRefusesAWrongArgumentAndClosesItsHolder) {
  // Tries no argument, a record of another type and the arguments of another page. The route still
  // slides in, but the page it builds is the error screen instead of a detail without data.
  for (const std::any& wrong : {std::any(), std::any(OrderItem{}), std::any(HomeArgs{})}) {
    auto route = table.generateRoute({RouteName::product, wrong});
    EXPECT_NE(dynamic_cast<SlideTransitionRoute*>(route.get()), nullptr);
    std::unique_ptr<QWidget> page(table.buildPage({RouteName::product, wrong}));
    EXPECT_NE(qobject_cast<ErrorScreen*>(page.get()), nullptr);
  }
  signIn({UP::kiosk_create_order});
  ASSERT_NE(open(pd::item("tea", 1500)), nullptr);
  // This reference keeps the holder alive after the page has gone, so the last check proves that
  // it was closed explicitly and not merely destroyed.
  const std::shared_ptr<ProductDetailBloc> holder = made;
  EXPECT_FALSE(holder->isClosed());
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, 2000));
  EXPECT_TRUE(holder->isClosed()) << "the route's holder goes with it";
}

TEST_F(ProductDetailScreenTest, TabWalksTheScreenReturnAddsAndEscapeLeaves) {
  installFocusFrame(*qApp);
  signIn({UP::kiosk_create_order});
  Product drink = phoneDrink();
  // Drops the jelly, so the walk passes one topping with its two stepper buttons.
  drink.linkedProductGroups[0].linkedProducts.pop_back();
  ASSERT_NE(open(drink), nullptr);
  // The add button is off until a sugar level is chosen, and then Return in the note could not add
  // the drink.
  tap("option_less");
  // Twelve Tab presses from the back button give 13 names, the starting one included, which covers
  // the whole page from the top bar to the add button.
  const QStringList walk = tabWalk(find("appBarBack"), 12);
  EXPECT_EQ(walk, (QStringList{qs("appBarBack"), qs("productVisibilityButton"), qs("size_S"),
                               qs("size_M"), qs("size_L"), qs("option_less"), qs("option_full"),
                               qs("minus_pearl"), qs("plus_pearl"), qs("productNoteInput"),
                               qs("productMinus"), qs("productPlus"), qs("productAddButton")}));
  ASSERT_NE(currentFocusFrame(), nullptr);
  EXPECT_EQ(currentFocusFrame()->parentWidget(), find("productAddButton")) << "the focus shows";
  QTest::keyClicks(find("productNoteInput"), qs("less ice"));
  // The typed text reaches the holder with the key strokes, so Return in the same field can add
  // the line without leaving the field first.
  EXPECT_EQ(made->state().note, qs("less ice"));
  QTest::keyClick(find("productNoteInput"), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, 2000)) << "Return adds";
  ASSERT_EQ(cartLines().size(), 1u);
  EXPECT_EQ(cartLines()[0].note, qs("less ice"));

  ASSERT_NE(open(drink), nullptr);
  QTest::keyClick(find("productAddButton"), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, 2000)) << "Escape leaves";
  EXPECT_EQ(cartLines().size(), 1u);
}

// The add step both views run: only the phone's flag removes an edited line at 0.
TEST_F(ProductDetailScreenTest, TheSharedAddStepRemovesAtZeroOnlyWithThePhoneFlag) {
  signIn({UP::kiosk_create_order});
  // With the flag the line is removed and the view is not told to close. Without it the line is
  // sent as an ordinary update and stays in the cart.
  struct Case {
    bool removesAtZero;
    ProductCartSubmit::Outcome outcome;
    std::size_t linesAfter;
  } cases[] = {{true, ProductCartSubmit::Outcome::removed, 0},
               {false, ProductCartSubmit::Outcome::sent, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.removesAtZero);
    cart->add(ClearCartEvent{});
    cart->add(AddItemEvent{pd::item("tea", 1500)});
    // No page is opened here. The holder gets the cart line and loses its single unit through
    // events, so the step is tested apart from any view.
    auto detail = std::make_shared<ProductDetailBloc>(detailSettings, detailInteractor);
    detail->add(EditProductCartEvent{cartLines()[0], {}});
    detail->add(ReduceProductEvent{0});
    ProductCartSubmit step{.bloc = detail, .cart = cart, .order = bloc};
    step.removesAtZero = c.removesAtZero;
    bool done = false;
    step.done = [&done] { done = true; };
    EXPECT_EQ(step.submit(true), c.outcome);
    QApplication::processEvents();
    EXPECT_EQ(cartLines().size(), c.linesAfter);
    if (c.removesAtZero) EXPECT_FALSE(done) << "the view stays";
    // No route owns this holder, so the test closes it itself.
    detail->close();
  }
}

class ProductDetailScreenShotTest : public ProductDetailScreenTest,
                                    public testing::WithParamInterface<QSize> {
 protected:
  // The size goes through the base constructor because the window is sized and shown there, before
  // a test body runs.
  ProductDetailScreenShotTest() : ProductDetailScreenTest(GetParam()) {}
};

TEST_P(ProductDetailScreenShotTest, EachFormFitsThePhoneWindowAndReads) {
  signIn({UP::kiosk_create_order});
  // The edit form needs a line that is really in the cart, and the table below copies it.
  cart->add(AddItemEvent{pd::item("tea", 1500)});
  struct Case {
    const char* stem;
    Product product;
    bool isEdit;
    std::optional<BaseResponse<Product>> answer;
  } cases[] = {
      {"product_screen_ordinary", phoneDrink(), false, std::nullopt},
      {"product_screen_combo", phoneCombo(), false, std::nullopt},
      {"product_screen_edit", cartLines()[0], true, std::nullopt},
      {"product_screen_load_failure", phoneDrink(), false, BaseResponse<Product>{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    ASSERT_NE(open(c.product, c.isEdit, c.answer), nullptr);
    // Compared with an empty list instead of testing for emptiness, so a failure prints the texts
    // that are hard to read.
    EXPECT_EQ(lowContrastTexts(screen()), QStringList());
    zelmora_test::edgeShot(root, qs(c.stem));
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, 2000));
  }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, ProductDetailScreenShotTest,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::cart_view_test::phone_detail
