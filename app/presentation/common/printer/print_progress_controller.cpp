/*
 * Keeps the list of print progress cards and makes each one expire. A report replaces or appends
 * its card, publishes the new list, puts up the layer and starts a timer whose length depends on
 * the status; when it fires, dismiss takes the card away and, with the last card, the layer.
 * Timers are kept by card id, so cards and timers have to change together. A close by the user
 * also notes the id, which report checks first.
 */
#include "app/presentation/common/printer/print_progress_controller.h"

#include <algorithm>

namespace zelmora {

namespace {

std::chrono::milliseconds lifetime(PrintDeviceStatus status) {
  switch (status) {
    case PrintDeviceStatus::success:
      return PrintProgressController::kSuccessDuration;
    case PrintDeviceStatus::failed:
      return PrintProgressController::kFailedDuration;
    case PrintDeviceStatus::preparing:
    case PrintDeviceStatus::printing:
      break;
  }
  return PrintProgressController::kProgressDuration;
}

}  // namespace

PrintProgressController::PrintProgressController(std::shared_ptr<TimerScheduler> timers)
    : Cubit(PrintProgressCards{}), timers_(timers ? std::move(timers) : qtTimerScheduler()) {}

PrintProgressController::~PrintProgressController() {
  for (auto& [id, timer] : timerOf_) timer.cancel();
}

const std::shared_ptr<PrintProgressController>& PrintProgressController::instance() {
  // Never destroyed: its Qt timers must not be touched after the application has gone.
  static const auto* controller =
      new std::shared_ptr<PrintProgressController>(std::make_shared<PrintProgressController>());
  return *controller;
}

void PrintProgressController::report(const PrintDeviceProgress& progress) {
  const QString id = progress.id;
  if (dismissed_.count(id)) {
    // The job's end lifts the block, but this last report is swallowed too; a later report under
    // the same id shows a card again.
    if (progress.status == PrintDeviceStatus::success ||
        progress.status == PrintDeviceStatus::failed) {
      dismissed_.erase(id);
    }
    return;
  }
  // The lifetime starts anew with each report: a job reported at 0 s and again at 80 s stays until
  // 170 s, where the old timer would take it away at 90 s.
  cancelTimer(id);
  std::vector<PrintDeviceProgress> next = cards();
  const auto found = std::find_if(next.begin(), next.end(),
                                  [&](const PrintDeviceProgress& c) { return c.id == id; });
  if (found != next.end()) {
    *found = progress;
  } else {
    next.push_back(progress);
    // With six cards shown, a seventh id pushes out the front one, and its timer goes with it.
    while (static_cast<int>(next.size()) > kMaxCards) {
      cancelTimer(next.front().id);
      next.erase(next.begin());
    }
  }
  replaceCards(std::move(next));
  syncOverlay();
  // The controller cancels its timers when it goes, so `this` outlives every call.
  timerOf_[id] = timers_->callAfter(lifetime(progress.status), [this, id] { dismiss(id); });
}

void PrintProgressController::dismiss(const QString& id) {
  cancelTimer(id);
  std::vector<PrintDeviceProgress> next = cards();
  const auto end = std::remove_if(next.begin(), next.end(),
                                  [&](const PrintDeviceProgress& c) { return c.id == id; });
  if (end != next.end()) {
    next.erase(end, next.end());
    replaceCards(std::move(next));
  }
  syncOverlay();
}

void PrintProgressController::dismissByUser(const QString& id) {
  dismissed_.insert(id);
  dismiss(id);
}

void PrintProgressController::setLayerHost(PrintProgressLayerHost* host) {
  if (host_ == host) return;
  // The old host loses its layer before the switch; syncOverlay then puts one on the new host if
  // there are cards.
  if (host_ && layer_) host_->removeLayer();
  layer_ = false;
  host_ = host;
  syncOverlay();
}

void PrintProgressController::replaceCards(std::vector<PrintDeviceProgress> next) {
  emitState(PrintProgressCards{makeSharedList(std::move(next))});
}

void PrintProgressController::cancelTimer(const QString& id) {
  const auto it = timerOf_.find(id);
  if (it == timerOf_.end()) return;
  it->second.cancel();
  timerOf_.erase(it);
}

void PrintProgressController::syncOverlay() {
  if (cards().empty()) {
    if (layer_ && host_) host_->removeLayer();
    layer_ = false;
    return;
  }
  if (!layer_ && host_) layer_ = host_->insertLayer();
}

}  // namespace zelmora
