// The ingredient stock report's page over a scripted report repository: its content states,
// the period and filters, the card numbers and the summary, the recreate flow, the keyboard,
// the contrast of the cards' colours and pictures of its states.

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/date_range_picker_widget.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_stock_cubit.h"
#include "app/presentation/features/inventory/ingredient/screens/ingredient_stock_screen.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_item_widget.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/inventory/ingredient_stock_fakes.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;
using stock_test::ScriptedReportRepository;
using stock_test::stockRow;

// 2025-12-07T09:30:00Z, 16:30 in Vietnam.
constexpr qint64 kReportNow = 1765099800LL * 1000000;

// Builds rows with the ids ing-0, ing-1 and so on. amountEnd is in cents, so three default rows
// sum to $3.00 in the summary bar.
std::vector<IngredientStockModel> stockRows(int count, double amountEnd = 100) {
  std::vector<IngredientStockModel> rows;
  for (int i = 0; i < count; ++i) {
    Json units = Json::object();
    units["kg"] = "Kilogram";
    units["g"] = "Gram";
    IngredientStockModel row = stockRow(u"ing-%1"_s.arg(i), units);
    // Each unit has a different figure, so a switch from kg to g can be seen on the card.
    row.inStock = StockQuantityMap::read(Json{{"kg", 2.5}, {"g", 2500}});
    row.amountEnd = amountEnd;
    rows.push_back(row);
  }
  return rows;
}

// Puts the screen, its cubit and a scripted repository into one window. A test fills repo->answers
// first, then calls open() and pump(). The zone is declared ahead of the clocks, the repository
// and the cubit, so local dates are already Vietnamese when those are built.
struct ReportRig : payment_test::WidgetRig {
  ReportRig() { holder = std::make_shared<IngredientStockCubit>(repo, clock); }
  ~ReportRig() {
    // Closes dialogs a test left open, while the window still exists. The limit of three keeps a
    // frame that will not go away from looping forever.
    for (int i = 0; i < 3 && frame(); ++i) {
      root->pop();
      // Waits for the closing to finish before the next round asks for the top frame again.
      EXPECT_TRUE(zelmora_test::waitUntilSettled(root));
    }
    holder->close();
  }
  IngredientStockScreen* open() {
    screen = mount(new IngredientStockScreen(holder));
    return screen;
  }
  // Lets the first layout's load and every answer not held by a gate run.
  void pump() {
    // Several rounds, because handling one event can post others: an answer resumes a load, and
    // the new state then updates widgets.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // processEvents leaves objects passed to deleteLater alone, so they are deleted here.
    // Otherwise replaced widgets could still turn up in findChild and findChildren.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Returns null when there is no route or the top one is not a modal frame, so the tests use it
  // to ask whether a dialog is open.
  ModalFrame* frame() const {
    const Route* top = root->top();
    return top ? qobject_cast<ModalFrame*>(top->widget()) : nullptr;
  }
  // Needs an open dialog, as frame() is used without a null check. Callers wait for the frame
  // first.
  QString frameText() const {
    QStringList texts;
    for (auto* label : frame()->findChildren<QLabel*>()) texts << label->text();
    return texts.join(u'\n');
  }
  zelmora_test::ScopedTimeZone zone{"Asia/Ho_Chi_Minh"};
  zelmora::ScopedFixedClock fixed{kReportNow};
  FixedClock clock{kReportNow};
  std::shared_ptr<ScriptedReportRepository> repo = std::make_shared<ScriptedReportRepository>();
  std::shared_ptr<IngredientStockCubit> holder;
  IngredientStockScreen* screen = nullptr;
};

TEST(IngredientStockScreen, PlaceholdersThenTheRowsOfTheLastSevenDays) {
  ReportRig rig;
  auto gate = std::make_shared<zelmora_test::CoroGate>();
  // The gate keeps the first answer back, so the loading state can be looked at for as long as the
  // test needs.
  rig.repo->answers = {{stockRows(3), 45, false, gate}};
  rig.open();
  // Checked before any event has run: the page must show placeholders from the start, not flash
  // the empty view before its first load begins.
  EXPECT_EQ(rig.screen->shownContent(), u"placeholders"_s);
  rig.pump();
  EXPECT_EQ(rig.screen->shownContent(), u"placeholders"_s) << "loading without rows";
  EXPECT_EQ(rig.screen->dateRange()->text()->text(), u"30/11/2025 \u2013 07/12/2025  \u2713"_s)
      << "the period in local dates";
  gate->open();
  rig.pump();
  EXPECT_EQ(rig.screen->shownContent(), u"rows"_s);
  EXPECT_TRUE(rig.screen->summaryBar()->isVisible());
  // The answer says 45 while only 3 rows came with it, which tells the report's total apart from
  // the number of cards shown.
  EXPECT_EQ(rig.screen->currentStock()->text(), u"45"_s) << "the report's count, all pages";
  // The sum of the rows on the page: 3 times 100 cents.
  EXPECT_EQ(rig.screen->finalAmount()->text(), u"$3.00"_s);
  EXPECT_EQ(rig.screen->finalAmount()->palette().color(QPalette::WindowText).rgba(),
            stock_card_colors::greenText);
  EXPECT_EQ(rig.screen->warehouseFilter()->box()->count(), 2) << "the all-entry and wh-1";
  // The tester checks the filled model now and again on each change it signals. In fatal mode a
  // broken model rule aborts the run.
  QAbstractItemModelTester tester(rig.screen->cards()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  rig.screenshot(u"ingredient_stock_rows_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"ingredient_stock_rows_960x640.png"_s);
}

TEST(IngredientStockScreen, NumbersSummaryAndContentByState) {
  const struct {
    const char* what;
    int page;
    int rows;
    double amountEnd;
    bool fail;
    const char* content;
    // The numbering runs on across pages: with 20 rows a page, page 2 starts at (2 - 1) * 20 + 1 =
    // 21. Cases without rows do not check it, nor the colour.
    int firstNumber;
    QRgb amountColour;
  } cases[] = {
      {"page 2 at 20 starts at 21", 2, 20, 100, false, "rows", 21, stock_card_colors::greenText},
      {"a sum of 0 is red", 1, 2, 0, false, "rows", 1, stock_card_colors::redText},
      {"no rows: the empty view", 1, 0, 0, false, "empty", 0, 0},
      {"a failure without rows: the error view", 1, 0, 0, true, "error", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReportRig rig;
    // Two equal answers: the first serves the opening load, the second the page change in the case
    // that makes one.
    rig.repo->answers = {{stockRows(c.rows, c.amountEnd), 45, c.fail},
                         {stockRows(c.rows, c.amountEnd), 45, c.fail}};
    rig.open();
    rig.pump();
    if (c.page > 1) {
      zelmora_test::runTask(rig.holder->loadPage(c.page));
      rig.pump();
    }
    EXPECT_EQ(rig.screen->shownContent(), QString::fromUtf8(c.content));
    if (c.rows) {
      const auto& cards = *rig.screen->cards()->model()->rows();
      EXPECT_EQ(cards.front().rowNumber, c.firstNumber);
      EXPECT_EQ(rig.screen->finalAmount()->palette().color(QPalette::WindowText).rgba(),
                c.amountColour);
      EXPECT_TRUE(rig.screen->pagination()->isVisible());
    } else {
      // Without rows there is nothing to sum or to page through, even though the answer's total
      // still says 45.
      EXPECT_FALSE(rig.screen->summaryBar()->isVisible());
      EXPECT_FALSE(rig.screen->pagination()->isVisible());
    }
    if (c.fail) {
      EXPECT_EQ(rig.screen->errorText()->text(), u"Failed to fetch ingredient stock: down"_s);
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
        // The label must be at least as tall as its text needs at its present width, and the next
        // check asks that the whole message fits on one line.
        EXPECT_GE(message->height(), message->heightForWidth(message->width()));
        EXPECT_GE(message->width(), message->fontMetrics().horizontalAdvance(message->text()));
      }
      rig.screenshot(u"ingredient_stock_error_1280x800.png"_s);
      // Replaces the whole queue. The second failing answer was never used, and Retry would
      // otherwise receive it.
      rig.repo->answers = {{stockRows(1), 1}};
      rig.click(rig.screen->retryButton());
      rig.pump();
      EXPECT_EQ(rig.screen->shownContent(), u"rows"_s) << "Retry reloads";
    } else if (!c.rows) {
      rig.screenshot(u"ingredient_stock_empty_960x640.png"_s);
    }
  }
}

TEST(IngredientStockScreen, PickedDaysCountWholeAndFiltersReloadPageOne) {
  ReportRig rig;
  // One answer each for the opening load, the picked period, the chosen warehouse and the cleared
  // one.
  rig.repo->answers = {{stockRows(2), 2}, {stockRows(2), 2}, {stockRows(2), 2}, {stockRows(2), 2}};
  rig.open();
  rig.pump();
  // Vietnam is seven hours ahead of UTC, so 1 December begins at 17:00Z on 30 November and 7
  // December ends just before 17:00Z the same day.
  const std::vector<QString> picked = stockReportRangeTexts(QDate(2025, 12, 1), QDate(2025, 12, 7));
  EXPECT_EQ(picked,
            (std::vector<QString>{u"2025-11-30T17:00:00.000Z"_s, u"2025-12-07T16:59:59.999Z"_s}))
      << "local midnight to the last millisecond of the last day";
  // The range goes straight to the cubit, without the picker, and the field must follow from the
  // state alone.
  zelmora_test::runTask(rig.holder->filterByDateRange(picked));
  rig.pump();
  EXPECT_EQ(rig.screen->dateRange()->text()->text(), u"01/12/2025 \u2013 07/12/2025  \u2713"_s);
  EXPECT_EQ(rig.repo->calls.back().query.dateRange, picked);

  QComboBox* box = rig.screen->warehouseFilter()->box();
  EXPECT_TRUE(rig.screen->dateRange()->activeLook());
  EXPECT_FALSE(rig.screen->warehouseFilter()->activeLook());
  // Reads one pixel of the painted widget, a third of the way across and four rows down, clear of
  // the outline that lies in row 0.
  const auto faceOf = [](QWidget* w) { return w->grab().toImage().pixel(w->width() / 3, 4); };
  EXPECT_EQ(faceOf(box), AppColors::surface) << "plain without a value";
  // QComboBox sends activated for a choice made by the user and not for setCurrentIndex, so the
  // test emits it itself. Entry 1 is wh-1 and entry 0 stands for all warehouses.
  emit box->activated(1);
  rig.pump();
  EXPECT_EQ(rig.holder->state().selectedWarehouseId, u"wh-1"_s);
  // Asked for again after the reload instead of relying on the earlier pointer.
  box = rig.screen->warehouseFilter()->box();
  // The chosen filter: the accent tint inside an accent outline, the other one plain.
  EXPECT_TRUE(rig.screen->warehouseFilter()->activeLook());
  EXPECT_FALSE(rig.screen->ingredientFilter()->activeLook());
  EXPECT_EQ(faceOf(box), inventoryActiveFilterFill());
  const QImage boxPicture = box->grab().toImage();
  EXPECT_EQ(boxPicture.pixel(box->width() / 2, 0), kInventoryActiveFilterText) << "the outline";
  // 4.5 to 1 is the WCAG AA minimum for normal text. Both the accent text and the plain text must
  // reach it on the tinted fill.
  EXPECT_GE(contrastRatio(kInventoryActiveFilterText, inventoryActiveFilterFill()), 4.5);
  EXPECT_GE(contrastRatio(AppColors::text, inventoryActiveFilterFill()), 4.5);
  EXPECT_EQ(rig.screen->warehouseFilter()->shownText(), t().inventory().invStockUnknown())
      << "a nameless warehouse";
  emit box->activated(0);
  rig.pump();
  EXPECT_FALSE(rig.holder->state().selectedWarehouseId) << "\"All Warehouses\" clears it";
  EXPECT_FALSE(rig.screen->warehouseFilter()->activeLook());
  EXPECT_FALSE(rig.repo->calls.back().query.warehouseId);
  // Clearing a filter changes the result set as much as setting one, so it too starts from the
  // first row.
  EXPECT_EQ(rig.repo->calls.back().start, 0);
  EXPECT_EQ(rig.screen->findChildren<DropdownFilterBase*>().size(), 2u)
      << "no warehouse-type filter: the query has no criterion for it";
}

TEST(IngredientStockScreen, RecreateAsksNamesAndReports) {
  const struct {
    const char* what;
    bool named;
    // True and false are the repository's replies; unset makes it throw. Each of the three leads
    // to its own toast.
    std::optional<bool> answer;
    const char* asked;
    const char* toast;
  } cases[] = {
      {"accepted", true, true, "\"name ing-0\"",
       "Stock report recreated successfully for \"name ing-0\""},
      {"refused, nameless", false, false, "\"this ingredient\"",
       "Failed to recreate stock report for \"this ingredient\""},
      {"failed", true, std::nullopt, "\"name ing-0\"",
       "Error recreating stock report for \"name ing-0\": Failed to recreate stock report: gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReportRig rig;
    auto rows = stockRows(1);
    // Without a name, the question and the toast both fall back to "this ingredient".
    if (!c.named) rows[0].ingredientName.reset();
    // The second answer is for the reload after an accepted recreate; the other two cases leave it
    // unused.
    rig.repo->answers = {{rows, 1}, {rows, 1}};
    rig.repo->recreateAnswer = c.answer;
    rig.open();
    rig.pump();
    rig.screen->cards()->view()->setFocus();
    QTest::keyClick(rig.screen->cards()->view(), Qt::Key_Return);
    // The dialog does not open within the key press itself, so the test waits for it to appear and
    // then for it to settle before reading, picturing or clicking it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.frame() != nullptr; }, 2000));
    ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
    EXPECT_TRUE(rig.frameText().contains(QString::fromUtf8(c.asked)))
        << rig.frameText().toStdString();
    if (c.named) rig.screenshot(u"ingredient_stock_dialog_1280x800.png"_s);
    auto* group = rig.frame()->findChild<ConfirmationButtonGroupWidget*>();
    ASSERT_NE(group, nullptr);
    rig.click(group->confirmButton());
    // The toast marks the end of the recreate. The call count below is only meaningful after it,
    // since a reload comes before that point or not at all.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !payment_test::toastTextsOf(rig.root).empty(); }, 3000));
    EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(), QString::fromUtf8(c.toast));
    // An unset optional is not equal to true, so a thrown error expects one call like a refusal.
    // That one call is the opening load.
    EXPECT_EQ(rig.repo->calls.size(), c.answer == true ? 2u : 1u) << "reloaded only after yes";
  }
}

TEST(IngredientStockScreen, KeyboardWalkUnitChoiceAndEscape) {
  ReportRig rig;
  auto rows = stockRows(2);
  // The second row loses its id, without which a recreate has nothing to name to the server. It is
  // used further down for the inert button.
  rows[1].ingredientId.reset();
  rig.repo->answers = {{rows, 2}};
  rig.open();
  rig.pump();
  // The walk begins with the field itself, so three Tab presses give four names: the period, the
  // two dropdowns and the list. The list is a single stop, and its cards are reached from within.
  const QStringList walk = payment_test::WidgetRig::tabWalk(rig.screen->dateRange()->field(), 3);
  EXPECT_EQ(walk.mid(0, 4), (QStringList{u"dateRangeField"_s, u"dropdownFilter"_s,
                                         u"dropdownFilter"_s, u"ingredientStockCards"_s}));
  // Space on a card opens its units; the gram choice switches its figures.
  QListView* view = rig.screen->cards()->view();
  view->setFocus();
  view->setCurrentIndex(view->model()->index(0, 0));
  // Space and Return do different things on a card: Space opens its unit menu, Return asks about a
  // recreate.
  QTest::keyClick(view, Qt::Key_Space);
  auto* menu = rig.screen->findChild<QMenu*>(u"ingredientStockUnits"_s);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  // The menu shows labels while the cubit stores codes: Gram here becomes g below.
  EXPECT_EQ(menu->actions()[1]->text(), u"Gram"_s);
  menu->actions()[1]->trigger();
  menu->close();
  // The choice is stored in the cubit's state, and the card model must then carry the same unit.
  // Checking both covers the way there and back.
  EXPECT_EQ(rig.holder->state().selectedMeasureUnits.at(u"ing-0"_s), u"g"_s);
  EXPECT_EQ(rig.screen->cards()->model()->rows()->front().selectedUnit, u"g"_s);
  // The nameless, idless row: an inert recreate.
  EXPECT_FALSE(rig.screen->cards()->activate(1, kStockRecreateControl));
  // Return asks; Escape closes the question without a call.
  view->setCurrentIndex(view->model()->index(0, 0));
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.frame() != nullptr; }, 2000));
  ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
  // Escape goes to whatever holds the focus inside the dialog, as it would for a user, and to the
  // frame itself if nothing does.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.frame(),
                  Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.frame() == nullptr; }, 2000));
  // Dismissing the question must not count as a yes.
  EXPECT_EQ(rig.repo->recreateCalls, 0);
}

TEST(IngredientStockScreen, CardColoursReadAtFourAndAHalf) {
  namespace c = stock_card_colors;
  // The colour pairs are listed by hand so that those no row below happens to show, such as the
  // inert button or the red zero sum, are measured too.
  const struct {
    const char* what;
    QRgb text, face;
  } pairs[] = {
      {"number on its tile", c::accentText, c::tint(c::accent)},
      {"green badge", c::greenText, c::tint(c::green)},
      {"red badge", c::redText, c::tint(c::red)},
      {"blue cell", c::blueText, c::tint(c::blue)},
      {"orange cell", c::orangeText, c::tint(c::orange)},
      {"current stock", c::accentText, AppColors::surface},
      {"recreate", AppColors::surface, AppColors::primary},
      {"inert recreate", c::inertText, c::inert},
      {"summary amount", c::greenText, c::tint(c::accent)},
      {"summary zero", c::redText, c::tint(c::accent)},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.what);
    EXPECT_GE(contrastRatio(p.text, p.face), 4.5);
  }
  // The second half measures the screen as built, which catches a widget that uses colours outside
  // the list above.
  ReportRig rig;
  rig.repo->answers = {{stockRows(2), 2}};
  rig.open();
  rig.pump();
  // Comparing with an empty list, not just its size, makes a failure print the texts that are too
  // faint.
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
}

class StockReportPhoneTest : public ::testing::TestWithParam<QSize> {
 protected:
  // A fixture member exists before the test body starts and outlives it, so the rig is both built
  // and torn down under the compact layout.
  zelmora_test::ScopedCompactLayout compact;
};

// The report on a phone: the phone's menu button in its app bar, then its body by Tab as on
// the desktop; contrast and pictures.
TEST_P(StockReportPhoneTest, TheMenuButtonThenTheBodyByKeysContrastAndPictures) {
  ReportRig rig;
  // Sized before the screen is opened, so its first layout is already the phone's.
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.repo->answers = {{stockRows(3), 45, false}};
  rig.open();
  rig.pump();
  ASSERT_EQ(rig.screen->shownContent(), u"rows"_s);
  auto* bar = rig.screen->findChild<InventoryContentAppBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->menuButton(), nullptr) << "the phone's menu button";
  // The phone's bar has the menu button in place of the toggle, never both.
  EXPECT_EQ(bar->toggle(), nullptr);
  // A single Tab from the menu button must leave the bar, so the bar adds no further stop on the
  // way to the report.
  const QStringList walk = payment_test::WidgetRig::tabWalk(bar->menuButton()->tapArea(), 1);
  EXPECT_NE(walk.last(), walk.first());
  // Three checks together pin the focus down: it moved, it is still inside this screen, and it is
  // no longer in the app bar.
  EXPECT_TRUE(rig.screen->isAncestorOf(QApplication::focusWidget()))
      << walk.join(u", "_s).toStdString();
  EXPECT_FALSE(bar->isAncestorOf(QApplication::focusWidget())) << "into the body";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_stock_report_phone"_s);
}

// Runs the phone test once for each size in kPhoneWindowSizes, with edgeSizeName making the case
// names.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, StockReportPhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora
