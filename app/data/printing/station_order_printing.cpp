/*
 * Prints one station's share of an order: customer bills, kitchen, void and move-table tickets,
 * served dishes and labels. Each public print method tests its first skip conditions, then hands a
 * private coroutine to guarded(), and that coroutine runs its copies inside one StationPrinter
 * session. A print that is not due answers with a skipped result before the printer is opened.
 * Thermal kitchen, void and move-table tickets are tried as a rendered image first and drop to
 * direct printing when none comes out. KitchenRun carries the shared inputs, timings and fallback
 * flag through a kitchen or void run. Categories are filled in before lines are matched to the
 * station, unless a prepared print brings its own order.
 */
#include "app/data/printing/station_order_printing.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/common/utils/date_time_utils.h"
#include "app/data/printing/kitchen_print_targets.h"
#include "app/data/printing/printer_customer_util.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/printer_floor_tickets.h"
#include "app/data/printing/printer_kitchen_util.h"
#include "app/data/printing/printer_label_util.h"
#include "app/data/printing/station_print_guard.h"
#include "app/data/printing/station_session.h"
#include "app/data/repositories/receipt_repository.h"

namespace zelmora {

namespace {

// Gives the enum's JSON text as a QString, so that requests carry the same spelling as the
// serialized models.
template <class E>
QString wireName(E value) {
  return QString::fromStdString(zelmora::toJson(value));
}

// Keeps the low eight bits of each number: 200 becomes the byte 0xC8 whether char is signed or
// not. An empty vector gives an empty array.
QByteArray toBytes(const std::vector<int>& values) {
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(values.size()));
  for (const int v : values) bytes.append(static_cast<char>(v));
  return bytes;
}

// The receipt to print: its HTML, else the ready bytes for the station's paper.
bool holdsImage(const BaseResponse<CustomerReceiptImageRes>& response, DevicePaperSize paper) {
  // A successful response may still come without data, so both are tested before the dereference
  // below.
  if (!response.isSuccess || !response.data) return false;
  const CustomerReceiptImageRes& r = *response.data;
  // HTML is enough for any paper. Without it, only the bytes for this paper count: on mm58 a
  // response that holds just size80 is no image, and the ticket goes to the direct fallback.
  if (!r.html.value_or(QString()).isEmpty()) return true;
  return paper == DevicePaperSize::mm58 ? !r.size58.empty() : !r.size80.empty();
}

// Copies the order with its header fields (table, numbers, times) and swaps only the lines, so the
// caller's order stays whole for later copies and targets.
OrderPrint withLines(const OrderPrint& order, std::vector<OrderItemPrint> lines) {
  OrderPrint narrowed = order;
  narrowed.orderItems = std::move(lines);
  return narrowed;
}

// Decides by action alone whether the station's ticket is due. Paying needs printWhenPay on,
// placing needs it off, so a dish is not printed at both moments. Whether the order has lines for
// the station is tested separately in kitchenTicketDue.
bool kitchenDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType,
                const OrderPrint& order) {
  switch (actionType) {
    case PrintActionTypeEnum::pay:
    case PrintActionTypeEnum::split_payment:
      return canPrintKitchenReceiptWhenPay(station);
    case PrintActionTypeEnum::place_order:
      return canPrintKitchenReceiptWhenPlaceOrder(station);
    case PrintActionTypeEnum::confirm:
      // An order that is already completed when confirmed prints whatever printWhenPay says;
      // otherwise confirming counts as placing the order.
      return order.status == OrderStatusEnum::completed ||
             canPrintKitchenReceiptWhenPlaceOrder(station);
    case PrintActionTypeEnum::other:
      break;
  }
  return true;
}

// A relayed printer has no drawer of this station.
bool drawerDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType,
               bool isCashPayment) {
  // A split payment does not open the drawer, even in cash; only the plain pay action does.
  return actionType == PrintActionTypeEnum::pay && isCashPayment &&
         station.type != ConnectionType::pos_proxy;
}

// Starts from "print" and lets the action, then the auto-print switch, then the copy count take it
// away. A manual reprint (autoPrint false) of a paid order therefore prints with autoPrintCustomer
// off, but not with zero customer copies.
bool billDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType, bool autoPrint,
             std::optional<OrderStatusEnum> orderStatus) {
  bool printBill = true;
  switch (actionType) {
    case PrintActionTypeEnum::place_order:
      printBill = false;
      break;
    case PrintActionTypeEnum::confirm:
      // An order without a known status compares unequal to completed, so confirming it prints no
      // bill.
      printBill = orderStatus == OrderStatusEnum::completed;
      break;
    case PrintActionTypeEnum::pay:
    case PrintActionTypeEnum::other:
    case PrintActionTypeEnum::split_payment:
      break;
  }
  // Only automatic prints follow the station's auto-print switch.
  if (autoPrint && printBill) printBill = station.setting.autoPrintCustomer;
  return printBill && station.setting.numberConsecutive.customerReceipt > 0;
}

const QString kFallbackWarning = QStringLiteral(
    "[printOrderKitchen] Thermal image render/print failed; falling back to direct ESC/POS print");

// One kitchen call: its inputs and what it measured over every copy and target.
struct KitchenRun {
  // The references below are not owned. The coroutine that builds the run holds their targets in
  // its own frame and must await the run to its end, or they dangle.
  const POSPrinterDevice& station;
  const OrderPrint& order;         // after the category fill-in
  const OrderPrint& stationOrder;  // narrowed to the station's lines
  const QString& deviceName;
  const StationOrderPrintingDeps& deps;
  ReceiptImageRenderer& renderer;
  std::function<void(LogLevel, const QString&)> log;

  // Void and edit tickets: every line cancelled, and the prepared print's server and currency.
  bool isCancel = false;
  // Stays empty on normal kitchen tickets; voidCopy then names deps.userName as the server.
  std::optional<QString> employeeName;
  std::optional<Currency> currency;
  // Void and edit tickets: the image's void flag is the cancel flag's complement, and a
  // fallback says why.
  bool voidTicket = false;

  // Both times add up over all copies and targets of the run, so two copies rendered in 300 ms
  // each report 600.
  qint64 renderMs = 0;
  qint64 printMs = 0;
  // Once set it is never cleared, so a single ticket that fell back marks the metadata of the
  // whole run.
  bool fallbackUsed = false;

  const PosPrinterSetting& setting() const { return station.setting; }

  // Builds the options for direct printing from the station's settings. cutPerItem and
  // separateItems are parameters because a fallback for one target gets lines that are already
  // split and must not be split again.
  KitchenReceiptOptions directOptions(OrderPrint ticketOrder, bool cutPerItem,
                                      bool separateItems) const {
    KitchenReceiptOptions o;
    o.applyAllCategories = setting().applyAllCategories;
    o.beepAlert = setting().beepAlert;
    o.categoryIds = setting().categoryIds;
    o.cutPerItem = cutPerItem;
    o.printerName = station.name.value_or(QString());
    o.isBigText = setting().fontWeight == DeviceFontWeight::medium;
    o.order = std::move(ticketOrder);
    o.deviceName = deviceName;
    o.allowPrintOrderStation = setting().allowPrintOrderStation;
    o.printPaxCount = setting().printPaxCount;
    o.productIds = setting().productIds;
    o.separateItems = separateItems;
    o.showPrice = setting().showPrice;
    o.splitComboItem = setting().splitComboItem;
    o.deviceType = station.deviceType;
    o.isCancel = isCancel;
    o.employeeName = employeeName;
    o.currency = currency;
    return o;
  }

  // Builds the image request shared by kitchen and void tickets. The caller decides whether
  // explicit rows, a prepared order or both go along; the rest comes from the station and the
  // run's flags.
  KitchenReceiptRequest request(bool cutPerItem, std::optional<Json> orderItems,
                                std::optional<PreparedKitchenPrint> prepared,
                                const QString& serverName) const {
    KitchenReceiptRequest r;
    r.orderId = order.id.value_or(QString());
    r.applyAllCategories = setting().applyAllCategories;
    r.categoryIds = setting().categoryIds;
    r.employeeName = serverName;
    r.isCancel = isCancel;
    // Three outcomes: a normal ticket sends both flags false, a void ticket with isCancel sends
    // only isCancel, and one without it sends only isVoid.
    r.isVoid = voidTicket && !isCancel;
    r.stationName = station.name.value_or(QString());
    r.allowPrintOrderStation = setting().allowPrintOrderStation;
    r.printPaxCount = setting().printPaxCount;
    r.productIds = setting().productIds;
    r.separateItems = setting().separateItems;
    r.showPrice = setting().showPrice;
    r.fontWeight = wireName(setting().fontWeight);
    r.cutPerItem = cutPerItem;
    r.splitComboItem = setting().splitComboItem;
    r.orderItems = std::move(orderItems);
    r.prepared = std::move(prepared);
    return r;
  }

  // The kitchen call's own request: the prepared order holds the station's lines.
  KitchenReceiptRequest kitchenRequest(bool cutPerItem, std::optional<Json> orderItems) const {
    // Even when explicit rows for one target are sent, the prepared order still holds all of the
    // station's lines.
    PreparedKitchenPrint prepared;
    prepared.orderPrint = stationOrder;
    prepared.employeeName = deps.userName;
    return request(cutPerItem, std::move(orderItems), std::move(prepared), deps.userName);
  }

  // Takes the options by value because the coroutine outlives the caller's expression. The time is
  // added only after a successful print; an error passes straight through to the session's caller.
  QCoro::Task<> direct(StationSession& session, KitchenReceiptOptions options) {
    QElapsedTimer clock;
    clock.start();
    const PrinterKitchenUtil composer(deps.userName, deps.shopPricesIncludeTax);
    co_await composer.printKitchenReceipt(session, std::move(options));
    printMs += clock.elapsed();
  }

  // Renders and prints one image; false when no image was produced, so nothing went out.
  QCoro::Task<bool> image(StationSession& session, KitchenReceiptRequest request) {
    // Without a receipt repository no image can be made, and false sends the caller to direct
    // printing.
    if (!deps.receipts) co_return false;
    QElapsedTimer clock;
    clock.start();
    BaseResponse<CustomerReceiptImageRes> response;
    // The error is kept instead of handled in the catch block, so that the render time is counted
    // for failed renders too. Only errors from this call are swallowed.
    std::exception_ptr renderError;
    try {
      response = co_await deps.receipts->getKitchenReceipt(std::move(request));
    } catch (...) {
      renderError = std::current_exception();
    }
    renderMs += clock.elapsed();
    if (renderError) {
      // Only void and edit tickets log the reason here; copy() and moveTableTicket() log their own
      // fallback warning.
      if (voidTicket)
        log(LogLevel::warning,
            QStringLiteral("Kitchen receipt image failed; falling back to direct printing: ") +
                printErrorText(renderError));
      co_return false;
    }
    if (!holdsImage(response, station.paperSize)) {
      if (voidTicket)
        log(LogLevel::warning,
            QStringLiteral("Kitchen receipt image was empty; falling back to direct printing"));
      co_return false;
    }
    // Restarted so that printMs holds the printing part only; the render part was added above.
    clock.restart();
    const CustomerReceiptImageRes& r = *response.data;
    // An exception from here is not caught, so it does not lead to the direct fallback. Only a
    // false result does, as it means that nothing went out.
    const bool printed = co_await PrinterCustomerUtil::printCustomerByImg(
        session, setting().beepAlert, r.html, toBytes(r.size58), toBytes(r.size80), renderer);
    printMs += clock.elapsed();
    co_return printed;
  }

  // Prints one copy of a normal kitchen ticket in one of three ways: direct for a device that is
  // not thermal, one image per target when items are cut or combos split, or one image for all
  // lines.
  QCoro::Task<> copy(StationSession& session) {
    if (station.deviceType != POSDeviceType::thermal) {
      // The whole order goes in, together with the category and product ids that directOptions
      // takes from the station.
      co_await direct(session, directOptions(order, setting().cutPerItem, setting().separateItems));
      co_return;
    }
    // Splitting combos is enough to print target by target, even with cutPerItem off.
    const bool perItem =
        (setting().cutPerItem || setting().splitComboItem) && !stationOrder.orderItems.empty();
    if (perItem) {
      const std::vector<KitchenPrintTarget> targets =
          buildKitchenPrintTargets(stationOrder.orderItems, setting().separateItems,
                                   setting().splitComboItem, deps.shopPricesIncludeTax);
      for (const KitchenPrintTarget& target : targets) {
        Json rows = Json::array();
        for (const Json& row : target.payloadRows) rows.push_back(row);
        // Each target succeeds or falls back alone. If the second of three gets no image, the
        // first and third are still printed as images and only the second goes direct.
        if (co_await image(session, kitchenRequest(true, std::move(rows)))) continue;
        log(LogLevel::warning, kFallbackWarning + QStringLiteral(" for ") +
                                   target.item.productName.value_or(QString()));
        fallbackUsed = true;
        // Cut after the item and no further separation: the order is narrowed to this one target,
        // which is already split.
        KitchenReceiptOptions options = directOptions(withLines(order, {target.item}), true, false);
        // Keyed by line index. The narrowed order has just one line, so index 0 shows the target's
        // own total.
        options.displayTotals[0] = target.item.total;
        co_await direct(session, std::move(options));
      }
      co_return;
    }
    // No explicit rows are sent: the prepared order already holds the station's lines.
    if (co_await image(session, kitchenRequest(false, std::nullopt))) co_return;
    log(LogLevel::warning, kFallbackWarning);
    fallbackUsed = true;
    // Falls back with the narrowed order, so the direct ticket lists the same lines as the image
    // would have.
    co_await direct(session,
                    directOptions(stationOrder, setting().cutPerItem, setting().separateItems));
  }

  // One copy of a void or edit ticket. `valid`: the station's lines with a quantity; `others`:
  // the prepared print's remaining lines, listed after each ticket's own.
  QCoro::Task<> voidCopy(StationSession& session, const std::vector<OrderItemPrint>& valid,
                         const std::vector<OrderItemPrint>& others,
                         const std::optional<PreparedKitchenPrint>& prepared) {
    // Tested before the empty check below, because a device that is not thermal prints directly
    // from the order and may have no line with a quantity.
    if (station.deviceType != POSDeviceType::thermal) {
      co_await direct(session, directOptions(order, setting().cutPerItem, setting().separateItems));
      co_return;
    }
    logValidLines(valid);
    if (valid.empty()) co_return;
    // The name stored with the prepared print wins, so an edit shows the employee it was prepared
    // with rather than the user now signed in.
    const QString serverName = employeeName.value_or(deps.userName);
    if (setting().cutPerItem || setting().splitComboItem) {
      const std::vector<KitchenPrintTarget> targets = buildKitchenPrintTargets(
          valid, setting().separateItems, setting().splitComboItem, deps.shopPricesIncludeTax);
      for (const KitchenPrintTarget& target : targets) {
        // The target's line first: it is line 0 of the prepared order, as its one row.
        std::vector<OrderItemPrint> lines{target.item};
        lines.insert(lines.end(), others.begin(), others.end());
        // Without a prepared print the target's rows are all that is sent. With one, a copy is
        // narrowed for this target, and the caller's prepared print stays intact for the next
        // target and copy.
        std::optional<PreparedKitchenPrint> targetPrepared;
        if (prepared) {
          targetPrepared = *prepared;
          targetPrepared->orderPrint = withLines(order, lines);
        }
        Json rows = Json::array();
        for (const Json& row : target.payloadRows) rows.push_back(row);
        if (co_await image(session,
                           request(true, std::move(rows), std::move(targetPrepared), serverName)))
          continue;
        fallbackUsed = true;
        KitchenReceiptOptions options =
            directOptions(withLines(order, std::move(lines)), setting().cutPerItem, false);
        // Works only because target.item was put first in lines; the other lines keep the totals
        // they come with.
        options.displayTotals[0] = target.item.total;
        co_await direct(session, std::move(options));
      }
      co_return;
    }
    std::optional<Json> rows;
    // A prepared print already carries the lines, so rows are built only when there is none.
    if (!prepared) rows = voidRows(valid);
    if (co_await image(session, request(false, std::move(rows), prepared, serverName))) co_return;
    fallbackUsed = true;
    // With a prepared print, order is the prepared order, remaining lines included. Without one,
    // only the lines with a quantity are printed, the same ones voidRows sent.
    co_await direct(session, directOptions(prepared ? order : withLines(order, valid),
                                           setting().cutPerItem, setting().separateItems));
  }

  // Builds plain rows for a void ticket that has no prepared print. A line with an id is named by
  // it and gets productId only when that is not blank; a line without an id gets productId even
  // when it is empty.
  static Json voidRows(const std::vector<OrderItemPrint>& valid) {
    Json rows = Json::array();
    for (const OrderItemPrint& item : valid) {
      Json row = Json::object();
      const auto present = [](const std::optional<QString>& v) {
        // Blank counts as absent, so an id of spaces takes the branch without an id.
        return v && !v->trimmed().isEmpty();
      };
      const std::string name = item.productName.value_or(QString()).toStdString();
      if (present(item.id)) {
        row["id"] = item.id->toStdString();
        row["Qty"] = item.qty;
        row["Product_Name"] = name;
        if (present(item.productId)) row["productId"] = item.productId->toStdString();
      } else {
        row["productId"] = item.productId.value_or(QString()).toStdString();
        row["Product_Name"] = name;
        row["Qty"] = item.qty;
      }
      if (present(item.productSizeName))
        row["Product_Size_Name"] = item.productSizeName->toStdString();
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // Debug trace of what a void run is about to print, written once per copy: one line for the
  // station's switches, then one for each item.
  void logValidLines(const std::vector<OrderItemPrint>& valid) const {
    log(LogLevel::debug,
        QStringLiteral("  [POSPrinterDevice.printVoidKitchenReceipt] printer: %1, isCancel: %2, "
                       "validItems: %3 (cutPerItem: %4, splitComboItem: %5)")
            .arg(station.name.value_or(QString()), boolText(isCancel))
            .arg(valid.size())
            .arg(boolText(setting().cutPerItem), boolText(setting().splitComboItem)));
    for (const OrderItemPrint& item : valid) {
      log(LogLevel::debug, QStringLiteral("    - item: name=%1, qty=%2, isCombo=%3, groups=%4")
                               .arg(item.productName.value_or(QString()))
                               .arg(item.qty)
                               .arg(boolText(OrderItemPrintExt::isCombo(item)))
                               .arg(item.linkedProductGroups.size()));
    }
  }

  static QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
  }

  // Summarizes the run for the print result. Void tickets leave out the render and print times,
  // the combo switch and the action type, and report isCancel instead.
  Json metaData(qint64 execMs, PrintActionTypeEnum actionType) const {
    Json meta = Json::object();
    if (!voidTicket) {
      meta["renderMs"] = renderMs;
      meta["printMs"] = printMs;
    }
    meta["execMs"] = execMs;
    const bool thermal = station.deviceType == POSDeviceType::thermal;
    // The fallback is tested first, because a thermal station that fell back did not print by
    // image, at least not throughout. Other devices print directly from the start and never set
    // the flag.
    meta["renderMethod"] = fallbackUsed ? "direct_escpos_fallback"
                           : thermal    ? "html2canvas"
                                        : "escpos_direct";
    if (fallbackUsed) meta["fallbackUsed"] = true;
    meta["connectionType"] = zelmora::toJson(station.type);
    meta["paperSize"] = zelmora::toJson(station.paperSize);
    meta["cutPerItem"] = setting().cutPerItem;
    if (voidTicket) {
      meta["isCancel"] = isCancel;
    } else {
      meta["splitComboItem"] = setting().splitComboItem;
      meta["actionType"] = zelmora::toJson(actionType);
    }
    if (!order.tableName.value_or(QString()).isEmpty())
      meta["tableName"] = order.tableName->toStdString();
    Json names = Json::array();
    for (const OrderItemPrint& item : stationOrder.orderItems) {
      // A line reads "Pho (x2)", and one without a product name "Item (x2)".
      names.push_back((item.productName.value_or(QStringLiteral("Item")) +
                       QStringLiteral(" (x%1)").arg(item.qty))
                          .toStdString());
    }
    meta["itemNames"] = std::move(names);
    // Counts lines, not units: two lines of three pieces each give 2.
    meta["itemCount"] = stationOrder.orderItems.size();
    return meta;
  }
};

// Opens the printer once, prints every copy through it and answers printed with the station's
// product ids and the call's metadata.
QCoro::Task<PrintExecutionResult> printCopies(KitchenRun& run, std::int64_t copies,
                                              PrintCancellation cancel,
                                              PrintActionTypeEnum actionType,
                                              std::function<QCoro::Task<>(StationSession&)> copy) {
  // Started before the printer is opened, so execMs also covers connecting and is normally larger
  // than renderMs and printMs together.
  QElapsedTimer exec;
  exec.start();
  StationPrinter printer(run.station, run.deps.printer);
  co_await printer.print(
      [&](StationSession& session) -> QCoro::Task<> {
        // Copies run one after another in the same session, and an error in one stops those that
        // follow.
        for (std::int64_t i = 0; i < copies; ++i) co_await copy(session);
      },
      cancel);
  const qint64 execMs = exec.elapsed();
  std::vector<QString> productIds;
  for (const OrderItemPrint& item : run.stationOrder.orderItems) {
    // Lines without a product id are skipped. A product on two lines is listed twice.
    if (!item.productId.value_or(QString()).isEmpty()) productIds.push_back(*item.productId);
  }
  co_return PrintExecutionResult::printed(std::move(productIds), run.metaData(execMs, actionType));
}

// One line of a move-table ticket as the kitchen template reads it.
Json moveTableRow(const OrderItemPrint& item) {
  // Fixed notation keeps large amounts as plain digits: 1250000 becomes "1250000" and not
  // "1.25e+06". There is no grouping either; formatAmount reads such a text as cents but shows a
  // grouped one as it stands.
  const auto whole = [](double value) { return QString::number(value, 'f', 0).toStdString(); };
  Json row = Json::object();
  // Missing ids are written as null, while a missing note or size below becomes an empty text.
  row["id"] = item.id ? Json(item.id->toStdString()) : Json(nullptr);
  row["productId"] = item.productId ? Json(item.productId->toStdString()) : Json(nullptr);
  row["categoryId"] = item.categoryId ? Json(item.categoryId->toStdString()) : Json(nullptr);
  const std::string name = item.productName.value_or(QString()).toStdString();
  row["Item_Name"] = name;
  row["Product_Name"] = name;
  row["Qty"] = item.qty;
  row["Price"] = whole(item.price);
  row["Item_Total"] = whole(item.total);
  // Price times quantity, next to the line's stored total in Item_Total: 450 with a quantity of 3
  // gives "1350", whatever the stored total says.
  row["Item_SubTotal"] = whole(item.price * static_cast<double>(item.qty));
  row["Note"] = item.note.value_or(QString()).toStdString();
  row["Product_Size_Name"] = item.productSizeName.value_or(QString()).toStdString();
  // These three keys are left out altogether when the line has no value.
  if (item.productType) row["productType"] = zelmora::toJson(*item.productType);
  if (item.seat) row["seat"] = item.seat->toStdString();
  if (item.metaData) row["metaData"] = item.metaData->toJson();
  return row;
}

// Follows the same moments as kitchenDue but looks at printWhenPay alone, since a label station
// need not have a kitchen receipt setting. A completed order is due on confirm either way.
bool labelDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType,
              const OrderPrint& order) {
  const bool whenPay = station.setting.printWhenPay;
  switch (actionType) {
    case PrintActionTypeEnum::pay:
    case PrintActionTypeEnum::split_payment:
      return whenPay;
    case PrintActionTypeEnum::place_order:
      return !whenPay;
    case PrintActionTypeEnum::confirm:
      return order.status == OrderStatusEnum::completed || !whenPay;
    case PrintActionTypeEnum::other:
      break;
  }
  return true;
}

// An item without an id matches no list.
bool listed(const std::vector<QString>& ids, const std::optional<QString>& id) {
  return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
}

// A station with product ids prints only when one of them is ordered, whatever its categories.
bool labelsHaveLine(const PosPrinterSetting& setting, const OrderPrint& order) {
  const auto any = [&](auto&& test) {
    return std::any_of(order.orderItems.begin(), order.orderItems.end(), test);
  };
  // With product ids set, categories do not count here, though labelledAt accepts both. For
  // product p1 and category c1, an order with only c1 items prints nothing, but one with p1 and c1
  // items gets labels for both.
  if (!setting.productIds.empty())
    return any([&](const OrderItemPrint& i) { return listed(setting.productIds, i.productId); });
  return setting.applyAllCategories ||
         any([&](const OrderItemPrint& i) { return listed(setting.categoryIds, i.categoryId); });
}

// Every unit of the station's lines, numbered over the order; each copy repeats the list.
bool labelledAt(const PosPrinterSetting& setting, const OrderItemPrint& item) {
  return setting.applyAllCategories || listed(setting.categoryIds, item.categoryId) ||
         listed(setting.productIds, item.productId);
}

// Counts stickers of a single copy; labels() compares two such counts to find where an edit's
// numbering starts.
std::int64_t labelUnits(const PosPrinterSetting& setting, const OrderPrint& order) {
  std::int64_t units = 0;
  for (const OrderItemPrint& item : order.orderItems)
    if (labelledAt(setting, item) && item.qty > 0) units += item.qty;
  return units;
}

// `before`: the station's stickers the order already had, so that an edit's stickers go on
// with the order's numbering (4/5 and 5/5 after three) instead of starting again at 1.
std::vector<OrderItemToPrint> labelList(const PosPrinterSetting& setting, const OrderPrint& order,
                                        std::int64_t before = 0,
                                        std::optional<DateTime> printedAt = std::nullopt) {
  // Pointers into order.orderItems, valid because the order is neither changed nor destroyed
  // during this function.
  std::vector<const OrderItemPrint*> lines;
  std::int64_t total = 0;
  for (const OrderItemPrint& item : order.orderItems) {
    if (labelledAt(setting, item)) {
      lines.push_back(&item);
      total += item.qty;
    }
  }
  OrderItemToPrint base;
  base.incrementId = order.incrementId;
  // The first time known wins: the edit's time, then the order's creation, then now.
  base.createdAt = printedAt         ? *printedAt
                   : order.createdAt ? *order.createdAt
                                     : DateTimeUtils::now();
  base.itemQuantity = before + total;
  base.toGo = order.toGo.value_or(false);
  base.ticketNumber = order.ticketNumber;
  base.tableName = order.tableName;
  std::vector<OrderItemToPrint> one;
  for (const OrderItemPrint* item : lines) {
    // One sticker per unit: lines of 2 and 1 with nothing before give index 1, 2 and 3, each with
    // an itemQuantity of 3.
    for (std::int64_t unit = 0; unit < item->qty; ++unit) {
      OrderItemToPrint label = base;
      label.orderItem = *item;
      label.index = before + static_cast<std::int64_t>(one.size()) + 1;
      one.push_back(std::move(label));
    }
  }
  std::vector<OrderItemToPrint> all;
  // Copies repeat the finished list, so two copies of three stickers run 1, 2, 3, 1, 2, 3 with the
  // same numbers. Zero copies give an empty list, which labels() answers as skipped.
  for (std::int64_t copy = 0; copy < setting.numberConsecutive.foodServiceCounterReceipt; ++copy)
    all.insert(all.end(), one.begin(), one.end());
  return all;
}

// Passed to StationPrinter::print for labels only; the other prints here leave that argument at
// its default.
constexpr int kLabelCloseDelayMs = 1500;

}  // namespace

// Keeps the lines that carry no deletion time, in their order. When all are deleted the result is
// empty.
VoidPrintDelta computeVoidDelta(const std::vector<OrderItemPrint>& items) {
  VoidPrintDelta delta;
  for (const OrderItemPrint& item : items) {
    if (!item.deletedAt) delta.items.push_back(item);
  }
  return delta;
}

// With its counterpart below this splits the stations that have a kitchen receipt setting: exactly
// one of the two is true for each of them, and neither for a station without it.
bool canPrintKitchenReceiptWhenPay(const POSPrinterDevice& station) {
  return station.setting.printWhenPay && station.hasKitchenReceiptSetting();
}

bool canPrintKitchenReceiptWhenPlaceOrder(const POSPrinterDevice& station) {
  return !station.setting.printWhenPay && station.hasKitchenReceiptSetting();
}

// The bill or the drawer alone is enough. An automatic cash payment on a directly connected
// station with autoPrintCustomer off prints no bill, yet is due because the drawer must open.
bool customerPrintDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType,
                      bool autoPrint, bool isCashPayment,
                      std::optional<OrderStatusEnum> orderStatus) {
  if (!station.hasCustomerReceipt()) return false;
  return billDue(station, actionType, autoPrint, orderStatus) ||
         drawerDue(station, actionType, isCashPayment);
}

// The full test for a kitchen ticket, made without touching the printer: setting, action, copy
// count and at least one line of the station. It judges the lines as given, so categories should
// be filled in first, as kitchenTicket does.
bool kitchenTicketDue(const POSPrinterDevice& station, PrintActionTypeEnum actionType,
                      const OrderPrint& order) {
  return station.hasKitchenReceiptSetting() && kitchenDue(station, actionType, order) &&
         station.setting.numberConsecutive.foodServiceCounterReceipt > 0 &&
         std::any_of(order.orderItems.begin(), order.orderItems.end(),
                     [&station](const OrderItemPrint& item) {
                       return belongsToStation(station.setting, item);
                     });
}

QCoro::Task<> CashDrawerUtil::openDrawer(StationSession& session) {
  co_await session.drawer();
}

StationOrderPrinting::StationOrderPrinting(StationOrderPrintingDeps deps)
    : deps_(std::move(deps)) {}

// Goes to the injected sink when there is one, else to the application's logger.
void StationOrderPrinting::log(LogLevel level, const QString& message) const {
  if (deps_.log) {
    deps_.log(level, message);
  } else {
    logger().log(level, message);
  }
}

// The returned function holds this object's pointer, so the object must outlive any print that
// still logs through it.
std::function<void(LogLevel, const QString&)> StationOrderPrinting::logSink() const {
  return [this](LogLevel level, const QString& message) { log(level, message); };
}

// An injected renderer is used when given, else the shared HTML one. The dependencies do not own
// it, so it must stay alive while prints run.
ReceiptImageRenderer& StationOrderPrinting::renderer() const {
  return deps_.renderer ? *deps_.renderer : htmlReceiptImageRenderer();
}

// The common way from each public print method to its private coroutine; the operation and station
// names go along to guardStationPrint with the log sink.
QCoro::Task<PrintExecutionResult> StationOrderPrinting::guarded(
    QString operation, QString stationName, QCoro::Task<PrintExecutionResult> task) const {
  return guardStationPrint(std::move(operation), std::move(stationName), std::move(task),
                           logSink());
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::printOrder(
    POSPrinterDevice station, PrintActionTypeEnum actionType, bool autoPrint, bool isCashPayment,
    std::optional<OrderStatusEnum> orderStatus, CustomerReceiptImageRes receipt,
    PrintCancellation cancel) const {
  if (!customerPrintDue(station, actionType, autoPrint, isCashPayment, orderStatus))
    co_return PrintExecutionResult::skippedResult();
  // Drawer, bill and copy count are read here because the station is moved away in the call below.
  const bool openDrawer = drawerDue(station, actionType, isCashPayment);
  const bool printBill = billDue(station, actionType, autoPrint, orderStatus);
  const std::int64_t copies = station.setting.numberConsecutive.customerReceipt;

  // Copied first: the order in which call arguments are evaluated is not fixed, so reading the
  // name in the same call as the move could find it already empty.
  const QString name = station.name.value_or(QString());
  // When only the drawer is due, the copy count is 0 and the session does nothing but open it.
  co_return co_await guarded(QStringLiteral("printOrder"), name,
                             printBillCopies(std::move(station), printBill ? copies : 0, openDrawer,
                                             std::move(receipt), std::move(cancel)));
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::printBillCopies(
    POSPrinterDevice station, std::int64_t copies, bool openDrawer, CustomerReceiptImageRes receipt,
    PrintCancellation cancel) const {
  // Converted once, since the same bytes serve all copies.
  const QByteArray size58 = toBytes(receipt.size58);
  const QByteArray size80 = toBytes(receipt.size80);
  StationPrinter printer(station, deps_.printer);
  co_await printer.print(
      [&](StationSession& session) -> QCoro::Task<> {
        for (std::int64_t i = 0; i < copies; ++i) {
          // A bill has no direct fallback: if no image is printed, the failure is thrown. That
          // leaves the remaining copies unprinted and the drawer closed.
          if (!co_await PrinterCustomerUtil::printCustomerByImg(
                  session, station.setting.beepAlert, receipt.html, size58, size80, renderer()))
            std::rethrow_exception(receiptImageFailure(renderer(), "the customer receipt"));
        }
        // Opens once, after the last copy, however many bills were printed.
        if (openDrawer) co_await CashDrawerUtil::openDrawer(session);
      },
      cancel);
  co_return PrintExecutionResult::printed();
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::printOrderKitchen(
    POSPrinterDevice station, OrderPrint order, PrintActionTypeEnum actionType, QString deviceName,
    PrintCancellation cancel) const {
  if (!station.hasKitchenReceiptSetting()) co_return PrintExecutionResult::skippedResult();
  const QString name = station.name.value_or(QString());
  co_return co_await guarded(QStringLiteral("printOrderKitchen"), name,
                             kitchenTicket(std::move(station), std::move(order), actionType,
                                           std::move(deviceName), std::move(cancel)));
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::kitchenTicket(
    POSPrinterDevice station, OrderPrint order, PrintActionTypeEnum actionType, QString deviceName,
    PrintCancellation cancel) const {
  // Comes before the filter and kitchenTicketDue, so that both judge the same filled-in lines.
  if (deps_.populateCategories) order = co_await deps_.populateCategories(std::move(order));
  std::vector<OrderItemPrint> lines;
  for (const OrderItemPrint& item : order.orderItems) {
    if (belongsToStation(station.setting, item)) lines.push_back(item);
  }
  const std::int64_t copies = station.setting.numberConsecutive.foodServiceCounterReceipt;
  if (!kitchenTicketDue(station, actionType, order))
    co_return PrintExecutionResult::skippedResult();

  // The order, this narrowed copy and the run live in this coroutine's frame. Awaiting
  // printCopies, instead of returning its task, keeps them alive until the last copy is out.
  const OrderPrint stationOrder = withLines(order, lines);
  KitchenRun run{station, order, stationOrder, deviceName, deps_, renderer(), logSink()};
  co_return co_await printCopies(
      run, copies, std::move(cancel), actionType,
      [&run](StationSession& session) -> QCoro::Task<> { co_await run.copy(session); });
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::printVoidKitchenReceipt(
    POSPrinterDevice station, OrderPrint order, QString deviceName, bool isCancel,
    std::optional<PreparedKitchenPrint> prepared, PrintCancellation cancel) const {
  if (!station.hasKitchenReceiptSetting()) co_return PrintExecutionResult::skippedResult();
  // The switch applies to cancel tickets only; a void or edit ticket prints without it.
  if (isCancel && !station.setting.printWhenCancelItem)
    co_return PrintExecutionResult::skippedResult();
  const QString name = station.name.value_or(QString());
  co_return co_await guarded(QStringLiteral("printVoidKitchenReceipt"), name,
                             voidTicket(std::move(station), std::move(order), std::move(deviceName),
                                        isCancel, std::move(prepared), std::move(cancel)));
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::voidTicket(
    POSPrinterDevice station, OrderPrint order, QString deviceName, bool isCancel,
    std::optional<PreparedKitchenPrint> prepared, PrintCancellation cancel) const {
  OrderPrint working;
  // A prepared print replaces the order passed in and is used as it was captured, without filling
  // in categories again.
  if (prepared) {
    working = prepared->orderPrint;
  } else if (deps_.populateCategories) {
    working = co_await deps_.populateCategories(std::move(order));
  } else {
    working = std::move(order);
  }
  // One succeeded transaction is enough to count as paid, even if others failed or are pending.
  bool paid = false;
  for (const OrderTransaction& t : working.orderTransactions)
    paid = paid || t.status == OrderTransactionStatus::succeeded;
  // A station that prints on payment has nothing to void before the order is paid, so its ticket
  // waits for a succeeded transaction. A station that prints on placing is due at once.
  const bool due = canPrintKitchenReceiptWhenPlaceOrder(station) ||
                   (canPrintKitchenReceiptWhenPay(station) && paid);

  // Example with a prepared print: own lines A (2) and B (0) and another station's C (1) give
  // lines A and B, valid A, others B and C. Without one, others stays empty.
  std::vector<OrderItemPrint> lines, valid, others;
  for (const OrderItemPrint& item : working.orderItems) {
    const bool own = belongsToStation(station.setting, item);
    if (own) lines.push_back(item);
    if (own && item.qty > 0) {
      valid.push_back(item);
    } else if (prepared) {
      others.push_back(item);
    }
  }
  const bool thermal = station.deviceType == POSDeviceType::thermal;
  const std::int64_t copies = station.setting.numberConsecutive.foodServiceCounterReceipt;
  // A thermal ticket without a line to print is nothing due, not an empty print.
  if (!due || lines.empty() || (thermal && valid.empty()) || copies <= 0)
    co_return PrintExecutionResult::skippedResult();

  // Holds the station's lines with zero quantity too, so they also appear in the metadata and
  // product ids of the result.
  const OrderPrint stationOrder = withLines(working, lines);
  KitchenRun run{station, working, stationOrder, deviceName, deps_, renderer(), logSink()};
  run.isCancel = isCancel;
  // Changes the request's void flag, the fallback logging and the shape of the metadata, so it
  // must be set before the copies run.
  run.voidTicket = true;
  if (prepared) {
    run.employeeName = prepared->employeeName;
    run.currency = prepared->currency;
  }
  co_return co_await printCopies(run, copies, std::move(cancel), PrintActionTypeEnum::other,
                                 [&](StationSession& session) -> QCoro::Task<> {
                                   co_await run.voidCopy(session, valid, others, prepared);
                                 });
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::printMoveTableReceipt(
    POSPrinterDevice station, QString deviceName, QString newTableName, QString oldTableName,
    OrderPrint order, PrintCancellation cancel) const {
  // Move-table tickets depend on their own switch alone, not on a kitchen receipt setting.
  if (!station.setting.printWhenMoveTable) co_return PrintExecutionResult::skippedResult();
  const QString name = station.name.value_or(QString());
  co_return co_await guarded(
      QStringLiteral("printMoveTableReceipt"), name,
      moveTableTicket(std::move(station), std::move(deviceName), std::move(newTableName),
                      std::move(oldTableName), std::move(order), std::move(cancel)));
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::moveTableTicket(
    POSPrinterDevice station, QString deviceName, QString newTableName, QString oldTableName,
    OrderPrint order, PrintCancellation cancel) const {
  if (deps_.populateCategories) order = co_await deps_.populateCategories(std::move(order));
  std::vector<OrderItemPrint> lines;
  // Built in step with lines, from the same filtered items; the image reads these rows and the
  // direct ticket gets the whole order.
  Json rows = Json::array();
  for (const OrderItemPrint& item : order.orderItems) {
    if (!belongsToStation(station.setting, item)) continue;
    lines.push_back(item);
    rows.push_back(moveTableRow(item));
  }
  const std::int64_t copies = station.setting.numberConsecutive.foodServiceCounterReceipt;
  if (lines.empty() || copies <= 0) co_return PrintExecutionResult::skippedResult();

  const PosPrinterSetting& setting = station.setting;
  const OrderPrint stationOrder = withLines(order, lines);
  // Serves only for its image step here. The timings it collects are not reported, as the result
  // carries no metadata.
  KitchenRun run{station, order, stationOrder, deviceName, deps_, renderer(), logSink()};
  const auto direct = [&](StationSession& session) -> QCoro::Task<> {
    co_await PrinterMoveTableUtil::printMoveTableReceipt(
        session, station.name.value_or(QString()), setting.fontWeight == DeviceFontWeight::medium,
        newTableName, oldTableName, order, deviceName, station.deviceType, deps_.userName);
  };
  StationPrinter printer(station, deps_.printer);
  co_await printer.print(
      [&](StationSession& session) -> QCoro::Task<> {
        for (std::int64_t i = 0; i < copies; ++i) {
          if (station.deviceType == POSDeviceType::thermal) {
            // Built anew for each copy because image() takes it over. The rows are copied in, so
            // they remain for the next one.
            KitchenReceiptRequest request;
            request.orderId = order.id.value_or(QString());
            request.applyAllCategories = setting.applyAllCategories;
            request.categoryIds = setting.categoryIds;
            request.employeeName = deps_.userName;
            request.stationName = station.name.value_or(QString());
            request.productIds = setting.productIds;
            request.separateItems = setting.separateItems;
            request.fontWeight = wireName(setting.fontWeight);
            request.oldTableName = oldTableName;
            request.newTableName = newTableName;
            request.orderItems = rows;
            // Each copy decides for itself: one without an image is printed directly, and the next
            // tries an image again.
            if (co_await run.image(session, std::move(request))) continue;
            log(LogLevel::warning,
                QStringLiteral("[printMoveTableReceipt] Thermal image print failed; falling back "
                               "to direct printing"));
          }
          co_await direct(session);
        }
      },
      cancel);
  co_return PrintExecutionResult::printed();
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::printServedItem(
    POSPrinterDevice station, ServedOrderPrint order, QString deviceName,
    PrintCancellation cancel) const {
  // Served-dish tickets have their own receipt kind and copy count, separate from the kitchen
  // ticket's.
  if (!station.hasAfterServingDishReceipt() ||
      station.setting.numberConsecutive.afterServingTheDishReceipt <= 0)
    co_return PrintExecutionResult::skippedResult();
  const QString name = station.name.value_or(QString());
  co_return co_await guarded(
      QStringLiteral("printServedItem"), name,
      servedTicket(std::move(station), std::move(order), std::move(deviceName), std::move(cancel)));
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::servedTicket(
    POSPrinterDevice station, ServedOrderPrint order, QString deviceName,
    PrintCancellation cancel) const {
  const std::int64_t copies = station.setting.numberConsecutive.afterServingTheDishReceipt;
  StationPrinter printer(station, deps_.printer);
  co_await printer.print(
      [&](StationSession& session) -> QCoro::Task<> {
        // There is no image step for this ticket on any device type; the device type is passed on
        // to the composer instead.
        for (std::int64_t i = 0; i < copies; ++i)
          co_await PrinterServedOrderUtil::printServedItem(
              session, station.name.value_or(QString()),
              station.setting.fontWeight == DeviceFontWeight::medium, order, deviceName,
              station.deviceType, deps_.userName);
      },
      cancel);
  co_return PrintExecutionResult::printed();
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::printLabel(
    POSPrinterDevice station, OrderPrint order, PrintActionTypeEnum actionType,
    std::optional<PreparedKitchenPrint> prepared, bool force, PrintCancellation cancel) const {
  // Only printers in label mode take stickers; the rest of the decision needs the filled-in lines
  // and is made in labels().
  if (station.mode != DevicePrinterMode::label) co_return PrintExecutionResult::skippedResult();
  const QString name = station.name.value_or(QString());
  co_return co_await guarded(QStringLiteral("printLabel"), name,
                             labels(std::move(station), std::move(order), actionType,
                                    std::move(prepared), force, std::move(cancel)));
}

QCoro::Task<PrintExecutionResult> StationOrderPrinting::labels(
    POSPrinterDevice station, OrderPrint order, PrintActionTypeEnum actionType,
    std::optional<PreparedKitchenPrint> prepared, bool force, PrintCancellation cancel) const {
  // With a prepared print (an edit's added lines), `order` may be the whole saved order: its
  // other stickers number the new ones, which carry the edit's time.
  std::int64_t before = 0;
  std::optional<DateTime> printedAt;
  if (prepared) {
    const OrderPrint whole = std::move(order);
    order = prepared->orderPrint;
    // Numbering goes on only when both orders have the same known id. With 5 units in the saved
    // order and 2 in the prepared one, 3 came before. If the saved order holds fewer units than
    // the prepared one, the count stays at 0.
    if (whole.id && whole.id == order.id)
      before = std::max<std::int64_t>(
          0, labelUnits(station.setting, whole) - labelUnits(station.setting, order));
    // If the prepared order has no update time, labelList falls back to its creation time.
    printedAt = order.updatedAt;
  } else if (deps_.populateCategories) {
    order = co_await deps_.populateCategories(std::move(order));
  }
  const PosPrinterSetting& setting = station.setting;
  // force overrides the action and printWhenPay, but not the need for a matching line.
  if (!(force || labelDue(station, actionType, order)) || !labelsHaveLine(setting, order))
    co_return PrintExecutionResult::skippedResult();
  std::vector<OrderItemToPrint> list = labelList(setting, order, before, printedAt);
  // Lines without a quantity or a copy count of zero leave no sticker, and then the printer is not
  // opened.
  if (list.empty()) co_return PrintExecutionResult::skippedResult();

  // Only a prepared print fixes the currency; otherwise none is passed on.
  const std::optional<Currency> currency =
      prepared ? prepared->currency : std::optional<Currency>();
  StationPrinter printer(station, deps_.printer);
  co_await printer.print(
      [&](StationSession& session) -> QCoro::Task<> {
        // One batch holds all copies, so there is no loop here. The list is moved out, which means
        // this closure can serve a single session only.
        co_await PrinterLabelUtil::printLabelsBatch(session, currency, setting.cutPerItem,
                                                    setting.dpi, setting.paperHeight,
                                                    std::move(list), setting.paperWidth);
      },
      cancel, kLabelCloseDelayMs);
  co_return PrintExecutionResult::printed();
}

}  // namespace zelmora
