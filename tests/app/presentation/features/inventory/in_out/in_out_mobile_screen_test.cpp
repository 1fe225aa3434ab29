// The phone movements page over the real holder and a gated repository, in the phone layout:
// the groups under the header, the filter button's two looks, the pull-up and F5, the keyboard,
// contrast and pictures at the phone sizes; the filter sheet's working copy; the new-request
// actions into the editor.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/in_out/screens/in_out_mobile_screen.h"
#include "app/presentation/features/inventory/in_out/widgets/in_out_filter_sheet.h"
#include "app/presentation/features/inventory/in_out/widgets/in_out_groups.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/pinned_header_list.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/routes/routes.h"
#include "tests/app/presentation/features/inventory/in_out_fakes.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using in_out_test::GatedInOutRepository;
using Answer = GatedInOutRepository::Answer;

// Lookup data for the page's dropdowns and sheet: one warehouse, one vendor, no units. Each
// coroutine returns without awaiting anything, so the two loads in the rig's constructor can
// finish with no gate to open.
class PhoneMovesInventory final : public InventoryRepository {
 public:
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override {
    co_return std::vector<WarehouseModel>{{.id = u"wh-1"_s, .name = u"Kho chính"_s}};
  }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override { co_return {}; }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override {
    VendorModel v;
    v.id = u"v-1"_s;
    v.name = u"Vinamilk"_s;
    co_return std::vector<VendorModel>{v};
  }
};

// Ten movements of five codes, two each, newest first.
std::vector<InOutTransactionItemModel> phoneMoves(int first = 0, int count = 10) {
  std::vector<InOutTransactionItemModel> out;
  for (int i = first; i < first + count; ++i) {
    InOutTransactionItemModel item;
    item.transactionId = u"t-%1"_s.arg(i);
    // The two rows of one code differ in ingredient, so a group holds two distinct movements and
    // not the same one twice.
    item.ingredientId = u"ing-%1"_s.arg(i % 2);
    item.transactionType = u"import_from_vendors_to_warehouses"_s;
    // Integer division pairs neighbours: 0 and 1 both give NHAP-1000, 2 and 3 give NHAP-1001. A
    // second page with first = 10 and count = 5 runs from 10 to 14 and gives NHAP-1005, NHAP-1005,
    // NHAP-1006, NHAP-1006 and NHAP-1007, three codes that the first page does not have. An odd
    // first would split a pair across the pages and change the group counts the tests expect.
    item.code = u"NHAP-%1"_s.arg(1000 + i / 2);
    item.ingredientName = i % 2 ? u"Sữa tươi"_s : u"Cà phê hạt"_s;
    item.sourceName = u"Vinamilk"_s;
    item.destinationName = u"Kho chính"_s;
    item.requestQuantity = 2.5;
    item.measureUnitCode = u"kg"_s;
    item.unitCost = 150000;
    // Quantity times unit cost: 2.5 x 150000 = 375000. Change the three together.
    item.total = 375000;
    // 01:05 UTC is 08:05 of the same day in the rig's zone, so the pictures show the same time on
    // machines in other zones.
    item.createdAt = DateTime::parse("2026-03-01T01:05:00.000Z");
    out.push_back(item);
  }
  return out;
}

// Holds the window, the route table, the repository and both holders for one test. The constructor
// loads the lookups and shows the window but opens no page, so a test can queue its answers first
// and then call open(), which makes the first request.
class PhoneMovesRig {
 public:
  explicit PhoneMovesRig(QSize size = {390, 844}) {
    zelmora_test::useWindowSize(rig.root, size);
    // Both lookups run to their end before a page exists, so the page finds the vendors and
    // warehouses already loaded.
    zelmora_test::runTask(inventory->getAllVendors());
    zelmora_test::runTask(inventory->getAllWarehouses());
    // The editor's route gets a small page that just records the transaction type it was opened
    // with. The tests can then check the hand-over through editorType without the real editor.
    routes.setPage(InventoryRouteName::inboundModify,
                   [this](const InventorySection&, const RouteSettings& s) -> QWidget* {
                     editorType = routeArgument<RequestInboundModifyArgs>(s)->transactionType;
                     auto* page = new QWidget;
                     page->setObjectName(u"editorStandIn"_s);
                     return page;
                   });
    rig.root->show();
    // ASSERT_TRUE returns from a void function and cannot be used in a constructor, so a window
    // that is not exposed is recorded as a failure and the test carries on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(rig.root));
    // Qt gives keyboard focus to widgets of the active window, and the tests read
    // QApplication::focusWidget() to find where to send keys.
    rig.root->activateWindow();
  }
  ~PhoneMovesRig() {
    for (auto& gate : gates) gate->open();
    // The window goes first, and the page with it, while the holders the page uses are still open.
    // Closing them first would leave a live page over closed holders. The pointer is cleared
    // because the rig member that holds it is destroyed only after this body.
    delete rig.root;
    rig.root = nullptr;
    bloc->close();
    inventory->close();
  }
  // The bloc, inventory, timers and section in extra are overwritten with the rig's own; its other
  // fields reach the screen as given. The builder captures extra by value, so it does not depend
  // on this call's argument staying alive.
  void open(InOutMobileScreenDeps extra = {}) {
    rig.root->open(std::make_unique<Route>(RouteSettings{InventoryRouteName::inOut}, [this, extra] {
      InOutMobileScreenDeps deps = extra;
      deps.bloc = bloc;
      deps.inventory = inventory;
      deps.timers = rig.timers;
      deps.section = {rig.root, &routes};
      screen = new InvInOutScreen(std::move(deps));
      return screen.data();
    }));
    settle();
  }
  void settle() {
    // Several rounds are run because an answer that resumes in one round can queue work for the
    // next.
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      rig.settle();
    }
    // processEvents() does not deliver deferred deletes, so they are sent by hand. Without this a
    // closed sheet could still be found by sheet(). A failed ASSERT below leaves settle() alone;
    // the calling test goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
  }
  // Searches the whole window on each call and gives null once the sheet is closed and deleted, so
  // tests use it both to reach the sheet and to prove that it is gone.
  InvInOutFilterBottomSheet* sheet() const {
    return rig.root->findChild<InvInOutFilterBottomSheet*>();
  }

  // Declared first so that it is set before the other members are built and restored after they
  // are destroyed. In this POSIX form the minus sign means east of Greenwich, so the zone is
  // UTC+7.
  zelmora_test::ScopedTimeZone zone{"ICT-7"};
  payment_test::WidgetRig rig;
  InventoryRoutes routes;
  std::shared_ptr<GatedInOutRepository> repository = std::make_shared<GatedInOutRepository>();
  std::shared_ptr<InventoryCubit> inventory =
      std::make_shared<InventoryCubit>(std::make_shared<PhoneMovesInventory>(), nullptr);
  std::shared_ptr<InvInOutMobileBloc> bloc = std::make_shared<InvInOutMobileBloc>(repository);
  // The route's page is not owned here. The pointer turns null when the page is deleted, which one
  // test does on purpose.
  QPointer<InvInOutScreen> screen;
  std::vector<std::shared_ptr<zelmora_test::CoroGate>> gates;
  // Stays empty until the editor's route has been built once.
  std::optional<QString> editorType;
};

class PhoneMovesScreenTest : public ::testing::TestWithParam<QSize> {
 protected:
  // A fixture is built before the test body and destroyed after it, so the compact layout is in
  // force for the rig's whole life. The plain tests below get the same by declaring theirs before
  // the rig.
  zelmora_test::ScopedCompactLayout compact;
};

TEST_P(PhoneMovesScreenTest, GroupsUnderTheHeaderPagingKeyboardContrastAndPictures) {
  PhoneMovesRig m(GetParam());
  m.repository->answers = {{.total = 0, .items = std::vector<InOutTransactionItemModel>{}}};
  m.open();
  ASSERT_TRUE(m.screen);
  // No page of its own when empty: the header and the pull indicators only.
  EXPECT_EQ(m.screen->model()->rowCount(), 0);
  zelmora_test::edgeShot(m.rig.root, u"inventory_in_out_phone_empty"_s);

  // The first answer is for F5 and the second for the pull-up further down, so their order
  // matters.
  m.repository->answers = {{.total = 15, .items = phoneMoves(0, 10)},
                           {.total = 15, .items = phoneMoves(10, 5)}};
  QTest::keyClick(m.screen, Qt::Key_F5);
  m.settle();
  // One call from opening the page and one from F5, which asks from the start again.
  ASSERT_EQ(m.repository->calls.size(), 2u);
  EXPECT_EQ(m.repository->calls[1].start, 0);
  EXPECT_EQ(m.screen->model()->groups().size(), 5u);
  // Headings count as rows: 5 groups + 10 movements = 15. That this equals the repository's total
  // of 15 is chance.
  EXPECT_EQ(m.screen->model()->rowCount(), 15);
  EXPECT_TRUE(m.screen->header()->filterButton()->filterSet()) << "the last 30 days are a filter";
  EXPECT_EQ(m.screen->header()->filterButton()->faceColor(),
            QColor::fromRgba(InOutFilterButton::kSetFace));
  EXPECT_NE(m.screen->appBar()->menuButton(), nullptr);
  EXPECT_EQ(m.screen->appBar()->toggle(), nullptr);
  EXPECT_EQ(m.screen->list()->form(), PinnedHeaderList::Form::scrollsAway);

  // Tab: the search, the filter, the cards, the add button.
  QLineEdit* search = m.screen->header()->search()->field()->field()->input();
  search->setFocus(Qt::TabFocusReason);
  QStringList walk;
  for (int i = 0; i < 3; ++i) {
    // The focused widget is looked up again for each key, since the previous Tab has moved the
    // focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(walk, (QStringList{u"inOutFilterButton"_s, u"inOutGroups"_s, u"inOutAdd"_s}));
  EXPECT_EQ(payment_test::lowContrastTexts(m.rig.root), QStringList());
  zelmora_test::edgeShot(m.rig.root, u"inventory_in_out_phone_list"_s);

  // The pull-up asks for page 2, which joins the list; the end then asks nothing.
  ASSERT_TRUE(m.screen->list()->refresher()->loadMore());
  m.settle();
  // The offset counts the movements loaded so far, 10, and not the 15 rows of the model.
  EXPECT_EQ(m.repository->calls.back().start, 10);
  EXPECT_EQ(m.screen->model()->rowCount(), 15 + 5 + 3);  // the new cards and three new groups
  EXPECT_EQ(m.screen->list()->refresher()->controller()->load(),
            RefreshController::Load::allLoaded);
  // 10 + 5 movements make up the total of 15, so a further pull-up is refused.
  EXPECT_FALSE(m.screen->list()->refresher()->loadMore());
  // A refresh starts the list again: the pull-up may ask once more.
  m.repository->answers = {{.total = 15, .items = phoneMoves(0, 10)}};
  QTest::keyClick(m.screen, Qt::Key_F5);
  m.settle();
  // The list is back to 10 of 15, so the end reached before must not stay marked.
  EXPECT_NE(m.screen->list()->refresher()->controller()->load(),
            RefreshController::Load::allLoaded);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, PhoneMovesScreenTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

TEST(PhoneMovesTest, TheCodeSearchWaitsAndFollowsTheFilter) {
  zelmora_test::ScopedCompactLayout compact;
  PhoneMovesRig m;
  m.repository->answers = {{.total = 10, .items = phoneMoves()}};
  m.open();
  QLineEdit* search = m.screen->header()->search()->field()->field()->input();
  search->setFocus();
  // The spaces around the text check the trimming: the request below carries the bare code.
  QTest::keyClicks(search, u" OrderNo "_s);
  m.rig.timers->advance(299ms);
  // Lets a search that started too early reach the repository before the calls are counted;
  // otherwise the check could pass by accident.
  QCoreApplication::processEvents();
  EXPECT_EQ(m.repository->calls.size(), 1u) << "300 ms after the last key";
  m.rig.timers->advance(1ms);
  m.settle();
  ASSERT_EQ(m.repository->calls.size(), 2u);
  EXPECT_EQ(m.repository->calls[1].transactionCode, u"OrderNo"_s);
  EXPECT_EQ(m.repository->calls[1].start, 0);
  // A code set elsewhere shows in the field without a search of its own.
  InvInOutFilter other = m.bloc->state().filter;
  other.transactionCode = u"NHAP-1001"_s;
  // This change makes the third call by itself. Moving the clock on by a second afterwards shows
  // that writing the new code into the field did not start the field's own wait, which would have
  // made a fourth.
  m.bloc->add(SetMobileFilterEvent{other});
  m.settle();
  EXPECT_EQ(search->text(), u"NHAP-1001"_s);
  m.rig.timers->advance(1s);
  m.settle();
  EXPECT_EQ(m.repository->calls.size(), 3u);
  // A search closed with the screen reaches nobody.
  QTest::keyClicks(search, u"9"_s);
  // The key just typed leaves a wait of 300 ms running. The screen is deleted inside it, and the
  // second that follows would run any search left behind. m.screen is null from here on.
  delete m.screen;
  m.rig.timers->advance(1s);
  m.settle();
  EXPECT_EQ(m.repository->calls.size(), 3u);
}

TEST(PhoneMovesTest, TheFilterSheetAppliesItsWorkingCopyOrClearsEverything) {
  zelmora_test::ScopedCompactLayout compact;
  PhoneMovesRig m;
  m.repository->answers = {{.total = 10, .items = phoneMoves()}};
  m.open();
  // The filter the page starts with, default date range included, kept to show that Escape changes
  // nothing.
  const InvInOutFilter start = m.bloc->state().filter;
  // Each opening gives a new sheet, so the pointer has to be taken again; the one from before is
  // dead once its sheet has closed.
  const auto openSheet = [&] {
    m.rig.click(m.screen->header()->filterButton());
    m.settle();
    return m.sheet();
  };

  // No edits: "Confirm" stays off; a type chosen and cleared is no edit either.
  InvInOutFilterBottomSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->confirmButton()->options().disabled);
  EXPECT_TRUE(sheet->clearButton()->isVisible()) << "the default range is a filter";
  // Edits the sheet's copy directly; the bloc's filter is not touched until "Confirm" or "Clear".
  sheet->updateFilter({.transactionType = [] {
    return std::optional(inventory::TransactionTypeEnum::transferFromWarehousesToLost);
  }});
  m.settle();
  EXPECT_FALSE(sheet->confirmButton()->options().disabled);
  ASSERT_NE(sheet->typeSelect()->clearButton(), nullptr);
  m.rig.click(sheet->typeSelect()->clearButton());
  m.settle();
  EXPECT_FALSE(sheet->localFilter().transactionType.has_value());
  // With the type cleared the copy equals the filter the sheet opened with, so there is nothing to
  // confirm, although two edits were made.
  EXPECT_TRUE(sheet->confirmButton()->options().disabled);
  EXPECT_EQ(payment_test::lowContrastTexts(sheet), QStringList());
  zelmora_test::edgeShot(m.rig.root, u"inventory_in_out_phone_filter"_s);
  // Escape drops the copy.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  m.settle();
  EXPECT_EQ(m.sheet(), nullptr);
  EXPECT_EQ(m.bloc->state().filter, start);
  EXPECT_EQ(m.repository->calls.size(), 1u);

  // A code typed and confirmed at once is applied.
  sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  QLineEdit* code = sheet->codeField()->field()->input();
  code->setFocus();
  // No time is advanced between the typing and the click, so the code has to be in the copy at
  // once and cannot depend on a delay like the header search's.
  QTest::keyClicks(code, u"OrderNo"_s);
  EXPECT_FALSE(sheet->confirmButton()->options().disabled);
  m.rig.click(sheet->confirmButton());
  m.settle();
  EXPECT_EQ(m.sheet(), nullptr);
  EXPECT_EQ(m.bloc->state().filter.transactionCode, u"OrderNo"_s);
  ASSERT_EQ(m.repository->calls.size(), 2u);
  EXPECT_EQ(m.repository->calls[1].transactionCode, u"OrderNo"_s);
  EXPECT_EQ(m.screen->header()->search()->controller()->text(), u"OrderNo"_s);

  // "Clear": every limit lifted, the dates too, and the button grey.
  sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  m.rig.click(sheet->clearButton());
  m.settle();
  // A cleared filter is not the starting one: the start has the 30-day range, while this one has
  // no limit at all.
  EXPECT_EQ(m.bloc->state().filter, InvInOutFilter{});
  ASSERT_EQ(m.repository->calls.size(), 3u);
  EXPECT_FALSE(m.repository->calls[2].dateRange.has_value());
  EXPECT_FALSE(m.screen->header()->filterButton()->filterSet());
  EXPECT_EQ(m.screen->header()->filterButton()->faceColor(),
            QColor::fromRgba(InOutFilterButton::kEmptyFace));
  EXPECT_TRUE(m.screen->header()->search()->controller()->text().isEmpty());
}

TEST(PhoneMovesTest, ANewRequestOpensTheEditorWithItsTypeAndASaveRefreshes) {
  zelmora_test::ScopedCompactLayout compact;
  PhoneMovesRig m;
  m.repository->answers = {{.total = 10, .items = phoneMoves()}};
  m.open();
  m.rig.click(m.screen->addButton());
  m.settle();
  QWidget* actions = m.rig.root->findChild<QWidget*>(u"inOutCreateActions"_s);
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(payment_test::lowContrastTexts(actions), QStringList());
  zelmora_test::edgeShot(m.rig.root, u"inventory_in_out_phone_actions"_s);
  QWidget* transfer =
      actions->findChild<QWidget*>(u"inOutCreate_transfer_from_warehouses_to_warehouses"_s);
  ASSERT_NE(transfer, nullptr);
  m.rig.click(transfer);
  m.settle();
  ASSERT_EQ(m.rig.root->top()->settings().name, InventoryRouteName::inboundModify);
  // Written by the editor's page from its route arguments, so it proves that the chosen action's
  // type travelled with the route.
  EXPECT_EQ(m.editorType, u"transfer_from_warehouses_to_warehouses"_s);
  // Closed without a save: nothing again; with one: the list from page 1.
  m.rig.root->pop();
  m.settle();
  EXPECT_EQ(m.repository->calls.size(), 1u);
  m.rig.click(m.screen->addButton());
  m.settle();
  m.rig.click(m.rig.root->findChild<QWidget*>(u"inOutCreate_import_from_vendors_to_warehouses"_s));
  m.settle();
  // The result true is how the editor reports a save. The earlier pop() carries none, which is why
  // the count stayed at 1 there and reaches 2 here.
  m.rig.root->pop(true);
  m.settle();
  ASSERT_EQ(m.repository->calls.size(), 2u);
  EXPECT_EQ(m.repository->calls[1].start, 0);
}

}  // namespace
}  // namespace zelmora
