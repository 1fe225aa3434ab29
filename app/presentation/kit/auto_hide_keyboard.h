#pragma once

// Wraps the body of a screen, popup or sheet: a tap that no control inside handles takes the
// keyboard focus away from the field inside that has it. On Windows it also asks the platform
// to hide its keyboard and closes the touch keyboard window (WindowsOSK).

#include <QtWidgets/QWidget>

namespace zelmora {

class AutoHideKeyboard : public QWidget {
  Q_OBJECT

 public:
  explicit AutoHideKeyboard(QWidget* child, QWidget* parent = nullptr);
  QWidget* child() const { return child_; }

  // The operation behind a tap; public for callers that dismiss on their own events.
  void dismissKeyboard();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* child_;
};

// A tap on a control that takes no focus (a cart's tab) leaves the text field being typed in
// first, so that the field hands on what it holds before the tap acts. A field inside `strip`
// (the tapped control's own row) or in another window keeps its focus.
void leaveEditedField(const QWidget* strip);

// The on-screen keyboard of Windows. Elsewhere there is no such window, so close() finds none
// and sends nothing.
class WindowsOSK {
 public:
  static void close();
};

}  // namespace zelmora
