/*
 * Turns a failed call into a short error text, and that text into the message a screen shows. The
 * two halves meet in a plain QString: failureTextOf() reduces an exception to a key or a server
 * message, and loginErrorMessage() later translates it, so callers can pass the text on without
 * knowing its kind.
 */
#include "app/presentation/common/user/login_error_type.h"

#include <array>
#include <utility>

#include <QtCore/QRegularExpression>

#include "app/common/json/json_codec.h"
#include "app/common/network/base_response.h"
#include "app/common/network/http_error.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
// Both lookups scan this table, so a new enumerator needs a row and a larger size. A size above
// the row count would add value-initialised rows, whose empty name matches an empty key.
constexpr std::array<std::pair<LoginErrorType, std::string_view>, 8> kKeys = {{
    {LoginErrorType::tenant_not_found, "tenant_not_found"},
    {LoginErrorType::user_not_found, "user_not_found"},
    {LoginErrorType::user_incorrect_password, "user_incorrect_password"},
    {LoginErrorType::user_not_manager, "user_not_manager"},
    {LoginErrorType::employee_not_found, "employee_not_found"},
    {LoginErrorType::empty_employees, "empty_employees"},
    {LoginErrorType::role_not_found, "role_not_found"},
    {LoginErrorType::ip_not_includes_ip_whitelist, "ip_not_includes_ip_whitelist"},
}};
}  // namespace

std::optional<LoginErrorType> loginErrorTypeFromKey(const QString& key) {
  for (const auto& [type, name] : kKeys)
    if (key == QLatin1StringView(name.data(), qsizetype(name.size()))) return type;
  return std::nullopt;
}

QString loginErrorKey(LoginErrorType type) {
  for (const auto& [t, name] : kKeys)
    if (t == type) return QString::fromLatin1(name.data(), qsizetype(name.size()));
  return {};
}

QString msg(LoginErrorType type) {
  const auto& common = t().common();
  switch (type) {
    case LoginErrorType::tenant_not_found:
      return common.loginTenantError();
    case LoginErrorType::user_incorrect_password:
      return common.loginPasswordError();
    case LoginErrorType::user_not_manager:
      return common.userNotManager();
    case LoginErrorType::ip_not_includes_ip_whitelist:
      return common.networkNotInWhitelist();
    case LoginErrorType::user_not_found:
    case LoginErrorType::employee_not_found:
    case LoginErrorType::empty_employees:
    case LoginErrorType::role_not_found:
      break;
  }
  return common.loginUserError();
}

QString failureTextOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& e) {
    // Only a bad response that carries an answer goes on to have its body read.
    if (e.kind() != HttpErrorKind::badResponse || !e.response())
      return QString::fromUtf16(kConnectionFailedText);
    try {
      const Json body = e.response()->data();
      if (!body.is_object()) return u"error"_s;
      const NetworkError error = NetworkError::fromJson(body);
      // A known key wins over the message because it can be translated: "role_not_found" sent with
      // a message still gives "role_not_found".
      if (error.error && loginErrorTypeFromKey(*error.error)) return *error.error;
      if (error.message && !error.message->trimmed().isEmpty()) return *error.message;
      return error.error.value_or(u"error"_s);
    } catch (const std::exception&) {
      return u"error"_s;
    }
  } catch (...) {
    return u"error"_s;  // a fault on this side, not the connection's
  }
}

QString loginErrorMessage(const QString& errorText) {
  if (const auto type = loginErrorTypeFromKey(errorText)) return msg(*type);
  // Must come before the pattern below, which "connection_failed" matches too. The pattern accepts
  // the empty text, while a message with a space, such as "Shift already open", fails it and is
  // shown.
  if (errorText == QStringView(kConnectionFailedText)) return t().common().networkFailed();
  // A bare key the table does not know says nothing to a cashier.
  static const QRegularExpression key(u"^[A-Za-z0-9_.]*$"_s);
  if (key.match(errorText.trimmed()).hasMatch()) return t().common().somethingWentWrong();
  return errorText;
}

}  // namespace zelmora
