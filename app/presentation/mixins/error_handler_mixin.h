#pragma once

// Turns a failure caught by a state holder into one message for its completion callback and
// one error-level log line. A server error body gives its "message", else its "error", else
// "error"; a "not_in_shift" answer is left to the HTTP layer's shift step and reported nowhere,
// and a cancelled call is only logged at debug level.

#include <QtCore/QString>
#include <exception>
#include <functional>
#include <optional>

#include "app/common/json/json_fwd.h"

namespace zelmora {

struct HandleErrorOptions {
  // The message for the user.
  std::function<void(const QString& message)> callback;
  // Runs after the message has been delivered.
  std::function<void()> additionalCallback;
  // Runs first, and only for failures that are not HTTP errors.
  std::function<void()> additionalCallbackWithoutDio;
  // Receives decoded server errors (the body's "response" and the message) in place of callback.
  std::function<void(const Json& response, const QString& error)> errorParser;
};

class ErrorHandlerMixin {
 public:
  // Everything happens before it returns. A callback that throws on the generic path reaches
  // the caller.
  void handleError(std::exception_ptr failure, const std::optional<QString>& stack = std::nullopt,
                   const HandleErrorOptions& options = {}) const;

  // The text form of any failure.
  static QString failureText(const std::exception_ptr& failure);
  // The server's stack an HTTP failure carries, for the log; none for any other failure.
  static std::optional<QString> failureStack(const std::exception_ptr& failure);
  // An HTTP call that was cancelled on purpose: no failure to show anyone.
  static bool isCancelled(const std::exception_ptr& failure);

  // What an HTTP failure's body names: `errorKey` is the "error" of a JSON-object body
  // ("error" when the object has none), none for any other body or failure.
  struct HttpFailureBody {
    bool isHttp = false;
    bool hasBody = false;
    std::optional<QString> errorKey;
  };
  static HttpFailureBody httpFailureBody(const std::exception_ptr& failure);
};

}  // namespace zelmora
