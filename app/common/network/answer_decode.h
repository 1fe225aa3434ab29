#pragma once

// Decoding the answer of one named REST operation. A body that is empty, not JSON or not the
// shape the operation expects fails as a JsonError whose text names the operation, so a
// malformed answer is never mistaken for an empty success and the log says which call it was.
//
//   co_return co_await decodeAnswer("ProductApi.getProducts", send(call),
//                                   [](const Json& body) { return
//                                   BaseResponse<...>::fromJson(body); });

#include <QCoro/QCoroTask>
#include <string_view>
#include <type_traits>
#include <utility>

#include "app/common/json/json_codec.h"

namespace zelmora {

// The same error (kind and key path kept) with the operation named in its reason.
JsonError namedAnswerError(std::string_view operation, const JsonError& error);

// Awaits `body` (the answer as RestApi::send reads it) and decodes it; JSON errors of either
// step are renamed, HTTP errors pass unchanged.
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

}  // namespace zelmora
