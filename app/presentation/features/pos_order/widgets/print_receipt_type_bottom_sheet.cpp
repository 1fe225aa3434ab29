/*
 * Lays out two equal tiles, one for the customer receipt and one for the kitchen ticket, and wires
 * their taps. The constructor wraps each caller's action in closeThen, which pops the root
 * navigator before it runs the action. An action therefore starts with the sheet already popped
 * and must not rely on it.
 */
#include "app/presentation/features/pos_order/widgets/print_receipt_type_bottom_sheet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Closes the sheet through the root navigator, then runs `action` (the sheet may be gone).
std::function<void()> closeThen(QWidget* sheet, std::function<void()> action) {
  return [sheet = QPointer<QWidget>(sheet), action = std::move(action)] {
    // The closure lives in a tile of the sheet, so popping may destroy it along with its captures;
    // the local copy keeps the action alive until it has run.
    const auto run = action;
    if (sheet)
      if (Navigator* root = rootNavigatorOf(sheet)) root->pop();
    // The action runs even when the sheet is gone or has no root navigator; an empty one is
    // skipped.
    if (run) run();
  };
}

}  // namespace

InkwellWidget* printTypeItemWidget(const QString& label, const QString& icon,
                                   std::function<void()> onTap) {
  auto* face = new QWidget;
  face->setObjectName(u"printTypeFace"_s);
  face->setAttribute(Qt::WA_StyledBackground);
  // Selecting by object name keeps the border and background off the labels inside the face.
  face->setStyleSheet(
      u"#printTypeFace { background: %1; border: 1px solid %2; border-radius: %3px; }"_s
          .arg(color(AppColors::surface).name(), color(AppColors::outline).name())
          .arg(Scale::px(Scale::r(12))));
  // 260 high where the frame has room; the frame's title row comes out of its 290.
  face->setMaximumHeight(Scale::px(Scale::w(260)));
  auto* column = new QVBoxLayout(face);
  column->setContentsMargins(Scale::px(Scale::w(12)), 0, Scale::px(Scale::w(12)), 0);
  column->setSpacing(Scale::px(Scale::w(16)));
  // This stretch and the one after the label share the spare height, which centres icon and label
  // together.
  column->addStretch();
  // The kitchen picture has its own accent colours on a face; the others are tinted.
  SvgIcon::Options look{.width = 80, .height = 80};
  // Only the end of the path is compared, so the folder in front of the file name does not matter.
  if (!icon.endsWith(u"printer_kitchen_ticket.svg"_s)) look.tint = color(AppColors::primary);
  auto* picture = new SvgIcon(icon, look);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  auto* text = new ElidedLabel(label, TextRole::titleMedium, color(AppColors::text), 1);
  text->setObjectName(u"printTypeLabel"_s);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  column->addStretch();
  auto* tile = new InkwellWidget(face, std::move(onTap));
  tile->setCursor(Qt::PointingHandCursor);
  return tile;
}

PrintReceiptTypeBottomSheet::PrintReceiptTypeBottomSheet(std::function<void()> onCustomerReceipt,
                                                         std::function<void()> onKitchenTicket,
                                                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"printReceiptTypeSheet"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Scale::px(Scale::w(20)), 0, Scale::px(Scale::w(20)),
                          Scale::px(Scale::w(12)));
  row->setSpacing(Scale::px(Scale::w(16)));
  customer_ =
      printTypeItemWidget(t().common().printerBillCustomerReceipt(), u"assets/icons/ic_print.svg"_s,
                          closeThen(this, std::move(onCustomerReceipt)));
  // The name goes on the tile; the face inside keeps its own, which its style sheet depends on.
  customer_->setObjectName(u"printCustomerReceipt"_s);
  kitchen_ = printTypeItemWidget(t().common().printerBillKitchenTicket(),
                                 u"assets/icons/printer_kitchen_ticket.svg"_s,
                                 closeThen(this, std::move(onKitchenTicket)));
  kitchen_->setObjectName(u"printKitchenTicket"_s);
  // Equal stretch factors share the width evenly between the tiles.
  row->addWidget(customer_, 1);
  row->addWidget(kitchen_, 1);
}

}  // namespace zelmora
