#include "app/presentation/widgets/order/table_confirm_action_widget.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/order_panel_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

TableConfirmActionWidget::TableConfirmActionWidget(Params params, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"tableConfirmAction"_s);
  const bool small = kitIsSmallDevice();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(12)));
  if (small) column->addSpacing(Scale::px(Scale::w(32)));
  auto* title = new ElidedLabel(params.title, TextRole::titleLarge, 1);
  title->setObjectName(u"confirmTitle"_s);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  value_ = new ElidedLabel(params.value, TextRole::displayLarge, color(AppColors::primary), 2);
  value_->setObjectName(u"confirmValue"_s);
  value_->setAlignment(Qt::AlignCenter);
  value_->setDesignSize(params.valueSize.value_or(small ? 24 : 32));
  column->addWidget(value_);
  auto* square = new RoundedBox({.fill = color(AppColors::primaryLight), .radius = 16});
  auto* squareLayout = new QVBoxLayout(square);
  const int pad = Scale::px(Scale::w(16));
  squareLayout->setContentsMargins(pad, pad, pad, pad);
  squareLayout->addWidget(
      new SvgIcon(params.icon, {.width = 100, .height = 100, .tint = color(AppColors::primary)}));
  column->addWidget(square, 0, Qt::AlignHCenter);
  auto* description =
      new ElidedLabel(params.description, TextRole::bodyLarge, color(AppColors::secondaryText), 2);
  description->setObjectName(u"confirmDescription"_s);
  description->setAlignment(Qt::AlignCenter);
  column->addWidget(description);
  if (params.extra) column->addWidget(params.extra);
  buttons_ = new ConfirmationButtonGroupWidget([this, onConfirm = std::move(params.onConfirm)] {
    // The popup goes first; the action may open the next screen.
    const auto action = onConfirm;
    if (auto* navigator = Navigator::of(this)) navigator->pop();
    if (action) action();
  });
  buttons_->setObjectName(u"confirmButtons"_s);
  // The popup takes no outside tap, but Escape still cancels.
  if (auto* cancel = buttons_->cancelButton()) cancel->setProperty("backControl", true);
  column->addWidget(buttons_);
}

QCoro::Task<> TableConfirmActionWidget::showTableConfirmActionModal(QWidget* context,
                                                                    Params params) {
  PopupOptions options;
  options.isDismissible = false;
  options.isExtendHorizontal = kitIsSmallDevice();
  auto* body = new TableConfirmActionWidget(std::move(params));
  co_await BasePopup::show<bool>(context, body, options);
}

}  // namespace zelmora
