#pragma once

// The physical keyboard for an on-screen keypad: digits and Backspace typed anywhere in the
// keypad's popup (else its screen) press its keys, unless the focus is in a field that types
// its own text; Return and Escape go on to the default button and the popup. Every keypad of
// the kit and the screens owns one.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class QWidget;

namespace zelmora {

class KeypadKeys : public QObject {
  Q_OBJECT

 public:
  // `onKey` gets a typed digit or point and says whether the keypad has that key.
  KeypadKeys(QWidget* keypad, std::function<bool(const QString&)> onKey,
             std::function<void()> onRemove);

  // Where typed keys are taken: the keypad's popup frame, else its nearest screen.
  static QWidget* scopeOf(const QWidget* keypad);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* keypad_;
  std::function<bool(const QString&)> onKey_;
  std::function<void()> onRemove_;
};

}  // namespace zelmora
