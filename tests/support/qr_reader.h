// Reads QR codes back from images with zbar, so tests check what a phone's camera would get
// rather than the encoder's own view. Areas that include it link zbar (their area.cmake).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <zbar.h>

#include <vector>
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora_test {

// The texts of every code of one symbology (a zbar::zbar_symbol_type_t) zbar finds in the image.
inline std::vector<QByteArray> readCodes(const QImage& image, int symbology) {
  using namespace zbar;  // the C interface sits in this namespace under C++
  const auto type = static_cast<zbar_symbol_type_t>(symbology);
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  std::vector<unsigned char> pixels;
  pixels.reserve(static_cast<std::size_t>(gray.width()) * static_cast<std::size_t>(gray.height()));
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* line = gray.constScanLine(y);
    pixels.insert(pixels.end(), line, line + gray.width());
  }
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner, type, ZBAR_CFG_ENABLE, 1);
  // The bytes as encoded, not re-read as Latin-1 and converted.
  if (type == ZBAR_QRCODE) zbar_image_scanner_set_config(scanner, type, ZBAR_CFG_BINARY, 1);
  zbar_image_t* frame = zbar_image_create();
  zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(frame, static_cast<unsigned>(gray.width()),
                      static_cast<unsigned>(gray.height()));
  zbar_image_set_data(frame, pixels.data(), pixels.size(), nullptr);
  std::vector<QByteArray> texts;
  if (zbar_scan_image(scanner, frame) > 0) {
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(frame); symbol;
         symbol = zbar_symbol_next(symbol))
      texts.emplace_back(zbar_symbol_get_data(symbol),
                         static_cast<qsizetype>(zbar_symbol_get_data_length(symbol)));
  }
  zbar_image_destroy(frame);
  zbar_image_scanner_destroy(scanner);
  return texts;
}

// The texts of every QR code zbar finds in the image.
inline std::vector<QByteArray> readQrCodes(const QImage& image) {
  return readCodes(image, zbar::ZBAR_QRCODE);
}

// Drawn codes are kept under the build folder for a reviewer to look at.
inline void saveForReview(const QImage& image, const QString& name) {
  const QString folder = zelmora_test::binPath(u"../test_images");
  QDir().mkpath(folder);
  zelmora_test::writePng(image, folder + u'/' + name + QStringLiteral(".png"));
}

}  // namespace zelmora_test
