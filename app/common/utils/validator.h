#pragma once

// Form validators. A validator answers none for valid input or the message to show, in the
// language of the current translations (English or Vietnamese).

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace zelmora {

using FieldValidator = std::function<std::optional<QString>(const std::optional<QString>& value)>;

// Why a name that staff type for this device or a station is refused.
enum class NameRuleBreak { tooLong, controlCharacter };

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

  // Names are printed on tickets and travel with print jobs to other stations and the server,
  // so they stay one short line: at most kMaxNameLength code points once trimmed, and no control
  // character (nor a line or paragraph separator) anywhere in what was typed.
  static constexpr int kMaxNameLength = 50;
  static std::optional<NameRuleBreak> name(const QString& text);
};

struct ValidatingUtils {
  // The text contains a number written as (012)-345-6789.
  static bool isPhoneNumber(const QString& text);
  // The lower-cased text is an e-mail address.
  static bool isEmail(const QString& text);
};

}  // namespace zelmora
