#pragma once

// The tip a customer may add on the signature sheet of an approved card payment: the totals
// with the tip, the shop's tip percentages, a custom amount and "No tip". Every choice is
// reported in cents; `initTip` (a tip already on the payment) is shown in the totals and never
// reported. It sends nothing anywhere.

#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/utils/currency.h"

class QHBoxLayout;
class QLineEdit;

namespace zelmora {

class InkwellWidget;
class MoneyMaskedTextController;
class SettingCubit;
class ThemedLabel;
class TimedAnimation;

struct AdjustTipChoices;

class AdjustTipWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kFlexDuration{200};

  // `amount` and `initTip` in cents.
  AdjustTipWidget(double amount, std::function<void(double tipCents)> onTip,
                  std::optional<double> initTip, std::shared_ptr<SettingCubit> setting,
                  std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);
  ~AdjustTipWidget() override;

  // `percent` of `amountCents` in whole cents, halves away from zero; the dong has no minor
  // unit, so its tips are whole dong (multiples of 100 cents).
  static double percentTip(double amountCents, int percent, Currency currency);

  // 0 "No tip", i + 1 the i-th percentage, n + 1 the custom field; none at start.
  std::optional<int> selection() const { return selection_; }
  double chosenTip() const { return chosen_; }
  // "Total: $22.00" and " ($20.00 + $2.00 tip)".
  QString totalsText() const;
  QLineEdit* customInput() const { return customInput_; }
  MoneyMaskedTextController* customController() const { return controller_; }
  InkwellWidget* noTipButton() const { return noTip_; }
  // The percentage buttons, in order.
  const std::vector<InkwellWidget*>& percentButtons() const { return percentButtons_; }
  int flexValue() const { return flex_; }

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void retranslate();
  void choose(int selection, double tip, bool report = true);
  void takeCustom();
  void setFlex(int value);
  void refreshTotals();
  void refreshLooks();

  double amount_;
  std::function<void(double)> onTip_;
  double initTip_;
  Currency currency_;
  std::vector<int> percents_;
  std::optional<int> selection_;
  double chosen_ = 0;
  int flex_ = 100;

  ThemedLabel* heading_;
  ThemedLabel* total_;
  ThemedLabel* detail_;
  std::vector<InkwellWidget*> percentButtons_;
  MoneyMaskedTextController* controller_;
  QWidget* customBox_;
  QLineEdit* customInput_;
  QWidget* customGap_;
  InkwellWidget* noTip_;
  ThemedLabel* noTipLabel_;
  QHBoxLayout* customRow_;
  TimedAnimation* animation_;
  std::unique_ptr<AdjustTipChoices> choices_;
  QString lastCustomText_;
};

}  // namespace zelmora
