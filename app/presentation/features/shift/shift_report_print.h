#pragma once

// The shift-report print popup as the sale screens reach it; the shifts feature implements it.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

class QWidget;

namespace zelmora {

class ShiftReportPrint {
 public:
  virtual ~ShiftReportPrint() = default;
  // Opens the print view of the shift (none: no id is known) and completes when it closes.
  virtual QCoro::Task<> printShiftDialog(QWidget* context, std::optional<QString> shiftId) = 0;
};

}  // namespace zelmora
