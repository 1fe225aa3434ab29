/*
 * Each failed HTTP call passes through onError, which tests it with shiftClosedCode and, on a
 * match, logs the body's texts and hands the matched key to the session's renewShift. Matching
 * compares the whole lower-cased text with a fixed key list, so a longer sentence that merely
 * contains a key does not count. The error moves on to the next step in either case.
 */
#include "app/common/network/shift_interceptor.h"

#include <array>

#include "app/common/network/base_response.h"
#include "app/common/utils/logger.h"

namespace zelmora {
namespace {

constexpr std::array kShiftClosedKeys = {"not_in_shift",         "your_shift_closed",
                                         "shift_already_closed", "shift_has_ended",
                                         "shift_not_found",      "order_shift_not_found"};

// A body that is not a JSON object is read as an empty one, so callers get a NetworkError in both
// cases.
NetworkError readErrorBody(const HttpResponse& response) {
  const Json body = response.data();
  try {
    return NetworkError::fromJson(body.is_object() ? body : Json::object());
  } catch (const JsonError&) {
    return {};  // a body of the wrong shape carries no shift key
  }
}

}  // namespace

ShiftInterceptor::ShiftInterceptor(std::shared_ptr<SessionSignals> session)
    : session_(std::move(session)) {}

std::optional<QString> ShiftInterceptor::detectShiftErrorCode(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  for (const char* key : kShiftClosedKeys)
    if (text == QLatin1String(key)) return QString::fromLatin1(key);
  return std::nullopt;
}

std::optional<QString> ShiftInterceptor::shiftClosedCode(const HttpError& error) {
  const auto status = error.statusCode();
  // This test comes before the response is dereferenced below, which has no check of its own.
  if (!status || (*status != 400 && *status != 404)) return std::nullopt;
  const NetworkError body = readErrorBody(*error.response());
  std::optional<QString> code = detectShiftErrorCode(body.message.value_or(QString()).toLower());
  // The error field counts only when the message held no key: "Bad request" with error
  // "SHIFT_NOT_FOUND" gives shift_not_found.
  if (!code) code = detectShiftErrorCode(body.error.value_or(QString()).toLower());
  return code;
}

QCoro::Task<ErrorStep> ShiftInterceptor::onError(HttpError error) {
  if (const std::optional<QString> code = shiftClosedCode(error)) {
    const NetworkError body = readErrorBody(*error.response());
    logger().w(QStringLiteral("[SHIFT] Shift closed error detected from server: \"%1\" (error: "
                              "\"%2\", code: \"%3\") -> triggering renewShift()")
                   .arg(body.message.value_or(QString()).toLower(),
                        body.error.value_or(QString()).toLower(), *code));
    if (session_) session_->renewShift(*code);
  }
  co_return ErrorStep::next(std::move(error));
}

}  // namespace zelmora
