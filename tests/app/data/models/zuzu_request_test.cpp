/*
 * Checks how deduct and message requests are signed, written out and logged, and how the service's
 * answers are decoded. The signing tests build a fixed request, let fieldText join its fields
 * behind a timestamp in seconds, and compare generateToken with a known digest. bindToken takes
 * that timestamp from a clock and returns a signed copy, whose form and JSON are compared as exact
 * text. The answer tests run the other way, from JSON text through fromJson.
 */
#include <gtest/gtest.h>

#include "app/common/utils/log_redactor.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/zuzu_request.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// Digests below were computed outside the program with md5sum over the same texts.
const QString kKey = qs("k3y-S3cret!");

// The values set here all enter the signed text, so changing one means recomputing the digests
// below. pdn keeps its default, which the expected texts show as zelmora, and ts and tk stay empty
// until bindToken.
DeductRequest cafeDeduct() {
  DeductRequest r;
  r.orderid = qs("15");
  r.total = 50.0;
  r.user = qs("u");
  r.pcn = qs("PC01");
  r.pcip = qs("10.0.0.5");
  r.tid = qs("t1");
  r.m = DeductRequest::kDeduct;
  return r;
}

// The non-ASCII content makes the digest and the form depend on the UTF-8 bytes. sender and
// sender_detail keep their defaults.
ZuzuMessRequest cafeMessage() {
  ZuzuMessRequest r;
  r.content = qs("Đơn 15 đã xác nhận");
  r.pcn = qs("PC01");
  r.pcip = qs("10.0.0.5");
  r.user = qs("u");
  return r;
}

TEST(ZuzuSigningTest, DeductTokenIsTheDigestOfKeyAndInnerDigest) {
  const DeductRequest r = cafeDeduct();
  // The total must keep its ".0": signing "50" instead of "50.0" would give another digest.
  EXPECT_EQ(r.fieldText(100), qs("100|15|50.0|u|PC01|10.0.0.5|zelmora|t1|1"));
  // md5("100|15|50.0|u|PC01|10.0.0.5|zelmora|t1|1") = 13553996e0f6ecee21153880aaff0f60
  EXPECT_EQ(r.generateToken(kKey, 100), qs("a985d9cc11084d0d58e2ba085a927115"));
  // A missing key signs with the empty text: md5 of the inner digest alone.
  EXPECT_EQ(r.generateToken(QString(), 100), qs("1be9684c2df742f0d7711cda75c60da6"));
}

TEST(ZuzuSigningTest, OrderWithoutExternalDataSignsNullAndSendsBareKeys) {
  PosOrder order;
  order.incrementId = 7;
  order.grandTotal = 5'000'000;  // cents
  const DeductRequest plain = DeductRequest::forOrder(order, DeductRequest::kCheck);
  // Cents become units: 5,000,000 / 100 = 50000.0.
  EXPECT_EQ(plain.total, 50000.0);
  EXPECT_EQ(plain.ts, std::nullopt);
  EXPECT_EQ(plain.tk, std::nullopt);

  // Microseconds are cut down to whole seconds. Rounding would give 1700000001 and a different
  // token.
  const FixedClock clock(1'700'000'000'999'999);  // just before the next second
  const DeductRequest r = plain.bindToken(kKey, clock);
  EXPECT_EQ(r.fieldText(1'700'000'000), qs("1700000000|7|50000.0|null|null|null|zelmora|null|0"));
  EXPECT_EQ(r.ts, 1'700'000'000);
  EXPECT_EQ(r.tk, qs("e878d921a377db6fe0f62e387e576e48"));
  // The absent user, pcn, pcip and tid are signed as the word null but sent as bare keys without
  // an equals sign.
  EXPECT_EQ(r.toForm(),
            QByteArray("orderid=7&total=50000.0&user&pcn&pcip&pdn=zelmora&tid&ts=1700000000"
                       "&tk=e878d921a377db6fe0f62e387e576e48&m=0"));

  // Signing changes ts and tk only.
  DeductRequest back = r;
  back.ts.reset();
  back.tk.reset();
  EXPECT_EQ(back, plain);
}

TEST(ZuzuSigningTest, DeductFormKeepsTheMapOrder) {
  // 100,000,000 microseconds are second 100, so the token equals the one computed for 100 in the
  // first signing test.
  const FixedClock clock(100'000'000);
  const DeductRequest r = cafeDeduct().bindToken(kKey, clock);
  // The form has its own order: ts follows tid here, while the signed text starts with it.
  EXPECT_EQ(r.toForm(), QByteArray("orderid=15&total=50.0&user=u&pcn=PC01&pcip=10.0.0.5&pdn=zelmora"
                                   "&tid=t1&ts=100&tk=a985d9cc11084d0d58e2ba085a927115&m=1"));
  EXPECT_EQ(
      dumpJson(r.toJson()),
      R"({"orderid":"15","total":50.0,"user":"u","pcn":"PC01","pcip":"10.0.0.5",)"
      R"("pdn":"zelmora","tid":"t1","ts":100,"tk":"a985d9cc11084d0d58e2ba085a927115","m":1})");
}

TEST(ZuzuSigningTest, MessageSignsItsOwnFieldOrderWithSenderDetailBesideTheKey) {
  const ZuzuMessRequest r = cafeMessage();
  EXPECT_EQ(r.fieldText(1'700'000'000),
            qs("1700000000|ZELMORA|u|PC01|10.0.0.5|Đơn 15 đã xác nhận"));
  // md5 of that text's UTF-8 bytes = 306d7d8a77850206e7008e6dbde0c75d
  EXPECT_EQ(r.generateToken(kKey, 1'700'000'000), qs("c86aba8c3729d5c24b9777d8cc65f166"));
  ZuzuMessRequest detailed = r;
  detailed.sender_detail = qs("desk");
  // sender_detail is missing from the field text yet changes the token, so a test of fieldText
  // alone would not notice it.
  EXPECT_EQ(detailed.fieldText(1'700'000'000), r.fieldText(1'700'000'000));
  EXPECT_EQ(detailed.generateToken(kKey, 1'700'000'000), qs("bab97bd807cb393b48694ebe15dcb57d"));

  const FixedClock clock(1'700'000'000'000'000);
  const ZuzuMessRequest signedMess = r.bindToken(kKey, clock);
  EXPECT_EQ(signedMess.sender, qs("ZELMORA"));
  EXPECT_EQ(signedMess.sender_detail, QString());
  // Spaces become plus signs and the other bytes uppercase escapes, so the letter Đ is sent as
  // %C4%90.
  EXPECT_EQ(signedMess.toForm(),
            QByteArray("content=%C4%90%C6%A1n+15+%C4%91%C3%A3+x%C3%A1c+nh%E1%BA%ADn&sender=ZELMORA"
                       "&pcn=PC01&pcip=10.0.0.5&user=u&sender_detail=&ts=1700000000"
                       "&tk=c86aba8c3729d5c24b9777d8cc65f166"));
}

TEST(ZuzuSigningTest, RequestsSignedInOneSecondShareTsAndDifferByTheirFields) {
  FixedClock clock(42'000'000);
  const DeductRequest a = cafeDeduct().bindToken(kKey, clock);
  // The clock now stands at 42,999,999 microseconds, still second 42.
  clock.advance(999'999);
  DeductRequest other = cafeDeduct();
  other.orderid = qs("16");
  const DeductRequest b = other.bindToken(kKey, clock);
  EXPECT_EQ(a.ts, 42);
  EXPECT_EQ(b.ts, 42);
  EXPECT_NE(a.tk, b.tk);
  // Signing adds nothing random: equal fields within one second give an equal request, token
  // included.
  EXPECT_EQ(cafeDeduct().bindToken(kKey, clock), a);
}

TEST(ZuzuSigningTest, FormEncodesReservedBytesAndNonStringScalars) {
  // A literal plus must be escaped as %2B because a bare one stands for a space. Null gives a bare
  // key, an empty text gives "e=".
  const Json form = parseJson(R"({"a b":"x&y=z+1%","n":-3,"d":12.5,"f":true,"e":"","z":null})");
  EXPECT_EQ(formEncode(form), QByteArray("a+b=x%26y%3Dz%2B1%25&n=-3&d=12.5&f=true&e=&z"));
}

TEST(ZuzuSigningTest, LogFormCarriesNeitherTokenNorKey) {
  const FixedClock clock(100'000'000);
  const DeductRequest r = cafeDeduct().bindToken(kKey, clock);
  // The whole dump is searched, so a token copied into another member would be found too.
  const std::string logged = dumpJson(r.toLogJson());
  EXPECT_EQ(logged.find(r.tk->toStdString()), std::string::npos);
  EXPECT_EQ(logged.find(kKey.toStdString()), std::string::npos);
  EXPECT_EQ(r.toLogJson()["tk"], LogRedactor::mask().toStdString());
  EXPECT_EQ(r.toLogJson()["ts"], 100);
  const ZuzuMessRequest m = cafeMessage().bindToken(kKey, clock);
  EXPECT_EQ(m.toLogJson()["tk"], LogRedactor::mask().toStdString());
  // Unsigned requests log as they are.
  EXPECT_EQ(cafeDeduct().toLogJson(), cafeDeduct().toJson());
}

TEST(ZuzuAnswerTest, StatusMustBeTheTextOne) {
  const struct {
    const char* json;
    bool success;
  } cases[] = {
      {R"({"status":"1","message":"ok"})", true},
      {R"({"status":"0","message":"low balance"})", false},
      {R"({"status":"01"})", false},
      {R"({})", false},
  };
  // The comparison is on text, not on a number: "01" fails, and so does an absent status.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ZuzuDeductRes::fromJson(parseJson(c.json)).isSuccess(), c.success);
  }
  const ZuzuDeductRes res =
      ZuzuDeductRes::fromJson(parseJson(R"({"data":"d","error":null,"message":"m","status":"1"})"));
  EXPECT_EQ(dumpJson(res.toJson()), R"({"data":"d","error":null,"message":"m","status":"1"})");
}

TEST(ZuzuAnswerTest, NonTextMembersFailTheDecode) {
  for (const char* json :
       {R"({"status":1})", R"({"message":{"a":1}})", R"({"data":[1]})", R"({"error":false})"}) {
    SCOPED_TRACE(json);
    // Only the first seven characters of the message are compared. A numeric status 1 is an error
    // here, not a success.
    EXPECT_EQ(decodeFailure([&] { ZuzuDeductRes::fromJson(parseJson(json)); }).substr(0, 7),
              "type at");
  }
}

TEST(ZuzuAnswerTest, InfoKeepsWhateverTheServiceSends) {
  const ZuzuInfo info = ZuzuInfo::fromJson(parseJson(R"({"rd":{"x":[1,2]},"ver":3})"));
  EXPECT_EQ(info.rd, parseJson(R"({"x":[1,2]})"));
  EXPECT_EQ(info.ver, Json(3));
  // Absent members decode to null and are written back as null.
  EXPECT_EQ(dumpJson(ZuzuInfo::fromJson(parseJson("{}")).toJson()), R"({"rd":null,"ver":null})");
}

}  // namespace
}  // namespace zelmora
