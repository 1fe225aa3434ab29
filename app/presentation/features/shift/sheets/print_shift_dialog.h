#pragma once

// "Print shift receipt": the receipts of a shift to print, ticked in any order and requested in
// that order from the print holder. The dialog closes on "Close", a tap outside or a request
// the print holder took; "No equipment settings!" and other refusals leave it open with its
// selection.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/shift/shift_report_print.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ConfirmationButtonGroupWidget;
class ThemedLabel;

// "Print summary", "Print items & Add-ons", "Print stock" in the current language; the last two
// names are the same in both.
QString getName(ShiftReceiptModeType type);

// Hands a print request to the print holder.
using ShiftPrintRequest = std::function<void(StartPrintShiftEvent event)>;
// The locator's PrinterDeviceBloc; a request answers "error" when there is none.
ShiftPrintRequest printerDeviceShiftPrint();

// One mode row: the name on one line, and when ticked the check mark on the accent tint. Space
// or a tap toggles it; Return is left to the dialog's Confirm.
class ReceiptModeWidget : public InkwellWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 44;  // .w
  static constexpr int kRadius = 8;   // .r

  ReceiptModeWidget(ShiftReceiptModeType mode, std::function<void()> onTap,
                    QWidget* parent = nullptr);
  ShiftReceiptModeType mode() const { return mode_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void retranslate();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ShiftReceiptModeType mode_;
  bool selected_ = false;
  QWidget* face_;
  ThemedLabel* name_;
  QWidget* check_;
};

class PrintShiftWidget : public ScreenBase {
  Q_OBJECT

 public:
  // The modes offered, in their order.
  static const std::vector<ShiftReceiptModeType>& offeredModes();

  PrintShiftWidget(std::optional<QString> shiftId, ShiftPrintRequest print,
                   QWidget* parent = nullptr);

  const std::vector<ShiftReceiptModeType>& selected() const { return selected_; }
  const std::vector<ReceiptModeWidget*>& rows() const { return rows_; }
  ButtonContainer* confirmButton() const;
  ButtonContainer* closeButton() const;

  // Ticks or unticks the mode; a tick goes to the end of the selection.
  void onSelect(ShiftReceiptModeType mode);
  // Sends the selection under the loader.
  void onPrint();

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void answered(const std::optional<QString>& error);
  void render();

  std::optional<QString> shiftId_;
  ShiftPrintRequest print_;
  std::vector<ShiftReceiptModeType> selected_;
  std::vector<ReceiptModeWidget*> rows_;
  ThemedLabel* title_;
  ConfirmationButtonGroupWidget* buttons_;
  bool printing_ = false;
};

// Opens PrintShiftWidget in the shared popup without its close icon; completes when it closed.
// Without `print` the request goes to the locator's PrinterDeviceBloc.
QCoro::Task<> printShiftDialog(QWidget* context, std::optional<QString> shiftId = std::nullopt,
                               ShiftPrintRequest print = {});

// A print holder's answer over `host`: none -> "Printer is connecting!", a printer error key ->
// its message as an error toast, anything else -> nothing.
void showShiftPrintAnswer(QWidget* host, const std::optional<QString>& error);

// "Print stock": the current shift's stock receipt (no shift id) under the loader, then the
// answer's toast. Nothing without a shift. Without `print` it goes to the locator's print
// holder.
void printStock(QWidget* context, bool hasShift, ShiftPrintRequest print = {});

// What the sale screens' end-of-shift log out opens.
class ShiftReportPrintDialog final : public ShiftReportPrint {
 public:
  explicit ShiftReportPrintDialog(ShiftPrintRequest print = {}) : print_(std::move(print)) {}
  QCoro::Task<> printShiftDialog(QWidget* context, std::optional<QString> shiftId) override;

 private:
  ShiftPrintRequest print_;
};

}  // namespace zelmora
