#pragma once

// One attempt of the receipt renderer on a browser page: the render page is written to a
// private folder and loaded (or, after a good render, put into the kept page in place),
// measured, and rasterised inside the page by the capture script,
// whose image comes back as a PNG data URL through the page's "ReceiptCaptureChannel". Every
// attempt carries a fresh token in its capture script and accepts only messages that bring it
// back, so a late image of an earlier receipt never completes a later one.

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/printing/html_receipt_renderer.h"

namespace zelmora {

// What an attempt needs of the browser; the UI's web view in the application.
class ReceiptCaptureBrowser {
 public:
  virtual ~ReceiptCaptureBrowser() = default;
  // False when the view could not be made: nothing loads and nothing is captured.
  virtual bool isReady() const = 0;
  virtual bool isAttached() const = 0;
  // The view takes this size (width × 800 at the start, then the measured height).
  virtual void setViewSize(int width, int height) = 0;
  // Starts loading; false when the browser refused at once.
  virtual bool load(const QUrl& url) = 0;
  // Runs a script and hands its result as text; `done` may never be called.
  virtual void evaluate(const QString& script, std::function<void(QString)> done) = 0;
  virtual void execute(const QString& script) = 0;
  // Calls `then` once the view has drawn its next frame.
  virtual void afterNextFrame(std::function<void()> then) = 0;
};

struct ReceiptCaptureTimings {
  int settleMs = 40;
  // After it, and again at each round, a page that has not reported its load is asked to say
  // when it is ready.
  int safetyMs = 1500;
  // How long a page being made ready waits for an image or a font.
  int imageMs = 5000;
  int heightMs = 400;
  int attemptMs = 15000;
  int whiteRepeatMs = 150;
};

class ReceiptCapture : public QObject, public ReceiptRenderView {
  Q_OBJECT

 public:
  static constexpr const char* kChannel = "ReceiptCaptureChannel";
  static constexpr const char* kPageFile = "pos_receipt_render.html";

  // `library`: the page-rasterising script text, inserted into every capture script.
  ReceiptCapture(ReceiptCaptureBrowser* browser, QString library,
                 ReceiptCaptureTimings timings = {}, QObject* parent = nullptr);
  ~ReceiptCapture() override;

  QCoro::Task<std::optional<QImage>> renderHtml(QString page, int widthPx) override;
  bool isAttached() const override;
  bool isUsable() const override;

  // Browser events.
  void onPageFinished();
  void onLoadError();
  void onChannelMessage(const QString& text);

  int width() const { return width_; }
  int height() const { return height_; }
  bool busy() const { return busy_; }
  // The token the current attempt's messages must carry.
  const QString& token() const { return token_; }
  QString pagePath() const;
  // The page file's address for this attempt: it carries the token.
  QUrl pageUrl() const;

  // The script that rasterises the page and posts "<token>|<data URL>".
  static QString captureScript(const QString& library, const QString& token, int width);
  static QString heightScript();
  // The script that posts "<token>|PAGE_READY" once the attempt's document is parsed and its
  // images and fonts are in (or `imageMs` have passed).
  static QString readyScript(const QString& token, int imageMs);
  // The script that replaces the kept page's document by `page`, then posts as `readyScript`.
  static QString rewriteScript(const QString& page, const QString& token, int imageMs);

 signals:
  void completed();

 private:
  bool open() const { return busy_ && !result_; }
  void complete(std::optional<QImage> image);
  void measureAndCapture();
  void captureFrame();
  void cancelSafetyTimer() { safety_.stop(); }

  ReceiptCaptureBrowser* browser_;
  QString library_;
  ReceiptCaptureTimings timings_;
  QTemporaryDir folder_;
  int width_ = 576;
  int height_ = 800;
  bool busy_ = false;
  bool captured_ = false;
  int readyRounds_ = 0;
  // The loaded page rendered fine and can take the next receipt without a reload.
  bool pageReusable_ = false;
  // This attempt replaced the kept page's document instead of loading.
  bool rewriting_ = false;
  QString token_;
  std::optional<std::optional<QImage>> result_;
  QTimer safety_;
  QTimer limit_;
  // Late browser callbacks of an attempt that ended find its generation gone.
  int generation_ = 0;
};

}  // namespace zelmora
