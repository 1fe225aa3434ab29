#pragma once

// What the sale screen asks of the printer-profile sync: whether the profile this device uses
// changed on the server, and saving the server's copy once its stations are in place. The
// printer settings' sync holder implements it and registers it in the service locator.

#include <QCoro/QCoroTask>

#include <optional>

#include "app/data/models/printer_profile.h"

namespace zelmora {

enum class PrinterProfileChange { noChange, changeDetected };

struct PrinterProfileCheckResult {
  PrinterProfileChange change = PrinterProfileChange::noChange;
  std::optional<PrinterProfile> serverProfile;
};

class PrinterProfileCheck {
 public:
  virtual ~PrinterProfileCheck() = default;
  // A failed check answers noChange.
  virtual QCoro::Task<PrinterProfileCheckResult> checkForProfileChanges() = 0;
  // The profile saved on this device; none when there is none.
  virtual std::optional<PrinterProfile> savedProfile() const = 0;
  // Saves `profile` as the selected one.
  virtual QCoro::Task<> syncApiProfile(PrinterProfile profile) = 0;
};

}  // namespace zelmora
