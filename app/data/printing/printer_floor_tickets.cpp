/*
 * Writes the move-table and served-items tickets to an open station session, one awaited call
 * after another, so the order of the statements is the order on paper. Both tickets share a frame:
 * set-up, station name, server and time, a middle part of their own, then the numbers and the cut.
 * The served ticket hands each order line to the free printServedItem. Nothing is caught here, so
 * an exception from the session ends the ticket at that point.
 */
#include "app/data/printing/printer_floor_tickets.h"

#include "app/common/utils/date_time_utils.h"
#include "app/data/printing/printer_kitchen_util.h"
#include "app/data/printing/station_session.h"
#include "app/i18n/locale_settings.h"

namespace zelmora {

using printer_bridge::PosAlign;
using printer_bridge::PosColor;
using printer_bridge::PosStyles;

namespace {

using kitchen_ticket::alignBytes;
using kitchen_ticket::dashLine;
using kitchen_ticket::trimmedOr;

PosStyles boldLarge() {
  PosStyles s;
  s.align = PosAlign::left;
  s.bold = true;
  s.height = 2;
  s.width = 2;
  s.color = PosColor::black;
  return s;
}

QString timeText(const DateTime& when) {
  DateFormatOptions format;
  format.isShowHhMM = true;
  return DateTimeUtils::getDate(when, format);
}

// A blank name prints nothing, not even the arrows; "Bar" prints as ">> Bar <<".
QCoro::Task<> stationHead(StationSession& session, const QString& stationName) {
  if (!stationName.trimmed().isEmpty())
    co_await session.text(QStringLiteral(">> ") + stationName + QStringLiteral(" <<"),
                          KitchenTicketStyles::centred());
}

// Server, then this POS station beside the time.
QCoro::Task<> serverRows(StationSession& session, const QString& employeeName,
                         const QString& deviceName, const QString& time) {
  // The arguments are references, and the time is a temporary at both call sites. They stay valid
  // because the caller awaits this task within the same expression; a task kept for later would
  // read a dead string.
  const auto& texts = t().common();
  const QString server = texts.printerServer({.value = employeeName});
  co_await session.text(server, KitchenTicketStyles::body());
  const QString station = texts.printerStation({.value = deviceName});
  co_await session.textAsRow(station, time, QStringLiteral(" "), KitchenTicketStyles::body());
}

// Ticket and order numbers between rules, then the cut.
QCoro::Task<> numbersAndCut(StationSession& session, std::optional<std::int64_t> ticketNumber,
                            std::optional<std::int64_t> incrementId) {
  const auto& texts = t().common();
  if (ticketNumber) {
    const QString ticket = texts.printerTicket({.value = *ticketNumber});
    co_await session.text(ticket, KitchenTicketStyles::largeCentred());
  }
  // Printed even without a number, with an empty value in its place, whereas a missing ticket
  // number drops its line above.
  const QString orderNo =
      texts.printerOrderNo({.value = incrementId ? QString::number(*incrementId) : QString()});
  co_await session.text(orderNo, KitchenTicketStyles::largeCentred());
  co_await dashLine(session);
  // The blade sits beyond the print head, so the feed carries the last lines past it before the
  // cut.
  co_await session.feed(5);
  co_await session.cut();
}

}  // namespace

// The strings and the order are taken by value because a suspended coroutine can outlive its
// caller's temporaries; the session is a reference and must outlast the task. Of the order, only
// the ticket and order numbers are printed.
QCoro::Task<> PrinterMoveTableUtil::printMoveTableReceipt(
    StationSession& session, QString stationName, bool isBigFont, QString newTableName,
    QString oldTableName, OrderPrint order, QString deviceName, POSDeviceType deviceType,
    QString employeeName) {
  const auto& texts = t().common();
  co_await kitchen_ticket::setUpDirectTicket(session, deviceType, isBigFont);
  co_await session.text(texts.printerMoveTableTitle(), KitchenTicketStyles::dining());
  co_await stationHead(session, stationName);
  co_await dashLine(session);
  co_await session.rawBytes(alignBytes(0));
  co_await serverRows(session, employeeName, deviceName, timeText(DateTimeUtils::now()));
  co_await dashLine(session);
  const QString from = texts.printerMoveTableFrom({.value = oldTableName});
  co_await session.text(from, boldLarge());
  const QString to = texts.printerMoveTableTo({.value = newTableName});
  co_await session.text(to, boldLarge());
  co_await dashLine(session);
  co_await session.rawBytes(alignBytes(1));
  co_await numbersAndCut(session, order.ticketNumber, order.incrementId);
}

QCoro::Task<> PrinterServedOrderUtil::printServedItem(StationSession& session, QString stationName,
                                                      bool isBigFont, ServedOrderPrint order,
                                                      QString deviceName, POSDeviceType deviceType,
                                                      QString employeeName) {
  const auto& texts = t().common();
  // An absent flag counts as dine-in, which also lets the seats be printed.
  const bool toGo = order.toGo.value_or(false);
  co_await kitchen_ticket::setUpDirectTicket(session, deviceType, isBigFont);
  co_await stationHead(session, stationName);
  co_await session.text(toGo ? texts.toGo() : texts.dineIn(), KitchenTicketStyles::dining());
  co_await dashLine(session);
  co_await serverRows(session, employeeName, deviceName,
                      timeText(order.createdAt ? *order.createdAt : DateTimeUtils::now()));
  co_await dashLine(session);
  // The dereference below relies on trimmedOr giving an empty string for an absent name.
  const QString table = trimmedOr(order.tableName);
  if (!table.isEmpty()) {
    const QString line = texts.printerTable({.table = *order.tableName});
    co_await session.text(line, KitchenTicketStyles::large());
  }
  // The zelmora:: qualifier is needed: inside this class the plain name finds the static member,
  // which hides the free function.
  for (const OrderItemPrint& item : order.orderItems)
    co_await zelmora::printServedItem(item, session, toGo);
  co_await dashLine(session);
  co_await numbersAndCut(session, order.ticketNumber, order.incrementId);
}

QCoro::Task<> printServedItem(const OrderItemPrint& item, StationSession& session, bool toGo) {
  // This lambda is itself a coroutine that holds references to its text and, through the closure,
  // to the item and session. Each call must be awaited on the spot, while the temporary string
  // still exists.
  const auto option = [&](const QString& text) -> QCoro::Task<> {
    co_await printRowOption(item, session, text, false, true);
  };
  // Decides on the heading only; the options under it are printed even when the name is hidden.
  const auto typeName = [](const OptionTypePrint& type) {
    return type.name.has_value() && !type.isHideNameOnBill;
  };
  const QString indent = OrderItemPrintExt::qtySpacePrint(item);
  co_await session.text(OrderItemPrintExt::valuePrint(item), KitchenTicketStyles::large());
  for (const OptionTypePrint& type : item.optionTypes) {
    if (type.options.empty()) continue;
    if (typeName(type))
      co_await session.text(indent + QStringLiteral("  ") + type.name->trimmed() + QLatin1Char(':'),
                            KitchenTicketStyles::largeRed());
    for (const QString& value : type.options) co_await option(value.trimmed());
  }
  const QString note = trimmedOr(item.note);
  if (!note.isEmpty()) co_await option(note);
  for (const LinkedProductGroupPrint& group : item.linkedProductGroups) {
    for (const LinkedProductPrint& linked : group.linkedProducts) {
      if (!linked.name) continue;
      // With quantity 2, "Rice" comes out after the indent as "  2  + Rice". Its options then
      // carry three more leading spaces than the item's own.
      co_await session.text(indent + QStringLiteral("  ") + QString::number(linked.qty) +
                                QStringLiteral("  + ") + *linked.name,
                            KitchenTicketStyles::large());
      for (const OptionTypePrint& type : linked.optionTypes) {
        if (type.options.empty()) continue;
        if (typeName(type))
          co_await session.text(
              indent + QStringLiteral("     ") + type.name->trimmed() + QLatin1Char(':'),
              KitchenTicketStyles::largeRed());
        for (const QString& value : type.options)
          co_await option(QStringLiteral("   ") + value.trimmed());
      }
    }
  }
  const QString seat = trimmedOr(item.seat);
  if (!toGo && !seat.isEmpty()) co_await option(t().common().seat() + QStringLiteral(" #") + seat);
}

}  // namespace zelmora
