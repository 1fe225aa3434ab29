/*
 * Builds a row of two buttons round a read-only box and reports their steps to a callback. The
 * box's text is the only record of the value: step() reads it, adds the delta and calls
 * onChanged_, but does not write it back. The display therefore changes only when the owner
 * answers with setValue(), which in turn reports nothing.
 */
#include "app/presentation/widgets/order/refund_quantity_input.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

RefundQuantityInput::RefundQuantityInput(int value, std::function<void(int)> onChanged, Look look,
                                         QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
  setObjectName(u"refundQuantityInput"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  minus_ = new ActionButton(u"assets/icons/ic_subtract.svg"_s, [this] { step(-1); });
  minus_->setObjectName(u"quantityMinus"_s);
  plus_ = new ActionButton(u"assets/icons/ic_add.svg"_s, [this] { step(1); });
  plus_->setObjectName(u"quantityPlus"_s);
  box_ = new QLineEdit;
  box_->setObjectName(u"quantityValue"_s);
  box_->setReadOnly(true);
  box_->setFocusPolicy(Qt::NoFocus);
  box_->setAlignment(Qt::AlignCenter);
  box_->setFont(Theme::font(look == Look::refund && kitIsSmallDevice() ? TextRole::headlineSmall
                                                                       : TextRole::headlineMedium));
  const QString border = look == Look::refund
                             ? u"1px solid %1"_s.arg(color(AppColors::switchTrackOff).name())
                             : u"1px solid %1"_s.arg(color(AppColors::disabled).name());
  const int radius = Scale::px(Scale::r(look == Look::refund ? 8 : 12));
  // Each arg() fills the lowest-numbered marker left, so the calls must follow the order %1 to %4.
  box_->setStyleSheet(
      u"QLineEdit { background: white; border: %1; border-radius: %2px;"
      " padding: %3px 0px; color: %4; }"_s.arg(border)
          .arg(radius)
          .arg(Scale::px(Scale::w(8)))
          .arg(color(AppColors::text).name()));
  row->addWidget(minus_);
  row->addWidget(box_, 1);
  row->addWidget(plus_);
  setFixedHeight(Scale::px(Scale::w(40)));
  // The other look gets no fixed width and can grow with its place, the box taking the spare width
  // by its stretch.
  if (look == Look::refund) setFixedWidth(Scale::px(Scale::w(160)));
  // Comes after the box is made, because it writes to box_.
  setValue(value);
}

void RefundQuantityInput::setValue(int value) {
  box_->setText(QString::number(value));
}

QString RefundQuantityInput::text() const {
  return box_->text();
}

void RefundQuantityInput::step(int delta) {
  bool ok = false;
  const int current = box_->text().toInt(&ok);
  // With 3 in the box, minus reports 2 while the box still reads 3; with 0 it reports -1, which
  // the receiver has to handle.
  if (onChanged_) onChanged_((ok ? current : 1) + delta);
}

}  // namespace zelmora
