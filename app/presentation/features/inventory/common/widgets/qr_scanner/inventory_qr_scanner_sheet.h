#pragma once

// The camera QR scanner sheet of the stock audits, lost goods and requests: a live camera view
// with its aiming frame and the count of processed scans. Each accepted code goes to the code
// callback; the sheet stays open until closed (its button, Escape, a tap outside) and knows
// nothing of materials. Closing stops the camera.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/presentation/features/inventory/common/widgets/qr_scanner/barcode_frame_source.h"
#include "app/presentation/features/inventory/common/widgets/qr_scanner/scan_repeat_guard.h"
#include "app/presentation/kit/modal_frames.h"

namespace zelmora {

class Clock;
class CloseModalButton;
class Route;
class ThemedLabel;

// The square camera picture: the newest frame cut to a square, rounded, in the blue frame with
// the white aiming square in its middle; "No camera available" in its place without a camera.
class QrCameraView : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kFrameBlue = 0xB82DAFF9;  // #2DAFF9 at 72 %
  static constexpr QRgb kAimWhite = 0xE6FFFFFF;   // white at 90 %
  static constexpr double kAimSide = 210;

  explicit QrCameraView(QWidget* parent = nullptr);
  void setFrame(const QImage& frame);
  void showNoCamera();
  bool hasCamera() const { return hasCamera_; }
  ThemedLabel* noCameraLabel() const { return noCamera_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage frame_;
  bool hasCamera_ = true;
  ThemedLabel* noCamera_;
};

class InventoryQrScannerSheet : public ModalFrame {
  Q_OBJECT

 public:
  using OnCode = std::function<void(const QString&)>;
  static constexpr double kStartHeight = 0.82;  // of the window
  static constexpr double kMinHeight = 0.55;
  static constexpr double kMaxHeight = 0.94;
  // The status strip's text: the design's blue deepened to read on its light face.
  static constexpr QRgb kStatusBlue = 0xFF0A6EA5;
  static constexpr QRgb kStatusFace = 0xFFEAF7FE;

  // `clock` none: the process's clock.
  InventoryQrScannerSheet(std::unique_ptr<BarcodeFrameSource> source, OnCode onCode,
                          const Clock* clock = nullptr, QWidget* parent = nullptr);
  ~InventoryQrScannerSheet() override;

  // Opens the sheet over the root navigator of `context`; ends when it closes.
  static QCoro::Task<> show(QWidget* context, OnCode onCode,
                            std::unique_ptr<BarcodeFrameSource> source = makeCameraFrameSource());
  static std::unique_ptr<Route> route(std::unique_ptr<BarcodeFrameSource> source, OnCode onCode,
                                      const Clock* clock = nullptr);

  QWidget* box() const override { return sheet_; }
  CloseModalButton* closeButton() const { return close_; }
  QrCameraView* cameraView() const { return view_; }
  ThemedLabel* statusLabel() const { return status_; }
  ThemedLabel* titleLabel() const { return title_; }
  ThemedLabel* subtitleLabel() const { return subtitle_; }
  int processedCount() const { return processed_; }
  double heightFraction() const { return fraction_; }
  // Moves the sheet's top by `dy` pixels, kept between 55 % and 94 % of the window.
  void dragBy(int dy);

 protected:
  void layoutBox() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void onDetect(const QStringList& codes);
  void retranslate();

  std::unique_ptr<BarcodeFrameSource> source_;
  OnCode onCode_;
  ScanRepeatGuard guard_;
  int processed_ = 0;
  double fraction_ = kStartHeight;
  int dragFrom_ = -1;
  QWidget* sheet_;
  QWidget* grip_;
  CloseModalButton* close_;
  ThemedLabel* title_;
  ThemedLabel* subtitle_;
  QrCameraView* view_;
  ThemedLabel* status_;
};

}  // namespace zelmora
