#pragma once

// Where the keyboard focus of a tablet app bar's back link lands: the bar's back square takes
// no focus itself, its tap area does.

class QWidget;

namespace zelmora {

class TabletAppBar;

QWidget* backFocusOf(const TabletAppBar* bar);

}  // namespace zelmora
