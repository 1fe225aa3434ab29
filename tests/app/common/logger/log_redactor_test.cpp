#include "app/common/utils/log_redactor.h"

#include <gtest/gtest.h>

#include <QtCore/QUrl>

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
