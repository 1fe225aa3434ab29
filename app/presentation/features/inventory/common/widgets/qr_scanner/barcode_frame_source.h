#pragma once

// Where the scanner sheet's frames and codes come from: the camera, or a test's feed. A source
// reports the codes of each detection in order, the newest frame to paint, and that no camera
// can be used (none, refused, or failed while running).

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <functional>
#include <memory>

namespace zelmora {

class BarcodeFrameSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~BarcodeFrameSource() override = default;

  virtual void start() = 0;
  // Stops and releases the camera; a stopped source reports nothing more.
  virtual void stop() = 0;
  virtual bool isActive() const = 0;

 signals:
  void detected(const QStringList& codes);
  void frameReady(const QImage& frame);
  void unavailable();
};

// The codes zbar reads in an image (QR and Code 128), in the order it reports them.
QStringList decodeBarcodes(const QImage& image);

// Decodes frames on a worker thread, the newest only: a frame that arrives while one decodes
// replaces the one waiting. The codes of a frame that holds any come back on the thread that
// owns the decoder.
class FrameDecoder : public QObject {
  Q_OBJECT

 public:
  using Decode = std::function<QStringList(const QImage&)>;
  explicit FrameDecoder(Decode decode = decodeBarcodes, QObject* parent = nullptr);
  ~FrameDecoder() override;

  void submit(const QImage& frame);

 signals:
  void decoded(const QStringList& codes);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// The default camera through Qt Multimedia; reports unavailable when there is none or it
// fails.
std::unique_ptr<BarcodeFrameSource> makeCameraFrameSource();

}  // namespace zelmora
