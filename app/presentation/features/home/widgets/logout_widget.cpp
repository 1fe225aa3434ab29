/*
 * Builds the sign-out popup's content and runs its two ways out. Both button handlers start a
 * coroutine, which takes what it needs out of deps_ before the popup can close, then ends in
 * UserCubit::logout. The end-shift path first awaits the checkout and, if a station prints
 * reports, the report and its print logs. The shared busy_ flag keeps the two paths from running
 * together, and it is released only when the checkout gives no shift id.
 */
#include "app/presentation/features/home/widgets/logout_widget.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <chrono>

#include "app/common/utils/logger.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/shift_report_print.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

LogoutWidget::LogoutWidget(LogoutDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"logoutWidget"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(12_w));

  title_ = new ThemedLabel({}, TextRole::displayMedium);
  title_->setObjectName(u"logoutTitle"_s);
  title_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_);

  auto* picture = new QLabel;
  picture->setObjectName(u"logoutPicture"_s);
  picture->setPixmap(QPixmap(u":/assets/images/logout.png"_s)
                         .scaledToHeight(Scale::px(120_w), Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  column->addWidget(picture);

  content_ = new ThemedLabel({}, TextRole::bodyLarge, color(AppColors::secondaryText));
  content_->setObjectName(u"logoutContent"_s);
  content_->setWordWrap(true);
  content_->setAlignment(Qt::AlignCenter);
  column->addWidget(content_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(Scale::px(12_w));
  ButtonOptions endOptions;
  endOptions.background = color(AppColors::destructive);
  endShift_ = new ButtonContainer(
      QString(), [this] { run(onLogoutWithEndShift(), u"endShift"_s); }, endOptions);
  endShift_->setObjectName(u"endShiftButton"_s);
  lunchBreak_ = new ButtonContainer(QString(), [this] { run(onLunchBreak(), u"lunchBreak"_s); });
  lunchBreak_->setObjectName(u"lunchBreakButton"_s);
  // Equal stretch splits the row in half. When the end-shift button is hidden the layout skips it
  // and the lunch-break button takes the full width.
  buttons->addWidget(endShift_, 1);
  buttons->addWidget(lunchBreak_, 1);
  column->addLayout(buttons);
  setMinimumWidth(Scale::px(420_w));

  // The button follows the user state for as long as the popup is open, so it appears and
  // disappears with currentShift. Without a user cubit there is nothing to close, and it stays
  // hidden.
  if (deps_.user)
    bindState(this, *deps_.user,
              [this](const UserState& s) { endShift_->setVisible(s.currentShift.has_value()); });
  else
    endShift_->hide();
  // The labels and buttons were created with empty text, so this call gives them their first
  // wording. It must come after all four exist, because retranslate() dereferences them.
  retranslate();
}

void LogoutWidget::retranslate() {
  title_->setText(kitText("common.logout"));
  content_->setText(kitText("main.outShiftTitle") + kitText("main.outShiftContent"));
  endShift_->label()->setText(kitText("main.logoutWithEndShift"));
  lunchBreak_->label()->setText(kitText("main.lunchBreak"));
}

void LogoutWidget::closePopup() {
  if (auto* navigator = Navigator::of(this)) navigator->pop();
}

QCoro::Task<> LogoutWidget::onLogoutWithEndShift() {
  // Refuses a second press, and a press on either button while the other path runs, since both
  // check busy_.
  if (!mounted() || !isVisible() || busy_ || !deps_.user) co_return;
  // The widget can be destroyed during an await. The guarded pointer tells whether it still
  // exists, and the copied shared pointers let the later steps run without touching deps_.
  QPointer<LogoutWidget> self(this);
  auto user = deps_.user;
  auto printers = deps_.printers;
  auto report = deps_.shiftReport;
  busy_ = true;
  showLoading();
  auto closing = user->checkoutShift();
  const std::optional<QString> shiftId = co_await std::move(closing);
  // hideLoading() and the code below use the widget, so its existence is checked before anything
  // else after the wait.
  if (!self) co_return;
  hideLoading();
  if (!shiftId) {
    // The shift is still open: stay signed in, and leave the choice to the cashier.
    busy_ = false;
    ToastContainer::showError(this, kitText("main.endShiftFailed"), kitText("common.notification"));
    co_return;
  }
  if (printers && printers->hasAnyDeviceShiftAuto() && report) {
    // A report that throws is logged and goes no further: the shift is already closed, so the
    // logout has to follow anyway.
    try {
      auto printed = report->printShiftDialog(this, shiftId);
      co_await std::move(printed);
    } catch (const std::exception& failure) {
      logger().e(u"End shift: the shift report failed: "_s + QString::fromUtf8(failure.what()));
    }
    // The reports print and their print log records go with the session the logout ends.
    auto sent = printers->dispatcher().printLogsSent(std::chrono::seconds(10));
    co_await std::move(sent);
  }
  // The shift is closed already: the logout must not close it again.
  if (self) closePopup();
  // Uses the local user, because closing the popup may have taken the widget and its deps_ with
  // it.
  auto leaving = user->logout(false);
  co_await std::move(leaving);
}

QCoro::Task<> LogoutWidget::onLunchBreak() {
  if (!mounted() || busy_ || !deps_.user) co_return;
  // Not reset on this path, as the popup closes at once and the session ends.
  busy_ = true;
  // Copied before closePopup(), so the logout doesn't depend on the widget outliving its popup.
  auto user = deps_.user;
  closePopup();
  auto leaving = user->logout(false);
  co_await std::move(leaving);
}

// Finishes when the popup does. The popup's bool result is dropped, because the widget carries out
// the chosen action itself.
QCoro::Task<> logoutDialog(QWidget* context, LogoutDeps deps) {
  auto* content = new LogoutWidget(std::move(deps));
  auto shown = BasePopup::show<bool>(context, content, PopupOptions());
  co_await std::move(shown);
}

}  // namespace zelmora
