/*
 * Reads an appcast feed on a schedule and reports whether it lists a newer version than the
 * running one. AppUpdateService sets up the updater: feed address first, then one background
 * check, then the interval. Immediate, background and timed checks meet in checkNow, which fetches
 * the feed, lets newestVersion pick a version and compares it with the current one. Because a
 * check or timer can outlast the checker, both hold a shared alive flag that the destructor
 * clears.
 */
#include "app/data/app_update_services/app_update_service.h"

#include <QtCore/QStringList>
#include <QtCore/QXmlStreamReader>
#include <exception>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/utils/logger.h"
#include "app/data/app_config/app_config.h"

namespace zelmora {
namespace {

constexpr const char* kTag = "[UPDATE] ";

QString tagged(const QString& text) {
  return QString::fromLatin1(kTag) + text;
}

// Detached checks keep their own task alive until they end.
QCoro::Task<> runDetached(FeedUpdateChecker* checker, std::shared_ptr<bool> alive) {
  // The flag is held by value in this coroutine, so it can be read even when the checker is gone;
  // the raw pointer may be used only after this test.
  if (!*alive) co_return;
  co_await checker->checkNow();
}

}  // namespace

QString AppUpdateService::feedUrl() {
  return Config::env().resourceUrl + QStringLiteral("/releases/appcast.xml");
}

QCoro::Task<> AppUpdateService::addWindowAutoUpdaterConfig() {
  co_await addWindowAutoUpdaterConfig(autoUpdater());
}

QCoro::Task<> AppUpdateService::addWindowAutoUpdaterConfig(AutoUpdater& updater) {
  try {
    // The address must come first, since a check without one fails. A failed background check does
    // not stop the schedule from being set, because checkNow logs the error instead of passing it
    // on.
    co_await updater.setFeedURL(feedUrl());
    co_await updater.checkForUpdates(true);
    co_await updater.setScheduledCheckInterval(kScheduledCheckIntervalSeconds);
  } catch (const std::exception& error) {
    logger().e(tagged(QStringLiteral("auto-updater configuration failed")),
               QString::fromUtf8(error.what()));
  } catch (...) {
    logger().e(tagged(QStringLiteral("auto-updater configuration failed")));
  }
}

AutoUpdater& AppUpdateService::autoUpdater() {
  // Built on the first call, so the default version is read from Config at that moment and kept
  // from then on.
  static FeedUpdateChecker checker;
  return checker;
}

FeedUpdateChecker::FeedUpdateChecker(Options options)
    : options_(std::move(options)), alive_(std::make_shared<bool>(true)) {
  if (options_.currentVersion.isEmpty()) options_.currentVersion = Config::semanticVersion();
  if (!options_.timers) options_.timers = qtTimerScheduler();
  // Runs after the timers default above, so the fetch shares the same scheduler unless the caller
  // gave it one of its own.
  if (!options_.fetch.timers) options_.fetch.timers = options_.timers;
}

// Clearing the flag first makes a suspended check or a late timer callback stop before it touches
// a member; then the pending timer is cancelled.
FeedUpdateChecker::~FeedUpdateChecker() {
  *alive_ = false;
  if (cancelSchedule_) cancelSchedule_();
}

QCoro::Task<> FeedUpdateChecker::setFeedURL(QString url) {
  feedUrl_ = std::move(url);
  co_return;
}

QCoro::Task<> FeedUpdateChecker::checkForUpdates(bool inBackground) {
  if (inBackground) {
    // The returned task is dropped on purpose: a QCoro task starts when called and runs on by
    // itself after its first suspension, so the caller does not wait for the network.
    runDetached(this, alive_);
    co_return;
  }
  co_await checkNow();
}

QCoro::Task<> FeedUpdateChecker::setScheduledCheckInterval(int seconds) {
  // Thrown inside a coroutine, so the caller sees it on co_await; the previous interval and timer
  // stay as they were.
  if (seconds <= 0) throw std::invalid_argument("the check interval must be positive");
  interval_ = std::chrono::seconds(seconds);
  scheduleNext();
  co_return;
}

void FeedUpdateChecker::scheduleNext() {
  // Drops the pending timer first, so setting a new interval replaces the schedule instead of
  // adding a second one.
  if (cancelSchedule_) cancelSchedule_();
  auto alive = alive_;
  auto handle = std::make_shared<TimerHandle>(options_.timers->callAfter(interval_, [this, alive] {
    if (!*alive) return;
    // This timer has already fired, so its cancel function is cleared before scheduleNext would
    // call it. The next timer is armed without waiting for the check to end.
    cancelSchedule_ = nullptr;
    runDetached(this, alive);
    scheduleNext();
  }));
  cancelSchedule_ = [handle] { handle->cancel(); };
}

QCoro::Task<std::optional<UpdateCheckResult>> FeedUpdateChecker::checkNow() {
  try {
    if (feedUrl_.isEmpty()) throw FetchError(QStringLiteral("no feed address set"));
    // Both copies are made before the suspension: setFeedURL may change the address during the
    // fetch, and the flag must be readable even if this object is destroyed meanwhile.
    const QString url = feedUrl_;
    const auto alive = alive_;
    const PlainResponse response = co_await plainGet(url, options_.fetch);
    // No member may be read between the await and this test; the catch block below uses none
    // either.
    if (!*alive) co_return std::nullopt;
    if (response.status != 200)
      throw FetchError(QStringLiteral("HTTP status %1 from %2").arg(response.status).arg(url));
    UpdateCheckResult result;
    result.currentVersion = options_.currentVersion;
    result.latestVersion = newestVersion(response.body);
    result.updateAvailable =
        result.latestVersion && compareVersions(*result.latestVersion, result.currentVersion) > 0;
    if (result.updateAvailable)
      logger().i(tagged(QStringLiteral("version %1 is available (this is %2); updates come from "
                                       "the system's package manager")
                            .arg(*result.latestVersion, result.currentVersion)));
    else
      logger().i(tagged(QStringLiteral("version %1 is up to date").arg(result.currentVersion)));
    // Stored before the callback, so onResult already sees the new lastResult(). A failed fetch or
    // parse never gets here and leaves the earlier result in place.
    lastResult_ = result;
    if (options_.onResult) options_.onResult(result);
    co_return result;
  } catch (const std::exception& error) {
    logger().e(tagged(QStringLiteral("update check failed")), QString::fromUtf8(error.what()));
  }
  co_return std::nullopt;
}

std::optional<QString> FeedUpdateChecker::newestVersion(const QByteArray& feed) {
  QXmlStreamReader xml(feed);
  std::optional<QString> newest;
  bool sawRoot = false;
  bool inItem = false;
  std::optional<QString> itemVersion;
  std::optional<QString> itemShortVersion;
  auto finishItem = [&] {
    // The short version wins when an item has both: with shortVersionString "1.4.0" and version
    // "140", the item counts as 1.4.0.
    const auto version = itemShortVersion ? itemShortVersion : itemVersion;
    // Compares by value, so the order of items in the feed does not matter; the first of two equal
    // versions is kept.
    if (version && !version->isEmpty() && (!newest || compareVersions(*version, *newest) > 0))
      newest = version;
    itemVersion.reset();
    itemShortVersion.reset();
  };
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      // This is the local name without its namespace prefix, so "x:version" matches "version"
      // below.
      const auto name = xml.name();
      if (!sawRoot) {
        sawRoot = true;
        if (name != u"rss") throw FetchError(QStringLiteral("the feed is not an RSS document"));
      } else if (name == u"item") {
        inItem = true;
      } else if (inItem && name == u"enclosure") {
        for (const auto& attribute : xml.attributes()) {
          if (attribute.name() == u"shortVersionString")
            itemShortVersion = attribute.value().toString().trimmed();
          else if (attribute.name() == u"version")
            itemVersion = attribute.value().toString().trimmed();
        }
      } else if (inItem && name == u"shortVersionString") {
        // Reads on past the closing tag. A child element inside would raise a reader error, which
        // ends the loop and is thrown below.
        itemShortVersion = xml.readElementText().trimmed();
      } else if (inItem && name == u"version") {
        itemVersion = xml.readElementText().trimmed();
      }
    } else if (xml.isEndElement() && xml.name() == u"item") {
      inItem = false;
      finishItem();
    }
  }
  // An error also makes atEnd() true, so it has to be checked here; versions found before the
  // broken spot are discarded.
  if (xml.hasError())
    throw FetchError(QStringLiteral("the feed is not well-formed XML: ") + xml.errorString());
  if (!sawRoot) throw FetchError(QStringLiteral("the feed is empty"));
  return newest;
}

int FeedUpdateChecker::compareVersions(const QString& a, const QString& b) {
  const auto numbers = [](const QString& text) {
    QList<int> parts;
    // Text after "+" is ignored and a part that is not a number counts as 0. With the zero padding
    // below, "1.4" equals "1.4.0+7", and "1.10" is above "1.9" because 10 and 9 are compared as
    // numbers.
    for (const auto& part : text.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'))) {
      bool ok = false;
      const int value = part.toInt(&ok);
      parts << (ok ? value : 0);
    }
    return parts;
  };
  QList<int> left = numbers(a);
  QList<int> right = numbers(b);
  while (left.size() < right.size()) left << 0;
  while (right.size() < left.size()) right << 0;
  for (qsizetype i = 0; i < left.size(); ++i)
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  return 0;
}

}  // namespace zelmora
