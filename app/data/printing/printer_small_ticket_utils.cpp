/*
 * Composes a station's small tickets line by line on an already open session and ends each paper
 * ticket with a cut. The coroutines await their writes in printing order, so a write that throws
 * stops the later lines and the cut. Pictures take a softer path: a source that cannot be fetched,
 * decoded or encoded is logged and skipped, and the rest goes on. The test label instead collects
 * its commands in one TSC buffer before anything is sent.
 */
#include "app/data/printing/printer_small_ticket_utils.h"

#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <exception>
#include <utility>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/image_utils.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/qr_code.h"
#include "app/common/utils/string_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/printer_kitchen_util.h"
#include "app/data/printing/station_session.h"
#include "printer_bridge/src/commands/tsc/tsc_data_formatter.h"
#include "printer_bridge/src/commands/tsc/tsc_utils.h"

namespace zelmora {

using printer_bridge::PosAlign;
using printer_bridge::PosStyles;

namespace {

bool english() {
  return UtilsContext::current().isEnglish();
}

QString pick(const char16_t* en, const char16_t* vi) {
  return QString::fromUtf16(english() ? en : vi);
}

PosStyles styled(PosAlign align, bool bold = false, int size = 1) {
  PosStyles s = PosStyles::defaults();
  s.align = align;
  s.bold = bold;
  s.width = size;
  s.height = size;
  return s;
}

// One dash per column of the session's print width, so 48 columns give 48 dashes and the line
// fills a row without wrapping.
QString rule(const StationSession& session) {
  return QString(session.printWidth().columns, QLatin1Char('-'));
}

void logDropped(const QString& what, const std::exception_ptr& error) {
  logger().log(LogLevel::error, what + QStringLiteral(": ") + printErrorText(error));
}

// Another scheme, a status outside 200 to 299 and an exception from the fetch all end as an empty
// result. The parameters are taken by value because the coroutine frame must own them while the
// download is awaited.
QCoro::Task<std::optional<QByteArray>> download(QString url, PrinterImageFetch fetch) {
  const QString scheme = QUrl(url).scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    logger().log(LogLevel::warning,
                 QStringLiteral("[printImage] not a web address; the image is left out"));
    co_return std::nullopt;
  }
  std::exception_ptr failure;
  try {
    const PlainResponse response = co_await plainGet(url, fetch.options);
    if (response.status >= 200 && response.status < 300) co_return response.body;
    logger().log(LogLevel::error,
                 QStringLiteral("[printImage] download answered %1").arg(response.status));
    co_return std::nullopt;
  } catch (...) {
    failure = std::current_exception();
  }
  logDropped(QStringLiteral("[printImage] download failed"), failure);
  co_return std::nullopt;
}

QString dateTimeText(const DateTime& time) {
  DateFormatOptions options;
  options.isShowHhMM = true;
  return DateTimeUtils::getDate(time, options);
}

}  // namespace

QCoro::Task<> PrinterWithdrawalUtil::printWithdrawalReceipt(StationSession& session, bool isBigFont,
                                                            QString reason, DateTime time,
                                                            POSDeviceType deviceType,
                                                            QString staffName, double amount) {
  co_await kitchen_ticket::setUpDirectTicket(session, deviceType, isBigFont);

  CurrencyFormat money;
  money.isPrint = true;
  const QString amountText = formatCurrency(amount, money).trimmed();
  DateFormatOptions when;
  when.format = QStringLiteral("MM/dd/yyyy, HH:mm:ss");

  co_await session.text(pick(u"PAYMENT VOUCHER", u"PHIẾU CHI"), styled(PosAlign::center, true, 2));
  co_await session.text(rule(session));
  // ESC a 0, the ESC/POS command for left alignment. The length is given because the last byte is
  // zero and would otherwise be taken as the end of the string.
  co_await session.rawBytes(QByteArray("\x1b\x61\x00", 3));
  co_await session.text(pick(u"Amount: ", u"Số tiền: ") + amountText,
                        styled(PosAlign::left, true, 2));
  co_await session.text(pick(u"Reason: ", u"Lý do: ") + reason);
  co_await session.text(pick(u"Staff: ", u"Người thực hiện: ") + staffName);
  co_await session.text(pick(u"Time: ", u"Thời gian: ") + DateTimeUtils::getDate(time, when));
  co_await session.text(rule(session));
  co_await session.feed(1);
  co_await session.textAsRow(
      QStringLiteral("  ") + pick(u"Creator Signature", u"Người lập phiếu"),
      pick(u"Recipient Signature", u"Người nhận tiền") + QStringLiteral("  "), QStringLiteral(" "),
      styled(PosAlign::center, true));
  co_await session.feed(2);
  co_await session.feed(5);
  co_await session.cut();
}

// Gives each module a whole number of pixels, so all come out the same size. A 25-module code gets
// 240 / 29 = 8 pixels each and is 200 wide, with an offset of 20; a 21-module code gets 240 / 25 =
// 9, is 189 wide and starts at 25.
std::optional<QImage> PrinterUtils::qrImage(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  // The limit is on UTF-8 bytes, not on characters, so accented text fills a code sooner.
  const std::optional<QrMatrix> matrix = encodeQr(text.toUtf8(), QrErrorLevel::low);
  if (!matrix) return std::nullopt;
  // Two quiet modules on each side, so a scanner finds the code on the paper.
  const int module = kQrSide / (matrix->size + 4);
  // A code of more than 236 modules would get no whole pixel; the largest standard one, 177
  // modules, still gets 1.
  if (module < 1) return std::nullopt;
  const int offset = (kQrSide - module * matrix->size) / 2;
  QImage image(kQrSide, kQrSide, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (int r = 0; r < matrix->size; ++r)
    for (int c = 0; c < matrix->size; ++c)
      if (matrix->isDark(r, c))
        painter.fillRect(offset + module * c, offset + module * r, module, module, Qt::black);
  return image;
}

QCoro::Task<> PrinterUtils::printQRCode(StationSession& session, QString text) {
  if (text.isEmpty()) co_return;
  std::optional<QImage> image = qrImage(text);
  if (!image) {
    logger().log(LogLevel::error, QStringLiteral("[printQRCode] the text does not fit a QR code"));
    co_return;
  }
  co_await session.image(std::move(*image), PosAlign::center);
}

// Tries the source as embedded base64 first, so a data URI causes no request. A picture that
// cannot be had ends the coroutine normally and lets the caller's ticket continue. The height
// follows the width in proportion: 640 by 200 is printed as 320 by 100, and a narrower picture is
// enlarged.
QCoro::Task<> PrinterUtils::printImage(StationSession& session, QString source,
                                       PrinterImageFetch fetch) {
  if (source.trimmed().isEmpty()) co_return;
  std::optional<QByteArray> bytes = base64ImageBytes(source);
  if (!bytes) bytes = co_await download(getImageUrl(source), std::move(fetch));
  if (!bytes) co_return;
  QImage image;
  // No format is named, so Qt recognises it from the data itself; an error page sent with status
  // 200 fails here.
  if (!image.loadFromData(*bytes) || image.isNull()) {
    logger().log(LogLevel::error, QStringLiteral("[printImage] the image could not be decoded"));
    co_return;
  }
  // A refused write still fails the ticket: the printer took less than the job.
  co_await session.image(image.scaledToWidth(kImageWidth, Qt::SmoothTransformation),
                         PosAlign::center);
}

// The caption, feeds and cut are sent whether or not the picture can be made. An image that fails
// is not replaced by the text's code, because the choice is made on presence alone.
QCoro::Task<> PrinterQRCodeUtil::printQRCodeBill(StationSession& session,
                                                 std::optional<QString> image,
                                                 std::optional<QString> text,
                                                 PrinterImageFetch fetch) {
  if (!image && !text) co_return;
  session.printer().setGlobalThermalPrinterSetting();
  co_await session.setStyles();
  co_await session.text(
      pick(u"Please scan the QR Code to pay!", u"Vui lòng quét mã QR để thanh toán!"),
      styled(PosAlign::center));
  co_await session.feed(2);
  if (image) {
    co_await PrinterUtils::printImage(session, *image, std::move(fetch));
  } else {
    co_await PrinterUtils::printQRCode(session, text.value_or(QString()));
  }
  co_await session.feed(2);
  co_await session.cut();
}

// An empty string counts as absent, so an empty model name with the name "Bar" gives "Bar".
QString testPageName(const POSPrinterDevice& station) {
  if (!station.modelName.value_or(QString()).isEmpty()) return *station.modelName;
  if (!station.name.value_or(QString()).isEmpty()) return *station.name;
  return QStringLiteral("...");
}

namespace {

std::optional<QString> testPageIp(const POSPrinterDevice& station) {
  if (station.type != ConnectionType::tcp || station.ip.value_or(QString()).isEmpty())
    return std::nullopt;
  return QStringLiteral("IP: ") + *station.ip;
}

QString testPageTitle(const POSPrinterDevice& station) {
  return pick(u"Test Print for ", u"In thử cho ") + testPageName(station);
}

}  // namespace

QCoro::Task<> PrinterTestUtil::printTest(StationSession& session, POSPrinterDevice station) {
  co_await session.text(testPageTitle(station));
  if (const auto ip = testPageIp(station)) co_await session.text(*ip);
  co_await session.text(dateTimeText(DateTimeUtils::now()));
  co_await session.feed(2);
  co_await session.cut();
}

// Positions are in dots and d is the dots in a millimetre, so the texts start 2 mm from the left
// and 2, 6 and 10 mm from the top. With d at 8 that is x = 16 and y = 16, 48 and 80. The date
// keeps its row when there is no IP line.
QByteArray PrinterTestLabelUtil::testLabel(const POSPrinterDevice& station, DPI dpi,
                                           std::int64_t paperHeight, std::int64_t paperWidth) {
  const int d = printer_bridge::TscUtils::dpiToDotMm(dpiValue(dpi));
  // The texts go through the label formatter, which strips accents and quotes them.
  printer_bridge::TscDataFormatter tsc;
  tsc.initialPrinter();
  tsc.sizeByMn(static_cast<double>(paperWidth), static_cast<double>(paperHeight));
  tsc.direction();
  tsc.gapByMn();
  // CLS empties the image buffer; it comes after the size is set and before the first text, which
  // it would otherwise erase.
  tsc.cls();
  tsc.text(testPageTitle(station), 2 * d, 2 * d);
  if (const auto ip = testPageIp(station)) tsc.text(*ip, 2 * d, 6 * d);
  tsc.text(dateTimeText(DateTimeUtils::now()), 2 * d, 10 * d);
  tsc.print();
  return tsc.build();
}

QCoro::Task<> PrinterTestLabelUtil::printTest(StationSession& session, POSPrinterDevice station,
                                              DPI dpi, std::int64_t paperHeight,
                                              std::int64_t paperWidth) {
  co_await session.send(testLabel(station, dpi, paperHeight, paperWidth));
}

}  // namespace zelmora
