// Pooled texts are the texts the conversion gives, whether they come from the pool or not.
#include "app/common/utils/text_pool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zelmora {
namespace {

QString converted(std::string_view bytes, int* calls = nullptr) {
  return pooledText(bytes, [&] {
    if (calls) ++*calls;
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  });
}

TEST(TextPoolTest, RepeatedShortTextsShareOneStringAndKeepTheirValue) {
  const std::vector<std::string> texts = {"S", "Ít đường", "p1-t0-o3", "",
                                          std::string(text_pool::kMaxBytes, 'x')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const QString first = converted(text);  // pooled now, if an earlier read had not
    int calls = 0;
    const QString again = converted(text, &calls);
    EXPECT_EQ(first, QString::fromStdString(text));
    EXPECT_EQ(again, first);
    EXPECT_EQ(calls, 0);
    if (!text.empty()) {
      EXPECT_TRUE(again.isSharedWith(first));
    }
  }
  // Longer texts are converted each time.
  const std::string long_(text_pool::kMaxBytes + 1, 'y');
  int calls = 0;
  EXPECT_EQ(converted(long_, &calls), QString::fromStdString(long_));
  EXPECT_EQ(converted(long_, &calls), QString::fromStdString(long_));
  EXPECT_EQ(calls, 2);
}

TEST(TextPoolTest, TextsSharingASlotReplaceEachOtherWithoutMixingUp) {
  // Two different texts of one slot, found by trying ids as a catalogue has them.
  const std::string a = "p0";
  std::string b;
  for (int i = 1; b.empty(); ++i) {
    const std::string candidate = "p" + std::to_string(i);
    if (text_pool::slotFor(candidate) == text_pool::slotFor(a)) b = candidate;
  }
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(converted(a), QString::fromStdString(a));
    EXPECT_EQ(converted(b), QString::fromStdString(b));
  }
  // Same length and slot, other bytes: "p0" must not answer for "p1" or the reverse.
  EXPECT_NE(converted("p1"), converted("p0"));
}

TEST(TextPoolTest, AFailedConversionLeavesNothingBehind) {
  const std::string bytes = "read by no other test";
  EXPECT_THROW((void)pooledText(bytes, []() -> QString { throw std::runtime_error("no"); }),
               std::runtime_error);
  int calls = 0;
  EXPECT_EQ(converted(bytes, &calls), QString::fromStdString(bytes));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace zelmora
