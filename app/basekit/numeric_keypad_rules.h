#pragma once

// What a key of the on-screen numeric keypad does to the text it edits. Plain entry (PINs,
// ticket numbers, guest counts, percentages) appends keys; money entry re-formats after every
// key: dollars cash-register style with two decimals grouped by "," (each digit enters as the
// last cent), dong as whole numbers grouped by ".".

#include <QtCore/QString>
#include <optional>

#include "app/common/utils/currency.h"

namespace zelmora {

// The extra key in the bottom-left corner.
enum class KeyboardLFnType { decimal, thousand, dot };

// "00", "000", ".".
QString keyLabel(KeyboardLFnType type);

struct KeypadMode {
  KeyboardLFnType type = KeyboardLFnType::decimal;
  bool isCurrency = false;
  Currency currency = Currency::usd;
};

class NumericKeypadRules {
 public:
  // Texts longer than this (separators included) take no more keys.
  static constexpr int kMaxTextLength = 12;
  // 2^53: the largest count of cents a double holds exactly. A key that would make the amount
  // larger is ignored.
  static constexpr double kMaxExactCents = 9007199254740992.0;

  // The text after the key `label` ("0" to "9", "00", "000", "."); the text unchanged when the
  // key is ignored.
  static QString tap(const QString& text, const QString& label, const KeypadMode& mode);
  // The text after the remove key. Money entry never ends empty (0 or 0.00).
  static QString remove(const QString& text, const KeypadMode& mode);

  // The text after the first key on an empty text.
  static QString initText(const QString& label, const KeypadMode& mode);
  // Re-formats after a key: `newLength` characters were just added, or one was removed.
  // None when the amount would not fit in exact cents.
  static std::optional<QString> formatText(const QString& text, const KeypadMode& mode,
                                           int newLength = 1, bool subtract = true);
};

}  // namespace zelmora
