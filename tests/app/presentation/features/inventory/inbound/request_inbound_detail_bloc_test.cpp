// The request detail's holder over a fake repository: when stock rows are read and from which
// warehouse, what the stock allows as actual quantities, the status changes with their reload,
// and the confirmation as it is sent.
#include <gtest/gtest.h>

#include <functional>

#include "app/presentation/features/inventory/inbound/bloc/request_inbound_detail_bloc.h"
#include "features/inventory/request_inbound_fake.h"

using namespace zelmora;
using namespace zelmora::inbound_detail;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace request_inbound_detail_bloc_test {

using inventory::RequestTransactionStatusEnum;
using inventory::TransactionTypeEnum;
using X = RequestInboundDetailStateX;

// Materials made here differ only in their id.
IngredientModel coffee(const char* id = "m1") {
  return {.id = QString::fromLatin1(id),
          .name = u"Cà phê"_s,
          .purchaseMeasureCode = u"kg"_s,
          .costPerUnit = 25000,
          .active = true};
}

// The line counts in grams, 1000 to the purchase unit kg. The total is 12345 times 2 and does not
// follow the quantity argument, so it fits only lines of 2.
TransactionItemModel line(const char* ingredientId, double quantity, double ratio = 1000) {
  return {.ingredientId = QString::fromLatin1(ingredientId),
          .unitCost = 12345,
          .requestQuantity = quantity,
          .measureUnitCode = u"g"_s,
          .ratio = ratio,
          .total = 24690,
          .discountAmount = 150,
          .isPercentageDiscount = false,
          .id = u"line-"_s + QString::fromLatin1(ingredientId),
          .sku = u"CF-01"_s};
}

// The row counts in kg with ratio 1, unlike the request lines. Comparing the two needs a
// conversion: 2 kg in stock are 2000 g for a line of ratio 1000.
IngredientQuantityItemModel stockRow(const char* ingredientId, double inStock, double ratio = 1) {
  return {.inStockQty = inStock,
          .ingredientId = QString::fromLatin1(ingredientId),
          .ratio = ratio,
          .measureUnitCode = u"kg"_s};
}

// By default goods go from w1 to w2 with a single line of m1. Passing std::nullopt leaves a
// warehouse out.
RequestTransactionDetailModel request(RequestTransactionStatusEnum status, TransactionTypeEnum type,
                                      std::optional<QString> source = u"w1"_s,
                                      std::optional<QString> destination = u"w2"_s) {
  return {.id = u"req-1"_s,
          .code = u"LC-202603031415"_s,
          .execDate = u"2026-03-03T14:15:00.000Z"_s,
          .transactionType = type,
          .status = status,
          .sourceId = std::move(source),
          .destinationId = std::move(destination),
          .totalAmount = 24690,
          .ingredients = std::vector{line("m1", 2)}};
}

class RequestInboundDetailBlocTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeRequestRepository> repository = std::make_shared<FakeRequestRepository>();
  // This bloc takes no timer, so the tests read the state and the answers right after add().
  std::shared_ptr<RequestInboundDetailBloc> bloc =
      std::make_shared<RequestInboundDetailBloc>(repository);

  // The warehouses hold different amounts of m1, so a wrong choice of warehouse shows in the
  // numbers. Neither has a row for m2, which makes m2 the material without stock.
  void SetUp() override {
    repository->materials = {coffee("m1"), coffee("m2")};
    repository->stock[u"w1"_s] = {stockRow("m1", 2)};
    repository->stock[u"w2"_s] = {stockRow("m1", 9)};
  }
  void TearDown() override { bloc->close(); }

  // Puts the request into the fake first and then asks for it, as the read is answered during the
  // event. The event asks for req-1 even where a test has altered the id inside the request.
  void open(RequestTransactionDetailModel detail) {
    repository->detail = std::move(detail);
    bloc->add(GetRequestInboundDetailEvent{u"req-1"_s});
  }
  void setActual(const char* id, double quantity) {
    bloc->add(UpdateIngredientActualQuantityEvent{QString::fromLatin1(id), quantity});
  }
  // Success is an empty optional, so a missing answer needs a text of its own to be told apart
  // from it. The check on the size does not stop the test, hence the guard before the first entry
  // is read.
  std::optional<QString> confirm() {
    std::vector<std::optional<QString>> got;
    bloc->add(ConfirmQuantityEvent{[&](std::optional<QString> o) { got.push_back(o); }});
    EXPECT_EQ(got.size(), 1u);
    return got.empty() ? u"no answer"_s : got[0];
  }
};

TEST_F(RequestInboundDetailBlocTest, ARequestThatIsNotApprovedReadsNoStockAndValidatesAnyQuantity) {
  for (const auto status :
       {RequestTransactionStatusEnum::requested, RequestTransactionStatusEnum::confirmed,
        RequestTransactionStatusEnum::rejected}) {
    SCOPED_TRACE(inventory::value(status).toStdString());
    open(request(status, TransactionTypeEnum::transferFromWarehousesToWarehouses));
    // Zero would be refused on an approved transfer, so the valid result below shows that the
    // stock rule applies to approved requests only.
    setActual("m1", 0);
    EXPECT_EQ(bloc->state().status, RequestInboundDetailStatus::success);
    EXPECT_TRUE(repository->stockReads.empty());
    EXPECT_TRUE(X::isFormWarehouse(bloc->state()));
    EXPECT_TRUE(X::mapIngredients(bloc->state()).empty());
    EXPECT_TRUE(X::validateConfirmQuantity(bloc->state()));
  }
  // With no request loaded there is no type to judge by, so the form is not a warehouse one, and
  // there is nothing to hold a quantity against.
  EXPECT_FALSE(X::isFormWarehouse(RequestInboundDetailState{}));
  EXPECT_TRUE(X::validateConfirmQuantity(RequestInboundDetailState{}));
}

TEST_F(RequestInboundDetailBlocTest,
       ActualQuantitiesOfAnApprovedRequestAreBoundedByTheStockItLeaves) {
  struct Case {
    const char* name;
    TransactionTypeEnum type;
    const char* material;
    double actual;
    // For goods leaving w1 the quantity must be above zero and at most 2 kg times 1000, so 2000
    // passes and 2001 does not. A material without a row has nothing to give. An import adds to
    // the stock, so neither zero nor 1e9 is refused.
    bool valid;
  };
  const auto out = TransactionTypeEnum::transferFromWarehousesToWarehouses;
  const auto in = TransactionTypeEnum::importFromVendorsToWarehouses;
  // w1 holds 2 kg of m1 (ratio 1); the line counts grams (ratio 1000).
  const std::vector<Case> cases = {
      {"transfer within the stock", out, "m1", 2000, true},
      {"transfer just above it", out, "m1", 2001, false},
      {"transfer of nothing", out, "m1", 0, false},
      {"transfer of a material without a stock row", out, "m2", 1, false},
      {"to a vendor above the stock", TransactionTypeEnum::transferFromWarehousesToVendors, "m1",
       2500, false},
      {"import of nothing", in, "m1", 0, true},
      {"import of anything", in, "m2", 1e9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bloc and repository serve all the cases, so the reads of the one before have to go before
    // counting.
    repository->stockReads.clear();
    open(request(RequestTransactionStatusEnum::approved, c.type));
    ASSERT_EQ(repository->stockReads.size(), 1u);
    // An import looks at the warehouse it fills; the transfers look at the one they take from.
    EXPECT_EQ(repository->stockReads[0], c.type == in ? u"w2"_s : u"w1"_s);
    // Resets the quantities to the lines of the request. Without it, an m2 entry set by an earlier
    // case would still be there and could decide a later one.
    bloc->add(InitIngredientActualQuantityEvent{});
    // Gives m1 an amount the stock allows, so that the result hangs on m2 alone.
    if (QLatin1String(c.material) != QLatin1String("m1")) setActual("m1", 1);
    setActual(c.material, c.actual);
    EXPECT_EQ(X::validateConfirmQuantity(bloc->state()), c.valid);
  }
}

TEST_F(RequestInboundDetailBlocTest, ATransferWithoutSourceTakesTheDestinationsRows) {
  open(request(RequestTransactionStatusEnum::approved,
               TransactionTypeEnum::transferFromWarehousesToDestruction, std::nullopt));
  // With no source to read, the bloc falls back to the destination, even for a transfer type that
  // normally reads its source.
  EXPECT_EQ(repository->stockReads, std::vector{u"w2"_s});
  const auto stock = X::mapIngredients(bloc->state());
  ASSERT_FALSE(stock.empty());
  EXPECT_EQ(stock[0].first, u"m1"_s);
  // The 9 kg of w2 appear as 9000, already converted to the grams of the request line.
  EXPECT_EQ(stock[0].second.inStockQty, 9000);
}

TEST_F(RequestInboundDetailBlocTest, ApprovingAnswersThenReloadsAndThenReadsTheSourceStock) {
  open(request(RequestTransactionStatusEnum::requested,
               TransactionTypeEnum::transferFromWarehousesToWarehouses));
  EXPECT_EQ(repository->detailReads, 1);
  std::vector<std::optional<QString>> got;
  // Starts at -1, a count no read can give, so a callback that never ran is not mistaken for one
  // that ran early.
  int readsAtAnswer = -1;
  bloc->add(UpdateStatusRequestInboundEvent{[&](std::optional<QString> o) {
                                              got.push_back(o);
                                              readsAtAnswer = repository->detailReads;
                                            },
                                            RequestTransactionStatusEnum::approved});
  EXPECT_EQ(got, std::vector<std::optional<QString>>(1));
  // One read so far means that the callback ran before the reload; 2 would mean that it had to
  // wait for it.
  EXPECT_EQ(readsAtAnswer, 1);
  EXPECT_EQ(repository->statusChanges.at(0),
            std::make_pair(u"req-1"_s, RequestTransactionStatusEnum::approved));
  EXPECT_EQ(repository->detailReads, 2);
  EXPECT_TRUE(bloc->state().isModified);
  EXPECT_EQ(bloc->state().transactionDetail->status, RequestTransactionStatusEnum::approved);
  // The first opening read no stock because the request was still only requested. This single read
  // therefore belongs to the reload, which found it approved.
  EXPECT_EQ(repository->stockReads, std::vector{u"w1"_s});
  EXPECT_EQ(bloc->state().ingredientQuantities->size(), 1u);
}

TEST_F(RequestInboundDetailBlocTest, StatusChangesAnswerErrorWithoutIdOnFalseAndTheTextWhenThrown) {
  struct Case {
    const char* name;
    // When false, the bloc has no request and so no id to send. It must answer error although the
    // repository would have agreed.
    bool loaded;
    bool answer;
    const char* throws;
    std::optional<QString> expected;
  };
  const std::vector<Case> cases = {
      {"no request", false, true, nullptr, u"error"_s},
      {"refused", true, false, nullptr, u"error"_s},
      {"thrown", true, true, "gateway down", u"gateway down"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bloc per case, so neither a loaded request nor the modified mark passes from one case
    // to the next.
    bloc = std::make_shared<RequestInboundDetailBloc>(repository);
    if (c.loaded)
      open(request(RequestTransactionStatusEnum::requested,
                   TransactionTypeEnum::importFromVendorsToWarehouses));
    repository->writeAnswer = c.answer;
    repository->writeThrows = c.throws;
    // The repository is shared and its counter keeps growing, so the check compares with the count
    // just before the change. A failed change must not trigger a reload.
    const int reads = repository->detailReads;
    std::vector<std::optional<QString>> got;
    bloc->add(UpdateStatusRequestInboundEvent{[&](std::optional<QString> o) { got.push_back(o); },
                                              RequestTransactionStatusEnum::rejected});
    EXPECT_EQ(got, (std::vector<std::optional<QString>>{c.expected}));
    EXPECT_EQ(repository->detailReads, reads);
    EXPECT_FALSE(bloc->state().isModified);
  }
}

TEST_F(RequestInboundDetailBlocTest, ActualQuantitiesStartFromTheLinesWithTheLaterLineOfAMaterial) {
  auto detail = request(RequestTransactionStatusEnum::approved,
                        TransactionTypeEnum::importFromVendorsToWarehouses);
  detail.ingredients =
      std::vector{line("m1", 3), line("m2", 4), line("m1", 5), TransactionItemModel{}};
  open(detail);
  // The request has no m9. The entry is set before the start values are taken, to show that these
  // replace the whole map and do not merely add to it.
  setActual("m9", 1);
  bloc->add(InitIngredientActualQuantityEvent{});
  // Of the two m1 lines the later one wins, so 5 stands and not 3 or their sum. The blank line is
  // not dropped: it appears under a null id with 0.
  EXPECT_EQ(bloc->state().ingredientActualQuantities,
            (ActualQuantities{{u"m1"_s, 5}, {u"m2"_s, 4}, {QString(), 0}}));
  setActual("m2", 7.5);
  EXPECT_EQ(bloc->state().ingredientActualQuantities.at(u"m2"_s), 7.5);
}

TEST_F(RequestInboundDetailBlocTest,
       TheConfirmationCarriesTheRequestAsReadWithTheActualQuantities) {
  auto detail = request(RequestTransactionStatusEnum::approved,
                        TransactionTypeEnum::transferFromWarehousesToWarehouses);
  // The fields reset here must be missing from the sent JSON, not written as null.
  TransactionItemModel bare = line("m2", 1);
  bare.sku.reset();
  bare.discountAmount.reset();
  bare.isPercentageDiscount.reset();
  detail.ingredients = std::vector{line("m1", 2), bare};
  repository->stock[u"w1"_s] = {stockRow("m1", 2), stockRow("m2", 1)};
  open(detail);
  // Only m1 gets an actual quantity, within its 2000 g. Opening a request sets none by itself, so
  // the m2 line goes out without actualQuantity.
  setActual("m1", 1500);
  EXPECT_EQ(confirm(), std::nullopt);
  ASSERT_EQ(repository->confirmed.size(), 1u);
  // The requested quantity stays as it was read and the actual one travels beside it. The totals
  // of the request and its lines are not sent.
  const Json expected = Json::parse(R"({
    "id": "req-1",
    "ingredients": [
      {"id": "line-m1", "ingredientId": "m1", "sku": "CF-01", "unitCost": 12345.0,
       "requestQuantity": 2.0, "isPercentageDiscount": false, "discountAmount": 150.0,
       "measureUnitCode": "g", "ratio": 1000.0, "actualQuantity": 1500.0},
      {"id": "line-m2", "ingredientId": "m2", "unitCost": 12345.0, "requestQuantity": 1.0,
       "measureUnitCode": "g", "ratio": 1000.0}
    ],
    "sourceId": "w1", "destinationId": "w2",
    "transactionType": "transfer_from_warehouses_to_warehouses",
    "execDate": "2026-03-03T14:15:00.000Z", "code": "LC-202603031415"})");
  // Both sides are compared as text, so the form of a number counts as well, such as 1500.0, and
  // not just its value.
  EXPECT_EQ(dumpJson(repository->confirmed[0].toJson()), dumpJson(expected));
  // Answered first, then marked and read again.
  EXPECT_TRUE(bloc->state().isModified);
  // One read is from opening the request and the other from the reload after the confirmation.
  EXPECT_EQ(repository->detailReads, 2);
}

TEST_F(RequestInboundDetailBlocTest, AConfirmationThatIsNotAllowedAnswersErrorAndSendsNothing) {
  struct Case {
    const char* name;
    RequestTransactionStatusEnum status;
    double actual;
    bool answer;
    const char* throws;
    std::optional<QString> expected;
    // Separates the two kinds of refusal that share the text error: 0 means the bloc stopped
    // before sending, 1 means the repository got the confirmation and turned it down.
    std::size_t sent;
    // Changes the request before it is opened. Most cases leave it empty, and calling an empty
    // std::function throws, hence the test before the call.
    std::function<void(RequestTransactionDetailModel&)> alter = {};
  };
  const std::vector<Case> cases = {
      {"still requested", RequestTransactionStatusEnum::requested, 1, true, nullptr, u"error"_s, 0},
      {"above the stock", RequestTransactionStatusEnum::approved, 2001, true, nullptr, u"error"_s,
       0},
      {"refused", RequestTransactionStatusEnum::approved, 1, false, nullptr, u"error"_s, 1},
      {"thrown", RequestTransactionStatusEnum::approved, 1, true, "lost", u"lost"_s, 1},
      {"read without its id", RequestTransactionStatusEnum::approved, 1, true, nullptr, u"error"_s,
       0, [](RequestTransactionDetailModel& r) { r.id.reset(); }},
      {"a date that is not one", RequestTransactionStatusEnum::approved, 1, true, nullptr,
       u"error"_s, 0, [](RequestTransactionDetailModel& r) { r.execDate = u"3 March"_s; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared because the repository is shared, so the number sent belongs to this case only.
    repository->confirmed.clear();
    repository->writeAnswer = c.answer;
    repository->writeThrows = c.throws;
    bloc = std::make_shared<RequestInboundDetailBloc>(repository);
    RequestTransactionDetailModel detail =
        request(c.status, TransactionTypeEnum::transferFromWarehousesToWarehouses);
    if (c.alter) c.alter(detail);
    open(detail);
    setActual("m1", c.actual);
    const int reads = repository->detailReads;
    EXPECT_EQ(confirm(), c.expected);
    EXPECT_EQ(repository->confirmed.size(), c.sent);
    // A confirmation that did not go through leaves the request as shown and does not read it
    // again.
    EXPECT_EQ(repository->detailReads, reads);
  }
  // A bloc that has loaded nothing. The last case left the repository willing to accept, so the
  // error comes from the bloc itself.
  bloc = std::make_shared<RequestInboundDetailBloc>(repository);
  EXPECT_EQ(confirm(), u"error"_s);
}

TEST_F(RequestInboundDetailBlocTest, AFailedReadMarksFailureAndKeepsTheRequestShown) {
  open(request(RequestTransactionStatusEnum::requested,
               TransactionTypeEnum::importFromVendorsToWarehouses));
  const auto shown = bloc->state().transactionDetail;
  // With no request to hand out, the next read in the fake fails.
  repository->detail.reset();
  bloc->add(GetRequestInboundDetailEvent{u"req-1"_s});
  EXPECT_EQ(bloc->state().status, RequestInboundDetailStatus::failure);
  // Only the status changes on a failed read; the earlier request stays in the state, so a view
  // can go on showing it.
  EXPECT_EQ(bloc->state().transactionDetail, shown);
}

}  // namespace request_inbound_detail_bloc_test
