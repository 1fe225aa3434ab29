#pragma once

// The print progress cards over every screen: one card per job, station or receipt being
// prepared, at most six, oldest first. Each card leaves by itself (2 s after success, 5 s after a
// failure, 90 s after its last progress report), when six newer ones push it out, or when the
// user closes it; a card the user closed stays away until its job ends. The layer that draws
// the cards is put on the root while there are cards. UI thread only.

#include <QtCore/QString>

#include <chrono>
#include <map>
#include <memory>
#include <set>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/bloc/timer_scheduler.h"
#include "app/presentation/common/printer/print_job_sinks.h"

namespace zelmora {

// Where the cards' layer goes: the root puts the overlay over its navigator.
class PrintProgressLayerHost {
 public:
  virtual ~PrintProgressLayerHost() = default;
  // False when there is nowhere to put it yet; the next report tries again.
  virtual bool insertLayer() = 0;
  virtual void removeLayer() = 0;
};

struct PrintProgressCards {
  SharedList<PrintDeviceProgress> cards = makeSharedList<PrintDeviceProgress>();
  bool operator==(const PrintProgressCards& other) const { return sameItems(cards, other.cards); }
};

class PrintProgressController : public Cubit<PrintProgressCards>, public PrintProgressSink {
 public:
  static constexpr int kMaxCards = 6;
  static constexpr std::chrono::milliseconds kSuccessDuration{2000};
  static constexpr std::chrono::milliseconds kFailedDuration{5000};
  static constexpr std::chrono::milliseconds kProgressDuration{90000};

  // None: Qt timers.
  explicit PrintProgressController(std::shared_ptr<TimerScheduler> timers = nullptr);
  ~PrintProgressController() override;

  // The program's one controller, made at first use.
  static const std::shared_ptr<PrintProgressController>& instance();

  void report(const PrintDeviceProgress& progress) override;
  void dismiss(const QString& id) override;
  // The card's close mark or swipe: later reports of the id show nothing until its job ends.
  void dismissByUser(const QString& id);

  const std::vector<PrintDeviceProgress>& cards() const { return *state().cards; }
  bool isDismissedByUser(const QString& id) const { return dismissed_.count(id) > 0; }

  // Not owned; the host unsets itself before it goes.
  void setLayerHost(PrintProgressLayerHost* host);
  bool hasLayer() const { return layer_; }

 private:
  void replaceCards(std::vector<PrintDeviceProgress> next);
  void cancelTimer(const QString& id);
  void syncOverlay();

  std::shared_ptr<TimerScheduler> timers_;
  std::map<QString, TimerHandle> timerOf_;
  std::set<QString> dismissed_;
  PrintProgressLayerHost* host_ = nullptr;
  bool layer_ = false;
};

}  // namespace zelmora
