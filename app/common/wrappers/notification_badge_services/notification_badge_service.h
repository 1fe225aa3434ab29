#pragma once

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/common/utils/logger.h"

class QObject;

namespace zelmora {

// Shows the number of open online orders on the application's icon.
class NotificationBadgeService {
 public:
  virtual ~NotificationBadgeService() = default;
  virtual QCoro::Task<> showOnlineOrderCount(int count) = 0;
  virtual QCoro::Task<> hideOnlineOrderCount() = 0;
};

// What the badge reads for a count: none below 1, "1" to "9", then "9+".
std::optional<QString> badgeLabel(int count);

// The badge drawn on a window's icon.
class WindowIconBadge {
 public:
  virtual ~WindowIconBadge() = default;
  // None restores the icon the window had before.
  virtual void setBadge(const std::optional<QString>& label) = 0;
};

// The count the desktop's launcher or dock shows beside the application.
class LauncherCount {
 public:
  virtual ~LauncherCount() = default;
  virtual bool isSupported() = 0;
  virtual void setCount(int count, bool visible) = 0;
};

// Draws the badge in the lower right corner of the window's icon.
std::shared_ptr<WindowIconBadge> windowIconBadge(QObject* window);
// The launcher entry signal on the session bus, for the desktop file "zelmora.desktop";
// supported while a session bus answers.
std::shared_ptr<LauncherCount> sessionBusLauncherCount();

class NotificationBadgeWindowServiceImpl final : public NotificationBadgeService {
 public:
  using LogFn = std::function<void(LogLevel, const QString& message)>;

  // Either part may be missing; errors are logged and never reach the caller.
  NotificationBadgeWindowServiceImpl(std::shared_ptr<WindowIconBadge> icon,
                                     std::shared_ptr<LauncherCount> launcher, LogFn log = {});

  // A count of 0 or less changes nothing.
  QCoro::Task<> showOnlineOrderCount(int count) override;
  QCoro::Task<> hideOnlineOrderCount() override;

 private:
  bool launcherSupported();

  std::shared_ptr<WindowIconBadge> icon_;
  std::shared_ptr<LauncherCount> launcher_;
  LogFn log_;
  std::optional<bool> supported_;
};

}  // namespace zelmora
