#pragma once

// The transition-time editor of one service type: yellow and red thresholds, each on an
// hours-minutes-seconds picker, saved through the settings holder under the loading overlay.

#include <QCoro/QCoroTask>

#include <memory>

#include "app/data/models/kds_setting.h"
#include "app/presentation/kit/screen_base.h"

class QSpinBox;

namespace zelmora {

class ButtonContainer;
class KdsConfigCubit;

// Hours 0-23, minutes and seconds 0-59; the value in whole seconds.
class KdsDurationPicker final : public QWidget {
  Q_OBJECT

 public:
  KdsDurationPicker(std::int64_t seconds, std::function<void(std::int64_t)> onChanged,
                    QWidget* parent = nullptr);
  std::int64_t seconds() const;
  void setSeconds(std::int64_t seconds);
  QSpinBox* hours() const { return parts_[0]; }
  QSpinBox* minutes() const { return parts_[1]; }
  QSpinBox* secondsBox() const { return parts_[2]; }

 private:
  QSpinBox* parts_[3];
  bool syncing_ = false;
};

class KdsSettingTransitionTimeModal final : public ScreenBase {
  Q_OBJECT

 public:
  KdsSettingTransitionTimeModal(std::shared_ptr<KdsConfigCubit> config, TransitionTimeValue value,
                                bool isToGo, QWidget* parent = nullptr);

  bool isToGo() const { return isToGo_; }
  const TransitionTimeValue& pending() const { return pending_; }
  bool validated() const;
  KdsDurationPicker* yellowPicker() const { return yellow_; }
  KdsDurationPicker* redPicker() const { return red_; }
  ButtonContainer* saveButton() const { return save_; }
  QCoro::Task<> save();

 private:
  void refresh();

  std::shared_ptr<KdsConfigCubit> config_;
  TransitionTimeValue opened_;
  TransitionTimeValue pending_;
  bool isToGo_;
  bool saving_ = false;
  KdsDurationPicker* yellow_;
  KdsDurationPicker* red_;
  ButtonContainer* save_;
};

namespace KdsModal {
// The editor in the sheet "Transition Times"; returns when the sheet closes.
QCoro::Task<> showTransitionTimeModal(QWidget* context, std::shared_ptr<KdsConfigCubit> config,
                                      bool isToGo, TransitionTimeValue value);
}  // namespace KdsModal

}  // namespace zelmora
