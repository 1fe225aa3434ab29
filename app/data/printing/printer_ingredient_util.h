#pragma once

// Stock-material stickers drawn on the device: a Code 128 barcode of the SKU under the name, or a
// QR code of the SKU beside the name, SKU and unit. Outside texts are only ever drawn, never sent
// as printer text. A receipt station gets the picture as an ESC/POS raster at its print width; a
// label station gets it as a TSC bitmap at its label's width.

#include <QCoro/QCoroTask>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <optional>
#include <stdexcept>
#include <vector>

#include "app/data/models/pos_printer_device.h"

class QPainter;

namespace zelmora {

class StationSession;

// A sticker that could not be drawn; nothing of it was sent.
class StickerDrawError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the stickers of one job go.
struct StickerTarget {
  int width = 576;  // dots across the picture
  bool label = false;
  double labelWidthMm = 0;
  double labelHeightMm = 0;

  static StickerTarget of(const POSPrinterDevice& station, const StationSession& session);
};

// The QR sticker's geometry for a picture `width` wide with `lineCount` text lines.
struct QrLabelLayout {
  double qrSide = 0;       // Q
  double textHeight = 0;   // F
  double blockHeight = 0;  // G, the larger of the two
  int height = 0;          // the picture's, rounded up
  double qrTop = 0;
  double textLeft = 0;
  double textTop = 0;
  double textWidth = 0;

  static QrLabelLayout of(int width, int lineCount);
};

class PrinterIngredientUtil {
 public:
  static constexpr int kMargin = 16;
  static constexpr int kLineStep = 26;
  static constexpr int kNameSize = 24;
  static constexpr int kDetailSize = 18;

  // Draw errors raise StickerDrawError before anything is sent; write errors raise as the
  // session's.
  static QCoro::Task<> printBarcodeLabel(StationSession& session, const StickerTarget& target,
                                         bool cut, QString name, QString sku);
  static QCoro::Task<> printQRLabel(StationSession& session, const StickerTarget& target, bool cut,
                                    std::optional<QString> unit, QString name, QString content,
                                    QString sku);
  // The cut alone, after a last sticker that could not be drawn.
  static QCoro::Task<> cut(StationSession& session, const StickerTarget& target);

  // A SKU with a character outside set B (after diacritics are removed) gets no bars. The bars
  // are centred, their modules whole dots no wider than leaves 10 of them of white each side.
  static QImage renderBarcodeLabel(int width, const QString& name, const QString& sku);
  static QImage renderQRLabel(int width, const std::optional<QString>& unit, const QString& name,
                              const QString& content, const QString& sku);
  // Square modules without gaps, `side` truncated to whole pixels; none when the content does
  // not fit a QR code.
  static std::optional<QImage> makeQrImage(const QString& content, double side);

  // Start B, the characters, the check value and Stop; none for a character outside 32 to 127.
  static std::optional<std::vector<int>> code128BValues(const QString& text);
  // The modules of those values, true for a bar; the stop pattern ends with its termination bar.
  static std::optional<std::vector<bool>> encodeCode128B(const QString& text);
  // The modules share the area's width equally; spaces stay as they are.
  static void drawBarcode128(QPainter& painter, const QRectF& area,
                             const std::vector<bool>& modules);

  // The lines `text` takes within `maxWidth`, at most `maxLines`, the last ending in "…" when
  // the text goes on.
  static QStringList textLines(const QString& text, int pixelSize, bool bold, double maxWidth,
                               int maxLines = 2);
  // Draws those lines from `topLeft`, each centred in `maxWidth` when asked, `lineStep` apart (0:
  // the font's line height); answers their count.
  static int drawText(QPainter& painter, const QString& text, int pixelSize, bool bold,
                      double maxWidth, QPointF topLeft, bool centre = false, int maxLines = 2,
                      double lineStep = 0);
};

}  // namespace zelmora
