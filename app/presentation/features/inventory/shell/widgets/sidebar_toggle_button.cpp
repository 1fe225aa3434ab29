/*
 * Shows a button that folds and unfolds the sidebar. It keeps no open state of its own: a tap
 * flips the value of the notifier found through the widget tree, and the notifier's signal then
 * brings the new icon and colours. The search is repeated whenever the button gets another parent.
 */
#include "app/presentation/features/inventory/shell/widgets/sidebar_toggle_button.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include "app/presentation/features/inventory/shell/inventory_sidebar_notifier.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
constexpr QRgb kPaleOrange = 0xFFFFF2EB;
}  // namespace

SidebarToggleButton::SidebarToggleButton(QWidget* parent) : QWidget(parent) {
  setObjectName(u"sidebarToggle"_s);
  icon_ = new SvgIcon(u"assets/icons/ic_menu.svg"_s, {.width = 20, .height = 20});
  auto* inner = new QWidget;
  auto* innerLayout = new QHBoxLayout(inner);
  innerLayout->setContentsMargins(0, 0, 0, 0);
  innerLayout->addWidget(icon_, 0, Qt::AlignCenter);
  tap_ = new InkwellWidget(inner, [this] {
    if (notifier_) notifier_->setValue(!notifier_->value());
  });
  tap_->setObjectName(u"sidebarToggleButton"_s);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tap_);
  // The scaled size may shrink, but never below the smallest touch target.
  const int side = std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(40)));
  setFixedSize(side, side);
  attach();
}

// The old connection is dropped first; finding the same notifier again would otherwise make
// follow() run twice for each change.
void SidebarToggleButton::attach() {
  if (notifier_) disconnect(notifier_, nullptr, this, nullptr);
  notifier_ = InventorySidebarNotifier::of(this);
  if (notifier_) connect(notifier_, &InventorySidebarNotifier::changed, this, [this] { follow(); });
  follow();
}

// At construction the button may not be in its page yet, so this is where it can find the notifier
// and become visible.
bool SidebarToggleButton::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) attach();
  return QWidget::event(event);
}

void SidebarToggleButton::follow() {
  // Hidden explicitly only without a notifier, so a shown parent does not show it again.
  setVisible(notifier_ != nullptr);
  if (!notifier_) return;
  const bool unfolded = notifier_->value();
  icon_->setAsset(unfolded ? u"assets/icons/ic_app_bar_arrow_back_left.svg"_s
                           : u"assets/icons/ic_menu.svg"_s);
  icon_->setTint(color(unfolded ? AppColors::primary : AppColors::disabledLabel));
  update();
}

void SidebarToggleButton::paintEvent(QPaintEvent*) {
  if (!notifier_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The state is read at paint time, so follow() needs only to ask for a repaint.
  p.setBrush(color(notifier_->value() ? kPaleOrange : AppColors::disabled));
  const double r = Scale::r(8);
  p.drawRoundedRect(QRectF(rect()), r, r);
}

}  // namespace zelmora
