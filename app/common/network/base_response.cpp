#include "app/common/network/base_response.h"

namespace zelmora {

NetworkError NetworkError::fromJson(const Json& json) {
  const JsonReader r(json);
  NetworkError e;
  e.code = r.opt<std::int64_t>("code");
  e.timestamp = r.opt<DateTime>("timestamp");
  e.path = r.opt<QString>("path");
  e.method = r.opt<QString>("method");
  e.error = r.opt<QString>("error");
  e.message = r.opt<QString>("message");
  e.response = r.opt<Json>("response");
  return e;
}

Json NetworkError::toJson() const {
  return JsonWriter()
      .put("code", code)
      .put("timestamp", timestamp)
      .put("path", path)
      .put("method", method)
      .put("error", error)
      .put("message", message)
      .put("response", response)
      .take();
}

}  // namespace zelmora
