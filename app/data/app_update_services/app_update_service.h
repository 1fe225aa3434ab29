#pragma once

#include <QtCore/QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/common/wrappers/plain_fetch.h"

namespace zelmora {

class TimerScheduler;

// The platform's application updater: the three operations the application relies on.
class AutoUpdater {
 public:
  virtual ~AutoUpdater() = default;
  virtual QCoro::Task<> setFeedURL(QString url) = 0;
  virtual QCoro::Task<> checkForUpdates(bool inBackground) = 0;
  virtual QCoro::Task<> setScheduledCheckInterval(int seconds) = 0;
};

class AppUpdateService {
 public:
  static constexpr int kScheduledCheckIntervalSeconds = 43'200;  // 12 hours

  // The content host's update feed, without a query.
  static QString feedUrl();

  // Points the updater at the feed, asks for one background check and sets the schedule, each
  // after the previous one completed. A failure is logged and skips the rest; never throws.
  static QCoro::Task<> addWindowAutoUpdaterConfig();
  static QCoro::Task<> addWindowAutoUpdaterConfig(AutoUpdater& updater);

  // The process-wide updater of this build.
  static AutoUpdater& autoUpdater();
};

// What the feed says about the newest version.
struct UpdateCheckResult {
  QString currentVersion;
  std::optional<QString> latestVersion;  // none: the feed lists no version
  bool updateAvailable = false;

  bool operator==(const UpdateCheckResult&) const = default;
};

// The desktop build does not replace itself: the system's package manager installs updates.
// This updater only reads the feed and reports what it says; it never downloads a release, so
// nothing unverified is ever installed.
class FeedUpdateChecker final : public AutoUpdater {
 public:
  struct Options {
    QString currentVersion;  // empty: this build's version
    PlainFetchOptions fetch;
    std::shared_ptr<TimerScheduler> timers;  // the schedule; none: Qt timers
    std::function<void(const UpdateCheckResult&)> onResult;
  };

  explicit FeedUpdateChecker(Options options = {});
  ~FeedUpdateChecker() override;

  QCoro::Task<> setFeedURL(QString url) override;
  // In the background the check starts and the call returns at once.
  QCoro::Task<> checkForUpdates(bool inBackground) override;
  QCoro::Task<> setScheduledCheckInterval(int seconds) override;

  // One check now; a failure is logged and gives none.
  QCoro::Task<std::optional<UpdateCheckResult>> checkNow();

  const std::optional<UpdateCheckResult>& lastResult() const { return lastResult_; }

  // The newest version an appcast feed lists; throws FetchError when it is not a feed.
  static std::optional<QString> newestVersion(const QByteArray& feed);
  // Dot-separated numeric comparison: -1, 0 or 1.
  static int compareVersions(const QString& a, const QString& b);

 private:
  void scheduleNext();

  Options options_;
  QString feedUrl_;
  std::chrono::milliseconds interval_{0};
  std::optional<UpdateCheckResult> lastResult_;
  std::shared_ptr<bool> alive_;
  std::function<void()> cancelSchedule_;
};

}  // namespace zelmora
