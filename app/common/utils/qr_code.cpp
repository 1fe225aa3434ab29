/*
 * Wraps libqrencode: the bytes are encoded by the library, and its symbol is copied into a plain
 * matrix that no longer depends on library memory. The library's symbol is released on every way
 * out by the smart pointer that holds it.
 */
#include "app/common/utils/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace zelmora {
namespace {

QRecLevel toLibraryLevel(QrErrorLevel level) {
  switch (level) {
    case QrErrorLevel::low:
      return QR_ECLEVEL_L;
    case QrErrorLevel::medium:
      return QR_ECLEVEL_M;
    case QrErrorLevel::quartile:
      return QR_ECLEVEL_Q;
    case QrErrorLevel::high:
      return QR_ECLEVEL_H;
  }
  return QR_ECLEVEL_H;
}

}  // namespace

std::optional<QrMatrix> encodeQr(const QByteArray& bytes, QrErrorLevel level) {
  if (bytes.isEmpty()) return std::nullopt;
  // Version 0 lets the library pick the smallest version; byte mode keeps the text as it is.
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeData(static_cast<int>(bytes.size()),
                        reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                        toLibraryLevel(level)),
      &QRcode_free);
  // The library returns null when it cannot encode, for instance when the data exceeds the largest
  // version.
  if (!code) return std::nullopt;
  QrMatrix matrix;
  matrix.size = code->width;
  const auto count = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
  matrix.dark.resize(count);
  // Only the lowest bit of each library byte tells dark from light; the others carry flags about
  // the module's role. A version 1 symbol has width 21, so 441 entries are copied.
  for (std::size_t i = 0; i < count; ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
  return matrix;
}

}  // namespace zelmora
