#pragma once

// The log-out popup: "Lunch break" signs out and leaves the shift open; with an open shift
// "End shift" closes it first. A shift that could not be closed keeps the session and the
// popup, so the cashier never leaves believing it closed.

#include <QCoro/QCoroTask>

#include <memory>

#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class PrinterDeviceBloc;
class ShiftReportPrint;
class ThemedLabel;
class UserCubit;

struct LogoutDeps {
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<PrinterDeviceBloc> printers;    // whether a station prints shift reports
  std::shared_ptr<ShiftReportPrint> shiftReport;  // none: the report step is skipped
};

class LogoutWidget : public ScreenBase {
  Q_OBJECT

 public:
  explicit LogoutWidget(LogoutDeps deps, QWidget* parent = nullptr);

  ButtonContainer* endShiftButton() const { return endShift_; }
  ButtonContainer* lunchBreakButton() const { return lunchBreak_; }

  // Closes the shift, prints its report where a station prints them, then signs out.
  QCoro::Task<> onLogoutWithEndShift();
  QCoro::Task<> onLunchBreak();

 protected:
  void retranslate() override;

 private:
  void closePopup();

  LogoutDeps deps_;
  ThemedLabel* title_;
  ThemedLabel* content_;
  ButtonContainer* endShift_;
  ButtonContainer* lunchBreak_;
  bool busy_ = false;
};

// Opens LogoutWidget in a popup (close icon, dismissible by a tap outside).
QCoro::Task<> logoutDialog(QWidget* context, LogoutDeps deps);

}  // namespace zelmora
