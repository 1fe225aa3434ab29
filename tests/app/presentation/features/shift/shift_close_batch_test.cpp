// Closing the card batches from shift management over fakes: the header's "Close Batch", the run
// (right, method, shares, the close and its toast), the method question and the tip sheet with
// its employee rows; keyboard, contrast and pictures.
#include "app/presentation/features/shift/widgets/close_batch_sheet.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <algorithm>

#include "app/presentation/features/shift/bloc/close_batch_bloc.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/kit/view_effects.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/shift_fakes.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Builds an active credit method handled by finix. The tips flag decides whether a run goes on to
// the tip sheet: with false the flow cases below expect no sheet, with true exactly one.
PaymentMethodModel cardMethod(const char* name, bool tips) {
  PaymentMethodModel method;
  method.type = PaymentMethodTypeEnum::credit;
  method.isActive = true;
  method.name = QString::fromLatin1(name);
  method.isTipDistribution = tips;
  method.provider = PaymentProvider{.method = u"finix"_s};
  return method;
}

// The id is plain ASCII, but the names carry Vietnamese letters, so they are read as UTF-8; read
// as Latin-1, each byte of "ầ" would become a character of its own.
ShiftEmployee staff(const char* id, const char* first, const char* last) {
  return {.id = QString::fromLatin1(id),
          .firstname = QString::fromUtf8(first),
          .lastname = QString::fromUtf8(last)};
}

// ---- the run ------------------------------------------------------------------------------------

struct FlowRig {
  // EXPECT and not ASSERT, since gtest's fatal assertions return from the function and cannot be
  // used in a constructor. The host is mounted after the window is exposed, and every step of the
  // run is handed this host.
  FlowRig() {
    page.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    host = page.mount(new QWidget);
  }
  // Closes the cubit while all members are still alive: a destructor's body runs before the
  // members are torn down, so the page and the fake still exist.
  ~FlowRig() { holder->close(); }
  // Runs the close with these answers of the steps.
  void run(std::optional<QString> approval, std::optional<PaymentMethodModel> method,
           std::optional<DistributionData> distribution = std::nullopt) {
    // Each step is a coroutine that answers at once with a canned value. An empty optional stands
    // for a step that was refused or dismissed, and the counters record which steps the run
    // reached.
    CloseBatchFlowDeps deps{
        .permission = [approval](QWidget*) -> QCoro::Task<std::optional<QString>> {
          // A coroutine lambda's captures live in the closure and not in the coroutine's frame.
          // The local copy belongs to the frame, and being const it is copied out, so the captured
          // answer stays as it was.
          const auto answer = approval;
          co_return answer;
        },
        .pickMethod = [this, method](QWidget*) -> QCoro::Task<std::optional<PaymentMethodModel>> {
          ++asked;
          const auto answer = method;
          co_return answer;
        },
        .distribute = [this,
                       distribution](QWidget*) -> QCoro::Task<std::optional<DistributionData>> {
          ++sheets;
          const auto answer = distribution;
          co_return answer;
        }};
    // The settle after the run gives the page its turn before a test reads toasts().
    zelmora_test::runTask(runCloseBatch(host, holder, std::move(deps)));
    page.settle();
  }
  std::vector<QString> toasts() const { return payment_test::toastTextsOf(page.root); }

  payment_test::WidgetRig page;
  // Members are initialised in the order they are declared, so the fake has to stand above the
  // cubit that is built from it.
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<ShiftManagementCubit> holder = std::make_shared<ShiftManagementCubit>(fake);
  // Turns null by itself if the widget is deleted.
  QPointer<QWidget> host;
  int asked = 0;
  int sheets = 0;
};

// Each row feeds the three steps their answers and states how far the run should get. The steps go
// right, method, shares, and the first one without an answer ends the run before anything is sent.
TEST(CloseBatchFlowTest, TheRightTheMethodAndTheSharesDecideWhatIsSent) {
  struct Case {
    const char* name;
    // No value means the right was refused. A manager's id given here is expected to come out
    // again as approvedById on the request.
    std::optional<QString> approval;
    std::optional<PaymentMethodModel> method;
    std::optional<DistributionData> shares;
    // How often the method question and the tip sheet are opened. Zero for both in "refused" shows
    // that the right is checked before anything else is asked.
    int asked, sheets;
    bool sent;
    std::optional<QString> approver;
  };
  // The shares 36 and 18 must reach the interactor exactly as the sheet handed them back.
  DistributionData split{
      .tipDistributions = std::vector<TipDistributionRequest>{{.employeeId = u"e1"_s, .tip = 36},
                                                              {.employeeId = u"e2"_s, .tip = 18}}};
  // The two dismissals differ in depth: leaving the method question gives asked 1 and sheets 0,
  // while leaving the tip sheet gives 1 and 1. Neither sends anything.
  const Case cases[] = {
      {"refused", std::nullopt, cardMethod("Card", false), std::nullopt, 0, 0, false, std::nullopt},
      {"the user's own right, no tips", u""_s, cardMethod("Card", false), std::nullopt, 1, 0, true,
       std::nullopt},
      {"a manager's PIN", u"user-manager"_s, cardMethod("Card", false), std::nullopt, 1, 0, true,
       u"user-manager"_s},
      {"the question dismissed", u""_s, std::nullopt, std::nullopt, 1, 0, false, std::nullopt},
      {"the sheet closed without its button", u""_s, cardMethod("Card", true), std::nullopt, 1, 1,
       false, std::nullopt},
      {"shares handed back", u""_s, cardMethod("Card", true), split, 1, 1, true, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each row, so the counters, the recorded request and the toasts start empty.
    FlowRig rig;
    rig.run(c.approval, c.method, c.shares);
    EXPECT_EQ(rig.asked, c.asked);
    EXPECT_EQ(rig.sheets, c.sheets);
    // The fake's record of the close is filled only in the rows that send, so its presence tells
    // whether the request went out.
    EXPECT_EQ(rig.fake->lastBatchClose.has_value(), c.sent);
    // The overlay is one shared instance, so a loader left visible would also show up in the rows
    // and tests that follow.
    EXPECT_FALSE(LoadingOverlay::instance().visible()) << "the loader is hidden again";
    // A run that stops early is silent: no success toast and no error toast. The checks below
    // dereference the recorded request, so these rows have to leave here.
    if (!c.sent) {
      EXPECT_TRUE(rig.toasts().empty());
      continue;
    }
    EXPECT_EQ(rig.fake->lastBatchClose->approvedById, c.approver);
    // Without a tip sheet the field stays absent and is not an empty list.
    EXPECT_EQ(rig.fake->lastBatchClose->tipDistributions,
              c.shares ? c.shares->tipDistributions : std::nullopt);
    EXPECT_EQ(rig.toasts(), std::vector<QString>{u"Close batch successful"_s});
  }
  // A refusal from the server: the generic text, never the error itself.
  FlowRig rig;
  // The right is granted and no sheet is needed, so the interactor's answer is the one thing that
  // can turn the toast into the failure text.
  rig.fake->write = [] { return shift_test::answered(false, false); };
  rig.run(u""_s, cardMethod("Card", false));
  EXPECT_EQ(rig.toasts(), std::vector<QString>{u"Something went wrong, please try again!"_s});
}

// The header does not hold the condition itself: it asks a predicate and asks again when told that
// something changed. The test plays both sides, flipping the flag and then firing the stored
// callback.
TEST(CloseBatchFlowTest, TheHeaderShowsCloseBatchWhileAMethodCanCloseABatch) {
  payment_test::WidgetRig page;
  bool can = false;
  std::function<void()> changed;
  int taps = 0;
  auto* header = page.mount(new ShiftMgmHeaderWidget(DrawerActions{}));
  // Takes the tap handler, the predicate and a subscribe function. The subscribe function here
  // only keeps the callback it is given, so nothing is re-evaluated until the test calls it.
  header->setCloseBatch([&] { ++taps; }, [&] { return can; },
                        [&](QObject*, std::function<void()> onChange) { changed = onChange; });
  page.settle();
  EXPECT_FALSE(header->closeBatchButton()->isVisible());
  can = true;
  // Flipping the flag alone reaches nobody. Had the header not subscribed, this std::function
  // would be empty and the call would throw.
  changed();  // a settings change
  page.settle();
  ASSERT_TRUE(header->closeBatchButton()->isVisible());
  EXPECT_EQ(header->closeBatchButton()->findChild<ThemedLabel*>()->text(), u"Close Batch"_s);
  page.click(header->closeBatchButton());
  EXPECT_EQ(taps, 1);
}

// ---- the method question ------------------------------------------------------------------------

TEST(ConfirmMethodTest, RowsOnlyForTwoMethodsTheFirstSelectedAndConfirmHandsItOn) {
  struct Case {
    const char* name;
    std::vector<PaymentMethodModel> methods;
    // The rows the dialog should build, which is not the number of methods: one method gives 0
    // rows because there is nothing to choose.
    int rows;
    bool confirmable;
  };
  const Case cases[] = {{"two", {cardMethod("Card", true), cardMethod("Terminal", false)}, 2, true},
                        {"one: only the question", {cardMethod("Card", true)}, 0, true},
                        {"none: only Back", {}, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    payment_test::WidgetRig page;
    page.root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.root));
    // Starts the dialog's coroutine without waiting for its end, so the test can work the dialog
    // and read the result from the handle later. The lambda owns its copy of the methods and does
    // not depend on the table row.
    auto shown = zelmora_test::start(ShiftManagementDialog::showConfirmMethodDialog(
        page.root, [methods = c.methods] { return methods; },
        [](const PaymentMethodModel& m) { return m.name.value_or(QString()); }));
    ShiftMgmConfirmMethodWidget* dialog = nullptr;
    // The dialog is looked up inside the wait, and the pointer assigned there is the one used
    // below; the ASSERT keeps a null pointer from being used.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = page.root->findChild<ShiftMgmConfirmMethodWidget*>()); }, 3000));
    page.settle();
    // The methods load after the first layout; their rows show on the next turn.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const auto& rows = dialog->rows();
          // For 0 expected rows all_of over an empty range is true, so those cases are settled by
          // the row count and the button's state.
          return int(rows.size()) == c.rows &&
                 dialog->confirmButton()->options().disabled == !c.confirmable &&
                 std::all_of(rows.begin(), rows.end(), [](QWidget* r) { return r->isVisible(); });
        },
        3000));
    page.settle();
    // Repeats the waited condition piece by piece, so a timeout above is followed by a message
    // naming the value that differs.
    EXPECT_EQ(int(dialog->rows().size()), c.rows);
    EXPECT_EQ(dialog->confirmButton()->options().disabled, !c.confirmable);
    EXPECT_EQ(payment_test::lowContrastTexts(page.root), QStringList());
    if (c.rows == 2) {
      // The first method is selected before any tap. Moving to the second makes the result below
      // telling: "Terminal" can only come from the tap, as the default would have given "Card".
      EXPECT_EQ(dialog->selected(), std::optional<int>(0));
      page.click(dialog->rows()[1]);
      EXPECT_EQ(dialog->selected(), std::optional<int>(1));
      for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
        page.root->resize(size);
        page.screenshot(u"close_batch_methods_%1x%2.png"_s.arg(size.width()).arg(size.height()));
      }
    }
    if (c.confirmable) {
      page.click(dialog->confirmButton());
      // The confirm ends the coroutine on a later turn of the event loop, so the result is read
      // only once the handle reports done.
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 3000));
      ASSERT_TRUE(shown->get().has_value());
      // With a single method no row exists to select, yet confirming still hands on that method.
      EXPECT_EQ(shown->get()->name, c.rows == 2 ? u"Terminal"_s : u"Card"_s);
    } else {
      // Back ends the dialog without a value, which is what the flow above treats as a dismissed
      // question.
      page.click(dialog->backButton());
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 3000));
      EXPECT_FALSE(shown->get().has_value());
    }
  }
}

// ---- the tip sheet ------------------------------------------------------------------------------

struct SheetRig {
  // The fake's answer is set before the sheet is mounted, and the last settle lets the load
  // finish, so a test starts with the content already shown. The page gets the same currency as
  // the sheet.
  explicit SheetRig(Currency currency = Currency::usd, double tips = 1000) : page(currency) {
    fake->closeBatchData = [this, tips] {
      // Read at each call, so a test can switch to failure after the rig's own sheet has loaded.
      if (fail) throw std::runtime_error("offline");
      return BaseResponse<CloseBatchData>{
          .data =
              CloseBatchData{.transactionTotalAmount = 25000,
                             .tipTotal = tips,
                             .employees = {staff("e1", "Minh", "Trần Văn"),
                                           staff("e2", "Hạnh", "Võ Thị"), staff("e3", "An", "Lê")}},
          .isSuccess = true};
    };
    page.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.root));
    // The sheet runs on the page's timers, which lets the fade test move its animation by exact
    // steps.
    sheet = page.mount(new CloseBatchBottomSheet(bloc, currency, page.timers));
    settle();
  }
  // One settle is not enough: events queued by the timers are delivered in between, and the second
  // settle takes care of what those events start in turn.
  void settle() {
    page.settle();
    QCoreApplication::processEvents();  // what the advanced timers queued
    page.settle();
  }
  // The texts in the fields, which the tests compare with stateTips() to see that the mask and the
  // bloc's state agree.
  QStringList shownTips() const {
    QStringList out;
    for (DistributeItem* item : sheet->items()) out << item->input()->text();
    return out;
  }
  // The amounts in the bloc's state, in hundredths: 333 is shown as 3.33 in dollars. An employee
  // without an amount counts as 0, so an unset share and a cleared one look alike here.
  std::vector<double> stateTips() const {
    std::vector<double> out;
    for (const ShiftEmployee& e : bloc->state().employees) out.push_back(e.tipAmount.value_or(0));
    return out;
  }

  bool fail = false;
  std::shared_ptr<shift_test::FakeShiftInteractor> fake =
      std::make_shared<shift_test::FakeShiftInteractor>();
  std::shared_ptr<CloseBatchBloc> bloc = std::make_shared<CloseBatchBloc>(nullptr, fake);
  // Declared after the fake and the bloc, so it is destroyed before them and the widgets go first.
  payment_test::WidgetRig page;
  CloseBatchBottomSheet* sheet = nullptr;
};

// Until the data comes: three rows of two bars, the checkbox row's two, three employee rows.
TEST(CloseBatchSheetTest, WhileTheDataLoadsThePlaceholdersStand) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    // Declared before the fake, the bloc and the page, so it outlives them all; the load is parked
    // on it to keep the sheet in its loading state.
    zelmora_test::CoroGate gate;
    auto fake = std::make_shared<shift_test::FakeShiftInteractor>();
    fake->holdCloseBatch = &gate;
    auto bloc = std::make_shared<CloseBatchBloc>(nullptr, fake);
    payment_test::WidgetRig page;
    page.root->resize(size);
    page.root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.root));
    auto* sheet = page.mount(new CloseBatchBottomSheet(bloc, Currency::usd));
    page.settle();
    // Proves that the load has reached the gate. Without it, "loading" could merely mean that the
    // request has not started yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.hasWaiters(); }, 2000));
    EXPECT_EQ(sheet->shown(), u"loading"_s);
    QWidget* loading = sheet->findChild<QWidget*>(u"loading"_s);
    ASSERT_TRUE(loading);
    const auto bars = loading->findChildren<basekit::Skeleton*>();
    // 6 + 2 + 6 = 14 bars.
    EXPECT_EQ(bars.size(), 3 * 2 + 2 + 3 * 2);
    // The bars carry no names, so the employee rows are recognised by having the largest height
    // hint of all the bars.
    int tallest = 0;
    for (const QWidget* bar : bars) tallest = std::max(tallest, bar->sizeHint().height());
    std::vector<const QWidget*> employees;
    for (const QWidget* bar : bars)
      if (bar->sizeHint().height() == tallest) employees.push_back(bar);
    ASSERT_EQ(employees.size(), 3u * 2) << "the employee rows, the tallest, two bars each";
    // The person and the share side by side, 2 : 5 as the rows will stand.
    const double ratio = double(employees[0]->width()) / employees[1]->width();
    EXPECT_NEAR(ratio, 2.0 / 5.0, 0.05);
    EXPECT_EQ(employees[0]->y(), employees[1]->y());
    page.screenshot(u"close_batch_loading_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    // The fake lets go of the gate before it opens, so a later load would not be held by it.
    fake->holdCloseBatch = nullptr;
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->shown() == u"content"_s; }, 2000));
  }
}

// Follows one sheet through its whole life: off, on with equal shares, a share typed and cleared,
// "Equally" again, off and on. After each step both the fields and the bloc's state are checked
// where they matter.
TEST(CloseBatchSheetTest, TheTotalsTheSwitchAndTheShares) {
  SheetRig rig;
  // Exactly one load for the sheet, however many rows it fills.
  EXPECT_EQ(rig.fake->events, std::vector<std::string>{"getCloseBatchData"});
  EXPECT_EQ(rig.sheet->shown(), u"content"_s);
  EXPECT_EQ(rig.sheet->rowTexts(),
            (QStringList{u"Total Credit (Included Tips) $250.00"_s, u"Credit Tips $10.00"_s,
                         u"Total tips distributing $0.00"_s}));
  EXPECT_FALSE(rig.sheet->equally()->isVisible()) << "only while distribution is on";
  EXPECT_FALSE(rig.sheet->tipDistribution()->value());

  rig.page.click(rig.sheet->tipDistribution());
  rig.settle();
  EXPECT_TRUE(rig.sheet->tipDistribution()->value());
  EXPECT_TRUE(rig.sheet->equally()->isVisible());
  EXPECT_EQ(rig.sheet->items().size(), 3u);
  EXPECT_EQ(rig.sheet->items()[0]->name(), u"Minh Trần Văn"_s);
  // 1000 does not divide by three: two shares are 333 and the last takes the rest, 334, so the sum
  // stays exactly 1000.
  EXPECT_EQ(rig.stateTips(), (std::vector<double>{333, 333, 334}));
  EXPECT_EQ(rig.shownTips(), (QStringList{u"3.33"_s, u"3.33"_s, u"3.34"_s}));
  EXPECT_EQ(rig.sheet->rowTexts()[2], u"Total tips distributing $10.00"_s);

  // Typing over what the others leave is capped: 10.00 - 3.33 - 3.34 = 3.33.
  QLineEdit* first = rig.sheet->items()[0]->input();
  first->setFocus();
  // Selects the old text so that the typed digits replace it and are not added to "3.33".
  first->selectAll();
  QTest::keyClicks(first, u"900"_s);
  rig.settle();
  EXPECT_EQ(first->text(), u"3.33"_s);
  // The state holds the capped 333 too, so the limit is not just a matter of display.
  EXPECT_EQ(rig.stateTips()[0], 333);
  // Clearing gives 0; "Equally" rewrites every field.
  first->selectAll();
  // The whole text is selected, so one Backspace empties the field.
  QTest::keyClick(first, Qt::Key_Backspace);
  rig.settle();
  EXPECT_EQ(rig.stateTips()[0], 0);
  rig.page.click(rig.sheet->equally());
  rig.settle();
  EXPECT_EQ(rig.shownTips(), (QStringList{u"3.33"_s, u"3.33"_s, u"3.34"_s}));

  // Off: the shares stay typed but are left out of what the button hands back.
  rig.page.click(rig.sheet->tipDistribution());
  rig.settle();
  // An absent list, not a list of zeros; this is the form in which the flow sends a close without
  // shares.
  EXPECT_FALSE(rig.bloc->getDistributionsData().tipDistributions.has_value());
  rig.page.click(rig.sheet->tipDistribution());
  rig.settle();
  const DistributionData data = rig.bloc->getDistributionsData();
  ASSERT_TRUE(data.tipDistributions);
  EXPECT_EQ(data.tipDistributions->size(), 3u);
}

// "Equally" and the rows come in over 200 ms each time the distribution turns on, the rows from a
// fifth of their height above; nothing moves while it turns off.
TEST(CloseBatchSheetTest, EquallyAndTheRowsFadeInEachTimeTheDistributionTurnsOn) {
  SheetRig rig;
  // Gives null when the widget has no effect or one of another kind, so the ASSERT below covers
  // both.
  const auto effectOf = [](QWidget* w) {
    return qobject_cast<FadeSlideEffect*>(w->graphicsEffect());
  };
  // The second round shows that the animation starts again from 0 after the sheet was switched
  // off, not only on first use.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    rig.page.click(rig.sheet->tipDistribution());
    // The holder's state arrives; no virtual time passes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.sheet->equally()->isVisible(); }, 3000));
    FadeSlideEffect* equally = effectOf(rig.sheet->equally());
    FadeSlideEffect* list = effectOf(rig.sheet->employeeList());
    ASSERT_TRUE(equally && list);
    EXPECT_EQ(equally->progress(), 0);
    EXPECT_EQ(list->progress(), 0);
    EXPECT_EQ(equally->offset(), 0) << "\"Equally\" only fades";
    EXPECT_NEAR(list->offset(), 0.2 * rig.sheet->employeeList()->sizeHint().height(), 1);
    // Half of the 200 ms, so both should stand near 0.5.
    rig.page.timers->advance(std::chrono::milliseconds(100));
    EXPECT_NEAR(equally->progress(), 0.5, 0.1);
    EXPECT_NEAR(list->progress(), 0.5, 0.1);
    // Completes the 200 ms. The checks below ask the widgets for their effect and leave the two
    // pointers alone, because Qt deletes an effect when it is taken off.
    rig.page.timers->advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(rig.sheet->equally()->graphicsEffect()) << "done by 200 ms, the effect taken off";
    EXPECT_FALSE(rig.sheet->employeeList()->graphicsEffect());
    rig.page.click(rig.sheet->tipDistribution());
    // No virtual time is advanced here, so the button can only vanish if the hiding does not wait
    // for an animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.sheet->equally()->isVisible(); }, 3000));
    EXPECT_FALSE(rig.sheet->equally()->graphicsEffect());
  }
}

TEST(CloseBatchSheetTest, DongMaskFailureZerosKeyboardAndPictures) {
  {
    // 900000 split three ways is 300000 each, shown as 3.000: the amount is still kept in
    // hundredths and the last two digits are dropped.
    SheetRig rig(Currency::vnd, 900000);
    rig.page.click(rig.sheet->tipDistribution());
    rig.settle();
    ASSERT_EQ(rig.sheet->items().size(), 3u);
    EXPECT_EQ(rig.shownTips(), (QStringList{u"3.000"_s, u"3.000"_s, u"3.000"_s}))
        << "dong: no decimals, \".\" groups";
  }
  {
    SheetRig rig;
    // The rig's own sheet has already loaded, so the failure needs a second bloc and sheet over
    // the same fake.
    rig.fail = true;
    auto bloc = std::make_shared<CloseBatchBloc>(nullptr, rig.fake);
    auto* failed = rig.page.mount(new CloseBatchBottomSheet(bloc, Currency::usd));
    rig.settle();
    // A failed load must not leave the placeholders standing: the sheet goes on to its content
    // with every total at zero.
    EXPECT_EQ(failed->shown(), u"content"_s);
    EXPECT_EQ(failed->rowTexts(),
              (QStringList{u"Total Credit (Included Tips) $0.00"_s, u"Credit Tips $0.00"_s,
                           u"Total tips distributing $0.00"_s}));
  }
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SheetRig rig;
    rig.page.root->resize(size);
    rig.page.click(rig.sheet->tipDistribution());
    rig.settle();
    // Tab from the switch through the rows' fields to the button; Space toggles the switch.
    const QStringList walk = payment_test::WidgetRig::tabWalk(rig.sheet->tipDistribution(), 5);
    EXPECT_EQ(walk, (QStringList{u"tipDistributionCheck"_s, u"equally"_s, u"distributeTip"_s,
                                 u"distributeTip"_s, u"distributeTip"_s, u"closeAllBatches"_s}))
        << qPrintable(walk.join(u", "_s));
    EXPECT_EQ(payment_test::lowContrastTexts(rig.page.root), QStringList());
    rig.page.screenshot(u"close_batch_sheet_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    // The tab walk moved the focus away, so it is put back before the key press. The switch is on
    // at this point, so Space has to turn it off.
    rig.sheet->tipDistribution()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rig.sheet->tipDistribution(), Qt::Key_Space);
    rig.settle();
    EXPECT_FALSE(rig.sheet->tipDistribution()->value());
  }
}

}  // namespace
}  // namespace zelmora
