/*
 * Opens one station connection for a list of stock stickers, draws each sticker over it and ends
 * with a single disconnect. Drawing errors are handled per sticker inside the loop, while other
 * exceptions, from opening to disconnecting, end the job in the outer catch. Both kinds come out
 * as the same false, so the reason is found only in the log.
 */
#include "app/data/printing/pos_printer_ingredient_label_ext.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/printer_ingredient_util.h"
#include "app/data/printing/station_session.h"

namespace zelmora {

namespace {
constexpr int kLabelDisconnectDelayMs = 1500;
}  // namespace

POSPrinterIngredientLabelExt::POSPrinterIngredientLabelExt(StationPrinterDeps deps)
    : deps_(std::move(deps)) {}

void POSPrinterIngredientLabelExt::log(LogLevel level, const QString& message) const {
  if (deps_.log) {
    deps_.log(level, message);
  } else {
    logger().log(level, message);
  }
}

QCoro::Task<bool> POSPrinterIngredientLabelExt::printIngredientLabel(
    POSPrinterDevice station, std::vector<IngredientLabelData> labels,
    IngredientLabelPrintMode mode, PrintCancellation cancel) const {
  // An empty list answers false before a connection is opened.
  if (labels.empty()) co_return false;
  const QString stationName = station.name.value_or(QString());
  StationPrinter printer(station, deps_);
  std::unique_ptr<StationSession> session;
  // C++ allows no co_await inside a catch handler, so the error is kept here and the session is
  // closed after the try block.
  std::exception_ptr failure;
  bool allDrawn = true;
  try {
    session = co_await printer.open(cancel);
    const StickerTarget target = StickerTarget::of(station, *session);
    bool printedAny = false;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const IngredientLabelData& label = labels[i];
      const QString sku = label.sku.trimmed();
      const bool last = i + 1 == labels.size();
      // Set false by the catch below; the late cut needs co_await and so has to wait until after
      // the handler.
      bool drawn = true;
      try {
        if (mode == IngredientLabelPrintMode::barcode) {
          // The result only decides on the warning; printBarcodeLabel runs either way.
          if (!PrinterIngredientUtil::encodeCode128B(sku))
            log(LogLevel::warning,
                QStringLiteral("[IngredientLabel] SKU \"%1\" has characters a Code 128 barcode "
                               "cannot hold; printed as text only")
                    .arg(sku));
          co_await PrinterIngredientUtil::printBarcodeLabel(*session, target, last, label.name,
                                                            sku);
        } else {
          co_await PrinterIngredientUtil::printQRLabel(*session, target, last, label.measure,
                                                       label.name, sku, sku);
        }
      } catch (const StickerDrawError& e) {
        drawn = false;
        log(LogLevel::warning, QStringLiteral("[IngredientLabel] sticker \"%1\" left out: %2")
                                   .arg(sku, QString::fromUtf8(e.what())));
      }
      if (drawn) {
        printedAny = true;
        continue;
      }
      // With three labels and the third undrawable, the first two went out with `last` false, so
      // the cut is made here. If none went out, printedAny is still false and no cut is sent.
      allDrawn = false;
      // The cut belongs after the last sticker that went out.
      if (last && printedAny) co_await PrinterIngredientUtil::cut(*session, target);
    }
    // A label printer is given the same time as label tickets to take the job before the close.
    co_await session->disconnect(target.label ? std::optional<int>(kLabelDisconnectDelayMs)
                                              : std::nullopt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    log(LogLevel::error, QStringLiteral("[IngredientLabel] failed on \"%1\": ").arg(stationName) +
                             printErrorText(failure));
    if (session) co_await session->close();
    co_return false;
  }
  co_return allDrawn;
}

}  // namespace zelmora
