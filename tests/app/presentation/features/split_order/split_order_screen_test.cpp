// The split order screen over the real split holder, a fake server and virtual time: when
// "Save change" is on, the highlight and tap-to-move, the first panel's last unit, the trash
// button, the long-press drag with its feedback, the grid's geometry, saving (its popup, success
// over a popup left open, failure), the keyboard path, the models, contrast and pictures.

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>

#include <cmath>

#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "app/presentation/features/split_order/screens/split_order_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/split_order/split_order_fixtures.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::split_order_screen_test {
namespace {

using split_order_fixtures::seated;
using split_order_fixtures::seatless;
using split_order_fixtures::splitFixture;
using split_order_fixtures::SplitServer;

// Runs the real screen and cubit on the rig's root against a recording server, driven by mouse and
// key events. Long presses and highlight sweeps run on the rig's timers, which a test advances by
// hand; popups, focus and route results are waited for with qWaitFor. A test calls open() before
// any helper that reads screen, since screen is null until the route builds its page.
class SplitOrderScreenTest : public testing::Test {
 protected:
  SplitOrderScreenTest() {
    rig.root->show();
    // The scheduler is set through a static call, so it would outlive this fixture if the
    // destructor did not set it back to null.
    ToastHost::setScheduler(rig.timers);
  }
  ~SplitOrderScreenTest() override {
    // A split still waiting on the gate is let through first, while the server and the cubit that
    // wait for it are alive.
    if (gate) gate->open();
    // The testers go before the cubit closes, so whatever closing does to the models is no longer
    // checked.
    testers.clear();
    ToastHost::setScheduler(nullptr);
    cubit->close();
  }

  // Opens "/splitOrder" over the rig's page and waits for the panels.
  SplitOrderScreen* open(Order order, QSize size = {1280, 800}) {
    rig.root->resize(size);
    // The scale is set before the route builds the screen, so the sizes the tests compute with
    // Scale::w() belong to the same window as the screen.
    Scale::instance().setWindowSize(size);
    SplitOrderScreenDeps deps;
    deps.split = cubit;
    deps.currency = [] { return std::optional(Currency::usd); };
    deps.timers = rig.timers;
    // The push stays pending while the screen is open; result->done turns true once the route has
    // closed. The builder keeps order and deps by value and sets screen when it runs.
    result = zelmora_test::start(rig.root->push<bool>(std::make_unique<Route>(
        RouteSettings{RouteName::splitOrder, SplitOrderArgs{order}},
        [this, order, deps] { return screen = new SplitOrderScreen(order, deps); })));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen && screen->isVisible(); }, 2000));
    rig.root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(rig.root));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cubit->state().splitOrders.empty(); }, 2000));
    rig.settle();
    watchModels();
    return screen;
  }
  // Puts a model tester on each panel model that has none yet, comparing model pointers. open()
  // calls it once, so a test that adds a panel calls it again to have the new model watched. In
  // Fatal mode the first broken model rule ends the run.
  void watchModels() {
    for (auto* p : screen->list()->panels()) {
      bool seen = false;
      for (const auto& t : testers) seen = seen || t->model() == p->model();
      if (!seen)
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            p->model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
  }

  SplitOrderItemWidget* panel(std::size_t i) const { return screen->list()->panels().at(i); }
  // Returns a copy, so a test can keep the rows it read while later taps change the model.
  std::vector<SplitUnitRow> rowsOf(std::size_t i) const { return *panel(i)->model()->rows(); }
  std::vector<QString> namesIn(std::size_t i) const {
    std::vector<QString> names;
    for (const auto& row : rowsOf(i)) names.push_back(row.name);
    return names;
  }
  // Ids are looked up by position at the moment of the call. A move shifts the rows, so the same
  // position can name another unit afterwards.
  QString unitId(std::size_t p, std::size_t row) const { return rowsOf(p).at(row).splitId; }
  QWidget* viewport(std::size_t p) const { return panel(p)->list()->viewport(); }
  // The point is in the coordinates of the list's viewport, the widget that the clicks, presses
  // and moves are sent to.
  QPoint unitCentre(std::size_t p, std::size_t row) const {
    return panel(p)->unitRect(unitId(p, row)).center();
  }
  // A tap on a unit card.
  void tapUnit(std::size_t p, std::size_t row) {
    QTest::mouseClick(viewport(p), Qt::LeftButton, {}, unitCentre(p, row));
    QCoreApplication::processEvents();
  }
  // The highlight must be showing, which needs a unit selected in another panel. The ASSERT leaves
  // only this helper when it fails; the calling test goes on.
  void tapHighlight(std::size_t p) {
    ASSERT_TRUE(panel(p)->highlight()->isVisible());
    QTest::mouseClick(panel(p)->highlight(), Qt::LeftButton, {},
                      panel(p)->highlight()->rect().center());
    QCoreApplication::processEvents();
  }
  // A point of panel `p`'s body in the coordinates of panel `from`'s viewport.
  QPoint bodyPointFor(std::size_t from, QWidget* target) const {
    // The viewport that got the press also gets the moves and the release, so the target's centre
    // is taken through global coordinates and may lie outside the viewport's own rectangle.
    return viewport(from)->mapFromGlobal(target->mapToGlobal(target->rect().center()));
  }
  // Press on a unit, hold for the long press, move over `target` and release there.
  void drag(std::size_t p, std::size_t row, QWidget* target, bool release = true) {
    QTest::mousePress(viewport(p), Qt::LeftButton, {}, unitCentre(p, row));
    // Exactly the long-press time, passed on the rig's timers without sleeping; 499 ms would not
    // start the drag.
    rig.timers->advance(std::chrono::milliseconds(500));
    const QPoint over = bodyPointFor(p, target);
    QTest::mouseMove(viewport(p), over);
    QCoreApplication::processEvents();
    // With release false the drag stays active for the caller, who then has to send the release to
    // this same viewport.
    if (release) QTest::mouseRelease(viewport(p), Qt::LeftButton, {}, over);
    QCoreApplication::processEvents();
  }
  std::vector<bool> highlighted() const {
    std::vector<bool> out;
    for (auto* p : screen->list()->panels()) out.push_back(p->highlight()->isVisible());
    return out;
  }
  bool saveOn() const { return !screen->header()->saveButton()->options().disabled; }
  // Hidden dialogs are skipped, so a popup counts as gone once it is no longer visible, even if
  // its widget is still a child of the root. Null means none is showing.
  QWidget* dialog() const {
    for (auto* d : rig.root->findChildren<QWidget*>(u"splitOrderDialog"_s))
      if (d->isVisible()) return d;
    return nullptr;
  }
  QWidget* openDialog() {
    rig.click(screen->header()->saveButton());
    // This wait is what reports a missing popup: with no dialog the loop below has nothing to walk
    // and succeeds at once. Callers that go on to use the dialog assert the returned pointer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog() != nullptr; }, 2000));
    // Until its fade-in is over.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          for (QWidget* w = dialog(); w; w = w->parentWidget())
            if (w->graphicsEffect()) return false;
          return true;
        },
        2000));
    rig.settle();
    return dialog();
  }
  // Needs a visible dialog, as the result of dialog() is used without a null check.
  ButtonContainer* dialogButton(const char* name) const {
    return dialog()->findChild<ButtonContainer*>(QString::fromUtf8(name));
  }
  std::vector<QString> toasts() const { return payment_test::toastTextsOf(rig.root); }
  // Moves unit `row` of panel `from` to panel `to` by selection and a tap.
  void moveByTap(std::size_t from, std::size_t row, std::size_t to) {
    // The tap on the unit has to come first, because the target's highlight shows only while
    // something is selected or dragged.
    tapUnit(from, row);
    tapHighlight(to);
  }

  // Members are built in this order and destroyed in reverse: the cubit's initialiser needs the
  // server, and the rig, which owns the root widget the screens live in, goes last.
  payment_test::WidgetRig rig;
  std::shared_ptr<SplitServer> server = std::make_shared<SplitServer>();
  std::shared_ptr<SplitOrderCubit> cubit = std::make_shared<SplitOrderCubit>(server);
  SplitOrderScreen* screen = nullptr;
  // The value has two levels: the outer one is filled when the route closes, the inner optional is
  // what the route returned. An empty inner optional means the user left without a result.
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> result;
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
  // The server holds this gate by plain pointer, so it has to live until a held split has gone
  // through.
  std::unique_ptr<zelmora_test::CoroGate> gate;
};

// The coffee without a seat makes panel 0, the two teas on seat 1 panel 1 and the bread on seat 2
// panel 2. A line of quantity 2 becomes two rows.
TEST_F(SplitOrderScreenTest, PanelsFollowTheSeatsAndShowEachUnitsShareOfItsLine) {
  open(seated());
  ASSERT_EQ(screen->list()->panels().size(), 3u);
  EXPECT_EQ(screen->header()->count()->text(), u"Total split orders: 3"_s);
  EXPECT_EQ(panel(0)->title()->text(), u"Split order 1"_s);
  EXPECT_EQ(panel(2)->title()->text(), u"Split order 3"_s);
  EXPECT_EQ(namesIn(0), (std::vector<QString>{u"Black coffee"_s, u"Black coffee"_s}));
  EXPECT_EQ(namesIn(1), (std::vector<QString>{u"Milk tea"_s, u"Milk tea"_s}));
  EXPECT_EQ(rowsOf(1)[0].seat, u"Seat #1"_s);
  EXPECT_EQ(rowsOf(2)[0].seat, u"Seat #2"_s) << "the seat is trimmed";
  EXPECT_EQ(rowsOf(0)[0].seat, QString());
  // One unit's share of its line: the coffee line totals 250 * 2 = 500 over two units, so each
  // shows 250 cents.
  EXPECT_EQ(rowsOf(0)[0].price, u"$2.50"_s);
  EXPECT_TRUE(saveOn()) << "units already lie outside the first panel";
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return QApplication::focusWidget() == panel(0)->list(); }, 2000))
      << "the first panel's units take the first focus";
  // A second panel is never empty of its list: "Order is empty" only where no unit is.
  EXPECT_FALSE(panel(1)->emptyText()->isVisible());
}

// The order has 2 coffees and 1 bread, so three names in panel 0 mean that no unit lies outside it
// and saving must be off.
TEST_F(SplitOrderScreenTest, SaveChangeIsOnOnlyWhileAUnitLiesOutsideTheFirstPanel) {
  open(seatless());
  ASSERT_EQ(screen->list()->panels().size(), 2u);
  EXPECT_TRUE(panel(1)->emptyText()->isVisible());
  EXPECT_EQ(panel(1)->emptyText()->text(), u"Order is empty"_s);
  EXPECT_FALSE(saveOn());
  rig.click(screen->header()->saveButton());
  EXPECT_EQ(dialog(), nullptr) << "an off button opens nothing";

  // Dropped back on its own panel: refused.
  drag(0, 0, panel(0)->body());
  // The drop on the unit's own panel changes neither the panel's three units nor the save button.
  EXPECT_EQ(namesIn(0).size(), 3u);
  EXPECT_FALSE(saveOn());

  moveByTap(0, 0, 1);
  EXPECT_EQ(namesIn(1), (std::vector<QString>{u"Black coffee"_s}));
  EXPECT_TRUE(saveOn());
  // Back into the first panel: off again.
  moveByTap(1, 0, 0);
  EXPECT_EQ(namesIn(0).size(), 3u);
  EXPECT_FALSE(saveOn());
  // Between later panels only: the first still holds everything.
  rig.click(screen->list()->addControl());
  // A third panel alone does not turn saving on: both later panels are empty and panel 0 still has
  // all three units.
  EXPECT_EQ(screen->list()->panels().size(), 3u);
  EXPECT_FALSE(saveOn());
}

TEST_F(SplitOrderScreenTest, ASelectionHighlightsEveryOtherPanelAndATapMovesItToTheEnd) {
  open(seated());
  rig.click(screen->list()->addControl());
  // The added panel brings a model that open() could not have seen.
  watchModels();
  ASSERT_EQ(screen->list()->panels().size(), 4u);
  EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, false, false}));
  tapUnit(1, 0);
  tapUnit(1, 1);
  // The second tap adds to the selection and does not replace it.
  EXPECT_TRUE(rowsOf(1)[0].selected && rowsOf(1)[1].selected);
  // The panel that holds the selection is left out, as a move into itself would do nothing.
  EXPECT_EQ(highlighted(), (std::vector<bool>{true, false, true, true}));
  EXPECT_FALSE(panel(0)->highlight()->isStrong()) << "2 % for a selection";
  EXPECT_DOUBLE_EQ(panel(0)->highlight()->tintAlpha(), 0.02);
  // The sweep repeats every 2 s.
  const double before = panel(2)->highlight()->sweepPhase();
  // A whole period brings the sweep back to the phase it started from.
  rig.timers->advance(std::chrono::milliseconds(SplitOrderHighlight::kSweepMs));
  EXPECT_NEAR(panel(2)->highlight()->sweepPhase(), before, 1e-9);
  rig.timers->advance(std::chrono::milliseconds(SplitOrderHighlight::kSweepMs / 2));
  // Half a period adds 0.5 and wraps at 1: a phase of 0.7 would go to 1.2 and so to 0.2.
  EXPECT_NEAR(panel(2)->highlight()->sweepPhase(), std::fmod(before + 0.5, 1.0), 1e-9);

  tapHighlight(2);
  // The moved units go behind the bread that was already there and keep their own order.
  EXPECT_EQ(namesIn(2), (std::vector<QString>{u"Egg bread"_s, u"Milk tea"_s, u"Milk tea"_s}));
  EXPECT_TRUE(namesIn(1).empty());
  EXPECT_FALSE(cubit->state().selectedOrderItems);
  // There are still four entries: the panel that lost its last unit stays in the list.
  EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, false, false}));
}

// The first panel must keep at least one unit. With two of its three selected, the third is turned
// off, so neither a tap nor a drag can empty the panel.
TEST_F(SplitOrderScreenTest, TheFirstPanelsLastUnselectedUnitIsGreyAndCannotBeTappedOrDragged) {
  open(seatless());
  tapUnit(0, 0);
  tapUnit(0, 1);
  const auto rows = rowsOf(0);
  EXPECT_TRUE(rows[0].enabled && rows[1].enabled);
  EXPECT_FALSE(rows[2].enabled);
  tapUnit(0, 2);
  EXPECT_FALSE(rowsOf(0)[2].selected);
  drag(0, 2, panel(1)->body());
  EXPECT_EQ(namesIn(0).size(), 3u);
  EXPECT_FALSE(cubit->state().draggingOrderItem);

  // A first panel of one unit: always grey.
  cubit->close();
  // A second screen in the same test needs a fresh cubit: open() waits for splitOrders to fill,
  // and the old state would end that wait at once.
  cubit = std::make_shared<SplitOrderCubit>(server);
  // Without the reset open() would take the earlier screen for the new one.
  screen = nullptr;
  open(splitFixture({{"l1", "Black coffee", 1}, {"l2", "Milk tea", 1, "1"}}));
  ASSERT_EQ(rowsOf(0).size(), 1u);
  EXPECT_FALSE(rowsOf(0)[0].enabled);
  tapUnit(0, 0);
  EXPECT_FALSE(cubit->state().selectedOrderItems);
  EXPECT_TRUE(rowsOf(1)[0].enabled) << "outside the first panel every unit is on";
}

// Three conditions have to hold together: the panel is not the first, it is empty, and more than
// two panels exist.
TEST_F(SplitOrderScreenTest, TheTrashShowsOnAnEmptyLaterPanelWhileMoreThanTwoExist) {
  open(seatless());
  EXPECT_FALSE(panel(0)->trashButton()->isVisible());
  EXPECT_FALSE(panel(1)->trashButton()->isVisible()) << "only two split orders";
  rig.click(screen->list()->addControl());
  ASSERT_EQ(screen->list()->panels().size(), 3u);
  EXPECT_FALSE(panel(0)->trashButton()->isVisible());
  EXPECT_TRUE(panel(1)->trashButton()->isVisible());
  EXPECT_TRUE(panel(2)->trashButton()->isVisible());
  moveByTap(0, 0, 2);
  EXPECT_FALSE(panel(2)->trashButton()->isVisible()) << "it holds a unit";
  rig.click(panel(1)->trashButton());
  ASSERT_EQ(screen->list()->panels().size(), 2u);
  // Panels are numbered by position, so removing the middle one turns the former third, with its
  // coffee, into number 2.
  EXPECT_EQ(panel(1)->title()->text(), u"Split order 2"_s);
  EXPECT_EQ(namesIn(1), (std::vector<QString>{u"Black coffee"_s}));
}

TEST_F(SplitOrderScreenTest, ALongPressDragsOneUnitAndAReleaseOutsideClearsTheMarker) {
  open(seated());
  // Both teas selected; the drag still takes one.
  tapUnit(1, 0);
  tapUnit(1, 1);
  QTest::mousePress(viewport(1), Qt::LeftButton, {}, unitCentre(1, 1));
  // 499 ms and then 1 ms more pin the threshold at 500 from both sides.
  rig.timers->advance(std::chrono::milliseconds(499));
  EXPECT_FALSE(cubit->state().draggingOrderItem) << "not before 500 ms";
  rig.timers->advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(cubit->state().draggingOrderItem);
  EXPECT_EQ(cubit->state().draggingOrderItem->splitOrderId, panel(1)->splitOrderId());
  // Only the pressed row carries the drag mark, although both teas are selected.
  EXPECT_TRUE(rowsOf(1)[1].dragged);
  EXPECT_FALSE(rowsOf(1)[0].dragged);
  SplitProductDragFeedback* feedback = screen->dragFeedback();
  EXPECT_TRUE(feedback->isVisible());
  EXPECT_EQ(feedback->size(), QSize(Scale::px(Scale::w(260)), Scale::px(Scale::w(72))));
  EXPECT_EQ(feedback->name(), u"Milk tea"_s);
  EXPECT_EQ(feedback->price(), u"$2.50"_s);
  EXPECT_EQ(highlighted(), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(panel(2)->highlight()->isStrong()) << "6 % while dragging";
  EXPECT_DOUBLE_EQ(panel(2)->highlight()->tintAlpha(), 0.06);
  const QPoint over = bodyPointFor(1, panel(2)->body());
  QTest::mouseMove(viewport(1), over);
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel(2)->isHovered());
  EXPECT_FALSE(panel(0)->isHovered());
  // Two pixels of tolerance leave room for rounding, as the centre of a QRect with an even side
  // falls between two pixels.
  EXPECT_LE((screen->mapFromGlobal(viewport(1)->mapToGlobal(over)) - feedback->geometry().center())
                .manhattanLength(),
            2)
      << "the feedback follows the pointer";
  QTest::mouseRelease(viewport(1), Qt::LeftButton, {}, over);
  QCoreApplication::processEvents();
  EXPECT_EQ(namesIn(1), (std::vector<QString>{u"Milk tea"_s}));
  EXPECT_EQ(namesIn(2), (std::vector<QString>{u"Egg bread"_s, u"Milk tea"_s}));
  EXPECT_FALSE(cubit->state().draggingOrderItem);
  EXPECT_FALSE(feedback->isVisible());
  // The selection of the tea that stayed behind is cleared by the drop as well; otherwise panels 0
  // and 2 would still be highlighted.
  EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, false}));

  // Released over the header, outside every panel: nothing moves, the marker goes.
  drag(1, 0, screen->header());
  // The counts are those left by the earlier drop, one tea in panel 1 and two units in panel 2.
  EXPECT_EQ(namesIn(1).size(), 1u);
  EXPECT_EQ(namesIn(2).size(), 2u);
  EXPECT_FALSE(cubit->state().draggingOrderItem);
  EXPECT_FALSE(screen->dragFeedback()->isVisible());
}

TEST_F(SplitOrderScreenTest, CellsAreSquareInTwoRowsWithTheFirstPanelOverBoth) {
  Order many = seated();
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    // Each window size gets its own cubit and screen, so nothing carries over from the size
    // before.
    cubit->close();
    cubit = std::make_shared<SplitOrderCubit>(server);
    screen = nullptr;
    open(many, size);
    rig.click(screen->list()->addControl());
    ASSERT_EQ(screen->list()->panels().size(), 4u);
    const int gap = Scale::px(Scale::w(SplitOrderList::kGap));
    const int margin = Scale::px(Scale::w(SplitOrderList::kMargin));
    // Two rows and one gap fill the viewport's height: with a height of 610 and a gap of 10 a cell
    // would be 300 on each side.
    const int side = (screen->list()->scroller()->viewport()->height() - gap) / 2;
    EXPECT_EQ(screen->list()->cellSide(), side);
    EXPECT_EQ(panel(0)->geometry(), QRect(margin, 0, side, 2 * side + gap));
    EXPECT_EQ(panel(1)->geometry(), QRect(margin + side + gap, 0, side, side));
    EXPECT_EQ(panel(2)->geometry(), QRect(margin + side + gap, side + gap, side, side));
    // Later panels fill column by column, top cell first. Panel 3 therefore opens the third column
    // and the add control takes the cell below it.
    EXPECT_EQ(panel(3)->geometry(), QRect(margin + 2 * (side + gap), 0, side, side));
    QWidget* add = screen->list()->addControl();
    EXPECT_EQ(add->geometry().topLeft(), QPoint(margin + 2 * (side + gap), side + gap));
    EXPECT_EQ(add->height(), Scale::px(Scale::w(80)));
    EXPECT_GE(add->width(), Scale::px(Scale::w(180)));
    // Three columns, the two gaps between them and a margin at either end.
    EXPECT_EQ(screen->list()->scroller()->widget()->width(), margin + 3 * side + 2 * gap + margin);

    EXPECT_EQ(payment_test::lowContrastTexts(screen), QStringList());
    // 4.5 is the WCAG AA contrast ratio for normal text; the inks are measured against opaque
    // white.
    EXPECT_GE(contrastRatio(SplitProductItemDelegate::priceInk().rgba(), 0xFFFFFFFF), 4.5);
    EXPECT_GE(contrastRatio(SplitProductItemDelegate::nameInk().rgba(), 0xFFFFFFFF), 4.5);
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    rig.screenshot(u"split_order_screen"_s + suffix);
    drag(0, 0, panel(1)->body(), false);
    rig.screenshot(u"split_order_drag"_s + suffix);
    // Ends the drag that was left active for the picture. The release goes to the viewport that
    // got the press.
    QTest::mouseRelease(viewport(0), Qt::LeftButton, {}, bodyPointFor(0, panel(1)->body()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(payment_test::lowContrastTexts(dialog()), QStringList());
    rig.screenshot(u"split_order_save_popup"_s + suffix);
    rig.click(dialogButton("cancelButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 2000));
    // Closes the route and waits for its result before the next size opens another one on the same
    // root.
    Navigator::popOf(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  }
}

TEST_F(SplitOrderScreenTest, SavingAsksFirstAndClosesWithTrueOverAPopupLeftOpen) {
  open(seated());
  QWidget* shown = openDialog();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->findChild<ThemedLabel*>(u"confirmTitle"_s)->text(), u"Notification"_s);
  EXPECT_EQ(shown->findChild<ThemedLabel*>(u"confirmMessage"_s)->text(),
            u"Discount on bill will be not applied to all new orders!"_s);
  // Escape is Cancel: nothing is sent.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // The wait lets the popup close first; only then does an empty request list show that Cancel
  // sent nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 2000));
  rig.settle();
  EXPECT_TRUE(server->splits.empty());

  // The server records a request before it waits on the gate, so a filled list means the split has
  // arrived but is not answered yet. The loader is checked in that window.
  gate = std::make_unique<zelmora_test::CoroGate>();
  server->hold = gate.get();
  ASSERT_TRUE(openDialog());
  rig.click(dialogButton("confirmButton"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server->splits.empty(); }, 2000));
  EXPECT_TRUE(screen->loaderVisible());
  // Something else opened above the screen while the split was on its way.
  auto* other = new QWidget;
  other->setObjectName(u"popupLeftOpen"_s);
  // This popup's task completes when the popup closes, which shows later that a successful save
  // removed it together with the screen.
  auto left = zelmora_test::start(BasePopup::show<bool>(screen, other, PopupOptions{}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->isVisible(); }, 2000));
  gate->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  EXPECT_EQ(*result->value, std::optional<bool>(true));
  EXPECT_TRUE(left->done) << "the popup above went first";
  // Only the rig's own page is left on the root.
  EXPECT_EQ(rig.root->depth(), 1);
  ASSERT_EQ(server->splits.size(), 1u);
  EXPECT_EQ(server->splits[0].orderId, u"o1"_s);
}

TEST_F(SplitOrderScreenTest, AFailedSaveTellsTheOneTextAndKeepsThePanels) {
  server->fails = true;
  open(seated());
  // A copy of the panels, to be compared with the state after the failure.
  const auto before = cubit->state().splitOrders;
  ASSERT_TRUE(openDialog());
  rig.click(dialogButton("confirmButton"));
  // Both conditions are needed: the loader is also hidden before the save starts, so the recorded
  // request proves that the wait is not over too early.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !server->splits.empty() && !screen->loaderVisible(); }, 2000));
  rig.settle();
  ASSERT_FALSE(toasts().empty());
  EXPECT_EQ(toasts().back(), u"Something went wrong, please try again!"_s);
  // The route is still open, so the user can try again.
  EXPECT_FALSE(result->done);
  EXPECT_EQ(cubit->state().splitOrders, before);
  EXPECT_TRUE(saveOn());
}

TEST_F(SplitOrderScreenTest, TheKeyboardSelectsMovesAndLeaves) {
  open(seatless());
  QListView* first = panel(0)->list();
  first->setFocus(Qt::TabFocusReason);
  QTest::keyClick(first, Qt::Key_Down);
  QTest::keyClick(first, Qt::Key_Space);
  ASSERT_TRUE(cubit->state().selectedOrderItems);
  // The selection is a pair of the panel and its unit ids. Down went from the first row to the
  // second, hence row 1.
  EXPECT_EQ(cubit->state().selectedOrderItems->second, std::vector<QString>{unitId(0, 1)});
  // The highlight of the second panel is the next stop after the first list.
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), panel(1)->highlight());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(namesIn(1).size(), 1u);
  EXPECT_TRUE(saveOn());
  // The whole walk: back, save, each panel's stops, the add control.
  const QStringList walk = payment_test::WidgetRig::tabWalk(screen->backButton(), 4);
  // Nothing is selected after the move, so no highlight is among the stops; both panels now hold a
  // unit and each list is one stop. The first entry of the walk is left out.
  EXPECT_EQ(walk.mid(1), (QStringList{u"splitSaveChange"_s, u"splitOrderUnits"_s,
                                      u"splitOrderUnits"_s, u"addSplitOrder"_s}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  EXPECT_FALSE(result->value->has_value()) << "back leaves without a result";
  // Leaving with Escape drops the move that was made on screen without sending it.
  EXPECT_TRUE(server->splits.empty());
}

TEST_F(SplitOrderScreenTest, TheRouteWantsAnOrder) {
  RouteTable table;
  registerSplitOrderRoutes(table);
  EXPECT_FALSE(table.isPlaceholder(RouteName::splitOrder));
  // The argument is a plain number and not SplitOrderArgs: a page must still come back, only not
  // the split screen.
  std::unique_ptr<QWidget> page(table.buildPage(RouteSettings{RouteName::splitOrder, 5}));
  ASSERT_TRUE(page);
  EXPECT_EQ(qobject_cast<SplitOrderScreen*>(page.get()), nullptr);
}

}  // namespace
}  // namespace zelmora::split_order_screen_test
