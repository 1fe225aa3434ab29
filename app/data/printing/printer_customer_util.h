#pragma once

// Prints one finished receipt on a station that is already open: its HTML as a raster image at
// the station's print width when there is HTML, else the ready ESC/POS bytes for its paper.
// Nothing reports printed without the image: a receipt whose HTML cannot be drawn gets only
// the style commands and the answer false, and the caller falls back or fails the print.

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <exception>
#include <optional>

#include "printer_bridge/printer_manager/printer_manager.h"

namespace zelmora {

class StationSession;

// Draws receipt HTML to an image; the application's is the HTML receipt renderer.
class ReceiptImageRenderer {
 public:
  virtual ~ReceiptImageRenderer() = default;
  virtual QCoro::Task<std::optional<QImage>> renderHtmlToImage(QString html,
                                                               printer_bridge::PaperSize paperSize,
                                                               int widthPx) = 0;
  // False when no image can be drawn at all, whatever the HTML.
  virtual bool isAvailable() const { return true; }
};

// The HTML receipt renderer of the process, behind its queue.
ReceiptImageRenderer& htmlReceiptImageRenderer();

// Why a receipt image was not drawn: the renderer unavailable, else `what` could not be drawn.
std::exception_ptr receiptImageFailure(const ReceiptImageRenderer& renderer, const char* what);

class PrinterCustomerUtil {
 public:
  // False only when HTML was given and no image came of it. Write errors raise, as the session's.
  // A caller failing on false raises `receiptImageFailure(renderer)`.
  static QCoro::Task<bool> printCustomerByImg(
      StationSession& session, bool beepAlert, std::optional<QString> html, QByteArray size58,
      QByteArray size80, ReceiptImageRenderer& renderer = htmlReceiptImageRenderer());
  // A card-transaction receipt with its copy label; never beeps.
  static QCoro::Task<bool> printTransactionByImg(
      StationSession& session, std::optional<QString> html, QByteArray size58, QByteArray size80,
      bool isMerchant = true, ReceiptImageRenderer& renderer = htmlReceiptImageRenderer());

 private:
  static QCoro::Task<bool> printContent(StationSession& session, std::optional<QString> html,
                                        QByteArray size58, QByteArray size80,
                                        ReceiptImageRenderer& renderer);
};

}  // namespace zelmora
