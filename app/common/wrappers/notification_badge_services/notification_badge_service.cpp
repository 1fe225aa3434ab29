/*
 * Shows an order count in two places: as a red circle drawn onto the window icon and as a number
 * sent over the D-Bus session bus to the launcher. badgeLabel shortens the count for the icon,
 * while the launcher gets it in full. The service drives both through interfaces, either of which
 * may be null, and logs standard exceptions instead of passing them on.
 */
#include "app/common/wrappers/notification_badge_services/notification_badge_service.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <algorithm>
#include <exception>
#include <stdexcept>

namespace zelmora {
namespace {

class QtWindowIconBadge final : public WindowIconBadge {
 public:
  explicit QtWindowIconBadge(QObject* window) : window_(window) {}

  void setBadge(const std::optional<QString>& label) override {
    // The QPointer becomes null once the window is destroyed, so later calls do nothing.
    if (!window_) return;
    if (!label) {
      // Without a badge there is no saved icon, so hiding twice is harmless and leaves the
      // window's icon alone.
      if (base_) setIcon(*base_);
      base_.reset();
      return;
    }
    // Saved only for the first badge. Reading it again on the next count would pick up the badged
    // icon and draw one badge over another.
    if (!base_) base_ = window_->property("windowIcon").value<QIcon>();
    QIcon badged;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) badged.addPixmap(draw(size, *label));
    setIcon(badged);
  }

 private:
  QPixmap draw(int size, const QString& label) const {
    QPixmap pixmap = base_->isNull() ? QPixmap() : base_->pixmap(size, size);
    // An icon may return a pixmap smaller than requested. It is centred on a transparent canvas,
    // so 48 pixels in a 64-pixel canvas start at 8, and the badge keeps its size and corner.
    if (pixmap.isNull() || pixmap.width() != size) {
      QPixmap canvas(size, size);
      canvas.fill(Qt::transparent);
      if (!pixmap.isNull()) {
        QPainter copy(&canvas);
        copy.drawPixmap((size - pixmap.width()) / 2, (size - pixmap.height()) / 2, pixmap);
      }
      pixmap = canvas;
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Three fifths of the icon, in the bottom right corner: size 64 gives a circle of 38 starting
    // at 26.
    const int diameter = size * 3 / 5;
    const QRect circle(size - diameter, size - diameter, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD3, 0x2F, 0x2F));
    painter.drawEllipse(circle);
    QFont font = painter.font();
    font.setBold(true);
    // Two characters such as "9+" need a smaller font to fit: for a circle of 38 it is 17 pixels
    // instead of 24. The minimum of 6 applies at size 16, where the circle is 9 and a single digit
    // would get 5.
    font.setPixelSize(std::max(6, diameter * (label.size() > 1 ? 9 : 13) / 20));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, label);
    return pixmap;
  }

  // Through the widget's property, so this layer needs no widget headers.
  void setIcon(const QIcon& icon) { window_->setProperty("windowIcon", QVariant::fromValue(icon)); }
  QPointer<QObject> window_;
  std::optional<QIcon> base_;  // the icon before the badge, while one is shown
};

class DBusLauncherCount final : public LauncherCount {
 public:
  bool isSupported() override { return QDBusConnection::sessionBus().isConnected(); }

  void setCount(int count, bool visible) override {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/zelmora/LauncherEntry"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    // Widened to qint64 so that it goes out as a 64-bit D-Bus integer, the type the launcher
    // interface uses for its count.
    properties.insert(QStringLiteral("count"), qint64{count});
    properties.insert(QStringLiteral("count-visible"), visible);
    signal << QStringLiteral("application://zelmora.desktop") << properties;
    // A signal has no reply, so this only detects that the message could not be sent. The service
    // catches and logs the exception.
    if (!QDBusConnection::sessionBus().send(signal))
      throw std::runtime_error(QDBusConnection::sessionBus().lastError().message().toStdString());
  }
};

}  // namespace

std::optional<QString> badgeLabel(int count) {
  if (count < 1) return std::nullopt;
  // Keeps the label to two characters: 9 stays "9", 10 becomes "9+".
  if (count > 9) return QStringLiteral("9+");
  return QString::number(count);
}

std::shared_ptr<WindowIconBadge> windowIconBadge(QObject* window) {
  return std::make_shared<QtWindowIconBadge>(window);
}

std::shared_ptr<LauncherCount> sessionBusLauncherCount() {
  return std::make_shared<DBusLauncherCount>();
}

NotificationBadgeWindowServiceImpl::NotificationBadgeWindowServiceImpl(
    std::shared_ptr<WindowIconBadge> icon, std::shared_ptr<LauncherCount> launcher, LogFn log)
    : icon_(std::move(icon)), launcher_(std::move(launcher)), log_(std::move(log)) {
  if (!log_) log_ = [](LogLevel level, const QString& message) { logger().log(level, message); };
}

bool NotificationBadgeWindowServiceImpl::launcherSupported() {
  if (!launcher_) return false;
  // Asked once and remembered, including a failed check, so the error is logged a single time and
  // a session bus that appears later is not noticed.
  if (!supported_) {
    try {
      supported_ = launcher_->isSupported();
    } catch (const std::exception& error) {
      log_(LogLevel::error,
           QStringLiteral("Launcher count check failed: ") + QString::fromUtf8(error.what()));
      supported_ = false;
    }
  }
  return *supported_;
}

QCoro::Task<> NotificationBadgeWindowServiceImpl::showOnlineOrderCount(int count) {
  const auto label = badgeLabel(count);
  // Below 1 there is no label and both displays stay as they are; clearing them is the job of
  // hideOnlineOrderCount.
  if (!label) co_return;
  try {
    // The icon comes first, and an exception from it skips the launcher update as well.
    if (icon_) icon_->setBadge(label);
    if (launcherSupported()) launcher_->setCount(count, true);
  } catch (const std::exception& error) {
    log_(LogLevel::error,
         QStringLiteral("Showing the order count failed: ") + QString::fromUtf8(error.what()));
  }
}

QCoro::Task<> NotificationBadgeWindowServiceImpl::hideOnlineOrderCount() {
  try {
    if (icon_) icon_->setBadge(std::nullopt);
    if (launcherSupported()) launcher_->setCount(0, false);
  } catch (const std::exception& error) {
    log_(LogLevel::error,
         QStringLiteral("Hiding the order count failed: ") + QString::fromUtf8(error.what()));
  }
  // Nothing is awaited here; this statement is what makes the function a coroutine that returns a
  // Task.
  co_return;
}

}  // namespace zelmora
