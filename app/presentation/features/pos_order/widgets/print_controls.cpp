/*
 * Builds the print button's face, words its label by how often the order was printed, and paints
 * the compact print icon straight onto a painter. The button looks up its label and icon by object
 * name in the face it hands to its base class, and setPrinted stores the new count and renders
 * again, so text and ink colour follow that one number. The painted icon keeps no state: its
 * caller passes the highlight on each call.
 */
#include "app/presentation/features/pos_order/widgets/print_controls.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
const QString kPrintIcon = u"assets/icons/ic_print.svg"_s;

// The object names set here are the link to PrintReceiptButton, which finds the label and icon by
// them; a renamed label would leave title_ null, and render uses it unchecked.
QWidget* buttonFace(bool showIcon) {
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addStretch();
  if (showIcon) {
    auto* icon = new SvgIcon(kPrintIcon, {.width = 24, .height = 24});
    icon->setObjectName(u"printIcon"_s);
    row->addWidget(icon);
  }
  auto* title = new ThemedLabel({}, TextRole::titleMedium);
  title->setObjectName(u"printTitle"_s);
  row->addWidget(title);
  row->addStretch();
  return face;
}
}  // namespace

// A count of 2 ends the label in "(2)"; zero or a negative count gives the plain wording.
QString printReceiptLabel(std::int64_t printed) {
  if (printed > 0) return t().common().rePrint() + u" ("_s + QString::number(printed) + u')';
  return t().common().print();
}

PrintReceiptButton::PrintReceiptButton(std::function<void()> onTap, std::int64_t printed,
                                       bool showIcon, QWidget* parent)
    : ButtonContainer(buttonFace(showIcon), std::move(onTap),
                      {.decoration = BoxDecoration{.color = color(AppColors::surface),
                                                   .borderColor = color(AppColors::outline)}},
                      nullptr, parent),
      printed_(printed),
      title_(findChild<ThemedLabel*>(u"printTitle"_s)),
      icon_(findChild<SvgIcon*>(u"printIcon"_s)) {
  setObjectName(u"printButton"_s);
  render();
}

void PrintReceiptButton::setPrinted(std::int64_t printed) {
  printed_ = printed;
  render();
}

// icon_ is null when the button was made without an icon, so only the label is certain to be
// there.
void PrintReceiptButton::render() {
  const QColor ink = color(highlighted() ? AppColors::primary : AppColors::text);
  title_->setText(printReceiptLabel(printed_));
  title_->setTextColor(ink);
  if (icon_) icon_->setTint(ink);
}

void paintPrintActionButton(QPainter& painter, const QRect& box, bool highlighted) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = Scale::px(Scale::r(8));
  // A one-pixel pen straddles its path, so the half-pixel inset keeps the border inside the box
  // and on whole pixels.
  const QRectF face = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
  if (highlighted) {
    painter.setPen(QPen(color(PrintWarningColors::border), 1));
    painter.setBrush(color(PrintWarningColors::lightFace));
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(AppColors::disabled));
  }
  painter.drawRoundedRect(face, radius, radius);
  // The icon takes half the shorter side: a box of 60 by 40 gives a 20-pixel square.
  const int side = std::min(box.width(), box.height()) * 5 / 10;
  const QRect iconBox(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  painter.drawImage(
      iconBox, SvgIcon::render(kPrintIcon, iconBox.size(),
                               color(highlighted ? PrintWarningColors::text : AppColors::text)));
  if (highlighted) {
    // For a box 40 high the badge is 16 wide and starts 10 left of the right edge and 5 above the
    // top, so it reaches outside the box and needs a clip that leaves room there.
    const int badge = std::max(12, box.height() * 4 / 10);
    const QRect dot(box.right() - badge * 2 / 3, box.top() - badge / 3, badge, badge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(PrintWarningColors::border));
    painter.drawEllipse(dot);
    QFont font = Theme::font(TextRole::labelSmall);
    font.setBold(true);
    font.setPixelSize(std::max(Theme::kMinTextPixels, badge * 3 / 4));
    painter.setFont(font);
    painter.setPen(color(AppColors::surface));
    painter.drawText(dot, Qt::AlignCenter, u"!"_s);
  }
  painter.restore();
}

}  // namespace zelmora
