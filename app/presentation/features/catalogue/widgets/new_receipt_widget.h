#pragma once

// The receipt choice after a payment: NewReceiptWidget shows the amounts and one button per
// channel; ReceiptTypeValueInputWidget takes the phone number or e-mail address for a digital
// receipt. The number and address are personal data: checked here, never logged.

#include <QtCore/QString>
#include <functional>
#include <optional>

#include "app/presentation/kit/screen_base.h"

class QLineEdit;

namespace zelmora {

class ButtonContainer;
class CountryDialCodePicker;
class ThemedLabel;

enum class DisplayReceiptType { sms, email, print };

struct DisplayReceiptTypes {
  static QString getName(DisplayReceiptType type);
  // The line above the entry of a digital receipt ("" for print).
  static QString getHintText(DisplayReceiptType type);
};

class NewReceiptWidget : public ScreenBase {
  Q_OBJECT

 public:
  static inline const QString kCloseTag = QStringLiteral("new_receipt_on_close_receipt");
  static constexpr int kThrottleMs = 500;

  // Amounts in cents; the rows of the missing ones are left out.
  NewReceiptWidget(std::optional<double> total, std::optional<double> received,
                   std::optional<double> change, std::function<void()> onClose,
                   std::function<void(DisplayReceiptType)> onChoice, QWidget* parent = nullptr);

  void setOnChoice(std::function<void(DisplayReceiptType)> onChoice) {
    onChoice_ = std::move(onChoice);
  }
  ButtonContainer* channelButton(DisplayReceiptType type) const;
  ButtonContainer* closeButton() const { return close_; }

 private:
  std::function<void(DisplayReceiptType)> onChoice_;
  ButtonContainer* close_;
  ButtonContainer* buttons_[3] = {};
};

class ReceiptTypeValueInputWidget : public ScreenBase {
  Q_OBJECT

 public:
  static inline const QString kConfirmTag = QStringLiteral("new_receipt_on_confirm_input_value");

  // `type` is sms or email. Confirm calls back with the number in international form (dial
  // prefix and digits) or the address, once it passes its check.
  ReceiptTypeValueInputWidget(DisplayReceiptType type, std::function<void(QString)> onConfirm,
                              QWidget* parent = nullptr);

  // The value a typed text gives, or the message why it is refused.
  struct Checked {
    QString value;
    std::optional<QString> error;
  };
  static Checked check(DisplayReceiptType type, const QString& isoCode, const QString& typed);

  void setOnConfirm(std::function<void(QString)> onConfirm) { onConfirm_ = std::move(onConfirm); }
  QLineEdit* input() const { return input_; }
  ThemedLabel* errorLine() const { return error_; }
  ButtonContainer* confirmButton() const { return confirm_; }

 private:
  void onConfirm();

  DisplayReceiptType type_;
  std::function<void(QString)> onConfirm_;
  QString isoCode_;
  CountryDialCodePicker* dial_ = nullptr;
  QLineEdit* input_;
  ThemedLabel* error_;
  ButtonContainer* confirm_;
};

}  // namespace zelmora
