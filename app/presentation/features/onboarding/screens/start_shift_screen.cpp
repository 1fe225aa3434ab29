/*
 * Runs the step between sign-in and selling as a small state machine drawn from StartShiftCubit.
 * The constructor builds the fixed parts (header, reason banner, title) and binds render(), which
 * swaps the one changing body between spinner, open shift and cash entry. The first show event
 * starts the load; the body's callbacks then lead to onNextScreen(), to a new shift in the cubit,
 * or to onCreateNewShift(). The user session is shared with the cubit and decides the destination
 * and the way back.
 */
#include "app/presentation/features/onboarding/screens/start_shift_screen.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/login_error_type.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/onboarding/bloc/start_shift_cubit.h"
#include "app/presentation/features/onboarding/widgets/onboarding_frame.h"
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"
#include "app/presentation/features/onboarding/widgets/start_shift_info_widget.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

StartShiftScreen::StartShiftScreen(std::shared_ptr<UserCubit> user,
                                   std::shared_ptr<SettingCubit> setting, StartShiftParams params,
                                   StartShiftNavigation navigation, QWidget* parent)
    : ScreenBase(parent),
      user_(std::move(user)),
      setting_(std::move(setting)),
      params_(std::move(params)),
      navigation_(std::move(navigation)),
      holder_(std::make_shared<StartShiftCubit>(user_)) {
  setObjectName(u"startShiftScreen"_s);
  frame_ = new OnboardingFrame;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new AutoHideKeyboard(frame_));

  panel_ = new OnboardingPanel;
  panelColumn_ = new QVBoxLayout(panel_);
  const int pad = Scale::px(32_w);
  panelColumn_->setContentsMargins(pad, pad, pad, pad);
  panelColumn_->setSpacing(Scale::px(16_w));

  auto* header = new QHBoxLayout;
  header->addWidget(makeAppLogo(), 0, Qt::AlignLeft | Qt::AlignVCenter);
  header->addStretch(1);
  auto* backFace = new QWidget;
  auto* backRow = new QHBoxLayout(backFace);
  backRow->setContentsMargins(0, 0, 0, 0);
  backRow->setSpacing(Scale::px(4_w));
  backRow->addWidget(new SvgIcon(u"assets/icons/arrow_left_24.svg"_s, {.width = 24, .height = 24}));
  backText_ = new ThemedLabel({}, TextRole::titleMedium);
  backRow->addWidget(backText_);
  // Clicks on the icon and text fall through to the InkwellWidget around them, which owns the
  // action.
  backFace->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* back = new InkwellWidget(backFace, [this] { onBack(); });
  back->setObjectName(u"backButton"_s);
  back->setProperty("backControl", true);  // Escape goes back the same way
  back->setMinimumHeight(Theme::kMinTouchTarget);
  header->addWidget(back, 0, Qt::AlignRight | Qt::AlignVCenter);
  panelColumn_->addLayout(header);

  banner_ = new QWidget;
  banner_->setObjectName(u"reasonBanner"_s);
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(Scale::px(12_w), Scale::px(8_w), Scale::px(12_w), Scale::px(8_w));
  bannerRow->addWidget(new SvgIcon(u"assets/icons/ic_info.svg"_s,
                                   {.width = 20, .height = 20, .tint = color(AppColors::error)}));
  auto* reason = new ThemedLabel(params_.reasonMessage.value_or(QString()), TextRole::bodyMedium,
                                 color(AppColors::error));
  reason->setObjectName(u"reasonText"_s);
  reason->setWordWrap(true);
  bannerRow->addWidget(reason, 1);
  panelColumn_->addWidget(banner_);
  // Only once it has a parent: shown before, it would open as a window of its own.
  banner_->setVisible(params_.reasonMessage && !params_.reasonMessage->isEmpty());

  title_ = new ThemedLabel({}, TextRole::headlineMedium);
  title_->setObjectName(u"startShiftTitle"_s);
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  panelColumn_->addWidget(title_);

  frame_->setPanel(panel_, 0.8);
  retranslate();
  // Bound last, because render() uses the panel column, the title and the back text created above.
  bindState(this, *holder_, [this](const StartShiftState& state) { render(state); });
}

StartShiftScreen::~StartShiftScreen() = default;

// With no user in the session this is false, so the employee is treated as one who goes to the
// sale screen.
bool StartShiftScreen::kitchenOnly() const {
  const auto& user = user_->state().user;
  return user && user->onlyViewKitchen();
}

// Replaces the body when its kind or the shown shift differs from what the current body was tagged
// with. Loading takes precedence over a shift, and a shift over the entry form.
void StartShiftScreen::render(const StartShiftState& state) {
  // The body changes only with the loading flag and the shift shown, not with `creating`.
  const QString kind = state.loading ? u"loading"_s : state.shift ? u"shift"_s : u"entry"_s;
  // Keeping a matching body preserves the typed amount and the focus: when `creating` flips during
  // entry, the kind stays "entry" and the method returns. Going from shift "7" to shift "8" keeps
  // the kind but differs in id, so the body is rebuilt.
  if (body_ && body_->property("kind").toString() == kind &&
      (kind != u"shift"_s ||
       body_->property("shiftId").toString() == state.shift->id.value_or(QString())))
    return;
  if (body_) {
    body_->hide();
    panelColumn_->removeWidget(body_);
    // Deletion waits for the event loop, because the change may have been started by a button
    // inside this very body.
    body_->deleteLater();
  }
  title_->setVisible(!state.loading);
  if (state.loading) {
    auto* box = new QWidget;
    auto* center = new QVBoxLayout(box);
    center->addStretch(1);
    auto* spinner = new FoldingCube(color(AppColors::primary), 24);
    spinner->setObjectName(u"startShiftSpinner"_s);
    center->addWidget(spinner, 0, Qt::AlignCenter);
    center->addStretch(1);
    body_ = box;
  } else if (state.shift) {
    body_ = new start_shift::ShiftInfoWidget(
        *state.shift, user_->role(), [this] { onNextScreen(); },
        [this] { holder_->startNewShift(); });
    // A shift without an id is tagged with an empty string, matching the fallback used in the
    // comparison above.
    body_->setProperty("shiftId", state.shift->id.value_or(QString()));
  } else {
    const Currency currency = setting_ ? setting_->state().currency : Currency::usd;
    body_ = new StartNewShiftInputWidget(currency, kitchenOnly(),
                                         [this](const QString& text) { onCreateNewShift(text); });
  }
  body_->setProperty("kind", kind);
  panelColumn_->addWidget(body_, 1);
  // The title depends on whether a shift is present, so it is refreshed along with the body.
  retranslate();
  // The new body takes the focus once shown: the starting cash, else its first control.
  QTimer::singleShot(0, body_, [this, body = body_] {
    // The body is the timer's context, so a deleted one cancels the call; the comparison covers a
    // body that was replaced but still awaits deletion.
    if (!isVisible() || body != body_) return;
    if (QWidget* first = firstFocus())
      first->setFocus(Qt::TabFocusReason);
    else if (QWidget* next = firstTabStopIn(body))
      next->setFocus(Qt::TabFocusReason);
  });
}

// Reads the shift from the cubit rather than from an argument, so it serves both a language change
// and render().
void StartShiftScreen::retranslate() {
  backText_->setText(t().common().back());
  const bool entry = !holder_->state().shift;
  title_->setText(entry ? t().onboarding().inputAmountShift() : t().onboarding().alreadyShift());
}

void StartShiftScreen::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  if (firstShown_) return;
  firstShown_ = true;
  // Queued with the screen as context, so the load starts after the show event has been handled
  // and is dropped if the screen is destroyed first.
  QTimer::singleShot(0, this, [this] { run(holder_->load(params_.forNewShift), u"getShift"_s); });
}

void StartShiftScreen::onNextScreen() {
  // A kitchen-only employee without a toKitchen callback stays here; there is no fall-through to
  // the sale screen.
  if (kitchenOnly()) {
    if (navigation_.toKitchen) navigation_.toKitchen();
  } else if (navigation_.toHome) {
    navigation_.toHome();
  }
}

// Null while the spinner or an open shift is displayed, or while the amount is disabled; render()
// then tries the first tab stop of the body.
QWidget* StartShiftScreen::firstFocus() {
  auto* entry = findChild<StartNewShiftInputWidget*>();
  return entry && entry->amountInput()->isEnabled() ? entry->amountInput() : nullptr;
}

// Tries three ways in order: pop this screen, return to the shop choice if shops are known,
// otherwise log out.
void StartShiftScreen::onBack() {
  if (navigation_.pop && navigation_.pop()) return;
  const auto& shops = user_->state().shops;
  if (shops && !shops->empty()) {
    // The step is set before navigating, because the sign-in screen picks its panel from it.
    user_->setStepChooseShop();
    if (navigation_.popOnboarding) navigation_.popOnboarding();
    return;
  }
  run(user_->logout(false), u"logout"_s);
}

void StartShiftScreen::onCreateNewShift(const QString& text) {
  // A second confirm while a shift is being opened is dropped, so one entry does not open two
  // shifts.
  if (holder_->state().creating) return;
  const Currency currency = setting_ ? setting_->state().currency : Currency::usd;
  const std::optional<double> cents = startingCashCents(text, currency);
  if (!cents) return;  // Confirm is off for such text; nothing is sent
  showLoading();
  run(createShift(QPointer<StartShiftScreen>(this), holder_, *cents), u"checkInNewShift"_s);
}

// A coroutine of its own, so that what it needs lives in its frame, not in a caller's lambda.
QCoro::Task<> StartShiftScreen::createShift(QPointer<StartShiftScreen> self,
                                            std::shared_ptr<StartShiftCubit> holder, double cents) {
  // The screen may be gone when this resumes, so it is reached through a QPointer and checked
  // first; the shared holder keeps the cubit alive meanwhile. An empty result means the shift was
  // opened, a value is the refusal to show.
  const std::optional<QString> refusal = co_await holder->createShift(cents);
  if (!self || !self->mounted()) co_return;
  self->hideLoading();
  if (!refusal)
    self->onNextScreen();
  else
    ToastContainer::showError(self, loginErrorMessage(*refusal));
}

}  // namespace zelmora
