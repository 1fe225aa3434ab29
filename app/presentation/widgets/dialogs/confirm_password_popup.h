#pragma once

// PIN checks before sensitive actions: the manager's approval (popup or sheet), the signed-in
// employee's own PIN, and the account switch. The bodies only collect the PIN, ask the
// session's PinVerifier and report; the PIN lives in the body's field and is cleared when the
// body closes. Cancelled or failed checks grant nothing: "" or false.
//
//   const QString managerId = co_await verifyManager(this, verifier);
//   if (managerId.isEmpty()) co_return;

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/common/user/login_error_type.h"  // loginErrorMessage
#include "app/presentation/kit/screen_base.h"

class QLineEdit;

namespace zelmora {

class ButtonContainer;
class ConfirmationButtonGroupWidget;
class SingleTextField;
class TextController;
class ThemedLabel;

// The session's PIN checks (the user holder); the screens never talk to the server.
class PinVerifier {
 public:
  using ManagerCallback = std::function<void(std::optional<QString> error, QString userId)>;
  virtual ~PinVerifier() = default;
  // Calls back with the approving manager's id, or with a server error key.
  virtual void verifyManager(ManagerCallback callback, QString password) = 0;
  // The own PIN; false also for a transport failure.
  virtual QCoro::Task<bool> verifyPassword(QString pin) = 0;
  // Calls back with no error once the other employee has taken over.
  virtual void switchAccount(QString pin, std::function<void(std::optional<QString>)> callback) = 0;
};

// The idle detector's pause around a manually opened switch dialog.
class IdlePause {
 public:
  virtual ~IdlePause() = default;
  virtual void pauseForDialog() = 0;
  virtual void resumeFromDialog() = 0;
};

enum class VerifyPasswordType { password, manager, switchAccount };
QString verifyPasswordTitle(VerifyPasswordType type);
QString verifyPasswordHint(VerifyPasswordType type);

// What a manager check closes with.
struct ManagerApproval {
  QString userId;
};
// What an accepted own PIN closes with.
struct PinAccepted {};

// The PIN input, the kit's text field: digits only, dots while obscured, an eye to show it,
// and the required error once the user typed and emptied it. The PIN is wiped when the field
// is hidden or destroyed, so a closed popup keeps nothing.
class PinField : public QWidget {
  Q_OBJECT

 public:
  PinField(const QString& hint, bool readOnly, QWidget* parent = nullptr);
  ~PinField() override;

  QString text() const;
  void clear();
  bool isValid() const { return valid_; }
  bool obscure() const;
  QLineEdit* edit() const;
  SingleTextField* field() const { return field_; }
  TextController& controller() const;

 signals:
  void changed();

 protected:
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  SingleTextField* field_;
  bool valid_ = true;
};

class VerifyPasswordPopup : public ScreenBase {
  Q_OBJECT

 public:
  VerifyPasswordPopup(VerifyPasswordType type, bool isDismissible,
                      std::shared_ptr<PinVerifier> verifier, QWidget* parent = nullptr);
  PinField* field() const { return field_; }

 protected:
  void retranslate() override;

 private:
  void onConfirm();
  void refresh();

  VerifyPasswordType type_;
  std::shared_ptr<PinVerifier> verifier_;
  ThemedLabel* title_;
  PinField* field_;
  ConfirmationButtonGroupWidget* buttons_;
};

// The manager check as a sheet, with an on-screen keypad as the only input.
class VerifyPasswordBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  explicit VerifyPasswordBottomSheet(std::shared_ptr<PinVerifier> verifier,
                                     QWidget* parent = nullptr);
  PinField* field() const { return field_; }

 private:
  void refresh();

  std::shared_ptr<PinVerifier> verifier_;
  PinField* field_;
  ButtonContainer* confirm_;
};

// The manager's user id, or "" when closed without an answer.
QCoro::Task<QString> verifyManager(QWidget* context, std::shared_ptr<PinVerifier> verifier);
QCoro::Task<QString> verifyManagerV2(QWidget* context, std::shared_ptr<PinVerifier> verifier);
// True when the signed-in employee's PIN was accepted.
QCoro::Task<bool> verifyPassword(QWidget* context, std::shared_ptr<PinVerifier> verifier);
// Completes when the popup closes; without isDismissible only an accepted PIN closes it.
QCoro::Task<> switchAccount(QWidget* context, std::shared_ptr<PinVerifier> verifier,
                            bool isDismissible = false);
// The same with the idle detector paused around it. `idleDetector` finds the detector; none
// (or a failure) shows the popup without a pause.
QCoro::Task<> switchAccountWithIdlePause(QWidget* context, std::shared_ptr<PinVerifier> verifier,
                                         std::function<IdlePause*()> idleDetector,
                                         bool isDismissible = false);

}  // namespace zelmora
