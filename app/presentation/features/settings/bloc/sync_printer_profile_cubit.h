#pragma once

// The server's printer profiles and the one this device applied. Lives for the process: the
// printers page lists and applies profiles through it, and the sale screen asks it at start
// whether the applied profile changed on the server. The choice is kept in the preferences
// across restarts and logouts.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/printer_profile.h"
#include "app/presentation/common/printer/printer_profile_check.h"

namespace zelmora {

class AppInteractor;
class DataManager;
class Logger;

enum class PrinterProfileStatus { initial, loading, success, failure };
using ProfileChangeStatus = PrinterProfileChange;

struct SyncPrinterProfileState {
  SharedList<PrinterProfile> profiles = makeSharedList<PrinterProfile>();
  PrinterProfileStatus status = PrinterProfileStatus::initial;
  std::optional<PrinterProfile> selectedProfile;

  bool operator==(const SyncPrinterProfileState& other) const {
    return sameItems(profiles, other.profiles) && status == other.status &&
           selectedProfile == other.selectedProfile;
  }
};

// The stations of `profile` that applying it would store: its supported ones, in order. None
// when there is nothing to store, or when two of them share an id (the store keeps one station
// per id, so the others would be lost without a word).
std::optional<std::vector<POSPrinterDevice>> stationsToApply(const PrinterProfile& profile);

struct SyncPrinterProfileDeps {
  std::shared_ptr<DataManager> data;
  std::shared_ptr<AppInteractor> app;
  std::function<QString()> builtInPrinterModel;  // none: PrinterHelpers'
  Logger* log = nullptr;                         // none: the process logger
};

class SyncPrinterProfileCubit final : public Cubit<SyncPrinterProfileState>,
                                      public PrinterProfileCheck {
 public:
  // Reads the stored choice.
  explicit SyncPrinterProfileCubit(SyncPrinterProfileDeps deps);

  // Loads the server's profiles, marked. A failure keeps the list shown; of overlapping loads
  // the newest answer is the one kept.
  QCoro::Task<> getPrinterProfiles();
  // Stores `profile` as the choice; a profile without stations is ignored. A failed write is
  // logged and changes nothing.
  QCoro::Task<> selectProfiles(PrinterProfile profile);
  // Stores the server's copy of the profile the sale screen just applied.
  QCoro::Task<> syncApiProfile(PrinterProfile profile) override;
  // The stored choice against the server's copy; a failure answers noChange.
  QCoro::Task<PrinterProfileCheckResult> checkForProfileChanges() override;
  std::optional<PrinterProfile> savedProfile() const override { return state().selectedProfile; }

  // Every station marked as this device can drive it or not: a built-in-printer station only
  // where the device has that printer. Profiles and stations keep their order.
  std::vector<PrinterProfile> getSupportPrinter(std::vector<PrinterProfile> profiles) const;

 private:
  void loadSavedProfile();
  QCoro::Task<bool> store(const PrinterProfile& profile);
  QCoro::Task<std::vector<PrinterProfile>> fetchMarked();
  Logger& log() const;

  SyncPrinterProfileDeps deps_;
  std::uint64_t generation_ = 0;
};

}  // namespace zelmora
