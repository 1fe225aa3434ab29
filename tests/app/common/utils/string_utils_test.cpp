/*
 * Checks the text helpers for Vietnamese and other accented input: bare letters, avatar initials,
 * search keys, chunks, language names and image addresses. Several cases pass the same text in
 * composed and decomposed form, because both look alike but differ in length and code units.
 * Language names and image addresses also depend on the current context, which a fake one
 * replaces.
 */
#include <gtest/gtest.h>

#include "app/common/utils/string_utils.h"
#include "fake_utils_context.h"

namespace zelmora {
namespace {

// Splits accented letters into a base letter and combining marks, as text from some systems
// arrives.
QString nfd(const char* text) {
  return QString::fromUtf8(text).normalized(QString::NormalizationForm_D);
}

TEST(StringUtils, RemoveDiacriticsIncludingTheStrokedD) {
  const struct {
    const char* text;
    // Đ, Ł and Ø have no Unicode decomposition, so removing combining marks alone would leave
    // them; they need a mapping of their own.
    const char* bare;
  } cases[] = {
      {"Phở Đặc Biệt", "Pho Dac Biet"},
      {"Trà sữa trân châu đường đen", "Tra sua tran chau duong den"},
      {"ĐỒNG HỒ", "DONG HO"},
      {"Łódź Øresund", "Lodz Oresund"},
      {"Crème brûlée", "Creme brulee"},
      {"abc 123", "abc 123"},
      {"", ""},
  };
  for (const auto& c : cases) {
    expectUtf8(StringUtils::removeDiacritics(QString::fromUtf8(c.text)), c.bare);
    expectUtf8(StringUtils::removeDiacritics(nfd(c.text)), c.bare);  // decomposed input
  }
}

TEST(StringUtils, FirstCharacterForAvatars) {
  const struct {
    QString name;
    const char* letter;
  } cases[] = {
      {QString::fromUtf8("đào"), "Đ"},
      {QString::fromUtf8("  ân"), "Â"},
      {nfd("ấn"), "Ấ"},
      {QStringLiteral("@home"), "#"},
      {QString(), "#"},
      {QStringLiteral("   "), "#"},
      {QStringLiteral("9 Tables"), "9"},
      {QStringLiteral("bob"), "B"},
      {QString::fromUtf8("日本"), "#"},
      {QString::fromUtf8("😀 fan"), "#"},
  };
  for (const auto& c : cases) expectUtf8(StringUtils::getFirstCharacter(c.name), c.letter);
}

TEST(StringUtils, SearchKeysComparisonAndChunks) {
  expectUtf8(PhoneNumberStringExt::clean(QString::fromUtf8(" Nguyễn  Văn\tA ")), "nguyenvana");
  expectUtf8(PhoneNumberStringExt::clean(nfd("ĐÀO")), "dao");
  EXPECT_EQ(PhoneNumberStringExt::compare(QString::fromUtf8("Đào"), QStringLiteral("Dao")), 0);
  EXPECT_EQ(PhoneNumberStringExt::compare(QString::fromUtf8("Ấ"), QStringLiteral("A")), 0);
  EXPECT_LT(PhoneNumberStringExt::compare(QStringLiteral("a"), QStringLiteral("b")), 0);
  EXPECT_GT(PhoneNumberStringExt::compare(QStringLiteral("b"), QString::fromUtf8("á")), 0);
  EXPECT_LT(PhoneNumberStringExt::compare(QStringLiteral("B"), QStringLiteral("a")),
            0);  // by code unit

  const struct {
    QString text;
    int n;
    QStringList chunks;
  } cases[] = {
      {QStringLiteral("abcd    efgh"), 4, {"abcd", "efgh"}},
      {QStringLiteral("abcdefghij"), 4, {"abcd", "efgh", "ij"}},
      {QStringLiteral("ab cd"), 3, {"ab", "cd"}},
      {QString(), 3, {}},
      {QStringLiteral("  ab "), 0, {"ab"}},
      {QStringLiteral("   "), 0, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PhoneNumberStringExt::splitByLength(c.text, c.n), c.chunks) << c.text.toStdString();
  // Composed first, "Phở" is three units; cut in its decomposed form, the piece would lose marks
  // or letters.
  EXPECT_EQ(PhoneNumberStringExt::splitByLength(nfd("Phở bò"), 3),
            (QStringList{QString::fromUtf8("Phở"), QString::fromUtf8("bò")}));
}

TEST(StringUtils, LanguageNamesFollowTheUiLanguage) {
  FakeUtilsContext context;
  const struct {
    const char* ui;
    const char* code;
    const char* name;
  } cases[] = {
      {"en", "vi", "Vietnamese"}, {"en", "en", "English"},   {"en", "fr", ""},
      {"vi", "vi", "Tiếng Việt"}, {"vi", "en", "Tiếng Anh"}, {"vi", "", ""},
  };
  for (const auto& c : cases) {
    context.language_ = QString::fromLatin1(c.ui);
    expectUtf8(Utils::languageName(QString::fromLatin1(c.code)), c.name);
  }
  EXPECT_EQ(Utils::capitalize(QString()), "");
  expectUtf8(Utils::capitalize(QString::fromUtf8("phở bò")), "Phở bò");
  expectUtf8(Utils::capitalize(QString::fromUtf8("élan Vital")), "Élan Vital");
  // Upper-casing can lengthen the text, as ß becomes SS.
  EXPECT_EQ(Utils::capitalize(QString::fromUtf8("ßa")), "SSa");
}

TEST(StringUtils, ImageUrlsAreMadeAbsolute) {
  FakeUtilsContext context;
  context.resourceUrl_ = QStringLiteral("https://cdn.zelmora.test/");
  const struct {
    const char* path;
    const char* url;
  } cases[] = {
      {"  /img/a.png ", "https://cdn.zelmora.test/img/a.png"},
      {"img/a.png", "https://cdn.zelmora.test/img/a.png"},
      {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
      {"http://other.test/y.png", "http://other.test/y.png"},
      {" https://other.test/y.png", "https://other.test/y.png"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(getImageUrl(QString::fromLatin1(c.path)), c.url) << c.path;
  context.resourceUrl_ = QStringLiteral("https://cdn.zelmora.test");
  EXPECT_EQ(getImageUrl(QStringLiteral("/img/a.png")), "https://cdn.zelmora.test/img/a.png");
  // With no base, the trimmed path is returned alone, without a leading slash.
  context.resourceUrl_.clear();
  EXPECT_EQ(getImageUrl(QStringLiteral(" img/a.png ")), "img/a.png");
}

}  // namespace
}  // namespace zelmora
