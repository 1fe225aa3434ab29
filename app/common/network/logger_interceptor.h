#pragma once

// Writes one error line for every failed call: the error kind and message, and for a bad
// status the start of the response body with its secrets masked (LogRedactor::bodyExcerpt).
// A cancelled call is no failure: one debug line. Nothing of the request is written.

#include "app/common/network/http_client.h"

namespace zelmora {

class LoggerInterceptor : public Interceptor {
 public:
  static constexpr const char* kPrefix = "[HTTP] Request failed: ";

  QCoro::Task<ErrorStep> onError(HttpError error) override;
};

}  // namespace zelmora
