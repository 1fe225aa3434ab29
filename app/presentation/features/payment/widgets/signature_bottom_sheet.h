#pragma once

// The sheet on which the customer of a card payment that asks for a signature may add a tip,
// signs, reads the consent and confirms. Confirm hands the signature (Base64 of a PNG) and the
// tip chosen here, in cents, to the caller, which sends them and closes the sheet; the sheet
// itself closes nothing. The signature text is handed on only: never logged or kept.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

class AdjustTipWidget;
class ButtonContainer;
class InkwellWidget;
class SettingCubit;
class SignaturePad;
class ThemedLabel;

class SignatureBottomSheet : public QWidget {
  Q_OBJECT

 public:
  using Submit = std::function<void(const QString& signatureBase64, double tipCents)>;

  // `amount` and `initTip` in cents; a missing last four or reference reads "(----)".
  SignatureBottomSheet(Submit onSubmit, double amount, std::optional<QString> lastFour,
                       std::optional<QString> authorizationNumber, std::optional<double> initTip,
                       std::shared_ptr<SettingCubit> setting,
                       std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);

  AdjustTipWidget* tips() const { return tips_; }
  SignaturePad* pad() const { return pad_; }
  ThemedLabel* signHere() const { return signHere_; }
  InkwellWidget* undoButton() const { return undo_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  ThemedLabel* consent() const { return consent_; }
  bool isSigned() const { return signed_; }
  double tip() const { return tip_; }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void retranslate();
  void refresh();
  void submit();

  Submit onSubmit_;
  std::optional<QString> lastFour_;
  std::optional<QString> authorizationNumber_;
  AdjustTipWidget* tips_;
  SignaturePad* pad_;
  ThemedLabel* signHere_;
  InkwellWidget* undo_;
  ThemedLabel* consent_;
  ButtonContainer* confirm_;
  bool signed_ = false;
  double tip_ = 0;
};

}  // namespace zelmora
