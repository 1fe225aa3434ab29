// The warning stock report's page over a recording report repository: the warehouse dropdown,
// the name field's wait and clear, the status chips, the content by state with the numbers
// across pages and the summary, the unit choice, the keyboard, the contrast and pictures.

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/features/inventory/warning_stock/bloc/warning_stock_cubit.h"
#include "app/presentation/features/inventory/warning_stock/screens/warning_stock_screen.h"
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_item_widget.h"
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_summary_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/inventory/warning_stock_fakes.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace warning_stock_test {
namespace {

using namespace std::chrono_literals;

// Drives the real screen, mounted in a test window, through its widgets and checks the requests
// that reach the recording repository and what is then shown. everyStatus supplies the rows, and
// WarningScreenRig ties together the fake, the holder and the screen. Answers are queued before
// open(), because opening starts the first load; after each action pump() lets the tasks and
// redraws finish before anything is read. The name field's wait runs on timers that a test
// advances by hand. The last test repeats the main checks in the compact layout at several phone
// sizes.
std::vector<WarningStockModel> everyStatus(int count) {
  const WarningStockStatusEnum statuses[] = {
      WarningStockStatusEnum::inStock, WarningStockStatusEnum::warningStock,
      WarningStockStatusEnum::outOfStock, WarningStockStatusEnum::unknown};
  std::vector<WarningStockModel> rows;
  for (int i = 0; i < count; ++i) {
    WarningStockModel row = warningRow(u"m%1"_s.arg(i), Json{{"kg", "Kilogram"}, {"g", "Gram"}});
    row.ingredientName = u"Sữa tươi loại %1"_s.arg(i);
    // Rows 0 to 3 are in stock, warning, out of stock and unknown, and row 4 starts over, so 8
    // rows show each status twice.
    row.status = statuses[i % 4];
    row.inStock = Json{{"kg", 2.5}, {"g", 2500}};
    // In-stock rows carry no warning level, so the cards show both the fallback text and a real
    // level.
    row.warningStock = i % 4 == 0 ? Json::object() : Json{{"kg", 3}, {"g", 3000}};
    rows.push_back(row);
  }
  return rows;
}

// The holder and its fake around one screen. The destructor body runs before the base class is
// torn down, so the holder is closed while the base's members still exist.
struct WarningScreenRig : payment_test::WidgetRig {
  WarningScreenRig() { holder = std::make_shared<WarningStockCubit>(reports); }
  ~WarningScreenRig() { holder->close(); }
  // Queue answers and set failures on reports before calling this. The screen's first requests
  // have been made by the time it returns.
  WarningStockScreen* open() {
    screen = mount(new WarningStockScreen(holder, timers));
    pump();
    return screen;
  }
  // Handling one event can post others, so several rounds are run. Objects given to deleteLater
  // need the explicit DeferredDelete pass, since processEvents called outside a running event loop
  // leaves them in place.
  void pump() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QComboBox* warehouses() const { return screen->warehouseFilter()->box(); }
  // 0 is "All", 1 in stock, 2 warning, 3 out of stock. Like warehouses(), it needs open() to have
  // been called.
  QPushButton* chip(int i) const { return screen->filters()->chips()[static_cast<size_t>(i)]; }
  std::shared_ptr<RecordingWarningReports> reports = std::make_shared<RecordingWarningReports>();
  std::shared_ptr<WarningStockCubit> holder;
  // Null until open().
  WarningStockScreen* screen = nullptr;
};

TEST(WarningStockScreenTest, TheWarehousesNameAndStatusesReload) {
  WarningScreenRig rig;
  rig.open();
  ASSERT_EQ(rig.reports->calls.size(), 1u);
  EXPECT_EQ(rig.reports->summaryCalls.size(), 1u);
  ASSERT_EQ(rig.warehouses()->count(), 2) << "every warehouse, then Kho Trung Tâm";
  EXPECT_EQ(rig.warehouses()->itemText(0), u"All Warehouses"_s);
  EXPECT_GT(rig.warehouses()->width(), 600) << "full width";
  EXPECT_LT(rig.screen->minimumSizeHint().width(), 960) << "the screen still fits 960";

  // The shown entry picked again reloads too; a warehouse reloads the summary.
  emit rig.warehouses()->activated(0);
  rig.pump();
  EXPECT_EQ(rig.reports->calls.size(), 2u);
  // The signal is emitted directly because Qt sends activated for a user's pick, not for an index
  // set in code.
  emit rig.warehouses()->activated(1);
  rig.pump();
  EXPECT_EQ(rig.reports->calls.back().query.warehouseId, u"w1"_s);
  EXPECT_EQ(rig.reports->summaryCalls.back(), u"w1"_s);
  // Emitting the signal does not move the selection by itself, so index 1 here has come back from
  // the holder's state.
  EXPECT_EQ(rig.warehouses()->currentIndex(), 1);

  // Keys under 400 ms apart: one call with the last text, trimmed; the field shows it trimmed.
  QLineEdit* input = rig.screen->filters()->nameField()->field()->input();
  input->setFocus();
  // Later counts are relative to this, so requests made further up can change without breaking
  // them.
  const std::size_t before = rig.reports->calls.size();
  input->insert(u" sữ"_s);  // typed through an input method
  rig.timers->advance(399ms);
  QTest::keyClicks(input, u"a "_s);
  // 798 ms have passed since the first text but just 399 since the last key, so a wait that keys
  // did not restart would already have sent a request.
  rig.timers->advance(399ms);
  EXPECT_EQ(rig.reports->calls.size(), before);
  // Completes the 400 ms since the last key.
  rig.timers->advance(1ms);
  rig.pump();
  ASSERT_EQ(rig.reports->calls.size(), before + 1);
  EXPECT_EQ(rig.reports->calls.back().query.ingredientName, u"sữa"_s);
  EXPECT_EQ(input->text(), u"sữa"_s);
  // Trimming rewrites the field's text; the cursor must end up after the third letter, not at the
  // start, so that typing can go on.
  EXPECT_EQ(input->cursorPosition(), 3);
  // The three are the opening, "All Warehouses" picked again, and w1.
  EXPECT_EQ(rig.reports->summaryCalls.size(), 3u) << "the name leaves the summary";
  // The clear button: at once, no wait.
  ASSERT_TRUE(rig.screen->filters()->clearButton()->isVisible());
  rig.click(rig.screen->filters()->clearButton());
  rig.pump();
  ASSERT_EQ(rig.reports->calls.size(), before + 2);
  EXPECT_FALSE(rig.reports->calls.back().query.ingredientName);
  EXPECT_TRUE(input->text().isEmpty());
  // Well past the 400 ms wait, so a timer left running by the clear would have fired by now.
  rig.timers->advance(1s);
  EXPECT_EQ(rig.reports->calls.size(), before + 2) << "nothing pending after the clear";

  // Chips: statuses in the order tapped, the last released chooses "All"; "All" while chosen
  // reloads all the same.
  EXPECT_TRUE(rig.chip(0)->isChecked());
  rig.click(rig.chip(2));
  rig.pump();
  rig.click(rig.chip(3));
  rig.pump();
  using enum WarningStockStatusEnum;
  EXPECT_EQ(*rig.reports->calls.back().query.status,
            (std::vector<WarningStockStatusEnum>{warningStock, outOfStock}));
  EXPECT_FALSE(rig.chip(0)->isChecked());
  EXPECT_TRUE(rig.chip(2)->isChecked());
  // Releasing this one leaves out of stock chosen; releasing the next leaves an empty list, which
  // checks "All" again.
  rig.click(rig.chip(2));
  rig.pump();
  rig.click(rig.chip(3));
  rig.pump();
  EXPECT_TRUE(rig.reports->calls.back().query.status->empty());
  EXPECT_TRUE(rig.chip(0)->isChecked());
  // Taken just before the tap, because the state will not change and the extra request is the sole
  // sign of the reload.
  const std::size_t all = rig.reports->calls.size();
  rig.click(rig.chip(0));
  rig.pump();
  EXPECT_EQ(rig.reports->calls.size(), all + 1);
  EXPECT_EQ(rig.reports->summaryCalls.size(), 3u) << "the statuses leave the summary";
}

// Drawn again with a name kept by the holder, the clear button shows in the field's row, never
// as a window of its own.
TEST(WarningStockScreenTest, ANameKeptByTheHolderShowsItsClearInPlace) {
  WarningScreenRig rig;
  // Created before the widget is mounted, so that a window shown during its construction is
  // noticed too.
  zelmora_test::StrayWindows strays;
  // Mounted without the screen: no statuses, a name already set and callbacks that do nothing, so
  // what shows comes from the constructor's arguments alone.
  auto* filters = rig.mount(new WarningStockFilterWidget(
      {}, u"sữa"_s, [](auto) {}, [](auto) {}, 400ms, rig.timers));
  rig.pump();
  EXPECT_TRUE(filters->clearButton()->isVisible());
  // A widget without a parent is its own window, so this fails if the button was shown before it
  // was placed in the row.
  EXPECT_EQ(filters->clearButton()->window(), rig.root->window());
  EXPECT_TRUE(strays.shown().isEmpty()) << strays.shown().join(u',').toStdString();
}

TEST(WarningStockScreenTest, AFailedWarehouseListOffersOnlyEveryWarehouse) {
  WarningScreenRig rig;
  // Set before open(), which is when the list is requested.
  rig.reports->failWarehouses = true;
  rig.open();
  ASSERT_EQ(rig.warehouses()->count(), 1);
  EXPECT_EQ(rig.warehouses()->itemText(0), u"All Warehouses"_s);
}

TEST(WarningStockScreenTest, ContentByStateNumbersAndSummary) {
  WarningScreenRig rig;
  CoroGate first;
  // The gate holds the failure back, so the loading view can be checked and pictured before the
  // error takes its place.
  rig.reports->answers.push_back({.fail = true, .gate = &first});
  rig.reports->summaries.push_back({.fail = true});
  rig.open();
  EXPECT_EQ(rig.screen->shownContent(), u"placeholders"_s);
  EXPECT_TRUE(rig.screen->summary()->showsPlaceholders()) << "a failed summary is not known";
  rig.screenshot(u"warning_stock_placeholders_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"warning_stock_placeholders_960x640.png"_s);
  rig.root->resize(1280, 800);
  first.open();
  rig.pump();
  EXPECT_EQ(rig.screen->shownContent(), u"error"_s);
  EXPECT_EQ(rig.screen->errorText()->text(), u"Failed to fetch warning stock: down"_s);
  {
    auto* badge = rig.screen->findChild<QWidget*>(u"errorBadge"_s);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    auto* cloud = badge->findChild<SvgIcon*>();
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->asset(), u"assets/icons/ic_cloud_off.svg"_s);
    EXPECT_TRUE(cloud->isValid());
    // The message is not cut by a narrow guessed width.
    QLabel* message = rig.screen->errorText();
    // Two checks on the same label: its height holds the text wrapped at its width, and its width
    // holds the whole message on one line.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_GE(message->width(), message->fontMetrics().horizontalAdvance(message->text()));
  }
  // Compared with an empty list, not just counted, so a failure prints the texts that are too
  // faint.
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.screenshot(u"warning_stock_error_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"warning_stock_error_960x640.png"_s);
  rig.root->resize(1280, 800);

  // Retry: the placeholders again, then the rows.
  CoroGate retried;
  // Queued before the click, as the retry takes the next answer. It is gated again so the
  // placeholders can be seen between the error and the rows.
  rig.reports->answers.push_back({.rows = everyStatus(20), .total = 65, .gate = &retried});
  rig.click(rig.screen->retryButton());
  rig.pump();
  EXPECT_EQ(rig.screen->shownContent(), u"placeholders"_s) << "loading again without rows";
  retried.open();
  rig.pump();
  EXPECT_EQ(rig.screen->shownContent(), u"rows"_s);
  // The retry asks for the summary again as well: the queued failure is used up, and 4, 2 and 1
  // are the fake's default counts.
  EXPECT_EQ(rig.screen->summary()->counts(), (QStringList{u"4"_s, u"2"_s, u"1"_s}));

  // Page 3 at 20: numbered from 41.
  rig.reports->answers.push_back({.rows = everyStatus(20), .total = 65});
  runTask(rig.holder->loadPage(3));
  rig.pump();
  const auto* rows = rig.screen->cards()->model()->rows().get();
  ASSERT_EQ(rows->size(), 20u);
  // The 40 rows of the two pages before come first: (3 - 1) * 20 + 1 = 41, and the twentieth row
  // is 60.
  EXPECT_EQ(rows->front().rowNumber, 41);
  EXPECT_EQ(rows->back().rowNumber, 60);
  EXPECT_EQ(rig.screen->pagination()->params().currentPage, 3);
  EXPECT_EQ(rig.screen->pagination()->params().totalItems, 65);

  // No rows: the empty view under the counts.
  rig.reports->answers.push_back({.rows = {}, .total = 0});
  // Zero counts are a known summary, so they must show as numbers above the empty view, not as
  // placeholders.
  rig.reports->summaries.push_back({.counts = {}});
  runTask(rig.holder->refreshData());
  rig.pump();
  EXPECT_EQ(rig.screen->shownContent(), u"empty"_s);
  EXPECT_EQ(rig.screen->summary()->counts(), (QStringList{u"0"_s, u"0"_s, u"0"_s}));
  rig.screenshot(u"warning_stock_empty_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"warning_stock_empty_960x640.png"_s);
}

TEST(WarningStockScreenTest, KeyboardUnitChoiceContrastAndPictures) {
  WarningScreenRig rig;
  rig.reports->answers.push_back({.rows = everyStatus(8), .total = 8});
  rig.open();
  // Lives to the end of the test and checks the model each time it signals a change, so the unit
  // choice and the reload below are covered; a broken model rule aborts the run.
  QAbstractItemModelTester tester(rig.screen->cards()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Six Tab presses give seven names, because the walk includes the widget it starts from.
  const QStringList walk = payment_test::WidgetRig::tabWalk(rig.warehouses(), 6);
  EXPECT_EQ(walk,
            (QStringList{u"warningStockWarehouse"_s, u"warningStockName"_s, u"warningChip_all"_s,
                         u"warningChip_in_stock"_s, u"warningChip_warning_stock"_s,
                         u"warningChip_out_of_stock"_s, u"warningStockCards"_s}))
      << "the clear button is out of the walk while the field is empty";
  // Space on a card opens its unit choice; the chosen unit is read and recorded.
  QListView* cards = rig.screen->cards()->view();
  cards->setFocus();
  // Row 1 is material m1, the id looked up in the holder below.
  cards->setCurrentIndex(rig.screen->cards()->model()->index(1));
  QTest::keyClick(cards, Qt::Key_Space);
  QMenu* menu = nullptr;
  // The single = is meant: the lambda stores the menu it finds and returns whether there was one,
  // so menu is set once the wait succeeds.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return menu = rig.screen->findChild<QMenu*>(u"warningStockUnits"_s); }, 2000));
  ASSERT_EQ(menu->actions().size(), 2);
  // kg is the first unit and so the one in use before any choice is made.
  EXPECT_TRUE(menu->actions()[0]->isChecked());
  // Triggering the action from code does not dismiss the popup as a click would, hence the close
  // that follows.
  menu->actions()[1]->trigger();
  menu->close();
  rig.pump();
  EXPECT_EQ(rig.holder->state().selectedMeasureUnits.at(u"m1"_s), u"g"_s);
  // The choice has to reach both places: the holder, which keeps it, and the model's row, which
  // the card is drawn from.
  EXPECT_EQ((*rig.screen->cards()->model()->rows())[1].selectedUnit, u"g"_s);
  rig.screenshot(u"warning_stock_rows_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"warning_stock_rows_960x640.png"_s);
  rig.root->resize(1280, 800);

  // Space on a chip chooses it.
  rig.chip(1)->setFocus();
  QTest::keyClick(rig.chip(1), Qt::Key_Space);
  rig.pump();
  EXPECT_EQ(*rig.reports->calls.back().query.status,
            (std::vector<WarningStockStatusEnum>{WarningStockStatusEnum::inStock}));

  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
}

// Runs once per window size. The compact layout is a fixture member, so it is in force before the
// test body builds its rig and is undone after the rig is gone.
class WarningReportPhoneTest : public ::testing::TestWithParam<QSize> {
 protected:
  zelmora_test::ScopedCompactLayout compact;
};

// The report on a phone: the phone's menu button in its app bar, then the warehouse filter by
// Tab as on the desktop, the paging bar after the cards; contrast and pictures.
TEST_P(WarningReportPhoneTest, TheMenuButtonThenTheFiltersByKeysContrastAndPictures) {
  WarningScreenRig rig;
  // The size is set before open(), so the screen is laid out at the phone's width from the start.
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.reports->answers.push_back({.rows = everyStatus(8), .total = 8});
  rig.open();
  auto* bar = rig.screen->findChild<InventoryContentAppBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->menuButton(), nullptr) << "the phone's menu button";
  EXPECT_EQ(bar->toggle(), nullptr);
  // A single Tab from the menu button; the focus must then be on the warehouse filter, with
  // nothing in between.
  const QStringList walk = payment_test::WidgetRig::tabWalk(bar->menuButton()->tapArea(), 1);
  EXPECT_EQ(QApplication::focusWidget(), rig.warehouses()) << walk.join(u", "_s).toStdString();
  rig.screen->cards()->view()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(rig.screen->cards()->view(), Qt::Key_Tab);
  auto* paging = rig.screen->findChild<PaginationWidget*>();
  ASSERT_NE(paging, nullptr);
  // Any control inside the paging bar will do, since which of them can take focus may depend on
  // the page.
  EXPECT_TRUE(paging->isAncestorOf(QApplication::focusWidget()))
      << payment_test::WidgetRig::focusName().toStdString();
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  // Every status chip whole inside the filter panel (they wrap on a phone).
  QWidget* panel = rig.screen->findChild<QWidget*>(u"warningStockFilterPanel"_s);
  ASSERT_NE(panel, nullptr);
  // Each chip's rectangle is moved into the panel's coordinates first; contains then fails if even
  // one edge sticks out.
  for (QPushButton* chip : rig.screen->filters()->chips())
    EXPECT_TRUE(panel->rect().contains(QRect(chip->mapTo(panel, QPoint()), chip->size())))
        << chip->objectName().toStdString();
  zelmora_test::edgeShot(rig.root, u"inventory_warning_report_phone"_s);
}

// Each size becomes a test of its own, named by edgeSizeName, so a failure tells which size broke.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, WarningReportPhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace warning_stock_test
}  // namespace zelmora
