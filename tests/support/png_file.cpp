/*
 * Builds a whole PNG in memory, then writes it to disk in one go. The picture becomes 8-bit RGB or
 * RGBA rows, the rows become one zlib stream, and that stream goes out as a single IDAT chunk
 * between IHDR and IEND. The helpers append to the caller's byte array, so the order of calls is
 * the order in the file.
 */
#include "tests/support/png_file.h"

#include <QtCore/QByteArray>
#include <QtCore/QSaveFile>
#include <QtCore/QString>
#include <QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <cstring>

#include <zlib.h>

namespace zelmora_test {

namespace {

void appendBigEndian(QByteArray& out, quint32 value) {
  const quint32 big = qToBigEndian(value);
  out.append(reinterpret_cast<const char*>(&big), 4);
}

// Length, type, data and the CRC over type and data.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
  appendBigEndian(out, static_cast<quint32>(data.size()));
  // An offset, not a pointer, because the appends below may move the buffer. It lies past the
  // length field, which the CRC leaves out.
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.constData() + start);
  appendBigEndian(out,
                  static_cast<quint32>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

}  // namespace

bool writePng(const QImage& image, const QString& path) {
  if (image.isNull()) return false;
  const bool alpha = image.hasAlphaChannel();
  const QImage rows =
      image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  const int width = rows.width();
  const int height = rows.height();
  // Bytes of pixels only: QImage pads scan lines to 4 bytes, so an RGB row 3 pixels wide takes 9
  // bytes here but 12 in the image. Hence the copy row by row.
  const qsizetype rowBytes = qsizetype(width) * (alpha ? 4 : 3);
  // Each row: filter type 0 (none), then its pixels.
  QByteArray raw(qsizetype(height) * (rowBytes + 1), Qt::Uninitialized);
  char* at = raw.data();
  for (int y = 0; y < height; ++y) {
    *at++ = 0;
    std::memcpy(at, rows.constScanLine(y), static_cast<size_t>(rowBytes));
    at += rowBytes;
  }
  // Worst-case size going in; compress2 replaces it with the real one, to which the buffer is then
  // cut.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  QByteArray packed(static_cast<qsizetype>(packedSize), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.constData()), static_cast<uLong>(raw.size()),
                Z_BEST_SPEED) != Z_OK)
    return false;
  packed.resize(static_cast<qsizetype>(packedSize));

  QByteArray header;
  appendBigEndian(header, static_cast<quint32>(width));
  appendBigEndian(header, static_cast<quint32>(height));
  header.append(char(8));                 // bits per channel
  header.append(char(alpha ? 6 : 2));     // RGBA or RGB
  header.append(QByteArray(3, char(0)));  // deflate, adaptive filtering, no interlace
  QByteArray file("\x89PNG\r\n\x1a\n", 8);
  appendChunk(file, "IHDR", header);
  appendChunk(file, "IDAT", packed);
  appendChunk(file, "IEND", {});

  // QSaveFile puts the file at its path only on commit, so a failed write leaves an earlier
  // picture there untouched.
  QSaveFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() && out.commit();
}

bool writePng(const QPixmap& pixmap, const QString& path) {
  return writePng(pixmap.toImage(), path);
}

}  // namespace zelmora_test
