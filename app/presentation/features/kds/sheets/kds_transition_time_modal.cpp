/*
 * Edits two thresholds in a sheet and saves them through the settings holder. Each picker turns
 * three spin boxes into one number of seconds and reports user changes; the modal writes the
 * number into its pending value and decides again whether Save is active. A save locks the button,
 * waits for the holder, then closes the sheet or reports the refusal and leaves the sheet open
 * with the choice intact.
 */
#include "app/presentation/features/kds/sheets/kds_transition_time_modal.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QSpinBox>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_setting_rules.h"
#include "app/presentation/features/kds/screens/kds_setting_pages.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

KdsDurationPicker::KdsDurationPicker(std::int64_t seconds,
                                     std::function<void(std::int64_t)> onChanged, QWidget* parent)
    : QWidget(parent) {
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Scale::px(Scale::w(8)));
  // The index is the unit: seconds(), setSeconds() and the accessors all take 0 as hours, 1 as
  // minutes, 2 as seconds.
  const struct {
    const char* name;
    int top;
    const char* suffix;
  } parts[] = {{"hours", 23, " h"}, {"minutes", 59, " min"}, {"seconds", 59, " s"}};
  for (int i = 0; i < 3; ++i) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QString::fromLatin1(parts[i].name));
    box->setRange(0, parts[i].top);
    box->setSuffix(QString::fromLatin1(parts[i].suffix));
    box->setFont(Theme::font(18, true));
    box->setMinimumWidth(Scale::px(Scale::w(90)));
    box->setMinimumHeight(Scale::px(Scale::w(48)));
    box->setAlignment(Qt::AlignCenter);
    KeypadKeys::selectsWhenFocused(box);
    parts_[i] = box;
    line->addWidget(box);
  }
  setSeconds(seconds);
  for (QSpinBox* box : parts_) {
    connect(box, &QSpinBox::valueChanged, this, [this, onChanged] {
      // The explicit this is needed, as the plain name is the constructor's parameter.
      if (!syncing_ && onChanged) onChanged(this->seconds());
    });
  }
}

std::int64_t KdsDurationPicker::seconds() const {
  // 1 h 2 min 5 s gives 3600 + 120 + 5 = 3725.
  return std::int64_t{parts_[0]->value()} * 3600 + parts_[1]->value() * 60 + parts_[2]->value();
}

void KdsDurationPicker::setSeconds(std::int64_t seconds) {
  // A negative value becomes 0 and one over the limit becomes the limit, before it is split: 3725
  // gives 1, 62 % 60 = 2 and 5.
  const std::int64_t s = std::clamp<std::int64_t>(seconds, 0, kKdsTransitionMaxSeconds);
  // The boxes change one after another, so going from 0:59:59 to 1:00:00 passes 1:59:59. The flag
  // keeps such halfway values from onChanged.
  syncing_ = true;
  parts_[0]->setValue(static_cast<int>(s / 3600));
  parts_[1]->setValue(static_cast<int>(s / 60 % 60));
  parts_[2]->setValue(static_cast<int>(s % 60));
  syncing_ = false;
}

KdsSettingTransitionTimeModal::KdsSettingTransitionTimeModal(std::shared_ptr<KdsConfigCubit> config,
                                                             TransitionTimeValue value, bool isToGo,
                                                             QWidget* parent)
    : ScreenBase(parent),
      config_(std::move(config)),
      opened_(value),
      pending_(value),
      isToGo_(isToGo) {
  setObjectName(u"kdsTransitionTimeModal"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(24));
  column->setContentsMargins(pad, Scale::px(Scale::w(8)), pad, pad);
  column->setSpacing(Scale::px(Scale::w(24)));
  auto* pickers = new QHBoxLayout;
  pickers->setSpacing(Scale::px(Scale::w(32)));
  const auto addColumn = [&](const QString& title, std::int64_t seconds, bool yellow) {
    auto* side = new QVBoxLayout;
    side->setSpacing(Scale::px(Scale::w(8)));
    side->addWidget(new ThemedLabel(title, TextRole::headlineMedium));
    // The callback outlives this call, so yellow is captured by value. Its refresh() uses save_,
    // which is created further down; building a picker reports nothing, so it is not reached too
    // early.
    auto* picker = new KdsDurationPicker(seconds, [this, yellow](std::int64_t s) {
      (yellow ? pending_.turnYellowAfter : pending_.turnRedAfter) = s;
      refresh();
    });
    picker->setObjectName(yellow ? u"kdsTurnYellowPicker"_s : u"kdsTurnRedPicker"_s);
    side->addWidget(picker);
    side->addStretch(1);
    pickers->addLayout(side);
    return picker;
  };
  yellow_ = addColumn(t().kds().kdsTurnYellowAfter(), value.turnYellowAfter, true);
  red_ = addColumn(t().kds().kdsTurnRedAfter(), value.turnRedAfter, false);
  // What the pickers can show is what the sheet edits.
  pending_ = {yellow_->seconds(), red_->seconds()};
  column->addLayout(pickers);
  column->addStretch(1);
  save_ = new ButtonContainer(t().common().saveChange(),
                              [this] { run(save(), u"KdsSettingTransitionTimeModal.save"_s); });
  save_->setObjectName(u"kdsSettingSave"_s);
  save_->setDefaultFor(this);
  column->addWidget(save_);
  refresh();
}

bool KdsSettingTransitionTimeModal::validated() const {
  return kdsCanSaveTransitionTime(pending_, opened_);
}

void KdsSettingTransitionTimeModal::refresh() {
  save_->setInactive(!validated() || saving_);
}

QCoro::Task<> KdsSettingTransitionTimeModal::save() {
  // Checked here too, since save() can be called without the button; saving_ turns away a second
  // call while the first waits.
  if (!validated() || saving_) co_return;
  // The modal can be deleted during the wait. self tells that afterwards, and the local copy keeps
  // the holder alive.
  QPointer<KdsSettingTransitionTimeModal> self(this);
  auto config = config_;
  saving_ = true;
  refresh();
  showLoading();
  bool saved = false;
  try {
    saved = co_await config->updateTransitionTime(isToGo_, pending_);
  } catch (...) {
    // A failure frees the button again if the modal still exists, then goes on to the awaiting
    // caller.
    if (self) {
      self->hideLoading();
      self->saving_ = false;
      self->refresh();
    }
    throw;
  }
  if (!self) co_return;
  hideLoading();
  saving_ = false;
  refresh();
  if (saved) {
    // Popped last; nothing here touches the modal after it.
    Navigator::popOf(this);
    co_return;
  }
  kdsShowSaveFailed(this);
}

namespace KdsModal {

QCoro::Task<> showTransitionTimeModal(QWidget* context, std::shared_ptr<KdsConfigCubit> config,
                                      bool isToGo, TransitionTimeValue value) {
  if (!config) co_return;
  SheetOptions options;
  options.title = t().kds().kdsSettingTransitionTimesLabel();
  co_await BaseBottomSheet::show<bool>(
      context, new KdsSettingTransitionTimeModal(std::move(config), value, isToGo), options);
}

}  // namespace KdsModal

}  // namespace zelmora
