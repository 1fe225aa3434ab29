/*
 * Lays out the body of a confirmation popup and wires its confirm button. The constructor stacks
 * title, value, icon, description and an optional extra widget in one column, then puts the button
 * group last in the outer layout. On larger devices that column is the outer layout itself; on a
 * small device it belongs to a separate body inside a scroll area, so a low window scrolls the
 * texts and leaves the buttons in view. showTableConfirmActionModal() builds the widget and waits
 * until its popup closes, while the confirm callback pops the navigator before it runs the
 * caller's action.
 */
#include "app/presentation/widgets/order/table_confirm_action_widget.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/order_panel_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// As tall as its whole content: it scrolls only when the popup is held lower than that.
class WholeScrollArea final : public TransparentScrollArea {
 public:
  using TransparentScrollArea::TransparentScrollArea;
  // QScrollArea's own hint is capped by the font height, which would make long content scroll even
  // where the popup has room, so the content's hint is passed on whole.
  QSize sizeHint() const override {
    return widget() ? widget()->sizeHint() : TransparentScrollArea::sizeHint();
  }
  bool hasHeightForWidth() const override { return widget() != nullptr; }
  // Asks the content at the offered width, as wrapped labels grow taller when narrower; content
  // whose height doesn't depend on its width answers with its plain hint.
  int heightForWidth(int width) const override {
    QWidget* content = widget();
    if (!content) return TransparentScrollArea::heightForWidth(width);
    return content->hasHeightForWidth() ? content->heightForWidth(width)
                                        : content->sizeHint().height();
  }

 protected:
  // A label that wrapped anew changes what the popup around must give.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return TransparentScrollArea::eventFilter(watched, event);
  }
};

}  // namespace

TableConfirmActionWidget::TableConfirmActionWidget(Params params, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"tableConfirmAction"_s);
  const bool small = kitIsSmallDevice();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(Scale::px(Scale::w(12)));
  // On a phone everything above the buttons scrolls in a window too low for it; the buttons stay.
  auto* body = small ? new QWidget : nullptr;
  auto* column = small ? new QVBoxLayout(body) : outer;
  if (small) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(outer->spacing());
    column->addSpacing(Scale::px(Scale::w(32)));
    // The popup's white under the texts wherever the body is drawn.
    body->setObjectName(u"confirmBodyContent"_s);
    body->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector keeps the white on the body itself; a bare rule would cascade to its child
    // widgets.
    body->setStyleSheet(u"#confirmBodyContent { background: white; }"_s);
    auto* scroll = new WholeScrollArea(body);
    scroll->setObjectName(u"confirmBody"_s);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll, 1);
  }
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
    // pop() may destroy this widget and with it the closure holding onConfirm, so only the local
    // copy is used afterwards.
    if (auto* navigator = Navigator::of(this)) navigator->pop();
    if (action) action();
  });
  buttons_->setObjectName(u"confirmButtons"_s);
  // The popup takes no outside tap, but Escape still cancels.
  if (auto* cancel = buttons_->cancelButton()) cancel->setProperty("backControl", true);
  outer->addWidget(buttons_);
}

QCoro::Task<> TableConfirmActionWidget::showTableConfirmActionModal(QWidget* context,
                                                                    Params params) {
  PopupOptions options;
  options.isDismissible = false;
  options.isExtendHorizontal = kitIsSmallDevice();
  auto* body = new TableConfirmActionWidget(std::move(params));
  // The popup's bool result is dropped: a caller learns that the popup closed, not which button
  // closed it, so work that depends on the confirmation belongs in onConfirm.
  co_await BasePopup::show<bool>(context, body, options);
}

}  // namespace zelmora
