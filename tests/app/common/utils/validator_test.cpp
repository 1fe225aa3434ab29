/*
 * Pins down what the form and settings validators accept and which message they give when they
 * refuse. The message validators return no value for good input and a text in the current language
 * otherwise, with the language coming from a fake context that must exist before they are called.
 * The pattern checks for email, phone and IP answer with a plain bool, and the name check answers
 * with the rule that was broken. Most tests run tables of texts whose neighbours sit on either
 * side of a limit.
 */
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include "app/common/utils/validator.h"
#include "fake_utils_context.h"

namespace zelmora {
namespace {

TEST(Validator, RequiredAndEmailMessagesInBothLanguages) {
  FakeUtilsContext context;
  const FieldValidator required = Validator::required();
  const FieldValidator email = Validator::emailFormat();
  // The flag makes an empty or absent text acceptable; any other text is still checked against the
  // pattern.
  const FieldValidator emailOrEmpty = Validator::emailFormat(true);

  context.language_ = QStringLiteral("en");
  EXPECT_EQ(required(std::nullopt), "Not be empty");
  EXPECT_EQ(required(QString()), "Not be empty");
  EXPECT_EQ(required(QStringLiteral("x")), std::nullopt);
  EXPECT_EQ(email(QString()), "Invalid email address");
  EXPECT_EQ(email(QStringLiteral("nope")), "Invalid email address");
  EXPECT_EQ(email(QStringLiteral("Owner@Shop.VN")), std::nullopt);
  EXPECT_EQ(emailOrEmpty(QString()), std::nullopt);
  EXPECT_EQ(emailOrEmpty(std::nullopt), std::nullopt);
  EXPECT_EQ(emailOrEmpty(QStringLiteral("nope")), "Invalid email address");
  // Ten plain digits are refused because the pattern wants the punctuated form, as in
  // (012)-345-6789.
  EXPECT_EQ(Validator::validateMobile(QStringLiteral("0912345678")),
            "Please enter a valid phone number");

  // The validators built above are reused after the switch, so the language has to be looked up at
  // each call and not when the validator is made.
  context.language_ = QStringLiteral("vi");
  expectUtf8(*required(QString()), "Không để trống");
  expectUtf8(*email(QStringLiteral("nope")), "Email không hợp lệ");
  expectUtf8(*Validator::validateMobile(QStringLiteral("0912345678")),
             "Vui lòng nhập số điện thoại hợp lệ");
}

TEST(Validator, EmailPattern) {
  const char* valid[] = {
      "a@b.co",
      "user.name+tag@example.com",
      "User.Name@Example.COM",
      "\"john doe\"@example.com",
      "\"a\\\"b\"@example.com",
      "x@sub.domain.vn",
      "a@b.c",
      "nguyễn@ví.dụ",
      "o'neil@shop.io",
      "a@b-c.d_e.com",
      "{x}|~@a.b",
  };
  for (const char* text : valid)
    EXPECT_TRUE(ValidatingUtils::isEmail(QString::fromUtf8(text))) << text;
  // Besides misplaced dots and hyphens, the list holds spaces at either end and a trailing
  // newline, which an end anchor such as "$" can let through in some regex modes.
  const char* invalid[] = {
      "",          "plain",     "a@b",      "a@b.1",    "a..b@c.com",
      ".a@b.com",  "a.@b.com",  "a@-b.com", "a@b.com ", " a@b.com",
      "a b@c.com", "a@b.com\n", "a@@b.com", "a@b..com", "\"unclosed@b.com",
      "a@b.c-",
  };
  for (const char* text : invalid)
    EXPECT_FALSE(ValidatingUtils::isEmail(QString::fromUtf8(text))) << text;

  // A long near-miss must answer promptly rather than backtrack for ever.
  QString nearMiss = QStringLiteral("a@");
  // Gives "a@", forty "a." labels and then "-!", so the text looks like a good domain until its
  // last characters and a pattern with nested repeats would try a huge number of splits.
  for (int i = 0; i < 40; ++i) nearMiss += QStringLiteral("a.");
  nearMiss += QStringLiteral("-!");
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(ValidatingUtils::isEmail(nearMiss));
  EXPECT_LT(timer.elapsed(), 2000);
}

TEST(Validator, PhoneAndIpPatterns) {
  // An absent or empty number passes here; making the field mandatory is left to the required
  // validator.
  EXPECT_EQ(Validator::validateMobile(std::nullopt), std::nullopt);
  EXPECT_EQ(Validator::validateMobile(QString()), std::nullopt);
  EXPECT_EQ(Validator::validateMobile(QStringLiteral("(012)-345-6789")), std::nullopt);
  EXPECT_EQ(Validator::validateMobile(QStringLiteral("call (012)-345-6789 now")), std::nullopt);
  // The pattern is searched for within the text, so a leading "x" and an eleventh digit do no
  // harm.
  EXPECT_TRUE(ValidatingUtils::isPhoneNumber(QStringLiteral("x(012)-345-67890")));
  EXPECT_FALSE(ValidatingUtils::isPhoneNumber(QStringLiteral("(012) 345-6789")));
  // Arabic-Indic digits are refused: only ASCII 0-9 count, although a Unicode-aware digit class
  // would match these.
  EXPECT_FALSE(ValidatingUtils::isPhoneNumber(QString::fromUtf8("(٠١٢)-345-6789")));

  // Each part may have leading zeros up to three digits in all, so "010" and "04" pass while
  // "0001" fails. Nothing may stand before or after the four parts, not even a newline.
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"010.0.0.1", true},   {"127.0.0.1", true},  {"255.255.255.255", true},
      {"0.0.0.0", true},     {"1.2.3.04", true},   {"256.1.1.1", false},
      {"1.2.3", false},      {" 1.2.3.4", false},  {"1.2.3.4 ", false},
      {"1.2.3.4\n", false},  {"1.2.3.4.5", false}, {"+1.2.3.4", false},
      {"0001.2.3.4", false}, {"1..2.3", false},    {"", false},
      {"a.b.c.d", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Validator::ip(QString::fromLatin1(c.text)), c.valid) << c.text;
}

// Names of this device and its stations.
TEST(Validator, NameRefusesControlCharactersAnywhereAndCountsCodePointsOfTheTrimmedText) {
  // Control characters are looked for in the raw text before trimming and before the length check:
  // "\tBar" is refused although trimming would remove the tab, and 60 letters with "\r" report the
  // control character and not the length. The limit of 50 applies after trimming, so 50 letters
  // between two spaces pass and 51 fail.
  const struct {
    QString text;
    std::optional<NameRuleBreak> result;
  } cases[] = {
      {QStringLiteral("Bar 2"), std::nullopt},
      {QString(50, u'x'), std::nullopt},
      {QStringLiteral(" ") + QString(50, u'x') + QStringLiteral(" "), std::nullopt},
      {QString(51, u'x'), NameRuleBreak::tooLong},
      {QStringLiteral("Quầy bar số 2"), std::nullopt},
      {QStringLiteral("a") + QChar(0x85) + QStringLiteral("b"),
       NameRuleBreak::controlCharacter},  // a C1 control
      {QStringLiteral("a") + QChar(0x2029) + QStringLiteral("b"), NameRuleBreak::controlCharacter},
      {QStringLiteral("\tBar"), NameRuleBreak::controlCharacter},
      {QStringLiteral("a") + QChar(0x7F) + QStringLiteral("b"), NameRuleBreak::controlCharacter},
      {QString(60, u'x') + QStringLiteral("\r"), NameRuleBreak::controlCharacter},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Validator::name(c.text), c.result) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace zelmora
