#pragma once

// The after-first-layout hook: runs once, on the loop turn after `widget` was first shown (its
// layout has run by then), only while the widget still exists. A widget destroyed before that
// never gets the call; showing it again does not repeat it.

#include <QtWidgets/QWidget>

#include <functional>

namespace zelmora {

void afterFirstLayout(QWidget* widget, std::function<void()> hook);

}  // namespace zelmora
