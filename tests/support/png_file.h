#pragma once

// Pictures the tests leave for a person to look at (screenshots, printed pages), written as PNG
// files quickly: rows unfiltered and the fastest deflate level. Qt's writer tries every row
// filter and compresses hard, which cost over a minute of processor time across the suite for
// files nobody compares byte by byte. Lossless: the file reads back as the same pixels.

class QImage;
class QPixmap;
class QString;

namespace zelmora_test {

// Writes `image` to `path` (with its alpha channel when it has one); false when it could not.
bool writePng(const QImage& image, const QString& path);
bool writePng(const QPixmap& pixmap, const QString& path);

}  // namespace zelmora_test
