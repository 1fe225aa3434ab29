// The stock-take repositories over the real client against the sample shop on 127.0.0.1: a
// draft created, rewritten, finished and balanced, refusals, the filtered list, and a
// warehouse's counted quantities read past one page.
#include <gtest/gtest.h>

#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/data/repositories/inventory/movement_repositories.h"
#include "sample_inventory_fixture.h"

namespace zelmora_test {
namespace {

using zelmora::InventoryAuditItemModel;
using zelmora::StatusAuditEnum;

// The tests create takes in this warehouse and filter by the same id, so a new draft must show up
// in the filtered list.
constexpr const char* kAuditCentral = "hcm-warehouse-1";

// Drives the list and detail repositories over the inherited client, with runTask turning each
// task into a plain result. Both repositories act on the same stored takes, so a change made
// through one is checked through the other.
class SampleAuditRepositoriesTest : public SampleInventoryClientTest {
 protected:
  // Sorted newest first, so a take just created is at index 0. A nullopt status or warehouse
  // leaves that filter out.
  zelmora::AuditListResult audits(std::optional<StatusAuditEnum> status,
                                  std::optional<QString> warehouseId) {
    return runTask(list().getAudits(0, 100, QStringLiteral("createdAt:desc"), std::nullopt, status,
                                    warehouseId));
  }
  // Built on first use and then kept for the rest of the test, as is detail().
  zelmora::AuditRepositoryImpl& list() {
    if (!list_) list_ = std::make_unique<zelmora::AuditRepositoryImpl>(client);
    return *list_;
  }
  zelmora::AuditDetailRepositoryImpl& detail() {
    if (!detail_) detail_ = std::make_unique<zelmora::AuditDetailRepositoryImpl>(client);
    return *detail_;
  }
  std::unique_ptr<zelmora::AuditRepositoryImpl> list_;
  std::unique_ptr<zelmora::AuditDetailRepositoryImpl> detail_;
};

// Follows one take through draft, success and balance, and checks at each stage what is refused.
TEST_F(SampleAuditRepositoriesTest, ADraftIsRewrittenFinishedAndBalancedOnce) {
  const QString central = QString::fromLatin1(kAuditCentral);
  // The difference is counted minus in stock: 41.9 - 42 = -0.1.
  const std::vector<InventoryAuditItemModel> lines = {
      {.ingredientId = QStringLiteral("hcm-material-1"),
       .inStockQty = 42,
       .actualQty = 41.9,
       .differenceQty = -0.1,
       .measureUnitCode = QStringLiteral("kg")}};
  ASSERT_TRUE(runTask(
      detail().createAudit(lines, QStringLiteral("Kiểm tra"), StatusAuditEnum::draft, central)));
  const auto drafts = audits(StatusAuditEnum::draft, central);
  ASSERT_FALSE(drafts.audits.empty());
  const auto created = drafts.audits[0];
  EXPECT_EQ(created.name, QStringLiteral("Kiểm tra"));
  EXPECT_EQ(created.status, StatusAuditEnum::draft);
  const QString id = *created.id;
  EXPECT_FALSE(runTask(list().balanceAudit(id)));  // a draft is not balanced

  // An update replaces the name and the status in one call. Success is the state from which
  // balancing is accepted.
  ASSERT_TRUE(runTask(detail().updateAudit(id, lines, QStringLiteral("Kiểm tra cuối ngày"),
                                           StatusAuditEnum::success, central)));
  const auto take = runTask(detail().getInventoryAudit(id));
  ASSERT_TRUE(take);
  EXPECT_EQ(take->status, QStringLiteral("success"));
  EXPECT_EQ(take->name, QStringLiteral("Kiểm tra cuối ngày"));
  ASSERT_TRUE(take->inventoryAuditItems);
  EXPECT_EQ((*take->inventoryAuditItems)[0].actualQty, 41.9);

  // Balanced through the detail repository, then tried again through the list one: the refusal
  // depends on the stored status, not on which repository asks.
  ASSERT_TRUE(runTask(detail().updateBalanceAudit(id)));
  EXPECT_EQ(runTask(detail().getInventoryAudit(id))->status, QStringLiteral("balance"));
  EXPECT_FALSE(runTask(list().balanceAudit(id)));  // once only
  EXPECT_FALSE(runTask(list().deleteAudit(id)));   // a balanced take stays
  // Balancing also leaves a stock movement. The newest one comes first, and its code contains the
  // take's id.
  const auto moved = runTask(zelmora::InvInOutRepositoryImpl(client).getTransactions(
      std::nullopt, std::nullopt, std::nullopt, 100, QStringLiteral("createdAt:desc"), 0,
      std::nullopt, std::nullopt,
      zelmora::inventory::TransactionTypeEnum::transferFromWarehousesToBalance));
  ASSERT_FALSE(moved.items.empty());
  EXPECT_TRUE(moved.items[0].code->contains(id)) << moved.items[0].code->toStdString();

  for (const auto& audit : audits(StatusAuditEnum::balance, central).audits) {
    EXPECT_EQ(audit.status, StatusAuditEnum::balance);
    EXPECT_EQ(audit.warehouseId, central);
  }
  // The shop's error key is looked for in the captured output, the exception only has to be
  // thrown.
  StdoutCapture capture;
  EXPECT_THROW(runTask(detail().getInventoryAudit(QStringLiteral("nope"))), std::exception);
  EXPECT_TRUE(capture.stop().contains("audit_not_found"));
}

TEST_F(SampleAuditRepositoriesTest, AWarehousesCountedQuantitiesAreReadPastOnePage) {
  shop->generateInventoryMaterials(250);
  const auto rows =
      runTask(detail().getIngredientQuantityByWarehouseId(QString::fromLatin1(kAuditCentral)));
  // All 250 rows must arrive, and the last must be material 250, which shows that the final page
  // was read and the order kept.
  ASSERT_EQ(rows.size(), 250u);
  ASSERT_TRUE(rows.back().ingredient);
  EXPECT_EQ(rows.back().ingredient->name, QStringLiteral("Nguyên liệu 250"));
  EXPECT_EQ(audits(std::nullopt, std::nullopt).total, 12);
}

}  // namespace
}  // namespace zelmora_test
