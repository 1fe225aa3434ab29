#pragma once

// Decoding the answer of one named REST operation. A body that is empty, not JSON or not the
// shape the operation expects fails as a JsonError whose text names the operation, so a
// malformed answer is never mistaken for an empty success and the log says which call it was.
//
//   return decodeAnswer("OrderApi.voidOrder", send(call), answer_decode::boolean);
//   return decodeAnswer("OrderApi.placeOrder", send(call), answer_decode::record<PlaceOrderRes>);

#include <QCoro/QCoroTask>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"

namespace zelmora {

// The same error (kind and key path kept) with the operation named in its reason.
JsonError namedAnswerError(std::string_view operation, const JsonError& error);

// Awaits `body` (the answer as RestApi::send reads it) and decodes it; JSON errors of either
// step are renamed, HTTP errors pass unchanged. `operation` must outlive the call (a literal).
template <class Decode>
QCoro::Task<std::invoke_result_t<Decode, const Json&>> decodeAnswer(std::string_view operation,
                                                                    QCoro::Task<Json> body,
                                                                    Decode decode) {
  try {
    const Json json = co_await std::move(body);
    co_return decode(json);
  } catch (const JsonError& error) {
    throw namedAnswerError(operation, error);
  }
}

// The envelopes many operations share, as decoders for decodeAnswer.
namespace answer_decode {

// "data" must be a boolean.
BaseResponse<bool> boolean(const Json& body);
// "data" decoded by the record's own decoder.
template <class T>
BaseResponse<T> record(const Json& body) {
  return BaseResponse<T>::fromJson(body);
}
// "data" as a list of records; a value that is not an array is an error, never an empty list.
template <class T>
BaseResponse<std::vector<T>> recordArray(const Json& body) {
  return BaseResponse<std::vector<T>>::fromJson(body, rest_decode::list<T>());
}

// The list envelope of records.
template <class T>
BaseListResponse<T> recordList(const Json& body) {
  return BaseListResponse<T>::fromJson(body);
}

}  // namespace answer_decode

}  // namespace zelmora
