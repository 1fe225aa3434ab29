// "/addNewOrderItem" over the real catalogue, cart and order-edit holders in the phone layout:
// a tapped row becomes a new line of the edited order, the "Added" bar follows the new lines
// and returns to the editor, back keeps what was added; contrast and both phone sizes.

#include "app/presentation/features/home/screens/order_add_new_item_screen.h"

#include <QtTest/QTest>

#include "app/common/utils/keyed_timers.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/image_cache.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/widgets/order/order_edit_floating_action_widget.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora::home_test {
namespace {

// Builds on the catalogue fake's item and changes isDetail alone. The prices are chosen so that
// the total on the bar can be worked out by hand from the taps.
Product straightAdd(const char* id, const char* name, double price) {
  Product p = catalogue_test::item(id, name, price);
  p.isDetail = true;  // no choices: a tap adds it
  return p;
}

// Tests sign in, call stock(), load the order to edit and then call open(), because the screen
// reads the products, cart, user and order holders the rig already has.
class OrderAddNewItemScreenTest : public HomeRig {
 protected:
  OrderAddNewItemScreenTest() {
    // The image cache is one instance for the whole process, so it is replaced before a screen is
    // built. The images member is ready here although it is declared last, since members are built
    // before the constructor body runs.
    ImageCache::setInstance(
        std::make_unique<ImageCache>(ImageCacheOptions{.folder = images.path(), .timers = timers}));
  }
  // Screens are popped while the holders they use still exist; members and the rig go only after
  // this body. The cache is dropped last, with its temporary folder still in place.
  ~OrderAddNewItemScreenTest() override {
    while (root->depth() > 1) root->pop();
    QApplication::processEvents();
    ImageCache::setInstance(nullptr);
  }

  // The server list must be set before InitProductEvent, which loads it. A timeout here ends only
  // this helper, so the test body still goes on after the recorded failure.
  void stock() {
    productsFake()->server = {straightAdd("p1", "Latte", 35000), straightAdd("p2", "Mocha", 42000)};
    shelf.timers->advance(std::chrono::milliseconds(600));
    products()->add(InitProductEvent{qs("shop-1")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return products()->state().status == ProductStatus::success; }, 5000));
  }

  // The screen as the top route, over a page that stands for the editor.
  OrderAddNewItemScreen* open(QSize size = {390, 844}) {
    zelmora_test::useWindowSize(root, size);
    MobileHomeDeps d;
    d.products = products();
    d.cart = cart;
    d.user = user;
    d.actions = productActions();
    d.timers = timers;
    // Each opened screen gets its own debouncer, but all run on the rig's virtual timers, so
    // advancing those timers drives it.
    d.debouncer = std::make_shared<KeyedDebouncer>(timers);
    auto* screen = new OrderAddNewItemScreen(std::move(d), bloc);
    root->open(
        std::make_unique<Route>(RouteSettings{RouteName::editOrder}, [] { return new QWidget; }));
    // The builder hands over a screen made beforehand, which lets the test keep a pointer to it.
    // It must therefore run once, as a second run would return the same widget.
    root->open(std::make_unique<Route>(RouteSettings{RouteName::addNewOrderItem},
                                       [screen] { return screen; }));
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    QApplication::processEvents();
    return screen;
  }
  // Finds the row by product id, waiting because the list fills after the screen opens. The click
  // goes to the viewport, where an item view takes its mouse input.
  void tapRow(OrderAddNewItemScreen* s, const char* id) {
    MobileProductListWidget* list = s->productList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowOf(qs(id)).has_value(); }, 2000));
    const QModelIndex index = list->model()->index(*list->rowOf(qs(id)));
    // A second passes on the throttle's clock before each tap, so two quick taps on the same row
    // both count.
    throttle.clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                      list->view()->visualRect(index).center());
  }
  // The bar once its entrance ended.
  bool barIn(OrderAddNewItemScreen* s) {
    // Moves virtual time on by 400 ms, so call it after the line was added. Both checks matter:
    // the target says the bar is meant to be shown, the progress that it has fully arrived.
    timers->advance(std::chrono::milliseconds(400));
    return s->addedBar()->isShownTarget() && s->addedBar()->progress() == 1.0;
  }

  QTemporaryDir images;
};

TEST_F(OrderAddNewItemScreenTest, ATappedRowIsANewLineOfTheOrderAndTheBarReturnsToTheEditor) {
  zelmora_test::ScopedCompactLayout compact;
  signInAs({UserPermissionEnum::kiosk_create_order});
  stock();
  ASSERT_EQ(load(), qs("none"));
  auto* s = open();
  EXPECT_EQ(s->appBar()->titleLabel()->fullText(), qs("Add new item"));
  EXPECT_FALSE(s->addedBar()->isShownTarget()) << "no new lines: no bar";

  tapRow(s, "p1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().addOrderItems->size() == 1; }, 2000));
  ASSERT_TRUE(barIn(s));
  EXPECT_EQ(s->addedButton()->button()->subtitleText(), qs("1 item"));
  tapRow(s, "p1");
  tapRow(s, "p2");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return s->addedButton()->button()->subtitleText() == qs("3 items"); }, 2000));
  // 35000 * 2 + 42000 = 112000, put through formatCurrency so the expected text follows the
  // currency in force.
  EXPECT_EQ(s->addedButton()->button()->amountText(), formatCurrency(35000 * 2 + 42000));
  EXPECT_EQ(lowContrastTexts(root), QStringList{});

  click(s->addedButton()->button()->tapArea());
  EXPECT_EQ(topRoute(), RouteName::editOrder);
  // Pending events run before the order is looked at, so anything the closing screen does on its
  // way out has already happened.
  QApplication::processEvents();
  EXPECT_TRUE(bloc->isEditOrder());
  // Three taps give two lines: both taps on p1 share one line, and p2 has its own.
  EXPECT_EQ(bloc->state().addOrderItems->size(), 2u) << "leaving keeps every line added";
}

TEST_F(OrderAddNewItemScreenTest, NothingIsCutAtBothPhoneSizes) {
  zelmora_test::ScopedCompactLayout compact;
  signInAs({UserPermissionEnum::kiosk_create_order});
  stock();
  ASSERT_EQ(load(), qs("none"));
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    SCOPED_TRACE(size.width());
    auto* s = open(size);
    zelmora_test::edgeShot(root, qs("order_add_new_item_empty"));
    tapRow(s, "p2");
    ASSERT_TRUE(barIn(s));
    zelmora_test::edgeShot(root, qs("order_add_new_item_added"));
    EXPECT_EQ(lowContrastTexts(root), QStringList{});
    // Two pops undo the two routes open() pushed, first the screen and then the blank editor page.
    root->pop();
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return zelmora_test::routesSettled(root); }, 2000));
    // The edit ends with its new lines; the next size starts on a fresh one.
    bloc->add(ResetOrderEvent{});
    // Loading again and finding no new lines proves that the first size left nothing behind, so
    // the next empty picture is truly empty.
    ASSERT_EQ(load(), qs("none"));
    ASSERT_TRUE(bloc->state().addOrderItems->empty());
  }
}

}  // namespace
}  // namespace zelmora::home_test
