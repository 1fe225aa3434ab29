/*
 * Shows how an online order count becomes a badge on the window icon and a number on the desktop
 * launcher. The service sends a short label to the icon and the exact count to the launcher, but
 * only after the launcher has said that it supports counts. Fakes record those calls, and the last
 * test draws on a real window icon and reads its pixels back.
 */
#include "app/common/wrappers/notification_badge_services/notification_badge_service.h"

#include <gtest/gtest.h>

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <stdexcept>

#include "tests/support/task_runner.h"

using namespace zelmora;

namespace {

// Records each call in order; an entry without a value stands for clearing the badge.
struct FakeIcon final : WindowIconBadge {
  std::vector<std::optional<QString>> badges;
  void setBadge(const std::optional<QString>& label) override { badges.push_back(label); }
};

// Counts the support checks apart from the counts received, so a test can see whether the answer
// was remembered.
struct FakeLauncher final : LauncherCount {
  bool supported = true;
  bool throwOnCheck = false;
  int checks = 0;
  std::vector<std::pair<int, bool>> counts;
  bool isSupported() override {
    ++checks;
    if (throwOnCheck) throw std::runtime_error("no bus");
    return supported;
  }
  void setCount(int count, bool visible) override { counts.emplace_back(count, visible); }
};

TEST(NotificationBadge, ChoosesTheBadgeForEachCount) {
  struct Case {
    int count;
    std::optional<QString> label;
  };
  // One digit is shown as it is, and from 10 up the label becomes "9+", while the launcher still
  // gets the real number, such as 250. Zero and negative counts have no label, and showing them
  // touches neither target.
  const std::vector<Case> cases = {{1, "1"}, {9, "9"}, {10, "9+"}, {250, "9+"}, {0, {}}, {-3, {}}};
  for (const auto& c : cases) {
    auto icon = std::make_shared<FakeIcon>();
    auto launcher = std::make_shared<FakeLauncher>();
    NotificationBadgeWindowServiceImpl badge(icon, launcher);
    zelmora_test::runTask(badge.showOnlineOrderCount(c.count));
    EXPECT_EQ(badgeLabel(c.count), c.label) << c.count;
    if (c.label) {
      EXPECT_EQ(icon->badges, std::vector<std::optional<QString>>{c.label}) << c.count;
      EXPECT_EQ(launcher->counts, (std::vector<std::pair<int, bool>>{{c.count, true}}));
    } else {
      EXPECT_TRUE(icon->badges.empty()) << c.count;
      EXPECT_TRUE(launcher->counts.empty()) << c.count;
    }
  }
}

TEST(NotificationBadge, HidesAndSkipsALauncherThatDoesNotAnswer) {
  auto icon = std::make_shared<FakeIcon>();
  auto launcher = std::make_shared<FakeLauncher>();
  launcher->supported = false;
  NotificationBadgeWindowServiceImpl badge(icon, launcher);
  zelmora_test::runTask(badge.showOnlineOrderCount(3));
  zelmora_test::runTask(badge.hideOnlineOrderCount());
  // Hiding reaches the icon as a call without a label, even though the launcher was skipped.
  EXPECT_EQ(icon->badges, (std::vector<std::optional<QString>>{QString("3"), std::nullopt}));
  EXPECT_TRUE(launcher->counts.empty());
  // Show and hide together ask only once, so the first answer is kept for the life of the service.
  EXPECT_EQ(launcher->checks, 1);

  auto failing = std::make_shared<FakeLauncher>();
  failing->throwOnCheck = true;
  QStringList log;
  // The icon may be null. A support check that throws is logged and then treated as not supported.
  NotificationBadgeWindowServiceImpl quiet(nullptr, failing,
                                           [&](LogLevel, const QString& m) { log << m; });
  EXPECT_NO_THROW(zelmora_test::runTask(quiet.showOnlineOrderCount(2)));
  EXPECT_EQ(log, QStringList{"Launcher count check failed: no bus"});
  EXPECT_TRUE(failing->counts.empty());
}

TEST(NotificationBadge, DrawsOnTheWindowIconAndRestoresIt) {
  QWidget window;
  QPixmap blue(32, 32);
  blue.fill(Qt::blue);
  window.setWindowIcon(QIcon(blue));
  auto badge = windowIconBadge(&window);

  badge->setBadge(QString("9+"));
  const QImage badged = window.windowIcon().pixmap(32, 32).toImage();
  EXPECT_EQ(badged.pixelColor(2, 2), QColor(Qt::blue));    // the icon shows through
  // The pixel lies in the lower right quarter of the 32 by 32 icon, where the badge is drawn; (2,
  // 2) above is well outside it.
  EXPECT_NE(badged.pixelColor(25, 25), QColor(Qt::blue));  // the badge covers the corner
  // A second badge is set before clearing, so restoring must go back to the plain icon and not to
  // one that already carries "9+".
  badge->setBadge(QString("3"));

  badge->setBadge(std::nullopt);
  EXPECT_EQ(window.windowIcon().pixmap(32, 32).toImage().pixelColor(25, 25), QColor(Qt::blue));

  // A window that is gone is left alone.
  auto orphan = std::make_unique<QWidget>();
  // The badge object outlives its window here, so it must notice that the window was destroyed
  // instead of using the old pointer.
  auto late = windowIconBadge(orphan.get());
  orphan.reset();
  EXPECT_NO_THROW(late->setBadge(QString("1")));
}

}  // namespace
