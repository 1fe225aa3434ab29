/*
 * Feeds hex-written byte strings to the strict UTF-8 decoder and to the yes/no validity check, and
 * requires both to refuse the same bad input.
 */
#include "app/common/utils/utf8.h"

#include <gtest/gtest.h>

namespace zelmora {
namespace {

QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

TEST(Utf8Test, StrictDecodeAcceptsOnlyValidText) {
  EXPECT_EQ(decodeUtf8Strict(QByteArray("B\xc3\xa0n 5")), QStringLiteral("Bàn 5"));
  EXPECT_EQ(decodeUtf8Strict(QByteArray()), QString());
  // A leading EF BB BF stays in the result as U+FEFF; it is not stripped as a byte order mark.
  EXPECT_EQ(decodeUtf8Strict(hex("efbbbf41")), QString(QChar(0xFEFF)) + QLatin1Char('A'));
  // In order: a byte that UTF-8 does not use, an overlong "/", the surrogate U+D800, a sequence
  // cut short, a code point above U+10FFFF after a valid "A", and a lone continuation byte.
  for (const char* bad : {"ff", "c0af", "eda080", "e282", "41f4908080", "80"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(decodeUtf8Strict(hex(bad)), std::nullopt);
    EXPECT_FALSE(isValidUtf8(hex(bad).toStdString()));
  }
  for (const char* good : {"", "41", "efbbbf41", "c3a0", "f48fbfbf", "e282ac"}) {
    SCOPED_TRACE(good);
    EXPECT_TRUE(isValidUtf8(hex(good).toStdString()));
    // Tests that a value is present, so the empty input passes with an empty string.
    EXPECT_TRUE(decodeUtf8Strict(hex(good)));
  }
}

}  // namespace
}  // namespace zelmora
