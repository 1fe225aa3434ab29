#pragma once

// Server error keys of sign-in, account switch and manager-PIN checks, with their messages.

#include <QtCore/QString>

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
// What a screen shows for an error text: the mapped message, else "Something went wrong,
// please try again!".
QString loginErrorMessage(const QString& errorText);

}  // namespace zelmora
