/*
 * Checks the QR encoder by reading its output back: a text is encoded to a matrix, painted as an
 * image and decoded by the test reader, and the bytes must match. The other tests fix the chosen
 * size and the capacity limits.
 */
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "app/common/utils/qr_code.h"
#include "tests/support/qr_reader.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Paints each module as a square of pixels inside a white margin of four modules per side, the
// quiet zone readers need. A matrix of 21 gives (21 + 8) * 4 = 116 pixels per side.
QImage draw(const QrMatrix& matrix, int module = 4) {
  const int side = (matrix.size + 8) * module;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int r = 0; r < matrix.size; ++r)
    for (int c = 0; c < matrix.size; ++c)
      if (matrix.isDark(r, c))
        for (int y = 0; y < module; ++y)
          for (int x = 0; x < module; ++x)
            image.setPixel((c + 4) * module + x, (r + 4) * module + y, qRgb(0, 0, 0));
  return image;
}

TEST(QrCode, EveryLevelReadsBackWithTheTextUnchanged) {
  const QByteArray text = "ORDER-0042 b\xC3\xA1nh m\xC3\xAC & c\xC3\xA0 ph\xC3\xAA";
  struct Case {
    QrErrorLevel level;
    const char* name;
  };
  for (const Case& c : {Case{QrErrorLevel::low, "low"}, Case{QrErrorLevel::medium, "medium"},
                        Case{QrErrorLevel::high, "high"}}) {
    SCOPED_TRACE(c.name);
    const auto matrix = encodeQr(text, c.level);
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->dark.size(), static_cast<std::size_t>(matrix->size * matrix->size));
    const QImage image = draw(*matrix);
    // Saved before the read, so the picture is there to look at even when decoding fails.
    zelmora_test::saveForReview(image, u"qr_level_"_s + QString::fromLatin1(c.name));
    const auto read = zelmora_test::readQrCodes(image);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], text);
  }
}

TEST(QrCode, PicksTheSmallestVersionAndGrowsWithTheLevel) {
  // 17 bytes fit version 1 (21 modules) at level L; level H needs version 3 (29).
  const QByteArray text = "ABCDEFGHIJKLMNOPQ";
  EXPECT_EQ(encodeQr(text, QrErrorLevel::low)->size, 21);
  EXPECT_EQ(encodeQr(text, QrErrorLevel::high)->size, 29);
}

TEST(QrCode, TextBeyondCapacityOrEmptyGivesNone) {
  // Version 40 holds 1273 bytes at level H and 2953 at level L.
  EXPECT_TRUE(encodeQr(QByteArray(1273, 'a'), QrErrorLevel::high));
  // One byte past the limit gives no matrix; the text is not cut to fit.
  EXPECT_FALSE(encodeQr(QByteArray(1274, 'a'), QrErrorLevel::high));
  EXPECT_FALSE(encodeQr(QByteArray(3000, 'a'), QrErrorLevel::low));
  EXPECT_FALSE(encodeQr(QByteArray(), QrErrorLevel::medium));
}

}  // namespace
}  // namespace zelmora
