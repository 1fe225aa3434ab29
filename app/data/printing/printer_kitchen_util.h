#pragma once

// The kitchen ticket written as ESC/POS commands through an open station session: the normal
// output of dot-matrix kitchen stations and the fallback of thermal ones when the kitchen
// receipt image cannot be made. Cancelled lines are struck through: by a small image of the text
// with a line across on thermal heads, by dashes printed over the text on dot-matrix heads.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/printing/kitchen_print_targets.h"
#include "printer_bridge/src/esc_pos/pos_styles.h"

namespace zelmora {

class StationSession;

// One ticket call: the station settings it reads, the order, and the call's own inputs.
struct KitchenReceiptOptions {
  bool applyAllCategories = true;
  bool beepAlert = false;
  std::vector<QString> categoryIds;
  bool cutPerItem = false;
  QString printerName;     // the station's name, the ticket's head line
  bool isBigText = false;  // the station's font weight is medium
  OrderPrint order;
  QString deviceName;  // this POS station, after "Station:"
  bool allowPrintOrderStation = true;
  bool printPaxCount = false;
  std::vector<QString> productIds;
  bool separateItems = false;
  bool showPrice = false;
  bool splitComboItem = false;
  POSDeviceType deviceType = POSDeviceType::thermal;

  std::optional<Currency> currency;  // none: the shop's
  // The amount printed beside a line, by the line's index in order.orderItems: equal lines
  // stay distinct.
  std::map<std::size_t, double> displayTotals;
  std::optional<QString> employeeName;
  bool isCancel = false;  // every line prints as cancelled
};

// The eight text styles of a kitchen ticket. Red prints only where colour is on (dot-matrix);
// double sizes only while big fonts are allowed.
struct KitchenTicketStyles {
  static printer_bridge::PosStyles centred();
  static printer_bridge::PosStyles dining();
  static printer_bridge::PosStyles body();
  static printer_bridge::PosStyles large();
  static printer_bridge::PosStyles largeRed();
  static printer_bridge::PosStyles largeCentred();
  static printer_bridge::PosStyles option();
  static printer_bridge::PosStyles otherStation();
};

// Pieces every direct kitchen-style ticket is made of.
namespace kitchen_ticket {
// ESC a n: the alignment of the following lines (0 left, 1 centre, 2 right).
QByteArray alignBytes(int n);
// A full-width row of dashes.
QCoro::Task<> dashLine(StationSession& session);
QString trimmedOr(const std::optional<QString>& text);
// A direct ticket's set-up: dot-matrix heads take 40 columns and red; the rest print black in
// their own width.
QCoro::Task<> setUpDirectTicket(StationSession& session, POSDeviceType deviceType, bool isBigFont);
}  // namespace kitchen_ticket

// A struck-through text could not be drawn.
class TextImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text without diacritics, laid out as one paragraph (platform font, `fontSize` pixels,
// bold or regular, at most `maxWidth` dots wide) on white, with a black line of width 2 across
// half its height. Throws TextImageError for a text too small to draw.
QImage textToImage(const QString& text, printer_bridge::PosAlign align, bool bold, int fontSize,
                   int maxWidth);

// How the lines of one ticket print.
struct KitchenLineFormat {
  std::optional<Currency> currency;
  bool showPrice = false;
  bool isCancel = false;
  bool isThermal = true;
  bool shopPricesIncludeTax = false;
};

// The amount as printed: hundredths divided by 100, no sign for the dong, "$" for the dollar.
QString kitchenAmountText(double cents, std::optional<Currency> currency);

// One text line; when cancelled struck through (image or overprinted dashes), with "-- text --"
// when the image cannot be made or printed.
QCoro::Task<> printStrikethroughLine(StationSession& session, QString text, bool isCancel,
                                     bool large, bool isThermal, printer_bridge::PosStyles style);
// One indented red row under a line: its size, an option, a note or the seat.
QCoro::Task<> printRowOption(const OrderItemPrint& item, StationSession& session, QString text,
                             bool isCancel, bool isThermal);
// The block of one of the station's own lines.
QCoro::Task<> printItem(const KitchenTicketLine& line, StationSession& session,
                        const KitchenLineFormat& format, bool toGo);
// The block of one line made at another station.
QCoro::Task<> printItemOtherStation(const KitchenTicketLine& line, StationSession& session,
                                    const KitchenLineFormat& format);

class PrinterKitchenUtil {
 public:
  // `signedInUserName`: the server printed when the call names none.
  PrinterKitchenUtil(QString signedInUserName, bool shopPricesIncludeTax);

  // One copy of the ticket, or of each ticket when the station cuts per item. A failed send
  // ends the call with its error; what went out stays printed.
  QCoro::Task<> printKitchenReceipt(StationSession& session, KitchenReceiptOptions options) const;

 private:
  struct Ticket;
  QCoro::Task<> printSingleItemTicket(StationSession& session, const Ticket& ticket,
                                      std::vector<KitchenTicketLine> own) const;
  QCoro::Task<> printTicket(StationSession& session, const Ticket& ticket,
                            const std::vector<KitchenTicketLine>& own) const;

  QString signedInUserName_;
  bool shopPricesIncludeTax_;
};

}  // namespace zelmora
