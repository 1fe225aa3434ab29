#pragma once

// Receipt HTML becomes a raster image here before it is printed. The page is built as text
// (buildStyledHtml), then drawn by the one off-screen browser view the UI registers; requests
// are served strictly one at a time, three attempts each, and the caller gets an image or none.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

#include "printer_bridge/printer_manager/printer_manager.h"

namespace zelmora {

// The view that draws one page per attempt; the UI's off-screen browser in the application.
class ReceiptRenderView {
 public:
  virtual ~ReceiptRenderView() = default;
  // One attempt: the full page text at `widthPx`; none on any failure.
  virtual QCoro::Task<std::optional<QImage>> renderHtml(QString page, int widthPx) = 0;
  virtual bool isAttached() const = 0;
  // False when no attempt could draw anything (no browser, no capture library).
  virtual bool isUsable() const { return isAttached(); }
};

// What the page reads of the environment record.
struct ReceiptPageEnv {
  QString resourceUrl;  // the content host; empty: image addresses stay as they are
  QString projectName;  // empty: the product's own name in the footer
};

class HtmlReceiptRenderer {
 public:
  static constexpr int kAttempts = 3;
  static constexpr int kRetryDelayMs = 150;
  static constexpr int kWhiteLevel = 240;  // a channel at or above it counts as paper

  // Waits for its turn behind earlier requests; never throws.
  static QCoro::Task<std::optional<QImage>> renderHtmlToImage(QString html,
                                                              printer_bridge::PaperSize paperSize,
                                                              int widthPx);

  // The complete render page; reads the environment record in force.
  static QString buildStyledHtml(const QString& html, int widthPx);
  static QString buildStyledHtml(const QString& html, int widthPx, const ReceiptPageEnv& env);
  // Template HTML comes from the operator's server and is shown in a browser: scripts, event
  // attributes and script addresses are taken out before anything of ours is added.
  static QString sanitizeReceiptHtml(const QString& html);

  static QImage trimBottomWhiteSpace(const QImage& image);
  static bool hasNonWhitePixels(const QImage& image);

  static bool isPreviewVisible();
  // A dismissed preview stays hidden until the next render starts.
  static bool isPreviewDismissed();
  static void hidePreviewOverlay();

  // A view is registered and able to draw.
  static bool isAvailable();

  // The UI's view registers itself at start and leaves at its end.
  static void registerView(ReceiptRenderView* view);
  static void unregisterView(ReceiptRenderView* view);
  static ReceiptRenderView* registeredView();
  // Called by the view when the preview must be drawn again.
  static void setPreviewListener(std::function<void()> listener);

 private:
  static QCoro::Task<std::optional<QImage>> render(QString html,
                                                   printer_bridge::PaperSize paperSize,
                                                   int widthPx);
};

}  // namespace zelmora
