#include "app/common/network/answer_decode.h"

#include <string>

namespace zelmora {

JsonError namedAnswerError(std::string_view operation, const JsonError& error) {
  return JsonError(error.kind(), "the answer of " + std::string(operation) + ": " + error.reason(),
                   error.path());
}

namespace answer_decode {

BaseResponse<bool> boolean(const Json& body) {
  return BaseResponse<bool>::fromJson(body);
}

BaseResponse<Json> object(const Json& body) {
  return BaseResponse<Json>::fromJson(body, rest_decode::object());
}

BaseResponse<std::vector<Json>> objectListOrEmpty(const Json& body) {
  return BaseResponse<std::vector<Json>>::fromJson(
      body, rest_decode::listOrEmpty<Json>(rest_decode::object()));
}

BaseListResponse<Json> objectList(const Json& body) {
  return BaseListResponse<Json>::fromJson(body, rest_decode::object());
}

}  // namespace answer_decode
}  // namespace zelmora
