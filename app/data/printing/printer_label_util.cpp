/*
 * Turns order items into TSC label commands and sends the whole batch in a single write.
 * printLabelsBatch runs the labels through one formatter, which gathers what appendLabelCommands
 * adds; the first label also carries the printer and paper set-up, so it must come first. Rows are
 * placed in millimetres from the top: date and number, title, body rows 3 apart, and a footer 3
 * above the lower edge.
 */
#include "app/data/printing/printer_label_util.h"

#include <cmath>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/string_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/data/models/general_setting.h"
#include "app/data/printing/station_session.h"
#include "app/i18n/locale_settings.h"
#include "printer_bridge/src/commands/tsc/tsc_data_formatter.h"
#include "printer_bridge/src/commands/tsc/tsc_utils.h"

namespace zelmora {

using printer_bridge::TscUtils;

// All keys are always written; a missing number or table becomes null instead of being left out.
Json OrderItemToPrint::toJson() const {
  Json json = Json::object();
  json["incrementId"] = incrementId ? Json(*incrementId) : Json(nullptr);
  json["createdAt"] = createdAt.toIso8601String();
  json["orderItem"] = orderItem.toJson();
  json["index"] = index;
  json["itemQuantity"] = itemQuantity;
  json["toGo"] = toGo;
  json["ticketNumber"] = ticketNumber ? Json(*ticketNumber) : Json(nullptr);
  json["tableName"] = tableName ? Json(tableName->toStdString()) : Json(nullptr);
  return json;
}

QCoro::Task<> PrinterLabelUtil::printLabelsBatch(StationSession& session,
                                                 std::optional<Currency> currency, bool cutPerItem,
                                                 DPI dpi, std::int64_t paperHeight,
                                                 std::vector<OrderItemToPrint> labels,
                                                 std::int64_t paperWidth) {
  // Returns before the formatter is built, so an empty batch sends nothing.
  if (labels.empty()) co_return;
  printer_bridge::TscDataFormatter formatter;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // With 3 labels and no cutting per item, only the third is cut; with it, all three are. Only
    // the first passes isFirst.
    appendLabelCommands(currency, labels[i], dpi, formatter, paperHeight,
                        cutPerItem || i + 1 == labels.size(), i == 0, paperWidth);
  }
  co_await session.send(formatter.build());
}

// Only appends to the caller's formatter and sends nothing, so calls must follow the order in
// which the labels are to print.
void PrinterLabelUtil::appendLabelCommands(std::optional<Currency> currency,
                                           const OrderItemToPrint& label, DPI dpi,
                                           printer_bridge::TscDataFormatter& formatter,
                                           std::int64_t paperHeight, bool cut, bool isFirst,
                                           std::int64_t paperWidth) {
  const Currency shown = currency.value_or(UtilsContext::current().currency());
  const int dots = TscUtils::dpiToDotMm(dpiValue(dpi));
  // Characters per row, not dots, rounded down: paper 40 wide gives 22.4, so 22. Titles and body
  // texts are measured against it.
  const int width = static_cast<int>(std::floor(static_cast<double>(paperWidth) * 0.56));
  const int height = static_cast<int>(paperHeight);
  const auto& texts = t().common();
  const OrderItemPrint& item = label.orderItem;
  // Places a row one millimetre from the left: at 8 dots per millimetre, row 4 starts at x 8 and y
  // 32.
  const auto at = [&](const QString& text, int mm) { formatter.text(text, dots, mm * dots); };

  if (isFirst) {
    formatter.initialPrinter();
    formatter.sizeByMn(static_cast<double>(paperWidth), static_cast<double>(paperHeight));
    formatter.direction();
    formatter.gapByMn();
  }
  // Clears the image buffer, which would otherwise still hold the previous label's rows. It has to
  // follow the size command.
  formatter.cls();

  DateFormatOptions dateFormat;
  dateFormat.format = formatDateTimeShort(shown);
  // Order 57, label 2 of 3, reads "57#2/3"; without an order number it is "#2/3".
  const QString number = (label.incrementId ? QString::number(*label.incrementId) : QString()) +
                         QStringLiteral("#%1/%2").arg(label.index).arg(label.itemQuantity);
  at(TscUtils::textAsRow(width, DateTimeUtils::getDate(label.createdAt, dateFormat), number), 1);

  const QString name = item.productName.value_or(QString());
  const QString size = item.productSizeName.value_or(QString());
  const QString title = name + OrderItemPrintExt::sizePrint(item);
  int bodyStart = 4;
  // A title too long for one row gives its size a row of its own, and the body moves down by 3.
  // Without a size it stays on one row whatever its length. bodyStart is the last title row, so
  // the body begins 3 below it.
  if (title.size() > width && !size.isEmpty()) {
    at(name, 4);
    at(texts.printerOrderItemSize({.size = size}), 7);
    bodyStart = 7;
  } else {
    at(title, 4);
  }

  // Gathered in full before being placed, so rows that do not fit drop from the end, the note
  // first. With height 30 and bodyStart 4, rows stand at 7, 10 and so on up to 25, which makes
  // seven.
  QStringList body;
  const auto add = [&](const QString& text) {
    body += PhoneNumberStringExt::splitByLength(text, width);
  };
  const auto options = [](const OptionTypePrint& type) {
    const QString joined =
        QStringList(type.options.begin(), type.options.end()).join(QStringLiteral(", "));
    // Gives "Sugar: Less, Extra" for a named type and "Less, Extra" for one whose name is missing
    // or hidden.
    if (type.name && !type.isHideNameOnBill) return *type.name + QStringLiteral(": ") + joined;
    return joined;
  };
  for (const LinkedProductGroupPrint& group : item.linkedProductGroups) {
    for (const LinkedProductPrint& linked : group.linkedProducts) {
      if (!linked.name) continue;
      add(QStringLiteral("+ ") + *linked.name + QStringLiteral(" (%1)").arg(linked.qty));
      for (const OptionTypePrint& type : linked.optionTypes)
        if (!type.options.empty()) add(QStringLiteral("+  ") + options(type));
    }
  }
  for (const OptionTypePrint& type : item.optionTypes)
    if (!type.options.empty()) add(QStringLiteral("+ ") + options(type));
  const QString note = item.note.value_or(QString());
  if (!note.isEmpty()) add(texts.printOrderItemNote({.note = note}));
  // What does not fit above the footer is left out.
  for (int k = 1; k <= body.size() && bodyStart + 3 * k < height - 3; ++k)
    at(body[k - 1], bodyStart + 3 * k);

  // Stays empty when a to-go order has no ticket number or a dine-in order has no table, and the
  // footer then shows the price alone.
  QString left;
  if (label.toGo) {
    if (label.ticketNumber) left = texts.printerTicket({.value = *label.ticketNumber});
  } else {
    left = label.tableName.value_or(QString());
  }
  // A line's total is already as the menu states it; taking its tax off as well priced every
  // unit of a shop that adds tax on top below what it costs.
  const double unit = item.qty > 0 ? item.total / static_cast<double>(item.qty) : 0.0;
  CurrencyFormat money;
  money.currency = shown;
  // The dong amount keeps a plain blank before its sign on a label.
  const QString price = formatCurrency(unit, money).replace(QChar(0x00A0), QLatin1Char(' '));
  at(TscUtils::textAsRow(width, price, left), height - 3);

  // Prints this label before the optional cut, so the cut falls after it.
  formatter.print();
  if (cut) formatter.cut();
}

}  // namespace zelmora
