#pragma once

// Form validators. A validator answers none for valid input or the message to show, in the
// language of the current translations (English or Vietnamese).

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace zelmora {

using FieldValidator = std::function<std::optional<QString>(const std::optional<QString>& value)>;

struct Validator {
  // None or empty: "Not be empty" / "Không để trống".
  static FieldValidator required();
  // "Invalid email address" / "Email không hợp lệ" unless the lower-cased text is an e-mail
  // address (or empty, when allowEmpty).
  static FieldValidator emailFormat(bool allowEmpty = false);
  // None or empty is valid; otherwise the text must contain (012)-345-6789.
  static std::optional<QString> validateMobile(const std::optional<QString>& text);
  // A whole dotted IPv4 address, each part 0-255 in one to three digits (010 allowed).
  static bool ip(const QString& text);
};

struct ValidatingUtils {
  // The text contains a number written as (012)-345-6789.
  static bool isPhoneNumber(const QString& text);
  // The lower-cased text is an e-mail address.
  static bool isEmail(const QString& text);
};

}  // namespace zelmora
