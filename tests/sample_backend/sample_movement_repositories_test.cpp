// The movement and lost-goods repositories over the real client against the sample shop on
// 127.0.0.1: movement pages with each filter, lost reports paged and filtered, a new report,
// its movement, a make-up of it, and a refusal.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/data/repositories/inventory/movement_repositories.h"
#include "app/presentation/features/inventory/in_out/bloc/in_out_bloc.h"
#include "sample_inventory_fixture.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora_test {
namespace {

using zelmora::LostReportModel;
using zelmora::inventory::TransactionTypeEnum;

constexpr const char* kMovementCentral = "hcm-warehouse-1";
constexpr const char* kMovementCold = "hcm-warehouse-2";
constexpr const char* kMovementBar = "hcm-warehouse-3";
// Reports of this warehouse are still listed, and their warehouse part carries a deletedAt, which
// the lost-report test relies on.
constexpr const char* kMovementDeleted = "hcm-warehouse-12";

QString latin(const char* text) {
  return QString::fromLatin1(text);
}

class SampleMovementRepositoriesTest : public SampleInventoryClientTest {
 protected:
  // A member left out of the braces stays empty and so sets no filter. Designated initializers
  // must follow this declaration order, so a new member has to be placed with the existing calls
  // in mind.
  struct Filters {
    std::optional<std::vector<QString>> dateRange;
    std::optional<QString> fromId, ingredientName, toId, transactionCode;
    std::optional<TransactionTypeEnum> type;
  };
  // Blocks through runTask until the page is there. In getTransactions the limit comes before the
  // start, the reverse of this helper's own parameters, and swapping the two ints would still
  // compile.
  zelmora::InvInOutResult movements(const Filters& f, int start = 0, int limit = 100) {
    return runTask(inOut().getTransactions(f.dateRange, f.fromId, f.ingredientName, limit,
                                           QStringLiteral("createdAt:desc"), start, f.toId,
                                           f.transactionCode, f.type));
  }
  // The page size is fixed at 10 and the newest report comes first, so index 0 of the first page
  // is the one created last.
  zelmora::LostReportListResult lostPage(int start, std::optional<QString> filter = {},
                                         std::optional<QString> warehouseId = {}) {
    return runTask(lostGoods().getLostReports(filter, 10, QStringLiteral("createdAt:desc"), start,
                                              warehouseId));
  }
  // Built on first use and kept for the rest of the test, so a test that needs one repository does
  // not build the other.
  zelmora::InvInOutRepositoryImpl& inOut() {
    if (!inOut_) inOut_ = std::make_unique<zelmora::InvInOutRepositoryImpl>(client);
    return *inOut_;
  }
  zelmora::LostGoodsRepositoryImpl& lostGoods() {
    if (!lost_) lost_ = std::make_unique<zelmora::LostGoodsRepositoryImpl>(client);
    return *lost_;
  }
  std::unique_ptr<zelmora::InvInOutRepositoryImpl> inOut_;
  std::unique_ptr<zelmora::LostGoodsRepositoryImpl> lost_;
};

TEST_F(SampleMovementRepositoriesTest, MovementPagesFilterByEachFieldAndALocalDateRange) {
  const auto all = movements({});
  EXPECT_EQ(all.total, 56);
  EXPECT_EQ(all.items.size(), 56u);
  EXPECT_FALSE(all.hasReachedMax);  // ends exactly at the total: the next page says so
  EXPECT_TRUE(movements({}, 56).hasReachedMax);
  EXPECT_FALSE(movements({}, 0, 10).hasReachedMax);

  struct Case {
    const char* name;
    Filters filters;
    int total;
  };
  const std::vector<Case> cases = {
      {"type", {.type = TransactionTypeEnum::transferFromWarehousesToOrder}, 8},
      {"material without accents", {.ingredientName = QStringLiteral("CA PHE HAT")}, 10},
      {"code part", {.transactionCode = QStringLiteral("orderno-1042")}, 3},
      {"source", {.fromId = latin(kMovementBar)}, 3},
      {"destination", {.toId = latin(kMovementCold)}, 5},
  };
  // Each case sets a single filter, so a wrong count points at that filter alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page = movements(c.filters);
    EXPECT_EQ(page.total, c.total);
    // Holds because every expected total is below the default limit of 100, so one page carries
    // all matches.
    EXPECT_EQ(page.items.size(), std::size_t(c.total));
    for (const auto& row : page.items) {
      // Only the type and destination cases are checked row by row; the others rest on their
      // counts.
      if (c.filters.type)
        EXPECT_EQ(row.transactionType, zelmora::inventory::value(*c.filters.type));
      if (c.filters.toId) EXPECT_EQ(row.destinationId, c.filters.toId);
    }
  }
  // The range strings carry no offset and are read as local time. At UTC+7 this day runs from
  // 2025-12-30 17:00 to 2025-12-31 16:59:59 UTC, so the count of 7 would depend on the machine
  // without a fixed zone.
  ScopedTimeZone zone("Asia/Ho_Chi_Minh");
  EXPECT_EQ(movements({.dateRange = std::vector<QString>{QStringLiteral("2025-12-31T00:00:00"),
                                                         QStringLiteral("2025-12-31T23:59:59")}})
                .total,
            7);

  // The throw check accepts any exception, so the captured output is what ties the failure to the
  // date range.
  StdoutCapture capture;
  EXPECT_ANY_THROW(movements(
      {.dateRange = std::vector<QString>{QStringLiteral("yesterday"), QStringLiteral("today")}}));
  EXPECT_TRUE(capture.stop().contains("invalid_date_range"));
}

// The desktop list holder over the real repository: pages of its size and a typed filter.
TEST_F(SampleMovementRepositoriesTest, TheMovementListHolderPagesAndFiltersAtTheShop) {
  auto repository = std::make_shared<zelmora::InvInOutRepositoryImpl>(client);
  auto bloc = std::make_shared<zelmora::InvInOutBloc>(repository);
  // Keeps the event loop running for up to 10 seconds. It returns at once if the status is already
  // success, so the later steps wait on the page or the filter instead.
  const auto loaded = [&] {
    return QTest::qWaitFor([&] { return bloc->state().status == zelmora::InvInOutStatus::success; },
                           10000);
  };
  bloc->add(zelmora::SetInOutFilterEvent{zelmora::InvInOutFilter{}});
  ASSERT_TRUE(loaded());
  EXPECT_EQ(bloc->state().total, 56);
  EXPECT_EQ(bloc->state().transactions->size(), 10u);
  // Kept to show below that page 6 replaces the rows of page 1 rather than being appended to them.
  const QString newest = bloc->state().transactions->front().transactionId.value_or(QString());
  bloc->add(zelmora::GetTransactionsEvent{.page = 6});
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().page == 6; }, 10000));
  EXPECT_EQ(bloc->state().transactions->size(), 6u) << "56 is five pages of ten and six";
  EXPECT_NE(bloc->state().transactions->front().transactionId, newest);

  zelmora::InvInOutFilter typed;
  typed.ingredientName = QStringLiteral("CA PHE HAT");
  bloc->add(zelmora::SetInOutFilterEvent{typed});
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().filter == typed; }, 10000));
  EXPECT_EQ(bloc->state().total, 10);
  // A new filter goes back from page 6 to page 1; its 10 matches fill only one page.
  EXPECT_EQ(bloc->state().page, 1);
  bloc->close();
}

TEST_F(SampleMovementRepositoriesTest, LostReportsPageByTenAndFilterByWarehouse) {
  std::vector<std::size_t> sizes;
  std::vector<bool> ends;
  for (int start : {0, 10, 20}) {
    const auto page = lostPage(start);
    EXPECT_EQ(page.total, 25);
    sizes.push_back(page.reports.size());
    ends.push_back(page.hasReachedMax);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 5}));
  // The short last page, 5 rows from start 20, is already marked as the end, unlike the movement
  // list, where 56 rows under a limit of 100 are not.
  EXPECT_EQ(ends, (std::vector<bool>{false, false, true}));
  const auto gone = lostPage(0, std::nullopt, latin(kMovementDeleted));
  ASSERT_EQ(gone.total, 4);
  ASSERT_TRUE(gone.reports[0].warehouse);
  EXPECT_TRUE(gone.reports[0].warehouse->deletedAt);
  EXPECT_FALSE(gone.reports[0].status);  // the list does not select it
  EXPECT_EQ(lostPage(0, QStringLiteral("CA PHE")).total, 8);
  // An unknown id gives an empty result, not an exception.
  EXPECT_FALSE(runTask(lostGoods().getLostReportById(QStringLiteral("nope"))));
}

TEST_F(SampleMovementRepositoriesTest, ALostReportItsMovementAMakeUpAndARefusal) {
  // The ratio is the number of units in one kilogram: 1000 for g here and 1 for kg below, so 250 g
  // is 0.25 kg.
  const LostReportModel lost{.ingredientId = QStringLiteral("hcm-material-1"),
                             .warehouseId = latin(kMovementCentral),
                             .qtyLost = 250,
                             .measureUnitCode = QStringLiteral("g"),
                             .ratio = 1000};
  ASSERT_TRUE(runTask(lostGoods().createLostReport(lost)));  // status "lost" by default
  const auto newest = lostPage(0, std::nullopt, latin(kMovementCentral)).reports.at(0);
  EXPECT_EQ(newest.qtyLost, 250.0);
  EXPECT_EQ(newest.unit->name, QStringLiteral("Gram"));
  // The movement is looked up by the id of the lost report, not by an id of its own.
  const auto movement = runTask(lostGoods().getLostReportById(*newest.id));
  ASSERT_TRUE(movement);
  EXPECT_EQ(movement->transactionType, QStringLiteral("transfer_from_warehouses_to_lost"));
  ASSERT_EQ(movement->ingredients.size(), 1u);
  EXPECT_EQ(movement->ingredients[0].requestQuantity, 250.0);

  // Copying the report keeps the material, warehouse and unit the same, so the make-up applies to
  // the loss just made.
  LostReportModel makeUp = lost;
  makeUp.qtyLost = 100;
  makeUp.status = QStringLiteral("make_up");
  EXPECT_TRUE(runTask(lostGoods().createLostReport(makeUp)));
  // The make-up lowers the earlier report, 250 - 100 = 150, and that report is still first in the
  // list.
  EXPECT_EQ(lostPage(0, std::nullopt, latin(kMovementCentral)).reports.at(0).qtyLost, 150.0);

  // Copied from the first report, not the make-up, so it is a new loss with the default status.
  // Unit and ratio change together to keep the 43 in kilograms.
  LostReportModel tooMuch = lost;
  tooMuch.qtyLost = 43;
  tooMuch.measureUnitCode = QStringLiteral("kg");
  tooMuch.ratio = 1;
  StdoutCapture capture;
  // A refusal comes back as false without throwing, so its reason is read from the output.
  EXPECT_FALSE(runTask(lostGoods().createLostReport(tooMuch)));
  EXPECT_TRUE(capture.stop().contains("Create lost report failed: insufficient_stock"));
}

}  // namespace
}  // namespace zelmora_test
