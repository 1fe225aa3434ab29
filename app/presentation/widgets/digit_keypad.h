#pragma once

// An on-screen keypad for whole numbers (PIN, ticket number): 1-9, "00", 0 and delete. It
// edits the text controller of the field it serves and ignores keys past the length limit.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLineEdit;

namespace zelmora {

class KeypadKeys;
class TextController;

class DigitKeypad : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 12;

  // `target` is not owned; `display` shows it (typed digits replace its selection).
  explicit DigitKeypad(TextController* target, QLineEdit* display = nullptr,
                       QWidget* parent = nullptr);
  // What a key does to the text: a digit key appends within the limit, "delete" drops the
  // last character.
  static QString apply(const QString& text, const QString& key);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<TextController> target_;
  KeypadKeys* typed_ = nullptr;
};

}  // namespace zelmora
