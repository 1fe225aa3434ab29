#pragma once

// Server error keys of sign-in, account switch and manager-PIN checks, with their messages.

#include <QtCore/QString>

#include <exception>
#include <optional>
#include <string_view>

namespace zelmora {

enum class LoginErrorType {
  tenant_not_found,
  user_not_found,
  user_incorrect_password,
  user_not_manager,
  employee_not_found,
  empty_employees,
  role_not_found,
  ip_not_includes_ip_whitelist,
};

// The value whose name is exactly `key` (case-sensitive); none for any other text.
std::optional<LoginErrorType> loginErrorTypeFromKey(const QString& key);
QString loginErrorKey(LoginErrorType type);
// The message in the current language.
QString msg(LoginErrorType type);

// The error text of a call that never got an answer from the shop (no connection, time-out,
// an unreadable answer): the only failure that shows the connection message.
inline constexpr char16_t kConnectionFailedText[] = u"connection_failed";

// What a failed call hands its screen: a connection failure gives kConnectionFailedText; an
// answer with an error body gives its key when the table knows it, else the shop's message,
// else its key; any other answer or failure "error".
QString failureTextOf(const std::exception_ptr& failure);

// What a screen shows for an error text: the mapped message for a known key, the connection
// message only for kConnectionFailedText, a generic one for "error", an empty text or any other
// key, and the shop's own message as it came.
QString loginErrorMessage(const QString& errorText);

}  // namespace zelmora
