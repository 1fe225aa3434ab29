// The movements page "/inOut" over the real holder and a gated repository: its content by state,
// the cards' numbers and the paging, the filter bar's debounced texts, dropdowns and range, the
// quick actions into the request editor, the keyboard, the contrast and pictures of its states.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>

#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/presentation/features/inventory/common/widgets/date_range_picker_widget.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/in_out/screens/in_out_screen.h"
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_widget.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_modify_screen.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/range_calendar.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/svg_icon.h"
#include "tests/app/presentation/features/inventory/in_out_fakes.h"
#include "tests/app/presentation/features/inventory/request_inbound_fake.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using in_out_test::GatedInOutRepository;
using Answer = GatedInOutRepository::Answer;

// Lookup data for the filter bar. The loads finish without waiting on a gate, so SetUp can run
// them to their end.
class MovesInventory final : public InventoryRepository {
 public:
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override {
    co_return std::vector<WarehouseModel>{{.id = u"wh-1"_s, .name = u"Kho chính"_s}};
  }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override { co_return {}; }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override {
    VendorModel named;
    named.id = u"v-1"_s;
    named.name = u"Vinamilk"_s;
    // Its name is left unset so that the source dropdown has to fall back to "Unknown" for it.
    VendorModel nameless;
    nameless.id = u"v-2"_s;
    co_return std::vector<VendorModel>{named, nameless};
  }
};

// Unlike a grouped list's rows, these each have a code of their own: i = 3 gives t-3 and
// NHAP-1003. The other values are fixed, with the total equal to 2.5 x 150000 = 375000.
InOutTransactionItemModel moveRow(int i, const char* type = "import_from_vendors_to_warehouses") {
  InOutTransactionItemModel item;
  item.transactionId = u"t-%1"_s.arg(i);
  item.ingredientId = u"ing-1"_s;
  item.transactionType = QString::fromLatin1(type);
  item.code = u"NHAP-%1"_s.arg(1000 + i);
  item.ingredientName = u"Cà phê hạt"_s;
  item.sourceName = u"Vinamilk"_s;
  item.destinationName = u"Kho chính"_s;
  item.requestQuantity = 2.5;
  item.measureUnitCode = u"kg"_s;
  item.unitCost = 150000;
  item.total = 375000;
  item.createdAt = DateTime::parse("2026-03-01T01:05:00.000Z");
  return item;
}

// Drives the page through three things a test controls: the answers queued in the repository, the
// rig's virtual timers, and the gates that hold an answer back. Queue answers before the action
// that asks for them, then call settle() so that the load can finish and the page can follow.
class TransactionScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zelmora_test::registerRequestEditorHolder();  // the quick actions open the editor
    registerInboundModifyPage(routes);
    // Built here and not beside its declaration, so that restart() gets a holder over its new
    // repository.
    bloc = std::make_shared<InvInOutBloc>(repository);
    zelmora_test::runTask(inventory->getAllVendors());
    // The dropdowns take their choices from these lists, so both loads finish before a page is
    // opened.
    zelmora_test::runTask(inventory->getAllWarehouses());
    rig.root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.root));
    rig.root->activateWindow();
  }
  // The order matters. Opening the gates lets held loads run on, the window and its page go while
  // their holders are still open, and the holders are closed last. The window pointer is cleared
  // because the rig outlives this body and restart() puts a new window there.
  void TearDown() override {
    for (auto& gate : gates) gate->open();
    delete rig.root;
    rig.root = nullptr;
    bloc->close();
    inventory->close();
  }

  // A new window, holder and repository for the next case of a table.
  void restart() {
    // GoogleTest has already called SetUp before the test body, so a window exists even for the
    // first case. It will also call TearDown after the last case, which then ends the objects made
    // here.
    TearDown();
    // Must follow TearDown, which still needs the old gates to release their loads.
    gates.clear();
    rig.root = new Navigator;
    // This window is made by hand, so it needs the style sheet and the size set here; the contrast
    // checks and the 1280x800 pictures depend on them.
    rig.root->setStyleSheet(Theme::styleSheet());
    rig.root->resize(1280, 800);
    // Replaced before SetUp, which builds the bloc over whatever repository is current.
    repository = std::make_shared<GatedInOutRepository>();
    inventory = std::make_shared<InventoryCubit>(std::make_shared<MovesInventory>(), nullptr);
    SetUp();
  }
  void open() {
    rig.root->open(std::make_unique<Route>(RouteSettings{InventoryRouteName::inOut}, [this] {
      screen = new InvTransactionScreen({.bloc = bloc,
                                         .inventory = inventory,
                                         .timers = rig.timers,
                                         .section = {rig.root, &routes}});
      return screen.data();
    }));
    settle();
  }
  // The first load waits out the first layout on virtual time; answers resume on the loop.
  void settle() {
    // One round is not enough: the layout's timer starts the load, the answer resumes on the event
    // loop, and the page's own changes may queue more.
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      rig.settle();
    }
    // processEvents() leaves deferred deletes alone, so widgets dropped during the rounds are
    // deleted here and later findChild calls do not meet them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The fixture keeps a share of the gate, so TearDown can open it even when a failed ASSERT ends
  // the test before it does so.
  std::shared_ptr<zelmora_test::CoroGate> gate() {
    gates.push_back(std::make_shared<zelmora_test::CoroGate>());
    return gates.back();
  }
  static std::vector<InOutTransactionItemModel> rows(int count) {
    std::vector<InOutTransactionItemModel> out;
    for (int i = 0; i < count; ++i) out.push_back(moveRow(i));
    return out;
  }
  // Leaves the text waiting: no time passes here, so the caller has to advance the timers by 300
  // ms before a request is made.
  void type(SearchFilterWidget* field, const QString& text) {
    QWidget* input = field->field()->input();
    input->setFocus();
    QTest::keyClicks(input, text);
  }
  void choose(DropdownFilterBase* dropdown, const QString& text) {
    // findText() gives -1 when the entry is missing. The ASSERT then returns from this helper
    // only, and the calling test goes on with the old choice.
    const int at = dropdown->box()->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    dropdown->box()->setCurrentIndex(at);
    // QComboBox emits activated when a user picks an entry, not when code sets the index, so the
    // signal is sent by hand to act as a user's choice.
    emit dropdown->box()->activated(at);
    settle();
  }

  payment_test::WidgetRig rig;
  InventoryRoutes routes;  // the editor the quick actions open
  std::shared_ptr<GatedInOutRepository> repository = std::make_shared<GatedInOutRepository>();
  std::shared_ptr<InventoryCubit> inventory =
      std::make_shared<InventoryCubit>(std::make_shared<MovesInventory>(), nullptr);
  std::shared_ptr<InvInOutBloc> bloc;
  QPointer<InvTransactionScreen> screen;
  std::vector<std::shared_ptr<zelmora_test::CoroGate>> gates;
};

// Each case gets a fresh window and repository, so no rows or status carry over from the case
// before. The two failure cases show the rule: an error view appears just when there are no rows
// to keep.
TEST_F(TransactionScreenTest, ContentFollowsTheState) {
  const struct {
    const char* what;
    std::vector<Answer> answers;  // the first load, then a reload of page 1
    bool reload;
    const char* shown;
  } cases[] = {
      {"loading without rows",
       {{.gate = std::make_shared<zelmora_test::CoroGate>()}},
       false,
       "placeholders"},
      {"failure without rows", {{.fail = true}}, false, "error"},
      {"success without rows",
       {{.total = 0, .items = std::vector<InOutTransactionItemModel>{}}},
       false,
       "empty"},
      {"rows", {{.total = 3, .items = rows(3)}}, false, "rows"},
      {"failure with rows keeps them",
       {{.total = 3, .items = rows(3)}, {.fail = true}},
       true,
       "rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    for (const Answer& a : c.answers) {
      repository->answers.push_back(a);
      // Done after restart(), which empties the list. The case's load stays suspended through its
      // checks and is released by the next TearDown.
      if (a.gate) gates.push_back(a.gate);
    }
    open();
    if (c.reload) {
      screen->onRetry();
      settle();
    }
    EXPECT_EQ(screen->shownContent(), QString::fromLatin1(c.shown));
    if (c.reload) {
      // The failure is in the state even though the rows are what is shown, and the paging bar
      // stays so that the user can move on.
      EXPECT_EQ(bloc->state().status, InvInOutStatus::failure);
      EXPECT_TRUE(screen->pagination()->isVisible());
    }
  }
}

TEST_F(TransactionScreenTest, TheFirstStateShowsPlaceholdersUntilTheFirstLayoutLoads) {
  // The page is opened without the helper, because open() also settles and would run past the
  // moment checked here. The builder has run by the time this call returns, so screen can be used
  // on the next line.
  rig.root->open(std::make_unique<Route>(RouteSettings{InventoryRouteName::inOut}, [this] {
    screen = new InvTransactionScreen({.bloc = bloc,
                                       .inventory = inventory,
                                       .timers = rig.timers,
                                       .section = {rig.root, &routes}});
    return screen.data();
  }));
  EXPECT_EQ(screen->shownContent(), u"placeholders"_s);
  EXPECT_TRUE(repository->calls.empty()) << "not before the first layout";
  settle();
  // Settling lets the first layout pass, and exactly one load follows it: page 1 at the default
  // size of 10.
  ASSERT_EQ(repository->calls.size(), 1u);
  EXPECT_EQ(repository->calls[0].limit, 10);
  EXPECT_EQ(repository->calls[0].start, 0);
}

TEST_F(TransactionScreenTest, NumbersAcrossPagesAndPaging) {
  // A total of 95 makes 10 pages of 10, 5 pages of 20 and 2 pages of 50, so the pages asked for
  // below all exist.
  repository->answers.push_back({.total = 95, .items = rows(10)});
  open();
  EXPECT_EQ(screen->cards()->delegate()->firstNumber(), 1);
  // Page 2 at 10 starts at 11.
  repository->answers.push_back({.total = 95, .items = rows(10)});
  screen->onPageChanged(2);
  settle();
  // The request's offset counts from 0 and the card numbers from 1: page 2 at 10 skips (2 - 1) x
  // 10 = 10 rows and its first card is 11.
  EXPECT_EQ(repository->calls.back().start, 10);
  EXPECT_EQ(screen->cards()->delegate()->firstNumber(), 11);
  // Page 3 at 20 starts at 41.
  repository->answers.push_back({.total = 95, .items = rows(20)});
  screen->onPageSizeChanged(20);
  settle();
  EXPECT_EQ(repository->calls.back().start, 0) << "a new page size starts at page 1";
  repository->answers.push_back({.total = 95, .items = rows(20)});
  screen->onPageChanged(3);
  settle();
  // (3 - 1) x 20 = 40 rows are skipped, so the first card is 41.
  EXPECT_EQ(repository->calls.back().start, 40);
  EXPECT_EQ(repository->calls.back().limit, 20);
  EXPECT_EQ(screen->cards()->delegate()->firstNumber(), 41);
  EXPECT_EQ(screen->pagination()->params().currentPage, 3);
  EXPECT_EQ(screen->pagination()->params().pageSize, 20);
  EXPECT_FALSE(screen->pagination()->params().isLoading);

  // Page size 50 on page 3: page 1 of 50, the paging bar held while it loads.
  auto held = gate();
  // The answer is held by the gate, so settle() returns with the load still under way and the page
  // can be checked in that state.
  repository->answers.push_back({.total = 95, .gate = held, .items = rows(50)});
  screen->onPageSizeChanged(50);
  settle();
  EXPECT_TRUE(screen->pagination()->params().isLoading);
  EXPECT_EQ(screen->shownContent(), u"rows"_s) << "the rows stay while the next loads";
  held->open();
  settle();
  EXPECT_EQ(repository->calls.back().start, 0);
  EXPECT_EQ(repository->calls.back().limit, 50);
  // The page number goes back to 1 together with the new size; page 3 of 50 would start at 100,
  // past the 95 rows.
  EXPECT_EQ(screen->pagination()->params().currentPage, 1);
  EXPECT_EQ(screen->pagination()->params().pageSize, 50);
  // Retry keeps the size and goes back to page 1.
  screen->onRetry();
  settle();
  EXPECT_EQ(repository->calls.back().limit, 50);
  EXPECT_EQ(repository->calls.back().start, 0);
}

TEST_F(TransactionScreenTest, TheRetryButtonLoadsPageOneAgain) {
  repository->answers.push_back({.fail = true});
  open();
  ASSERT_EQ(screen->shownContent(), u"error"_s);
  repository->answers.push_back({.total = 3, .items = rows(3)});
  // Goes through the button itself, where other tests call onRetry() directly, so this one covers
  // the connection between the two.
  rig.click(screen->retryButton());
  settle();
  EXPECT_EQ(repository->calls.size(), 2u);
  EXPECT_EQ(screen->shownContent(), u"rows"_s);
}

TEST_F(TransactionScreenTest, TheErrorViewDrawsACloudCrossedOut) {
  repository->answers.push_back({.fail = true});
  open();
  ASSERT_EQ(screen->shownContent(), u"error"_s);
  // The view's object name is the same word that shownContent() gives for it.
  auto* view = screen->findChild<QWidget*>(u"error"_s);
  ASSERT_NE(view, nullptr);
  auto* icon = view->findChild<SvgIcon*>();
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(icon->isValid()) << icon->asset().toStdString();
  // Four pixels a unit of the icon's 24-unit box.
  const QImage face = SvgIcon::render(icon->asset(), QSize(96, 96), Qt::black);
  const auto inked = [&](double x, double y) {
    // Units become pixels by multiplying by 4 and cutting the fraction: (8.3, 6.45) reads pixel
    // (33, 25). A point counts as drawn when it is more than about half opaque, which keeps faint
    // antialiased edges out.
    return qAlpha(face.pixel(static_cast<int>(x * 4), static_cast<int>(y * 4))) > 128;
  };
  EXPECT_TRUE(inked(12, 5)) << "the cloud's top";
  EXPECT_TRUE(inked(10, 18)) << "the cloud's base";
  EXPECT_TRUE(inked(3.5, 3.5) && inked(20.5, 20.5)) << "a slash past the cloud at both corners";
  EXPECT_TRUE(inked(12, 12)) << "the slash across it";
  // This is the gap that keeps the slash readable against the outline; an icon with the slash
  // simply laid over a whole cloud would fail here.
  EXPECT_FALSE(inked(8.3, 6.45)) << "the cloud's outline stops short of the slash";
}

// Follows one field through typing, emptying and typing again, then checks that a second field
// changes its own part of the filter and leaves the rest.
TEST_F(TransactionScreenTest, TheTextFieldsSendTheirLastTrimmedText300msLater) {
  open();
  const std::size_t before = repository->calls.size();
  SearchFilterWidget* code = screen->filterBar()->codeSearch();
  type(code, u"NH"_s);
  // On the virtual clock the edits fall at 0, 200 and 400 ms. Each must restart the wait, so
  // nothing is sent at 699 and one request goes out at 700. A wait counted from the first edit
  // would have fired at 300, with the field already emptied.
  rig.timers->advance(200ms);
  QWidget* input = code->field()->input();
  QTest::keyClick(input, Qt::Key_Backspace);
  QTest::keyClick(input, Qt::Key_Backspace);
  rig.timers->advance(200ms);
  QTest::keyClicks(input, u" XUAT "_s);
  rig.timers->advance(299ms);
  // Gives a request sent too early the chance to arrive before the count is compared.
  QCoreApplication::processEvents();
  EXPECT_EQ(repository->calls.size(), before) << "still within the wait";
  rig.timers->advance(1ms);
  settle();
  ASSERT_EQ(repository->calls.size(), before + 1) << "one change for the three edits";
  EXPECT_EQ(repository->calls.back().transactionCode, u"XUAT"_s);
  EXPECT_EQ(bloc->state().filter.transactionCode, u"XUAT"_s);
  EXPECT_EQ(repository->calls.back().start, 0);

  // Spaces only: no code.
  QWidget* field = code->field()->input();
  // Six presses cover the whole of " XUAT ", both spaces included.
  for (int i = 0; i < 6; ++i) QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, u"   "_s);
  rig.timers->advance(300ms);
  settle();
  // Blank text becomes no value at all, not an empty string, so the request has no code limit.
  EXPECT_FALSE(repository->calls.back().transactionCode.has_value());
  EXPECT_FALSE(bloc->state().filter.transactionCode.has_value());

  // The material's field keeps the others.
  type(screen->filterBar()->ingredientSearch(), u"ca phe"_s);
  rig.timers->advance(300ms);
  settle();
  EXPECT_EQ(repository->calls.back().ingredientName, u"ca phe"_s);
  EXPECT_TRUE(repository->calls.back().dateRange.has_value()) << "the 30-day range stays";
}

// Walks the dropdowns through set, combine, remove and fail. After each choice the last request
// shows whether the other fields of the filter were kept.
TEST_F(TransactionScreenTest, DropdownsReplaceOnlyTheirFieldAndAllRemovesIt) {
  open();
  TransactionFilterWidget* bar = screen->filterBar();
  QStringList sources;
  // The entries are read in order, because the expectation covers their order as well as their
  // names.
  for (int i = 0; i < bar->sourceFilter()->box()->count(); ++i)
    sources << bar->sourceFilter()->box()->itemText(i);
  EXPECT_EQ(sources, (QStringList{u"All"_s, u"Vinamilk"_s, u"Unknown"_s, u"Kho chính"_s}))
      << "vendors, then warehouses; a nameless one as Unknown";
  EXPECT_EQ(bar->typeFilter()->box()->count(), 13) << "All and the twelve types";
  EXPECT_EQ(bar->typeFilter()->box()->itemText(12), QString()) << "unknown has no label";

  choose(bar->sourceFilter(), u"Vinamilk"_s);
  EXPECT_EQ(repository->calls.back().fromId, u"v-1"_s);
  choose(screen->filterBar()->typeFilter(),
         inventory::title(inventory::TransactionTypeEnum::transferFromWarehousesToLost));
  EXPECT_EQ(repository->calls.back().transactionType,
            inventory::TransactionTypeEnum::transferFromWarehousesToLost);
  EXPECT_EQ(repository->calls.back().fromId, u"v-1"_s) << "the source stays";
  EXPECT_EQ(screen->filterBar()->sourceFilter()->shownText(), u"Vinamilk"_s);
  choose(screen->filterBar()->sourceFilter(), u"All"_s);
  // "All" removes the limit: the source has no value, while the type chosen before it stays in the
  // request.
  EXPECT_FALSE(repository->calls.back().fromId.has_value());
  EXPECT_EQ(repository->calls.back().transactionType,
            inventory::TransactionTypeEnum::transferFromWarehousesToLost);

  // A failed load leaves the previous filter, which the dropdowns show again.
  repository->answers.push_back({.fail = true});
  choose(screen->filterBar()->destinationFilter(), u"Kho chính"_s);
  EXPECT_EQ(repository->calls.back().toId, u"wh-1"_s);
  // The request did carry wh-1, but the state takes over a filter only when its load succeeds. The
  // dropdown follows the state and falls back to its hint, so the bar does not show a limit that
  // the rows do not have.
  EXPECT_FALSE(bloc->state().filter.toId.has_value());
  EXPECT_TRUE(screen->filterBar()->destinationFilter()->showsHint());
}

TEST_F(TransactionScreenTest, ARangeKeepsTheOtherFieldsAndCountsItsLastDayWhole) {
  // Set before the page opens, so that the page's range and the test's idea of today come from the
  // same zone. ICT-7 is UTC+7 in POSIX notation.
  zelmora_test::ScopedTimeZone zone("ICT-7");
  open();
  // A source is chosen first so that there is another field for the new range to keep.
  choose(screen->filterBar()->sourceFilter(), u"Vinamilk"_s);
  DateRangePickerWidget* range = screen->filterBar()->dateRange();
  range->open();
  settle();
  // The panel is looked up from the window after settling, as it exists only once the range field
  // has been opened.
  auto* panel = rig.root->findChild<DateRangePanel*>();
  ASSERT_NE(panel, nullptr);
  const QDate today = QDate::currentDate();
  // The first pick is the range's start and the second its end; nothing is requested until the
  // button confirms them.
  panel->pick(today.addDays(-60));
  panel->pick(today);
  rig.click(panel->confirmButton());
  settle();
  const auto& call = repository->calls.back();
  EXPECT_EQ(call.fromId, u"v-1"_s);
  ASSERT_TRUE(call.dateRange.has_value());
  EXPECT_EQ((*call.dateRange)[0],
            today.addDays(-60).toString(u"yyyy-MM-dd"_s) + u"T00:00:00.000"_s);
  // The end is the last millisecond of the day. With midnight at its start as the end, everything
  // recorded today would fall outside the range.
  EXPECT_EQ((*call.dateRange)[1], today.toString(u"yyyy-MM-dd"_s) + u"T23:59:59.999"_s)
      << "today's movements stay in the range";
}

TEST_F(TransactionScreenTest, QuickActionsOpenTheEditorAndASaveReloads) {
  repository->answers.push_back({.total = 3, .items = rows(3)});
  open();
  // Moves away from the default of 10, so the reload after a save can be seen to use the current
  // size.
  screen->onPageSizeChanged(20);
  settle();
  const struct {
    TransactionActionButton* button;
    const char* type;
    // What the editor is closed with: true stands for a save, and no value for closing without a
    // result.
    std::optional<bool> result;
    bool reloads;
  } cases[] = {
      {screen->importAction(), "import_from_vendors_to_warehouses", true, true},
      {screen->returnAction(), "transfer_from_warehouses_to_vendors", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Counted anew for each case, since the case before may have reloaded.
    const std::size_t before = repository->calls.size();
    rig.click(c.button->tapTarget());
    settle();
    const Route* top = rig.root->top();
    ASSERT_EQ(top->settings().name, InventoryRouteName::inboundModify);
    // The pointer form of any_cast gives null on a wrong type where the reference form would
    // throw, so a mismatch is reported by the ASSERT below. The arguments belong to the route and
    // are read before it is popped.
    const auto* args = std::any_cast<RequestInboundModifyArgs>(&top->settings().arguments);
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->transactionType, QString::fromLatin1(c.type));
    // With no detail attached the editor starts a new request and does not open an existing one.
    EXPECT_EQ(args->transactionDetail, nullptr);
    if (c.result)
      rig.root->pop(*c.result);
    else
      rig.root->pop();
    settle();
    EXPECT_EQ(repository->calls.size(), before + (c.reloads ? 1 : 0));
    if (c.reloads) {
      EXPECT_EQ(repository->calls.back().start, 0);
      EXPECT_EQ(repository->calls.back().limit, 20) << "the current page size";
    }
  }
}

TEST_F(TransactionScreenTest, KeyboardContrastAndPictures) {
  repository->answers.push_back({.total = 95, .items = rows(10)});
  open();
  // The list holds ten names for nine steps, as the starting field is included. The three
  // dropdowns share one name, as do the two quick actions, so the walk proves their number and
  // place but not which is which.
  const QStringList walk =
      payment_test::WidgetRig::tabWalk(screen->filterBar()->dateRange()->field(), 9);
  EXPECT_EQ(walk, (QStringList{u"dateRangeField"_s, u"transactionCodeSearch"_s,
                               u"transactionIngredientSearch"_s, u"dropdownFilter"_s,
                               u"dropdownFilter"_s, u"dropdownFilter"_s, u"tap"_s, u"tap"_s,
                               u"transactionCards"_s, u"pageSize"_s}));
  // Return on a quick action opens the editor.
  screen->returnAction()->tapTarget()->setFocus();
  // Sent to the focused tap target, to show that the action works without a mouse.
  QTest::keyClick(screen->returnAction()->tapTarget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(rig.root->top()->settings().name, InventoryRouteName::inboundModify);
  // Back to the movements page, so that the contrast check and the pictures below are of it and
  // not of the editor.
  rig.root->pop();
  settle();
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.screenshot(u"in_out_rows_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"in_out_rows_960x640.png"_s);
  // A greater y puts the destination dropdown on a lower row than the date range, which can happen
  // only if the bar has wrapped.
  EXPECT_GT(screen->filterBar()->destinationFilter()->y(), screen->filterBar()->dateRange()->y())
      << "the controls wrap at 960";
}

// Takes each state without rows at two window sizes. The failed and empty answers finish while
// open() settles; the gated one stays pending, which keeps the placeholders on screen for both
// pictures.
TEST_F(TransactionScreenTest, PicturesOfTheEmptyStates) {
  const struct {
    Answer answer;
    const char* name;
  } cases[] = {
      {{.gate = std::make_shared<zelmora_test::CoroGate>()}, "in_out_placeholders"},
      {{.fail = true}, "in_out_error"},
      {{.total = 0, .items = std::vector<InOutTransactionItemModel>{}}, "in_out_empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Also brings the window back to 1280x800 after the previous case left it at 960x640.
    restart();
    repository->answers.push_back(c.answer);
    // The fixture shares the gate from the table, so the pending load is released when this case's
    // window is torn down.
    if (c.answer.gate) gates.push_back(c.answer.gate);
    open();
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(QString::fromLatin1(c.name) + u"_1280x800.png"_s);
    rig.root->resize(960, 640);
    rig.screenshot(QString::fromLatin1(c.name) + u"_960x640.png"_s);
  }
}

}  // namespace
}  // namespace zelmora
