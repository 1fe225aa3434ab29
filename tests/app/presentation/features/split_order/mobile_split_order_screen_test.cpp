// The phone's split order screen over the real split holder, a fake server and virtual time, at
// both phone sizes: the panels in one column without seat lines, the highlight and tap-to-move,
// the first panel's rule, the trash rule, "Save change" and its stacked confirmation, success over
// a popup left open and failure, the keyboard, contrast and pictures.

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "app/presentation/features/split_order/screens/mobile_split_order_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/split_order/split_order_fixtures.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::mobile_split_order_screen_test {
namespace {

using split_order_fixtures::seated;
using split_order_fixtures::seatless;
using split_order_fixtures::splitFixture;
using split_order_fixtures::SplitServer;

// Bases are constructed before the members of the derived class and destroyed after them. With the
// scope listed as the first base, the compact layout is already in force when the fixture's rig is
// built and lasts until the rig is gone.
struct CompactBeforeTheRig {
  zelmora_test::ScopedCompactLayout compact;
};

class MobileSplitOrderScreenTest : public CompactBeforeTheRig,
                                   public testing::TestWithParam<QSize> {
 protected:
  // The members are already built here. The window takes its size before it is shown, so the first
  // layout is done at the phone size, and toasts run on the rig's timers so that a test's time
  // governs them.
  MobileSplitOrderScreenTest() {
    zelmora_test::useWindowSize(rig.root, GetParam());
    rig.root->show();
    ToastHost::setScheduler(rig.timers);
  }
  // The body runs while the members still live. The gate opens first so that a held server call
  // can finish, the testers go before the models they watch, and the toast scheduler is reset
  // because it is static and would otherwise keep pointing at this rig's timers.
  ~MobileSplitOrderScreenTest() override {
    if (gate) gate->open();
    testers.clear();
    ToastHost::setScheduler(nullptr);
    cubit->close();
  }

  // Opens "/splitOrder" over the rig's page and waits for the panels.
  MobileSplitOrderScreen* open(Order order) {
    SplitOrderScreenDeps deps;
    // The screen gets the fixture's own holder, so a test can read from the cubit the same state
    // the panels show.
    deps.split = cubit;
    deps.currency = [] { return std::optional(Currency::usd); };
    deps.timers = rig.timers;
    // The push is started, not awaited: its outcome completes only when the route is popped, so
    // tests read result->done as "the screen has closed". The builder captures the order and deps
    // by copy, which keeps them valid after this method returns.
    result = zelmora_test::start(rig.root->push<bool>(std::make_unique<Route>(
        RouteSettings{RouteName::splitOrder, SplitOrderArgs{order}},
        [this, order, deps] { return screen = new MobileSplitOrderScreen(order, deps); })));
    // The route's builder sets the screen pointer, so the wait must check for null before it asks
    // for visibility.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen && screen->isVisible(); }, 2000));
    rig.root->activateWindow();
    // Keyboard focus needs an active window, and the focus checks in the tests would fail without
    // this wait.
    EXPECT_TRUE(QTest::qWaitForWindowActive(rig.root));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cubit->state().splitOrders.empty(); }, 2000));
    settle();
    return screen;
  }
  // Besides waiting for the window, this puts a model tester on each panel model that has none
  // yet. A panel added during a test is therefore watched only from the next call of this method;
  // rig.settle() alone attaches nothing.
  void settle() {
    zelmora_test::waitUntilWindowSettled(rig.root);
    rig.settle();
    for (auto* p : screen->list()->panels()) {
      bool seen = false;
      for (const auto& t : testers) seen = seen || t->model() == p->model();
      if (!seen)
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            p->model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
  }

  // The panel is looked up anew on each call, so the index follows the list after an add or a
  // delete. A wrong index throws from at() and fails the test instead of reading past the end.
  SplitOrderItemMobileWidget* panel(std::size_t i) const { return screen->list()->panels().at(i); }
  // The rows come back as a copy. A vector taken before a tap doesn't show what the tap changed,
  // so call this again after each step.
  std::vector<SplitUnitRow> rowsOf(std::size_t i) const { return *panel(i)->model()->rows(); }
  std::vector<QString> namesIn(std::size_t i) const {
    std::vector<QString> names;
    for (const auto& row : rowsOf(i)) names.push_back(row.name);
    return names;
  }
  // A tap on a unit card, scrolled into view first as a finger would.
  void tapUnit(std::size_t p, std::size_t row) {
    // The row index is turned into the unit's id first, and its rectangle is asked for only after
    // the scroll and the event pass, so that the click lands where the card now lies.
    const QString id = rowsOf(p).at(row).splitId;
    screen->scroller()->ensureWidgetVisible(panel(p));
    QCoreApplication::processEvents();
    QTest::mouseClick(panel(p)->list()->viewport(), Qt::LeftButton, {},
                      panel(p)->unitRect(id).center());
    QCoreApplication::processEvents();
  }
  void tapHighlight(std::size_t p) {
    // ASSERT leaves only this helper, not the test that called it. When the highlight is hidden,
    // the test goes on without the move and fails at its next check.
    ASSERT_TRUE(panel(p)->highlight()->isVisible());
    screen->scroller()->ensureWidgetVisible(panel(p));
    QCoreApplication::processEvents();
    QTest::mouseClick(panel(p)->highlight(), Qt::LeftButton, {},
                      panel(p)->highlight()->rect().center());
    QCoreApplication::processEvents();
  }
  std::vector<bool> highlighted() const {
    std::vector<bool> out;
    for (auto* p : screen->list()->panels()) out.push_back(p->highlight()->isVisible());
    return out;
  }
  // The list scrolled to its end, once the panels' new heights are laid out.
  void showTheAddRow() {
    QScrollBar* bar = screen->scroller()->verticalScrollBar();
    // The scroll bar's maximum is right only after the layout has run, and one layout pass can
    // bring on another. Each pass delivers the pending layout requests and then goes to the
    // maximum of that moment.
    for (int pass = 0; pass < 3; ++pass) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
      bar->setValue(bar->maximum());
    }
  }
  bool saveOn() const { return !screen->saveButton()->options().disabled; }
  // Hidden dialogs can still be among the children, so only a visible one counts. The null answer
  // lets the same method serve in waits for opening and for closing.
  QWidget* dialog() const {
    for (auto* d : rig.root->findChildren<QWidget*>(u"splitOrderDialog"_s))
      if (d->isVisible()) return d;
    return nullptr;
  }
  QWidget* openDialog() {
    rig.click(screen->saveButton());
    // ASSERT can't be used in a method that returns a value. A dialog that never comes gives null
    // here, so callers assert on the result before they go on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog() != nullptr; }, 2000));
    zelmora_test::waitUntilWindowSettled(rig.root);
    rig.settle();
    return dialog();
  }
  // Call this only with a dialog open: the result of dialog() is used without a null check.
  ButtonContainer* dialogButton(const char* name) const {
    return dialog()->findChild<ButtonContainer*>(QString::fromUtf8(name));
  }
  std::vector<QString> toasts() const { return payment_test::toastTextsOf(rig.root); }

  // Members are destroyed in reverse order, so the rig, declared first, outlives the others. The
  // server must stay above the cubit, which is built from it.
  payment_test::WidgetRig rig;
  std::shared_ptr<SplitServer> server = std::make_shared<SplitServer>();
  std::shared_ptr<SplitOrderCubit> cubit = std::make_shared<SplitOrderCubit>(server);
  MobileSplitOrderScreen* screen = nullptr;
  // Null until open() runs. The inner optional is the route's own result: true after a save, empty
  // when the user goes back.
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> result;
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
  // Set only by the test that holds a save. The server keeps a raw pointer to it, which is why the
  // destructor opens it before it is destroyed.
  std::unique_ptr<zelmora_test::CoroGate> gate;
};

TEST_P(MobileSplitOrderScreenTest, PanelsStackByTheSeatsWithTheNameAndPriceAndNoSeatLine) {
  open(seated());
  ASSERT_EQ(screen->list()->panels().size(), 3u);
  EXPECT_EQ(screen->count()->text(), u"Total split orders: 3"_s);
  EXPECT_EQ(panel(0)->title()->text(), u"Split order 1"_s);
  // A row stands for one unit, not for one order line, so two coffees give two rows of the same
  // name.
  EXPECT_EQ(namesIn(0), (std::vector<QString>{u"Black coffee"_s, u"Black coffee"_s}));
  EXPECT_EQ(namesIn(1), (std::vector<QString>{u"Milk tea"_s, u"Milk tea"_s}));
  for (std::size_t p = 0; p < 3; ++p)
    for (const auto& row : rowsOf(p)) EXPECT_EQ(row.seat, QString()) << "no seat on the phone";
  EXPECT_EQ(rowsOf(1)[0].price, u"$2.50"_s);
  // One column: each panel below the last, as wide as the next; the add row after them.
  for (std::size_t p = 1; p < 3; ++p) {
    // QRect::bottom() is top + height - 1. A panel at y 0 and 100 high has its bottom at 99, so
    // the next may start at 100: touching passes, overlapping fails.
    EXPECT_GT(panel(p)->y(), panel(p - 1)->geometry().bottom());
    EXPECT_EQ(panel(p)->width(), panel(0)->width());
  }
  EXPECT_GT(screen->list()->addControl()->y(), panel(2)->geometry().bottom());
  // The units take their own height: the screen scrolls, never a panel.
  for (std::size_t p = 0; p < 3; ++p) {
    QListView* units = panel(p)->list();
    // The scaled row height is turned into pixels first and then multiplied by the number of rows,
    // so two units must give exactly twice the height of one.
    EXPECT_EQ(units->viewport()->height(),
              static_cast<int>(rowsOf(p).size()) *
                  Scale::px(Scale::w(SplitProductItemDelegate::kPhoneRowHeight)));
    EXPECT_EQ(units->verticalScrollBar()->maximum(), 0);
  }
  EXPECT_TRUE(saveOn()) << "units already lie outside the first panel";
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return QApplication::focusWidget() == panel(0)->list(); }, 2000))
      << "the first panel's units take the first focus";
  // Three panels reach below the fold of the small phone: the picture shows the list's end.
  showTheAddRow();
  zelmora_test::edgeShot(rig.root, u"phone_split_order"_s);
}

// Where the selection lies decides which panels take a tap.
TEST_P(MobileSplitOrderScreenTest, AHighlightShowsOnlyWhereASelectionCanGo) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::size_t>> taps;  // (panel, unit)
    std::vector<bool> highlighted;
  };
  // Each case expects one flag per panel. A selection in panel 2 lights panels 1 and 3 but not its
  // own, however many units it holds, and tapping the same tea twice empties the selection and
  // puts out every highlight.
  const Case cases[] = {
      {"nothing selected", {}, {false, false, false}},
      {"one tea in panel 2", {{1, 0}}, {true, false, true}},
      {"both teas in panel 2", {{1, 0}, {1, 1}}, {true, false, true}},
      {"a coffee in panel 1", {{0, 0}}, {false, true, true}},
      {"selected, then unselected", {{1, 0}, {1, 0}}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh holder and screen. The pointer is cleared so that the wait in open()
    // can't be met by the previous screen, and the old testers go before new models are watched.
    cubit->close();
    cubit = std::make_shared<SplitOrderCubit>(server);
    screen = nullptr;
    testers.clear();
    open(seated());
    for (const auto& [p, unit] : c.taps) tapUnit(p, unit);
    EXPECT_EQ(highlighted(), c.highlighted);
    for (auto* p : screen->list()->panels())
      if (p->highlight()->isVisible()) {
        EXPECT_FALSE(p->highlight()->isStrong());
        EXPECT_DOUBLE_EQ(p->highlight()->tintAlpha(), 0.02);
      }
    // The screen is popped and its result awaited, so the next case opens over the rig's page and
    // not over this screen.
    Navigator::popOf(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  }
}

TEST_P(MobileSplitOrderScreenTest, ATapOnAHighlightMovesTheSelectionToTheEndOfThatPanel) {
  open(seated());
  tapUnit(1, 0);
  tapUnit(1, 1);
  EXPECT_TRUE(rowsOf(1)[0].selected && rowsOf(1)[1].selected);
  // A tap on a unit of a highlighted panel moves; it does not select there.
  tapHighlight(2);
  // The moved teas come after the bread that was already there, in the order they had in panel 2.
  EXPECT_EQ(namesIn(2), (std::vector<QString>{u"Egg bread"_s, u"Milk tea"_s, u"Milk tea"_s}));
  EXPECT_TRUE(namesIn(1).empty());
  // A panel that loses its last unit stays in the list and shows its empty text instead of
  // disappearing.
  EXPECT_TRUE(panel(1)->emptyText()->isVisible());
  EXPECT_EQ(panel(1)->emptyText()->text(), u"Order is empty"_s);
  EXPECT_FALSE(cubit->state().selectedOrderItems);
  EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, false}));
  showTheAddRow();
  zelmora_test::edgeShot(rig.root, u"phone_split_order_moved"_s);
}

TEST_P(MobileSplitOrderScreenTest, TheFirstPanelKeepsOneUnitThatIsGreyAndDeafToTaps) {
  open(seatless());
  // The first panel opens with three units. Selecting two leaves one that may not go, and that one
  // turns grey; the other two stay enabled so they can be unselected.
  tapUnit(0, 0);
  tapUnit(0, 1);
  const auto rows = rowsOf(0);
  EXPECT_TRUE(rows[0].enabled && rows[1].enabled);
  EXPECT_FALSE(rows[2].enabled);
  tapUnit(0, 2);
  EXPECT_FALSE(rowsOf(0)[2].selected);
  // The tap on the grey unit was ignored as a whole: it neither joined the selection nor cleared
  // it, so panel 2 is still lit.
  EXPECT_EQ(highlighted(), (std::vector<bool>{false, true}));
  zelmora_test::edgeShot(rig.root, u"phone_split_order_highlight"_s);
  tapHighlight(1);
  EXPECT_EQ(namesIn(1).size(), 2u);
  EXPECT_TRUE(rowsOf(1)[0].enabled) << "outside the first panel every unit is on";
}

TEST_P(MobileSplitOrderScreenTest, TheTrashShowsOnAnEmptyLaterPanelWhileMoreThanTwoExist) {
  open(seatless());
  EXPECT_FALSE(panel(1)->trashButton()->isVisible()) << "only two split orders";
  rig.click(screen->list()->addControl());
  ASSERT_EQ(screen->list()->panels().size(), 3u);
  EXPECT_EQ(screen->count()->text(), u"Total split orders: 3"_s);
  // The first panel has no trash even with three panels, while both empty later ones do.
  EXPECT_FALSE(panel(0)->trashButton()->isVisible());
  EXPECT_TRUE(panel(1)->trashButton()->isVisible());
  EXPECT_TRUE(panel(2)->trashButton()->isVisible());
  tapUnit(0, 0);
  tapHighlight(2);
  EXPECT_FALSE(panel(2)->trashButton()->isVisible()) << "it holds a unit";
  screen->scroller()->ensureWidgetVisible(panel(1));
  // Deleting the middle panel moves the third into its place. From here panel(1) is the former
  // third: its title is renumbered to 2 and it still holds the coffee.
  rig.click(panel(1)->trashButton());
  ASSERT_EQ(screen->list()->panels().size(), 2u);
  EXPECT_EQ(panel(1)->title()->text(), u"Split order 2"_s);
  EXPECT_EQ(namesIn(1), (std::vector<QString>{u"Black coffee"_s}));
}

TEST_P(MobileSplitOrderScreenTest, SaveChangeIsOnOnlyWhileAUnitLiesOutsideTheFirstPanel) {
  open(seatless());
  EXPECT_FALSE(saveOn());
  // Off: grey with the phone's grey label and icon, deepened until they read.
  const QColor offInk = screen->saveButton()->ink();
  EXPECT_GE(contrastRatio(offInk.rgba(), 0xFFE9EAEC), 4.5);
  // The design's 0xFF7A838C, only deepened.
  EXPECT_EQ(offInk.hue(), QColor(0xFF7A838C).hue());
  rig.click(screen->saveButton());
  EXPECT_EQ(dialog(), nullptr) << "an off button opens nothing";
  tapUnit(0, 0);
  tapHighlight(1);
  EXPECT_TRUE(saveOn());
  EXPECT_EQ(screen->saveButton()->ink(), QColor(Qt::white));
  tapUnit(1, 0);
  tapHighlight(0);
  EXPECT_FALSE(saveOn()) << "back in the first panel";
  // A third panel makes a move possible that never touches the first. The unit goes from 1 to 2,
  // then to 3, then back to 2, and the button must stay on after each of the last two moves.
  rig.click(screen->list()->addControl());
  tapUnit(0, 0);
  tapHighlight(1);
  tapUnit(1, 0);
  tapHighlight(2);
  EXPECT_TRUE(saveOn());
  tapUnit(2, 0);
  tapHighlight(1);
  EXPECT_TRUE(saveOn()) << "between later panels the unit stays out of the first";
}

TEST_P(MobileSplitOrderScreenTest, SavingAsksWithStackedButtonsAndClosesWithTrueOverAPopup) {
  open(seated());
  QWidget* shown = openDialog();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->findChild<ThemedLabel*>(u"confirmTitle"_s)->text(), u"Notification"_s);
  EXPECT_EQ(shown->findChild<ThemedLabel*>(u"confirmMessage"_s)->text(),
            u"Discount on bill will be not applied to all new orders!"_s);
  auto* group = shown->findChild<ConfirmationButtonGroupWidget*>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->axis(), Qt::Vertical);
  // Both positions are mapped into the dialog's coordinates, since y values relative to different
  // parents couldn't be compared. The smaller y is the higher button.
  EXPECT_LT(dialogButton("confirmButton")->mapTo(shown, QPoint()).y(),
            dialogButton("cancelButton")->mapTo(shown, QPoint()).y())
      << "Confirm on top";
  EXPECT_EQ(payment_test::lowContrastTexts(shown), QStringList());
  showTheAddRow();
  zelmora_test::edgeShot(rig.root, u"phone_split_order_save_popup"_s);
  rig.click(dialogButton("cancelButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 2000));
  EXPECT_TRUE(server->splits.empty()) << "Cancel sends nothing";

  // The gate keeps the save unanswered, which gives the test time to see the loader and to open
  // another popup above the screen.
  gate = std::make_unique<zelmora_test::CoroGate>();
  server->hold = gate.get();
  ASSERT_TRUE(openDialog());
  rig.click(dialogButton("confirmButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server->splits.empty(); }, 2000));
  EXPECT_TRUE(screen->loaderVisible());
  auto* other = new QWidget;
  auto left = zelmora_test::start(BasePopup::show<bool>(screen, other, PopupOptions{}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->isVisible(); }, 2000));
  // The save now gets its answer while the other popup is on top. The screen must still close with
  // true, so that popup has to be closed before it.
  gate->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  EXPECT_EQ(*result->value, std::optional<bool>(true));
  EXPECT_TRUE(left->done) << "the popup above went first";
  // A depth of 1 means only the rig's own page is left on the navigator.
  EXPECT_EQ(rig.root->depth(), 1);
  ASSERT_EQ(server->splits.size(), 1u);
  EXPECT_EQ(server->splits[0].orderId, u"o1"_s);
}

TEST_P(MobileSplitOrderScreenTest, AFailedSaveTellsTheOneTextAndKeepsThePanels) {
  server->fails = true;
  open(seated());
  const auto before = cubit->state().splitOrders;
  ASSERT_TRUE(openDialog());
  rig.click(dialogButton("confirmButton"));
  // The recorded request is checked as well as the loader, because before the save starts the
  // loader is hidden too and the wait would end at once.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !server->splits.empty() && !screen->loaderVisible(); }, 2000));
  rig.settle();
  ASSERT_FALSE(toasts().empty());
  EXPECT_EQ(toasts().back(), u"Something went wrong, please try again!"_s);
  // The route has not been popped, so the cashier stays on the screen with the same panels and can
  // save again.
  EXPECT_FALSE(result->done);
  EXPECT_EQ(cubit->state().splitOrders, before);
  EXPECT_TRUE(saveOn());
}

TEST_P(MobileSplitOrderScreenTest, SpaceSelectsReturnMovesTabWalksAndEscapeLeaves) {
  open(seatless());
  QListView* first = panel(0)->list();
  first->setFocus(Qt::TabFocusReason);
  // Down moves the current row from the first unit to the second, so Space acts on row 1, as the
  // next check shows.
  QTest::keyClick(first, Qt::Key_Down);
  QTest::keyClick(first, Qt::Key_Space);
  ASSERT_TRUE(cubit->state().selectedOrderItems);
  EXPECT_EQ(cubit->state().selectedOrderItems->second, std::vector<QString>{rowsOf(0)[1].splitId});
  QTest::keyClick(first, Qt::Key_Space);
  // Unselecting the last unit leaves a selection with an empty list, whereas a move clears the
  // selection itself.
  EXPECT_TRUE(cubit->state().selectedOrderItems->second.empty()) << "Space toggles";
  QTest::keyClick(first, Qt::Key_Space);
  QTest::keyClick(first, Qt::Key_Tab);
  // With a unit selected, Tab goes from the first list to the highlight over panel 2, not to the
  // units beneath it. Return there does what a tap does.
  EXPECT_EQ(QApplication::focusWidget(), panel(1)->highlight());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(namesIn(1).size(), 1u);
  EXPECT_TRUE(saveOn());
  // Four steps give five names, the start included. The move has cleared the highlights, so both
  // unit lists are stops again, and with two panels no trash button is in the walk.
  const QStringList walk = payment_test::WidgetRig::tabWalk(screen->backButton(), 4);
  EXPECT_EQ(walk, (QStringList{u"appBarBack"_s, u"splitOrderUnits"_s, u"splitOrderUnits"_s,
                               u"addSplitOrder"_s, u"splitSaveChange"_s}));
  EXPECT_EQ(payment_test::lowContrastTexts(screen), QStringList());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  // The route has finished, but its inner optional is empty, which sets leaving apart from a save
  // that returns true.
  EXPECT_FALSE(result->value->has_value()) << "back leaves without a result";
  EXPECT_TRUE(server->splits.empty());
}

// Every test above runs once for each phone size, with the size's name added to the test's name.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, MobileSplitOrderScreenTest,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::mobile_split_order_screen_test
