/*
 * Lays out one row: a close target, a message that takes the spare width, and a white button that
 * opens the settings route. The widget does not hide itself on close; it calls the callback it was
 * given and leaves the rest to its owner. The children draw themselves over the rounded face
 * painted here. The entrance starts from the first show event, as its distance is taken from the
 * widget's height.
 */
#include "app/presentation/features/catalogue/widgets/no_printer_connection_widget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/row_pieces.h"

namespace zelmora {

using namespace Qt::StringLiterals;

// With no scheduler given, the Qt one takes its place here, so the entrance animation has one to
// run on.
NoPrinterConnectionWidget::NoPrinterConnectionWidget(std::function<void()> onClose,
                                                     std::shared_ptr<TimerScheduler> timers,
                                                     QWidget* parent)
    : QWidget(parent), timers_(timers ? std::move(timers) : qtTimerScheduler()) {
  setObjectName(u"noPrinterBanner"_s);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, pad / 2, pad, pad / 2);
  row->setSpacing(pad);

  // An empty callback is accepted; the tap then does nothing.
  close_ = new FocusTapTarget([onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  close_->setObjectName(u"noPrinterClose"_s);
  auto* closeRow = new QHBoxLayout(close_);
  closeRow->setContentsMargins(8, 8, 8, 8);
  SvgIcon::Options icon;
  icon.tint = QColor(Qt::white);
  closeRow->addWidget(new SvgIcon(u"assets/icons/ic_close.svg"_s, icon));
  close_->setFixedSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  row->addWidget(close_);

  message_ = new ElidedLabel(kitText("main.pleaseUpdatePrinterSetting"), TextRole::headlineSmall,
                             QColor(Qt::white), 2);
  message_->setObjectName(u"noPrinterMessage"_s);
  row->addWidget(message_, 1);

  auto* settingText =
      new ThemedLabel(kitText("common.setting"), TextRole::headlineSmall, color(kFace));
  settingText->setObjectName(u"noPrinterSettingText"_s);
  ButtonOptions options;
  options.background = QColor(Qt::white);
  options.height = 40;
  options.padding = QMargins(pad, 0, pad, 0);
  auto* setting = new ButtonContainer(
      settingText,
      [] {
        AppNavigate::openNamed(RouteName::setting, SettingScreenArgs{1, 1});
      },
      options);
  setting->setObjectName(u"noPrinterSetting"_s);
  setting_ = setting;
  row->addWidget(setting_);
}

// Half the height is divided by Scale::w(1.0) to turn pixels into design units: with a factor of
// 1.5, a banner 60 px high passes -30 / 1.5 = -20.
void NoPrinterConnectionWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the widget becomes visible again, for instance with its
  // window; the flag limits the entrance to the first.
  if (shown_) return;
  shown_ = true;
  // Fades in while it rises from half its height.
  fadeSlideIn(this, kEntrance, -(height() / 2.0) / Scale::w(1.0), timers_);
}

void NoPrinterConnectionWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color(kFace));
  p.drawRoundedRect(QRectF(rect()), Scale::r(8), Scale::r(8));
}

}  // namespace zelmora
