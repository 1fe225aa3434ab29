#pragma once

// Text controllers that reshape what is typed while it is typed: a character mask (phone
// numbers, codes) and money entered from the right as on a cash register.

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include "app/basekit/text_controller.h"

namespace zelmora {

class MaskedTextController : public TextController {
  Q_OBJECT

 public:
  // "A" a letter, "0" a digit, "@" a letter or digit, "*" any character; every other mask
  // character is fixed and inserted by the mask itself.
  static const QHash<QChar, QRegularExpression>& getDefaultTranslator();
  // The text laid on the mask: fixed characters inserted, characters that do not fit dropped,
  // text beyond the mask cut off. "(000)-000-0000" and "1234" give "(123)-4".
  static QString applyMask(const QString& mask, const QString& text);

  explicit MaskedTextController(const QString& mask, const QString& text = {},
                                QObject* parent = nullptr);

  QString mask() const { return mask_; }
  // Masks `text`, shows it with the caret at the end and remembers it.
  void updateText(const QString& text);
  // A new mask for the current text; the caret goes to the end.
  void updateMask(const QString& mask);
  void moveCursorToEnd();
  // Sets a different text with the caret at its end; an equal text changes nothing.
  void setText(const QString& text) override;

 protected:
  void rewrite() override;

 private:
  QString mask_;
  QString lastMasked_;
};

class MoneyMaskedTextController : public TextController {
  Q_OBJECT

 public:
  // Amounts with 13 or more integer digits are refused; the largest, 999,999,999,999.99,
  // stays far below what a double holds exactly in cents.
  static constexpr int kMaxIntegerChars = 12;

  // The screens pass 0 and "." for the dong, 2 and "," otherwise. The decimal separator is
  // always ".".
  MoneyMaskedTextController(int precision, const QString& thousandSeparator,
                            double initialValue = 0, QObject* parent = nullptr);

  // Shows `value` with `precision` decimals and grouped thousands; a value too large (or not
  // a number) leaves the last accepted one on show.
  void updateValue(double value);
  // The value the text stands for, read from its digits: the last `precision` digits are the
  // decimals once there are two digits or more. No digits read as 0.
  double numberValue() const { return readNumber(text(), precision_); }
  static double readNumber(const QString& text, int precision);
  // What a user's edit stands for: digits always enter from the right, so a lone digit is
  // the last decimal too. Typing "1" over a selected "0.00" is 0.01, never 1.00 with the
  // following digits appended to it.
  static double readTyped(const QString& text, int precision);
  int precision() const { return precision_; }
  // Allowed, a text without digits stays empty (the hint shows) instead of reading as 0.
  void setAllowEmpty(bool allow) { allowEmpty_ = allow; }

 protected:
  void rewrite() override;

 private:
  QString format(double value) const;

  int precision_;
  QString thousandSeparator_;
  double lastValue_ = 0;
  bool allowEmpty_ = false;
};

}  // namespace zelmora
