/*
 * Sends a finished receipt to an open station session, either as an image rendered from HTML or as
 * raw bytes. Both public print methods go through printContent first and stop at its false, before
 * any beep, label or cut is sent. Neither closes the session.
 */
#include "app/data/printing/printer_customer_util.h"

#include <stdexcept>
#include <string>

#include "app/data/printing/html_receipt_renderer.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/station_session.h"
#include "app/i18n/locale_settings.h"

namespace zelmora {
namespace {

// Holds no state and forwards to the static functions of HtmlReceiptRenderer, so that print code
// can depend on the interface and be handed another renderer.
class FacadeRenderer : public ReceiptImageRenderer {
 public:
  QCoro::Task<std::optional<QImage>> renderHtmlToImage(QString html,
                                                       printer_bridge::PaperSize paperSize,
                                                       int widthPx) override {
    return HtmlReceiptRenderer::renderHtmlToImage(std::move(html), paperSize, widthPx);
  }
  bool isAvailable() const override { return HtmlReceiptRenderer::isAvailable(); }
};

}  // namespace

// Returns the exception instead of throwing it. Availability is checked first; with an available
// renderer and `what` set to "receipt" the text is "receipt image could not be drawn".
std::exception_ptr receiptImageFailure(const ReceiptImageRenderer& renderer, const char* what) {
  if (!renderer.isAvailable()) return std::make_exception_ptr(ReceiptRendererUnavailable());
  return std::make_exception_ptr(
      std::runtime_error(std::string(what) + " image could not be drawn"));
}

ReceiptImageRenderer& htmlReceiptImageRenderer() {
  // Built on the first call and kept until the process ends, so the reference can serve as a
  // default argument.
  static FacadeRenderer renderer;
  return renderer;
}

QCoro::Task<bool> PrinterCustomerUtil::printContent(StationSession& session,
                                                    std::optional<QString> html, QByteArray size58,
                                                    QByteArray size80,
                                                    ReceiptImageRenderer& renderer) {
  session.printer().setGlobalThermalPrinterSetting();
  co_await session.setStyles();
  const printer_bridge::PaperSize paper = session.printer().paperSize();
  // Empty HTML counts as none and takes the raw bytes path.
  if (html && !html->isEmpty()) {
    // The station's raster width: by paper, narrower on 180-dpi heads.
    const int width = session.printWidth().dots;
    std::optional<QImage> image = co_await renderer.renderHtmlToImage(*html, paper, width);
    // Only the settings and styles have been applied by now, no receipt content, so a fallback
    // print would not repeat anything.
    if (!image || image->isNull()) co_return false;
    co_await session.image(std::move(*image), printer_bridge::PosAlign::center);
    co_return true;
  }
  // Paper other than mm58 gets the size80 bytes.
  co_await session.rawBytes(paper == printer_bridge::PaperSize::mm58 ? size58 : size80);
  co_return true;
}

QCoro::Task<bool> PrinterCustomerUtil::printCustomerByImg(StationSession& session, bool beepAlert,
                                                          std::optional<QString> html,
                                                          QByteArray size58, QByteArray size80,
                                                          ReceiptImageRenderer& renderer) {
  if (!co_await printContent(session, std::move(html), std::move(size58), std::move(size80),
                             renderer))
    co_return false;
  if (beepAlert) co_await session.beep();
  co_await session.cut();
  co_return true;
}

QCoro::Task<bool> PrinterCustomerUtil::printTransactionByImg(StationSession& session,
                                                             std::optional<QString> html,
                                                             QByteArray size58, QByteArray size80,
                                                             bool isMerchant,
                                                             ReceiptImageRenderer& renderer) {
  if (!co_await printContent(session, std::move(html), std::move(size58), std::move(size80),
                             renderer))
    co_return false;
  // The receipt content may have changed the printer's styles, so they are set afresh for the copy
  // label, which has to come before the cut to stay on the same slip.
  co_await session.reset();
  co_await session.setStyles();
  const auto& texts = t().common();
  co_await session.text(isMerchant ? texts.printerMerchantCopy() : texts.printerCustomerCopy(),
                        printer_bridge::PosStyles::centered());
  co_await session.cut();
  co_return true;
}

}  // namespace zelmora
