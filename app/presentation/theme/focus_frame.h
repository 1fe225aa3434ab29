#pragma once

// The keyboard focus frame of the whole kit: one tracker follows the application's focus and
// draws the theme's frame over the focused control. Text inputs show focus by their own
// field border; a widget opts out with the property `focusFrame` set to false (containers
// that only take focus to hand it on, such as navigators and popup barriers).

class QApplication;
class QWidget;

namespace zelmora {

// Installs the tracker once; later calls do nothing.
void installFocusFrame(QApplication& app);

// True when `widget` gets the frame while it has the focus.
bool showsFocusFrame(const QWidget* widget);

// The control the keys go to: the focused widget, or the control focused inside the scene of
// a focused graphics view (a floor plan's table). The frame is drawn over it.
QWidget* focusedControl();

// The frame drawn over the focused widget now, if any (tests).
QWidget* currentFocusFrame();

}  // namespace zelmora
