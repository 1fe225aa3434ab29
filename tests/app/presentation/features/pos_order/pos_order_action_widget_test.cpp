// The order detail's actions panel over the real order-detail holder and fake server: the
// buttons it draws for each order, user and shop, how it follows the held order, what each
// button starts, the keyboard and the contrast. Pictures land in build/default/bin/screenshots.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <map>

#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"
#include "app/presentation/features/pos_order/widgets/pos_order_action_widget.h"
#include "app/presentation/features/pos_order/widgets/print_controls.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/app/presentation/common/order/order_fakes.h"
#include "tests/app/presentation/common/shift_repository_stub.h"
#include "tests/app/presentation/features/pos_order/pos_order_print_fakes.h"
#include "tests/app/presentation/features/pos_order/refund_sheet_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora::action_panel_test {

using namespace refund_test;
using Right = UserPermissionEnum;

// Two hours before the 10:00 at which orderIn() creates its orders, so they fall inside the shift.
// Change Payment depends on that.
const DateTime kCheckIn = DateTime::utc(2026, 3, 2, 8);

// The current shift began at kCheckIn.
class ShiftSince final : public zelmora_test::ShiftRepositoryStub {
 public:
  // Answers at once, without waiting on anything, and fills only the id and the check-in time.
  StubAnswer<Shift> getCurrentShiftSummary() override {
    Shift shift;
    shift.id = qs("shift-1");
    shift.checkInTime = kCheckIn;
    co_return BaseResponse<Shift>{.data = shift, .isSuccess = true};
  }
};

// Leaves out kiosk_edit_order_after_payment; tests that need the Change Payment button append it
// to a copy.
const std::vector<Right> kCashier = {
    Right::kiosk_create_order,          Right::kiosk_payment,      Right::kiosk_cancel_order,
    Right::kiosk_approval_reject_order, Right::kiosk_refund_order, Right::kiosk_void_order,
    Right::kiosk_by_pass_verify_pin};

OrderTransaction paidBy(double cents, PaymentMethodTypeEnum method) {
  OrderTransaction tx;
  tx.id = qs("tx-1");
  tx.status = OrderTransactionStatus::succeeded;
  tx.amount = cents;
  tx.paymentMethod = method;
  return tx;
}

// Starts from the refund tests' order and overrides what decides the buttons. Later checks look
// for the id "o-7" in requests, receipts and opened pages. The creator is user-1, and the single
// line has two units, so Split order can appear.
PosOrder orderIn(OrderStatusEnum status) {
  PosOrder o = refundableOrder("o-7");
  o.incrementId = 42;
  o.status = status;
  o.createdBy = qs("user-1");
  o.createdAt = DateTime::utc(2026, 3, 2, 10);
  OrderItem line;
  line.id = qs("l-1");
  line.productName = qs("Pho");
  line.qty = 2;
  o.orderItems = {line};
  // A succeeded cash payment is of a kind that may be changed, which the "may change payment" case
  // relies on.
  if (status == OrderStatusEnum::completed || status == OrderStatusEnum::refunded)
    o.orderTransactions = {paidBy(800, PaymentMethodTypeEnum::cash)};
  return o;
}

// Rows of the panel from top to bottom by " / ", buttons left to right by ","; the print
// control reads "print" (with "+icon" when it shows its icon), the others their label; "-"
// marks a disabled button; the cancel reason in brackets; "" for a hidden panel.
QString describe(PosOrderActionWidget* panel) {
  // Buttons may still exist under a hidden panel, so visibility is settled first and a hidden
  // panel reads "" regardless of them.
  if (!panel->isVisible()) return {};
  std::vector<ButtonContainer*> buttons;
  for (ButtonContainer* b : panel->findChildren<ButtonContainer*>())
    if (b->isVisibleTo(panel)) buttons.push_back(b);
  // Buttons can sit in nested containers, where their own x and y are relative to different
  // parents. Mapping them to the panel makes the positions comparable.
  const auto at = [panel](QWidget* w) { return w->mapTo(panel, QPoint(0, 0)); };
  // findChildren returns the buttons in object-tree order, not screen order. Comparing y before x
  // gives reading order: (0,0), (200,0), then (0,60).
  std::sort(buttons.begin(), buttons.end(), [&](QWidget* a, QWidget* b) {
    return std::pair(at(a).y(), at(a).x()) < std::pair(at(b).y(), at(b).x());
  });
  // Buttons with the same top edge form one row, and the map's ascending keys put the rows from
  // top to bottom. Buttons meant as one row must therefore share exactly the same y, or they read
  // as two rows.
  std::map<int, QStringList> rows;
  for (ButtonContainer* b : buttons) {
    QString name = b->text();
    // The print control's own text changes with the printed count, for example "Re - Print (2)",
    // so it gets a fixed name here and its label is checked in a test of its own.
    if (auto* print = qobject_cast<PrintReceiptButton*>(b))
      name = print->icon() ? qs("print+icon") : qs("print");
    rows[at(b).y()] << (b->isEnabled() ? name : name + u'-');
  }
  QStringList lines;
  for (const auto& [y, row] : rows) lines << row.join(u',');
  // The label is absent when there is no reason to show, so the pointer is tested before its
  // visibility.
  if (ThemedLabel* reason = panel->cancelReason(); reason && reason->isVisibleTo(panel))
    lines << u'[' + reason->text() + u']';
  return lines.join(qs(" / "));
}

struct PanelRig : RefundSheetRig {
  PanelRig() {
    // A holder that has held nothing yet, and a session with a current shift.
    refund.bloc->close();
    // The new holder shares the fake interactor and payment with the old one, so answers a test
    // sets on refund.interactor still reach it.
    PosOrderDetailDeps deps;
    deps.interactor = refund.interactor;
    deps.payment = refund.payment;
    refund.bloc = std::make_shared<PosOrderDetailBloc>(std::move(deps));
    user->close();
    // Replaced before panel() copies the pointer, so the panel and the tests' signIn() act on the
    // same user.
    user = std::make_shared<UserCubit>(nullptr, auth, std::make_shared<ShiftSince>());
    // Loads the shift before any panel exists. Without a check-in time the session would have no
    // current shift and Change Payment would never show.
    zelmora_test::runTask(user->getCurrentShift());
    // Navigation is static, so it has to be pointed at this rig's root and pages; the destructor
    // takes them away again.
    AppNavigate::setRoot(root, &pages);
    // A bare page that carries the order id in its object name, so a test can read "payment o-7"
    // off the top page. It reads "payment -" if the route came without payment arguments.
    pages.setPage(RouteName::payment, [](const RouteSettings& s) -> QWidget* {
      auto* page = new QWidget;
      const auto* args = routeArgument<PaymentArgs>(s);
      page->setObjectName(qs("payment ") + (args ? args->orderId : qs("-")));
      return page;
    });
    // Only records which order the split screen was opened with; an order without an id is
    // recorded as an empty string.
    pages.setPage(RouteName::splitOrder, [this](const RouteSettings& s) -> QWidget* {
      if (const auto* args = routeArgument<SplitOrderArgs>(s))
        splits.push_back(args->order.id.value_or(QString()));
      return new QWidget;
    });
    // Puts the requested id on a ready-made order, so loading an order for editing succeeds for
    // whichever id the button sends.
    edits->orderAnswer = [](const QString& id) {
      Order order = order_test::placedOrder();
      order.id = id;
      return BaseResponse<Order>{.data = order, .isSuccess = true};
    };
  }
  // The route table is a member of this rig, so navigation must drop its pointer before the table
  // is destroyed and the next rig registers its own.
  ~PanelRig() {
    AppNavigate::setRoot(nullptr, nullptr);
    orderEdit->close();
  }

  // The shop's settings: the net-café service, and whether cash is its only method.
  void shop(bool isZuzu, bool cashOnly = false) {
    // Closes the old settings holder and puts a new one in its place. A panel built earlier would
    // keep the closed one, hence the call before panel().
    setting->close();
    SettingState state;
    state.isZuzu = isZuzu;
    PaymentMethodModel cash;
    cash.isActive = true;
    cash.type = PaymentMethodTypeEnum::cash;
    // Copied from cash so that it is active too; only the type differs.
    PaymentMethodModel card = cash;
    card.type = PaymentMethodTypeEnum::traditional_terminal;
    // The payment setting is optional and has to exist before its methods can be filled in.
    state.paymentSetting = PaymentSetting{};
    state.paymentSetting->methods = cashOnly ? std::vector{cash} : std::vector{cash, card};
    setting = std::make_shared<SettingCubit>(SettingCubitDeps{}, state);
  }

  // The panel at the foot of a detail sheet 560 wide, over its own operations.
  PosOrderActionWidget* panel() {
    PosOrderActionsDeps deps;
    deps.detail = refund.bloc;
    deps.user = user;
    deps.pinPrompt = prompt;
    deps.setting = setting;
    deps.printer = printer;
    deps.interactor = refund.interactor;
    // Selects the detail layout with its several rows, as opposed to the one-line history row.
    deps.isDetail = true;
    // Replaces the reason dialog: it counts the request and answers straight away, so the cancel
    // flow runs on without a user.
    deps.askCancelReason = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
      ++reasonsAsked;
      co_return qs("Guest left");
    };
    // Notes only whether a whole-order refund was asked for. The callback is not called, so the
    // flow ends without a refund.
    deps.showRefundView = [this](QWidget*, std::function<void(bool)>,
                                 bool isFullRefundOrder) -> QCoro::Task<> {
      refundSheets.push_back(isFullRefundOrder);
      co_return;
    };
    deps.refreshOrders = [this](bool refresh) { refreshes.push_back(refresh); };
    deps.orderEdit = orderEdit;
    // Created before the widget, which takes the pointer. deps is moved from here and must not be
    // used afterwards.
    actions = new PosOrderActions(host, std::move(deps));
    auto* sheet = new QWidget;
    sheet->setObjectName(qs("detailSheet"));
    // The detail sheet's column, which scales with the window as the sheet does.
    sheet->setFixedWidth(Scale::px(Scale::w(560)));
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(new ThemedLabel(qs("Order #42"), TextRole::titleLarge));
    // Takes up the spare height, which pushes the panel to the foot of the sheet.
    column->addStretch(1);
    // Shares its holder with the actions, so when an action reloads the order the panel sees the
    // change as well.
    auto* widget = new PosOrderActionWidget(refund.bloc, actions, sheet);
    column->addWidget(widget);
    mount(sheet);
    return widget;
  }

  // Holds `order` and waits until the holder has it.
  void show(const PosOrder& order) {
    // The holder takes the order in asynchronously, so its state is polled for up to 3 seconds.
    refund.hold(order);
    // A failed ASSERT leaves only this helper, and it compiles only because show() returns void.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refund.state().order == order; }, 3000));
    // Layouts, and the scroll bars' queued show-or-hide.
    QCoreApplication::sendPostedEvents();
  }

  // Focuses the widget as the Tab key would and sends the key straight to it. A disabled widget
  // does not take the focus but still gets the key, which lets a test show that nothing happens.
  void press(QWidget* w, Qt::Key key) {
    ASSERT_NE(w, nullptr);
    w->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, key);
    // Moves the throttle's clock on without real waiting, so the next press does not fall at the
    // same instant as this one.
    throttle.clock->advance(std::chrono::milliseconds(300));
  }

  RouteTable pages;
  std::vector<QString> splits;  // the order of each split screen opened
  // Has to stay above orderEdit, whose initialiser uses it: members are initialised in the order
  // they are declared.
  std::shared_ptr<order_test::FakeOrderEditInteractor> edits =
      std::make_shared<order_test::FakeOrderEditInteractor>();
  // Runs on the edits fake, so an order opened for editing can be seen in edits->orderCalls.
  std::shared_ptr<OrderBloc> orderEdit = std::make_shared<OrderBloc>(
      nullptr, std::make_shared<order_test::FakeOrderEditSettings>(), nullptr, edits);
  std::shared_ptr<print_test::RecordingPrinter> printer =
      std::make_shared<print_test::RecordingPrinter>();
  // Null until panel() has been called.
  PosOrderActions* actions = nullptr;
  int reasonsAsked = 0;
  std::vector<bool> refundSheets;  // isFullRefundOrder of each opening
};

// Each case builds a panel and compares its text, then checks that the rows span the panel, the
// size of the reason box, that Print works and that the texts have enough contrast.
TEST(PosOrderActionWidget, DrawsTheButtonsOfTheOrderUserAndShop) {
  const auto deduct = [](PosOrder o) {
    o.paymentMethod = PaymentMethodTypeEnum::deduct;
    return o;
  };
  const auto giftCard = [](PosOrder o) {
    o.orderItemType = OrderItemTypeEnum::gift_card;
    return o;
  };
  const auto reason = [](OrderStatusEnum status, const char* text) {
    PosOrder o = orderIn(status);
    o.reason = qs(text);
    return o;
  };
  PosOrder partlyPaid = orderIn(OrderStatusEnum::confirm);
  partlyPaid.orderTransactions = {paidBy(300, PaymentMethodTypeEnum::cash)};
  PosOrder notRefundable = orderIn(OrderStatusEnum::completed);
  notRefundable.canRefundTotal = false;

  std::vector<Right> mayChangePayment = kCashier;
  mayChangePayment.push_back(Right::kiosk_edit_order_after_payment);
  // Without the approval right a waiting order still draws Reject and Confirm, only disabled.
  const std::vector<Right> noApproval = {Right::kiosk_create_order, Right::kiosk_payment};

  const struct {
    const char* name;
    PosOrder order;
    std::vector<Right> rights;
    bool isZuzu;
    const char* shown;
    const char* screenshot;  // nullptr: none
  } cases[] = {
      {"waiting", orderIn(OrderStatusEnum::waiting), kCashier, false, "print+icon / Reject,Confirm",
       "pos_order_actions_waiting.png"},
      {"waiting without the approval right", orderIn(OrderStatusEnum::waiting), noApproval, false,
       "print+icon / Reject-,Confirm-", "pos_order_actions_waiting_no_right.png"},
      {"waiting deduct, net café off", deduct(orderIn(OrderStatusEnum::waiting)), kCashier, false,
       "print+icon / Reject,Deduct-", nullptr},
      {"waiting deduct, net café on", deduct(orderIn(OrderStatusEnum::waiting)), kCashier, true,
       "print+icon / Reject,Deduct", nullptr},
      {"waiting gift card: no print control", giftCard(orderIn(OrderStatusEnum::waiting)), kCashier,
       false, "Reject,Confirm", nullptr},
      {"open", orderIn(OrderStatusEnum::confirm), kCashier, false,
       "print,Pay / Split order,Edit,Cancel", "pos_order_actions_open.png"},
      {"processing", orderIn(OrderStatusEnum::processing), kCashier, false,
       "print,Pay / Split order,Edit", "pos_order_actions_processing.png"},
      {"open deduct, net café off: no pay", deduct(orderIn(OrderStatusEnum::confirm)), kCashier,
       false, "print / Split order,Edit,Cancel", nullptr},
      {"open, partly paid: pay only", partlyPaid, kCashier, false, "print,Pay", nullptr},
      {"completed", orderIn(OrderStatusEnum::completed), kCashier, false, "print+icon,Refund",
       nullptr},
      {"completed, may change payment", orderIn(OrderStatusEnum::completed), mayChangePayment,
       false, "print+icon,Refund,Change Payment", "pos_order_actions_completed.png"},
      {"completed deduct: no refund", deduct(orderIn(OrderStatusEnum::completed)), kCashier, false,
       "print+icon", nullptr},
      {"completed, not refundable", notRefundable, kCashier, false, "print+icon", nullptr},
      {"completed gift card prints", giftCard(orderIn(OrderStatusEnum::completed)), kCashier, false,
       "print+icon,Refund", nullptr},
      {"refunded", orderIn(OrderStatusEnum::refunded), kCashier, false, "print+icon",
       "pos_order_actions_refunded.png"},
      {"canceled with a reason", reason(OrderStatusEnum::canceled, "Guest left"), kCashier, false,
       "[Reason: Guest left]", "pos_order_actions_canceled.png"},
      {"recalled, void all items", reason(OrderStatusEnum::recalled, "void_all_items"), kCashier,
       false, "[Reason: Void all items!]", "pos_order_actions_recalled.png"},
      {"canceled, empty reason", reason(OrderStatusEnum::canceled, ""), kCashier, false, "",
       nullptr},
      {"draft", orderIn(OrderStatusEnum::draft), kCashier, false, "", nullptr},
      {"reject", orderIn(OrderStatusEnum::reject), kCashier, false, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so receipts, sign-ins and settings do not carry over. The settings
    // come first because panel() takes them as they are then.
    PanelRig rig;
    rig.shop(c.isZuzu);
    rig.signIn(c.rights);
    PosOrderActionWidget* panel = rig.panel();
    rig.show(c.order);
    EXPECT_EQ(describe(panel), qs(c.shown));
    // Tests the first character, so it is true for "". A hidden panel must also hold an empty set,
    // and there is nothing further to measure or photograph.
    if (!*c.shown) {
      EXPECT_TRUE(panel->shown().empty());
      continue;
    }
    // Every row spans the panel: a lone Print is full width, pairs share it.
    for (const auto& row : panel->shown().rows) {
      // In a row with one button, front and back are the same widget, which must then reach from
      // edge to edge. With a panel 560 wide, a lone Print covers 0 to 560, while in "print,Pay"
      // Print starts at 0 and Pay ends at 560.
      QWidget* left = panel->button(row.front().action);
      QWidget* right = panel->button(row.back().action);
      // Catches a button that is in the set but was not drawn, before the pointers are used.
      ASSERT_TRUE(left && right);
      EXPECT_EQ(left->mapTo(panel, QPoint(0, 0)).x(), 0);
      EXPECT_EQ(right->mapTo(panel, QPoint(0, 0)).x() + right->width(), panel->width());
    }
    // Present only in the canceled and recalled cases with a reason. The box keeps a height of 120
    // whatever the text, so a long reason has to wrap.
    if (ThemedLabel* text = panel->cancelReason()) {
      QWidget* box = panel->findChild<QWidget*>(qs("cancelReasonBox"));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->height(), 120);
      EXPECT_EQ(box->width(), panel->width());
      EXPECT_TRUE(text->wordWrap());
    }
    // There is no print control on a waiting gift card or a canceled order, so the check is
    // skipped for them.
    if (QWidget* print = panel->button(PosOrderAction::print)) {
      rig.click(print);
      ASSERT_EQ(rig.printer->receipts.size(), 1u) << "Print stays usable";
      // A receipt printed from this panel is expected to be marked as a reprint, for a waiting
      // order as much as for a finished one.
      EXPECT_TRUE(rig.printer->receipts[0].reprint);
      EXPECT_EQ(rig.printer->receipts[0].orderId, qs("o-7"));
    }
    // Compared with an empty list instead of counted, so a failure prints the offending texts.
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    if (c.screenshot) rig.screenshot(qs(c.screenshot));
  }
}

// The panels of an open and of a completed order built in the smallest and the largest window,
// at that window's scale: nothing cut.
TEST(PosOrderActionWidget, PanelsAtTheEdgeSizes) {
  std::vector<Right> rights = kCashier;
  // Adds Change Payment to the completed order, which gives its row three buttons and so the
  // tightest fit.
  rights.push_back(Right::kiosk_edit_order_after_payment);
  for (const QSize size : zelmora_test::kEdgeWindowSizes)
    for (const auto& [status, stem] :
         {std::pair{OrderStatusEnum::confirm, "pos_order_actions_open"},
          std::pair{OrderStatusEnum::completed, "pos_order_actions_completed"}}) {
      SCOPED_TRACE(stem);
      PanelRig rig;
      // Must come before panel(), which fixes the sheet's width from the scale at the moment it is
      // built.
      zelmora_test::useWindowSize(rig.root, size);
      rig.shop(false);
      rig.signIn(rights);
      PosOrderActionWidget* panel = rig.panel();
      rig.show(orderIn(status));
      // Keeps a picture of an empty panel from passing as one where nothing is cut.
      ASSERT_FALSE(panel->shown().empty());
      zelmora_test::edgeShot(rig.root, qs(stem));
    }
}

// One rig is carried through a chain of changes, so the steps build on each other: no order, a
// waiting order, a new user, the same order again, a new printed count, then new statuses.
TEST(PosOrderActionWidget, FollowsTheHeldOrderTheUserAndKeepsItsButtonsWhileNothingChanges) {
  PanelRig rig;
  rig.signIn({Right::kiosk_create_order, Right::kiosk_payment});
  PosOrderActionWidget* panel = rig.panel();
  EXPECT_FALSE(panel->isVisible()) << "before the order loads";
  EXPECT_TRUE(panel->shown().empty());

  // Kept in a variable because the very same value is published a second time below.
  const PosOrder waiting = orderIn(OrderStatusEnum::waiting);
  rig.show(waiting);
  EXPECT_EQ(describe(panel), qs("print+icon / Reject-,Confirm-"));
  // The right arrives with a new sign-in: the panel follows the user too.
  rig.signIn(kCashier);
  EXPECT_EQ(describe(panel), qs("print+icon / Reject,Confirm"));

  // The holder publishes the same order again: the very same buttons, the focus kept.
  QPointer<ButtonContainer> confirm = panel->button(PosOrderAction::confirm);
  // The QPointer becomes null if its button is deleted, and a deleted button loses the focus. A
  // needless redraw would therefore fail both checks that follow, even if a new button looked the
  // same.
  confirm->setFocus(Qt::TabFocusReason);
  bool handled = false;
  // show() would not do here: it waits until the holder has this order, which is already true, and
  // would return before the event was handled. The callback marks the real moment.
  rig.refund.bloc->add(AddOrderDetailEvent{waiting, [&] { handled = true; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, 3000));
  QCoreApplication::processEvents();  // what the publication queued for the panel
  EXPECT_EQ(panel->button(PosOrderAction::confirm), confirm.data());
  EXPECT_EQ(QApplication::focusWidget(), confirm.data());

  // A reload with a printed count relabels Print; another status redraws the panel.
  PosOrder printed = waiting;
  // The same buttons remain, but Print must still pick up the new count, so comparing the set of
  // actions alone would not be enough to decide on an update.
  printed.numberOfPrinted = 2;
  rig.show(printed);
  auto* print = qobject_cast<PrintReceiptButton*>(panel->button(PosOrderAction::print));
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->title()->text(), qs("Re - Print (2)"));
  rig.show(orderIn(OrderStatusEnum::completed));
  EXPECT_EQ(describe(panel), qs("print+icon,Refund"));
  // After the redraw the panel no longer hands out the old status's button.
  EXPECT_EQ(panel->button(PosOrderAction::confirm), nullptr);
  // Without a reason a canceled order has neither buttons nor text, so the panel hides altogether.
  PosOrder canceled = orderIn(OrderStatusEnum::canceled);
  canceled.reason.reset();
  rig.show(canceled);
  EXPECT_FALSE(panel->isVisible());
}

// The server's copy moves to confirm while the panel still holds waiting. The tap must notice the
// difference, send nothing, tell the user and put the fresh order into the holder, from which the
// panel redraws.
TEST(PosOrderActionWidget, AStaleOrderIsToldAndThePanelRedrawsFromTheFreshOne) {
  PanelRig rig;
  rig.signIn(kCashier);
  PosOrderActionWidget* panel = rig.panel();
  rig.show(orderIn(OrderStatusEnum::waiting));
  // Another till confirmed it meanwhile.
  rig.refund.interactor->orders[qs("o-7")] = orderIn(OrderStatusEnum::confirm);
  rig.click(panel->button(PosOrderAction::confirm));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 3000));
  // Read from the toast itself, since title and message are checked separately.
  ToastWidget* toast = ToastHost::of(rig.root)->toasts().front();
  ASSERT_NE(toast->titleLabel(), nullptr);
  EXPECT_EQ(toast->titleLabel()->fullText(), qs("Notification"));
  EXPECT_EQ(toast->messageLabel()->fullText(), msg(PosOrderErrorType::order_changed));
  EXPECT_TRUE(rig.refund.interactor->confirm.calls.empty()) << "nothing sent";
  EXPECT_EQ(describe(panel), qs("print,Pay / Split order,Edit,Cancel"));
  // Nothing was changed from this till, so the order list is not asked to reload.
  EXPECT_TRUE(rig.refreshes.empty());
}

// Every case clicks one button on a new rig and polls its own condition until the flow behind the
// button has arrived.
TEST(PosOrderActionWidget, EachButtonStartsItsFlow) {
  // Makes the fake server accept confirm, reject and cancel. It takes the rig as an argument
  // because each case has its own, and runs before the click that needs the answers.
  const auto succeed = [](PanelRig& rig) {
    rig.refund.interactor->confirm.answer = [](const auto&) {
      return answeredWith(ConfirmOrderRes{.orderStatus = OrderStatusEnum::confirm});
    };
    rig.refund.interactor->reject.answer = [](const auto&) { return answeredWith(true); };
    rig.refund.interactor->cancel.answer = [](const CancelOrderRequest&) {
      return answeredWith(true);
    };
  };
  // An order that cannot be refunded in part must open the refund view for the whole order (true);
  // a plain completed one opens it by lines (false).
  PosOrder wholeOnly = orderIn(OrderStatusEnum::completed);
  wholeOnly.canRefundPartial = false;
  const struct {
    const char* name;
    PosOrder order;
    PosOrderAction action;
    // Evaluated repeatedly while waiting, so it may only read the rig.
    std::function<bool(PanelRig&)> reached;
  } cases[] = {
      {"confirm", orderIn(OrderStatusEnum::waiting), PosOrderAction::confirm,
       [](PanelRig& r) {
         // One request, for order o-7, followed by one refresh with true: the list reloads only as
         // a result of the confirmation.
         return r.refund.interactor->confirm.calls.size() == 1 &&
                r.refund.interactor->confirm.calls[0].second == qs("o-7") &&
                r.refreshes == std::vector<bool>{true};
       }},
      {"reject", orderIn(OrderStatusEnum::waiting), PosOrderAction::reject,
       [](PanelRig& r) {
         return r.refund.interactor->reject.calls.size() == 1 &&
                r.refreshes == std::vector<bool>{true};
       }},
      {"cancel: the reason, then the request", orderIn(OrderStatusEnum::confirm),
       PosOrderAction::cancel,
       [](PanelRig& r) {
         return r.reasonsAsked == 1 && r.refund.interactor->cancel.calls.size() == 1 &&
                r.refund.interactor->cancel.calls[0].reason == qs("Guest left");
       }},
      {"edit: the order goes to the sale screen's edit holder", orderIn(OrderStatusEnum::confirm),
       PosOrderAction::edit,
       [](PanelRig& r) {
         return r.edits->orderCalls == std::vector<QString>{qs("o-7")} &&
                r.orderEdit->isEditOrder();
       }},
      {"split: the split screen with the order", orderIn(OrderStatusEnum::confirm),
       PosOrderAction::splitOrder,
       [](PanelRig& r) { return r.splits == std::vector<QString>{qs("o-7")}; }},
      {"change payment: a manager's check first", orderIn(OrderStatusEnum::completed),
       PosOrderAction::changePayment, [](PanelRig& r) { return r.prompt->asked == 1; }},
      {"refund by lines", orderIn(OrderStatusEnum::completed), PosOrderAction::refund,
       [](PanelRig& r) { return r.refundSheets == std::vector<bool>{false}; }},
      {"refund of the whole order", wholeOnly, PosOrderAction::refund,
       [](PanelRig& r) { return r.refundSheets == std::vector<bool>{true}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PanelRig rig;
    std::vector<Right> rights = kCashier;
    // Change Payment is drawn only with this right; the other cases are not affected by it.
    rights.push_back(Right::kiosk_edit_order_after_payment);
    rig.signIn(rights);
    succeed(rig);
    PosOrderActionWidget* panel = rig.panel();
    rig.show(c.order);
    rig.click(panel->button(c.action));
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.reached(rig); }, 3000));
    // No flow in this table takes money, including those for refund and change of payment.
    EXPECT_TRUE(rig.refund.payment->paid.calls.empty());
  }
}

// In a cash-only shop the history row pays at once by quickPay. The same order in the detail has
// to go through the payment screen.
TEST(PosOrderActionWidget, PayInTheDetailOpensThePaymentScreenEvenInACashOnlyShop) {
  PanelRig rig;
  rig.shop(false, true);
  rig.signIn(kCashier);
  PosOrderActionWidget* panel = rig.panel();
  rig.show(orderIn(OrderStatusEnum::confirm));
  rig.click(panel->button(PosOrderAction::pay));
  // The base page plus the payment page on top of it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.root->depth() == 2; }, 3000));
  EXPECT_EQ(rig.root->top()->widget()->objectName(), qs("payment o-7"));
  EXPECT_TRUE(rig.refund.payment->paid.calls.empty()) << "no quick cash payment from the detail";
  // Closes the payment page with true as its result, which the waiting pay flow takes as paid and
  // answers with a refresh.
  rig.root->pop(std::any(true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.refreshes.empty(); }, 3000));
  EXPECT_EQ(rig.refreshes, std::vector<bool>{true}) << "paid: the detail closes for a reload";
}

TEST(PosOrderActionWidget, WorksByKeyboardWithAVisibleFocus) {
  PanelRig rig;
  rig.signIn(kCashier);
  rig.refund.interactor->confirm.answer = [](const auto&) {
    return answeredWith(ConfirmOrderRes{.orderStatus = OrderStatusEnum::confirm});
  };
  PosOrderActionWidget* panel = rig.panel();

  rig.show(orderIn(OrderStatusEnum::confirm));
  // Four steps give five names, since the walk includes its starting button. The order is that of
  // the screen: the first row, then the second, left to right.
  EXPECT_EQ(PanelRig::tabWalk(panel->button(PosOrderAction::print), 4),
            QStringList({qs("printButton"), qs("payButton"), qs("splitOrderButton"),
                         qs("editButton"), qs("cancelOrderButton")}));
  installFocusFrame(*qApp);
  QWidget* pay = panel->button(PosOrderAction::pay);
  pay->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(showsFocusFrame(pay));
  // The frame appears a little after the focus moves, so it is waited for before its parent and
  // visibility are read.
  ASSERT_TRUE(QTest::qWaitFor([] { return currentFocusFrame() != nullptr; }, 2000));
  EXPECT_EQ(currentFocusFrame()->parentWidget(), pay);
  EXPECT_TRUE(currentFocusFrame()->isVisible());

  // Disabled buttons are no Tab stops.
  rig.signIn({Right::kiosk_create_order});
  rig.show(orderIn(OrderStatusEnum::waiting));
  // Three steps are more than enough to come upon Reject and Confirm, which follow Print directly
  // when they are enabled, as the walk further down shows.
  const QStringList walk = PanelRig::tabWalk(panel->button(PosOrderAction::print), 3);
  EXPECT_FALSE(walk.contains(qs("rejectButton")));
  EXPECT_FALSE(walk.contains(qs("confirmButton")));
  // Sends Return to the disabled Confirm directly; no request may go out.
  rig.press(panel->button(PosOrderAction::confirm), Qt::Key_Return);
  EXPECT_TRUE(rig.refund.interactor->confirm.calls.empty());

  // Return presses the focused button.
  rig.signIn(kCashier);
  EXPECT_EQ(PanelRig::tabWalk(panel->button(PosOrderAction::print), 2),
            QStringList({qs("printButton"), qs("rejectButton"), qs("confirmButton")}));
  rig.press(panel->button(PosOrderAction::confirm), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.refund.interactor->confirm.calls.empty(); }, 3000));
  // Looked up again instead of kept, because the confirmation may have redrawn the panel in
  // between.
  rig.press(panel->button(PosOrderAction::print), Qt::Key_Return);
  EXPECT_FALSE(rig.printer->receipts.empty());
}

// A tap on a disabled Confirm or Reject runs nothing but tells why, in a toast and the tooltip.
TEST(PosOrderActionWidget, ATapOnADisabledButtonTellsWhy) {
  PosOrder deduct = orderIn(OrderStatusEnum::waiting);
  // Together with the net-café service off, this disables Confirm for a cashier who does have the
  // approval right, so the second explanation is due and not the first.
  deduct.paymentMethod = PaymentMethodTypeEnum::deduct;
  const QString noRight = qs("You do not have the right to confirm or reject orders.");
  const QString noService =
      qs("The net-café service cannot be reached, so this order cannot be deducted now.");
  const struct {
    const char* name;
    PosOrder order;
    std::vector<Right> rights;
    PosOrderAction tapped;
    QString told;  // empty: the button is enabled
  } cases[] = {
      {"confirm without the right",
       orderIn(OrderStatusEnum::waiting),
       {Right::kiosk_create_order},
       PosOrderAction::confirm,
       noRight},
      {"reject without the right",
       orderIn(OrderStatusEnum::waiting),
       {Right::kiosk_create_order},
       PosOrderAction::reject,
       noRight},
      {"deduct while the service is off", deduct, kCashier, PosOrderAction::confirm, noService},
      {"reject of that order stays usable", deduct, kCashier, PosOrderAction::reject, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PanelRig rig;
    // The service is off in every case. The first two orders are not deduct orders, so for them
    // only the missing right counts.
    rig.shop(false);
    rig.signIn(c.rights);
    PosOrderActionWidget* panel = rig.panel();
    rig.show(c.order);
    auto* button = dynamic_cast<ButtonContainer*>(panel->button(c.tapped));
    ASSERT_NE(button, nullptr);
    // One field carries both expectations: an empty text means the button is enabled and has no
    // tooltip, while any other text means it is disabled and explains itself.
    EXPECT_EQ(button->isEnabled(), c.told.isEmpty());
    EXPECT_EQ(button->toolTip(), c.told);
    // Tapping the enabled Reject would start the real flow, so this case ends here.
    if (c.told.isEmpty()) continue;
    rig.click(button);
    // Compares the whole list, so a second toast or a different wording fails as well.
    EXPECT_EQ(rig.toasts(), std::vector<QString>{c.told});
    EXPECT_TRUE(rig.refund.interactor->confirm.calls.empty());
  }
}

}  // namespace zelmora::action_panel_test
