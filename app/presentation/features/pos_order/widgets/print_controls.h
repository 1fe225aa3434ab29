#pragma once

// The print controls of the order actions: the detail panels' full-width button ("Print", or
// "Re - Print (n)" once the order was printed) and the history rows' icon, which the row
// delegate paints highlighted while the order has kitchen print failures.

#include <QtCore/QRect>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

#include "app/presentation/kit/buttons.h"

class QPainter;

namespace zelmora {

// Colours of the failure warnings; the design's red deepened so text on the pale face reads.
namespace PrintWarningColors {
inline constexpr QRgb face = 0xFFFFCCCC;
inline constexpr QRgb lightFace = 0xFFFFEBEE;
inline constexpr QRgb text = 0xFFA61B1B;
inline constexpr QRgb border = 0xFFD0302F;
}  // namespace PrintWarningColors

// "Print", or "Re - Print (n)" when printed n > 0 times.
QString printReceiptLabel(std::int64_t printed);

class PrintReceiptButton : public ButtonContainer {
  Q_OBJECT

 public:
  PrintReceiptButton(std::function<void()> onTap, std::int64_t printed, bool showIcon,
                     QWidget* parent = nullptr);

  void setPrinted(std::int64_t printed);
  bool highlighted() const { return printed_ > 0; }
  ThemedLabel* title() const { return title_; }
  SvgIcon* icon() const { return icon_; }

 private:
  void render();

  std::int64_t printed_;
  ThemedLabel* title_;
  SvgIcon* icon_ = nullptr;
};

// The row's print icon in `box`: plain, or light red with a red border, a red icon and a red
// "!" badge over its top-right corner.
void paintPrintActionButton(QPainter& painter, const QRect& box, bool highlighted);

}  // namespace zelmora
