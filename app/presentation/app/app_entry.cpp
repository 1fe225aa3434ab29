#include "app/presentation/app/app_entry.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include "app/common/di/app_start_up.h"
#include "app/common/di/app_utils_context.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/logger.h"
#include "app/common/wrappers/notification_badge_services/notification_badge_service.h"
#include "app/common/wrappers/notification_sound_services/notification_sound_service.h"
#include "app/common/wrappers/notification_voice_services/notification_voice_service.h"
#include "app/common/wrappers/platform_services.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace {

// Configuration, service locator and session tokens, then the window's services, then the box
// store. A failure of the locator stops the start-up there and is logged. The update check is
// the first screen's to start.
QCoro::Task<> startUp(QWidget* window) {
  try {
    auto& locator = zelmora::ServiceLocator::instance();
    co_await zelmora::AppStartUp::beforeWindow(locator, {});
    // The badge draws on the main window's icon, which only the entry point knows.
    locator.registerSingleton<zelmora::NotificationBadgeService>(
        std::make_shared<zelmora::NotificationBadgeWindowServiceImpl>(
            zelmora::windowIconBadge(window), zelmora::sessionBusLauncherCount()));
    zelmora::logger().i(QStringLiteral("[APP] services registered"));
    co_await zelmora::AppStartUp::openLocalStore(locator);
    co_await zelmora::startOptionalServices(*locator.get<zelmora::NotificationSoundService>(),
                                            *locator.get<zelmora::NotificationVoiceService>());
    // Time zones and the relative-time texts, used later by the screens.
    zelmora::DateTimeUtils::init();
  } catch (const std::exception& error) {
    zelmora::logger().e(QStringLiteral("[APP] start-up failed"), QString::fromUtf8(error.what()));
  }
}

}  // namespace

int zelmoraAppMain(int argc, const char* const* argv, platform::BinaryMessenger* messenger,
                   QWidget* content) {
  if (!content || !messenger) return 1;
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromUtf8(argv[i]);
  zelmora::logger().i(QStringLiteral("[APP] started with %1 argument(s)").arg(args.size()));
  // Before anything runs: the shared helpers (image addresses, money, texts) read it.
  zelmora::AppUtilsContext::install();
  startUp(content->window());
  // The theme once for the process; design units follow the main window; the loading overlay
  // covers it.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    zelmora::Theme::apply(*app);
  zelmora::Scale::instance().track(content->window());
  zelmora::LoadingOverlay::instance().install(content->window());

  auto* layout = new QVBoxLayout(content);
  auto* title = new QLabel(QStringLiteral("Zelmora"), content);
  title->setObjectName(QStringLiteral("productName"));
  title->setAlignment(Qt::AlignCenter);
  QFont font = title->font();
  font.setPointSize(32);
  font.setBold(true);
  title->setFont(font);
  layout->addWidget(title);
  return 0;
}
