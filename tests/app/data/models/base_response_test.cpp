/*
 * Pins down how server answers are decoded: an envelope with data, errors and a success flag,
 * around a single value, a list or a page of items. The envelope reads its own keys and passes the
 * payload to a decoder, either the type's own or one given by the caller. Page decoders nest
 * inside the envelope's decoder, and a failure deep inside comes out with the full path to the
 * value. Missing and null values fall back to defaults, whereas a value of the wrong type fails
 * the whole decode. NetworkError, the error body, is tested for the same rules and for its written
 * form.
 */
#include <gtest/gtest.h>

#include "app/common/network/base_response.h"
#include "app/data/models/table_info.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

TEST(BaseResponseTest, DecodesServerEnvelopesOfEachShape) {
  // The unknown key traceId must not disturb the decode, so the server can add fields without
  // breaking the client.
  const Json single = parseJson(R"({"data":{"id":"g1","name":"Patio","isVisualize":true},
      "errors":null,"isSuccess":true,"traceId":"ignored"})");
  const auto one = BaseResponse<TableGroup>::fromJson(single);
  EXPECT_EQ(one,
            (BaseResponse<TableGroup>{
                .data = TableGroup{qs("g1"), qs("Patio"), true}, .errors = {}, .isSuccess = true}));

  const Json list = parseJson(R"({"data":[{"id":"a"},{"id":"b","isVisualize":true}],
      "errors":["shop_closed"],"isSuccess":false})");
  const auto many = BaseListResponse<TableGroup>::fromJson(list);
  ASSERT_TRUE(many.data.has_value());
  // Keys missing from an item take their defaults: name stays unset and isVisualize becomes false.
  EXPECT_EQ(*many.data, (std::vector<TableGroup>{{qs("a"), {}, false}, {qs("b"), {}, true}}));
  EXPECT_EQ(many.errors, Json::array({"shop_closed"}));
  EXPECT_FALSE(many.isSuccess);

  // There are two levels named data here: the outer one is the envelope's payload, the inner one
  // is the page's list of items.
  const Json paged = parseJson(R"({"data":{"data":[{"id":"t1"}],"total":41,"pageIndex":2,
      "pageSize":20},"isSuccess":true})");
  const auto page = BaseResponse<PaginationResponse<TableGroup>>::fromJson(paged);
  ASSERT_TRUE(page.data.has_value());
  EXPECT_EQ(*page.data,
            (PaginationResponse<TableGroup>{.data = std::vector<TableGroup>{{qs("t1"), {}, false}},
                                            .total = 41,
                                            .pageIndex = 2,
                                            .pageSize = 20}));
  EXPECT_TRUE(page.isSuccess);

  // Plain values such as bool and text work as payloads without a decoder being passed.
  EXPECT_EQ(BaseResponse<bool>::fromJson(parseJson(R"({"data":true,"isSuccess":true})")).data,
            true);
  EXPECT_EQ(BaseResponse<QString>::fromJson(parseJson(R"({"data":"ok"})")).data, qs("ok"));
}

TEST(BaseResponseTest, AbsentOrNullValuesTakeDefaultsWithoutCallingTheDecoder) {
  // Captured by reference and not reset between passes, so a single unwanted call makes the later
  // checks fail too.
  bool called = false;
  const PayloadDecoder<int> decoder = [&called](JsonView) {
    called = true;
    // A value other than zero, so that a decoded result could not be mistaken for a default one.
    return 1;
  };
  // The same two texts go through all three response types: one lacks the keys, the other has them
  // as null, and both must equal a default-built response.
  for (const char* text : {"{}", R"({"data":null,"errors":null,"isSuccess":null})"}) {
    SCOPED_TRACE(text);
    const auto response = BaseResponse<int>::fromJson(parseJson(text), decoder);
    EXPECT_EQ(response, BaseResponse<int>{});
    EXPECT_FALSE(called);
    EXPECT_EQ(BaseListResponse<int>::fromJson(parseJson(text), decoder), BaseListResponse<int>{});
    EXPECT_EQ(PaginationResponse<int>::fromJson(parseJson(text), decoder),
              PaginationResponse<int>{});
    EXPECT_FALSE(called);
  }
  const auto successWithoutData =
      BaseResponse<int>::fromJson(parseJson(R"({"isSuccess":true,"data":null})"), decoder);
  // Success does not promise a payload: isSuccess can be true while data is unset, so callers have
  // to check both.
  EXPECT_TRUE(successWithoutData.isSuccess);
  EXPECT_FALSE(successWithoutData.data.has_value());
  EXPECT_FALSE(called);
}

TEST(BaseResponseTest, ErrorsAreKeptAsSent) {
  // The server sends errors as a list, a text, an object or a number. The field therefore stays
  // raw Json, and reading it is left to the caller.
  for (const char* errors : {R"(["a","b"])", R"("not_in_shift")", R"({"field":"phone"})", "42"}) {
    SCOPED_TRACE(errors);
    const Json body = parseJson(std::string(R"({"errors":)") + errors + "}");
    EXPECT_EQ(BaseResponse<int>::fromJson(body).errors, parseJson(errors));
    EXPECT_EQ(BaseListResponse<int>::fromJson(body).errors, parseJson(errors));
  }
}

TEST(BaseResponseTest, ListAndPageEdgeCases) {
  const auto empty = BaseListResponse<TableGroup>::fromJson(parseJson(R"({"data":[]})"));
  // An empty list is a value, unlike a missing one, which leaves data unset.
  ASSERT_TRUE(empty.data.has_value());
  EXPECT_TRUE(empty.data->empty());

  struct Case {
    const char* inner;
    std::int64_t total;
    // Optional, unlike total: a page that does not state its index or size leaves them unset,
    // while a missing total becomes 0.
    std::optional<std::int64_t> pageIndex;
    std::optional<std::int64_t> pageSize;
  };
  // Fractions are cut towards zero, not rounded: 12.9 gives 12, 10.2 gives 10, and -3.7 gives -3,
  // where rounding down would give -4.
  for (const Case& c :
       {Case{R"({"data":[]})", 0, {}, {}}, Case{R"({"total":12.9,"pageIndex":1})", 12, 1, {}},
        Case{R"({"total":-3.7,"pageSize":10.2})", -3, {}, 10},
        Case{R"({"total":null,"pageIndex":null,"pageSize":null})", 0, {}, {}}}) {
    SCOPED_TRACE(c.inner);
    const auto page = PaginationResponse<TableGroup>::fromJson(parseJson(c.inner));
    EXPECT_EQ(page.total, c.total);
    EXPECT_EQ(page.pageIndex, c.pageIndex);
    EXPECT_EQ(page.pageSize, c.pageSize);
  }
}

TEST(BaseResponseTest, CustomDecodersSeeEachValueAndTheirFailuresCarryThePath) {
  // Doubling makes the custom decoder visible in the result: a list of 1, 2, 3 can only become 2,
  // 4, 6 if it ran once for every item.
  const PayloadDecoder<int> twice = [](JsonView v) { return JsonCodec<int>::decode(v) * 2; };
  const auto list = BaseListResponse<int>::fromJson(parseJson(R"({"data":[1,2,3]})"), twice);
  EXPECT_EQ(list.data, (std::vector<int>{2, 4, 6}));
  // PaginationResponse::decoder wraps the item decoder into one for the whole page, which the
  // envelope then uses for its payload. The 5 inside comes out as 10.
  const auto page = BaseResponse<PaginationResponse<int>>::fromJson(
      parseJson(R"({"data":{"data":[5],"total":1}})"), PaginationResponse<int>::decoder(twice));
  EXPECT_EQ(page.data->data, std::vector<int>{10});
  // Each level adds its own step to the path: the envelope's data, the page's data, then the index
  // of the item. The custom decoder itself knows nothing of where its value stands.
  EXPECT_EQ(decodeFailure([&] {
              BaseResponse<PaginationResponse<int>>::fromJson(
                  parseJson(R"({"data":{"data":["x"]}})"), PaginationResponse<int>::decoder(twice));
            }),
            "type at data.data[0]");
}

TEST(BaseResponseTest, WrongTypesFailTheWholeDecodeNamingTheKey) {
  struct Case {
    const char* body;
    // One common signature lets a single table hold decoders for different response types.
    std::function<void(const Json&)> decode;
    const char* failure;
  };
  // These wrappers drop the decoded value, since the cases below are about the failure alone.
  const auto single = [](const Json& j) { BaseResponse<TableGroup>::fromJson(j); };
  const auto list = [](const Json& j) { BaseListResponse<TableGroup>::fromJson(j); };
  const auto paged = [](const Json& j) {
    BaseResponse<PaginationResponse<TableGroup>>::fromJson(j);
  };
  const auto flag = [](const Json& j) { BaseResponse<bool>::fromJson(j); };
  const auto error = [](const Json& j) { NetworkError::fromJson(j); };
  // The path names the innermost value at fault, such as data[0].isVisualize, and is empty when
  // the root itself is not an object. A timestamp of the wrong JSON type reports "type", while a
  // text that is no date reports "format".
  const Case cases[] = {
      {R"({"isSuccess":"true"})", single, "type at isSuccess"},
      {R"({"data":[{"id":"g"}]})", single, "type at data"},
      {R"({"data":{"id":7}})", single, "type at data.id"},
      {R"({"data":{"id":"g"}})", list, "type at data"},
      {R"({"data":[{"isVisualize":"no"}]})", list, "type at data[0].isVisualize"},
      {R"({"data":{"data":[],"total":"3"}})", paged, "type at data.total"},
      {R"({"data":{"data":{}}})", paged, "type at data.data"},
      {R"({"data":"true"})", flag, "type at data"},
      {R"({"code":"500"})", error, "type at code"},
      {R"({"message":["x"]})", error, "type at message"},
      {R"({"timestamp":1700000000})", error, "type at timestamp"},
      {R"({"timestamp":"yesterday"})", error, "format at timestamp"},
      {R"([])", single, "type at "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(decodeFailure([&] { c.decode(parseJson(c.body)); }), c.failure);
  }
}

TEST(NetworkErrorTest, DecodesTheServerBodyAndWritesItBackInOrder) {
  // Covers two lenient points: the fractional code 401.9 is cut to 401, and the unknown key extra
  // is dropped, so it is missing from the text written back.
  const Json body = parseJson(R"({"code":401.9,"timestamp":"2024-03-01T07:30:05.123Z",
      "path":"/api/v1/kiosk/shift","method":"GET","error":"not_in_shift",
      "message":"Shift is closed","response":{"shiftId":["s1"]},"extra":1})");
  const NetworkError e = NetworkError::fromJson(body);
  EXPECT_EQ(e, (NetworkError{.code = 401,
                             .timestamp = DateTime::utc(2024, 3, 1, 7, 30, 5, 123),
                             .path = qs("/api/v1/kiosk/shift"),
                             .method = qs("GET"),
                             .error = qs("not_in_shift"),
                             .message = qs("Shift is closed"),
                             .response = parseJson(R"({"shiftId":["s1"]})")}));
  // The Z at the end marks the time as UTC, and it is written again by the encoder together with
  // the milliseconds.
  EXPECT_TRUE(e.timestamp->isUtc());
  EXPECT_EQ(dumpJson(e.toJson()),
            R"({"code":401,"timestamp":"2024-03-01T07:30:05.123Z","path":"/api/v1/kiosk/shift",)"
            R"("method":"GET","error":"not_in_shift","message":"Shift is closed",)"
            R"("response":{"shiftId":["s1"]}})");
  EXPECT_EQ(NetworkError::fromJson(e.toJson()), e);

  // Without a zone mark the same kind of text is read as local time. A space in place of the T is
  // accepted.
  const NetworkError local =
      NetworkError::fromJson(parseJson(R"({"timestamp":"2024-03-01 07:30:05"})"));
  EXPECT_EQ(local.timestamp, DateTime::local(2024, 3, 1, 7, 30, 5));
  EXPECT_FALSE(local.timestamp->isUtc());

  const NetworkError empty = NetworkError::fromJson(Json::object());
  EXPECT_EQ(empty, NetworkError{});
  // Unset fields are written as null rather than left out, so the seven keys are present in every
  // case shown here.
  EXPECT_EQ(
      dumpJson(empty.toJson()),
      R"({"code":null,"timestamp":null,"path":null,"method":null,"error":null,"message":null,"response":null})");
}

}  // namespace
}  // namespace zelmora
