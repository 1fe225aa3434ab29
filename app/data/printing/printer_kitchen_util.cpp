/*
 * Writes a kitchen ticket as styled text rows through a station session, awaiting each write so
 * the rows leave in order. printKitchenReceipt plans which order lines go on which ticket, sets up
 * the printer once the plan is known, and hands a shared Ticket to printTicket, which prints head,
 * lines, other-station block, note and footer. The texts of the order lines pass through
 * printStrikethroughLine or printRowOption, which choose plain text, overprinted dashes or a
 * struck image by the cancelled and thermal flags. Printer modes are chosen before setStyles runs,
 * and both come before the first row.
 */
#include "app/data/printing/printer_kitchen_util.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/data/printing/station_session.h"
#include "app/i18n/locale_settings.h"
#include "printer_bridge/src/utils/printable_text.h"

namespace zelmora {

using printer_bridge::PosAlign;
using printer_bridge::PosColor;
using printer_bridge::PosStyles;

// The number goes out as a raw byte, not as a digit character: alignBytes(2) gives 1B 61 02.
QByteArray kitchen_ticket::alignBytes(int n) {
  return QByteArray("\x1B\x61", 2) + QByteArray(1, static_cast<char>(n));
}

// Both cells are empty, so the filler character alone makes up the row.
QCoro::Task<> kitchen_ticket::dashLine(StationSession& session) {
  co_await session.textAsRow(QString(), QString(), QStringLiteral("-"),
                             KitchenTicketStyles::body());
}

// Missing text and text of blanks both come back empty, so callers need to test only isEmpty().
QString kitchen_ticket::trimmedOr(const std::optional<QString>& text) {
  return text.value_or(QString()).trimmed();
}

// Colour and font mode are assigned for both kinds of printer, not just switched on for dot
// matrix, so a value left on the same manager by an earlier ticket does not carry over. setStyles
// comes last, when the modes already stand.
QCoro::Task<> kitchen_ticket::setUpDirectTicket(StationSession& session, POSDeviceType deviceType,
                                                bool isBigFont) {
  printer_bridge::PrinterManager& printer = session.printer();
  const bool dotMatrix = deviceType == POSDeviceType::dot_matrix;
  if (dotMatrix) printer.setMaxCharsPerLine();
  printer.setSupportColor(dotMatrix);
  printer.setFontMode(dotMatrix);
  printer.setEnableBigFont(isBigFont);
  co_await session.setStyles();
}

namespace {

using kitchen_ticket::alignBytes;
using kitchen_ticket::dashLine;
using kitchen_ticket::trimmedOr;

// Upper limit, in dots, of the layout width of a text image, however wide the session says the
// head is.
constexpr int kTextImageMaxWidth = 576;
// Font sizes in pixels for struck images only: this one for printRowOption, the next two for
// printStrikethroughLine with and without its large flag. Uncancelled text takes its size from
// PosStyles instead.
constexpr int kRowFontSize = 18;
constexpr int kLargeFontSize = 28;
constexpr int kSmallFontSize = 16;

// Width and height double together, so a style is either 1 x 1 or 2 x 2.
PosStyles style(PosAlign align, bool bold, bool doubleSize, PosColor color) {
  PosStyles s;
  s.align = align;
  s.bold = bold;
  s.height = doubleSize ? 2 : 1;
  s.width = doubleSize ? 2 : 1;
  s.color = color;
  return s;
}

// The text as the printer shows it, so dashes match it column for column.
QString printedForm(const QString& text) {
  return printer_bridge::controlRunsToSpaces(ticketText(text));
}

// The leading blank belongs to the suffix, so callers append it as it is and an uncancelled line
// gains nothing.
QString cancelText(bool isCancel) {
  if (!isCancel) return {};
  return QStringLiteral(" (") + t().common().cancel().toUpper() + QLatin1Char(')');
}

// An add-on's amount: none on combos (their price holds them) and on modifiers.
QString linkedAmount(const OrderItemPrint& item, const LinkedProductGroupPrint& group,
                     const LinkedProductPrint& linked, const KitchenLineFormat& format) {
  // An empty text, not a zero amount, tells linkedText to print no price.
  if (!format.showPrice || OrderItemPrintExt::isCombo(item) ||
      group.type == LinkedProductType::modifiers)
    return {};
  // The add-on's quantity counts per unit of the item, so the two multiply: 2 items with 3 add-ons
  // each at 150 hundredths come to 150 * 6 = 900.
  const double unit = LinkedProductPrintExt::productPrice(linked, format.shopPricesIncludeTax);
  return kitchenAmountText(unit * static_cast<double>(item.qty * linked.qty), format.currency);
}

// The final trim drops the two separating blanks when there is no amount: "3  + Cheese  " becomes
// "3  + Cheese".
QString linkedText(const LinkedProductPrint& linked, const QString& amount) {
  return (QString::number(linked.qty) + QStringLiteral("  + ") + linked.name.value_or(QString()) +
          QStringLiteral("  ") + amount)
      .trimmed();
}

// printItem dereferences type.name only after this returns true, so the has_value test must stay
// part of it.
bool showsOptionName(const OptionTypePrint& type) {
  return type.name.has_value() && !type.isHideNameOnBill;
}

// A total given by the caller wins over the one computed from the item, even when it is zero.
double lineAmount(const KitchenTicketLine& line, const KitchenLineFormat& format) {
  return line.displayTotal.value_or(
      OrderItemPrintExt::subTotal(line.item, format.shopPricesIncludeTax));
}

}  // namespace

PosStyles KitchenTicketStyles::centred() {
  return style(PosAlign::center, false, false, PosColor::black);
}
// The one bold style of the set; the others differ in alignment, size and colour.
PosStyles KitchenTicketStyles::dining() {
  return style(PosAlign::center, true, true, PosColor::black);
}
PosStyles KitchenTicketStyles::body() {
  return style(PosAlign::left, false, false, PosColor::black);
}
PosStyles KitchenTicketStyles::large() {
  return style(PosAlign::left, false, true, PosColor::black);
}
PosStyles KitchenTicketStyles::largeRed() {
  return style(PosAlign::left, false, true, PosColor::red);
}
PosStyles KitchenTicketStyles::largeCentred() {
  return style(PosAlign::center, false, true, PosColor::black);
}
// Differs from body() in colour alone, so the two look alike where red is off.
PosStyles KitchenTicketStyles::option() {
  return style(PosAlign::left, false, false, PosColor::red);
}
PosStyles KitchenTicketStyles::otherStation() {
  return style(PosAlign::right, false, false, PosColor::black);
}

QString kitchenAmountText(double cents, std::optional<Currency> currency) {
  // The printed dong form ends in a no-break space where the sign would stand.
  CurrencyFormat format;
  format.currency = currency;
  format.isPrint = true;
  // QString::trimmed() counts the no-break space as whitespace, so it goes together with ordinary
  // blanks.
  return formatCurrency(cents, format).trimmed();
}

// Works in two passes: the first lays the text out in the widest space allowed to find its real
// size, the second draws it on a canvas of just that size. A text whose longest line measures
// 120.4 dots gets a canvas 121 dots wide, so the stroke is no longer than the text.
QImage textToImage(const QString& text, PosAlign align, bool bold, int fontSize, int maxWidth) {
  const QString plain = printer_bridge::controlRunsToSpaces(printer_bridge::removeDiacritics(text));
  QFont font;
  font.setPixelSize(fontSize);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  QTextOption option(align == PosAlign::center  ? Qt::AlignHCenter
                     : align == PosAlign::right ? Qt::AlignRight
                                                : Qt::AlignLeft);
  // A word wider than the line is broken inside the word instead of running past the edge.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

  // Lays the paragraph out in `width`; answers its longest line and its height.
  const auto layOut = [&](QTextLayout& layout, qreal width) {
    layout.setFont(font);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    qreal longest = 0;
    // Each line needs its width set before its height is read or the next line is created, since
    // the width decides where the text breaks. createLine answers an invalid line once the text is
    // used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, height));
      height += line.height();
      // The natural width is that of the text itself, not the width the line was given, which is
      // what lets the canvas shrink.
      longest = std::max(longest, line.naturalTextWidth());
    }
    layout.endLayout();
    return std::pair(longest, height);
  };

  QTextLayout measure(plain);
  // The width is kept between 1 and the constant: 832 becomes 576, 384 stays, and 0 or less
  // becomes 1.
  const auto [longest, tall] =
      layOut(measure, static_cast<qreal>(std::min(kTextImageMaxWidth, std::max(1, maxWidth))));
  // Rounded up so that a fraction of a dot is not cut off. Nothing measured gives 1, which the
  // check below turns into an error.
  const int width = longest > 0 ? static_cast<int>(std::ceil(longest)) : 1;
  const int height = tall > 0 ? static_cast<int>(std::ceil(tall)) : 1;
  // Both limits are exclusive: 10 x 5 passes, while 9 x 30 throws. An empty text ends here too, as
  // its width is 1.
  if (width <= 9 || height <= 4)
    throw TextImageError(QStringLiteral("Text layout width/height too small: %1 x %2")
                             .arg(width)
                             .arg(height)
                             .toStdString());

  QImage canvas(width, height, QImage::Format_RGBA8888);
  // QImage reports a failed allocation by being null, not by throwing, so it has to be asked
  // before painting.
  if (canvas.isNull() || canvas.constBits() == nullptr)
    throw TextImageError("Failed to get byte data");
  // A new QImage holds uninitialised pixels, so the background must be filled before anything is
  // drawn.
  canvas.fill(Qt::white);
  {
    // Laid out again in the canvas's width, so the alignment is the canvas's.
    QTextLayout paragraph(plain);
    layOut(paragraph, static_cast<qreal>(width));
    // The enclosing block destroys the painter before the canvas is returned; a QImage should not
    // be handed on while a painter is still active on it.
    QPainter painter(&canvas);
    painter.setPen(Qt::black);
    paragraph.draw(&painter, QPointF(0, 0));
    QPen pen(Qt::black);
    pen.setWidth(2);
    painter.setPen(pen);
    // The division is done in floating point: a canvas 21 high is struck at 10.5, not at 10.
    painter.drawLine(QPointF(0, height / 2.0), QPointF(width, height / 2.0));
  }
  return canvas;
}

namespace {

// A cancelled text on a thermal head: its struck image, else the text between dashes when the
// image cannot be made or printed (a lost connection fails that text too).
QCoro::Task<> printStruckImage(StationSession& session, const QString& text, PosAlign align,
                               bool bold, int fontSize, const PosStyles& fallback) {
  // C++ does not allow co_await inside a catch handler, so the handlers only leave this flag false
  // and the fallback text is sent after the try block.
  bool printed = false;
  try {
    // Making the image throws before anything is sent, so a TextImageError costs no paper; the
    // write errors below come from the session call.
    QImage image = textToImage(text, align, bold, fontSize, session.printWidth().dots);
    co_await session.image(std::move(image), align);
    printed = true;
  } catch (const TextImageError&) {
  } catch (const std::invalid_argument&) {
    // The generator refused the image.
  } catch (const StationWriteError&) {
    // A printer that takes no raster images.
  }
  if (!printed)
    co_await session.text(QStringLiteral("-- ") + text + QStringLiteral(" --"), fallback);
}

}  // namespace

// `large` chooses only the font of the struck thermal image; in the other two cases the size comes
// from `style`, so callers pass a matching pair. `text` is taken by value because it is edited
// here and has to last while the coroutine is suspended.
QCoro::Task<> printStrikethroughLine(StationSession& session, QString text, bool isCancel,
                                     bool large, bool isThermal, PosStyles style) {
  if (!isCancel) {
    co_await session.text(text, style);
    co_return;
  }
  text.remove(QLatin1Char('\r'));
  if (!isThermal) {
    // The dashes are counted on the printed form, not on the source text: if the conversion leaves
    // 12 characters, 12 dashes are laid over them.
    co_await session.overprintedText(text, QString(printedForm(text).size(), QLatin1Char('-')),
                                     style);
    co_return;
  }
  co_await printStruckImage(session, text, style.align, style.bold,
                            large ? kLargeFontSize : kSmallFontSize, style);
}

// The indent is derived from the item, so all rows of one item start in the same column. Callers
// pass the bare text and add only what goes beyond that indent.
QCoro::Task<> printRowOption(const OrderItemPrint& item, StationSession& session, QString text,
                             bool isCancel, bool isThermal) {
  const QString indent = OrderItemPrintExt::qtySpacePrint(item) + QStringLiteral("  ");
  const QString row = indent + text;
  const PosStyles style = KitchenTicketStyles::option();
  if (!isCancel) {
    co_await session.text(row, style);
    co_return;
  }
  if (!isThermal) {
    // The dashes strike the row's text, not its indent.
    co_await session.overprintedText(
        row, indent + QString(printedForm(text).size(), QLatin1Char('-')), style);
    co_return;
  }
  // The indent goes into the image along with the text, so the image itself is placed at the left
  // edge.
  co_await printStruckImage(session, row, PosAlign::left, false, kRowFontSize, style);
}

// Prints from top to bottom: the line, its size, options, note, add-ons with their options, and
// the seat. Empty parts are skipped without leaving a blank row. `line` and `format` are
// references held across suspensions, so the caller must keep both alive until the task ends, as
// printTicket does by awaiting it in place.
QCoro::Task<> printItem(const KitchenTicketLine& line, StationSession& session,
                        const KitchenLineFormat& format, bool toGo) {
  const OrderItemPrint& item = line.item;
  const bool cancel = format.isCancel;
  const bool thermal = format.isThermal;
  // The separating blank is part of the amount, so a ticket without prices gets no stray blank
  // after the name.
  const QString amount =
      format.showPrice
          ? QStringLiteral(" ") + kitchenAmountText(lineAmount(line, format), format.currency)
          : QString();
  co_await printStrikethroughLine(session,
                                  OrderItemPrintExt::qtyPrint(item) +
                                      item.productName.value_or(QString()) + amount +
                                      cancelText(cancel),
                                  cancel, true, thermal, KitchenTicketStyles::large());

  const QString size = trimmedOr(item.productSizeName);
  if (!size.isEmpty())
    co_await printRowOption(item, session, QStringLiteral("(") + size + QLatin1Char(')'), cancel,
                            thermal);

  const QString indent = OrderItemPrintExt::qtySpacePrint(item);
  for (const OptionTypePrint& type : item.optionTypes) {
    // A type without options prints nothing, not even its heading.
    if (type.options.empty()) continue;
    if (showsOptionName(type))
      co_await printStrikethroughLine(
          session, indent + QStringLiteral("  ") + type.name->trimmed() + QLatin1Char(':'), cancel,
          false, thermal, KitchenTicketStyles::option());
    for (const QString& option : type.options)
      co_await printRowOption(item, session, option.trimmed(), cancel, thermal);
  }

  // The line's note once, right after its options.
  const QString note = trimmedOr(item.note);
  if (!note.isEmpty()) co_await printRowOption(item, session, note, cancel, thermal);

  for (const LinkedProductGroupPrint& group : item.linkedProductGroups) {
    for (const LinkedProductPrint& linked : group.linkedProducts) {
      // An add-on without a name is left out together with its options.
      if (!linked.name) continue;
      co_await printStrikethroughLine(
          session,
          indent + QStringLiteral("  ") +
              linkedText(linked, linkedAmount(item, group, linked, format)),
          cancel, false, thermal, KitchenTicketStyles::body());
      for (const OptionTypePrint& type : linked.optionTypes) {
        if (type.options.empty()) continue;
        if (showsOptionName(type))
          co_await printStrikethroughLine(
              session, indent + QStringLiteral("     ") + type.name->trimmed() + QLatin1Char(':'),
              cancel, false, thermal, KitchenTicketStyles::option());
        // Three blanks here and the two that printRowOption adds make five, the same depth as the
        // heading above.
        for (const QString& option : type.options)
          co_await printRowOption(item, session, QStringLiteral("   ") + option.trimmed(), cancel,
                                  thermal);
      }
    }
  }

  const QString seat = trimmedOr(item.seat);
  // The seat is printed for dine-in orders only.
  if (!toGo && !seat.isEmpty())
    co_await printRowOption(item, session, t().common().seat() + QStringLiteral(" #") + seat,
                            cancel, thermal);
}

// A shorter block than printItem: the line, its note and the named add-ons, with no separate rows
// for size, options or seat.
QCoro::Task<> printItemOtherStation(const KitchenTicketLine& line, StationSession& session,
                                    const KitchenLineFormat& format) {
  const OrderItemPrint& item = line.item;
  const bool cancel = format.isCancel;
  const bool thermal = format.isThermal;
  const QString amount =
      format.showPrice ? kitchenAmountText(lineAmount(line, format), format.currency) : QString();
  co_await printStrikethroughLine(
      session,
      OrderItemPrintExt::valuePrint(item) + QStringLiteral("  ") + amount + cancelText(cancel),
      cancel, false, thermal, KitchenTicketStyles::otherStation());

  // The note stands in parentheses here, while printItem prints it bare.
  const QString note = trimmedOr(item.note);
  if (!note.isEmpty())
    co_await printRowOption(item, session, QStringLiteral("(") + note + QLatin1Char(')'), cancel,
                            thermal);

  for (const LinkedProductGroupPrint& group : item.linkedProductGroups)
    for (const LinkedProductPrint& linked : group.linkedProducts) {
      if (!linked.name) continue;
      co_await printStrikethroughLine(session,
                                      linkedText(linked, linkedAmount(item, group, linked, format)),
                                      cancel, false, thermal, KitchenTicketStyles::otherStation());
    }
}

// What every ticket of one call shares.
struct PrinterKitchenUtil::Ticket {
  // Points at the options held in printKitchenReceipt's own coroutine frame, so a Ticket must not
  // outlive that call.
  const KitchenReceiptOptions* options = nullptr;
  KitchenLineFormat format;
  QString serverName;
  QString dateText;
  // Shared by the whole call: when items are cut one by one, each ticket repeats this list while
  // allowPrintOrderStation is on.
  std::vector<KitchenTicketLine> otherStationLines;
};

PrinterKitchenUtil::PrinterKitchenUtil(QString signedInUserName, bool shopPricesIncludeTax)
    : signedInUserName_(std::move(signedInUserName)), shopPricesIncludeTax_(shopPricesIncludeTax) {}

// The options are taken by value, so the coroutine owns them while it is suspended and Ticket can
// safely point at them.
QCoro::Task<> PrinterKitchenUtil::printKitchenReceipt(StationSession& session,
                                                      KitchenReceiptOptions options) const {
  const bool thermal = options.deviceType == POSDeviceType::thermal;
  DateFormatOptions dateFormat;
  dateFormat.currency = options.currency;
  dateFormat.isShowHhMM = true;
  const OrderPrint& order = options.order;
  // The latest known time wins: an order created at 12:00 and updated at 12:30 prints 12:30, and
  // one with neither time prints the current time.
  const DateTime when = order.updatedAt   ? *order.updatedAt
                        : order.createdAt ? *order.createdAt
                                          : DateTimeUtils::now();

  Ticket ticket;
  ticket.options = &options;
  ticket.format.currency = options.currency;
  ticket.format.showPrice = options.showPrice;
  ticket.format.isCancel = options.isCancel;
  ticket.format.isThermal = thermal;
  ticket.format.shopPricesIncludeTax = shopPricesIncludeTax_;
  // Only a missing name falls back to the signed-in user; a name given as an empty string is
  // printed as empty.
  ticket.serverName = options.employeeName.value_or(signedInUserName_);
  ticket.dateText = DateTimeUtils::getDate(when, dateFormat);

  // The totals are keyed by position, so they must be attached before planning spreads the lines
  // over tickets. An index past the end is ignored: with 3 lines, key 3 has no effect.
  std::vector<KitchenTicketLine> lines = kitchenTicketLines(order.orderItems);
  for (const auto& [index, total] : options.displayTotals)
    if (index < lines.size()) lines[index].displayTotal = total;

  // Serves only to carry the planning choices to planKitchenTicket; fields not set here keep their
  // defaults.
  PosPrinterSetting station;
  station.applyAllCategories = options.applyAllCategories;
  station.categoryIds = options.categoryIds;
  station.productIds = options.productIds;
  station.separateItems = options.separateItems;
  station.cutPerItem = options.cutPerItem;
  station.splitComboItem = options.splitComboItem;
  station.allowPrintOrderStation = options.allowPrintOrderStation;
  KitchenTicketPlan plan = planKitchenTicket(lines, station, shopPricesIncludeTax_);
  ticket.otherStationLines = std::move(plan.otherStationLines);
  const bool perItem = options.cutPerItem || options.splitComboItem;
  // Cutting per item with none of the station's lines prints nothing, not even set-up bytes.
  if (perItem && plan.tickets.empty()) co_return;

  printer_bridge::PrinterManager& printer = session.printer();
  // Device types other than thermal all take the second branch, with a set line length, colour and
  // font mode.
  if (thermal) {
    printer.setGlobalThermalPrinterSetting();
  } else {
    printer.setMaxCharsPerLine();
    printer.setSupportColor(true);
    printer.setFontMode(true);
  }
  printer.setEnableBigFont(options.isBigText);
  // The first awaited session call, so the settings above must already stand on the manager.
  co_await session.setStyles();

  if (perItem) {
    // Each ticket is awaited to its end, including its cut, before the next one starts, so their
    // rows cannot mix.
    for (std::vector<KitchenTicketLine>& own : plan.tickets)
      co_await printSingleItemTicket(session, ticket, std::move(own));
    co_return;
  }
  // Without cutting per item only the first planned ticket is used. If the station has no lines,
  // an empty list still prints the head, the other stations' lines and the footer.
  const std::vector<KitchenTicketLine> own =
      plan.tickets.empty() ? std::vector<KitchenTicketLine>() : std::move(plan.tickets.front());
  co_await printTicket(session, ticket, own);
}

// Sets the styles again because the ticket before it ended with centred alignment. `own` is held
// by value, so it lives in this frame while printTicket refers to it.
QCoro::Task<> PrinterKitchenUtil::printSingleItemTicket(StationSession& session,
                                                        const Ticket& ticket,
                                                        std::vector<KitchenTicketLine> own) const {
  co_await session.setStyles();
  co_await printTicket(session, ticket, own);
}

// Raw alignment commands sit between the blocks: left for the details, right for other stations,
// left again for the note and centre for the numbers. A block added between them inherits the last
// one sent unless it sends its own.
QCoro::Task<> PrinterKitchenUtil::printTicket(StationSession& session, const Ticket& ticket,
                                              const std::vector<KitchenTicketLine>& own) const {
  const KitchenReceiptOptions& options = *ticket.options;
  const OrderPrint& order = options.order;
  const auto& texts = t().common();
  // An order that does not say counts as dine-in, which decides the heading and whether table and
  // seat or the customer are shown.
  const bool toGo = order.toGo.value_or(false);

  // A name made only of blanks prints no head line.
  const QString stationName = options.printerName.trimmed();
  if (!stationName.isEmpty())
    co_await session.text(QStringLiteral(">> ") + options.printerName + QStringLiteral(" <<"),
                          KitchenTicketStyles::centred());
  co_await session.text(toGo ? texts.toGo() : texts.dineIn(), KitchenTicketStyles::dining());
  co_await dashLine(session);
  co_await session.rawBytes(alignBytes(0));
  // Texts with arguments are made before the awaited call (see the coroutine notes).
  const QString server = texts.printerServer({.value = ticket.serverName});
  co_await session.text(server, KitchenTicketStyles::body());
  const QString posStation = texts.printerStation({.value = options.deviceName});
  co_await session.textAsRow(posStation, ticket.dateText, QStringLiteral(" "),
                             KitchenTicketStyles::body());
  // Printed whenever the order has a delivery time, for dine-in as well as to-go.
  if (order.deliveryTime) {
    DateFormatOptions dateFormat;
    dateFormat.currency = options.currency;
    dateFormat.isShowHhMM = true;
    const QString pickUp =
        texts.pickUpTime({.time = DateTimeUtils::getDate(*order.deliveryTime, dateFormat)});
    co_await session.text(pickUp, KitchenTicketStyles::largeRed());
  }
  const QString table = trimmedOr(order.tableName);
  if (!toGo && !table.isEmpty()) {
    QString line = texts.printerTable({.table = table});
    const std::int64_t pax = order.pax.value_or(0);
    // A missing guest count was read as 0, so it adds nothing, just like a stored 0.
    if (options.printPaxCount && pax >= 1)
      line += QStringLiteral(" (") + texts.printerGuest({.value = pax}) + QLatin1Char(')');
    co_await session.text(line, KitchenTicketStyles::large());
  }
  const QString customer = OrderPrintExt::customerInfo(order);
  if (toGo && !customer.isEmpty())
    co_await session.text(texts.customer() + QStringLiteral(": ") + customer,
                          KitchenTicketStyles::large());
  co_await dashLine(session);

  for (const KitchenTicketLine& line : own) co_await printItem(line, session, ticket.format, toGo);

  if (options.allowPrintOrderStation && !ticket.otherStationLines.empty()) {
    co_await session.rawBytes(alignBytes(2));
    co_await dashLine(session);
    const QString heading = texts.printerOtherStation();
    co_await session.text(heading, KitchenTicketStyles::otherStation());
    // The underline is counted after ticketText, so it is as long as the heading in its printed
    // characters.
    co_await session.text(QString(ticketText(heading).size(), QLatin1Char('-')),
                          KitchenTicketStyles::otherStation());
    for (const KitchenTicketLine& line : ticket.otherStationLines)
      co_await printItemOtherStation(line, session, ticket.format);
  }

  if (!trimmedOr(order.note).isEmpty()) {
    // Goes back to the left, since the other-station block may have left the alignment at right.
    co_await session.rawBytes(alignBytes(0));
    co_await dashLine(session);
    co_await session.text(*order.note, KitchenTicketStyles::largeRed());
  }

  co_await dashLine(session);
  co_await session.rawBytes(alignBytes(1));
  if (order.ticketNumber) {
    const QString ticketNo = texts.printerTicket({.value = *order.ticketNumber});
    co_await session.text(ticketNo, KitchenTicketStyles::largeCentred());
  }
  // Unlike the ticket number, this row is always printed; without an order number its value is
  // empty.
  const QString orderNo = texts.printerOrderNo(
      {.value = order.incrementId ? QString::number(*order.incrementId) : QString()});
  co_await session.text(orderNo, KitchenTicketStyles::largeCentred());
  co_await dashLine(session);

  if (options.beepAlert) co_await session.beep();
  // Feeds the last rows past the cutter first, so that the cut does not go through them.
  co_await session.feed(5);
  co_await session.cut();
}

}  // namespace zelmora
