// The payment terminal holder (its settling of the stored choice, overlapping loads, failures,
// the root's session hooks) and its selection view in the Hardware pane.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>

#include "app/common/di/service_locator.h"
#include "app/common/utils/logger.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/app/session_adapters.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/payment_terminal_selection_view.h"
#include "app/presentation/features/settings/widgets/setting_panes.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/app/named_pages.h"
#include "tests/app/presentation/common/payment/terminal_fakes.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora::terminal_test {
namespace {

using zelmora_test::CoroGate;

// A logger of its own whose console the test reads.
struct CapturedLog {
  // The console callback captures this object, so a CapturedLog must not be copied or moved. Log
  // files go to the temporary folder, which is removed with the object.
  CapturedLog() {
    Logger::Options options;
    options.console = [this](const QByteArray& bytes) { blocks << QString::fromUtf8(bytes); };
    options.file.supportDir = dir.path();
    log = std::make_unique<Logger>(options);
  }
  // Counts the blocks that contain the text, not its occurrences: a block holding it twice still
  // counts as one.
  int count(const QString& text) const { return blocks.filter(text).size(); }
  // The logger is declared last and so goes first, while the folder it writes to and the list its
  // callback appends to still exist.
  QTemporaryDir dir;
  QStringList blocks;
  std::unique_ptr<Logger> log;
};

const QString kLoadFailed = u"loading the payment terminals failed"_s;

class PaymentTerminalTest : public testing::Test {
 protected:
  // Runs before any member is destroyed, so the view inside the window goes while the holder, the
  // fake and the logger are still there. Deleting a null window does nothing.
  ~PaymentTerminalTest() override { delete window; }

  // Binds the holder to the fake of this moment. A test may change the fields of that fake later,
  // but a new fake takes effect only through another make().
  std::shared_ptr<PaymentTerminalCubit> make() {
    cubit = std::make_shared<PaymentTerminalCubit>(fake, captured.log.get());
    return cubit;
  }

  // The view alone in an active window, after its first frame (which starts a load).
  PaymentTerminalSelectionControlView* openView() {
    // Keeps a holder the test has already made, so its state and its fake carry over into the
    // view.
    if (!cubit) make();
    // Also destroys the previous view, which lives in the old window; `view` is set again below
    // before anyone reads it.
    delete window;
    window = new QWidget;
    window->resize(600, 700);
    auto* column = new QVBoxLayout(window);
    view = zelmora_test::mountOnActiveWindow(column, window,
                                             new PaymentTerminalSelectionControlView(cubit));
    // Lets the first frame and the load it starts run. With no gate in the fake, the answer is in
    // place when this returns, and tests check the rows without waiting.
    QApplication::processEvents();
    return view;
  }

  std::vector<QString> serials() const {
    std::vector<QString> out;
    // A terminal without a serial number appears as "-", so it keeps its place in the compared
    // list.
    for (const auto& t : *cubit->state().list) out.push_back(t.serialNumber.value_or(u"-"_s));
    return out;
  }
  // at() throws on an index past the end, so a missing row ends the test with an exception instead
  // of undefined behaviour.
  PayTerminalDeviceWidget* row(int i) const { return view->rows().at(i); }
  // Clicks and then moves the throttle clock on, so several taps in a row each count as a separate
  // action.
  void tapRadio(int i) {
    QTest::mouseClick(row(i)->radio(), Qt::LeftButton);
    throttle.clock->advance(400ms);
  }
  ButtonContainer* saveButton() const {
    return view->findChild<ButtonContainer*>(u"terminalSave"_s);
  }
  // Asks whether the button is hidden within the view, independent of the window. The button must
  // exist, as the pointer is used unchecked.
  bool saveShown() const { return saveButton()->isVisibleTo(view); }
  bool noticeShown() const {
    return view->findChild<ThemedLabel*>(u"terminalChoose"_s)->isVisibleTo(view);
  }
  bool emptyShown() const {
    // The list and the empty message are pages of one stack, so the name of the current page tells
    // which of them is up.
    auto* body = view->findChild<QStackedWidget*>(u"terminalBody"_s);
    return body->currentWidget()->objectName() == u"terminalEmpty"_s;
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  // Declared before the holder, which gets a bare pointer to this logger: the logger is therefore
  // destroyed after the fixture has let go of the holder.
  CapturedLog captured;
  std::shared_ptr<FakeTerminalInteractor> fake = std::make_shared<FakeTerminalInteractor>();
  std::shared_ptr<PaymentTerminalCubit> cubit;
  QWidget* window = nullptr;
  PaymentTerminalSelectionControlView* view = nullptr;
};

// ---- settling the choice

TEST_F(PaymentTerminalTest, OneLoadSettlesTheStoredChoiceAgainstTheServerList) {
  const auto A = terminal("A"), B = terminal("B"), none = unnumbered();
  // The rules the rows pin down: a stored serial stays if it is listed, otherwise it is dropped,
  // and a sole numbered terminal is then taken. With "C" stored and only A listed, the result is A
  // without a notice; with A and B listed, it is no choice and the notice. A numbered terminal
  // beside an unnumbered one is not taken either, since two are listed.
  const struct {
    const char* label;
    // Null means nothing was stored, while "" means an empty serial was; the last row needs the
    // difference.
    std::optional<const char*> stored;
    TerminalList list;
    std::optional<QString> after;  // the preference and the chosen id: they agree
    bool notice;
    bool empty;
  } cases[] = {
      {"stored and listed, not first", "B", {A, B}, u"B"_s, false, false},
      {"stored and gone, several left", "C", {A, B}, std::nullopt, true, false},
      {"nothing stored, a single terminal", std::nullopt, {A}, u"A"_s, false, false},
      {"stored and gone, a single terminal", "C", {A}, u"A"_s, false, false},
      {"stored, the shop has none", "A", {}, std::nullopt, false, true},
      {"a single terminal without serial", std::nullopt, {none}, std::nullopt, false, false},
      {"one numbered and one without", std::nullopt, {A, none}, std::nullopt, true, false},
      {"an empty serial stored", "", {A, B}, std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh fake for each case, so the load count and the list of writes start from nothing.
    fake = std::make_shared<FakeTerminalInteractor>();
    if (c.stored) fake->stored = QString::fromUtf8(*c.stored);
    fake->answer = [list = c.list](int) { return listed(list); };
    make();
    openView();
    ASSERT_EQ(fake->loads, 1) << "the view loads after its first frame";
    EXPECT_EQ(fake->stored, c.after);
    EXPECT_EQ(cubit->state().selectedTerminalId, c.after);
    EXPECT_EQ(view->choice(), c.after) << "an automatic choice shows at once";
    EXPECT_EQ(cubit->state().list->size(), c.list.size());
    EXPECT_EQ(noticeShown(), c.notice);
    EXPECT_EQ(emptyShown(), c.empty);
    EXPECT_FALSE(saveShown());
    for (std::size_t i = 0; i < view->rows().size(); ++i) {
      const bool numbered = c.list[i].serialNumber.has_value();
      EXPECT_EQ(row(int(i))->radio()->isInactive(), !numbered) << i;
      // The test of c.after comes first because an unnumbered terminal has no serial: comparing
      // two empty optionals gives true, and the row would be expected to be checked.
      EXPECT_EQ(row(int(i))->isChecked(), c.after && c.list[i].serialNumber == c.after) << i;
    }
    // contains() compares whole entries, so "save A" does not match; only a save with an empty
    // serial would.
    EXPECT_FALSE(fake->writes.contains(u"save "_s)) << "an empty serial is never stored";
  }
}

TEST_F(PaymentTerminalTest, TheStoredSerialIsEmittedBeforeTheAnswer) {
  fake->stored = u"B"_s;
  // Holds the answer back, which makes the state between the start of the load and its answer
  // visible to the checks.
  CoroGate gate;
  fake->gates = {&gate};
  fake->answer = [](int) { return listed({terminal("A"), terminal("B")}); };
  make();
  // The running load is kept in a variable so that it lives until the gate opens. The gate is
  // declared earlier and so outlives it.
  auto load = zelmora_test::start(cubit->getPaymentTerminals());
  EXPECT_EQ(cubit->state().selectedTerminalId, u"B"_s);
  EXPECT_TRUE(cubit->state().list->empty());
  gate.open();
  EXPECT_EQ(serials(), (std::vector<QString>{u"A"_s, u"B"_s}));
  EXPECT_EQ(cubit->state().selectedTerminalId, u"B"_s);
  // B was stored and is listed, so settling it needs neither a save nor a removal.
  EXPECT_TRUE(fake->writes.isEmpty());
}

// ---- overlapping loads and logout

TEST_F(PaymentTerminalTest, AnAnswerOvertakenByANewerLoadOrAClearIsDropped) {
  CoroGate older, newer;
  fake->gates = {&older, &newer};
  // The number passed in is that of the load, from 0, so the older load gets one terminal and the
  // newer one two.
  fake->answer = [](int n) {
    return n == 0 ? listed({terminal("OLD")}) : listed({terminal("N1"), terminal("N2")});
  };
  make();
  auto first = zelmora_test::start(cubit->getPaymentTerminals());
  auto second = zelmora_test::start(cubit->getPaymentTerminals());
  // Opened in reverse order: the newer answer lands first and the older one arrives when it is
  // already out of date.
  newer.open();
  older.open();
  EXPECT_EQ(serials(), (std::vector<QString>{u"N1"_s, u"N2"_s}));
  // OLD is a single numbered terminal, the case that is chosen and saved automatically. Had its
  // answer been used, the preference would now hold it.
  EXPECT_EQ(fake->stored, std::nullopt) << "the older single terminal was not taken";

  // Signed out while the previous shop's single terminal is on its way.
  CoroGate late;
  // The entries line up with the load numbers. Two loads have been made, so the two nulls fill
  // their places and the third load waits at `late`.
  fake->gates = {nullptr, nullptr, &late};
  fake->answer = [](int) { return listed({terminal("PREV")}); };
  auto third = zelmora_test::start(cubit->getPaymentTerminals());
  cubit->clear();
  late.open();
  EXPECT_TRUE(cubit->state().list->empty());
  EXPECT_EQ(cubit->state().selectedTerminalId, std::nullopt);
  // Covers the whole test: neither the dropped answers, nor the list of two, nor clear() wrote to
  // the preference.
  EXPECT_TRUE(fake->writes.isEmpty());
}

TEST_F(PaymentTerminalTest, AFailedLoadKeepsTheListAndTheChoiceAndLogsOnce) {
  fake->answer = [](int) { return listed({terminal("A"), terminal("B")}); };
  make();
  zelmora_test::runTask(cubit->getPaymentTerminals());
  // With two terminals nothing is chosen automatically, so B is chosen here. This makes the one
  // write that the check after the loop expects.
  cubit->selectedPaymentTerminal(u"B"_s);
  // A copy, so the state after each failure is compared with the list and choice from before it.
  const PaymentTerminalState before = cubit->state();
  // Two ways to fail: the call throws, or it returns an answer marked as unsuccessful. Both have
  // to end the same way for the holder.
  const struct {
    const char* label;
    std::function<TerminalAnswer(int)> answer;
  } failures[] = {
      {"transport", [](int) -> TerminalAnswer { throw std::runtime_error("connection refused"); }},
      {"refused envelope", [](int) { return TerminalAnswer{.isSuccess = false}; }},
  };
  int expected = 0;
  for (const auto& f : failures) {
    SCOPED_TRACE(f.label);
    fake->answer = f.answer;
    zelmora_test::runTask(cubit->getPaymentTerminals());
    EXPECT_EQ(cubit->state(), before);
    EXPECT_EQ(fake->stored, u"B"_s);
    // The expected count grows by one in each round, so it is 1 after the first failure and 2
    // after the second; a failure logged twice or not at all breaks it.
    EXPECT_EQ(captured.count(kLoadFailed), ++expected);
  }
  EXPECT_EQ(fake->writes, (QStringList{u"save B"_s}));
  // An answer without data is an empty list: the choice goes with it.
  fake->answer = [](int) { return TerminalAnswer{.isSuccess = true}; };
  zelmora_test::runTask(cubit->getPaymentTerminals());
  EXPECT_TRUE(cubit->state().list->empty());
  EXPECT_EQ(fake->stored, std::nullopt);
  // An answer without data is a success, so the count stays at 2, although the stored choice was
  // removed.
  EXPECT_EQ(captured.count(kLoadFailed), expected);
}

// ---- the root's hooks

TEST_F(PaymentTerminalTest, ALoginLoadsOnceAndLogoutEmptiesTheHolderAndKeepsTheChoice) {
  fake->answer = [](int) { return listed({terminal("SIM-0001")}); };
  make();
  ServiceLocator locator;
  // The hooks are made from this locator a few lines down, so the holder is registered first.
  locator.registerSingleton<PaymentTerminalCubit>(cubit);
  zelmora::RouteTable table = zelmora_test::namedPages();
  AppRootDeps deps;
  deps.routes = &table;
  deps.initialRoute = RouteName::home;
  deps.session = sessionReactionsFrom(locator);
  // Declared after the locator and the route table, so it is destroyed before them and its pointer
  // to the table stays valid.
  AppRoot root(std::move(deps));
  root.resize(400, 300);

  Shop shop;
  shop.shopId = u"s1"_s;
  zelmora_test::runTask(root.onLoggedIn(shop));
  // The list is waited for even though onLoggedIn has finished, so the test does not rely on the
  // load being part of that task.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cubit->state().list->empty(); }, 2000));
  EXPECT_EQ(fake->loads, 1);
  EXPECT_EQ(cubit->state().selectedTerminalId, u"SIM-0001"_s);
  EXPECT_EQ(fake->stored, u"SIM-0001"_s);

  root.onLogout();
  // Logout puts the holder back to its default state, while the stored serial stays, ready to be
  // matched against the list at the next load.
  EXPECT_EQ(cubit->state(), PaymentTerminalState{});
  EXPECT_EQ(fake->stored, u"SIM-0001"_s);
  // The only write is the automatic save at login; logout adds neither a save nor a removal.
  EXPECT_EQ(fake->writes, (QStringList{u"save SIM-0001"_s}));
  EXPECT_EQ(fake->loads, 1);
}

// ---- the view

TEST_F(PaymentTerminalTest, SaveChangeShowsOnlyForAnotherTerminalAndSavesInPlace) {
  fake->stored = u"A"_s;
  fake->answer = [](int) { return listed({terminal("A", "Front"), terminal("B", "Patio")}); };
  openView();
  ASSERT_EQ(view->rows().size(), 2u);
  EXPECT_EQ(view->findChild<ThemedLabel*>(u"heading"_s)->text(), u"Payment terminal"_s);
  ASSERT_TRUE(row(0)->isChecked());

  // Picking the terminal that is already stored leaves nothing to change, so the Save button must
  // stay hidden.
  tapRadio(0);  // the chosen one again
  EXPECT_FALSE(saveShown());
  tapRadio(1);
  EXPECT_TRUE(row(1)->isChecked());
  EXPECT_FALSE(row(0)->isChecked());
  EXPECT_TRUE(saveShown());
  EXPECT_EQ(fake->stored, u"A"_s) << "picking is not saving";

  QTest::mouseClick(saveButton(), Qt::LeftButton);
  throttle.clock->advance(400ms);
  EXPECT_EQ(fake->stored, u"B"_s);
  EXPECT_EQ(cubit->state().selectedTerminalId, u"B"_s);
  EXPECT_FALSE(saveShown());
  EXPECT_TRUE(view->isVisible()) << "the view stays";
  // Saving in place gives no message: the hidden button and the checked row are all that tells of
  // it.
  EXPECT_TRUE(ToastHost::of(view)->toasts().empty());
}

TEST_F(PaymentTerminalTest, WorksByKeyboardAndMeetsContrast) {
  fake->answer = [](int) {
    return listed({terminal("A", "Front"), unnumbered(), terminal("C", "Bar")});
  };
  openView();
  ASSERT_EQ(view->rows().size(), 3u);
  ASSERT_TRUE(noticeShown());
  // The starting focus is set directly; from here on the keys go to whichever widget has the
  // focus, so the test follows the real tab order.
  row(0)->radio()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(row(0)->radio()->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), row(2)->radio()) << "the disabled radio is skipped";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  throttle.clock->advance(400ms);
  EXPECT_EQ(view->choice(), u"C"_s);
  ASSERT_TRUE(saveShown());
  // From the last radio the next stop is the Save button, which came into the tab order only when
  // the pick made it visible.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), saveButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  throttle.clock->advance(400ms);
  EXPECT_EQ(fake->stored, u"C"_s);
  EXPECT_FALSE(noticeShown()) << "a terminal is chosen now";

  // A name or serial from the server is shown as it is, never as markup.
  EXPECT_EQ(row(1)->findChild<ThemedLabel*>(u"terminalSerial"_s)->text(), u"SN: "_s);
  EXPECT_EQ(row(1)->findChild<ThemedLabel*>(u"terminalNoSerial"_s)->text(),
            u"No serial number: cannot be chosen"_s);
  // Each label is paired with the colour it is drawn on, because its palette supplies the text
  // colour alone: the heading and the notice lie on the surface, the row texts on the row's fill.
  const struct {
    ThemedLabel* label;
    QRgb background;
  } texts[] = {
      {view->findChild<ThemedLabel*>(u"heading"_s), AppColors::surface},
      {view->findChild<ThemedLabel*>(u"terminalChoose"_s), AppColors::surface},
      {row(0)->findChild<ThemedLabel*>(u"terminalName"_s), AppColors::fieldFill},
      {row(0)->findChild<ThemedLabel*>(u"terminalSerial"_s), AppColors::fieldFill},
      {row(1)->findChild<ThemedLabel*>(u"terminalNoSerial"_s), AppColors::fieldFill},
  };
  for (const auto& text : texts) {
    // findChild returns null for a wrong name or type, so this stops the test before the label is
    // used. The notice is hidden by now, but its palette can still be read.
    ASSERT_NE(text.label, nullptr);
    EXPECT_GE(
        contrastRatio(text.label->palette().color(QPalette::WindowText).rgb(), text.background),
        4.5)
        << text.label->objectName().toStdString();
  }
}

TEST_F(PaymentTerminalTest, MarkupInANameStaysText) {
  fake->answer = [](int) { return listed({terminal("<b>S1</b>", "<i>Front</i> & <a href=x>")}); };
  openView();
  // The full text is compared because an elided label may display a shortened one in a narrow row.
  auto* name = row(0)->findChild<ElidedLabel*>(u"terminalName"_s);
  EXPECT_EQ(name->fullText(), u"<i>Front</i> & <a href=x>"_s);
  // Plain text is asked for explicitly: Qt's automatic format would detect the tags and render
  // them.
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  EXPECT_EQ(row(0)->findChild<ThemedLabel*>(u"terminalSerial"_s)->text(), u"SN: <b>S1</b>"_s);
}

TEST_F(PaymentTerminalTest, ScreenshotOfThreeTerminalsInTheHardwarePane) {
  fake->answer = [](int) {
    return listed({terminal("SIM-0001", "Front counter reader"), terminal("SIM-0002", "Patio"),
                   unnumbered("Reader being set up")});
  };
  make();
  zelmora_test::TempDataManager store;
  PrinterDeviceBlocDeps printerDeps;
  printerDeps.data = store.data;
  auto printers = std::make_shared<PrinterDeviceBloc>(std::move(printerDeps));
  // Opens the terminal page by its index, without the settings screen around it. The load starts
  // from the view in the pane, as no test code calls it.
  HardwareContentControlWidget pane(HardwarePaneDeps{.printers = printers, .terminals = cubit}, 2);
  pane.resize(1280, 800);
  pane.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cubit->state().list->size() == 3; }, 2000));
  // The holder already has the list; this lets the view build and lay out its rows before they are
  // counted and drawn.
  QApplication::processEvents();
  auto* shown = qobject_cast<PaymentTerminalSelectionControlView*>(pane.shownPage());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->rows().size(), 3u);
  const QString folder = zelmora_test::binPath(u"screenshots");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QImage image = pane.grab().toImage();
  // An image is measured in device pixels, so this equals the pane's size only at a pixel ratio of
  // 1; at 2 it would be 2560 by 1600.
  EXPECT_EQ(image.size(), QSize(1280, 800));
  EXPECT_TRUE(zelmora_test::writePng(image, folder + u"/payment_terminal_selection.png"_s));
  // A small and a large window, for review: every row stays in view.
  for (const QSize size : {QSize(960, 640), QSize(1920, 1080)}) {
    pane.resize(size);
    QApplication::processEvents();
    // The visible region is empty when a row is hidden or clipped away entirely. A row that is
    // partly cut off still passes.
    for (const auto* row : shown->rows()) EXPECT_FALSE(row->visibleRegion().isEmpty());
    // The size goes into the file name, as in payment_terminal_selection_960x640.png, so the
    // pictures do not overwrite each other. arg() applies to the name alone, so a percent sign in
    // the folder path is left as it is.
    EXPECT_TRUE(zelmora_test::writePng(
        pane.grab(),
        folder + u"/payment_terminal_selection_%1x%2.png"_s.arg(size.width()).arg(size.height())));
  }
}

}  // namespace
}  // namespace zelmora::terminal_test
