#pragma once

// The small tickets a station composes itself on an open session: the withdrawal voucher, the
// payment QR bill with its QR code or image, and the test pages. Write errors raise, as the
// session's; a QR code or image that cannot be made is logged and the ticket goes on without it.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

#include "app/common/json/date_time.h"
#include "app/common/wrappers/plain_fetch.h"
#include "app/data/models/pos_printer_device.h"

class QImage;

namespace zelmora {

class StationSession;

// How printImage downloads an image address: only http and https, bounded in time and size.
struct PrinterImageFetch {
  PlainFetchOptions options = defaults();

  static PlainFetchOptions defaults() {
    PlainFetchOptions o;
    o.timeout = std::chrono::milliseconds(10'000);
    o.maxBytes = 5 * 1024 * 1024;
    return o;
  }
};

class PrinterWithdrawalUtil {
 public:
  // `amount` in cents; `time` is printed "MM/dd/yyyy, HH:mm:ss" whatever the currency.
  static QCoro::Task<> printWithdrawalReceipt(StationSession& session, bool isBigFont,
                                              QString reason, DateTime time,
                                              POSDeviceType deviceType, QString staffName,
                                              double amount);
};

class PrinterUtils {
 public:
  static constexpr int kQrSide = 240;
  static constexpr int kImageWidth = 320;

  // The text's QR code (level L) drawn `kQrSide` pixels square; none for an empty text or one
  // too long for a code.
  static std::optional<QImage> qrImage(const QString& text);
  static QCoro::Task<> printQRCode(StationSession& session, QString text);
  // A base64 image data URI, else an address (through getImageUrl) downloaded with `fetch`,
  // printed centred at `kImageWidth` dots wide.
  static QCoro::Task<> printImage(StationSession& session, QString source,
                                  PrinterImageFetch fetch = {});
};

class PrinterQRCodeUtil {
 public:
  // Nothing at all when both are absent; the image wins over the text.
  static QCoro::Task<> printQRCodeBill(StationSession& session, std::optional<QString> image,
                                       std::optional<QString> text, PrinterImageFetch fetch = {});
};

// The name a test page prints: the model, else the station's name, else "...".
QString testPageName(const POSPrinterDevice& station);

class PrinterTestUtil {
 public:
  static QCoro::Task<> printTest(StationSession& session, POSPrinterDevice station);
};

class PrinterTestLabelUtil {
 public:
  // One TSC buffer in one write; no cut.
  static QByteArray testLabel(const POSPrinterDevice& station, DPI dpi, std::int64_t paperHeight,
                              std::int64_t paperWidth);
  static QCoro::Task<> printTest(StationSession& session, POSPrinterDevice station, DPI dpi,
                                 std::int64_t paperHeight, std::int64_t paperWidth);
};

}  // namespace zelmora
