// A customer's favourites and past orders into the current sale, over the real cart, order and
// catalogue holders and a scripted order loader: the catalogue's add path for a favourite, the
// rebuilt lines of a reorder, what the cart refused, the toasts and the running marks.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/catalogue/customer/customer_sale_actions.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/toast.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace zelmora;
using namespace zelmora::cart_view_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Exercises the two ways a customer's history reaches the running sale: adding a favourite and
// reordering a past order. The fixture loads a four-item menu into the real catalogue holder,
// signs a user in and hands the actions a loader that answers from a map of orders. Each test
// fills that map or picks a favourite, runs the action, lets queued events settle, then reads back
// cart lines, toasts, opened details and the cart's customer. A gate can hold the loader back,
// which lets tests look at reorders in mid-flight.
OrderItem pastLine(const char* productId, const char* name, std::optional<std::int64_t> qty,
                   std::int64_t voided = 0) {
  OrderItem line;
  line.id = u"old-"_s + QString::fromLatin1(productId);
  line.productId = QString::fromLatin1(productId);
  line.productName = QString::fromLatin1(name);
  line.qty = qty;
  // The voided quantity stays unset when it is zero, as on a line nobody touched.
  if (voided) line.deleteQty = voided;
  line.price = 900;  // what it cost then
  line.productType = ProductType::simple;
  return line;
}

class CustomerSaleActionsTest : public CartViewRig {
 protected:
  CustomerSaleActionsTest() {
    // The scheduler is set on the class, not on one host, so the destructor has to take it back
    // before the next test.
    ToastHost::setScheduler(toastTimers);
    signIn({UserPermissionEnum::kiosk_create_order});
    cart->add(InitCartEvent{});
    Product latte = catalogue_test::item("latte", "Latte", 1500);
    latte.isCreateQuickly = true;
    Product cake = catalogue_test::item("cake", "Cheese cake", 2500);
    cake.isCreateQuickly = true;
    Product tea = catalogue_test::item("milk-tea", "Milk tea", 0);  // not added without choices
    Product pool = catalogue_test::item("pool", "Pool table", 6000);
    pool.type = ProductType::billable;
    pool.isCreateQuickly = true;
    catalogue.fake->server = {latte, cake, tea, pool};
    catalogue.bloc->add(GetProductsEvent{});
    // The menu loads asynchronously and every test needs all four products. EXPECT is used because
    // gtest's fatal assertions cannot be used in a constructor.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return catalogue.bloc->state().products->size() == 4; }, 2000));
    host = mount(new QWidget);
    settle();
  }

  ~CustomerSaleActionsTest() override { ToastHost::setScheduler(nullptr); }

  // The toasts shown so far run out.
  void clearToasts() {
    // Toast time moves by hand, so texts from one case do not leak into the next and no real
    // seconds pass.
    toastTimers->advance(std::chrono::seconds(5));
    settle();
  }
  // Passing false leaves the cart unset, for the case where there is no sale to add to.
  CustomerSaleDeps saleDeps(bool withCart = true) {
    CustomerSaleDeps d;
    if (withCart) d.cart = cart;
    d.order = bloc;
    d.products = catalogue.bloc;
    d.user = user;
    // Records which product's detail was asked for and finishes at once, without showing anything.
    d.openDetail = [this](QWidget*, Product p) -> QCoro::Task<> {
      opened.push_back(p.id.value_or(QString()));
      co_return;
    };
    // The request is recorded before the gate, so a test can count loads that are still waiting.
    // An id missing from the map answers nullopt, as a failed load would.
    d.loadOrder = [this](QString id) -> QCoro::Task<std::optional<Order>> {
      requested.push_back(id);
      if (gate) co_await gate->wait();
      const auto found = orders.find(id);
      if (found == orders.end()) co_return std::nullopt;
      co_return found->second;
    };
    return d;
  }
  void settle() {
    // Several passes, since work handled in one may queue more for the next.
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  }
  // Reads the full message, not the possibly shortened text on screen. A widget with no toast host
  // gives an empty list.
  QStringList toasts() {
    QStringList texts;
    if (auto* hostOf = ToastHost::of(host))
      for (ToastWidget* t : hostOf->toasts()) texts << t->messageLabel()->fullText();
    return texts;
  }
  std::vector<Product> lines() { return cart->activeCart().items->toVector(); }
  Customer anh() {
    Customer c;
    c.id = u"sf-cus-2"_s;
    c.firstName = u"Minh Anh"_s;
    c.phoneNumber = u"0912345678"_s;
    return c;
  }
  CrmOrderSummary summary(const char* id, const char* code) {
    CrmOrderSummary s;
    s.id = QString::fromLatin1(id);
    s.code = QString::fromLatin1(code);
    return s;
  }
  // For reorders that can finish unaided; tests that hold a load back start the task themselves
  // and keep its handle.
  void runReorder(CustomerSaleActions& actions, CrmOrderSummary s) {
    zelmora_test::runTask(actions.reorder(host, std::move(s), anh()));
    settle();
  }

  std::shared_ptr<zelmora_test::ManualTimerScheduler> toastTimers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  catalogue_test::CatalogueFixture catalogue;
  QWidget* host = nullptr;
  // What the loader answers from, keyed by order id.
  std::map<QString, Order> orders;
  std::vector<QString> requested;
  std::vector<QString> opened;
  // Not owned. Null lets loads answer at once; a test that sets it must keep the gate alive while
  // loads wait on it.
  zelmora_test::CoroGate* gate = nullptr;
};

TEST_F(CustomerSaleActionsTest, AFavouriteGoesThroughTheCataloguesAddPath) {
  struct Case {
    const char* what;
    bool withCart;
    CrmFavoriteProduct favorite;
    std::size_t lines;
    QString toast;
    std::vector<QString> opened;
  };
  // Either the id or the name may be missing, as the cases below need.
  const auto fav = [](std::optional<QString> id, std::optional<QString> name) {
    CrmFavoriteProduct f;
    f.id = std::move(id);
    f.name = std::move(name);
    return f;
  };
  // Matching ignores case and surrounding spaces: " MILK-TEA " finds the id milk-tea, and "  latte
  // " finds Latte by name when there is no id. Without a cart even a product on the menu gets the
  // "not found" toast.
  const Case cases[] = {
      {"no cart",
       false,
       fav(u"latte"_s, u"Latte"_s),
       0,
       u"Product \"Latte\" not found in menu"_s,
       {}},
      {"no such item",
       true,
       fav(u"gone"_s, u"Old scone"_s),
       0,
       u"Product \"Old scone\" not found in menu"_s,
       {}},
      {"needs a size", true, fav(u" MILK-TEA "_s, std::nullopt), 0, QString(), {u"milk-tea"_s}},
      {"ready at once, by name",
       true,
       fav(std::nullopt, u"  latte "_s),
       1,
       u"Added \"Latte\" to order"_s,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one cart, so lines, opened details and toasts are emptied before each.
    cart->add(ClearCartEvent{});
    opened.clear();
    clearToasts();
    settle();
    CustomerSaleActions actions(saleDeps(c.withCart));
    actions.addFavorite(host, c.favorite);
    settle();
    EXPECT_EQ(lines().size(), c.lines);
    // An empty expected text means no toast at all, not a toast with an empty message.
    EXPECT_EQ(toasts(), c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
    EXPECT_EQ(opened, c.opened);
    EXPECT_FALSE(cart->customer()) << "the cart's customer is left alone";
  }
}

TEST_F(CustomerSaleActionsTest, AReorderRebuildsTheLinesItFindsAndAttachesTheCustomer) {
  Customer other;
  other.id = u"someone-else"_s;
  // A different customer is attached first, so the check at the end proves the reorder replaces
  // them.
  cart->add(UpdateCustomerCartEvent{other});
  Product earlier = *catalogue.bloc->quickProduct(u"latte"_s);
  // One latte is already in the cart; the 4 reordered ones must join it as 5, not form a second
  // line.
  cart->add(AddItemEvent{earlier, false, {}});
  settle();
  Order past;
  OrderItem voidedWhole = pastLine("latte", "Latte", 2);
  voidedWhole.deletedAt = DateTime::utc(2026, 5, 1, 9, 0);  // marked, its quantity kept
  // What each line should leave: latte 4 is added, the scone is not on the menu, cake 3 - 1 = 2 is
  // added, cake 2 - 2 = 0 is dropped, and the marked latte is dropped although its quantity says
  // 2. Counting that last one would make 7 lattes.
  past.orderItems = {pastLine("latte", "Latte", 4), pastLine("gone", "Old scone", 1),
                     pastLine("cake", "Cheese cake", 3, 1), pastLine("cake", "Cheese cake", 2, 2),
                     voidedWhole};
  orders[u"o-7"_s] = past;
  CustomerSaleActions actions(saleDeps());
  runReorder(actions, summary("o-7", "1042"));

  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0].id, u"latte"_s);
  EXPECT_EQ(lines()[0].quantity, 5) << "4 merged into the latte already there";
  EXPECT_EQ(lines()[1].id, u"cake"_s);
  EXPECT_EQ(lines()[1].quantity, 2)
      << "3 less the voided one; the lines voided in full (by quantity or marked) are left";
  for (const Product& line : lines()) {
    EXPECT_FALSE(line.orderItemId) << "a new sale line";
    EXPECT_NE(line.totalPrice, 900.0) << "priced now";
  }
  // The price of a single cake, although the line holds two.
  EXPECT_EQ(lines()[1].totalPrice, 2500.0);
  ASSERT_TRUE(cart->customer());
  EXPECT_EQ(cart->customer()->id, u"sf-cus-2"_s);
  // One toast covers the whole order and names its code, not its id; the missing scone gets no
  // message of its own while something was added.
  EXPECT_EQ(toasts(), QStringList{u"Added items from order #1042 to order"_s});
  EXPECT_FALSE(actions.isReordering(u"o-7"_s));
}

TEST_F(CustomerSaleActionsTest, AReorderThatAddsNothingSaysSo) {
  struct Case {
    const char* what;
    const char* orderId;
    std::vector<OrderItem> items;
    bool toGo;
    std::vector<QString> requests;
  };
  // Three different reasons for adding nothing, all ending in the same toast. The requests tell
  // them apart: an empty id never reaches the loader.
  const Case cases[] = {
      {"an empty id asks nothing", "", {}, false, {}},
      {"an order that cannot be had", "o-missing", {}, false, {u"o-missing"_s}},
      {"a time-billed line into a to-go cart",
       "o-pool",
       {pastLine("pool", "Pool table", 1)},
       true,
       {u"o-pool"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    requested.clear();
    clearToasts();
    // A shop that sells to go only refuses a time-billed line.
    if (c.toGo) {
      // The cart is initialised again after the shop is swapped. The change stays in the fixture,
      // so this case comes last.
      cartInteractor->shop = cart_test::shopAllowing(false, true, CartType::toGo);
      cart->add(InitCartEvent{});
    }
    cart->add(ClearCartEvent{});
    settle();
    // Indexing the map creates an entry, so it is skipped when there are no items; otherwise
    // o-missing would load as an empty order instead of failing.
    if (!c.items.empty()) orders[QString::fromLatin1(c.orderId)].orderItems = c.items;
    CustomerSaleActions actions(saleDeps());
    runReorder(actions, summary(c.orderId, "9"));
    EXPECT_EQ(requested, c.requests);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(toasts(), QStringList{u"No products from this order found in menu"_s});
    EXPECT_FALSE(cart->customer()) << "nobody attached for nothing added";
  }
}

// A line whose item needs choices is on the menu: its detail opens, as the favourite's "+"
// does, instead of a "not found" for the whole order.
TEST_F(CustomerSaleActionsTest, AReorderedLineThatNeedsChoicesOpensItsDetail) {
  struct Case {
    const char* what;
    std::vector<OrderItem> items;
    std::size_t lines;
    QStringList toasts;
  };
  // Opening a detail is not reported as an addition: alone, the tea gives no toast, while next to
  // a ready latte the usual "Added" toast appears for the order.
  const Case cases[] = {
      {"only that line", {pastLine("milk-tea", "Milk tea", 1)}, 0, {}},
      {"beside a ready line",
       {pastLine("latte", "Latte", 2), pastLine("milk-tea", "Milk tea", 1)},
       1,
       {u"Added items from order #7 to order"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cart->add(ClearCartEvent{});
    opened.clear();
    clearToasts();
    settle();
    // Both cases reuse the same id, each replacing the items of the one before.
    orders[u"o-tea"_s].orderItems = c.items;
    CustomerSaleActions actions(saleDeps());
    runReorder(actions, summary("o-tea", "7"));
    EXPECT_EQ(opened, std::vector<QString>{u"milk-tea"_s});
    EXPECT_EQ(lines().size(), c.lines);
    EXPECT_EQ(toasts(), c.toasts);
  }
}

TEST_F(CustomerSaleActionsTest, ClosedWhileLoadingTheLinesStillComeAndNothingShows) {
  zelmora_test::CoroGate hold;
  // From here each load stops at this gate until it is opened.
  gate = &hold;
  orders[u"o-1"_s].orderItems = {pastLine("latte", "Latte", 1)};
  orders[u"o-2"_s].orderItems = {pastLine("cake", "Cheese cake", 1)};
  // Held by pointer so that the test can destroy the actions while their reorders are still
  // waiting.
  auto actions = std::make_unique<CustomerSaleActions>(saleDeps());
  int redraws = 0;
  actions->onReorderingChanged = [&] { ++redraws; };
  // The task runs up to the closed gate and returns a handle, so the checks below see both
  // reorders under way.
  auto first = zelmora_test::start(actions->reorder(host, summary("o-1", "1"), anh()));
  auto second = zelmora_test::start(actions->reorder(host, summary("o-2", "2"), anh()));
  // Order o-1 is already running, so this call ends at once: the loader still has two requests and
  // the redraw count stays at 2, one for each reorder that began.
  auto again = zelmora_test::start(actions->reorder(host, summary("o-1", "1"), anh()));
  EXPECT_TRUE(again->done) << "a tap on a running order does nothing";
  EXPECT_EQ(requested.size(), 2u);
  EXPECT_TRUE(actions->isReordering(u"o-1"_s));
  EXPECT_TRUE(actions->isReordering(u"o-2"_s));
  EXPECT_EQ(redraws, 2);

  // The detail closes; the loads answer afterwards.
  actions.reset();
  delete host;
  // The old host is gone, so a fresh one is mounted for toasts() to look at.
  host = mount(new QWidget);
  hold.open();
  settle();
  ASSERT_TRUE(first->done && second->done);
  EXPECT_EQ(lines().size(), 2u) << "the lines still reach the cart";
  EXPECT_TRUE(toasts().isEmpty());
  // The customer is not attached once the actions are gone, even though the lines arrived.
  EXPECT_FALSE(cart->customer());
}

TEST_F(CustomerSaleActionsTest, WhenOneOfTwoReordersEndsTheOtherStillRuns) {
  // A gate for one order alone; the fixture's own gate stays null, so the other load is not held.
  zelmora_test::CoroGate slow;
  orders[u"o-1"_s].orderItems = {pastLine("latte", "Latte", 1)};
  orders[u"o-2"_s].orderItems = {pastLine("cake", "Cheese cake", 1)};
  CustomerSaleDeps d = saleDeps();
  auto plain = d.loadOrder;
  // The original loader is captured by copy because the member it came from is being replaced
  // here. The wrapper delays o-2 and passes both orders on to that loader.
  d.loadOrder = [&, plain](QString id) -> QCoro::Task<std::optional<Order>> {
    if (id == u"o-2"_s) co_await slow.wait();
    co_return co_await plain(id);
  };
  CustomerSaleActions actions(std::move(d));
  auto first = zelmora_test::start(actions.reorder(host, summary("o-1", "1"), anh()));
  auto second = zelmora_test::start(actions.reorder(host, summary("o-2", "2"), anh()));
  settle();
  ASSERT_TRUE(first->done);
  // Running marks are kept per order id: finishing o-1 clears its own and leaves o-2 marked until
  // its load answers.
  EXPECT_FALSE(actions.isReordering(u"o-1"_s));
  EXPECT_TRUE(actions.isReordering(u"o-2"_s)) << "its button still shows progress";
  slow.open();
  settle();
  EXPECT_TRUE(second->done);
  EXPECT_FALSE(actions.isReordering(u"o-2"_s));
}

}  // namespace
