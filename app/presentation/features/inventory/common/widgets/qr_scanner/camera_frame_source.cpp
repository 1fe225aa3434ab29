/*
 * Feeds the scanner from the default camera. Each video frame becomes an image that is emitted for
 * painting and then handed to the decoder, whose codes come back later as a separate signal. The
 * active_ flag gates both paths, so nothing is reported once stop() has run. Camera, sink and
 * session are built anew by each successful start() and released by stop(), while the decoder
 * lives as long as the source.
 */
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

#include "app/common/utils/logger.h"
#include "app/presentation/features/inventory/common/widgets/qr_scanner/barcode_frame_source.h"

namespace zelmora {
namespace {

class CameraFrameSource final : public BarcodeFrameSource {
 public:
  CameraFrameSource() {
    connect(&decoder_, &FrameDecoder::decoded, this, [this](const QStringList& codes) {
      // The decoder keeps running across stop(), so codes of an earlier frame can still arrive
      // afterwards; this check drops them.
      if (active_) emit detected(codes);
    });
  }
  ~CameraFrameSource() override { stop(); }

  void start() override {
    if (active_) return;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
      emit unavailable();
      return;
    }
    camera_ = std::make_unique<QCamera>(device);
    sink_ = std::make_unique<QVideoSink>();
    session_ = std::make_unique<QMediaCaptureSession>();
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    connect(camera_.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& text) {
              logger().w(QStringLiteral("Camera failed: %1").arg(text));
              // Cleared at once, so frames and codes arriving before the queued stop() runs are
              // already ignored.
              active_ = false;
              // Not inside the camera's own signal: stopping deletes it.
              QMetaObject::invokeMethod(
                  this,
                  [this] {
                    stop();
                    emit unavailable();
                  },
                  Qt::QueuedConnection);
            });
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
      if (!active_) return;
      const QImage image = frame.toImage();
      if (image.isNull()) return;
      emit frameReady(image);
      decoder_.submit(image);
    });
    // Set before the camera starts: an error signalled during start() clears the flag, and setting
    // it afterwards would undo that.
    active_ = true;
    camera_->start();
  }

  void stop() override {
    active_ = false;
    if (camera_) camera_->stop();
    // The session lets go of camera and sink before they go.
    session_.reset();
    sink_.reset();
    camera_.reset();
  }

  bool isActive() const override { return active_; }

 private:
  FrameDecoder decoder_;
  std::unique_ptr<QCamera> camera_;
  std::unique_ptr<QVideoSink> sink_;
  std::unique_ptr<QMediaCaptureSession> session_;
  bool active_ = false;
};

}  // namespace

std::unique_ptr<BarcodeFrameSource> makeCameraFrameSource() {
  return std::make_unique<CameraFrameSource>();
}

}  // namespace zelmora
