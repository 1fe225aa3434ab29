#pragma once

// The back office's side menu, whose width the user drags by the handle on its right edge
// (a mouse drag, or a press held and moved on a touch screen). The width lives only here.

#include <QtWidgets/QWidget>

namespace zelmora {

struct SidebarLimits {
  double minWidth = 200;  // design units
  double maxWidth = 500;
  double initialWidth = 300;
  double handleWidth = 8;
};

class ResizableSidebar : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kHandleIdle = 0xFFD3D6D9;

  ResizableSidebar(QWidget* child, SidebarLimits limits = {}, QWidget* parent = nullptr);

  // The width after the pointer moved `dxPixels` (logical pixels) at width scale `scaleW`.
  static double widthAfterDrag(double current, double dxPixels, double scaleW,
                               const SidebarLimits& limits);

  double currentWidth() const { return width_; }  // design units
  bool isDragging() const { return dragging_; }
  bool isHovering() const { return hovering_; }
  QWidget* handle() const { return handle_; }
  // The handle line's colour now: orange while hovered or dragged, else light grey.
  QColor lineColor() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyWidth();

  SidebarLimits limits_;
  double width_;
  bool dragging_ = false;
  bool hovering_ = false;
  double lastX_ = 0;
  QWidget* box_;
  QWidget* handle_;
};

}  // namespace zelmora
