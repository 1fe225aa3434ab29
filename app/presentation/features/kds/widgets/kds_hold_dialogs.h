#pragma once

// Holding a kitchen order: the put-on-hold dialog (a preset, a custom timer or a custom moment,
// its read-out and "Confirm"), the sheet of one held order with its release, and the two
// openers the kitchen views call.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/json/date_time.h"
#include "app/data/models/kds_order.h"
#include "app/presentation/features/kds/bloc/kds_hold_time.h"
#include "app/presentation/kit/screen_base.h"

class QDateTimeEdit;
class QListWidget;
class QSpinBox;
class QStackedLayout;

namespace zelmora {

class ButtonContainer;
class KdsOrderBloc;
class ThemedLabel;

class KDSPutOrderOnHoldModal final : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedBorder = 0xFFFB7331;
  static constexpr QRgb kSelectedFill = 0xFFFFF2EB;
  static constexpr QRgb kIdleFill = 0xFFF4F5F5;

  // `onChosen` gets the release time once, at "Confirm"; `timers` runs the one-second re-check
  // (none: Qt timers).
  explicit KDSPutOrderOnHoldModal(std::function<void(DateTime)> onChosen,
                                  std::shared_ptr<TimerScheduler> timers = nullptr,
                                  QWidget* parent = nullptr);
  ~KDSPutOrderOnHoldModal() override;

  const KdsHoldTimeChoice& choice() const { return choice_; }
  bool validateHoldTime() const;
  void selectOnHoldType(KDSOrderOnHoldType type);
  // Confirms when the choice is valid now.
  void onConfirm();

  QWidget* optionCard(KDSOrderOnHoldType type) const;
  QString readOutText() const;
  ButtonContainer* confirmButton() const { return confirm_; }
  QListWidget* presetPicker() const { return presets_; }
  QSpinBox* hoursPicker() const { return hours_; }
  QSpinBox* minutesPicker() const { return minutes_; }
  QDateTimeEdit* dateTimePicker() const { return dateTime_; }

 private:
  void refresh();
  void recheckEverySecond();

  std::function<void(DateTime)> onChosen_;
  std::shared_ptr<TimerScheduler> timers_;
  TimerHandle recheck_;
  KdsHoldTimeChoice choice_;
  std::vector<QWidget*> cards_;
  ThemedLabel* readOutTitle_;
  ThemedLabel* readOut_;
  QStackedLayout* pickers_;
  QListWidget* presets_;
  QSpinBox* hours_;
  QSpinBox* minutes_;
  QDateTimeEdit* dateTime_;
  ButtonContainer* confirm_;
  bool syncing_ = false;
  bool confirmed_ = false;
};

class KDSOrderOnHoldModal final : public ScreenBase {
  Q_OBJECT

 public:
  KDSOrderOnHoldModal(KdsOrder order, std::shared_ptr<KdsOrderBloc> orders,
                      QWidget* parent = nullptr);

  QString titleText() const;
  QString holdUntilText() const;
  QWidget* releaseButton() const { return release_; }
  QStringList lineTexts() const { return lines_; }

  void onReleaseOrder();

 private:
  KdsOrder order_;
  std::shared_ptr<KdsOrderBloc> orders_;
  ThemedLabel* title_;
  ThemedLabel* until_;
  QWidget* release_;
  QStringList lines_;
};

// " x2 Bún chả": one line of a held order.
QString kdsHoldOrderItemText(const KdsOrderItem& item);

namespace KdsModal {

// The put-on-hold dialog in the sheet "Put Order on Hold"; completes when the sheet closes.
QCoro::Task<> showHoldOrderConfigModal(QWidget* context, std::function<void(DateTime)> onChosen);
// The sheet "Order on Hold" of one held order, over the caller's holder (not closed by it).
QCoro::Task<> showOrderOnHoldModal(QWidget* context, std::shared_ptr<KdsOrderBloc> orders,
                                   KdsOrder order);

}  // namespace KdsModal

}  // namespace zelmora
