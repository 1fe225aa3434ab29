#pragma once

// A small white PNG image as Base64 text, the form signatures travel in.

#include <QtCore/QBuffer>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace zelmora_test {

inline QString pngBase64(int width = 8, int height = 4) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QString::fromLatin1(bytes.toBase64());
}

}  // namespace zelmora_test
