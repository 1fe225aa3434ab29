#pragma once

// An on-screen keypad for whole numbers (PIN, ticket number): 1-9, "00", 0 and delete. It
// edits a QLineEdit directly and ignores keys past the length limit. The shared numeric keypad
// will replace it; callers only hand in their field.

#include <QtWidgets/QWidget>

class QLineEdit;

namespace zelmora {

class DigitKeypad : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 12;

  explicit DigitKeypad(QLineEdit* target, QWidget* parent = nullptr);
  // What a key does to the text: a digit key appends within the limit, "delete" drops the
  // last character.
  static QString apply(const QString& text, const QString& key);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* target_;
};

}  // namespace zelmora
