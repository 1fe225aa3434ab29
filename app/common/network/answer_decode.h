#pragma once

// Decoding the answer of one named REST operation. A body that is empty, not JSON or not the
// shape the operation expects fails as a JsonError whose text names the operation, so a
// malformed answer is never mistaken for an empty success and the log says which call it was.
//
//   return decodeAnswer("OrderApi.voidOrder", send(call), answer_decode::boolean);
//   return decodeAnswer("OrderApi.placeOrder", send(call), answer_decode::record<PlaceOrderRes>);
//   return decodeAnswer("ProductApi.getProducts", fetchAnswer(call),    // large lists: the text
//                       answer_decode::recordArray<Product>);            // goes to readsFast

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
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

// Writes one log line per skipped list element: the operation, the index and the key path
// (never a value of the answer).
void logSkippedElements(std::string_view operation, const SkippedElements& skipped);

// Decodes an answer's text: the parser is chosen by readsFast (large answers by the fast one),
// the decoder is the same for both. Parse errors read as RestApi::send reports them. `readable`
// is the bytes of the text's buffer from its start (FastJsonDocument::parse).
template <class Decode>
std::invoke_result_t<Decode&, JsonView> decodeAnswerText(std::string_view operation,
                                                         std::string_view text, Decode& decode,
                                                         std::size_t readable = 0) {
  std::unique_ptr<FastJsonDocument> fast;
  if (readsFast(text.size())) fast = FastJsonDocument::parse(text, readable);
  std::optional<Json> tree;
  if (!fast) tree = parseAnswerJson(text);
  SkippedElements skipped;
  auto result = decode(fast ? fast->root() : JsonView(*tree));
  logSkippedElements(operation, skipped);
  return result;
}

// Awaits `body` (the answer as RestApi::send or RestApi::fetchAnswer reads it) and decodes it;
// JSON errors of either step are renamed, HTTP errors pass unchanged. `operation` must outlive
// the call (a literal).
template <class Decode>
QCoro::Task<std::invoke_result_t<Decode, const Json&>> decodeAnswer(std::string_view operation,
                                                                    QCoro::Task<Json> body,
                                                                    Decode decode) {
  try {
    const Json json = co_await std::move(body);
    SkippedElements skipped;
    auto result = decode(json);
    logSkippedElements(operation, skipped);
    co_return result;
  } catch (const JsonError& error) {
    throw namedAnswerError(operation, error);
  }
}
template <class Decode>
QCoro::Task<std::invoke_result_t<Decode, JsonView>> decodeAnswer(std::string_view operation,
                                                                 QCoro::Task<AnswerText> body,
                                                                 Decode decode) {
  try {
    const AnswerText answer = co_await std::move(body);
    co_return decodeAnswerText(
        operation,
        std::string_view(answer.body.constData(), static_cast<std::size_t>(answer.body.size())),
        decode, static_cast<std::size_t>(answer.body.size()) + answer.room);
  } catch (const JsonError& error) {
    throw namedAnswerError(operation, error);
  }
}

// The envelopes many operations share, as decoders for decodeAnswer.
namespace answer_decode {

// "data" must be a boolean.
BaseResponse<bool> boolean(JsonView body);
// "data" decoded by the record's own decoder.
template <class T>
BaseResponse<T> record(JsonView body) {
  return BaseResponse<T>::fromJson(body);
}
// "data" as a list answer of records (decodeAnswerList): a bad element is skipped, a value
// that is not an array is an error, never an empty list.
template <class T>
BaseResponse<std::vector<T>> recordArray(JsonView body) {
  return BaseResponse<std::vector<T>>::fromJson(body, rest_decode::list<T>());
}

// The list envelope of records.
template <class T>
BaseListResponse<T> recordList(JsonView body) {
  return BaseListResponse<T>::fromJson(body);
}

}  // namespace answer_decode

}  // namespace zelmora
