/*
 * Sorts a caught failure by rethrowing it and catching it by type, then reports it through the
 * caller's callbacks and the log. handleError sends HTTP failures to handleHttpError and the rest
 * to onError, with the text made by failureText. handleHttpError also ends in onError when the
 * body is missing or cannot be decoded. The static helpers use the same rethrow to answer single
 * questions and share no state.
 */
#include "app/presentation/mixins/error_handler_mixin.h"

#include "app/common/json/json_codec.h"
#include "app/common/network/base_response.h"
#include "app/common/network/http_error.h"
#include "app/common/utils/logger.h"

namespace zelmora {
namespace {

// errorParser is not consulted here, since there is no decoded body to give it.
void onError(const QString& text, const std::optional<QString>& stack,
             const HandleErrorOptions& options) {
  if (options.callback) options.callback(text);
  if (options.additionalCallback) options.additionalCallback();
  logger().e(text, std::nullopt, stack);
}

void handleHttpError(const HttpError& error, const std::optional<QString>& stack,
                     const HandleErrorOptions& options) {
  if (error.kind() == HttpErrorKind::cancel) {
    // The call was stopped on purpose (a screen left, a payment stopped): nobody is told.
    logger().d(error.toString());
    return;
  }
  const auto& response = error.response();
  if (!response || response->body.isEmpty()) {
    onError(error.toString(), stack, options);
    return;
  }
  try {
    const Json body = response->data();
    // Valid JSON of another shape, such as an array, takes the same fallback as an unreadable
    // body.
    if (!body.is_object()) json_detail::throwType("an object", body);
    const NetworkError networkError = NetworkError::fromJson(body);
    // value_or replaces only an absent field, so a message that is present but empty is kept as it
    // is.
    const QString message =
        networkError.message.value_or(networkError.error.value_or(QStringLiteral("error")));
    // The marker counts anywhere inside the message, but as the error key it must match exactly.
    if (message.contains(QLatin1String("not_in_shift")) ||
        networkError.error == QStringLiteral("not_in_shift"))
      return;
    // A body without "response" still reaches the parser, with a default-constructed Json.
    if (options.errorParser)
      options.errorParser(networkError.response.value_or(Json()), message);
    else if (options.callback)
      options.callback(message);
    if (options.additionalCallback) options.additionalCallback();
    // The log takes the stack carried by the error here; the `stack` argument serves only the
    // onError fallbacks.
    logger().e(message, std::nullopt, error.stack());
  } catch (...) {
    onError(error.toString(), stack, options);
  }
}

}  // namespace

QString ErrorHandlerMixin::failureText(const std::exception_ptr& failure) {
  if (!failure) return QStringLiteral("Unknown error");
  try {
    // HttpError is tried first so that its own text wins over what() should it also be a
    // std::exception.
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    return error.toString();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (const QString& text) {
    return text;
  } catch (...) {
  }
  return QStringLiteral("Unknown error");
}

std::optional<QString> ErrorHandlerMixin::failureStack(const std::exception_ptr& failure) {
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    return error.stack();
  } catch (...) {
  }
  return std::nullopt;
}

ErrorHandlerMixin::HttpFailureBody ErrorHandlerMixin::httpFailureBody(
    const std::exception_ptr& failure) {
  HttpFailureBody out;
  if (!failure) return out;
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    // The flags are set before decoding, so a body that fails to parse still reports isHttp and
    // hasBody, with errorKey left empty.
    out.isHttp = true;
    const auto& response = error.response();
    out.hasBody = response && !response->body.isEmpty();
    if (!out.hasBody) return out;
    try {
      const Json body = response->data();
      if (body.is_object())
        out.errorKey = NetworkError::fromJson(body).error.value_or(QStringLiteral("error"));
    } catch (...) {
      // Not a readable body: no key.
    }
  } catch (...) {
  }
  return out;
}

bool ErrorHandlerMixin::isCancelled(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    return error.kind() == HttpErrorKind::cancel;
  } catch (...) {
  }
  return false;
}

void ErrorHandlerMixin::handleError(std::exception_ptr failure, const std::optional<QString>& stack,
                                    const HandleErrorOptions& options) const {
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const HttpError& error) {
      // A sibling handler does not catch what leaves this one, so an exception from here goes to
      // the caller and not to the generic path below.
      handleHttpError(error, stack, options);
      return;
    } catch (...) {
      // Not an HTTP error: the generic path below.
    }
  }
  // A null failure also arrives here and is reported as "Unknown error".
  if (options.additionalCallbackWithoutDio) options.additionalCallbackWithoutDio();
  onError(failureText(failure), stack, options);
}

}  // namespace zelmora
