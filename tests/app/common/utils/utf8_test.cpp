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
  EXPECT_EQ(decodeUtf8Strict(hex("efbbbf41")), QString(QChar(0xFEFF)) + QLatin1Char('A'));
  for (const char* bad : {"ff", "c0af", "eda080", "e282", "41f4908080", "80"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(decodeUtf8Strict(hex(bad)), std::nullopt);
  }
}

}  // namespace
}  // namespace zelmora
