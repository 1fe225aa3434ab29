// The request list screen over the real list holder and a fake repository, in an active
// window on virtual time: the first load, the header's events, the rows' pane by status, the
// row operations with their toasts, paging, the returns from the detail and the editor, the
// keyboard and the contrast.
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "app/common/di/service_locator.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_bloc.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_detail_bloc.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "app/presentation/features/inventory/inbound/screens/inventory_inbound_screen.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_detail_screen.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_modify_screen.h"
#include "app/presentation/features/inventory/inbound/widgets/request_inbound_item_widget.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/theme/request_status_colors.h"
#include "features/inventory/request_inbound_fake.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace inventory_inbound_screen_test {

using inventory::RequestTransactionStatusEnum;
using inventory::TransactionTypeEnum;
using request_list::RowAction;

// Drives the inbound request screen as a user would and checks what reaches the repository. The
// fixture's open() queues pages on the fake repository and pushes the screen as a route, and
// settle() then runs the event loop and the virtual timers until the loads are through. Tests act
// by mouse, by key or by a bloc event and compare the recorded queries, the bloc's state and the
// widgets. Pages are answered in the order queued, so a page has to be queued before the step that
// reads it. Rows come from requestRow.
RequestTransactionModel requestRow(const char* id, RequestTransactionStatusEnum status,
                                   std::optional<bool> deletedSource = false) {
  // The deleted source mark can be true, false or missing, and the pane treats missing differently
  // from false. The amount is in hundredths, so 2500000 is shown as $25,000.00.
  return {.id = QString::fromLatin1(id),
          .code = u"NHAP-"_s + QString::fromLatin1(id),
          .execDate = DateTime::utc(2026, 3, 3, 14, 15),
          .transactionType = TransactionTypeEnum::importFromVendorsToWarehouses,
          .totalAmount = 2500000,
          .deletedSource = deletedSource,
          .deletedDestination = false,
          .status = status};
}

// Answers the cubit's lookups without waiting on anything. In spite of the name there is one
// warehouse; units and vendors are empty.
class NoInventory final : public InventoryRepository {
 public:
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override {
    co_return std::vector<WarehouseModel>{{.id = u"w1"_s, .name = u"Kho 1"_s}};
  }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override { co_return {}; }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override { co_return {}; }
};

class InboundScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The detail page the rows open takes its holder from the process's locator.
    if (!ServiceLocator::instance().isRegistered<RequestInboundDetailBloc>())
      ServiceLocator::instance().registerFactory<RequestInboundDetailBloc>([] {
        // The locator outlives each test, so the factory captures nothing of the fixture and keeps
        // one static repository of its own. The check above keeps a later test in the same process
        // from registering it twice.
        static const auto none = std::make_shared<FakeRequestRepository>();
        return std::make_shared<RequestInboundDetailBloc>(none);
      });
    registerRequestEditorHolder();  // so does the editor the add button opens
    registerInboundDetailPage(routes);
    registerInboundModifyPage(routes);
    // The bloc runs on the rig's timers, so its delays pass only when a test advances them.
    bloc = std::make_shared<RequestInboundBloc>(repository, rig.timers);
    rig.root->show();
    // Focus and key handling need a window that is really shown and active, so the set-up stops
    // here if it never gets exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.root));
    rig.root->activateWindow();
  }
  void TearDown() override {
    // The window goes first because the screen in it uses the bloc and the cubit; closing those
    // two beforehand would leave live widgets on closed holders. The pointer is then cleared so
    // that nothing reaches the deleted window.
    delete rig.root;
    rig.root = nullptr;
    bloc->close();
    inventory->close();
  }

  // Opens the screen with `rows` as the first page.
  void open(std::vector<RequestTransactionModel> rows, bool end = true, int total = 0,
            std::vector<RequestTransactionModel> next = {}) {
    repository->pages.push_back(
        {.transactions = std::move(rows), .total = total, .hasReachedMax = end});
    // Queued before the route opens, because a short first page can ask for the next one while
    // settle() is still running.
    if (!next.empty())
      repository->pages.push_back(
          {.transactions = std::move(next), .total = total, .hasReachedMax = true});
    rig.root->open(std::make_unique<Route>(RouteSettings{InventoryRouteName::inbound}, [this] {
      screen = new InventoryInboundScreen(InboundScreenDeps{
          .bloc = bloc,
          .inventory = inventory,
          .timers = rig.timers,
          .download = [this](QWidget*, QString url) -> QCoro::Task<std::optional<QString>> {
            // Stands in for the real download: it records the address and hands it back as the
            // result, so no test touches the network.
            downloads.push_back(url);
            co_return url;
          },
          .section = {rig.root, &routes}});
      return screen.data();
    }));
    settle();
  }
  // Route results resume on the event loop; loads wait out their delay on virtual time.
  void settle() {
    // Two rounds are run because a resumed route result can start a load whose answer again
    // arrives through the event loop. The deferred deletions are sent by hand at the end, since
    // processEvents called from a test body can leave them pending and closed pages would linger.
    QCoreApplication::processEvents();
    rig.settle();
    QCoreApplication::processEvents();
    rig.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::vector<QString> toasts() const { return payment_test::toastTextsOf(rig.root); }
  // Looks only inside the topmost route, so a button of the same name on a page below is not
  // found. Gives null when there is no route or no such button, which callers check before
  // clicking.
  QWidget* popupButton(const char* name) const {
    return rig.root->top()
               ? rig.root->top()->widget()->findChild<ButtonContainer*>(QString::fromLatin1(name))
               : nullptr;
  }
  void clickAt(QWidget* viewport, QPoint at) {
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    // Moves the throttle's clock on so that the next click is not taken for a repeat of this one.
    rig.throttle.clock->advance(300ms);
  }
  // Presses 100 px right of the row's centre, moves 60 px to the left and releases there, which is
  // enough to open the row's pane.
  void dragLeft(int row) {
    QWidget* viewport = screen->list()->viewport();
    const QRect rect = screen->list()->visualRect(screen->list()->model()->index(row, 0));
    const QPoint from(rect.center().x() + 100, rect.center().y());
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // During a drag the move event has no button of its own but reports the left one as held, so
    // the event is built by hand with exactly that state.
    QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(60, 0)),
                     viewport->mapToGlobal(QPointF(from - QPoint(60, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(60, 0));
  }
  // Sends real key presses, so the text is added to what the field already holds and each key
  // restarts the search delay.
  void typeSearch(const QString& text) {
    auto* input = screen->header()->search()->field()->input();
    input->setFocus();
    QTest::keyClicks(input, text);
  }

  payment_test::WidgetRig rig;
  InventoryRoutes routes;  // the detail the rows open, the editor of the add button
  std::shared_ptr<FakeRequestRepository> repository = std::make_shared<FakeRequestRepository>();
  std::shared_ptr<InventoryCubit> inventory =
      std::make_shared<InventoryCubit>(std::make_shared<NoInventory>(), nullptr);
  std::shared_ptr<RequestInboundBloc> bloc;
  // Becomes null by itself when the route destroys the screen, so it never dangles after a pop or
  // after TearDown.
  QPointer<InventoryInboundScreen> screen;
  std::vector<QString> downloads;
};

TEST_F(InboundScreenTest, TheFirstLoadAfterTheFirstLayoutShowsTheRowsWithTheirTexts) {
  open({requestRow("1", RequestTransactionStatusEnum::requested),
        requestRow("2", RequestTransactionStatusEnum::approved)});
  ASSERT_EQ(repository->pageQueries.size(), 1u);
  EXPECT_EQ(repository->pageQueries[0].start, 0);
  ASSERT_EQ(screen->list()->model()->rowCount(), 2);
  const auto texts = request_list::rowTexts(bloc->state().requestTransactions->at(1));
  EXPECT_EQ(texts.code, u"NHAP-2"_s);
  EXPECT_EQ(texts.status, u"Approved"_s);
  EXPECT_EQ(texts.total, u"$25,000.00"_s);  // cents
  EXPECT_FALSE(texts.type.isEmpty());
  // A request with no status or date gives empty texts rather than a default status or a dash.
  EXPECT_EQ(request_list::rowTexts(RequestTransactionModel{}).status, QString());
  EXPECT_EQ(request_list::rowTexts(RequestTransactionModel{}).date, QString());
}

TEST_F(InboundScreenTest, TheSearchSendsTheTrimmedTextOnce300msAfterTheLastKey) {
  open({});
  std::vector<std::optional<QString>> filters;
  // Notes the filter only when it differs from the last one noted, so other state changes, such as
  // the load's progress, do not add entries.
  const Subscription watching = bloc->listen([&](const RequestInboundState& s) {
    if (filters.empty() || filters.back() != s.filter) filters.push_back(s.filter);
  });
  typeSearch(u"  nh1 "_s);
  // One millisecond short of the delay nothing may have been sent; the next millisecond completes
  // 300 and releases the trimmed text.
  rig.timers->advance(299ms);
  EXPECT_TRUE(filters.empty());
  rig.timers->advance(1ms);
  EXPECT_EQ(filters, (std::vector<std::optional<QString>>{u"nh1"_s}));
  // The filter appears in the state first and the query follows after a delay of its own, hence
  // the extra time before the repository is checked.
  rig.timers->advance(500ms);
  EXPECT_EQ(repository->pageQueries.back().filter, u"nh1"_s);
  const std::size_t queries = repository->pageQueries.size();

  auto* input = screen->header()->search()->field()->input();
  // Six presses, since the field still holds the text as typed, two spaces before and one after
  // nh1; only the sent value is trimmed. The intermediate texts must not be sent, so one further
  // filter and one further query are expected.
  for (int i = 0; i < 6; ++i) QTest::keyClick(input, Qt::Key_Backspace);
  rig.timers->advance(800ms);
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters.back(), QString());
  EXPECT_EQ(repository->pageQueries.size(), queries + 1);
  EXPECT_EQ(repository->pageQueries.back().filter, QString());
}

TEST_F(InboundScreenTest, TheSelectsSendTheirChoiceAgainWhenRepeatedAndNoneWhenCleared) {
  open({});
  // Opens a select, lets its sheet appear as the top route and picks a row by index. A failed
  // ASSERT in here leaves only the lambda, and the test body goes on.
  const auto choose = [&](SelectBottomSheetWidget* select, int row) {
    select->open();
    settle();
    auto* sheet = rig.root->top()->widget()->findChild<SelectOptionBottomContent*>();
    ASSERT_NE(sheet, nullptr);
    sheet->choose(row);
    settle();
  };
  std::size_t queries = repository->pageQueries.size();
  choose(screen->header()->typeSelect(), 1);
  EXPECT_EQ(bloc->state().selectedTransactionType,
            TransactionTypeEnum::transferFromWarehousesToVendors);
  EXPECT_EQ(screen->header()->typeSelect()->selectedLabel(),
            inventory::title(TransactionTypeEnum::transferFromWarehousesToVendors));
  // The counter is raised inside the comparison, so each check demands exactly one more query than
  // the last.
  EXPECT_EQ(repository->pageQueries.size(), ++queries);
  choose(screen->header()->typeSelect(), 1);
  EXPECT_EQ(repository->pageQueries.size(), ++queries) << "the shown option again reloads";
  choose(screen->header()->statusSelect(), 3);
  EXPECT_EQ(repository->pageQueries.back().status, RequestTransactionStatusEnum::rejected);
  // The status choice caused a query too; the counter is brought level before the clear button is
  // tested.
  ++queries;
  ASSERT_NE(screen->header()->statusSelect()->clearButton(), nullptr);
  rig.click(screen->header()->statusSelect()->clearButton());
  settle();
  EXPECT_FALSE(bloc->state().selectedTransactionStatus);
  EXPECT_EQ(repository->pageQueries.size(), ++queries);
  EXPECT_FALSE(repository->pageQueries.back().status);
  // Clearing the status must not disturb the type, which is still sent along with the new query.
  EXPECT_EQ(repository->pageQueries.back().type,
            TransactionTypeEnum::transferFromWarehousesToVendors);
}

TEST_F(InboundScreenTest, TheRowModelHoldsUpUnderTheTesterAndTotalsAreCentsInDong) {
  QAbstractItemModelTester tester(request_list::newRequestRowModel(nullptr),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto* model = static_cast<RequestRowModel*>(const_cast<QAbstractItemModel*>(tester.model()));
  // The four calls take the model through its kinds of change: from empty to one row, the same id
  // with another status, that row replaced by two others, and back to empty.
  model->setRows(
      makeSharedList(std::vector{requestRow("1", RequestTransactionStatusEnum::requested)}));
  model->setRows(
      makeSharedList(std::vector{requestRow("1", RequestTransactionStatusEnum::approved)}));
  model->setRows(
      makeSharedList(std::vector{requestRow("2", RequestTransactionStatusEnum::approved),
                                 requestRow("3", RequestTransactionStatusEnum::rejected)}));
  model->setRows(makeSharedList<RequestTransactionModel>());
  // Created without a parent, so the test has to free it.
  delete model;

  // A first page whose end is in view brings the next one without scrolling.
  open({requestRow("1", RequestTransactionStatusEnum::requested)}, false, 2,
       {requestRow("2", RequestTransactionStatusEnum::rejected)});
  EXPECT_EQ(screen->list()->model()->rowCount(), 2);
  // The second query starts at 10 although the first page held one row: the offset moves by whole
  // pages, not by the number of rows received.
  EXPECT_EQ(repository->pageQueries.back().start, 10);
  rig.utils.currency_ = Currency::vnd;
  EXPECT_EQ(request_list::rowTexts(requestRow("3", RequestTransactionStatusEnum::requested)).total,
            u"25.000\u00A0đ"_s);
}

TEST_F(InboundScreenTest, ThePaneOffersWhatTheStatusAndTheDeletedFlagsAllow) {
  struct Case {
    const char* name;
    RequestTransactionModel row;
    bool view;
    bool remove;
  };
  // Viewing needs the requested status and both deleted marks known to be false, so a missing mark
  // blocks it just as a true one does. Deleting depends on the status alone, and downloading is
  // open in every status listed.
  const std::vector<Case> cases = {
      {"requested", requestRow("1", RequestTransactionStatusEnum::requested), true, true},
      {"approved", requestRow("1", RequestTransactionStatusEnum::approved), false, false},
      {"requested, source deleted", requestRow("1", RequestTransactionStatusEnum::requested, true),
       false, true},
      {"requested, flags missing",
       requestRow("1", RequestTransactionStatusEnum::requested, std::nullopt), false, true},
      {"confirmed", requestRow("1", RequestTransactionStatusEnum::confirmed), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(request_list::isActionActive(c.row, RowAction::view), c.view);
    EXPECT_EQ(request_list::isActionActive(c.row, RowAction::download), true);
    EXPECT_EQ(request_list::isActionActive(c.row, RowAction::remove), c.remove);
  }
  RequestTransactionModel noId = cases[0].row;
  // The report is fetched by id, so a request without one cannot be downloaded even though its
  // status would allow it.
  noId.id.reset();
  EXPECT_FALSE(request_list::isActionActive(noId, RowAction::download));
}

TEST_F(InboundScreenTest, AnInertActionDoesNothingAndDownloadWorksOnAnApprovedRow) {
  repository->report = {.path = u"http://127.0.0.1:9/r.csv"_s};
  open({requestRow("1", RequestTransactionStatusEnum::approved),
        requestRow("2", RequestTransactionStatusEnum::requested)});
  auto* list = screen->list();
  dragLeft(0);
  EXPECT_EQ(list->openRow(), 0);
  // A confirmation would be pushed as a route, so an unchanged depth shows that the inert action
  // opened nothing.
  const int depth = rig.root->depth();
  clickAt(list->viewport(), list->controlRect(0, RowAction::remove).center());
  EXPECT_EQ(rig.root->depth(), depth) << "no confirmation for an approved request";
  EXPECT_EQ(list->openRow(), -1) << "an action closes the pane";
  dragLeft(0);
  clickAt(list->viewport(), list->controlRect(0, RowAction::view).center());
  EXPECT_EQ(rig.root->depth(), depth);
  dragLeft(0);
  // Download stays active on the approved row: the repository is asked for the report of id 1, and
  // the path it returns is what reaches the download callback.
  clickAt(list->viewport(), list->controlRect(0, RowAction::download).center());
  settle();
  EXPECT_EQ(repository->reportReads.back().first, u"1"_s);
  EXPECT_EQ(downloads, std::vector{u"http://127.0.0.1:9/r.csv"_s});

  // One pane at a time.
  dragLeft(0);
  // Opening the second row's pane has to close the first one's, because the list tracks a single
  // open row.
  dragLeft(1);
  EXPECT_EQ(list->openRow(), 1);
  // A click near the bottom edge of the viewport, away from the pane's controls, closes the pane
  // without starting an action.
  clickAt(list->viewport(), QPoint(5, list->viewport()->height() - 5));
  EXPECT_EQ(list->openRow(), -1);

  // With no path in the answer the user gets a toast and the download callback is not called, so
  // the count stays at the one from before.
  repository->report = {};
  dragLeft(1);
  clickAt(list->viewport(), list->controlRect(1, RowAction::download).center());
  settle();
  EXPECT_EQ(toasts().front(), u"The report can not be downloaded now. Please try again later!"_s);
  EXPECT_EQ(downloads.size(), 1u);
}

TEST_F(InboundScreenTest, DeleteAsksThenReloadsOnSuccessAndSaysSoOnFailure) {
  open({requestRow("1", RequestTransactionStatusEnum::requested)});
  auto* list = screen->list();
  struct Case {
    const char* name;
    const char* button;
    bool answer;
    std::size_t deletes;
    const char* toast;
  };
  // The number of deletes is a running total over the loop, not a count for each case: backing out
  // leaves 0, the confirmed case makes 1, and the refused one still reaches the repository and
  // makes 2.
  const std::vector<Case> cases = {{"back", "cancelButton", true, 0, nullptr},
                                   {"confirmed", "confirmButton", true, 1, "Delete successfully"},
                                   {"refused", "confirmButton", false, 2, "Delete failed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repository->writeAnswer = c.answer;
    // Queued in each round, though only a successful delete reads it. The pages are identical, so
    // one left over serves a later round equally well.
    repository->pages.push_back(
        {.transactions = {requestRow("1", RequestTransactionStatusEnum::requested)},
         .hasReachedMax = true});
    const std::size_t queries = repository->pageQueries.size();
    // The dialog of the previous round took the focus, so the list gets it back along with a
    // current row for the Delete key to act on.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    QWidget* button = popupButton(c.button);
    ASSERT_NE(button, nullptr);
    rig.click(button);
    settle();
    EXPECT_EQ(repository->deleted.size(), c.deletes);
    if (c.toast) EXPECT_EQ(toasts().front(), QString::fromLatin1(c.toast));
    // A reload is expected only when a delete was sent and succeeded: backing out gives 0 because
    // deletes is 0, the confirmed case gives 1, and the refused one gives 0 because the answer is
    // false.
    EXPECT_EQ(repository->pageQueries.size(), queries + (c.answer && c.deletes ? 1 : 0));
  }
}

TEST_F(InboundScreenTest, TheNextPageLoadsAtTheEndAndAFirstPageOffersLoadingAgain) {
  std::vector<RequestTransactionModel> page1;
  for (int i = 0; i < 10; ++i)
    page1.push_back(
        requestRow(QByteArray::number(i).constData(), RequestTransactionStatusEnum::requested));
  // The page says more is to come. Its ten rows are read alone here; the second page is queued
  // afterwards for the explicit loadMore below.
  open(page1, false, 12);
  repository->pages.push_back(
      {.transactions = {requestRow("10", RequestTransactionStatusEnum::approved)},
       .total = 12,
       .hasReachedMax = true});
  screen->loadMore();
  // Checked before settling: the footer switches to loading as soon as the request is made, not
  // when the answer arrives.
  EXPECT_EQ(screen->footer()->status(), LoadStatus::loading);
  settle();
  EXPECT_EQ(repository->pageQueries.back().start, 10);
  // Ten rows plus one make eleven while the total says twelve. The end is taken from the page's
  // hasReachedMax mark, not worked out from the total.
  EXPECT_EQ(screen->list()->model()->rowCount(), 11);
  EXPECT_TRUE(screen->noMoreData());
  EXPECT_EQ(screen->footer()->status(), LoadStatus::noMore);
  const std::size_t queries = repository->pageQueries.size();
  screen->loadMore();
  settle();
  EXPECT_EQ(repository->pageQueries.size(), queries) << "nothing past the end";

  // This page does not claim to be the last, so changing the status has to lift the end-of-data
  // mark left by the previous list.
  repository->pages.push_back({.transactions = page1, .total = 20});
  bloc->add(SetRequestTransactionStatusEvent{RequestTransactionStatusEnum::approved});
  settle();
  EXPECT_EQ(repository->pageQueries.back().status, RequestTransactionStatusEnum::approved);
  EXPECT_FALSE(screen->noMoreData());

  // An exception thrown by the repository must end as a failed footer rather than escape from the
  // load.
  repository->pageThrows = "socket closed";
  screen->loadMore();
  settle();
  EXPECT_EQ(screen->footer()->status(), LoadStatus::failed);
}

// A first page that could not be read is not a shop without requests: the error view with its
// retry stands in for the rows, Tab reaches the retry and Return reads the first page again;
// once rows are shown a refresh that fails keeps them.
TEST_F(InboundScreenTest, AFailedFirstPageShowsTheErrorViewAndReturnOnRetryLoadsAgain) {
  // Queued ahead of the page that open() adds, so the first read takes the failure and the two
  // rows wait for the retry.
  repository->pages.push_back({.hasReachedMax = true, .failed = true});
  open({requestRow("1", RequestTransactionStatusEnum::requested),
        requestRow("2", RequestTransactionStatusEnum::approved)});
  // One query only: the screen does not try again by itself after a failure.
  ASSERT_EQ(repository->pageQueries.size(), 1u);
  ASSERT_TRUE(screen->loadErrorView()->isVisible());
  EXPECT_EQ(screen->loadErrorView()->objectName(), u"inboundLoadError"_s);
  EXPECT_FALSE(screen->list()->isVisible()) << "no empty list for a page not read";
  EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
      << payment_test::lowContrastTexts(rig.root).join(u", "_s).toStdString();
  rig.screenshot(u"request_list_load_error.png"_s);
  // Five Tab steps from the search field give six names, as the starting field is included. The
  // retry button takes the place in the order that the rows have when the list is shown.
  const QStringList walk =
      payment_test::WidgetRig::tabWalk(screen->header()->search()->field()->input(), 5);
  EXPECT_EQ(walk, (QStringList{u"requestSearch"_s, u"selectField"_s, u"selectField"_s,
                               u"vendorWarehouseField"_s, u"inboundRetry"_s, u"addRequest"_s}));
  // The walk ended on the add button, so one step back lands on the retry.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), screen->retryButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  ASSERT_EQ(repository->pageQueries.size(), 2u);
  EXPECT_EQ(repository->pageQueries.back().start, 0);
  EXPECT_FALSE(screen->loadErrorView()->isVisible());
  EXPECT_TRUE(screen->list()->isVisible());
  EXPECT_EQ(screen->list()->model()->rowCount(), 2);

  repository->pages.push_back({.hasReachedMax = true, .failed = true});
  screen->refresh();
  settle();
  // The bloc does report the failure here; it is the rows already present that keep the error view
  // away.
  EXPECT_EQ(bloc->state().status, RequestInboundStatus::failure);
  EXPECT_FALSE(screen->loadErrorView()->isVisible()) << "the rows read before stay";
  EXPECT_EQ(screen->list()->model()->rowCount(), 2);
}

TEST_F(InboundScreenTest, TrueFromTheDetailReloadsAndNothingFromTheEditorDoesNot) {
  open({requestRow("1", RequestTransactionStatusEnum::requested)});
  const std::size_t queries = repository->pageQueries.size();
  auto* list = screen->list();
  clickAt(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
  settle();
  ASSERT_EQ(rig.root->top()->settings().name, InventoryRouteName::inboundDetail);
  const auto* args =
      std::any_cast<RequestInboundDetailArgs>(&rig.root->top()->settings().arguments);
  // The pointer form of any_cast gives null for a wrong type instead of throwing, so a route
  // opened with other arguments fails at this check.
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->id, u"1"_s);
  EXPECT_EQ(args->code, u"NHAP-1"_s);
  // The result true tells the list that the request was changed, and it reads again from the first
  // page.
  rig.root->pop(std::any(true));
  settle();
  EXPECT_EQ(repository->pageQueries.size(), queries + 1);
  EXPECT_EQ(repository->pageQueries.back().start, 0);

  rig.click(screen->addButton());
  settle();
  ASSERT_EQ(rig.root->top()->settings().name, InventoryRouteName::inboundModify);
  // Leaving the editor without a result means nothing was saved, so the query count must stand
  // still; the same page left with true then adds exactly one.
  rig.root->pop();
  settle();
  EXPECT_EQ(repository->pageQueries.size(), queries + 1);
  rig.click(screen->addButton());
  settle();
  rig.root->pop(std::any(true));
  settle();
  EXPECT_EQ(repository->pageQueries.size(), queries + 2);
}

TEST_F(InboundScreenTest, KeysWalkTheHeaderTheRowsAndThePaneAndTextsReadAt4_5To1) {
  open({requestRow("1", RequestTransactionStatusEnum::requested),
        requestRow("2", RequestTransactionStatusEnum::confirmed)});
  // After a filter change the selects are made again and keep their place.
  repository->pages.push_back(
      {.transactions = *bloc->state().requestTransactions, .hasReachedMax = true});
  bloc->add(SetRequestTransactionTypeEvent{TransactionTypeEnum::transferFromWarehousesToVendors});
  settle();
  const QStringList walk =
      payment_test::WidgetRig::tabWalk(screen->header()->search()->field()->input(), 5);
  EXPECT_EQ(walk, (QStringList{u"requestSearch"_s, u"selectField"_s, u"selectField"_s,
                               u"vendorWarehouseField"_s, u"requestRows"_s, u"addRequest"_s}));
  auto* list = screen->list();
  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, 0));
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentIndex().row(), 1);
  // The Left key opens the pane of the current row with action 1 already chosen, which is the
  // download that Return starts further down. Escape closes the pane without running it.
  QTest::keyClick(list, Qt::Key_Left);
  EXPECT_EQ(list->openRow(), 1);
  EXPECT_EQ(list->chosenAction(), 1);
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_EQ(list->openRow(), -1);
  QTest::keyClick(list, Qt::Key_Left);
  // Row 1 is confirmed, which leaves download as its one active action. The fake has no report set
  // up, so this also brings up the error toast dealt with below.
  QTest::keyClick(list, Qt::Key_Return);  // download
  settle();
  EXPECT_EQ(repository->reportReads.size(), 1u);
  QTest::keyClick(list, Qt::Key_Up);
  // With no pane open Return acts on the row itself. The selection moved up first because row 0 is
  // requested and can be viewed.
  QTest::keyClick(list, Qt::Key_Return);
  settle();
  EXPECT_EQ(rig.root->top()->settings().name, InventoryRouteName::inboundDetail);
  rig.root->pop();
  settle();
  // The detail fades out on Qt's clock: its texts are measured half-faded otherwise.
  ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));

  for (const auto& look : {RequestStatusColors::requested, RequestStatusColors::approved,
                           RequestStatusColors::confirmed, RequestStatusColors::rejected}) {
    // The status text is held to the same ratio on its own badge and on the plain surface.
    EXPECT_GE(contrastRatio(look.text, look.face), 4.5);
    EXPECT_GE(contrastRatio(look.text, AppColors::surface), 4.5);
  }
  // The download's error toast lies over the bar's end once it has slid in (a slow run), where
  // the title's box ends: it is closed, and gone, before the list's own texts are read.
  for (ToastWidget* toast : ToastHost::of(rig.root)->toasts()) {
    // The toast may be deleted while the wait runs, so it is watched through a pointer that turns
    // null, and either outcome counts as gone.
    QPointer<ToastWidget> shown(toast);
    rig.click(toast->closeButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 3000));
  }
  EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
      << payment_test::lowContrastTexts(rig.root).join(u", "_s).toStdString();
  rig.screenshot(u"request_list_1280x800.png"_s);
  list->openPane(0);
  // The pane slides in over 200 ms of the scheduler's time; opening it again restarts nothing.
  EXPECT_EQ(list->paneShown(), 0.0);
  rig.timers->advance(100ms);
  EXPECT_GT(list->paneShown(), 0.0);
  EXPECT_LT(list->paneShown(), 1.0);
  const double halfway = list->paneShown();
  list->openPane(0);
  EXPECT_EQ(list->paneShown(), halfway);
  // 100 ms and 150 ms pass the 200 ms of the slide, so the value has to stop at exactly 1.
  rig.timers->advance(150ms);
  EXPECT_EQ(list->paneShown(), 1.0);
  // Closing slides it out the same way; opened again meanwhile it comes back from there.
  list->closePane();
  // The row stops being the open one at once, while closingRow keeps its index until the slide out
  // is finished.
  EXPECT_EQ(list->openRow(), -1);
  EXPECT_EQ(list->closingRow(), 0);
  rig.timers->advance(100ms);
  const double leaving = list->paneShown();
  EXPECT_GT(leaving, 0.0);
  EXPECT_LT(leaving, 1.0);
  rig.timers->advance(150ms);
  EXPECT_EQ(list->closingRow(), -1);
  list->openPane(0);
  rig.timers->advance(250ms);
  list->closePane();
  rig.timers->advance(100ms);
  // Reopened 100 ms into the closing, the pane carries on from the value it had reached. That
  // equals the one measured in the first closing, since both ran equally long from fully open, and
  // a jump to 0 or 1 would show here.
  list->openPane(0);
  EXPECT_EQ(list->closingRow(), -1);
  EXPECT_EQ(list->paneShown(), leaving);
  rig.timers->advance(250ms);
  EXPECT_EQ(list->paneShown(), 1.0);
  // The window shrinks with the pane fully open, so the second picture shows the pane in the
  // narrow layout.
  rig.root->resize(960, 640);
  rig.screenshot(u"request_list_pane_960x640.png"_s);
}

}  // namespace inventory_inbound_screen_test
