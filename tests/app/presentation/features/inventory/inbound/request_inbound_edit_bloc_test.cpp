// The request editor's holder over a fake repository: the lines a material gives, the parties
// and the stock they read, the materials offered, the rule for sending, and the create and
// update maps with their amounts in cents.
#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "features/inventory/request_inbound_fake.h"
#include "tests/support/scoped_time_zone.h"

using namespace zelmora;
using namespace zelmora::inbound_edit;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace request_inbound_edit_bloc_test {

using inventory::TransactionTypeEnum;
using X = RequestInboundEditStateX;

// Feeds events to the request editor's holder and checks its state and the maps the fake
// repository receives. The tests read the state right after adding an event, without running an
// event loop, because the fake answers at once unless a gate holds it back. Most go through the
// fixture: start loads the lists, choose sets the parties and triggers the stock read, addLine
// adds materials and submit returns the holder's answer. The offer and validation rules are
// checked on states built by hand, since they depend on nothing but the state passed in.
const auto kImport = TransactionTypeEnum::importFromVendorsToWarehouses;
const auto kTransfer = TransactionTypeEnum::transferFromWarehousesToWarehouses;

// By default a usable, active material: it has a cost and one measure with a ratio. Tests pass
// other measures or make it inactive to see it refused.
IngredientModel material(const char* id, bool active = true,
                         std::vector<IngredientRecipeMeasureModel> measures = {
                             {.measureUnitCode = u"g"_s, .ratio = 1000}}) {
  return {.id = QString::fromLatin1(id),
          .name = QString::fromLatin1(id),
          .costPerUnit = 25000,
          .recipeMeasures = std::move(measures),
          .active = active};
}

IngredientQuantityItemModel held(const char* id, double inStock, double ratio = 1) {
  return {.inStockQty = inStock, .ingredientId = QString::fromLatin1(id), .ratio = ratio};
}

// A line as a stored request would hold it. The total equals 2 * 12345 and does not follow the
// quantity given. The id and the actual quantity are set so that tests can see an update send them
// and a create drop them, and the discount amount is left out to show where it gets filled in.
TransactionItemModel loadedLine(const char* id, double quantity) {
  return {.ingredientId = QString::fromLatin1(id),
          .unitCost = 12345,
          .requestQuantity = quantity,
          .measureUnitCode = u"kg"_s,
          .ratio = 1,
          .total = 24690,
          .isPercentageDiscount = false,
          .id = u"line-"_s + QString::fromLatin1(id),
          .sku = u"SKU-"_s + QString::fromLatin1(id),
          .actualQuantity = 1.5};
}

class RequestInboundEditBlocTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeRequestRepository> repository = std::make_shared<FakeRequestRepository>();
  std::shared_ptr<RequestInboundEditBloc> bloc =
      std::make_shared<RequestInboundEditBloc>(repository);

  void SetUp() override {
    repository->vendors = {{.id = u"v1"_s}};
    repository->warehouses = {{.id = u"w1"_s}, {.id = u"w2"_s}};
    // Each material stands for one case against the stock of w1: m1 is active with 5, m2 is active
    // with 0, m3 is inactive despite its 4, and m4 is active without a stock row and with a
    // measure that has no ratio.
    repository->materials = {material("m1"), material("m2"), material("m3", false),
                             material("m4", true, {{.measureUnitCode = u"g"_s}})};
    repository->stock[u"w1"_s] = {held("m1", 5), held("m2", 0), held("m3", 4)};
  }
  void TearDown() override { bloc->close(); }

  const RequestInboundEditState& state() const { return bloc->state(); }
  void start(std::optional<RequestTransactionDetailModel> request = std::nullopt,
             std::optional<TransactionTypeEnum> type = kTransfer) {
    bloc->add(InitRequestInboundEvent{std::move(request), type});
  }
  void choose(std::optional<QString> source, std::optional<QString> destination) {
    bloc->add(UpdateSourceDestinationEvent{std::optional(source), std::optional(destination)});
  }
  void addLine(const char* id) { bloc->add(AddIngredientInboundEvent{QString::fromLatin1(id)}); }
  // Sends the parties and the type the holder has now and returns its answer, where no value means
  // success. Answers are collected in a list so that a second one would be noticed, and the text
  // for no answer keeps silence from looking like success. The callback refers to that local list,
  // so the answer has to come before this returns.
  std::optional<QString> submit(std::optional<DateTime> date = std::nullopt) {
    std::vector<std::optional<QString>> got;
    bloc->add(
        SubmitRequestInboundEvent{.execDate = date,
                                  .sourceId = state().sourceId,
                                  .destinationId = state().destinationId,
                                  .code = u"LC-1"_s,
                                  .transactionType = state().transactionType,
                                  .callback = [&](std::optional<QString> o) { got.push_back(o); }});
    EXPECT_EQ(got.size(), 1u);
    return got.empty() ? u"no answer"_s : got[0];
  }
  // A transfer from w1 to w2 of 2 of m1, within the 5 that w1 holds, so it can be sent as it is.
  RequestTransactionDetailModel stored() const {
    return {.id = u"req-9"_s,
            .transactionType = kTransfer,
            .sourceId = u"w1"_s,
            .destinationId = u"w2"_s,
            .ingredients = std::vector{loadedLine("m1", 2)}};
  }
};

TEST_F(RequestInboundEditBlocTest, AMaterialGivesOneFreshLineOnlyWithAUsableMeasure) {
  start();
  choose(u"w1"_s, u"w2"_s);
  addLine("m1");
  // A material already among the lines is not added again and its quantity is not raised.
  addLine("m1");
  addLine("m4");  // a measure without ratio
  // An unknown material is ignored without an error.
  addLine("nope");
  ASSERT_EQ(state().requestIngredients->size(), 1u);
  const TransactionItemModel line = state().requestIngredients->at(0);
  EXPECT_EQ(line.ingredientId, u"m1"_s);
  EXPECT_EQ(line.requestQuantity, 1.0);
  EXPECT_EQ(line.discountAmount, 0.0);
  EXPECT_EQ(line.isPercentageDiscount, false);
  EXPECT_EQ(line.unitCost, 25000.0);  // the material's cost, in cents as held
  EXPECT_EQ(line.measureUnitCode, u"g"_s);
  EXPECT_EQ(line.ratio, 1000.0);
  EXPECT_FALSE(line.actualQuantity || line.total || line.sku);
  // The id is made by the holder, so only its form can be checked: a random, version 4 UUID.
  const QUuid id(*line.id);
  EXPECT_FALSE(id.isNull());
  EXPECT_EQ(id.version(), QUuid::Random);

  addLine("m2");
  ASSERT_EQ(state().requestIngredients->size(), 2u);
  EXPECT_NE(state().requestIngredients->at(1).id, line.id);

  TransactionItemModel changed = state().requestIngredients->at(1);
  changed.requestQuantity = 3;
  // Replaces the one line and leaves the other as it was.
  bloc->add(UpdateIngredientInboundEvent{changed});
  EXPECT_EQ(state().requestIngredients->at(1).requestQuantity, 3.0);
  EXPECT_EQ(state().requestIngredients->at(0), line);
  // A line is removed by its material's id, not by the line's own id.
  bloc->add(DeleteIngredientInboundEvent{u"m1"_s});
  ASSERT_EQ(state().requestIngredients->size(), 1u);
  EXPECT_EQ(state().requestIngredients->at(0).ingredientId, u"m2"_s);
}

TEST_F(RequestInboundEditBlocTest, ANewSourceEmptiesTheLinesAndReadsItsStockADestinationKeepsThem) {
  start();
  EXPECT_TRUE(repository->stockReads.empty());  // no party yet
  // For a transfer the source alone is enough to read its stock; the destination may still be
  // missing.
  choose(u"w1"_s, std::nullopt);
  EXPECT_EQ(repository->stockReads, std::vector{u"w1"_s});
  addLine("m1");
  // A party left out of the event keeps its value, so the source stays, and with it the lines.
  bloc->add(UpdateSourceDestinationEvent{.destinationId = std::optional(u"w2"_s)});
  EXPECT_EQ(state().requestIngredients->size(), 1u);
  EXPECT_EQ(state().sourceId, u"w1"_s);
  repository->stock[u"w2"_s] = {held("m1", 9)};
  // The lines were chosen from the stock of w1, so they are dropped when the source changes, and
  // the stock of w2 takes the place of the old one.
  bloc->add(UpdateSourceDestinationEvent{.sourceId = std::optional(u"w2"_s)});
  EXPECT_TRUE(state().requestIngredients->empty());
  EXPECT_EQ(repository->stockReads.back(), u"w2"_s);
  EXPECT_EQ(state().ingredientQuantities->at(0).inStockQty, 9.0);

  // In this patch a field given as an empty optional is cleared, whereas a field left out keeps
  // its value.
  addLine("m1");
  bloc->add(UpdateRequestInboundEvent{{.transactionType = std::optional(kImport),
                                       .requestIngredients = makeSharedList<TransactionItemModel>(),
                                       .sourceId = std::optional<QString>(),
                                       .destinationId = std::optional<QString>()}});
  EXPECT_EQ(state().transactionType, kImport);
  EXPECT_TRUE(state().requestIngredients->empty());
  EXPECT_FALSE(state().sourceId || state().destinationId);
}

TEST_F(RequestInboundEditBlocTest,
       TheMaterialsOfferedFollowTheTypeTheStockAndWhetherTheRequestIsNew) {
  struct Case {
    const char* name;
    TransactionTypeEnum type;
    bool existing;
    bool withRows;
    std::vector<QString> offered;
    bool invalid;
  };
  // A new transfer offers only m1, as m2 has nothing in stock, m3 is inactive and m4 has no row.
  // Editing also keeps m2, whose row is at 0. An import does not look at the stock and drops only
  // the inactive m3. Only a transfer without stock rows is marked invalid.
  const std::vector<Case> cases = {
      {"a new transfer: active with stock", kTransfer, false, true, {u"m1"_s}, false},
      {"an edited transfer: active with a row", kTransfer, true, true, {u"m1"_s, u"m2"_s}, false},
      {"an import: every active material",
       kImport,
       false,
       true,
       {u"m1"_s, u"m2"_s, u"m4"_s},
       false},
      {"a transfer without rows: none", kTransfer, false, false, {}, true},
      {"an import without rows: every active",
       kImport,
       false,
       false,
       {u"m1"_s, u"m2"_s, u"m4"_s},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestInboundEditState s;
    s.ingredients = makeSharedList(repository->materials);
    s.transactionType = c.type;
    // Having a loaded request is what makes the state count as an edit.
    if (c.existing) s.transactionDetail = RequestTransactionDetailModel{.id = u"req-9"_s};
    if (c.withRows) s.ingredientQuantities = makeSharedList(repository->stock[u"w1"_s]);
    std::vector<QString> ids;
    for (const auto& m : X::inStockIngredients(s)) ids.push_back(*m.id);
    EXPECT_EQ(ids, c.offered);
    EXPECT_EQ(X::isIngredientInvalid(s), c.invalid);
  }
}

TEST_F(RequestInboundEditBlocTest, ARequestMaySendOnlyWhenEachRuleHoldsInItsOrder) {
  RequestInboundEditState ready;
  ready.ingredients = makeSharedList(std::vector{material("m1")});
  ready.ingredientQuantities = makeSharedList(std::vector{held("m1", 5)});
  ready.transactionType = kTransfer;
  ready.sourceId = u"w1"_s;
  ready.destinationId = u"w2"_s;
  // Builds a state in which all is in order except what the arguments change. Stock and line both
  // use ratio 1, so quantities compare directly with the 5 in stock.
  const auto withLine = [&](double quantity, std::optional<double> unitCost = 100.0,
                            TransactionTypeEnum type = kTransfer) {
    RequestInboundEditState s = ready;
    s.transactionType = type;
    s.requestIngredients =
        makeSharedList(std::vector<TransactionItemModel>{{.ingredientId = u"m1"_s,
                                                          .unitCost = unitCost,
                                                          .requestQuantity = quantity,
                                                          .measureUnitCode = u"kg"_s,
                                                          .ratio = 1}});
    return s;
  };
  struct Case {
    const char* name;
    RequestInboundEditState state;
    bool valid;
  };
  RequestInboundEditState noType = withLine(1), noSource = withLine(1), noDestination = withLine(1);
  noType.transactionType.reset();
  // An empty id must block sending just as a missing one does, so the source is emptied and the
  // destination is removed.
  noSource.sourceId = QString();
  noDestination.destinationId.reset();
  // Quantities are compared after rounding to two decimals: 5.004 becomes 5.00 and fits the stock
  // of 5, while 5.006 becomes 5.01 and does not. Imports are bound neither by the stock nor by the
  // need for a quantity above 0.
  const std::vector<Case> cases = {
      {"no type", noType, false},
      {"an empty source", noSource, false},
      {"no destination", noDestination, false},
      {"no line", ready, false},
      {"a line without unit cost", withLine(1, std::nullopt), false},
      {"within the stock at two decimals", withLine(5.004), true},
      {"above the stock at two decimals", withLine(5.006), false},
      {"a transfer of nothing", withLine(0), false},
      {"an import of nothing", withLine(0, 100.0, kImport), true},
      {"an import above any stock", withLine(99, 100.0, kImport), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(X::validate(c.state), c.valid);
  }
}

TEST_F(RequestInboundEditBlocTest, AnUpdateSendsEveryLineWithItsIdAndTheCentsItWasReadIn) {
  auto request = stored();
  TransactionItemModel noDiscount = loadedLine("m2", 1);
  noDiscount.total.reset();
  request.ingredients->push_back(noDiscount);
  // m2 has 0 in the fixture's stock, which would stop this transfer, so both materials get 5.
  repository->stock[u"w1"_s] = {held("m1", 5), held("m2", 5)};
  start(request, kImport);
  EXPECT_EQ(state().transactionType, kTransfer);  // the request's own type wins
  EXPECT_EQ(state().requestIngredients->at(0).unitCost, 12345.0);
  // In this POSIX form -7 means seven hours ahead of UTC, so 21:15 local time goes out as 14:15Z.
  // The zone has to be set before the local date is made.
  const ScopedTimeZone zone("ICT-7");
  EXPECT_EQ(submit(DateTime::local(2026, 3, 3, 21, 15)), std::nullopt);
  ASSERT_EQ(repository->updated.size(), 1u);
  EXPECT_TRUE(repository->created.empty());
  // As it goes on the wire: the date in UTC.
  const Json expected = Json::parse(R"({
    "id": "req-9",
    "ingredients": [
      {"id": "line-m1", "ingredientId": "m1", "sku": "SKU-m1", "unitCost": 12345.0,
       "requestQuantity": 2.0, "isPercentageDiscount": false, "discountAmount": 0.0,
       "measureUnitCode": "kg", "ratio": 1.0, "actualQuantity": 1.5},
      {"id": "line-m2", "ingredientId": "m2", "sku": "SKU-m2", "unitCost": 12345.0,
       "requestQuantity": 1.0, "isPercentageDiscount": false, "discountAmount": 0.0,
       "measureUnitCode": "kg", "ratio": 1.0, "actualQuantity": 1.5}
    ],
    "sourceId": "w1", "destinationId": "w2",
    "transactionType": "transfer_from_warehouses_to_warehouses",
    "execDate": "2026-03-03T14:15:00.000Z", "code": "LC-1"})");
  // The loaded lines had no discount amount, yet an update sends 0.0 for each. The line totals are
  // not sent.
  EXPECT_EQ(dumpJson(repository->updated[0].toJson()), dumpJson(expected));
}

TEST_F(RequestInboundEditBlocTest, ACreateSendsOnlyCompleteLinesWithoutIdsOrActualQuantities) {
  start(std::nullopt, kImport);
  choose(u"v1"_s, u"w1"_s);
  addLine("m1");
  TransactionItemModel partial = loadedLine("m2", 1);
  partial.measureUnitCode.reset();
  // Copies the list, so the incomplete line can be added without touching the one the state holds.
  auto lines = *state().requestIngredients;
  lines.push_back(partial);
  bloc->add(UpdateRequestInboundEvent{{.requestIngredients = makeSharedList(lines)}});
  // The incomplete line keeps the request from being sent at all.
  EXPECT_EQ(submit(), u"invalid"_s);
  EXPECT_TRUE(repository->created.empty());

  // Only the lines are patched, so the type and both parties chosen before stay in place. The
  // first line is the one the holder made, the second a complete loaded one.
  bloc->add(UpdateRequestInboundEvent{
      {.requestIngredients = makeSharedList(std::vector{lines[0], loadedLine("m2", 3)})}});
  EXPECT_EQ(submit(DateTime::utc(2026, 3, 3, 14, 15, 0, 0, 250)), std::nullopt);
  ASSERT_EQ(repository->created.size(), 1u);
  const Json expected = Json::parse(R"({
    "sourceId": "v1", "destinationId": "w1", "code": "LC-1",
    "transactionType": "import_from_vendors_to_warehouses",
    "ingredients": [
      {"ingredientId": "m1", "measureUnitCode": "g", "ratio": 1000.0, "requestQuantity": 1.0,
       "unitCost": 25000.0, "isPercentageDiscount": false, "discountAmount": 0.0},
      {"ingredientId": "m2", "measureUnitCode": "kg", "ratio": 1.0, "requestQuantity": 3.0,
       "unitCost": 12345.0, "isPercentageDiscount": false, "sku": "SKU-m2"}
    ]})");
  // Ids, actual quantities and totals are dropped even where the line has them. A create does not
  // fill in a missing discount amount as an update does: the second line goes without one, while
  // the line made by the holder brings its own 0.0.
  EXPECT_EQ(dumpJson(repository->created[0].toJson()), dumpJson(expected));
  // Checked by the repository, not sent.
  EXPECT_EQ(repository->created[0].execDate, DateTime::utc(2026, 3, 3, 14, 15, 0, 0, 250));
}

TEST_F(RequestInboundEditBlocTest, ASubmitAnswersNoneErrorOrTheThrownText) {
  struct Case {
    bool answer;
    const char* throws;
    std::optional<QString> expected;
  };
  start(stored());
  // A refused write gives the fixed text error, and a thrown one gives its own text, even though
  // the answer is set to true. Starting from a stored request makes each submit an update.
  for (const Case& c : {Case{true, nullptr, std::nullopt}, Case{false, nullptr, u"error"_s},
                        Case{true, "offline", u"offline"_s}}) {
    repository->writeAnswer = c.answer;
    repository->writeThrows = c.throws;
    EXPECT_EQ(submit(), c.expected);
  }
  // The fake counts the refused and the thrown write as well, so each of the three submits did
  // reach the repository.
  EXPECT_EQ(repository->updated.size(), 3u);
}

TEST_F(RequestInboundEditBlocTest, StartUpListsFailTogetherAndThePresetTypeOnlyFillsAGap) {
  // Only the warehouses fail, yet vendors and materials must end up empty too, and the preset type
  // is still applied.
  repository->warehousesThrow = "down";
  start(std::nullopt, kImport);
  EXPECT_TRUE(state().vendors->empty() && state().warehouses->empty() &&
              state().ingredients->empty());
  EXPECT_EQ(state().transactionType, kImport);
  repository->warehousesThrow = nullptr;

  auto untyped = stored();
  untyped.transactionType.reset();
  // A new holder is needed to load the lists again now that the repository answers.
  bloc = std::make_shared<RequestInboundEditBloc>(repository);
  start(untyped, kImport);
  EXPECT_EQ(state().vendors->size(), 1u);
  // The stored request has no type of its own, so the preset one is used. In a request that has a
  // type, the preset is ignored.
  EXPECT_EQ(state().transactionType, kImport);
  EXPECT_EQ(state().sourceId, u"w1"_s);
  EXPECT_EQ(state().requestIngredients->size(), 1u);
  // An import reads the destination's stock.
  EXPECT_EQ(repository->stockReads.back(), u"w2"_s);
}

TEST_F(RequestInboundEditBlocTest, AStockAnswerForASourceNoLongerChosenIsDropped) {
  start();
  CoroGate first, second;
  // The gates are taken in the order of the reads. Starting without a party reads no stock, so the
  // first gate holds the read for w1 and the second the one for w2.
  repository->stockGates = {&first, &second};
  repository->stock[u"w2"_s] = {held("m9", 1)};
  choose(u"w1"_s, u"w3"_s);
  choose(u"w2"_s, u"w3"_s);
  // The later read answers first, so the state already shows the one row of w2 when the older
  // answer arrives.
  second.open();
  ASSERT_EQ(state().ingredientQuantities->size(), 1u);
  // The late answer for w1 would bring three rows, so a size of 1 and the material m9 show that it
  // was dropped.
  first.open();
  ASSERT_EQ(state().ingredientQuantities->size(), 1u);
  EXPECT_EQ(state().ingredientQuantities->at(0).ingredientId, u"m9"_s);
}

}  // namespace request_inbound_edit_bloc_test
