#pragma once

// The main window's size and place on the desktop: 1280 x 900 logical pixels (390 x 844 in the
// phone layout), never larger than the free area of the display under the cursor (or the primary
// display), centred there, with a 960 x 640 minimum (360 x 640 in the phone layout).

#include <QtCore/QMargins>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <optional>
#include <vector>

class QWidget;

namespace zelmora {

// What the screen service tells of one display; the visible area is the part left free by task
// bars and docks, unknown on some platforms.
struct DisplayFacts {
  QSize fullSize;
  std::optional<QPoint> visiblePosition;
  std::optional<QSize> visibleSize;
};

inline constexpr QSize kDesktopWindowSize{1280, 900};
inline constexpr QSize kMinimumWindowSize{960, 640};
// The phone layout's window: a phone's logical size, down to the smallest phone screen.
inline constexpr QSize kCompactWindowSize{390, 844};
inline constexpr QSize kCompactMinimumWindowSize{360, 640};

// The visible area as a rectangle; none when part of it is unknown or it is empty.
std::optional<QRect> displayBounds(const DisplayFacts& display);
// The visible size when known and not empty, else the full size.
QSize availableSize(const DisplayFacts& display);
// 1280 x 900, each side limited to the available one.
QSize desktopWindowSize(QSize available);
// The size the window opens at for the layout in force (the small-device flag): 1280 x 900 or
// 390 x 844, each side limited to the available one; and the minimum the window keeps.
QSize openingWindowSize(QSize available);
QSize minimumWindowSize();

// Where a window goes in a display's free area `area` when its frame adds `frame` around it:
// the wanted size limited so that the frame fits, the frame centred, and a minimum that never
// asks for more than fits.
struct WindowPlacement {
  QSize size;          // the window without its frame
  QPoint frameOrigin;  // the frame's top left corner
  QSize minimum;
  bool operator==(const WindowPlacement&) const = default;
};
WindowPlacement placeInArea(QRect area, QMargins frame, QSize wanted);

// The first display whose bounds hold the cursor (left and top edges inside, right and bottom
// edges outside), else the primary one; -1 without displays.
int displayUnderCursor(const std::vector<DisplayFacts>& displays, int primary, QPoint cursor);

// Sizes, centres and shows the window once, from the displays Qt knows and the cursor. Leaves
// full screen, maximised and minimised states first. The window's frame (title bar, borders)
// fits the free area: a window manager tells the frame only once the window is shown, so the
// window is fitted again whenever its frame changes and no longer fits, also where no move or
// resize comes with the frame (looked at for 3 s after the start). A maximised or full-screen
// window stays so when Qt makes its native window anew. Never throws: a failure is logged and
// the window keeps the size and place it had.
void bootstrapWindow(QWidget* window);

}  // namespace zelmora
