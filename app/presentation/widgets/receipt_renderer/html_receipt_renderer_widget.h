#pragma once

// The receipt renderer's browser: one web view for the whole process, made at start so the
// first receipt finds it warm, in a window of its own that is never shown. It has a profile of
// its own that keeps nothing (not the portal's, whose cookies are signed in), may load remote
// images (logos) but no other local file, and speaks to the page through the
// "ReceiptCaptureChannel" object. With the preview switch on, a dimmed
// backdrop shows the page centred over the window until it is tapped.

#include <QtCore/QPointer>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QWidget>

#include <memory>

#include "app/data/printing/receipt_capture.h"

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;

namespace zelmora {

class ReceiptPreviewOverlay;

class HtmlReceiptRendererWidget : public QWidget, private ReceiptCaptureBrowser {
  Q_OBJECT

 public:
  explicit HtmlReceiptRendererWidget(QWidget* parent = nullptr, ReceiptCaptureTimings timings = {});
  ~HtmlReceiptRendererWidget() override;

  ReceiptCapture& capture() { return *capture_; }
  QWebEngineView* view() const;
  // The capture script's library, as built in; empty when the build had none.
  static QString captureLibrary();
  // The fonts the page's families resolve to, in the style sheet's order.
  static QStringList pageFontFamilies();
  // The preview over the window, when the preview switch is on; none otherwise.
  QWidget* preview() const;
  bool isPreviewShown() const;

 private:
  bool isReady() const override { return view_ != nullptr; }
  bool isAttached() const override;
  void setViewSize(int width, int height) override;
  bool load(const QUrl& url) override;
  void evaluate(const QString& script, std::function<void(QString)> done) override;
  void execute(const QString& script) override;
  void afterNextFrame(std::function<void()> then) override;
  void makeView(QWidget* box);
  QWidget* offScreenHolder();
  void updatePreview();

  QWebEngineProfile* profile_ = nullptr;
  QWebEnginePage* page_ = nullptr;
  QWebChannel* channel_ = nullptr;
  QObject* bridge_ = nullptr;
  QPointer<QWebEngineView> view_;
  QPointer<QWidget> holder_;
  QPointer<ReceiptPreviewOverlay> preview_;
  std::unique_ptr<ReceiptCapture> capture_;
};

}  // namespace zelmora
