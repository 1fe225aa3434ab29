#pragma once

// The physical keyboard for an on-screen keypad: digits and Backspace typed in the keypad's
// popup (else its screen) press its keys, unless the focus is in a field that types its own
// text; Return and Escape go on to the default button and the popup. Every keypad of the kit
// and the screens owns one.
//
// The one rule of typed digits over a shown amount: the display shows the amount selected when
// it takes the focus (or, where it can never take the focus, when the keypad shows), and the
// first typed digit or Backspace replaces what is selected. A key tapped on the keypad continues
// the amount and drops the selection. A display that can take the focus takes typed keys only
// while it has it.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class QAbstractSpinBox;
class QLineEdit;
class QWidget;

namespace zelmora {

class KeypadKeys : public QObject {
  Q_OBJECT

 public:
  // `onKey` gets a typed digit or point, and whether it replaces the text, and says whether
  // the keypad has that key. `onRemove` gets whether the Backspace clears the whole text.
  KeypadKeys(QWidget* keypad, std::function<bool(const QString&, bool)> onKey,
             std::function<void(bool)> onRemove);

  // Where typed keys are taken: the keypad's popup frame, else its nearest screen.
  static QWidget* scopeOf(const QWidget* keypad);

  // A line that shows an amount shows it whole and selected each time it takes the focus (a
  // click, Tab or its sheet opening), so the first digit typed replaces it. Every money field
  // and every keypad display that takes the focus has it; a second call changes nothing.
  static void selectsWhenFocused(QLineEdit* field);
  // The same for a spin box, which keeps the focus while a click lands on its inner line.
  static void selectsWhenFocused(QAbstractSpinBox* box);

  // The line that shows the amount the keypad edits; none: no selection rule.
  void setDisplay(QLineEdit* display);
  QLineEdit* display() const { return display_; }
  // True, and the selection dropped, when the display shows its whole text selected.
  bool takeSelection();
  // A keypad key was tapped: it continues the amount, so nothing stays drawn selected.
  void keyTapped();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool displayTakesFocus() const;
  bool wholeTextSelected() const;

  QWidget* keypad_;
  QPointer<QLineEdit> display_;
  std::function<bool(const QString&, bool)> onKey_;
  std::function<void(bool)> onRemove_;
};

}  // namespace zelmora
