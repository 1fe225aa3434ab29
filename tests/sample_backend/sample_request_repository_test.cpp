// The request repository over the real client against the sample shop on 127.0.0.1: pages and
// their filters, a seeded detail, the road of a request with the warehouse's stock before and
// after, removal, and the whole lists a request form needs.
#include <gtest/gtest.h>

#include "app/common/json/json_codec.h"
#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_detail_bloc.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "app/presentation/features/inventory/inbound/widgets/request_material_list_widget.h"
#include "sample_inventory_fixture.h"

namespace zelmora_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using zelmora::IngredientQuantityItemModel;
using zelmora::RequestInboundRepositoryImpl;
using zelmora::RequestTransactionListResult;
using zelmora::inventory::RequestTransactionStatusEnum;
using zelmora::inventory::TransactionTypeEnum;

// Runs the app's inventory code against the sample shop: first the request repository alone, then
// the detail and editor holders and the scan picker built on top of it. A request goes from
// requested to approved to confirmed, and the stock of both warehouses is read around those steps.
// The tests find a request they have just made as the first row of a list sorted newest first. The
// holders work by events, so a test waits for the state or callback an event leads to before it
// relies on the result.
constexpr const char* kRequestCentral = "hcm-warehouse-1";
constexpr const char* kRequestBar = "hcm-warehouse-3";
constexpr const char* kRequestCoffee = "hcm-material-1";

// A transfer of one line from the central warehouse to the bar.
gql::CreateTransactionRequest transfer(gql::CreateTransactionItemRequest line) {
  // Callers vary the line alone; the two warehouses, the type and the date are the same for each
  // transfer.
  return {.sourceId = QString::fromLatin1(kRequestCentral),
          .destinationId = QString::fromLatin1(kRequestBar),
          .transactionType = u"transfer_from_warehouses_to_warehouses"_s,
          .ingredients = {std::move(line)},
          .execDate = zelmora::DateTime::utc(2026, 1, 1)};
}

class SampleRequestRepositoryTest : public SampleInventoryClientTest {
 protected:
  // Takes start before limit, the reverse of the repository's order. The sort is fixed to newest
  // first, which is why page(0, 1) gives the request created last.
  RequestTransactionListResult page(int start, int limit, std::optional<QString> filter = {},
                                    std::optional<QString> objectId = {},
                                    std::optional<RequestTransactionStatusEnum> status = {},
                                    std::optional<TransactionTypeEnum> type = {}) {
    return runTask(repository().getRequestTransactions(limit, QStringLiteral("createdAt:desc"),
                                                       start, filter, objectId, status, type));
  }
  // Reads the warehouse's stock from the server at each call, so a before and an after value are
  // two real readings. Gives nullopt if the warehouse has no row for the material; callers that
  // dereference the result count on the seeded coffee row.
  std::optional<IngredientQuantityItemModel> stockRow(const char* warehouseId,
                                                      const char* ingredientId) {
    for (const auto& row :
         runTask(repository().getIngredientQuantityByWarehouseId(QString::fromLatin1(warehouseId))))
      if (row.ingredientId == QString::fromLatin1(ingredientId)) return row;
    return std::nullopt;
  }
  // Built on first use and then kept for the rest of the test. The holders get instances of their
  // own over the same client.
  RequestInboundRepositoryImpl& repository() {
    if (!repo) repo = std::make_unique<RequestInboundRepositoryImpl>(client);
    return *repo;
  }
  std::unique_ptr<RequestInboundRepositoryImpl> repo;
};

TEST_F(SampleRequestRepositoryTest, PagesOfTenAndEachFilterReachTheServerAsItFiltersThem) {
  const auto first = page(0, 10);
  EXPECT_EQ(first.total, 30);
  ASSERT_EQ(first.transactions.size(), 10u);
  EXPECT_FALSE(first.hasReachedMax);
  EXPECT_EQ(first.transactions[0].code, QStringLiteral("NHAP-1001"));
  EXPECT_EQ(first.transactions[0].transactionType,
            TransactionTypeEnum::importFromVendorsToWarehouses);
  EXPECT_TRUE(first.transactions[0].execDate.has_value());
  EXPECT_FALSE(first.transactions[0].ingredients);  // the list never selects lines
  // Start 20 with limit 10 reaches row 30 of 30, so the last page already reports the end. A start
  // of 30, past the last row, must report it too.
  EXPECT_TRUE(page(20, 10).hasReachedMax);
  EXPECT_TRUE(page(30, 10).hasReachedMax);

  // The clock is in milliseconds, while the execDate filter is written in seconds. The range below
  // starts 7 * 86400 = 604800 seconds earlier.
  const qint64 now = kStart / 1000;
  struct Case {
    const char* name;
    std::optional<QString> filter;
    std::optional<QString> objectId;
    std::optional<RequestTransactionStatusEnum> status;
    std::optional<TransactionTypeEnum> type;
    int total;
  };
  // The total is what the server should count for that one filter over the 30 seeded requests. The
  // code text is in lower case on purpose: the stored codes read like NHAP-1001.
  const std::vector<Case> cases = {
      {"code text", QStringLiteral("nhap-100"), {}, {}, {}, 9},
      {"execDate range",
       QStringLiteral("execDate>=%1&execDate<=%2").arg(now - 7 * 86400).arg(now),
       {},
       {},
       {},
       8},
      {"type", {}, {}, {}, TransactionTypeEnum::transferFromWarehousesToWarehouses, 8},
      {"status", {}, {}, RequestTransactionStatusEnum::approved, {}, 7},
      {"warehouse id", {}, QString::fromLatin1(kRequestBar), {}, {}, 7},
      {"vendor id", {}, QStringLiteral("hcm-vendor-4"), {}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A limit of 100 is above each expected total, so one page holds all the matches, and the
    // total, the row count and hasReachedMax have to agree.
    const auto got = page(0, 100, c.filter, c.objectId, c.status, c.type);
    EXPECT_EQ(got.total, c.total);
    EXPECT_EQ(got.transactions.size(), std::size_t(c.total));
    EXPECT_TRUE(got.hasReachedMax);
    for (const auto& row : got.transactions) {
      // Looks at the rows as well, since a right total could still come with the wrong requests.
      if (c.status) EXPECT_EQ(row.status, c.status);
      if (c.type) EXPECT_EQ(row.transactionType, c.type);
    }
  }
}

TEST_F(SampleRequestRepositoryTest, ASeededDetailComesWithItsLinesAndAnUnknownIdRaises) {
  const auto detail =
      runTask(repository().getRequestTransactionDetail(QStringLiteral("hcm-request-1")));
  EXPECT_EQ(detail.totalAmount, 184'300'000.0);
  ASSERT_TRUE(detail.ingredients);
  ASSERT_EQ(detail.ingredients->size(), 3u);
  EXPECT_EQ((*detail.ingredients)[1].total, 51'300'000.0);
  EXPECT_EQ((*detail.ingredients)[2].measureUnitCode, QStringLiteral("g"));
  // This line has no purchase measure, and the field must stay unset and not turn into an empty
  // text.
  EXPECT_FALSE((*detail.ingredients)[0].purchaseMeasureCode);
  ASSERT_TRUE(detail.execDate);
  // The trailing Z marks the time as UTC.
  EXPECT_TRUE(detail.execDate->endsWith(QLatin1Char('Z'))) << detail.execDate->toStdString();

  // Started before the failing call, because the server's reason is looked for in what is printed;
  // the exception is checked just by its base type.
  StdoutCapture capture;
  EXPECT_THROW(runTask(repository().getRequestTransactionDetail(QStringLiteral("nope"))),
               std::exception);
  EXPECT_TRUE(capture.stop().contains("request_not_found"));
}

TEST_F(SampleRequestRepositoryTest, ARequestIsCreatedApprovedAndConfirmedMovingTheStock) {
  // Both readings are taken before the request exists, and the later checks are differences from
  // them, so the test doesn't depend on the seeded amounts.
  const double centralBefore = stockRow(kRequestCentral, kRequestCoffee)->inStockQty.value_or(0);
  const double barBefore = stockRow(kRequestBar, kRequestCoffee)->inStockQty.value_or(0);
  // The quantity is in grams with a ratio of 1000 to the stock's unit, so 1500 requested stands
  // for 1.5 in stock.
  const gql::CreateTransactionRequest create =
      transfer({.ingredientId = QString::fromLatin1(kRequestCoffee),
                .measureUnitCode = u"g"_s,
                .ratio = 1000,
                .requestQuantity = 1500,
                .unitCost = 25000,
                .isPercentageDiscount = false,
                .discountAmount = 0.0});
  ASSERT_TRUE(runTask(repository().createRequestTransaction(create)));

  const auto created = page(0, 1).transactions.at(0);
  EXPECT_EQ(created.status, RequestTransactionStatusEnum::requested);
  const QString id = *created.id;
  ASSERT_TRUE(runTask(
      repository().updateRequestTransactionStatus(id, RequestTransactionStatusEnum::approved)));
  // Approval alone moves nothing; the stock changes at the confirmation below.
  EXPECT_EQ(stockRow(kRequestCentral, kRequestCoffee)->inStockQty, centralBefore);

  const auto detail = runTask(repository().getRequestTransactionDetail(id));
  ASSERT_TRUE(detail.ingredients && detail.ingredients->size() == 1);
  // The confirmation names the line by its own id, which the server gave it, so the detail has to
  // be read first. The actual quantity, 1200, is less than the 1500 requested.
  const gql::ConfirmQuantityRequestTransactionRequest confirm{
      {.id = id,
       .ingredients = {
           {.id = (*detail.ingredients)[0].id, .unitCost = 25000.0, .actualQuantity = 1200.0}}}};
  ASSERT_TRUE(runTask(repository().confirmQuantityRequestTransaction(confirm)));
  // 1200 / 1000 = 1.2 leaves the central warehouse and reaches the bar: the actual quantity
  // counts, not the requested 1.5. The tolerance allows for rounding in the floating-point sums.
  EXPECT_NEAR(*stockRow(kRequestCentral, kRequestCoffee)->inStockQty, centralBefore - 1.2, 1e-9);
  EXPECT_NEAR(*stockRow(kRequestBar, kRequestCoffee)->inStockQty, barBefore + 1.2, 1e-9);
  EXPECT_EQ(runTask(repository().getRequestTransactionDetail(id)).status,
            RequestTransactionStatusEnum::confirmed);

  // A confirmed request stays; a requested one goes.
  EXPECT_FALSE(runTask(repository().deleteRequestTransaction(id)));
  ASSERT_TRUE(runTask(repository().createRequestTransaction(create)));
  const QString second = *page(0, 1).transactions.at(0).id;
  EXPECT_TRUE(runTask(repository().deleteRequestTransaction(second)));
  // With the second request gone, the confirmed one is the newest again, which also shows that it
  // outlived the refused removal.
  EXPECT_EQ(page(0, 1).transactions.at(0).id, id);
}

TEST_F(SampleRequestRepositoryTest, TheFormsListsAndAWarehousesStockAreReadToTheEnd) {
  // 250 materials don't fit in one page of 100, so a read that stopped after the first page would
  // be caught.
  shop->generateInventoryMaterials(250);
  const auto materials = runTask(repository().getAllIngredients());
  ASSERT_EQ(materials.size(), 250u);
  // Fetches the same list by direct queries at 0, 100 and 200 and compares by position: row 5 of
  // the second page must be material 105. A page that was skipped, repeated or out of order would
  // break the match.
  for (int start = 0; start < 250; start += 100) {
    const zelmora::Json rows = parsed<gql::GetIngredients>(
        gql::GetIngredientsVariables{.start = start, .limit = 100})["getIngredients"]["data"];
    for (std::size_t i = 0; i < rows.size(); ++i)
      ASSERT_EQ(materials[start + i].id, QString::fromStdString(rows[i]["id"].get<std::string>()))
          << start + i;
  }

  const auto stock = runTask(
      repository().getIngredientQuantityByWarehouseId(QString::fromLatin1(kRequestCentral)));
  // The stock of a warehouse is read through to the last row as well, one row for each material.
  ASSERT_EQ(stock.size(), 250u);
  EXPECT_EQ(stock.back().ingredient->name, QStringLiteral("Nguyên liệu 250"));
  EXPECT_FALSE(stock.back().warehouseId);
  EXPECT_FALSE(runTask(repository().getAllWarehouses()).empty());
  EXPECT_FALSE(runTask(repository().getAllVendors()).empty());
}

// The detail's holder over the real repository: approve, then confirm with one actual quantity.
TEST_F(SampleRequestRepositoryTest, TheDetailHolderApprovesAndConfirmsATransferLeavingItsAmounts) {
  using namespace zelmora::inbound_detail;
  using zelmora::RequestInboundDetailBloc;
  const double centralBefore = stockRow(kRequestCentral, kRequestCoffee)->inStockQty.value_or(0);
  ASSERT_TRUE(runTask(repository().createRequestTransaction(
      transfer({.ingredientId = QString::fromLatin1(kRequestCoffee),
                .measureUnitCode = u"g"_s,
                .ratio = 1000,
                .requestQuantity = 800,
                .unitCost = 25050,
                .isPercentageDiscount = false,
                .discountAmount = 1250.0}))));
  const QString id = *page(0, 1).transactions.at(0).id;
  // Kept from before the approval, so the amounts can be compared once the request has been
  // confirmed.
  const auto before = runTask(repository().getRequestTransactionDetail(id));

  auto bloc = std::make_shared<RequestInboundDetailBloc>(
      std::make_shared<RequestInboundRepositoryImpl>(client));
  // Runs the event loop until the condition holds or ten seconds pass; the network answers arrive
  // through that loop.
  const auto settled = [&](auto done) { return QTest::qWaitFor(done, 10000); };
  bloc->add(GetRequestInboundDetailEvent{id});
  ASSERT_TRUE(settled([&] { return bloc->state().transactionDetail.has_value(); }));
  std::vector<std::optional<QString>> answers;
  // Shared by both actions below. An empty value stands for success, so two empty entries are
  // expected at the end.
  const auto record = [&](std::optional<QString> o) { answers.push_back(o); };
  bloc->add(UpdateStatusRequestInboundEvent{record, RequestTransactionStatusEnum::approved});
  // Waits for both the new status and the stock quantities, since the next steps work on the state
  // that the two together make up.
  ASSERT_TRUE(settled([&] {
    return !bloc->state().ingredientQuantities->empty() &&
           bloc->state().transactionDetail->status == RequestTransactionStatusEnum::approved;
  }));
  // The actual quantities are set up first and then the coffee line is changed to 600. No wait is
  // needed: the state is validated right after.
  bloc->add(InitIngredientActualQuantityEvent{});
  bloc->add(UpdateIngredientActualQuantityEvent{QString::fromLatin1(kRequestCoffee), 600});
  ASSERT_TRUE(zelmora::RequestInboundDetailStateX::validateConfirmQuantity(bloc->state()));
  bloc->add(ConfirmQuantityEvent{record});
  ASSERT_TRUE(settled([&] {
    return bloc->state().transactionDetail->status == RequestTransactionStatusEnum::confirmed;
  }));
  // A vector of two default entries, both nullopt: one answer for the approval and one for the
  // confirmation, neither with an error.
  EXPECT_EQ(answers, std::vector<std::optional<QString>>(2));
  EXPECT_TRUE(bloc->state().isModified);

  const auto after = runTask(repository().getRequestTransactionDetail(id));
  EXPECT_EQ(after.status, RequestTransactionStatusEnum::confirmed);
  ASSERT_TRUE(after.ingredients && after.ingredients->size() == 1);
  const auto& was = before.ingredients->at(0);
  const auto& is = after.ingredients->at(0);
  // Confirming sends amounts back to the server, so cost and discount must come through unchanged,
  // with 25050 still 25050 and not scaled or rounded.
  EXPECT_EQ(is.unitCost, was.unitCost);
  EXPECT_EQ(is.unitCost, 25050.0);
  EXPECT_EQ(is.discountAmount, was.discountAmount);
  EXPECT_EQ(is.actualQuantity, 600.0);
  // 600 / 1000 = 0.6 of the stock's unit, though 800 grams were requested.
  EXPECT_NEAR(*stockRow(kRequestCentral, kRequestCoffee)->inStockQty, centralBefore - 0.6, 1e-9);
  bloc->close();
}

// The editor's holder over the real repository: a new import, then an edit of one quantity.
TEST_F(SampleRequestRepositoryTest, TheEditorHolderCreatesARequestAndAnUpdateKeepsItsAmounts) {
  using namespace zelmora::inbound_edit;
  using zelmora::RequestInboundEditBloc;
  const auto settled = [&](auto done) { return QTest::qWaitFor(done, 10000); };
  const QString coffee = QString::fromLatin1(kRequestCoffee);
  std::vector<std::optional<QString>> answers;
  const auto record = [&](std::optional<QString> o) { answers.push_back(o); };

  auto editor = std::make_shared<RequestInboundEditBloc>(
      std::make_shared<RequestInboundRepositoryImpl>(client));
  // With no detail and a type given, the editor starts a new request; the second editor below gets
  // the reverse and edits.
  editor->add(
      InitRequestInboundEvent{std::nullopt, TransactionTypeEnum::importFromVendorsToWarehouses});
  // The add event below carries just a material's id, so the list of materials has to be there
  // first.
  ASSERT_TRUE(settled([&] { return !editor->state().ingredients->empty(); }));
  editor->add(UpdateSourceDestinationEvent{
      .sourceId = std::optional<QString>(u"hcm-vendor-4"_s),
      .destinationId = std::optional<QString>(QString::fromLatin1(kRequestCentral))});
  editor->add(AddIngredientInboundEvent{coffee});
  ASSERT_EQ(editor->state().requestIngredients->size(), 1u);
  // A copy, because the server's line is compared with it after this editor has been closed.
  const zelmora::TransactionItemModel added = editor->state().requestIngredients->at(0);
  editor->add(SubmitRequestInboundEvent{.execDate = zelmora::DateTime::systemNow(),
                                        .sourceId = u"hcm-vendor-4"_s,
                                        .destinationId = QString::fromLatin1(kRequestCentral),
                                        .code = u"NHAP-TEST-1"_s,
                                        .transactionType = editor->state().transactionType,
                                        .callback = record});
  // The callback is the sign that the submission has ended, so the list is not read before then.
  ASSERT_TRUE(settled([&] { return answers.size() == 1; }));
  EXPECT_EQ(answers[0], std::nullopt);
  editor->close();

  const auto listed = page(0, 1).transactions.at(0);
  EXPECT_EQ(listed.code, u"NHAP-TEST-1"_s);
  EXPECT_EQ(listed.status, RequestTransactionStatusEnum::requested);
  const auto created = runTask(repository().getRequestTransactionDetail(*listed.id));
  ASSERT_TRUE(created.ingredients && created.ingredients->size() == 1);
  const auto& sent = created.ingredients->at(0);
  EXPECT_EQ(sent.ingredientId, coffee);
  // Adding a material without giving a quantity starts its line at one.
  EXPECT_EQ(sent.requestQuantity, 1.0);
  EXPECT_EQ(sent.unitCost, added.unitCost);  // the material's cost, cents both ways
  EXPECT_EQ(sent.measureUnitCode, added.measureUnitCode);

  // A fresh editor that knows the request just through the detail read back from the server, as
  // when a saved request is opened again.
  editor = std::make_shared<RequestInboundEditBloc>(
      std::make_shared<RequestInboundRepositoryImpl>(client));
  editor->add(InitRequestInboundEvent{created, std::nullopt});
  ASSERT_TRUE(settled([&] { return !editor->state().requestIngredients->empty(); }));
  // Changes the quantity in a copy of the loaded line and sends the whole line back, so its other
  // fields keep their loaded values.
  zelmora::TransactionItemModel more = editor->state().requestIngredients->at(0);
  more.requestQuantity = 4;
  editor->add(UpdateIngredientInboundEvent{more});
  editor->add(SubmitRequestInboundEvent{.execDate = zelmora::DateTime::systemNow(),
                                        .sourceId = created.sourceId,
                                        .destinationId = created.destinationId,
                                        .code = created.code,
                                        .transactionType = created.transactionType,
                                        .callback = record});
  // The answers of both editors go into one list, so the second submission is done when there are
  // two.
  ASSERT_TRUE(settled([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[1], std::nullopt);
  editor->close();
  // Read by the same id as before, so the change must have landed on the existing request and not
  // on a new one.
  const auto updated = runTask(repository().getRequestTransactionDetail(*listed.id));
  ASSERT_TRUE(updated.ingredients && updated.ingredients->size() == 1);
  EXPECT_EQ(updated.ingredients->at(0).requestQuantity, 4.0);
  EXPECT_EQ(updated.ingredients->at(0).unitCost, sent.unitCost);
  EXPECT_EQ(updated.ingredients->at(0).discountAmount, sent.discountAmount);
}

TEST_F(SampleRequestRepositoryTest, ASampleSkuScannedInThePickerAddsItsMaterial) {
  using namespace zelmora::inbound_edit;
  using namespace zelmora::request_form;
  auto editor = std::make_shared<zelmora::RequestInboundEditBloc>(
      std::make_shared<RequestInboundRepositoryImpl>(client));
  editor->add(
      InitRequestInboundEvent{std::nullopt, TransactionTypeEnum::importFromVendorsToWarehouses});
  // The scan is matched to a material, so the editor's list is loaded before the picker is opened.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->state().ingredients->empty(); }, 10000));
  {
    // The inner block destroys the picker before the editor it works on is closed.
    RequestInboundMaterialListWidget picker(editor, RequestInboundMaterialDisplayMode::full,
                                            RequestInboundMaterialInitialMode::scan);
    // Spaces around the code and lower case must not matter: the second scan below sends the same
    // SKU as NL-0001.
    picker.onSkuScanned(u" nl-0001 "_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !editor->state().requestIngredients->empty(); }, 10000));
    EXPECT_EQ(editor->state().requestIngredients->at(0).ingredientId,
              QString::fromLatin1(kRequestCoffee));
    // Scanning a material that is already in the request adds no second line but raises its
    // quantity, here from 1 to 2.
    picker.onSkuScanned(u"NL-0001"_s);
    EXPECT_EQ(editor->state().requestIngredients->size(), 1u);
    EXPECT_EQ(editor->state().requestIngredients->at(0).requestQuantity, 2.0);
  }
  editor->close();
}

}  // namespace
}  // namespace zelmora_test
