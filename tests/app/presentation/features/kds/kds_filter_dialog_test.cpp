// The board's quick filters over the real holders: the "Filter & Group" sheet's chips and what
// each tap stores, the active-filter bar's pills, the header's Filter button, the keyboard,
// contrast and screenshots.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/features/kds/widgets/kds_filter_dialog.h"
#include "app/presentation/features/kds/widgets/kds_order_list_widget.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/theme.h"
#include "kds_fake_repository.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using namespace zelmora;

// Groups as given: "Hall" (g1) and "Patio" without an id, unless replaced.
class FilterAreaTables final : public TableInteractor {
 public:
  // The second group has no id, so its chip has to stand for the group's name. A test changes this
  // list before the groups are fetched.
  std::vector<TableGroup> groups{{u"g1"_s, u"Hall"_s, false}, {std::nullopt, u"Patio"_s, false}};

  // Yields one successful answer and ends; the shop id plays no part.
  Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString) override {
    co_yield BaseResponse<std::vector<TableGroup>>{.data = groups, .isSuccess = true};
  }
  Stream<BaseResponse<KioskTableManagement>> getTables(QString, QString,
                                                       std::optional<QString>) override {
    co_yield BaseResponse<KioskTableManagement>{.data = KioskTableManagement{}, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> clearAllTable() override { co_return {}; }
};

// The table can be absent or present but empty, and the tests use both. The order gets a single
// item, whose id is the order's plus "-1".
KdsOrder filterOrder(const QString& id, std::optional<QString> table, bool toGo = false) {
  KdsOrder order;
  order.id = id;
  // Drops the first letter and reads the rest as a number, so "o1" gives 1. Ids here need digits
  // after the letter, as toLongLong gives 0 for other text.
  order.incrementId = id.mid(1).toLongLong();
  order.tableName = std::move(table);
  order.toGo = toGo;
  KdsOrderItem item;
  item.id = id + u"-1"_s;
  item.productName = u"Phở bò"_s;
  item.qty = 1;
  order.orderItems = std::vector{item};
  return order;
}

// Runs the real order bloc, settings cubit and table cubit over a fake repository, fake tables and
// a hand-driven timer. The bar and the sheet share one settings cubit, so a tap in either shows in
// the other.
class KdsFilterDialogTest : public ::testing::Test {
 protected:
  // The widgets go first, so that none is left using the order bloc once it is closed.
  void TearDown() override {
    window.reset();
    orders->close();
  }

  // The sheet's content and the bar in a window of `size`, over `list` and the groups.
  void show(std::vector<KdsOrder> list, bool withGroups = true, QSize size = {1280, 800}) {
    if (!withGroups) areas->groups.clear();
    runTask(tables->getTableGroups(u"shop"_s));
    repo->orders.answer(std::move(list));
    orders->add(KdsOrderGetOrders{});
    // The bloc handles the added event asynchronously, so the event loop has to run until the
    // orders have arrived.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return orders->state().status == KdsOrderStatus::success; }, 3000));
    window = std::make_unique<QWidget>();
    window->resize(size);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    bar = new ActiveFilterSubHeaderBarWidget(config, tables, window.get());
    column->addWidget(bar);
    modal =
        new KDSFilterModal({.config = config, .orders = orders, .tables = tables}, window.get());
    column->addWidget(modal, 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Handles pending events first, since a change of state rebuilds the chips. Look a chip up again
  // after a tap instead of keeping its pointer. The result is null if the section has no such
  // chip.
  KdsFilterChipWidget* chip(const QString& section, const QString& text) {
    QCoreApplication::processEvents();
    return modal->chip(section, text);
  }
  // A real click in the middle of the chip, followed by pending events so that the checks after it
  // see the updated sheet and bar.
  void tap(const QString& section, const QString& text) {
    KdsFilterChipWidget* c = chip(section, text);
    ASSERT_TRUE(c) << text.toStdString();
    QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    QCoreApplication::processEvents();
  }

  // These must equal the sheet's headings exactly, because chips are looked up by section title.
  const QString service = u"Service Type"_s;
  const QString priority = u"Priority & SLA Warnings"_s;
  const QString area = u"Area / Table Group"_s;
  const QString table = u"Filter by table"_s;
  std::shared_ptr<FakeKdsRepository> repo = std::make_shared<FakeKdsRepository>();
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<KdsOrderBloc> orders = std::make_shared<KdsOrderBloc>(repo, timers);
  // Without preferences the filters live only in this cubit, and one test cannot affect the next.
  std::shared_ptr<KdsConfigCubit> config = std::make_shared<KdsConfigCubit>(repo, nullptr);
  std::shared_ptr<FilterAreaTables> areas = std::make_shared<FilterAreaTables>();
  std::shared_ptr<TableCubit> tables = std::make_shared<TableCubit>(areas);
  std::unique_ptr<QWidget> window;
  // The window owns both widgets, and these pointers turn null when it is deleted.
  QPointer<ActiveFilterSubHeaderBarWidget> bar;
  QPointer<KDSFilterModal> modal;
};

// Grouping narrows nothing by itself, yet it must bring up the bar, its pill and the reset button
// just as a real filter does.
TEST_F(KdsFilterDialogTest, GroupByTableAloneIsAFilter) {
  show({filterOrder(u"o1"_s, u"T1"_s)});
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(modal->resetButton(), nullptr);
  QTest::keyClick(modal->groupSwitch(), Qt::Key_Space);
  QCoreApplication::processEvents();
  EXPECT_TRUE(config->state().groupByTable);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->pillTexts(), QStringList{u"Group by table"_s});
  ASSERT_NE(modal->resetButton(), nullptr);
  EXPECT_TRUE(modal->groupSwitch()->value());
}

// One long walk through the sections, where each part builds on the filters the one before left
// set. It checks the stored value along with what the chips and pills show.
TEST_F(KdsFilterDialogTest, ChipsStoreWhatTheyStandFor) {
  show({filterOrder(u"o1"_s, u"T1"_s), filterOrder(u"o2"_s, u"T1"_s), filterOrder(u"o3"_s, u""_s),
        filterOrder(u"o4"_s, std::nullopt, true)});
  // A selected service chip tapped again keeps its value; only "All channels" or the pill clear.
  tap(service, u"Dine in"_s);
  tap(service, u"Dine in"_s);
  EXPECT_EQ(config->state().serviceTypeFilter, KdsServiceTypeFilter::dineIn);
  EXPECT_TRUE(chip(service, u"Dine in"_s)->isSelected());
  tap(service, u"All channels"_s);
  EXPECT_EQ(config->state().serviceTypeFilter, KdsServiceTypeFilter::all);

  // Two orders of T1 make one chip; an empty name none; the to-go chip stays on "ToGo".
  std::vector<QString> tableChips;
  for (KdsFilterChipWidget* c : modal->chips(table)) tableChips.push_back(c->text());
  // Four orders give three chips: the two fixed choices come first, then the table name T1 once.
  EXPECT_EQ(tableChips, (std::vector<QString>{u"All tables"_s, u"To-Go / Delivery"_s, u"T1"_s}));
  tap(table, u"T1"_s);
  EXPECT_EQ(config->state().selectedTableFilter, u"T1"_s);
  EXPECT_EQ(bar->pillTexts(), QStringList{u"T1"_s});
  // Unlike the service chips, a table's own chip clears its filter on the second tap.
  tap(table, u"T1"_s);
  EXPECT_EQ(config->state().selectedTableFilter, std::nullopt);
  tap(table, u"To-Go / Delivery"_s);
  tap(table, u"To-Go / Delivery"_s);
  EXPECT_EQ(config->state().selectedTableFilter, u"ToGo"_s);
  // The pill shows the chip's label, not the stored "ToGo".
  EXPECT_EQ(bar->pillTexts(), QStringList{u"To-Go / Delivery"_s});

  // Groups: by id, or by name without one; the selected chip clears.
  tap(area, u"Patio"_s);
  EXPECT_EQ(config->state().selectedTableGroupFilter, u"Patio"_s);
  EXPECT_TRUE(chip(area, u"Patio"_s)->isSelected());
  // Choosing another group replaces the current one; it need not be cleared first.
  tap(area, u"Hall"_s);
  EXPECT_EQ(config->state().selectedTableGroupFilter, u"g1"_s);
  EXPECT_TRUE(chip(area, u"Hall"_s)->isSelected());
  EXPECT_FALSE(chip(area, u"All areas"_s)->isSelected());
  tap(area, u"Hall"_s);
  EXPECT_EQ(config->state().selectedTableGroupFilter, std::nullopt);

  // A stored group that is gone still filters and its pill shows the value.
  config->selectTableGroupFilter(u"g-gone"_s);
  // Like a service chip, the priority chip keeps its value on a second tap.
  tap(priority, u"⚡ Priority"_s);
  tap(priority, u"⚡ Priority"_s);
  EXPECT_EQ(config->state().priorityFilter, KdsPriorityFilter::priorityOnly);
  QCoreApplication::processEvents();
  // Pills follow a fixed order and not the order of choosing: the table filter was set before the
  // other two, yet comes last.
  EXPECT_EQ(bar->pillTexts(), (QStringList{u"⚡ Priority"_s, u"g-gone"_s, u"To-Go / Delivery"_s}));

  // The pill's icon clears its own filter; "Clear all" the rest.
  QWidget* cancel = bar->pillCancel(u"⚡ Priority"_s);
  ASSERT_TRUE(cancel);
  QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(config->state().priorityFilter, KdsPriorityFilter::all);
  // The link is pressed by keyboard here. The group and table filters are still set at this point,
  // so an empty, hidden bar proves that both were cleared.
  QTest::keyClick(bar->clearAllLink(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_FALSE(config->anyFilterActive());
  EXPECT_FALSE(bar->isVisible());

  // "Reset all filters" too.
  tap(service, u"To-Go / Delivery"_s);
  // The button exists only while a filter is active, hence the check before it is used.
  ASSERT_NE(modal->resetButton(), nullptr);
  QTest::mouseClick(modal->resetButton(), Qt::LeftButton, {},
                    modal->resetButton()->rect().center());
  QCoreApplication::processEvents();
  EXPECT_FALSE(config->anyFilterActive());
}

// Choices without anything behind them are left out of the sheet, but a filter already set still
// has its pill, so the user can see it and clear it.
TEST_F(KdsFilterDialogTest, NoToGoOrderAndNoGroupHideTheirChoices) {
  show({filterOrder(u"o1"_s, u"T1"_s)}, false);
  // Set through the cubit, since with no to-go order there is no chip to tap.
  config->selectTableFilter(u"ToGo"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(chip(table, u"To-Go / Delivery"_s), nullptr);
  EXPECT_FALSE(modal->hasSection(area));
  EXPECT_TRUE(modal->hasSection(service));
  EXPECT_EQ(bar->pillTexts(), QStringList{u"To-Go / Delivery"_s});
}

// The filters are combined: o1 passes "Dine in" but is not to-go, o2 is to-go but not dine-in, so
// no order is left. Both pills stay up to show why the board is empty.
TEST_F(KdsFilterDialogTest, FiltersThatExcludeEachOtherEmptyTheBoardAndShowBoth) {
  show({filterOrder(u"o1"_s, u"T1"_s), filterOrder(u"o2"_s, std::nullopt, true)});
  // The board keeps a pointer to this local clock, while the window lives on until TearDown. That
  // is why the board is deleted by hand at the end of the test.
  TimeService clock{nullptr, timers};
  auto* board = new KDSOrderListWidget({.orders = orders,
                                        .config = config,
                                        .tables = tables,
                                        .printer = nullptr,
                                        .clock = &clock,
                                        .animationMs = [] { return qint64{0}; }},
                                       window.get());
  window->layout()->addWidget(board);
  QCoreApplication::processEvents();
  EXPECT_EQ(board->shown().size(), 2u);
  tap(service, u"Dine in"_s);
  tap(table, u"To-Go / Delivery"_s);
  EXPECT_TRUE(board->shown().empty());
  EXPECT_EQ(bar->pillTexts(), (QStringList{u"Dine in"_s, u"To-Go / Delivery"_s}));
  delete board;
}

// Walks the sheet with Tab from the group switch, then presses a chip with Space.
TEST_F(KdsFilterDialogTest, TabReachesEveryChipAndSpacePressesIt) {
  show({filterOrder(u"o1"_s, u"T1"_s)});
  modal->groupSwitch()->setFocus(Qt::TabFocusReason);
  QStringList reached;
  // Ends at the first widget that is not a chip. The limit of 20 is above the 11 chips expected
  // and stops the walk if focus goes round in a circle.
  for (int i = 0; i < 20; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* c = qobject_cast<KdsFilterChipWidget*>(QApplication::focusWidget());
    if (!c) break;
    reached << c->text();
  }
  // The table section has no to-go chip here, because the only order has a table.
  EXPECT_EQ(reached, (QStringList{u"All channels"_s, u"Dine in"_s, u"To-Go / Delivery"_s, u"All"_s,
                                  u"⚡ Priority"_s, u"🔴 SLA Warning"_s, u"All areas"_s, u"Hall"_s,
                                  u"Patio"_s, u"All tables"_s, u"T1"_s}));
  KdsFilterChipWidget* hall = chip(area, u"Hall"_s);
  hall->setFocus(Qt::TabFocusReason);
  QTest::keyClick(hall, Qt::Key_Space);
  QCoreApplication::processEvents();
  EXPECT_EQ(config->state().selectedTableGroupFilter, u"g1"_s);
  // Rebuilt, the focus stays on the same place.
  auto* focused = qobject_cast<KdsFilterChipWidget*>(QApplication::focusWidget());
  // The focused widget is asked for again because the press rebuilt the chips, so the earlier
  // pointer may no longer be valid.
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused->text(), u"Hall"_s);
}

// Builds the sheet at two window sizes with three filters set, checks that the texts are readable
// and saves a picture of each.
TEST_F(KdsFilterDialogTest, TextsReadAndScreenshots) {
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  for (QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    show({filterOrder(u"o1"_s, u"T1"_s), filterOrder(u"o2"_s, std::nullopt, true)}, true, size);
    config->setPriorityFilter(KdsPriorityFilter::warningOnly);
    config->selectTableGroupFilter(u"g1"_s);
    config->toggleGroupByTable();
    QCoreApplication::processEvents();
    // The group's pill shows its name, "Hall", although the stored value is g1.
    EXPECT_EQ(bar->pillTexts(), (QStringList{u"🔴 SLA Warning"_s, u"Hall"_s, u"Group by table"_s}));
    for (const QString& section : {service, priority, area, table})
      for (KdsFilterChipWidget* c : modal->chips(section)) {
        SCOPED_TRACE(c->text().toStdString());
        // A ratio of 4.5 to 1 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(contrastRatio(c->textColor().rgba(), c->faceColor().rgba()), 4.5);
      }
    // The pills' and the link's texts on the strip's tinted face over white.
    const QColor tint = QColor::fromRgba(ActiveFilterSubHeaderBarWidget::kFace);
    // The strip's colour is partly transparent, so it is blended over white before its contrast is
    // measured. A channel of 100 at alpha 0.2 becomes 100 * 0.2 + 255 * 0.8 = 224.
    const double a = tint.alphaF();
    const QRgb strip =
        qRgb(qRound(tint.red() * a + 255 * (1 - a)), qRound(tint.green() * a + 255 * (1 - a)),
             qRound(tint.blue() * a + 255 * (1 - a)));
    EXPECT_GE(contrastRatio(KdsFilterChipWidget::kSelectedText, 0xFFFFFFFF), 4.5);
    EXPECT_GE(contrastRatio(AppColors::primary, strip), 4.5);
    EXPECT_GE(contrastRatio(AppColors::text, strip), 4.5);
    // Leaves time for layout and painting to settle before the window is grabbed.
    QTest::qWait(50);
    // The size is part of the name, as in kds_filter_sheet_1280x800.png, so the second picture
    // does not overwrite the first.
    EXPECT_TRUE(zelmora_test::writePng(
        window->grab(),
        folder + u"/kds_filter_sheet_%1x%2.png"_s.arg(size.width()).arg(size.height())));
    window.reset();
    // The cubit outlives the window, and grouping is a toggle: without this reset the second round
    // would switch it off and lose its pill.
    config->resetAllFilters();
  }
}

}  // namespace
}  // namespace zelmora_test
