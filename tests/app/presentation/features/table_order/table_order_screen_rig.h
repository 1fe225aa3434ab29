/*
 * Opens the screen in a real window and turns each of its outgoing calls into a value that a test
 * can read. The constructor fixes the clock, signs a cashier in and registers the pages; open()
 * then navigates to the screen, whose page builder wires the collaborators to members of the
 * fixture. Server data, refusals and `adjustDeps` therefore belong before open(), while answers
 * such as `splitAnswer` are read when the screen asks. The clock, the navigator root and the toast
 * scheduler are global, so the destructor resets them and two fixtures must not be alive together.
 */
#pragma once

// The table order screen's rig: the real table order holder over a fake server, the real
// session, cart and edit holders over fakes, and "/tableOrder" on a root navigator with every
// collaborator recorded; both layouts' tests open the screen through it.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <deque>
#include <map>

#include "app/basekit/text_controller.h"
#include "app/common/network/http_error.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/merge_order_screen.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/table_order_actions.h"
#include "app/presentation/features/table_order/widgets/table_order_info_widget.h"
#include "app/presentation/features/table_order/widgets/table_order_panel.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/count_up_time/count_up_time.h"
#include "app/presentation/widgets/order/bottom_order_info_widget.h"
#include "app/presentation/widgets/order/merge_order_confirm_widget.h"
#include "app/presentation/widgets/order/table_confirm_action_widget.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"
#include "tests/app/presentation/common/order/order_fakes.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/task_runner.h"

namespace zelmora::table_order_screen_test {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

using zelmora_test::CoroGate;

inline constexpr qint64 kNow = 1'765'800'000'000'000;  // 2025-12-15 12:00 UTC

// Widens to 64 bits before multiplying by the 60,000,000 microseconds of a minute; in a 32-bit int
// the product would overflow from 36 minutes on. minutesAgo(10) is `kNow` minus 600,000,000.
inline DateTime minutesAgo(int minutes) {
  return DateTime::fromMicrosecondsSinceEpoch(kNow - qint64(minutes) * 60'000'000);
}

inline OrderItem lineOf(const char* id, const char* name, std::int64_t qty, double price) {
  OrderItem item;
  item.id = QString::fromUtf8(id);
  item.productId = QString::fromUtf8(id);
  item.productName = QString::fromUtf8(name);
  item.qty = qty;
  item.price = price;
  // Derived from price and quantity, so a line stays consistent: 2 pieces at 1000 give 2000.
  item.total = price * static_cast<double>(qty);
  return item;
}

// The default total of 2525 is the sum of the two lines, 1000 and 1525. Passing another total
// changes the order's amounts but not its lines. All orders sit on t7, the table that tableOf()
// returns.
inline Order orderOf(const char* id, std::int64_t number, double total = 2525) {
  Order o;
  o.id = QString::fromUtf8(id);
  o.incrementId = number;
  o.status = OrderStatusEnum::confirm;
  o.grandTotal = total;
  o.subTotal = total;
  o.pax = 2;
  o.createdAt = minutesAgo(10);
  o.updatedAt = minutesAgo(2);
  o.tableId = u"t7"_s;
  o.tableName = u"T7"_s;
  o.orderItems = {lineOf("l1", "Black coffee", 1, 1000), lineOf("l2", "Egg bread", 1, 1525)};
  o.itemQuantity = 2;
  return o;
}

inline TableInfo tableOf(bool isHelp) {
  TableInfo t;
  t.id = u"t7"_s;
  t.name = u"T7"_s;
  t.status = TableStatusEnum::occupied;
  t.isHelp = isHelp;
  return t;
}

// Answers from fields that a test may change between calls. Actions log their request or raise
// their counter before they refuse, so a refused call can still be counted. Unlike the lists of
// requests, a refusal is not used up: it applies until the test resets it.
class FakeServer final : public TableOrderInteractor {
 public:
  std::vector<Order> orders;
  std::map<QString, Order> details;  // by id; an absent id answers the listed order
  bool listFails = false;
  // While set, list requests wait here until the gate opens, which keeps the screen in its loading
  // state.
  CoroGate* holdList = nullptr;
  CoroGate* holdDetail = nullptr;
  std::optional<bool> solveAnswer = true;  // none: the call fails
  std::optional<QString> paxRefusal;       // the server's "error" key
  std::optional<QString> cancelRefusal;
  std::optional<QString> clearRefusal;
  std::optional<QString> moveRefusal;  // refuses moves and table merges
  std::vector<MoveOrderRequest> moves;
  std::vector<MergeTableRequest> tableMerges;
  std::optional<QString> mergeRefusal;  // refuses order merges
  std::vector<MergeOrderRequest> orderMerges;
  std::vector<std::int64_t> paxSent;
  std::vector<CancelOrderRequest> cancels;
  int solveCalls = 0;
  int listCalls = 0;
  int clearCalls = 0;
  int detailCalls = 0;

  QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByTable(QString) override {
    ++listCalls;
    // Waits before reading `listFails` and `orders`, so a test can change both while the request
    // is held and the answer follows the change.
    if (holdList) co_await holdList->wait();
    if (listFails) throw std::runtime_error("list down");
    co_return BaseResponse<std::vector<Order>>{.data = orders, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<Order>> getOrderById(QString id) override {
    ++detailCalls;
    if (holdDetail) co_await holdDetail->wait();
    Order found;
    // An entry in `details` wins over the list, which lets a detail differ from its listed order.
    // An id found in neither gives a default order, still marked as a success.
    if (auto it = details.find(id); it != details.end()) {
      found = it->second;
    } else {
      for (const Order& o : orders)
        if (o.id == id) found = o;
    }
    co_return BaseResponse<Order>{.data = found, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest r) override {
    cancels.push_back(r);
    if (cancelRefusal) throw refusal(*cancelRefusal);
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<bool>> mergeTable(MergeTableRequest r) override {
    tableMerges.push_back(r);
    if (moveRefusal) throw refusal(*moveRefusal);
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<bool>> mergeOrder(MergeOrderRequest r) override {
    orderMerges.push_back(r);
    if (mergeRefusal) throw refusal(*mergeRefusal);
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<bool>> moveOrder(MoveOrderRequest r) override {
    moves.push_back(r);
    if (moveRefusal) throw refusal(*moveRefusal);
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest r) override {
    paxSent.push_back(r.pax);
    if (paxRefusal) throw refusal(*paxRefusal);
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<bool>> splitOrder(SplitOrderRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> solveTable(QString) override {
    ++solveCalls;
    // Gives three outcomes: true, false with the success flag on, and a thrown error when the
    // answer is empty.
    if (!solveAnswer) throw std::runtime_error("solve down");
    co_return BaseResponse<bool>{.data = *solveAnswer, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<bool>> clearTable(QString) override {
    ++clearCalls;
    if (clearRefusal) throw refusal(*clearRefusal);
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }

 private:
  // The shop's refusal with its "error" key.
  static HttpError refusal(const QString& key) {
    HttpRequest request;
    HttpResponse response;
    response.statusCode = 400;
    // The key is pasted in as it is, so "order_invalid" becomes {"error":"order_invalid"}. It must
    // not contain quotes or backslashes, or the body is no longer valid JSON.
    response.body = QByteArray(R"({"error":")") + key.toUtf8() + "\"}";
    return HttpError(HttpErrorKind::badResponse, u"Status 400"_s, request, response);
  }
};

// The role stays unknown; the rights are the part that varies between sign-ins.
inline UserInfo cashier(std::vector<UserPermissionEnum> rights) {
  UserInfo user;
  user.id = u"cashier-1"_s;
  user.role = UserRole::unknown;
  user.rights = std::move(rights);
  return user;
}

class TableOrderScreenTest : public testing::Test {
 protected:
  // Runs after the members below are built, so it can fill the fake server and sign in through the
  // real user holder. The currency goes to the widget rig, where the screen's currency callback
  // reads it.
  explicit TableOrderScreenTest(Currency currency = Currency::usd) : rig(currency) {
    // Fixes "now" at `kNow`, the same moment minutesAgo() counts from, so an order made 10 minutes
    // ago shows that age however long the test takes.
    Clock::setInstance(clock);
    // o1 comes first and is therefore the order selected after loading.
    server->orders = {orderOf("o1", 101), orderOf("o2", 102, 1000)};
    // The default cashier may void orders and the shop counts guests. A test that needs other
    // rights signs in again.
    signIn({UserPermissionEnum::kiosk_void_order}, true);
    pages.setPage(RouteName::home, [](const RouteSettings&) -> QWidget* {
      auto* home = new QWidget;
      home->setObjectName(u"homePage"_s);
      return home;
    });
    pages.setPage(RouteName::tableOrder, [this](const RouteSettings& s) -> QWidget* {
      const auto* args = routeArgument<TableOrderArgs>(s);
      // A route opened without TableOrderArgs gets no page, since there would be no table to show.
      if (!args) return nullptr;
      TableOrderScreenDeps deps;
      deps.orders = orders;
      deps.user = user;
      deps.pinPrompt = prompt;
      deps.currency = [this] { return std::optional(rig.utils.currency_); };
      deps.openEdit = TableOrderScreenDeps::openEditIn(edits);
      // Opens the real guest count dialog, not a recorder. The task ends when the dialog closes,
      // and its result is passed on.
      deps.inputPax =
          [this](QWidget* context, std::int64_t count,
                 std::function<void(std::int64_t)> onConfirm) -> QCoro::Task<std::optional<bool>> {
        SaleHolders holders;
        holders.cart = carts.bloc;
        auto shown = MainModal::showInputPaxModal(context, holders, count, std::move(onConfirm));
        co_return co_await std::move(shown);
      };
      deps.printBill = [this](StartPrintCustomerReceiptEvent e) { bills.push_back(std::move(e)); };
      deps.printVoid = [this](StartPrintVoidOrderEvent e) { voids.push_back(e.orderId); };
      deps.printAll = [this](StartPrintListOrderEvent e) { printedAll.push_back(e.orderIds); };
      // Stands in for the reason dialog: counts the request and answers at once. With no
      // `reasonAnswer` the callback is not called, as if the dialog had been closed without a
      // reason.
      deps.askReason = [this](QWidget*,
                              std::function<void(const QString&)> onReason) -> QCoro::Task<> {
        ++reasonsAsked;
        if (reasonAnswer) onReason(*reasonAnswer);
        co_return;
      };
      deps.cart = carts.bloc;
      deps.orderEdit = edits;
      deps.timers = rig.timers;
      deps.orderSession = [this] { return session; };
      // Only stores the callback and returns, so the test plays the part of the user by calling
      // `picker.onChosen` with a table later.
      deps.chooseTable = [this](QWidget*, std::function<void(const TableInfo&)> onChosen,
                                std::optional<QString> disableId) -> QCoro::Task<> {
        picker = Picker{std::move(onChosen), std::move(disableId), true};
        co_return;
      };
      // Lowers the flag but keeps the callback and the disabled id, so both can still be read
      // after closing.
      deps.closeChooseTable = [this](QWidget*) { picker.open = false; };
      // Notes the order's id, or an empty string if it has none, and returns the prepared answer
      // in place of the split screen's result.
      deps.split = [this](SplitOrderArgs args) -> QCoro::Task<std::optional<bool>> {
        splits.push_back(args.order.id.value_or(QString()));
        co_return splitAnswer;
      };
      // Applied after all the defaults, so a test can replace any of them, and before the screen
      // takes the collaborators over.
      if (adjustDeps) adjustDeps(deps);
      screen = new TableOrderScreen(args->table, std::move(deps));
      return screen;
    });
    // An empty page in place of the payment screen. The arguments are copied out, so a test can
    // check what was handed over without running a payment.
    pages.setPage(RouteName::payment, [this](const RouteSettings& s) -> QWidget* {
      if (const auto* args = routeArgument<PaymentArgs>(s)) payments.push_back(*args);
      auto* page = new QWidget;
      page->setObjectName(u"paymentStandIn"_s);
      return page;
    });
    AppNavigate::setRoot(rig.root, &pages);
    rig.root->show();
    // Toasts then run on the rig's timers, the same ones the screen gets, and not on a scheduler
    // of their own.
    ToastHost::setScheduler(rig.timers);
  }
  ~TableOrderScreenTest() override {
    // The global hooks point at members of this fixture, such as `pages`, and must be cleared
    // before those are destroyed.
    AppNavigate::setRoot(nullptr, nullptr);
    ToastHost::setScheduler(nullptr);
    Clock::setInstance(nullptr);
    edits->close();
    user->close();
  }

  // Replaces the stored profile and then has the user holder fetch it. The fetch has finished on
  // return, so the new rights and guest setting are in place for the next step.
  void signIn(std::vector<UserPermissionEnum> rights, bool countsGuests) {
    auth->profile.user = cashier(std::move(rights));
    Shop shop;
    shop.shopId = u"shop-1"_s;
    shop.setting.isCountGuest = countsGuests;
    auth->profile.shop = shop;
    zelmora_test::runTask(user->getUserInfo());
  }

  // Opens "/tableOrder" over "/home" and waits for the first order's detail.
  // `loaded` false: only until the screen shows.
  TableOrderScreen* open(TableInfo table = tableOf(false), QSize size = {1280, 800},
                         bool loaded = true) {
    // The window and the scale get the same size before the page is built, so that the screen is
    // laid out for it from the start.
    rig.root->resize(size);
    Scale::instance().setWindowSize(size);
    // Gives the screen a page to return to when it closes.
    AppNavigate::openNamed(RouteName::home);
    // Started and not run to its end, because the push completes only when the route closes.
    // closedWith() reads the outcome later.
    result = zelmora_test::start(
        AppNavigate::pushNamed<bool>(RouteName::tableOrder, TableOrderArgs{std::move(table)}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen && screen->isVisible(); }, 2000));
    rig.root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(rig.root));
    // Needed when a gate holds the load, as the wait below could not succeed then.
    if (!loaded) return screen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const auto& s = orders->state();
          // The detail status only has to differ from loading. An empty or failed list selects no
          // order, so waiting for a detail success would time out there.
          return s.status != TableOrderStatus::loading && s.status != TableOrderStatus::initial &&
                 s.orderStatus != OrderDetailStatus::loading;
        },
        2000));
    // Handles the events still queued after the last state change, such as pending layout and
    // paint work.
    QCoreApplication::processEvents();
    return screen;
  }

  // The route's result once it closed; none while it is open or closed without one.
  std::optional<bool> closedWith() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return result && result->done; }, 2000));
    // Checks `done` again because a failed EXPECT does not stop the function, and an unfinished
    // route has no value to read. The dereference yields the route's own optional, empty if it
    // closed without a result.
    return result && result->done ? *result->value : std::optional<bool>(std::nullopt);
  }
  QString topRoute() const {
    return rig.root->top() ? rig.root->top()->settings().name : QString();
  }
  std::vector<QString> toasts() const { return payment_test::toastTextsOf(rig.root); }
  std::vector<QString> rowKeys() const {
    std::vector<QString> keys;
    for (const auto& row : screen->info()->rows()) keys.push_back(row.key);
    return keys;
  }
  // "(none)" marks a missing row, so it cannot be mistaken for a row whose value is empty.
  QString rowValue(const QString& key) const {
    for (const auto& row : screen->info()->rows())
      if (row.key == key) return row.value;
    return u"(none)"_s;
  }

  payment_test::WidgetRig rig;
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(kNow);
  std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
  // Built on the fake server alone, without a recorder for move tickets.
  std::shared_ptr<TableOrderCubit> orders = std::make_shared<TableOrderCubit>(server);
  std::shared_ptr<cart_view_test::ProfileAuth> auth =
      std::make_shared<cart_view_test::ProfileAuth>();
  std::shared_ptr<UserCubit> user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  std::shared_ptr<cart_view_test::ScriptedPinPrompt> prompt =
      std::make_shared<cart_view_test::ScriptedPinPrompt>();
  std::shared_ptr<order_test::FakeOrderEditInteractor> editServer =
      std::make_shared<order_test::FakeOrderEditInteractor>();
  std::shared_ptr<OrderBloc> edits = std::make_shared<OrderBloc>(
      nullptr, std::make_shared<order_test::FakeOrderEditSettings>(), nullptr, editServer);
  RouteTable pages;
  // The cart fixture is itself a test class. The using lines make its members public here, and the
  // empty TestBody() makes it possible to create one as a plain member.
  struct Carts : cart_test::CartFixture {
    using CartFixture::addLine;
    using CartFixture::bloc;
    using CartFixture::interactor;
    void TestBody() override {}
  } carts;
  std::vector<StartPrintCustomerReceiptEvent> bills;
  std::vector<QString> voids;
  std::vector<std::vector<QString>> printedAll;
  std::vector<PaymentArgs> payments;
  std::optional<QString> reasonAnswer = u"Guest left"_s;
  int reasonsAsked = 0;
  OrderSession session;
  // The table picker stand-in: what it was opened with, and whether it is still open.
  struct Picker {
    std::function<void(const TableInfo&)> onChosen;
    std::optional<QString> disableId;
    bool open = false;
  } picker;
  std::vector<QString> splits;
  std::optional<bool> splitAnswer = true;
  // Changes the screen's collaborators before it is built.
  std::function<void(TableOrderScreenDeps&)> adjustDeps;
  // Null until the page builder runs, and not cleared when the page closes. The fixture does not
  // delete the screen.
  TableOrderScreen* screen = nullptr;
  // Empty before open(); each call of open() replaces it.
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> result;
};

// The same rig and defaults with amounts in dong, for tests that depend on how the currency is
// shown.
class DongTableOrderScreenTest : public TableOrderScreenTest {
 protected:
  DongTableOrderScreenTest() : TableOrderScreenTest(Currency::vnd) {}
};

}  // namespace zelmora::table_order_screen_test
