// The customer-bill and kitchen handlers of the print state holder, over fake station
// operations, a fake order source and a fake receipt repository.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/signed_in_user.h"
#include "app/presentation/common/printer/order_station_printer.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "tests/app/presentation/common/printer/bloc_answer.h"
#include "tests/app/presentation/common/printer/print_fakes.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

// Decodes the literal as UTF-8, because the staff, device and dish names in these tests contain
// Vietnamese letters.
QString phq(const char* text) {
  return QString::fromUtf8(text);
}

// One record type for both operations, so the calls stay in a single list in the order they ran. A
// bill leaves `deviceName` and `lineIds` empty, a kitchen ticket leaves `html` and `status` empty.
struct StationCall {
  QString kind;  // "bill" or "kitchen"
  QString stationId;
  QString deviceName;
  std::vector<QString> lineIds;
  PrintActionTypeEnum actionType = PrintActionTypeEnum::other;
  bool isCashPayment = false;
  QString html;
  std::optional<OrderStatusEnum> status;
};

// Records each station operation; answers failed for the stations in `failing`.
class HandlerStations final : public OrderStationPrinter {
 public:
  QCoro::Task<PrintExecutionResult> printOrder(POSPrinterDevice station,
                                               PrintActionTypeEnum actionType, bool,
                                               bool isCashPayment,
                                               std::optional<OrderStatusEnum> status,
                                               CustomerReceiptImageRes receipt,
                                               PrintCancellation) override {
    // The values are matched to the fields of StationCall by position. The two empty braces fill
    // `deviceName` and `lineIds`; a field added or moved in the struct has to be followed here and
    // in `printOrderKitchen`.
    calls.push_back({phq("bill"),
                     station.id,
                     {},
                     {},
                     actionType,
                     isCashPayment,
                     receipt.html.value_or(QString()),
                     status});
    co_return answer(station);
  }
  QCoro::Task<PrintExecutionResult> printOrderKitchen(POSPrinterDevice station, OrderPrint order,
                                                      PrintActionTypeEnum actionType,
                                                      QString deviceName,
                                                      PrintCancellation) override {
    StationCall call{phq("kitchen"), station.id, deviceName, {}, actionType, false, {}};
    // Keeps the lines in ticket order, with an empty string for a line that has no id, so the
    // number of ids still equals the number of lines.
    for (const auto& line : order.orderItems) call.lineIds.push_back(line.id.value_or(QString()));
    calls.push_back(call);
    co_return answer(station);
  }

  // Returns copies in call order. Callers that keep one element must copy it too, because the
  // returned vector is a temporary.
  std::vector<StationCall> of(const char* kind) const {
    std::vector<StationCall> chosen;
    for (const auto& c : calls)
      if (c.kind == phq(kind)) chosen.push_back(c);
    return chosen;
  }

  // Nothing is due at the stations in `idle`; the bill's due check records the status it got.
  bool customerDue(const POSPrinterDevice& station, PrintActionTypeEnum, bool, bool,
                   std::optional<OrderStatusEnum> status) const override {
    dueStatuses.push_back(status);
    return !idle.count(station.id);
  }
  // With `realDue` set the decision goes to the base class and `idle` is ignored, so a test uses
  // either the application's rules or its own list, not both.
  bool kitchenDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType,
                  const OrderPrint& order) const override {
    if (realDue) return OrderStationPrinter::kitchenDue(station, actionType, order);
    return !idle.count(station.id);
  }

  // A station in `failing` is called and then answers with a failure, whereas one in `idle` is
  // reported as having nothing due. The first leads to a failure record, the second to no job.
  std::set<QString> failing;
  std::set<QString> idle;
  bool realDue = false;  // the application's due rules instead of `idle`
  std::vector<StationCall> calls;
  // Mutable because `customerDue` is const in the interface and still has to note the status it
  // was asked about.
  mutable std::vector<std::optional<OrderStatusEnum>> dueStatuses;

 private:
  // The call is recorded before this is asked, so a failing station appears in `calls` just like
  // one that printed.
  PrintExecutionResult answer(const POSPrinterDevice& station) const {
    return failing.count(station.id) ? PrintExecutionResult::failedResult()
                                     : PrintExecutionResult::printed();
  }
};

// Supplies the staff name that the bill is bound with; tests find it as the third value of a
// receipt request.
class HandlerStaff final : public SignedInUser {
 public:
  std::optional<QString> name() const override { return phq("Trần Văn Minh"); }
};

POSPrinterDevice handlerStation(const char* id, std::vector<BillType> bills, int port,
                                DevicePrinterMode mode = DevicePrinterMode::receipt) {
  POSPrinterDevice d;
  d.id = phq(id);
  d.name = phq(id);
  d.ip = phq("127.0.0.1");
  d.port = port;
  d.billTypes = std::move(bills);
  d.mode = mode;
  return d;
}

// Has neither product nor category, so a test that depends on station categories must set
// `categoryId` itself.
OrderItemPrint handlerLine(const char* id, const char* name) {
  OrderItemPrint item;
  item.id = phq(id);
  item.productName = phq(name);
  return item;
}

// The bill types decide a station's role here: one with `kBill` gets customer bills, one with
// `kKitchen` gets kitchen tickets.
constexpr BillType kBill = BillType::customer_receipt;
constexpr BillType kKitchen = BillType::food_service_counter_receipt;

class PrintHandlersTest : public ::testing::Test {
 protected:
  PrintHandlersTest() {
    // Two lines that print and one voided line, l3. Tests that expect l1 and l2 rely on the
    // handler dropping the voided one.
    orders->order.orderItems = {handlerLine("l1", "Phở bò"), handlerLine("l2", "Trà đào")};
    OrderItemPrint voided = handlerLine("l3", "Bánh mì");
    voided.deletedAt = DateTime::utc(2026, 1, 1);
    orders->order.orderItems.push_back(voided);
    orders->order.orderItemType = OrderItemTypeEnum::product;
    CustomerReceiptImageRes bill;
    bill.html = phq("<p>bill</p>");
    // A successful answer holding the bill, so bills can be built unless a test replaces
    // `customer` with a failure.
    receipts->customer = BaseResponse<CustomerReceiptImageRes>{bill, std::nullopt, true};
  }

  // A holder over the given stations, loaded as the settings screens leave them.
  std::shared_ptr<PrinterDeviceBloc> makeBloc(std::vector<POSPrinterDevice> stations) {
    // The stations have to be stored before the load event is added below, since that is where the
    // bloc gets them from.
    zelmora_test::runTask(store.data->savePrinters(std::move(stations)));
    PrinterDeviceBlocDeps deps;
    deps.data = store.data;
    deps.app = orders;
    deps.receipts = receipts;
    deps.progress = progress;
    deps.orders = printer;
    deps.followUps = followUps;
    deps.user = std::make_shared<HandlerStaff>();
    auto bloc = std::make_shared<PrinterDeviceBloc>(std::move(deps));
    bool loaded = false;
    bloc->add(GetAllPrinterDeviceEvent{[&](std::optional<QString>) { loaded = true; }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
    return bloc;
  }

  // Adds a bill event and waits for its one answer.
  std::optional<QString> bill(PrinterDeviceBloc& bloc, StartPrintCustomerReceiptEvent event) {
    // The event is taken by value, so a test can send the same one again, perhaps after changing
    // the order or the stations' answers. A result of nullopt means that there was no error.
    return zelmora_test::answerOf(bloc, std::move(event));
  }

  // Asks for one station's failed part of order "o1" again and waits for the answer.
  std::optional<QString> reprint(PrinterDeviceBloc& bloc, const char* stationId) {
    // Two levels of optional keep "not answered yet" apart from "answered without an error". After
    // a timeout the text "no answer" is returned, which no success can equal.
    std::optional<std::optional<QString>> answer;
    bloc.add(ReprintFailedJobEvent{phq("o1"), phq(stationId),
                                   [&](std::optional<QString> e) { answer = e; }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    return answer.value_or(phq("no answer"));
  }

  // Preparing cards are left out, as they can appear before anything is handed to the dispatcher.
  // What remains shows that a job of this type really got a card of its own.
  bool queued(PrintJobType type) const {
    return std::any_of(progress->reports.begin(), progress->reports.end(),
                       [type](const PrintDeviceProgress& p) {
                         return p.jobType == type && p.status != PrintDeviceStatus::preparing;
                       });
  }

  bool cardFailed(PrintJobType type) const {
    return std::any_of(progress->reports.begin(), progress->reports.end(),
                       [type](const PrintDeviceProgress& p) {
                         return p.jobType == type && p.status == PrintDeviceStatus::failed;
                       });
  }

  // Sorted, because the failures may be recorded in any order while the tests compare with a fixed
  // list.
  std::vector<QString> failedStations(PrinterDeviceBloc& bloc, PrintJobType type) {
    std::vector<QString> ids;
    for (const auto& f : bloc.getFailuresForOrder(phq("o1")))
      if (f.printType == type) ids.push_back(f.device.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  zelmora_test::TempDataManager store;
  std::shared_ptr<zelmora_test::PrintOrderSource> orders =
      std::make_shared<zelmora_test::PrintOrderSource>();
  std::shared_ptr<zelmora_test::RecordingReceipts> receipts =
      std::make_shared<zelmora_test::RecordingReceipts>();
  std::shared_ptr<zelmora_test::RecordingProgress> progress =
      std::make_shared<zelmora_test::RecordingProgress>();
  std::shared_ptr<HandlerStations> printer = std::make_shared<HandlerStations>();
  std::shared_ptr<zelmora_test::RecordingFollowUps> followUps =
      std::make_shared<zelmora_test::RecordingFollowUps>();
};

TEST_F(PrintHandlersTest, APaymentWithoutABillStationAnswersNoEquipmentAndStillPrintsTheKitchen) {
  // Only a kitchen station exists. The missing bill station must be reported to the caller without
  // holding back the kitchen ticket.
  auto bloc = makeBloc({handlerStation("kit", {kKitchen}, 9101)});
  StartPrintCustomerReceiptEvent event;
  event.orderId = phq("o1");
  event.actionType = PrintActionTypeEnum::pay;
  event.isCashPayment = true;
  EXPECT_EQ(bill(*bloc, event), phq("no_equipment_setting"));

  // The bill's answer does not wait for the kitchen, so the ticket has to be waited for
  // separately.
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer->of("kitchen").size() == 1; }, 5000));
  const StationCall kitchen = printer->of("kitchen").front();
  EXPECT_EQ(kitchen.stationId, phq("kit"));
  EXPECT_EQ(kitchen.actionType, PrintActionTypeEnum::pay);
  // The voided line stays off the ticket; with nothing stored the device is "Printer".
  EXPECT_EQ(kitchen.lineIds, (std::vector<QString>{phq("l1"), phq("l2")}));
  EXPECT_EQ(kitchen.deviceName, phq("Printer"));
  EXPECT_TRUE(printer->of("bill").empty());
  // No receipt was asked for: with no station to print it, the bill is not built at all.
  EXPECT_TRUE(receipts->customerAsked.empty());
}

TEST_F(PrintHandlersTest, APaidBillIsBoundWithStaffAndDeviceThenQueuedAndItsCardDismissed) {
  auto bloc =
      makeBloc({handlerStation("till", {kBill}, 9100), handlerStation("kit", {kKitchen}, 9101)});
  // Renamed before the event so that the name can be followed to both places that use it, the
  // bill's receipt request and the kitchen ticket.
  bloc->add(UpdateDeviceNameEvent{phq("Quầy 1")});
  StartPrintCustomerReceiptEvent event;
  event.orderId = phq("o1");
  event.actionType = PrintActionTypeEnum::pay;
  event.isCashPayment = true;
  event.orderTag = phq("#12");
  EXPECT_EQ(bill(*bloc, event), std::nullopt);

  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return printer->of("bill").size() == 1 && printer->of("kitchen").size() == 1; }, 5000));
  const StationCall paid = printer->of("bill").front();
  EXPECT_EQ(paid.stationId, phq("till"));
  EXPECT_EQ(paid.html, phq("<p>bill</p>"));
  EXPECT_TRUE(paid.isCashPayment);
  ASSERT_EQ(receipts->customerAsked.size(), 1u);
  // The values are the order id, the device name and the staff name, in that order.
  EXPECT_EQ(receipts->customerAsked.front(),
            (std::array<QString, 3>{phq("o1"), phq("Quầy 1"), phq("Trần Văn Minh")}));
  EXPECT_EQ(printer->of("kitchen").front().deviceName, phq("Quầy 1"));
  // The preparing card came and went, with the order's tag.
  const auto preparing = std::find_if(
      progress->reports.begin(), progress->reports.end(),
      [](const PrintDeviceProgress& p) { return p.status == PrintDeviceStatus::preparing; });
  ASSERT_NE(preparing, progress->reports.end());
  EXPECT_EQ(preparing->orderTag, phq("#12"));
  // Looks for the id of that same card among the dismissed ones, so dismissing some other card
  // would not pass.
  EXPECT_NE(std::find(progress->dismissed.begin(), progress->dismissed.end(), preparing->id),
            progress->dismissed.end());
}

// A confirm's bill follows the status the shop gave the order, not the one the screen showed
// before; a station with nothing due is never queued, so no card shows a print that never comes.
TEST_F(PrintHandlersTest, AConfirmPrintsByTheShopsStatusAndQueuesNoStationWithNothingDue) {
  auto bloc =
      makeBloc({handlerStation("till", {kBill}, 9100), handlerStation("kit", {kKitchen}, 9101)});
  StartPrintCustomerReceiptEvent event;
  event.orderId = phq("o1");
  event.actionType = PrintActionTypeEnum::confirm;
  // The screen's draft differs from the completed status at the source, so the status that reaches
  // the station tells which of the two was followed.
  event.orderStatus = OrderStatusEnum::draft;
  orders->order.status = OrderStatusEnum::completed;
  EXPECT_EQ(bill(*bloc, event), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return printer->of("bill").size() == 1 && printer->of("kitchen").size() == 1; }, 5000));
  // A single entry is expected because there is one bill station, and the due check must already
  // see the fetched status, not the draft.
  EXPECT_EQ(printer->dueStatuses,
            (std::vector<std::optional<OrderStatusEnum>>{OrderStatusEnum::completed}));
  EXPECT_EQ(printer->of("bill").front().status, OrderStatusEnum::completed);

  // `asked` and `dueStatuses` are not cleared with the rest. The first confirm fetched the order
  // twice, once per handler, and the second does the same, hence the count of 4 awaited below; the
  // new due status is read from the back of its list.
  printer->calls.clear();
  progress->reports.clear();
  receipts->customerAsked.clear();
  printer->idle = {phq("till"), phq("kit")};
  orders->order.status = OrderStatusEnum::confirm;
  EXPECT_EQ(bill(*bloc, event), std::nullopt);
  // Both handlers fetched the order (the kitchen's tickets, the bill's status), then queued
  // nothing of either job.
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders->asked.size() == 4; }, 5000));
  // Gives work that is still pending in the event loop a chance to run, so that the empty lists
  // below do not merely reflect an early look.
  QCoreApplication::processEvents();
  EXPECT_EQ(printer->dueStatuses.back(), OrderStatusEnum::confirm);
  EXPECT_TRUE(printer->calls.empty());
  // Not even a preparing card may show. The due check therefore has to come before the card and
  // before the bill is built.
  EXPECT_TRUE(progress->reports.empty()) << progress->reports.size() << " cards";
  EXPECT_TRUE(receipts->customerAsked.empty());
}

// A kitchen station whose categories none of the order's lines is in is not queued: no
// "printing" card shows for a ticket that would then be skipped and vanish.
TEST_F(PrintHandlersTest, AKitchenStationWithNoneOfTheOrdersLinesShowsNoCard) {
  // Category matching belongs to the application's due rules, so the fake's `idle` list would
  // prove nothing here.
  printer->realDue = true;
  for (OrderItemPrint& line : orders->order.orderItems) line.categoryId = phq("c-food");
  POSPrinterDevice kitchen = handlerStation("kit", {kKitchen}, 9101);
  POSPrinterDevice bar = handlerStation("bar", {kKitchen}, 9102);
  // The event is a payment, so both stations need this setting; without it the bar would stay out
  // for a reason other than its categories.
  for (POSPrinterDevice* s : {&kitchen, &bar}) s->setting.printWhenPay = true;
  // Must be off for `categoryIds` to count. The bar then wants c-drinks while all lines are in
  // c-food, and "kit" keeps its default settings and prints.
  bar.setting.applyAllCategories = false;
  bar.setting.categoryIds = {phq("c-drinks")};
  StartPrintCustomerReceiptEvent event;
  event.orderId = phq("o1");
  event.actionType = PrintActionTypeEnum::pay;

  // Every kitchen card shown has come to its end.
  const auto kitchenCardsEnded = [&] {
    // Without `shown` an empty report list would count as finished and the wait would end before
    // the first card appeared.
    bool shown = false;
    for (const PrintDeviceProgress& p : progress->reports) {
      if (p.jobType != PrintJobType::kitchen) continue;
      shown = true;
      // A card reports more than once, so an early "printing" entry is judged by the latest report
      // with the same id and does not block the wait for good.
      if (progress->last(p.id)->status != PrintDeviceStatus::success) return false;
    }
    return shown;
  };

  auto both = makeBloc({kitchen, bar});
  EXPECT_EQ(bill(*both, event), phq("no_equipment_setting"));
  ASSERT_TRUE(QTest::qWaitFor(kitchenCardsEnded, 5000));
  ASSERT_EQ(printer->of("kitchen").size(), 1u);
  EXPECT_EQ(printer->of("kitchen").front().stationId, phq("kit"));

  printer->calls.clear();
  progress->reports.clear();
  // Cleared so that the one fetch awaited next belongs to the bar's own run. That fetch shows that
  // the kitchen handler did look at the order before it decided to queue nothing.
  orders->asked.clear();
  auto barOnly = makeBloc({bar});
  EXPECT_EQ(bill(*barOnly, event), phq("no_equipment_setting"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders->asked.size() == 1; }, 5000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(printer->calls.empty());
  EXPECT_FALSE(queued(PrintJobType::kitchen)) << progress->reports.size() << " cards";
}

TEST_F(PrintHandlersTest, ReprintsOfBillsAddNoKitchenTickets) {
  auto bloc =
      makeBloc({handlerStation("till", {kBill}, 9100), handlerStation("kit", {kKitchen}, 9101)});
  StartPrintCustomerReceiptEvent event;
  event.orderId = phq("o1");
  // Marks the bill as a reprint. The kitchen station is in the list so that its silence means
  // something.
  event.reprint = true;
  EXPECT_EQ(bill(*bloc, event), std::nullopt);
  bloc->add(StartPrintListOrderEvent{{phq("o2"), phq("o3")}});

  // One bill for o1 and one for each of the two listed orders make three. The list is handled in
  // the order given, so o2 and o3 follow at index 1 and 2.
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer->of("bill").size() == 3; }, 5000));
  ASSERT_EQ(receipts->customerAsked.size(), 3u);
  EXPECT_EQ(receipts->customerAsked[1][0], phq("o2"));
  EXPECT_EQ(receipts->customerAsked[2][0], phq("o3"));
  // A reprint has no need of the order itself: it makes no kitchen ticket, and the bill comes from
  // the receipt repository.
  EXPECT_TRUE(orders->asked.empty());
  EXPECT_FALSE(queued(PrintJobType::kitchen));
  EXPECT_TRUE(printer->of("kitchen").empty());
}

// One request and its expected result. `printed` must list the ids in ascending order, because the
// test sorts the stations that printed before comparing.
struct KitchenCase {
  const char* name;
  // No value means that the request names no subset, while an empty list is a subset without
  // members. The two give the same kitchen tickets but differ in the label.
  std::optional<std::vector<const char*>> stations;  // ids of the given subset
  std::optional<std::vector<QString>> itemIds;
  bool giftCard = false;
  std::vector<const char*> printed;  // kitchen stations that print
  bool label = false;                // a label request with the lines
};

class KitchenNarrowingTest : public PrintHandlersTest,
                             public ::testing::WithParamInterface<KitchenCase> {};

TEST_P(KitchenNarrowingTest, StationsLinesAndLabelsFollowTheRequest) {
  const KitchenCase& c = GetParam();
  const std::vector<POSPrinterDevice> all = {
      handlerStation("k1", {kKitchen}, 9101), handlerStation("k2", {kKitchen}, 9102),
      handlerStation("lab", {}, 9103, DevicePrinterMode::label)};
  auto bloc = makeBloc(all);
  // Set on the order source once the bloc is loaded and before the event is added, in time for the
  // handler's fetch.
  if (c.giftCard) orders->order.orderItemType = OrderItemTypeEnum::gift_card;
  PrintKitchenReceiptEvent event;
  event.orderId = phq("o1");
  event.itemIds = c.itemIds;
  if (c.stations) {
    // Creates the list even when no id follows. Without this the empty subset would reach the
    // handler as no subset at all and its case would test nothing new.
    event.stations.emplace();
    for (const char* id : *c.stations)
      for (const auto& s : all)
        if (s.id == phq(id)) event.stations->push_back(s);
  }
  bloc->add(event);

  std::vector<QString> expected;
  for (const char* id : c.printed) expected.push_back(phq(id));
  if (expected.empty()) {
    // The handler ran to its end inside add(): nothing was handed to the dispatcher.
    EXPECT_FALSE(queued(PrintJobType::kitchen));
  } else {
    // Waits for the exact number; the ids are compared afterwards, so a wrong station fails there
    // even when the count is right.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return printer->of("kitchen").size() == expected.size(); }, 5000));
  }
  std::vector<QString> printedIds;
  for (const auto& call : printer->of("kitchen")) printedIds.push_back(call.stationId);
  std::sort(printedIds.begin(), printedIds.end());
  EXPECT_EQ(printedIds, expected);
  if (c.label) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !followUps->calls("label").empty(); }, 5000));
    const auto label = followUps->calls("label").front();
    EXPECT_EQ(label.stationId, phq("lab"));
    // The label gets l1 and l2, without the voided l3. It is not forced, unlike the label of an
    // order edit.
    EXPECT_EQ(label.lineIds.size(), 2u);
    EXPECT_FALSE(label.force);
  } else {
    // The label handler runs inside add() up to the dispatcher: nothing was queued.
    EXPECT_FALSE(queued(PrintJobType::label));
  }
}

// An empty subset still prints at k1 and k2 but asks for no label, and a subset of just "lab" asks
// for the label but prints no ticket. Item ids that match no line leave nothing for either. The
// case names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    PrintHandlers, KitchenNarrowingTest,
    ::testing::Values(
        KitchenCase{"NoSubset", std::nullopt, std::nullopt, false, {"k1", "k2"}, true},
        KitchenCase{
            "EmptySubset", std::vector<const char*>{}, std::nullopt, false, {"k1", "k2"}, false},
        KitchenCase{"OneKitchenStation",
                    std::vector<const char*>{"k2"},
                    std::nullopt,
                    false,
                    {"k2"},
                    false},
        KitchenCase{
            "OnlyTheLabelStation", std::vector<const char*>{"lab"}, std::nullopt, false, {}, true},
        KitchenCase{"ItemIdsNamingNoLine",
                    std::nullopt,
                    std::vector<QString>{phq("nope")},
                    false,
                    {},
                    false},
        KitchenCase{"GiftCardOrder", std::nullopt, std::nullopt, true, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintHandlersTest, ItemIdsNarrowTheTicketToThoseLines) {
  auto bloc = makeBloc({handlerStation("k1", {kKitchen}, 9101)});
  PrintKitchenReceiptEvent event;
  event.orderId = phq("o1");
  // Of the two lines that could print, only l2 is named, so a ticket that ignored the ids would
  // list l1 as well.
  event.itemIds = std::vector<QString>{phq("l2")};
  bloc->add(event);
  ASSERT_TRUE(QTest::qWaitFor([&] { return printer->of("kitchen").size() == 1; }, 5000));
  EXPECT_EQ(printer->of("kitchen").front().lineIds, std::vector<QString>{phq("l2")});
  // The failure record keeps the lines, so a reprint prints only those.
  printer->failing = {phq("k1")};
  // The same request is sent again with the station failing, because only a failed job leaves a
  // record whose lines can be checked.
  bloc->add(event);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return failedStations(*bloc, PrintJobType::kitchen).size() == 1; }, 5000));
  EXPECT_EQ(bloc->getFailuresForOrder(phq("o1")).front().itemIds, std::vector<QString>{phq("l2")});
}

TEST_F(PrintHandlersTest, AFailedStationOperationNamesTheStationOrThisDevice) {
  // No name and no ip: a printer the spooler names.
  POSPrinterDevice usb;
  // Filled in by hand because `handlerStation` would give it a name and an address, and this test
  // is about a printer that has neither.
  usb.id = phq("usb");
  usb.type = ConnectionType::usb;
  usb.portName = phq("USB001");
  usb.billTypes = {kBill};
  POSPrinterDevice kitchen = handlerStation("kit", {kKitchen}, 9101);
  kitchen.name = phq("Bếp nóng");
  auto bloc = makeBloc({usb, kitchen});
  printer->failing = {phq("usb"), phq("kit")};
  StartPrintCustomerReceiptEvent event;
  event.orderId = phq("o1");
  event.actionType = PrintActionTypeEnum::pay;
  // The answer carries no error although both stations are going to fail: it reports that the bill
  // was built and queued, and station failures arrive later as records.
  EXPECT_EQ(bill(*bloc, event), std::nullopt);

  ASSERT_TRUE(
      QTest::qWaitFor([&] { return bloc->getFailuresForOrder(phq("o1")).size() == 2; }, 5000));
  for (const auto& failure : bloc->getFailuresForOrder(phq("o1"))) {
    if (failure.device.id == phq("usb")) {
      // A bill station without a name is called "Printer" and its missing address is written as
      // null. The test sets no port, so 9100 is the default of the device type.
      EXPECT_EQ(failure.error, phq("printOrder failed for \"Printer\" (usb / null:9100)"));
      EXPECT_EQ(failure.printType, PrintJobType::customer);
    } else {
      EXPECT_EQ(failure.error,
                phq("printOrderKitchen failed for \"Bếp nóng\" (tcp / 127.0.0.1:9101)"));
      EXPECT_EQ(failure.printType, PrintJobType::kitchen);
    }
  }
}

TEST_F(PrintHandlersTest, AnOrderThatCannotBeFetchedFailsEachKitchenStationAndReprintsLater) {
  auto bloc =
      makeBloc({handlerStation("k1", {kKitchen}, 9101), handlerStation("k2", {kKitchen}, 9102)});
  orders->fail = true;
  PrintKitchenReceiptEvent event;
  event.orderId = phq("o1");
  bloc->add(event);

  // Checked without waiting, since the failed fetch has been dealt with by the time `add` returns.
  // Each kitchen station gets its own record, which is what allows them to be reprinted one by
  // one.
  EXPECT_EQ(failedStations(*bloc, PrintJobType::kitchen),
            (std::vector<QString>{phq("k1"), phq("k2")}));
  EXPECT_EQ(bloc->getFailuresForOrder(phq("o1")).front().error, phq("order_not_found"));
  EXPECT_TRUE(cardFailed(PrintJobType::kitchen));
  EXPECT_TRUE(printer->calls.empty());

  orders->fail = false;
  // There were no lines to keep when the fetch failed, so the reprint has to fetch the order now.
  // It clears the record of k2 and leaves the one of k1.
  EXPECT_EQ(reprint(*bloc, "k2"), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return failedStations(*bloc, PrintJobType::kitchen).size() == 1; }, 5000));
  ASSERT_EQ(printer->of("kitchen").size(), 1u);
  EXPECT_EQ(printer->of("kitchen").front().stationId, phq("k2"));
  // The freshly fetched order goes through the same filter as a first print: the voided l3 stays
  // off the reprint too.
  EXPECT_EQ(printer->of("kitchen").front().lineIds, (std::vector<QString>{phq("l1"), phq("l2")}));
}

TEST_F(PrintHandlersTest, ABillThatCannotBeBuiltFailsEachBillStationAndReprintsLater) {
  auto bloc =
      makeBloc({handlerStation("till", {kBill}, 9100), handlerStation("bar", {kBill}, 9104)});
  // A failed answer has no data and carries its reason in a list of messages. The text in that
  // list is what the caller of the print gets back.
  receipts->customer = BaseResponse<CustomerReceiptImageRes>{
      std::nullopt, Json::array({"Failed to retrieve customer receipt template"}), false};
  StartPrintCustomerReceiptEvent event;
  event.orderId = phq("o1");
  event.reprint = true;
  EXPECT_EQ(bill(*bloc, event), phq("Failed to retrieve customer receipt template"));

  // The bill is built once for both stations, so one failure to build it is recorded against each
  // of them.
  EXPECT_EQ(failedStations(*bloc, PrintJobType::customer),
            (std::vector<QString>{phq("bar"), phq("till")}));
  EXPECT_TRUE(cardFailed(PrintJobType::customer));
  // The preparing card is taken away on this path as well, so it does not stay on the screen
  // beside the failed one.
  EXPECT_FALSE(progress->dismissed.empty());
  EXPECT_TRUE(printer->calls.empty());

  // Still no bill: the reprint says why and the record stays.
  EXPECT_EQ(reprint(*bloc, "bar"), phq("Failed to retrieve customer receipt template"));
  // A reprint that fails again neither removes the record of "bar" nor adds a second one.
  EXPECT_EQ(failedStations(*bloc, PrintJobType::customer).size(), 2u);

  CustomerReceiptImageRes built;
  built.html = phq("<p>bill</p>");
  receipts->customer = BaseResponse<CustomerReceiptImageRes>{built, std::nullopt, true};
  // The receipt is asked for again at each reprint, so the same record that failed a moment ago
  // succeeds once the repository has an answer.
  EXPECT_EQ(reprint(*bloc, "bar"), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return failedStations(*bloc, PrintJobType::customer).size() == 1; }, 5000));
  // Only "bar" was asked for again, so "till" must not print and its record has to remain.
  ASSERT_EQ(printer->of("bill").size(), 1u);
  EXPECT_EQ(printer->of("bill").front().stationId, phq("bar"));
  // A reprint never opens the drawer.
  EXPECT_FALSE(printer->of("bill").front().isCashPayment);
}

TEST_F(PrintHandlersTest, ABillForAnotherChannelIsBuiltAndNothingPrints) {
  // A bill station is present, so the empty list of calls shows that this event does not print,
  // not that there was nowhere to print.
  auto bloc = makeBloc({handlerStation("till", {kBill}, 9100)});
  std::optional<std::optional<QString>> answer;
  bloc->add(SendPrintCustomerTypeEvent{phq("o1"), [&](std::optional<QString> e) { answer = e; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
  EXPECT_EQ(*answer, std::nullopt);
  ASSERT_EQ(receipts->customerAsked.size(), 1u);
  // The bill is bound with the staff name just as a printed one is, even though it goes elsewhere.
  EXPECT_EQ(receipts->customerAsked.front()[2], phq("Trần Văn Minh"));
  EXPECT_TRUE(progress->reports.empty());
  EXPECT_TRUE(printer->calls.empty());
}

}  // namespace
}  // namespace zelmora
