/*
 * Turns images into code strings with zbar and moves that work off the calling thread. submit()
 * puts a frame into a one-place slot and wakes the worker, which takes it out, decodes it and
 * posts any codes back through the event loop of the decoder's thread. The mutex guards the slot
 * and the stop flag, the only data both threads change. The destructor sets the flag and joins the
 * worker.
 */
#include <QtCore/QMetaObject>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <zbar.h>

#include "app/presentation/features/inventory/common/widgets/qr_scanner/barcode_frame_source.h"

namespace zelmora {

QStringList decodeBarcodes(const QImage& image) {
  using namespace zbar;  // the C interface sits in this namespace under C++
  QStringList codes;
  if (image.isNull()) return codes;
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  // QImage pads each scan line to a multiple of four bytes, while zbar expects the rows without
  // gaps. For a width of 641 a line takes 644 bytes, and only the first 641 are copied.
  std::vector<unsigned char> pixels;
  pixels.reserve(static_cast<std::size_t>(gray.width()) * static_cast<std::size_t>(gray.height()));
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* line = gray.constScanLine(y);
    pixels.insert(pixels.end(), line, line + gray.width());
  }
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  // The two symbologies of the material stickers, nothing else.
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
  zbar_image_scanner_set_config(scanner, ZBAR_CODE128, ZBAR_CFG_ENABLE, 1);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
  zbar_image_t* frame = zbar_image_create();
  zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(frame, static_cast<unsigned>(gray.width()),
                      static_cast<unsigned>(gray.height()));
  // With no cleanup handler zbar does not free the buffer, so `pixels` must stay alive until the
  // image is destroyed below.
  zbar_image_set_data(frame, pixels.data(), pixels.size(), nullptr);
  if (zbar_scan_image(scanner, frame) > 0) {
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(frame); symbol;
         symbol = zbar_symbol_next(symbol))
      codes << QString::fromUtf8(zbar_symbol_get_data(symbol),
                                 static_cast<qsizetype>(zbar_symbol_get_data_length(symbol)));
  }
  zbar_image_destroy(frame);
  zbar_image_scanner_destroy(scanner);
  return codes;
}

struct FrameDecoder::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::optional<QImage> waiting;
  bool stopping = false;
  std::thread worker;
};

FrameDecoder::FrameDecoder(Decode decode, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>()) {
  shared_->worker = std::thread([shared = shared_, decode = std::move(decode), this] {
    for (;;) {
      QImage frame;
      {
        std::unique_lock lock(shared->mutex);
        // The condition is tested before sleeping and after each wake, so a frame submitted before
        // the wait began is not missed and a spurious wake does nothing.
        shared->wake.wait(lock, [&] { return shared->stopping || shared->waiting; });
        if (shared->stopping) return;
        // The frame is moved out under the lock and decoded after its release, so submit() need
        // not wait for a slow decode. If frames 2 and 3 arrive while 1 is decoded, 3 replaces 2
        // and is decoded next.
        frame = std::move(*shared->waiting);
        shared->waiting.reset();
      }
      QStringList codes = decode(frame);
      if (codes.isEmpty()) continue;
      // Posted to this object's thread; the destructor joins before the object goes, so no
      // post can outlive it.
      QMetaObject::invokeMethod(
          this, [this, codes = std::move(codes)] { emit decoded(codes); }, Qt::QueuedConnection);
    }
  });
}

FrameDecoder::~FrameDecoder() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->waiting.reset();
  }
  shared_->wake.notify_all();
  // The join waits for a decode already under way; a frame still in the slot was dropped above and
  // is not decoded.
  shared_->worker.join();
}

void FrameDecoder::submit(const QImage& frame) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->waiting = frame;  // replaces a frame still waiting
  }
  shared_->wake.notify_one();
}

}  // namespace zelmora
