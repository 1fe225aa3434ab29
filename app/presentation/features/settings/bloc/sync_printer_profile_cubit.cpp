/*
 * Keeps the server's printer profiles and the chosen one in a single state, and compares the two
 * on request. Profiles from the server or from storage are marked by getSupportPrinter before they
 * are shown or compared. A choice is written to the preferences first and enters the state only if
 * that worked. Work that waits holds the cubit alive, and does not emit if it was closed
 * meanwhile.
 */
#include "app/presentation/features/settings/bloc/sync_printer_profile_cubit.h"

#include <algorithm>
#include <exception>
#include <set>

#include "app/common/utils/error_text.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/printing/printer_helpers.h"
#include "app/presentation/common/setting/setting_cubit.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Relies on the marks set by getSupportPrinter. Unsupported stations are skipped before the id
// check, so ids A, B (unsupported), B give A and B, while two supported B refuse the whole
// profile.
std::optional<std::vector<POSPrinterDevice>> stationsToApply(const PrinterProfile& profile) {
  std::vector<POSPrinterDevice> stations;
  std::set<QString> ids;
  for (const POSPrinterDevice& station : profile.printers) {
    if (!station.isSupportDevice) continue;
    if (!ids.insert(station.id).second) return std::nullopt;
    stations.push_back(station);
  }
  if (stations.empty()) return std::nullopt;
  return stations;
}

SyncPrinterProfileCubit::SyncPrinterProfileCubit(SyncPrinterProfileDeps deps)
    : Cubit(SyncPrinterProfileState{}), deps_(std::move(deps)) {
  // Read during construction, so savedProfile() can answer as soon as the cubit exists.
  loadSavedProfile();
}

Logger& SyncPrinterProfileCubit::log() const {
  return deps_.log ? *deps_.log : logger();
}

// Works on its own copy and overwrites whatever flag a station had. The model is asked once for
// the whole list.
std::vector<PrinterProfile> SyncPrinterProfileCubit::getSupportPrinter(
    std::vector<PrinterProfile> profiles) const {
  const QString model =
      deps_.builtInPrinterModel ? deps_.builtInPrinterModel() : PrinterHelpers::instance().model();
  const bool builtIn = model == u"sunmi"_s;
  for (PrinterProfile& profile : profiles)
    for (POSPrinterDevice& station : profile.printers)
      station.isSupportDevice = builtIn || station.type != ConnectionType::sunmi_internal;
  return profiles;
}

void SyncPrinterProfileCubit::loadSavedProfile() {
  std::optional<PrinterProfile> saved;
  try {
    // A failed read is logged and leaves no choice selected, so the cubit can still be built.
    saved = deps_.data->preferences().getSelectedPrinterProfile();
  } catch (...) {
    log().e(u"SyncPrinterProfileCubit: reading the stored printer profile failed"_s,
            errorText(std::current_exception()));
  }
  if (!saved) return;
  // The stored stations carry no support flag: marked like the server's copy, so that the two
  // compare equal when nothing changed.
  SyncPrinterProfileState next = state();
  // One profile goes in and the count is kept, so front() has an element.
  next.selectedProfile = getSupportPrinter({std::move(*saved)}).front();
  emitState(std::move(next));
}

// An answer without data counts as an empty list, not as a failure. A failed request throws on to
// the caller, which decides what it means.
QCoro::Task<std::vector<PrinterProfile>> SyncPrinterProfileCubit::fetchMarked() {
  auto request = deps_.app->getPrinterProfiles();
  BaseListResponse<PrinterProfile> answer = co_await std::move(request);
  co_return getSupportPrinter(answer.data.value_or(std::vector<PrinterProfile>{}));
}

QCoro::Task<> SyncPrinterProfileCubit::getPrinterProfiles() {
  auto self = keepAlive();
  const std::uint64_t generation = ++generation_;
  // A copy of the current state, so the old list and the choice stay visible during the load.
  SyncPrinterProfileState loading = state();
  loading.status = PrinterProfileStatus::loading;
  emitState(std::move(loading));
  std::optional<std::vector<PrinterProfile>> profiles;
  QString failure;
  try {
    auto fetch = fetchMarked();
    profiles = co_await std::move(fetch);
  } catch (...) {
    // Only kept here and logged further down, so the failure of an overtaken load is not reported.
    failure = errorText(std::current_exception());
  }
  // A newer load is on its way: its answer is the one to show.
  if (generation != generation_ || isClosed()) co_return;
  // Read again after the wait, as a choice may have been stored meanwhile; building on an earlier
  // copy would undo it.
  SyncPrinterProfileState next = state();
  if (profiles) {
    next.profiles = makeSharedList(std::move(*profiles));
    next.status = PrinterProfileStatus::success;
  } else {
    log().e(u"SyncPrinterProfileCubit: loading the printer profiles failed"_s, failure);
    next.status = PrinterProfileStatus::failure;
  }
  emitState(std::move(next));
}

// Takes a reference across a wait, so the caller must keep the profile alive. Both callers hold it
// as their own by-value parameter.
QCoro::Task<bool> SyncPrinterProfileCubit::store(const PrinterProfile& profile) {
  try {
    auto save = deps_.data->preferences().saveSelectedPrinterProfile(profile);
    co_await std::move(save);
  } catch (...) {
    log().e(u"SyncPrinterProfileCubit: storing the printer profile failed"_s,
            errorText(std::current_exception()));
    co_return false;
  }
  co_return true;
}

QCoro::Task<> SyncPrinterProfileCubit::selectProfiles(PrinterProfile profile) {
  if (profile.printers.empty()) co_return;
  auto self = keepAlive();
  const bool stored = co_await store(profile);
  if (!stored || isClosed()) co_return;
  SyncPrinterProfileState next = state();
  // Kept as it was passed, with no marking here; checkForProfileChanges later compares it with a
  // marked copy.
  next.selectedProfile = std::move(profile);
  emitState(std::move(next));
}

// Unlike selectProfiles, this also stores a profile without stations, so the choice follows a
// server copy that has become empty.
QCoro::Task<> SyncPrinterProfileCubit::syncApiProfile(PrinterProfile profile) {
  auto self = keepAlive();
  const bool stored = co_await store(profile);
  if (!stored || isClosed()) co_return;
  SyncPrinterProfileState next = state();
  next.selectedProfile = std::move(profile);
  emitState(std::move(next));
}

QCoro::Task<PrinterProfileCheckResult> SyncPrinterProfileCubit::checkForProfileChanges() {
  auto self = keepAlive();
  // A copy, so the comparison uses the choice as it was at the start, even if another is stored
  // during the wait. Without an id there is nothing to look up on the server.
  const std::optional<PrinterProfile> saved = state().selectedProfile;
  if (!saved || !saved->id) co_return PrinterProfileCheckResult{};
  std::vector<PrinterProfile> server;
  try {
    auto fetch = fetchMarked();
    server = co_await std::move(fetch);
  } catch (...) {
    log().e(u"SyncPrinterProfileCubit: checking the printer profile failed"_s,
            errorText(std::current_exception()));
    co_return PrinterProfileCheckResult{};
  }
  const auto found = std::find_if(server.begin(), server.end(),
                                  [&](const PrinterProfile& p) { return p.id == saved->id; });
  PrinterProfileCheckResult result;
  if (found == server.end()) {
    // The profile is gone from the server, so a change is reported without a serverProfile. A
    // caller has to check for one before applying it.
    result.change = ProfileChangeStatus::changeDetected;
  } else if (!(*found == *saved)) {
    result.change = ProfileChangeStatus::changeDetected;
    result.serverProfile = *found;
  }
  co_return result;
}

}  // namespace zelmora
