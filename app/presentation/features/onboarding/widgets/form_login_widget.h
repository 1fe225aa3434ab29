#pragma once

// The sign-in form: brand code, the employee's phone number (masked, with recent numbers) and
// the PIN, and the Enter button. The PIN is always drawn as dots, and it is wiped from the
// input, its controller and its undo history when the form goes away.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "app/presentation/features/onboarding/widgets/onboarding_frame.h"

#include <memory>

class QLineEdit;

namespace zelmora {

class ButtonContainer;
class FormState;
class MaskedTextController;
class ScreenBase;
class SingleTextField;
class SingleTextFieldSuggestion;
class ThemedLabel;
class UserCubit;

class FormLoginWidget : public OnboardingPanel {
  Q_OBJECT

 public:
  static constexpr const char* kPhoneMask = "(000)-000-0000";

  // `screen` runs the sign-in and shows its outcome; it outlives the form.
  FormLoginWidget(ScreenBase* screen, std::shared_ptr<UserCubit> user, QWidget* parent = nullptr);
  ~FormLoginWidget() override;

  // Validates, then signs in with the brand code as typed, the phone's digits and the PIN. Does
  // nothing while a sign-in runs.
  void requestLogin();

  QLineEdit* brandInput() const;
  QLineEdit* phoneInput() const { return phone_; }
  QLineEdit* pinInput() const;
  ButtonContainer* enterButton() const { return enter_; }
  SingleTextFieldSuggestion* phoneField() const { return phoneField_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void wipePin();

  QPointer<ScreenBase> screen_;
  std::shared_ptr<UserCubit> user_;
  FormState* form_;
  ThemedLabel* title_;
  ThemedLabel* subtitle_;
  SingleTextField* brand_;
  QLineEdit* phone_;
  MaskedTextController* phoneController_;
  SingleTextFieldSuggestion* phoneField_;
  SingleTextField* pin_;
  ButtonContainer* enter_;
  bool signingIn_ = false;
};

}  // namespace zelmora
