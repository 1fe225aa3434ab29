// The change of owner: its holder over a fake interactor (the present owner left out, the
// guards, a transfer that counts only when the server says true) and its sheet (the choice,
// Confirm, the overlay, the outcome, the keyboard and the contrast).
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedWidget>

#include "app/presentation/features/pos_order/bloc/change_owner_bloc.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/change_owner_bottom_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/option_row.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "history_sheet_fakes.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

namespace zelmora::history_sheet_test {
namespace {

using payment_test::qs;
using payment_test::serverRefusal;

// Tests handing an order to another employee, first in the holder alone and then through the
// sheet. The holder loads the shift for an order, leaves out its present owner, and answers each
// submit through a callback without touching its state. The sheet shows the remaining people as
// rows, sends the chosen one, and closes with true or stays open with a toast. The rig joins a
// fake interactor, a real holder and a page whose toast timers and tap throttle run on virtual
// time, so tests must pump the event loop and advance the clocks themselves.
ShiftEmployee staff(const char* id, const char* first, const char* last) {
  return {.id = qs(id), .firstname = qs(first), .lastname = qs(last)};
}

PosOrder ownedOrder(const char* id = "o-1", const char* owner = "u-lan") {
  PosOrder order;
  // A null id leaves the field unset, which builds the order that the holder must refuse without
  // sending anything.
  if (id) order.id = qs(id);
  order.createdBy = qs(owner);
  order.employeeFirstName = qs("Lan");
  order.employeeLastName = qs("Nguyen");
  order.status = OrderStatusEnum::confirm;
  return order;
}

BaseListResponse<ShiftEmployee> shift(std::vector<ShiftEmployee> people) {
  return {.data = std::move(people), .isSuccess = true};
}

// The first entry is the owner that ownedOrder() sets. Once it is left out, row 0 of the sheet is
// Minh and row 1 is Hung, and the row numbers in the tests rely on that.
const std::vector<ShiftEmployee> kShift = {staff("u-lan", "Lan", "Nguyen"),
                                           staff("u-minh", "Minh", "Tran"),
                                           staff("u-hung", "Hung", "Le")};

// The holder is initialised from the interactor, so the interactor has to be declared before it.
// The page comes first and is therefore destroyed last.
struct OwnerRig {
  OwnerRig() {
    // Toasts now run on the page's virtual timers, so they expire only when pump() advances them
    // and can be read at leisure.
    ToastHost::setScheduler(page.timers);
    interactor->employees.answer = [](const int&) { return shift(kShift); };
    interactor->transfers.answer = [](const TransferOrderRequest&) {
      return BaseResponse<bool>{.data = true, .isSuccess = true};
    };
    page.mount(new QWidget);
  }
  ~OwnerRig() {
    // The overlay is one object for the whole process. A test that stops halfway through a
    // transfer would otherwise leave it showing for the next one.
    LoadingOverlay::instance().hide();
    // Runs before the members are destroyed, so the toast host has let go of this page's timers by
    // the time the page goes.
    ToastHost::setScheduler(nullptr);
  }

  // The loop's turns (first layout, answers) and a little of the toasts' virtual time.
  void pump(std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    // One turn can post work for the next, such as a layout after an answer, so three are run. The
    // virtual clock moves by three steps in all, 150 ms with the default.
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      page.timers->advance(step);
    }
  }
  ChangeOwnerBottomSheet* open(PosOrder order = ownedOrder()) {
    // Starts the modal without waiting for it. Its outcome is kept in shown, whose value may be
    // read only once the sheet has closed.
    shown = zelmora_test::start(PosOrderModal::showChangeOwnerModal(page.page, order, bloc));
    pump();
    return sheet();
  }
  // Searched afresh on each call, so it gives null after the sheet is deleted, where a pointer
  // kept by the test would dangle.
  ChangeOwnerBottomSheet* sheet() const { return page.root->findChild<ChangeOwnerBottomSheet*>(); }
  // Real turns until the sheet is gone; the toasts' virtual time moves by at most a second in
  // all, so a slow machine's many turns cannot run out a toast before it is read.
  bool closed() {
    std::chrono::milliseconds moved{0};
    return QTest::qWaitFor(
        [&] {
          // Each pump adds three steps, so moved grows by 150 ms a turn: 150, 300 and on to 1050
          // after seven turns. From then on the step is zero and only real events are run.
          const auto step = moved < std::chrono::seconds(1) ? std::chrono::milliseconds(50)
                                                            : std::chrono::milliseconds(0);
          moved += 3 * step;
          pump(step);
          return sheet() == nullptr;
        },
        3000);
  }
  std::vector<QString> names() const {
    std::vector<QString> out;
    for (OptionRow* row : sheet()->rows()) out.push_back(row->title());
    return out;
  }
  // at() throws for a missing row, so a wrong index does not turn into a click on a bad pointer.
  void tapRow(int i) { page.click(sheet()->rows().at(i)); }

  payment_test::WidgetRig page;
  std::shared_ptr<SheetInteractor> interactor = std::make_shared<SheetInteractor>();
  std::shared_ptr<ChangeOwnerBloc> bloc = std::make_shared<ChangeOwnerBloc>(interactor);
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> shown;
};

// ---- the holder

TEST(ChangeOwnerBloc, LoadsTheShiftWithoutThePresentOwner) {
  // A shift with nobody else in it, or an answer without data, is still a success with an empty
  // list; only a thrown refusal is a failure.
  const struct {
    const char* name;
    std::function<BaseListResponse<ShiftEmployee>(const int&)> answer;
    ChangeOwnerStatus status;
    std::vector<QString> ids;
  } cases[] = {
      {"the owner left out, the server's order kept",
       [](const int&) { return shift(kShift); },
       ChangeOwnerStatus::success,
       {qs("u-minh"), qs("u-hung")}},
      {"a shift of the owner alone",
       [](const int&) { return shift({kShift[0]}); },
       ChangeOwnerStatus::success,
       {}},
      {"an answer without data",
       [](const int&) { return BaseListResponse<ShiftEmployee>{.isSuccess = true}; },
       ChangeOwnerStatus::success,
       {}},
      {"a failed load",
       [](const int&) -> BaseListResponse<ShiftEmployee> {
         throw serverRefusal(R"({"error":"shift_not_found","message":"shift_not_found"})");
       },
       ChangeOwnerStatus::failure,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto interactor = std::make_shared<SheetInteractor>();
    interactor->employees.answer = c.answer;
    ChangeOwnerBloc bloc(interactor);
    bloc.add(InitChangeOwnerEvent{ownedOrder()});
    // The state can be read straight after add() because the fake has no gate here and answers
    // without suspending, so no event loop is needed.
    EXPECT_EQ(bloc.state().status, c.status);
    // The order is kept even when the load fails.
    EXPECT_EQ(bloc.state().order, ownedOrder());
    std::vector<QString> ids;
    for (const auto& e : bloc.state().employees) ids.push_back(e.id.value_or(QString()));
    EXPECT_EQ(ids, c.ids);
  }
}

TEST(ChangeOwnerBloc, ATransferIsDoneOnlyWhenTheServerSaysTrue) {
  // Builds a server answer that always reports success and differs only in its data, so the cases
  // show that the data, not the flag, decides.
  const auto answer = [](std::optional<bool> data) {
    return [data](const TransferOrderRequest&) {
      return BaseResponse<bool>{.data = data, .isSuccess = true};
    };
  };
  const struct {
    const char* name;
    std::optional<PosOrder> order;
    const char* chosen;
    std::function<BaseResponse<bool>(const TransferOrderRequest&)> transfer;
    // An empty result means the transfer was done; any text is the error key. The sent count tells
    // a refusal by the server, 1, from one by the holder's own guards, 0.
    std::optional<QString> result;
    std::size_t sent;
  } cases[] = {
      {"true moves the order", ownedOrder(), "u-minh", answer(true), std::nullopt, 1},
      {"false is a failure", ownedOrder(), "u-minh", answer(false), qs("error"), 1},
      {"no data is a failure", ownedOrder(), "u-minh", answer(std::nullopt), qs("error"), 1},
      {"the server's refusal", ownedOrder(), "u-hung",
       [](const TransferOrderRequest&) -> BaseResponse<bool> {
         throw serverRefusal(
             R"({"error":"employee_not_have_permission_to_transfer_order","message":"employee_not_have_permission_to_transfer_order"})");
       },
       qs("employee_not_have_permission_to_transfer_order"), 1},
      {"no order held", std::nullopt, "u-minh", answer(true), qs("order_not_found"), 0},
      {"an order without id", ownedOrder(nullptr), "u-minh", answer(true), qs("order_not_found"),
       0},
      {"the present owner", ownedOrder(), "u-lan", answer(true), qs("error"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto interactor = std::make_shared<SheetInteractor>();
    interactor->employees.answer = [](const int&) { return shift(kShift); };
    interactor->transfers.answer = c.transfer;
    ChangeOwnerBloc bloc(interactor);
    // Without this event the holder has no order, which is the order_not_found case.
    if (c.order) bloc.add(InitChangeOwnerEvent{*c.order});
    const ChangeOwnerState before = bloc.state();
    int answers = 0;
    // Starts with a text that no case expects. Starting empty would look like success if the
    // callback never ran.
    std::optional<QString> result = qs("unanswered");
    bloc.add(SubmitChangeOwnerEvent{qs(c.chosen), [&](std::optional<QString> e) {
                                      ++answers;
                                      result = e;
                                    }});
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(result, c.result);
    // A fatal check, because the lines below index the first call.
    ASSERT_EQ(interactor->transfers.calls.size(), c.sent);
    if (c.sent) {
      EXPECT_EQ(interactor->transfers.calls[0].orderId, qs("o-1"));
      EXPECT_EQ(interactor->transfers.calls[0].employeeId, qs(c.chosen));
    }
    EXPECT_EQ(bloc.state(), before) << "a submit leaves the state alone";
  }
}

// ---- the sheet

TEST(ChangeOwnerSheet, ConfirmWaitsForAChoiceAndSuccessClosesWithTrue) {
  OwnerRig r;
  zelmora_test::CoroGate gate;
  // Holds the employee load so that the loading state can be seen. The gate has to be set before
  // open(), which starts the load.
  r.interactor->employees.gates = {&gate};
  ChangeOwnerBottomSheet* sheet = r.open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->shown(), qs("loading"));
  EXPECT_EQ(sheet->findChild<ThemedLabel*>(qs("owner"))->text(), qs("Owner: Lan Nguyen"));
  gate.open();
  r.pump();
  EXPECT_EQ(sheet->shown(), qs("list"));
  EXPECT_EQ(r.names(), (std::vector<QString>{qs("Minh Tran"), qs("Hung Le")}));
  EXPECT_TRUE(sheet->confirmButton()->options().disabled);
  // A click on the disabled button must send nothing.
  r.page.click(sheet->confirmButton());
  EXPECT_TRUE(r.interactor->transfers.calls.empty());

  r.tapRow(1);
  EXPECT_EQ(sheet->choice(), qs("u-hung"));
  EXPECT_FALSE(sheet->confirmButton()->options().disabled);
  // Choosing a second row moves the choice instead of adding to it, so the first row loses its
  // check.
  r.tapRow(0);
  EXPECT_EQ(sheet->choice(), qs("u-minh"));
  EXPECT_TRUE(sheet->rows()[0]->isChecked());
  EXPECT_FALSE(sheet->rows()[1]->isChecked());

  zelmora_test::CoroGate transfer;
  r.interactor->transfers.gates = {&transfer};
  r.page.click(sheet->confirmButton());
  EXPECT_TRUE(LoadingOverlay::instance().visible());
  // Moves past the tap throttle, so the second click is stopped by the running transfer and not
  // merely dropped as a double tap.
  r.page.throttle.clock->advance(std::chrono::milliseconds(400));
  sheet->confirmButton()->click();  // under the overlay, past the tap throttle
  EXPECT_EQ(r.interactor->transfers.calls.size(), 1u) << "one transfer while one runs";
  transfer.open();
  ASSERT_TRUE(r.closed());
  EXPECT_FALSE(LoadingOverlay::instance().visible());
  ASSERT_TRUE(r.shown->done);
  // The outer value belongs to the finished task and the inner one is the modal's result: true
  // here, empty when the sheet is dismissed.
  EXPECT_EQ(*r.shown->value, std::optional<bool>(true));
  EXPECT_EQ(payment_test::toastTextsOf(r.page.root),
            std::vector<QString>{qs("Change owner successfully!")});
  EXPECT_TRUE(r.bloc->isClosed()) << "the holder closes with its sheet";
}

TEST(ChangeOwnerSheet, AnErrorKeepsTheSheetAndTheChoice) {
  const struct {
    const char* name;
    std::function<BaseResponse<bool>(const TransferOrderRequest&)> transfer;
    const char* toast;
  } cases[] = {
      {"no permission",
       [](const TransferOrderRequest&) -> BaseResponse<bool> {
         throw serverRefusal(
             R"({"error":"employee_not_have_permission_to_transfer_order","message":"employee_not_have_permission_to_transfer_order"})");
       },
       "Employee not have permission to transfer order!"},
      {"answered false",
       [](const TransferOrderRequest&) { return BaseResponse<bool>{.data = false}; },
       "Something went wrong, please try again!"},
      {"a text naming no key",
       [](const TransferOrderRequest&) -> BaseResponse<bool> {
         throw serverRefusal(R"({"error":"boom","message":"Status 500 boom"})", 500);
       },
       "Something went wrong, please try again!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own rig, since the toasts of one case would otherwise be counted in the
    // next.
    OwnerRig r;
    r.interactor->transfers.answer = c.transfer;
    ChangeOwnerBottomSheet* sheet = r.open();
    r.tapRow(1);
    r.page.click(sheet->confirmButton());
    r.pump();
    ASSERT_EQ(r.sheet(), sheet) << "the sheet stays";
    EXPECT_FALSE(LoadingOverlay::instance().visible());
    EXPECT_EQ(sheet->choice(), qs("u-hung"));
    EXPECT_TRUE(sheet->rows()[1]->isChecked());
    // A refusal with a known key shows that key's own text. An answer of false, or a message that
    // names no key such as Status 500 boom, shows the general one.
    EXPECT_EQ(payment_test::toastTextsOf(r.page.root), std::vector<QString>{qs(c.toast)});
    // The modal is still waiting, so the user can try again from the same sheet.
    EXPECT_FALSE(r.shown->done);
  }
}

TEST(ChangeOwnerSheet, NobodyToChooseShowsThePictureAndOnlyCancelWorks) {
  const struct {
    const char* name;
    std::function<BaseListResponse<ShiftEmployee>(const int&)> answer;
  } cases[] = {
      {"the owner alone", [](const int&) { return shift({kShift[0]}); }},
      {"a failed load",
       [](const int&) -> BaseListResponse<ShiftEmployee> {
         throw serverRefusal(R"({"error":"x","message":"x"})", 500);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OwnerRig r;
    r.interactor->employees.answer = c.answer;
    ChangeOwnerBottomSheet* sheet = r.open();
    // A failed load looks the same as a shift without anyone else: the empty picture, no rows, and
    // Confirm disabled.
    EXPECT_EQ(sheet->shown(), qs("empty"));
    EXPECT_TRUE(sheet->rows().empty());
    EXPECT_TRUE(sheet->confirmButton()->options().disabled);
    r.page.click(sheet->confirmButton());
    EXPECT_EQ(r.sheet(), sheet);
    r.page.click(sheet->cancelButton());
    ASSERT_TRUE(r.closed());
    // Cancel ends the modal with no value, which callers can tell apart from the true of a
    // finished transfer.
    EXPECT_EQ(*r.shown->value, std::nullopt);
    EXPECT_TRUE(r.interactor->transfers.calls.empty());
  }
}

// Built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(ChangeOwnerSheet, AtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    OwnerRig r;
    // Resized before the sheet opens, so the sheet is built at this window's scale and not adapted
    // to it later.
    zelmora_test::useWindowSize(r.page.root, size);
    ChangeOwnerBottomSheet* sheet = r.open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(r.page.root));
    r.pump();
    zelmora_test::edgeShot(r.page.root, qs("change_owner_sheet"));
    // Closed through the navigator, without a button, and waited for so that the sheet is gone
    // before the next size begins.
    r.page.root->pop();
    ASSERT_TRUE(r.closed());
  }
}

TEST(ChangeOwnerSheet, WorksByKeyboardAndMeetsContrast) {
  OwnerRig r;
  ChangeOwnerBottomSheet* sheet = r.open();
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(r.page.root));
  r.pump();
  // Confirm is no tab stop until a row is chosen.
  EXPECT_EQ(payment_test::WidgetRig::tabWalk(sheet->rows()[0], 2),
            (QStringList{qs("employee"), qs("employee"), qs("cancelButton")}));
  // Focus is set as if by Tab, and Space then makes the choice just as a tap on the row would.
  sheet->rows()[1]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  // Lets the throttle run out, so the later Return on Confirm is not dropped as a repeat of the
  // key that chose the row.
  r.page.throttle.clock->advance(std::chrono::milliseconds(400));
  EXPECT_EQ(sheet->choice(), qs("u-hung"));
  EXPECT_EQ(payment_test::WidgetRig::tabWalk(sheet->rows()[0], 3),
            (QStringList{qs("employee"), qs("employee"), qs("cancelButton"), qs("confirmButton")}));
  // Read after the choice, so Confirm is measured in its enabled colours.
  EXPECT_EQ(payment_test::lowContrastTexts(r.page.root), QStringList{});
  r.page.screenshot(qs("change_owner_sheet.png"));
  sheet->confirmButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(r.closed());
  ASSERT_EQ(r.interactor->transfers.calls.size(), 1u);
  EXPECT_EQ(r.interactor->transfers.calls[0].employeeId, qs("u-hung"));

  // Escape closes the sheet without a result.
  OwnerRig again;
  again.open();
  // With nothing focused the key goes to the sheet itself, so the test does not depend on where
  // the focus starts.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : again.sheet(),
                  Qt::Key_Escape);
  ASSERT_TRUE(again.closed());
  EXPECT_EQ(*again.shown->value, std::nullopt);
}

}  // namespace
}  // namespace zelmora::history_sheet_test
