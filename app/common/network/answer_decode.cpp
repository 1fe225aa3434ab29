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

}  // namespace answer_decode
}  // namespace zelmora
