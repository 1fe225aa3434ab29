// The follow-up handlers of the print state holder (labels, order edits, voids, table moves,
// served dishes) and their reprints, over fake station operations and a fake order source.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <algorithm>

#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "tests/app/presentation/common/printer/print_fakes.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

// Decodes the literal as UTF-8, which names such as "Quầy 1" need: read as Latin-1, every accented
// letter would fall apart into several characters and comparisons would fail.
QString fu(const char* text) {
  return QString::fromUtf8(text);
}

using zelmora_test::loopbackStation;

// The three routing settings are passed together so that a test can set them against each other,
// for example a product list that matches beside a category list that does not.
POSPrinterDevice labelStation(const char* id, int port, std::vector<QString> products,
                              std::vector<QString> categories, bool allCategories) {
  POSPrinterDevice d = loopbackStation(id, port, DevicePrinterMode::label);
  d.setting.productIds = std::move(products);
  d.setting.categoryIds = std::move(categories);
  d.setting.applyAllCategories = allCategories;
  return d;
}

// The product name is just the product id in capitals. `deletedAt` is not set here, so the line
// counts as present until a test voids it, and a quantity of 0 can be passed to get a line that
// should not print.
OrderItemPrint followUpLine(const char* id, const char* product, const char* category,
                            std::int64_t qty = 1) {
  OrderItemPrint item;
  item.id = fu(id);
  item.productId = fu(product);
  item.categoryId = fu(category);
  item.productName = fu(product).toUpper();
  item.qty = qty;
  return item;
}

// The order id is fixed to "o1", the id that the fixture's order, `failuresOf` and `reprint` use,
// so a failure of a prepared print can be found and reprinted by the same helpers.
PreparedKitchenPrint preparedOf(std::vector<OrderItemPrint> lines,
                                OrderItemTypeEnum type = OrderItemTypeEnum::product) {
  PreparedKitchenPrint prepared;
  prepared.orderPrint.id = fu("o1");
  prepared.orderPrint.orderItemType = type;
  prepared.orderPrint.orderItems = std::move(lines);
  prepared.employeeName = fu("An");
  return prepared;
}

// Keeps the order of the list it is given, unlike `stationsOf`, so a comparison with it also
// checks the sequence in which the stations were chosen.
std::vector<QString> stationIdsOf(const std::vector<POSPrinterDevice>& stations) {
  std::vector<QString> ids;
  for (const auto& s : stations) ids.push_back(s.id);
  return ids;
}

// Sorts the ids because stations may finish in any order. Duplicates stay in, so a station that
// was called twice shows up twice and fails a comparison that expects it once.
template <class Calls>
std::vector<QString> stationsOf(const Calls& calls) {
  std::vector<QString> ids;
  for (const auto& c : calls) ids.push_back(c.stationId);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Holds the stored data and the fakes outside the bloc. A test can therefore change what the order
// source or the stations answer after the bloc is built, or build a second bloc over the same
// data.
class PrintFollowUpsTest : public ::testing::Test {
 protected:
  PrintFollowUpsTest() {
    // Line l3 is voided by its `deletedAt`, so tickets built from this order should list l1 and
    // l2. It shares category c2 with l2, which means a c2 station is still wanted because of l2.
    OrderItemPrint voided = followUpLine("l3", "cake", "c2");
    voided.deletedAt = DateTime::utc(2026, 1, 1);
    orders->order.orderItems = {followUpLine("l1", "tea", "c1"), followUpLine("l2", "pho", "c2"),
                                voided};
    orders->order.id = fu("o1");
    orders->order.orderItemType = OrderItemTypeEnum::product;
    orders->order.status = OrderStatusEnum::confirm;
  }

  // Saves the stations first, because the bloc is not handed them directly: `loadBloc` makes it
  // load them from the data manager.
  std::shared_ptr<PrinterDeviceBloc> makeBloc(std::vector<POSPrinterDevice> stations,
                                              bool withPrinting = true) {
    zelmora_test::runTask(store.data->savePrinters(std::move(stations)));
    return loadBloc(store.data, withPrinting);
  }

  // Split from `makeBloc` so that a test can load a second bloc over data already stored, which is
  // how a restart is played. With `withPrinting` false the follow-up operations stay unset, and an
  // edit then ends in the error "no station printing".
  std::shared_ptr<PrinterDeviceBloc> loadBloc(std::shared_ptr<DataManager> data,
                                              bool withPrinting = true) {
    PrinterDeviceBlocDeps deps;
    deps.data = std::move(data);
    deps.app = orders;
    deps.progress = progress;
    if (withPrinting) deps.followUps = followUps;
    auto bloc = std::make_shared<PrinterDeviceBloc>(std::move(deps));
    bool loaded = false;
    // The bloc is handed out after its load has answered, so the events a test adds next meet the
    // full station list and not an empty one.
    bloc->add(GetAllPrinterDeviceEvent{[&](std::optional<QString>) { loaded = true; }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
    return bloc;
  }

  // Counts a report of any status, failed ones included, so a false result means that no card of
  // this type was ever shown.
  bool queued(PrintJobType type) const {
    return std::any_of(progress->reports.begin(), progress->reports.end(),
                       [type](const PrintDeviceProgress& p) { return p.jobType == type; });
  }

  // Waits until `count` operations of `kind` ran, then lets any stray one show.
  std::vector<zelmora_test::FollowUpCall> waitCalls(const char* kind, std::size_t count) {
    // The wait ends at `count` or more, and the whole list is returned. Tests compare that list
    // and not just its first entry where an extra call would be an error.
    EXPECT_TRUE(QTest::qWaitFor([&] { return followUps->calls(kind).size() >= count; }, 5000))
        << kind;
    return followUps->calls(kind);
  }

  // Narrows the failures of order "o1" to one job type, because a single order can hold failures
  // from several kinds of job at once.
  std::vector<KitchenPrintFailure> failuresOf(PrinterDeviceBloc& bloc, PrintJobType type) {
    std::vector<KitchenPrintFailure> chosen;
    for (const auto& f : bloc.getFailuresForOrder(fu("o1")))
      if (f.printType == type) chosen.push_back(f);
    return chosen;
  }

  // The outer optional tells whether an answer came, the inner one carries the error, with nullopt
  // for success. On a timeout the result is "no answer", which cannot be mistaken for success.
  std::optional<QString> reprint(PrinterDeviceBloc& bloc, const char* stationId) {
    std::optional<std::optional<QString>> answer;
    bloc.add(ReprintFailedJobEvent{fu("o1"), fu(stationId),
                                   [&](std::optional<QString> e) { answer = e; }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    return answer.value_or(fu("no answer"));
  }

  zelmora_test::TempDataManager store;
  // Stands for the shop's copy of the order. `asked` collects the ids fetched, which lets a test
  // prove that a ticket came from a record or from a given order without a new fetch.
  std::shared_ptr<zelmora_test::PrintOrderSource> orders =
      std::make_shared<zelmora_test::PrintOrderSource>();
  std::shared_ptr<zelmora_test::RecordingProgress> progress =
      std::make_shared<zelmora_test::RecordingProgress>();
  // Stations named in `failing` answer with a failure. `all` collects the calls of every kind, so
  // clearing it between two steps makes the next wait count from zero.
  std::shared_ptr<zelmora_test::RecordingFollowUps> followUps =
      std::make_shared<zelmora_test::RecordingFollowUps>();
};

// ---- labels ----------------------------------------------------------------------------------

TEST_F(PrintFollowUpsTest, PreparedLabelStationsFollowProductsThenAllCategoriesThenCategories) {
  // The order holds tea in c1 and pho in c2. "byProduct" matches tea although c9 matches nothing;
  // "otherProduct" is dropped for rice although c1 and all categories would fit; "byCategory" is
  // taken through pho; "otherCategory" finds no line in c9.
  auto bloc = makeBloc({
      labelStation("byProduct", 9201, {fu("tea")}, {fu("c9")}, false),
      labelStation("otherProduct", 9202, {fu("rice")}, {fu("c1")}, true),  // products decide
      labelStation("all", 9203, {}, {}, true),
      labelStation("byCategory", 9204, {}, {fu("c2")}, false),
      labelStation("otherCategory", 9205, {}, {fu("c9")}, false),
      loopbackStation("kitchen", 9206),
  });
  // The check is made on the kitchen's view of the order, and the expected ids stand in the order
  // in which the stations were saved.
  const OrderPrint kitchenData = OrderPrintExt::kitchenData(orders->order);
  EXPECT_EQ(stationIdsOf(bloc->preparedLabelDevices(kitchenData)),
            (std::vector<QString>{fu("byProduct"), fu("all"), fu("byCategory")}));
}

TEST_F(PrintFollowUpsTest, ALabelPrintsTheKitchenLinesAtEveryLabelStationUnlessPrepared) {
  // Both stations accept all categories, but lab1 also names rice, which the order lacks. That
  // makes lab1 the one that tells the two label requests apart: it prints for a plain request and
  // drops out for a prepared one.
  auto bloc = makeBloc({labelStation("lab1", 9201, {fu("rice")}, {}, true),
                        labelStation("lab2", 9202, {}, {}, true)});
  StartPrintLabelEvent plain;
  plain.order = orders->order;
  plain.actionType = PrintActionTypeEnum::place_order;
  bloc->add(plain);
  const auto calls = waitCalls("label", 2);
  EXPECT_EQ(stationsOf(calls), (std::vector<QString>{fu("lab1"), fu("lab2")}));
  // l3 is missing here because a plain label request prints the kitchen lines, and a voided line
  // is not one of them.
  EXPECT_EQ(calls.front().lineIds, (std::vector<QString>{fu("l1"), fu("l2")}));

  // With a prepared print only the stations of its lines take part.
  followUps->all.clear();
  StartPrintLabelEvent prepared = plain;
  prepared.preparedPrint = preparedOf({followUpLine("l1", "tea", "c1")});
  // The event's own order is cut down to l1 as well. The three line ids checked further down can
  // therefore only have come from the order source.
  prepared.order = prepared.preparedPrint->orderPrint;
  bloc->add(prepared);
  const auto narrowed = waitCalls("label", 1);
  EXPECT_EQ(stationsOf(narrowed), std::vector<QString>{fu("lab2")});
  EXPECT_TRUE(narrowed.front().prepared);
  // The station gets the saved order beside the prepared lines, so the edit's stickers go on
  // with the order's numbering; a voided line counts, its sticker keeps its number.
  EXPECT_EQ(narrowed.front().lineIds, (std::vector<QString>{fu("l1"), fu("l2"), fu("l3")}));
}

TEST_F(PrintFollowUpsTest, AFailedNamelessLabelStationIsRecordedWithAnEmptyNameAndNullIp) {
  // Starts from a normal label station and takes away the name and the address, leaving a printer
  // known by its port name alone, with 0 as its port number.
  POSPrinterDevice usb = labelStation("usb", 0, {}, {}, true);
  usb.type = ConnectionType::usb;
  usb.name.reset();
  usb.ip.reset();
  usb.portName = fu("LABEL-1");
  followUps->failing.insert(fu("usb"));
  auto bloc = makeBloc({usb});
  StartPrintLabelEvent event;
  event.order = orders->order;
  bloc->add(event);
  // Waits for the failure record and not for the station call, since the record is written after
  // the station has answered.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !failuresOf(*bloc, PrintJobType::label).empty(); }, 5000));
  // The missing name becomes an empty pair of quotes, the missing address the word null and the
  // port stays 0, which together give "" (usb / null:0).
  EXPECT_EQ(failuresOf(*bloc, PrintJobType::label).front().error,
            fu("printLabel failed for \"\" (usb / null:0)"));
}

// ---- gift cards stay silent ------------------------------------------------------------------

TEST_F(PrintFollowUpsTest, AGiftCardOrderGivesNoLabelMoveTableOrEditLabel) {
  POSPrinterDevice kitchen = loopbackStation("kitchen", 9206);
  // The station is set up to print moves, so a missing move ticket must be due to the gift card
  // and not to the station's settings. The label station accepts all categories for the same
  // reason.
  kitchen.setting.printWhenMoveTable = true;
  auto bloc = makeBloc({labelStation("lab", 9201, {}, {}, true), kitchen});
  // Changed in the order source after the bloc has loaded. That is enough, because the move event
  // carries no order and the label event copies this one just below.
  orders->order.orderItemType = OrderItemTypeEnum::gift_card;
  orders->order.status = OrderStatusEnum::completed;

  StartPrintLabelEvent label;
  label.order = orders->order;
  bloc->add(label);
  bloc->add(StartPrintMoveTableEvent{fu("o1"), fu("T1"), fu("T3"), std::nullopt});
  StartPrintPreparedEditOrderEvent edit;
  edit.added = preparedOf({followUpLine("l1", "tea", "c1")}, OrderItemTypeEnum::gift_card);
  edit.added->orderPrint.status = OrderStatusEnum::completed;
  bloc->add(edit);

  // The edit's kitchen ticket is the one job queued; everything ran inside add().
  const auto tickets = waitCalls("void", 1);
  // The ticket for added lines is recorded under "void" too, since both edit tickets go through
  // the same station operation and differ in `isCancel`.
  EXPECT_EQ(stationsOf(tickets), std::vector<QString>{fu("kitchen")});
  EXPECT_FALSE(queued(PrintJobType::label));
  EXPECT_FALSE(queued(PrintJobType::moveTable));
  EXPECT_TRUE(followUps->calls("label").empty());
  EXPECT_TRUE(followUps->calls("move").empty());
}

// ---- order edits -----------------------------------------------------------------------------

TEST_F(PrintFollowUpsTest, AnEditThatOnlyRemovedLinesGivesOneVoidJobAndNoLabels) {
  // Two kitchen stations are needed to tell jobs from calls: the void must reach both of them and
  // still count as one job.
  auto bloc = makeBloc({loopbackStation("k1", 9206), loopbackStation("k2", 9207),
                        labelStation("lab", 9201, {}, {}, true)});
  bloc->add(UpdateDeviceNameEvent{fu("Quầy 1")});
  StartPrintPreparedEditOrderEvent edit;
  // Only `voided` is filled, so there is no added line that could give a kitchen ticket or a
  // label. Line l9 has quantity 0 and is there to show that such a line is left off the void
  // ticket.
  edit.voided = preparedOf({followUpLine("l1", "tea", "c1"), followUpLine("l9", "pho", "c2", 0)});
  bloc->add(edit);

  const auto calls = waitCalls("void", 2);
  EXPECT_EQ(stationsOf(calls), (std::vector<QString>{fu("k1"), fu("k2")}));
  for (const auto& call : calls) {
    EXPECT_TRUE(call.isCancel);
    EXPECT_TRUE(call.prepared);
    EXPECT_EQ(call.lineIds, std::vector<QString>{fu("l1")});  // quantity 0 left out
    EXPECT_EQ(call.deviceName, fu("Quầy 1"));
  }
  // Counts the reports that start printing, not the station calls. Two stations printed, yet one
  // report is expected, because the dispatcher gets a single void job that covers both.
  const auto jobs = std::count_if(
      progress->reports.begin(), progress->reports.end(), [](const PrintDeviceProgress& p) {
        return p.jobType == PrintJobType::voidOrder && p.status == PrintDeviceStatus::printing;
      });
  EXPECT_EQ(jobs, 1);
  EXPECT_FALSE(queued(PrintJobType::kitchen));
  EXPECT_FALSE(queued(PrintJobType::label));
}

TEST_F(PrintFollowUpsTest, AnEditAddingALineGivesAKitchenTicketAndAForcedLabelThenTheVoid) {
  // There is one kitchen station, so two ticket calls mean one per job. Of the two label stations
  // "lab" wants the added tea, while "other" wants rice and must stay quiet.
  auto bloc =
      makeBloc({loopbackStation("k1", 9206), labelStation("lab", 9201, {fu("tea")}, {}, false),
                labelStation("other", 9202, {fu("rice")}, {}, false)});
  StartPrintPreparedEditOrderEvent edit;
  edit.added = preparedOf({followUpLine("l1", "tea", "c1")});
  edit.voided = preparedOf({followUpLine("l2", "pho", "c2")});
  bloc->add(edit);

  // The calls are left unsorted on purpose: the ticket for the added line has to come first and
  // the void second.
  const auto tickets = waitCalls("void", 2);
  ASSERT_EQ(tickets.size(), 2u);
  EXPECT_FALSE(tickets[0].isCancel);
  EXPECT_EQ(tickets[0].lineIds, std::vector<QString>{fu("l1")});
  EXPECT_TRUE(tickets[1].isCancel);
  EXPECT_EQ(tickets[1].lineIds, std::vector<QString>{fu("l2")});
  const auto labels = waitCalls("label", 1);
  EXPECT_EQ(stationsOf(labels), std::vector<QString>{fu("lab")});
  // An edit asks for its label with `force` set, in contrast to a label that follows a normal
  // kitchen request.
  EXPECT_TRUE(labels.front().force);
  EXPECT_TRUE(labels.front().prepared);
  EXPECT_TRUE(queued(PrintJobType::kitchen));
  EXPECT_TRUE(queued(PrintJobType::voidOrder));
}

TEST_F(PrintFollowUpsTest, AnErrorInTheEditPassShowsTheEditPrepareCard) {
  // Without station operations the first pass of the edit already fails, which is the simplest way
  // to raise an error inside the handler.
  auto bloc = makeBloc({loopbackStation("k1", 9206)}, /*withPrinting=*/false);
  StartPrintPreparedEditOrderEvent edit;
  edit.added = preparedOf({followUpLine("l1", "tea", "c1")});
  edit.voided = preparedOf({followUpLine("l2", "pho", "c2")});
  bloc->add(edit);
  const auto card = std::find_if(
      progress->reports.begin(), progress->reports.end(),
      [](const PrintDeviceProgress& p) { return p.id.startsWith(fu("edit_prepare_")); });
  ASSERT_NE(card, progress->reports.end());
  EXPECT_EQ(card->status, PrintDeviceStatus::failed);
  EXPECT_EQ(card->jobType, PrintJobType::voidOrder);
  EXPECT_EQ(card->error, fu("no station printing"));
  bool digits = false;
  // "edit_prepare_" is 13 characters long, so `mid(13)` leaves the part behind the prefix.
  // `toLongLong` sets `digits` to false when that part is empty or is not a number.
  card->id.mid(13).toLongLong(&digits);
  EXPECT_TRUE(digits) << card->id.toStdString();
  // The error ended both passes.
  EXPECT_FALSE(queued(PrintJobType::kitchen));
  // Both added and voided lines were given, so a card with any status but failed would mean that
  // the second pass still went ahead after the first had failed.
  EXPECT_EQ(std::count_if(
                progress->reports.begin(), progress->reports.end(),
                [](const PrintDeviceProgress& p) { return p.status != PrintDeviceStatus::failed; }),
            0);
}

// ---- voids -----------------------------------------------------------------------------------

TEST_F(PrintFollowUpsTest, AVoidPrintsTheLinesStillOnTheOrderAtEveryKitchenStation) {
  auto bloc = makeBloc({loopbackStation("k1", 9206), loopbackStation("k2", 9207)});
  bloc->add(StartPrintVoidOrderEvent{fu("o1")});
  const auto calls = waitCalls("void", 2);
  EXPECT_EQ(stationsOf(calls), (std::vector<QString>{fu("k1"), fu("k2")}));
  for (const auto& call : calls) {
    EXPECT_TRUE(call.isCancel);
    EXPECT_FALSE(call.prepared);
    EXPECT_EQ(call.lineIds, (std::vector<QString>{fu("l1"), fu("l2")}));
  }
  // Two stations printed but the order was asked for once: it is fetched per void, not per
  // station.
  EXPECT_EQ(orders->asked, std::vector<QString>{fu("o1")});
}

TEST_F(PrintFollowUpsTest, ACancellationAsksForTheWholeOrdersVoidThroughThePort) {
  auto bloc = makeBloc({loopbackStation("k1", 9206)});
  // Holds the bloc through the interface that a cancellation uses, so the test covers that the
  // call leads to the same ticket as the void event does.
  const std::shared_ptr<VoidOrderTickets> port = bloc;
  port->printVoidTickets(fu("o1"));
  const auto calls = waitCalls("void", 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls.front().isCancel);
  EXPECT_EQ(calls.front().lineIds, (std::vector<QString>{fu("l1"), fu("l2")}));
}

TEST_F(PrintFollowUpsTest, AVoidWhoseOrderCannotBeFetchedRecordsAFailurePerKitchenStation) {
  auto bloc = makeBloc({loopbackStation("k1", 9206), loopbackStation("k2", 9207),
                        labelStation("lab", 9201, {}, {}, true)});
  orders->fail = true;
  bloc->add(StartPrintVoidOrderEvent{fu("o1")});
  // Two records are expected from three stations, because the label station takes no part in a
  // void. With no order there is nothing to print, so no station operation may run either.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return failuresOf(*bloc, PrintJobType::voidOrder).size() == 2u; }, 5000));
  for (const auto& f : failuresOf(*bloc, PrintJobType::voidOrder))
    EXPECT_EQ(f.error, fu("order_not_found"));
  EXPECT_TRUE(followUps->all.empty());
}

TEST_F(PrintFollowUpsTest, AFailedVoidStationKeepsItsLinesAcrossARestartAndReprintsThem) {
  // Set before the first bloc prints. k1 succeeds and k2 fails, which leaves exactly one record to
  // carry over.
  followUps->failing.insert(fu("k2"));
  {
    auto bloc = makeBloc({loopbackStation("k1", 9206), loopbackStation("k2", 9207)});
    bloc->add(StartPrintVoidOrderEvent{fu("o1")});
    waitCalls("void", 2);
    // The record must exist before the block ends, since the second bloc can learn of the failure
    // only through the stored data.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return failuresOf(*bloc, PrintJobType::voidOrder).size() == 1u; }, 5000));
  }
  // The order moved on on the server; the void ticket's lines are only in the record.
  orders->order.orderItems = {followUpLine("l7", "rice", "c3")};
  // Cleared so that the later check on `asked` speaks for the reprint alone, without the fetch
  // made by the first void.
  orders->asked.clear();
  followUps->failing.clear();
  followUps->all.clear();
  auto bloc = loadBloc(store.data);
  const auto failures = failuresOf(*bloc, PrintJobType::voidOrder);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures.front().device.id, fu("k2"));

  EXPECT_EQ(reprint(*bloc, "k2"), std::nullopt);
  const auto calls = waitCalls("void", 1);
  EXPECT_EQ(stationsOf(calls), std::vector<QString>{fu("k2")});
  // The order source now holds only l7, so l1 and l2 prove that the reprint used the lines kept
  // with the failure.
  EXPECT_EQ(calls.front().lineIds, (std::vector<QString>{fu("l1"), fu("l2")}));
  EXPECT_TRUE(calls.front().isCancel);
  EXPECT_TRUE(orders->asked.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->getFailuresForOrder(fu("o1")).empty(); }, 5000));
}

TEST_F(PrintFollowUpsTest, FailedEditMoveAndServedStationsReprintWhatTheyWereGiven) {
  // k1 prints edits and also moves, while "serve" prints served dishes. Two stations are enough to
  // produce all three kinds of failure.
  POSPrinterDevice kitchen = loopbackStation("k1", 9206);
  kitchen.setting.printWhenMoveTable = true;
  POSPrinterDevice serving = loopbackStation("serve", 9208);
  serving.billTypes = {BillType::after_serving_the_dish_receipt};
  followUps->failing = {fu("k1"), fu("serve")};
  auto bloc = makeBloc({kitchen, serving});

  StartPrintPreparedEditOrderEvent edit;
  // Line l5 is not on the fixture's order, so finding it on the reprint shows that the record
  // keeps the edit's own lines.
  edit.added = preparedOf({followUpLine("l5", "tea", "c1")});
  bloc->add(edit);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return failuresOf(*bloc, PrintJobType::kitchen).size() == 1u; }, 5000));
  followUps->failing.clear();
  followUps->all.clear();
  EXPECT_EQ(reprint(*bloc, "k1"), std::nullopt);
  auto calls = waitCalls("void", 1);
  EXPECT_EQ(calls.front().lineIds, std::vector<QString>{fu("l5")});
  EXPECT_FALSE(calls.front().isCancel);
  EXPECT_TRUE(calls.front().prepared);
  // The edit's record must be gone before the next round, because that round waits for a total of
  // two failures and would otherwise count this one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->getFailuresForOrder(fu("o1")).empty(); }, 5000));

  followUps->failing = {fu("k1"), fu("serve")};
  bloc->add(StartPrintMoveTableEvent{fu("o1"), fu("T1"), fu("T3"), std::nullopt});
  ServedOrderPrint served;
  served.id = fu("o1");
  served.tableName = fu("T3");
  served.orderItems = {followUpLine("l1", "tea", "c1")};
  bloc->add(StartPrintServedItemListEvent{{served}});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return bloc->getFailuresForOrder(fu("o1")).size() == 2u; }, 5000));
  // Empties the order at its source. If the move reprint fetched it again, its ticket would have
  // no lines instead of l1 and l2.
  orders->order.orderItems.clear();
  followUps->failing.clear();
  followUps->all.clear();
  // A reprint names an order and a station, not a job type. Here k1 holds the failed move and
  // "serve" the failed dish, so each call has one failure to repeat.
  EXPECT_EQ(reprint(*bloc, "k1"), std::nullopt);
  EXPECT_EQ(reprint(*bloc, "serve"), std::nullopt);
  const auto moves = waitCalls("move", 1);
  EXPECT_EQ(moves.front().oldTable, fu("T1"));
  EXPECT_EQ(moves.front().newTable, fu("T3"));
  EXPECT_EQ(moves.front().lineIds, (std::vector<QString>{fu("l1"), fu("l2")}));
  const auto servedCalls = waitCalls("served", 1);
  EXPECT_EQ(servedCalls.front().lineIds, std::vector<QString>{fu("l1")});
}

// ---- table moves and served dishes -----------------------------------------------------------

TEST_F(PrintFollowUpsTest, AMoveTablePrintsAtTheStationsForMovesWithBothTables) {
  // Only this station has the setting for moves; "plain" is there to show that a kitchen station
  // without it is passed over.
  POSPrinterDevice moves = loopbackStation("moves", 9206);
  moves.setting.printWhenMoveTable = true;
  auto bloc = makeBloc({moves, loopbackStation("plain", 9207)});
  bloc->add(StartPrintMoveTableEvent{fu("o1"), fu("T1"), fu("T3"), std::nullopt});
  const auto calls = waitCalls("move", 1);
  EXPECT_EQ(stationsOf(calls), std::vector<QString>{fu("moves")});
  EXPECT_EQ(calls.front().oldTable, fu("T1"));
  EXPECT_EQ(calls.front().newTable, fu("T3"));
  EXPECT_EQ(calls.front().lineIds, (std::vector<QString>{fu("l1"), fu("l2")}));
  EXPECT_EQ(orders->asked, std::vector<QString>{fu("o1")});

  // Given the order, nothing is fetched; the table order holder's port is the same road.
  followUps->all.clear();
  orders->asked.clear();
  OrderPrint given = orders->order;
  // Cut to l1, so the given order differs from the one at the source and the printed lines show
  // which of the two was used.
  given.orderItems.resize(1);
  MoveTableTickets& port = *bloc;
  port.printMoveTableTicket(fu("o1"), fu("T3"), fu("T4"), given);
  EXPECT_EQ(waitCalls("move", 1).front().lineIds, std::vector<QString>{fu("l1")});
  EXPECT_TRUE(orders->asked.empty());
}

TEST_F(PrintFollowUpsTest, AMoveTableWhoseFetchFailsRecordsAFailurePerMoveStation) {
  POSPrinterDevice moves = loopbackStation("moves", 9206);
  moves.setting.printWhenMoveTable = true;
  // One record is expected from two stations: "plain" would not have printed the move, so it has
  // no failure to keep.
  auto bloc = makeBloc({moves, loopbackStation("plain", 9207)});
  orders->fail = true;
  bloc->add(StartPrintMoveTableEvent{fu("o1"), fu("T1"), fu("T3"), std::nullopt});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return failuresOf(*bloc, PrintJobType::moveTable).size() == 1u; }, 5000));
  EXPECT_EQ(failuresOf(*bloc, PrintJobType::moveTable).front().device.id, fu("moves"));
  EXPECT_TRUE(followUps->all.empty());
}

TEST_F(PrintFollowUpsTest, AServedOrderWithoutKitchenLinesQueuesNothing) {
  POSPrinterDevice serving = loopbackStation("serve", 9208);
  serving.billTypes = {BillType::after_serving_the_dish_receipt};
  auto bloc = makeBloc({serving, loopbackStation("k1", 9206)});
  ServedOrderPrint empty;
  empty.id = fu("o1");
  // The station is set up for served dishes, so it is the empty line list that keeps the job from
  // being queued.
  bloc->add(StartPrintServedItemEvent{empty});
  EXPECT_FALSE(queued(PrintJobType::served));

  ServedOrderPrint served = empty;
  served.orderItems = {followUpLine("l1", "tea", "c1")};
  // The same line under another order id. Each order of the list gives its own ticket, so the one
  // serving station is called twice.
  ServedOrderPrint other = served;
  other.id = fu("o2");
  bloc->add(StartPrintServedItemListEvent{{served, other}});
  const auto calls = waitCalls("served", 2);
  EXPECT_EQ(stationsOf(calls), (std::vector<QString>{fu("serve"), fu("serve")}));
}

}  // namespace
}  // namespace zelmora
