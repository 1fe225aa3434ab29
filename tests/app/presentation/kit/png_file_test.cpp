// The test pictures' PNG writer: what it writes reads back as the same pixels, with and without
// alpha, and a file it cannot write is reported.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include "tests/support/png_file.h"

namespace {

// Every pixel different from its neighbours, so a row put out of place or a channel swapped
// shows.
QImage patternedPicture(QImage::Format format, int width, int height) {
  QImage image(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixelColor(x, y,
                          QColor((x * 7 + y) % 256, (y * 13) % 256, (x * y) % 256,
                                 format == QImage::Format_ARGB32 ? (x + y * 3) % 256 : 255));
  return image;
}

TEST(PngFileTest, WhatIsWrittenReadsBackAsTheSamePixels) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    QImage::Format format;
    int width;
    int height;
  };
  for (const Case& c : {Case{"opaque", QImage::Format_RGB32, 37, 11},
                        Case{"translucent", QImage::Format_ARGB32, 5, 29},
                        Case{"one pixel", QImage::Format_RGB32, 1, 1}}) {
    const QImage picture = patternedPicture(c.format, c.width, c.height);
    const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
    ASSERT_TRUE(zelmora_test::writePng(picture, path)) << c.name;
    const QImage read(path);
    ASSERT_FALSE(read.isNull()) << c.name;
    EXPECT_EQ(read.hasAlphaChannel(), picture.hasAlphaChannel()) << c.name;
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32),
              picture.convertToFormat(QImage::Format_ARGB32))
        << c.name;
  }
  const QImage opaque = patternedPicture(QImage::Format_RGB32, 8, 8);
  const QString fromPixmap = dir.filePath(QStringLiteral("pixmap.png"));
  ASSERT_TRUE(zelmora_test::writePng(QPixmap::fromImage(opaque), fromPixmap));
  EXPECT_EQ(QImage(fromPixmap).convertToFormat(QImage::Format_RGB32), opaque);
}

TEST(PngFileTest, AFileThatCannotBeWrittenIsReported) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_FALSE(zelmora_test::writePng(patternedPicture(QImage::Format_RGB32, 4, 4),
                                      dir.filePath(QStringLiteral("missing/folder/shot.png"))));
  EXPECT_FALSE(zelmora_test::writePng(QImage(), dir.filePath(QStringLiteral("empty.png"))));
}

}  // namespace
