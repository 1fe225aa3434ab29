#include "app/common/utils/log_redactor.h"

#include <gtest/gtest.h>

#include <QtCore/QUrl>
#include <nlohmann/json.hpp>

#include "app/common/utils/secret_registry.h"
#include "tests/support/thread_cpu_time.h"

using zelmora::LogRedactor;

namespace {

struct BodyCase {
  const char* name;
  QByteArray body;
  QStringList extraKeys;
  QString expected;
};

TEST(LogRedactor, Bodies) {
  const BodyCase cases[] = {
      {"json at any depth, order kept, null left as null",
       R"({"phone":"0901","password":"p@ss","pin":1234,"nested":{"accessToken":"abc","refresh_token":null},"items":[{"managerPin":"9999","name":"Tea"}]})",
       {},
       R"({"phone":"0901","password":"***","pin":"***","nested":{"accessToken":"***","refresh_token":null},"items":[{"managerPin":"***","name":"Tea"}]})"},
      {"payment secrets",
       R"({"clientSecret":"pi_1_secret_2","cardNumber":"4111111111111111","cvv":"123","orderId":"o1"})",
       {},
       R"({"clientSecret":"***","cardNumber":"***","cvv":"***","orderId":"o1"})"},
      {"a caller's own secret key",
       R"({"type":"deduct","key":"s3cr3t","ip":"10.0.0.5"})",
       {"key"},
       R"({"type":"deduct","key":"***","ip":"10.0.0.5"})"},
      {"the same key is kept for other callers",
       R"({"key":"out_of_stock"})",
       {},
       R"({"key":"out_of_stock"})"},
      {"JWT inside an ordinary string",
       R"({"note":"t eyJhbGciOi.eyJzdWIiOi.c2ln end"})",
       {},
       R"({"note":"t *** end"})"},
      {"form fields",
       "phone=0901&pin=1234&brand=abc&pass%77ord=x",
       {},
       "phone=0901&pin=***&brand=abc&pass%77ord=***"},
      {"plain text",
       "login with password: hunter2, shop 12",
       {},
       "login with password: ***, shop 12"},
      {"words alone are not secrets",
       "Shipping PIN pad ready; spinner on",
       {},
       "Shipping PIN pad ready; spinner on"},
      {"empty body", "", {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LogRedactor::body(c.body, c.extraKeys), c.expected) << c.name;
}

TEST(LogRedactor, HeadersUrlsAndText) {
  EXPECT_EQ(LogRedactor::header("Authorization", "Bearer abc.def.ghi"), "Bearer ***");
  EXPECT_EQ(LogRedactor::header("x-api-key", "k1"), "***");
  EXPECT_EQ(LogRedactor::header("Cookie", "sid=1"), "***");
  EXPECT_EQ(LogRedactor::header("device-id", "abc-123"), "abc-123");
  EXPECT_EQ(LogRedactor::url(QUrl("https://u:pw@h.test/api?token=abc&page=1")),
            "https://u:***@h.test/api?token=***&page=1");
  EXPECT_EQ(LogRedactor::scrubText(R"(saved {"access_token":"a\"b","qty":2})"),
            R"(saved {"access_token":"***","qty":2})");
  EXPECT_EQ(LogRedactor::scrubText("login {'password': 'hunter2', 'pin': '1234', 'shop': 'a'}"),
            "login {'password': '***', 'pin': '***', 'shop': 'a'}");
  EXPECT_EQ(LogRedactor::scrubText(R"(body "{\"pin\":\"1234\",\"qty\":2}")"),
            R"(body "{\"pin\":\"***\",\"qty\":2}")");
  EXPECT_EQ(LogRedactor::scrubText("Authorization: Basic dXNlcjpwYXNz"),
            "Authorization: Basic ***");
  EXPECT_EQ(LogRedactor::scrubText("GET https://h.test/x?refreshToken=r1 200"),
            "GET https://h.test/x?refreshToken=*** 200");
}

}  // namespace

namespace {

using zelmora::SecretRegistry;

// Holds one secret as the current access token for a scope.
struct SecretRegistryGuard {
  explicit SecretRegistryGuard(const QString& token) {
    SecretRegistry::set(SecretRegistry::Slot::accessToken, token);
  }
  ~SecretRegistryGuard() { SecretRegistry::clear(); }
};

QByteArray nested(int depth, const QByteArray& inner = {}) {
  return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

TEST(LogRedactor, BodiesNestedTooDeeplyAreMaskedAsText) {
  // Unclosed, closed with a secret around it, and a valid JSON just over the limit.
  const QByteArray unclosed(20'000, '[');
  EXPECT_EQ(LogRedactor::body(unclosed), QString::fromLatin1(unclosed));

  const QByteArray deep = R"({"password":"hunter2","list":)" + nested(20'000) + "}";
  const QString masked = LogRedactor::body(deep);
  EXPECT_TRUE(masked.startsWith(R"({"password":"***","list":[[[)"))
      << masked.left(40).toStdString();
  EXPECT_FALSE(masked.contains("hunter2"));

  const QByteArray overLimit = nested(LogRedactor::kMaxJsonDepth + 1, R"({"pin":"1234"})");
  EXPECT_FALSE(LogRedactor::body(overLimit).contains("1234"));
  EXPECT_EQ(LogRedactor::body(nested(LogRedactor::kMaxJsonDepth - 1, R"({"pin":"1234"})")),
            QString::fromLatin1(nested(LogRedactor::kMaxJsonDepth - 1, R"({"pin":"***"})")));

  // A value built in memory is cut at the limit instead of being walked to the bottom.
  nlohmann::ordered_json value = nlohmann::ordered_json::array();
  for (int i = 0; i < 20'000; ++i) {
    nlohmann::ordered_json outer = nlohmann::ordered_json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  const auto redacted = LogRedactor::json(value);
  EXPECT_LE(redacted.dump().size(), std::size_t(2 * LogRedactor::kMaxJsonDepth + 8));
}

TEST(LogRedactor, ObjectsAndListsUnderSensitiveKeysAreMaskedWhole) {
  EXPECT_EQ(
      LogRedactor::body(R"({"a":[1,{"b":2.50}],"credentials":{"user":"u","pw":[1,2]},"c":true})"),
      R"({"a":[1,{"b":2.50}],"credentials":"***","c":true})");
}

// Inputs that made the old pattern search take time quadratic in their length.
TEST(LogRedactor, RunsOfLettersAndDigitsTakeLinearTime) {
  const QString run64k(64 * 1024, u'a');
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"letters", run64k},
      {"letters and digits", QString::fromLatin1("a1b2c3d4").repeated(8 * 1024)},
      {"sensitive names without a separator", QStringLiteral("password").repeated(8 * 1024)},
      {"JWT heads", QStringLiteral("eyJ").repeated(22 * 1024)},
      {"quote before a long name", QStringLiteral("\"") + run64k},
      {"name then spaces", run64k + QString(64 * 1024, u' ') + QStringLiteral("x")},
  };
  for (const auto& c : cases) {
    const auto before = zelmora_test::threadCpuTime();
    const QString out = LogRedactor::scrubText(c.text);
    EXPECT_LT(zelmora_test::threadCpuTime() - before,
              zelmora_test::cpuBound(std::chrono::milliseconds(1000)))
        << c.name;  // quadratic: tens of seconds
    EXPECT_EQ(out, c.text) << c.name;
  }

  // The same run with a secret at its end is still found.
  EXPECT_EQ(LogRedactor::scrubText(run64k + QStringLiteral(" pin=1234")), run64k + " pin=***");
}

QByteArray largeJsonBody(qsizetype bytes) {
  QByteArray body = R"({"token":"tok-SECRET","items":[)";
  for (int i = 0; body.size() < bytes; ++i) {
    if (i) body += ',';
    body += R"({"id":)" + QByteArray::number(i) +
            R"(,"name":"Trà sữa size L","note":"password: p)" + QByteArray::number(i) + R"("})";
  }
  return body + "]}";
}

TEST(LogRedactor, ExcerptOfALargeBodyIsCutAfterMaskingWithItsSize) {
  const QByteArray body = largeJsonBody(1024 * 1024);
  const auto before = zelmora_test::threadCpuTime();
  const QString excerpt = LogRedactor::bodyExcerpt(body);
  const QString whole = LogRedactor::body(body);
  EXPECT_LT(zelmora_test::threadCpuTime() - before,
            zelmora_test::cpuBound(std::chrono::milliseconds(3000)));

  const QString note = QStringLiteral("[cut; %1 bytes in all]\n").arg(body.size());
  ASSERT_TRUE(excerpt.startsWith(note)) << excerpt.left(60).toStdString();
  ASSERT_TRUE(excerpt.endsWith(u"…"));
  const QByteArray shown = excerpt.mid(note.size()).chopped(1).toUtf8();
  EXPECT_LE(shown.size(), LogRedactor::kLoggedBodyBytes);
  EXPECT_GT(shown.size(), LogRedactor::kLoggedBodyBytes - 4);  // cut only back to a boundary
  EXPECT_TRUE(whole.toUtf8().startsWith(shown));
  EXPECT_FALSE(excerpt.contains(QChar::ReplacementCharacter));
  EXPECT_TRUE(shown.startsWith(R"({"token":"***","items":[{"id":0,"name":"Trà sữa size L")"));
  EXPECT_FALSE(excerpt.contains("SECRET"));
  EXPECT_TRUE(whole.contains(R"("note":"password: ***")"));
  EXPECT_FALSE(whole.contains("password: p1"));

  // The cut backs up to the start of a character.
  EXPECT_EQ(LogRedactor::bodyExcerpt(R"("ééé")", 4), "[cut; 8 bytes in all]\n\"é…");

  // Small bodies come whole, without a note.
  EXPECT_EQ(LogRedactor::bodyExcerpt(R"({"pin":"1"})"), R"({"pin":"***"})");
  EXPECT_EQ(LogRedactor::bodyExcerpt("x=1&pin=2"), "x=1&pin=***");
}

// An excerpt masks a huge body only as far as it needs: 20 MB, JSON or text, cost no more than
// a small one.
TEST(LogRedactor, ExcerptsOfHugeBodiesTakeNoLongerThanSmallOnes) {
  QByteArray text;
  while (text.size() < 20 * 1024 * 1024) text += "line 12: value=abc pin=1234 more words\n";
  QByteArray json = R"({"items":[)";
  while (json.size() < 20 * 1024 * 1024) json += R"({"name":"row","pin":"9876"},)";
  json += "{}]}";
  for (const QByteArray* body : {&text, &json}) {
    const auto before = zelmora_test::threadCpuTime();
    const QString excerpt = LogRedactor::bodyExcerpt(*body);
    EXPECT_LT(zelmora_test::threadCpuTime() - before,
              zelmora_test::cpuBound(std::chrono::milliseconds(500)));  // the whole body: seconds
    EXPECT_TRUE(excerpt.startsWith(QStringLiteral("[cut; %1 bytes in all]").arg(body->size())));
    EXPECT_TRUE(excerpt.contains(u"pin=***") || excerpt.contains(u"\"pin\":\"***\""));
    EXPECT_FALSE(excerpt.contains(u"1234") || excerpt.contains(u"9876"));
  }

  // A masked value that takes up the start of a long text: the excerpt ends with it, masked,
  // and nothing past the part read is masked or shown.
  SecretRegistryGuard guard(QStringLiteral("opaque-7f3a9c1e5b2d8f4a6c0e"));
  QByteArray shrinking = "password=" + QByteArray(1024 * 1024, 'S');
  while (shrinking.size() < 2 * 1024 * 1024) shrinking += " seen opaque-7f3a9c1e5b2d8f4a6c0e";
  const QString excerpt = LogRedactor::bodyExcerpt(shrinking);
  EXPECT_TRUE(excerpt.endsWith(u"\npassword=***…")) << excerpt.toStdString();
  EXPECT_FALSE(excerpt.contains(u"SSS") || excerpt.contains(u"opaque"));
}

// Text whose masking shortens it a lot (token-like runs, each masked to "***"): only a window
// of the body is ever masked, and a run cut at the window's edge is left out, not shown in part.
TEST(LogRedactor, ExcerptsOfHugeTextThatMasksShortStayBounded) {
  const QString session = QStringLiteral("sess-4b9e2c7a1f6d3e8b5a0c9f2e");
  SecretRegistryGuard guard(session);
  const QByteArray jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJjYXNoaWVyLTEifQ.c2lnbmF0dXJlLXNpZ24 ";
  const struct {
    const char* name;
    QByteArray run;
  } cases[] = {
      {"JWTs", jwt},
      {"bearer credentials", "Authorization: Bearer " + session.toUtf8() + "\n"},
      {"session tokens", session.toUtf8() + " " + session.toUtf8().toBase64() + " "},
      {"secret pairs", "token=" + session.toUtf8() + "&pin=1234&"},
  };
  for (const auto& c : cases) {
    QByteArray body;
    body.reserve(20 * 1024 * 1024 + c.run.size());
    while (body.size() < 20 * 1024 * 1024) body += c.run;
    const auto before = zelmora_test::threadCpuTime();
    const QString excerpt = LogRedactor::bodyExcerpt(body);
    EXPECT_LT(zelmora_test::threadCpuTime() - before,
              zelmora_test::cpuBound(std::chrono::milliseconds(100)))
        << c.name;  // the whole body masked: more than a second
    EXPECT_TRUE(excerpt.startsWith(QStringLiteral("[cut; %1 bytes in all]\n").arg(body.size())))
        << c.name;
    EXPECT_TRUE(excerpt.contains(u"***")) << c.name;
    for (const char* secret : {"eyJ", "sess-", "c2Vzcy", "1234"})
      EXPECT_FALSE(excerpt.contains(QLatin1String(secret))) << c.name << ": " << secret;
  }
}

// One value as long as a whole huge body: the excerpt reads up to its cut and no further,
// whatever the value is, and still shows its start and masks what it must.
TEST(LogRedactor, ExcerptsStopReadingALongValueAtTheirCut) {
  const qsizetype n = 20 * 1024 * 1024;
  const QByteArray as(n, 'A');
  QByteArray escapes;
  while (escapes.size() < n) escapes += R"(\u00e9\ud83d\ude00\n)";
  QByteArray accents;
  while (accents.size() < n) accents += "é";
  const struct {
    const char* name;
    QByteArray body;
    const char* shown;  // the excerpt after its note starts so
  } cases[] = {
      {"a string", R"({"message":")" + as + R"("})", R"({"message":"AAAA)"},
      {"a string with escapes", R"({"message":")" + escapes + R"("})", "{\"message\":\"é😀\\n"},
      {"a string of two-byte letters", R"({"message":")" + accents + R"("})", "{\"message\":\"éé"},
      {"a string in a list", R"(["a",")" + as + R"("])", R"(["a","AAAA)"},
      {"a key", R"({")" + as + R"(":1})", R"({"AAAA)"},
      {"a secret", R"({"code":"E1","token":")" + as + R"("})", R"({"code":"E1","token":"***")"},
      {"a secret object", R"({"code":"E1","password":{"v":")" + as + R"("}})",
       R"({"code":"E1","password":"***")"},
      {"a number", "[" + QByteArray(n, '7') + "]", "[7777"},
      {"white space", "[1," + QByteArray(n, ' ') + "2]", "[1"},
      {"a text body in quotes", "\"" + as, "\"AAAA"},
  };
  for (const auto& c : cases) {
    const auto before = zelmora_test::threadCpuTime();
    const QString excerpt = LogRedactor::bodyExcerpt(c.body);
    EXPECT_LT(zelmora_test::threadCpuTime() - before,
              zelmora_test::cpuBound(std::chrono::milliseconds(250)))
        << c.name;  // read to its end: seconds
    const QString note = QStringLiteral("[cut; %1 bytes in all]\n").arg(c.body.size());
    EXPECT_TRUE(excerpt.startsWith(note + QString::fromUtf8(c.shown)))
        << c.name << ": " << excerpt.left(80).toStdString();
    EXPECT_LE(excerpt.toUtf8().size(), note.size() + LogRedactor::kLoggedBodyBytes + 3) << c.name;
    EXPECT_FALSE(excerpt.contains(QChar::ReplacementCharacter)) << c.name;
  }
}

class CurrentSecretsTest : public ::testing::Test {
 protected:
  void TearDown() override { SecretRegistry::clear(); }
};

// A server that echoes the current tokens in shapes no key or pattern gives away.
TEST_F(CurrentSecretsTest, TheCurrentTokensAreMaskedInEveryShapeTheyAreEchoedIn) {
  const QString access = QStringLiteral("Zk9pQm7+Xs/4LdTq2vNw");
  const QString refresh = QStringLiteral("r3fr-9b1c4e77d2a0");
  SecretRegistry::set(SecretRegistry::Slot::accessToken, access);
  SecretRegistry::set(SecretRegistry::Slot::refreshToken, refresh);
  const QString accessB64 = QString::fromLatin1(access.toUtf8().toBase64());
  const QString accessB64Url = QString::fromLatin1(
      access.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));

  const struct {
    const char* name;
    QString text;
    QString expected;
  } texts[] = {
      {"raw in a sentence", "session " + access + " expired", "session *** expired"},
      {"in a URL query under an unknown key",
       "GET https://h.test/cb?sid=" + QString::fromLatin1(QUrl::toPercentEncoding(access)) +
           "&page=2",
       "GET https://h.test/cb?sid=***&page=2"},
      {"JSON with escaped slashes written into a message",
       R"(echo {"s":")" + QString(access).replace("/", "\\/") + R"("})", R"(echo {"s":"***"})"},
      {"base64", "ctx=" + accessB64 + ";", "ctx=***;"},
      {"base64url", "ctx " + accessB64Url, "ctx ***"},
      {"refresh token glued into a word", "rt:[" + refresh + "]", "rt:[***]"},
      {"lower-cased", "session " + access.toLower() + " expired", "session *** expired"},
      {"upper-cased", "sid=" + QString::fromLatin1(QUrl::toPercentEncoding(refresh)).toUpper(),
       "sid=***"},
  };
  for (const auto& c : texts) EXPECT_EQ(LogRedactor::scrubText(c.text), c.expected) << c.name;

  // Inside a longer text encoded whole, at every offset and in both alphabets: only the groups
  // of four that also carry a neighbouring byte stay, at most two bytes of the token each end.
  for (const int offset : {0, 1, 2, 3, 4})
    for (const auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
      const QByteArray whole = QByteArray("Bearer ").right(offset) + access.toUtf8() + "!?";
      const QString encoded = QString::fromLatin1(whole.toBase64(options));
      const QString out = LogRedactor::scrubText("auth " + encoded + " end");
      const qsizetype at = out.indexOf(u"***");
      ASSERT_GE(at, 0) << offset << " " << encoded.toStdString();
      EXPECT_LE(at - 5, 4 * ((offset + 2) / 3)) << out.toStdString();
      EXPECT_LE(out.size() - (at + 3) - 4, 8) << out.toStdString();
    }

  EXPECT_EQ(LogRedactor::body(R"({"echo":")" + access.toUtf8() + R"(","n":1})"),
            R"({"echo":"***","n":1})");
  EXPECT_EQ(LogRedactor::body("a=1&sid=" + QUrl::toPercentEncoding(refresh)), "a=1&sid=***");
  EXPECT_EQ(LogRedactor::url(QUrl("https://h.test/x?s=" + refresh)), "https://h.test/x?s=***");
}

// Masked before the cut: a token across the cut shows no half of itself.
TEST_F(CurrentSecretsTest, ATokenAcrossTheCutOfAnExcerptIsMaskedWhole) {
  const QString token = QStringLiteral("opaque-7f3a9c1e5b2d8f4a6c0e");
  SecretRegistry::set(SecretRegistry::Slot::accessToken, token);
  const QByteArray filler(LogRedactor::kLoggedBodyBytes - 20, 'f');
  for (const QByteArray& body : {"note " + filler + " " + token.toUtf8() + " end " + filler,
                                 R"({"echo":")" + filler + token.toUtf8() + filler + R"("})"}) {
    ASSERT_LT(body.indexOf(token.toUtf8()), LogRedactor::kLoggedBodyBytes);
    ASSERT_GT(body.indexOf(token.toUtf8()) + token.size(), LogRedactor::kLoggedBodyBytes);
    const QString excerpt = LogRedactor::bodyExcerpt(body);
    EXPECT_TRUE(excerpt.contains(u"***")) << body.left(10).toStdString();
    EXPECT_FALSE(excerpt.contains(token.left(8))) << body.left(10).toStdString();
  }
}

TEST_F(CurrentSecretsTest, OnlyTheValuesHeldNowAreMaskedAndShortOnesNever) {
  SecretRegistry::set(SecretRegistry::Slot::accessToken, QStringLiteral("first-token-1"));
  SecretRegistry::set(SecretRegistry::Slot::accessToken, QStringLiteral("second-token-2"));
  EXPECT_EQ(LogRedactor::scrubText("first-token-1 second-token-2"), "first-token-1 ***");

  SecretRegistry::set(SecretRegistry::Slot::accessToken, std::nullopt);
  EXPECT_EQ(LogRedactor::scrubText("second-token-2"), "second-token-2");

  SecretRegistry::set(SecretRegistry::Slot::refreshToken, QStringLiteral("a"));
  EXPECT_EQ(LogRedactor::scrubText("a banana"), "a banana");
}

}  // namespace
