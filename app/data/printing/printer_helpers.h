#pragma once

// Which built-in printer this device has: "sunmi" once one was found, else empty. Discovery and
// the printer-profile sync compare it with "sunmi".

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>

namespace zelmora {

class PrinterHelpers {
 public:
  static PrinterHelpers& instance();

  const QString& model() const { return model_; }

  // Asks whether the device has a built-in Sunmi printer and remembers the answer; errors are
  // logged and swallowed. A desktop has none, so the check answers no unless one is given.
  using SupportCheck = std::function<QCoro::Task<bool>()>;
  QCoro::Task<> getModel(SupportCheck isDeviceSupportSunmiPrinter = {});

 private:
  PrinterHelpers() = default;
  QString model_;
};

}  // namespace zelmora
