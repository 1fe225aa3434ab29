/*
 * Feeds raw bytes to an HttpRequestReader with append() and checks what next() answers: a whole
 * request, a need for more bytes, or the kind of fault. One test runs a table of streams, each
 * through its own reader. The other takes two requests from a single buffer and checks how
 * HttpRequest reads the query, token and body.
 */
#include <gtest/gtest.h>

#include "sample_backend/http_message.h"

namespace zelmora_test {
namespace {

using sample_backend::HttpRequest;
using sample_backend::HttpRequestReader;
using Status = HttpRequestReader::Status;

TEST(HttpRequestReader, CutsRequestsOutOfTheStream) {
  struct Case {
    const char* name;
    QByteArray bytes;
    Status status;
  };
  // The announced 1025 bytes are one over the 1024 given to the reader below, and the refusal
  // needs no byte of the body. The endless header is refused too, although its line has not ended.
  const Case cases[] = {
      {"body by length", "POST /a?x=1 HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", Status::request},
      {"body not all there", "POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\n{}", Status::incomplete},
      {"headers not all there", "GET /a HTTP/1.1\r\nHost: x\r\n", Status::incomplete},
      {"chunked body", "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       Status::lengthRequired},
      {"bad length", "POST /a HTTP/1.1\r\nContent-Length: -3\r\n\r\n", Status::malformed},
      {"no version", "GET /a\r\n\r\n", Status::malformed},
      {"absolute target", "GET http://x/a HTTP/1.1\r\n\r\n", Status::malformed},
      {"header without colon", "GET /a HTTP/1.1\r\nbroken\r\n\r\n", Status::malformed},
      {"body over the limit", "POST /a HTTP/1.1\r\nContent-Length: 1025\r\n\r\n",
       Status::bodyTooLarge},
      {"endless headers", "GET /a HTTP/1.1\r\nX: " + QByteArray(70 * 1024, 'a'),
       Status::headersTooLarge},
  };
  for (const Case& c : cases) {
    HttpRequestReader reader(1024);
    reader.append(c.bytes);
    HttpRequest request;
    EXPECT_EQ(reader.next(request), c.status) << c.name;
  }
}

TEST(HttpRequestReader, ReadsPipelinedRequestsInOrder) {
  HttpRequestReader reader;
  // The first request holds escapes (%20 is a space, %5B%5D is []) and a repeated key, the second
  // a lower-case header name, which must still give the body its length of 3.
  reader.append(
      "GET /api/v1/kiosk/catalog/products-by-ids?shopId=s%201&ids%5B%5D=a&ids%5B%5D=b HTTP/1.1\r\n"
      "Authorization: Bearer tok-1\r\n\r\n"
      "PUT /b HTTP/1.1\r\ncontent-length: 3\r\n\r\nabc");
  HttpRequest first;
  ASSERT_EQ(reader.next(first), Status::request);
  EXPECT_EQ(first.method, "GET");
  EXPECT_EQ(first.path, "/api/v1/kiosk/catalog/products-by-ids");
  EXPECT_EQ(first.queryValue(QStringLiteral("shopId")), QStringLiteral("s 1"));
  EXPECT_EQ(first.queryValues(QStringLiteral("ids[]")),
            (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_FALSE(first.queryValue(QStringLiteral("filter")));
  EXPECT_EQ(first.bearerToken(), QByteArray("tok-1"));
  HttpRequest second;
  ASSERT_EQ(reader.next(second), Status::request);
  EXPECT_EQ(second.method, "PUT");
  EXPECT_EQ(second.body, "abc");
  EXPECT_FALSE(second.bearerToken());
  // Both requests have been consumed, so the empty rest asks for more bytes.
  EXPECT_EQ(reader.next(second), Status::incomplete);
}

}  // namespace
}  // namespace zelmora_test
