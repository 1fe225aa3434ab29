#include "app/presentation/app/app_entry.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <QtCore/QPointer>
#include "app/common/di/app_handler.h"
#include "app/common/di/app_start_up.h"
#include "app/common/di/app_utils_context.h"
#include "app/common/di/service_locator.h"
#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/common/wrappers/notification_badge_services/notification_badge_service.h"
#include "app/common/wrappers/notification_sound_services/notification_sound_service.h"
#include "app/common/wrappers/notification_voice_services/notification_voice_service.h"
#include "app/common/wrappers/platform_services.h"
#include "app/data/app_config/app_config.h"
#include "app/data/app_update_services/app_update_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/printer_helpers.h"
#include "app/data/printing/viet_qr_helper.h"
#include "app/data/repositories/app_repository.h"
#include "app/env/env.h"
#include "app/i18n/locale_settings.h"
#include "app/i18n/translation_provider.h"
#include "app/presentation/app/app_init.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/app/close_guard.h"
#include "app/presentation/app/printer_transports.h"
#include "app/presentation/app/session_adapters.h"
#include "app/presentation/app/start_up_sequence.h"
#include "app/presentation/app/window_setup.h"
#include "app/presentation/common/app_connectivity/app_connectivity_cubit.h"
#include "app/presentation/common/idle_detector/idle_detector_cubit.h"
#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/common/printer/print_progress_controller.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/splash_screen.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace {

using namespace zelmora;

// The root inside the window: the root component over the app-wide holders, the first screen
// on "init", and the PIN adapters the popups and the session use.
void runRoot(QWidget* content) {
  auto& l = ServiceLocator::instance();
  auto user = l.get<UserCubit>();
  new TranslationProvider(LocaleSettings::instance(), content->window());

  auto verifier = std::make_shared<UserPinVerifier>(user);
  l.registerSingleton<PinVerifier>(verifier);
  if (auto idle = l.tryGet<IdleDetectorCubit>())
    l.registerSingleton<IdlePause>(std::make_shared<IdleDetectorPause>(idle));
  l.registerSingleton<ManagerPinPrompt>(
      std::make_shared<PopupManagerPinPrompt>(content->window(), verifier));

  AppRootDeps deps;
  deps.user = user;
  deps.connectivity = l.tryGet<AppConnectivityCubit>();
  deps.notification = l.tryGet<NotificationCubit>();
  deps.language = l.tryGet<LanguageCubit>();
  deps.badge = l.tryGet<NotificationBadgeService>();
  deps.sound = [] { return ServiceLocator::instance().get<NotificationSoundCubit>(); };
  deps.data = l.tryGet<DataManager>();
  deps.idle = l.tryGet<IdleDetectorCubit>();
  deps.session = sessionReactionsFrom(l);
  deps.printProgress = PrintProgressController::instance();
  deps.receiptRenderer = true;
  const QString mqttHost = builtInEnv().mqttHost;
  deps.makeMqttClient = [mqttHost] {
    return std::make_unique<MQTTClientManager>(productionMqttOptions(mqttHost));
  };
  if (auto app = l.tryGet<AppRepository>()) {
    deps.publicIp = [app]() -> QCoro::Task<std::optional<QString>> {
      auto ip = co_await app->getPublicIP();
      co_return ip;
    };
  }

  RouteTable& table = RouteTable::app();
  const SessionReactions session = deps.session;
  table.setPage(RouteName::init, [user, session](const RouteSettings&) -> QWidget* {
    AppInitDeps init = AppInitDeps::fromSession(user);
    auto setting = ServiceLocator::instance().tryGet<SettingCubit>();
    init.startBackground = [setting] {
      // Before anything prints: a relayed printer that is not ready raises the pipeline's
      // status error.
      installPrinterStatusErrors();
      // Binding is immediate; a failure shows in the relay's status, not here.
      if (auto relay = ServiceLocator::instance().tryGet<ProxyPrintServer>()) relay->start();
      VietQrHelper::ensureLogoLoaded();
      if (setting) unawaited(setting->init());
    };
    init.configureUpdater = []() -> QCoro::Task<> {
      co_await AppUpdateService::addWindowAutoUpdaterConfig();
    };
    init.loadSetting = session.loadSetting;
    init.loadShopCatalogue = session.loadShopCatalogue;
    init.loadShopExtras = session.loadShopExtras;
    init.kdsEnabled = [] { return Config::kdsEnabled().value_or(false); };
    return new AppInit(std::move(init));
  });
  registerFeatureRoutes(table);

  auto* layout = content->layout() ? content->layout() : new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  // The root's own first screen takes over from the start-up splash.
  delete content->findChild<QWidget*>(QStringLiteral("startUpSplash"), Qt::FindDirectChildrenOnly);
  layout->addWidget(new AppRoot(std::move(deps), content));
  new CloseGuard(content->window(), openCartsHoldLines);
}

// What the window shows from its first frame until the root runs: the configuration may take
// the content host's whole time-out, and a blank window reads as a hang.
void showStartUpSplash(QWidget* content) {
  auto* layout = content->layout() ? content->layout() : new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splash = new StaticSplashScreen(QStringLiteral(":/assets/images/app_logo.png"), {}, 0,
                                        nullptr, content);
  splash->setObjectName(QStringLiteral("startUpSplash"));
  layout->addWidget(splash);
}

// The start-up steps in order; none of them keeps the window from showing.
QCoro::Task<> startUp(QWidget* content, ProgramSettings settings) {
  // The window may close while the configuration loads; the steps after it find it gone.
  QPointer<QWidget> window(content->window());
  auto& locator = ServiceLocator::instance();
  StartUpSteps steps;
  steps.loadConfiguration = [&locator, window, settings]() -> QCoro::Task<> {
    // Named first: g++ 12 destroys a braced temporary of an awaited call twice.
    StartUpOptions options;
    options.settings = settings;
    co_await AppStartUp::beforeWindow(locator, std::move(options));
    // The badge draws on the main window's icon, which only the entry point knows.
    locator.registerSingleton<NotificationBadgeService>(
        std::make_shared<NotificationBadgeWindowServiceImpl>(windowIconBadge(window.data()),
                                                             sessionBusLauncherCount()));
    logger().i(QStringLiteral("[APP] services registered"));
  };
  steps.bootstrapWindow = [window]() -> QCoro::Task<> {
    if (window) bootstrapWindow(window.data());
    co_return;
  };
  steps.openLocalStore = [&locator]() -> QCoro::Task<> {
    co_await AppStartUp::openLocalStore(locator);
  };
  steps.soundInit = [&locator]() -> QCoro::Task<> {
    co_await locator.get<NotificationSoundService>()->init();
  };
  steps.voiceInit = [&locator]() -> QCoro::Task<> {
    co_await locator.get<NotificationVoiceService>()->init();
  };
  QPointer<QWidget> guard(content);
  steps.runRoot = [guard] {
    if (guard) runRoot(guard.data());
  };
  // Time zones and the relative-time texts, used later by the screens.
  steps.background = []() -> QCoro::Task<> {
    DateTimeUtils::init();
    // Last: which built-in printer the device has (none on a desktop).
    unawaited(PrinterHelpers::instance().getModel());
    co_return;
  };
  co_await runStartUp(std::move(steps));
}

}  // namespace

int zelmoraAppMain(int argc, const char* const* argv, platform::BinaryMessenger* messenger,
                   QWidget* content) {
  if (!content || !messenger) return 1;
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromUtf8(argv[i]);
  zelmora::logger().i(QStringLiteral("[APP] started with %1 argument(s)").arg(args.size()));
  QStringList rejected;
  const auto settings = zelmora::ProgramSettings::fromArguments(args, &rejected);
  for (const QString& given : rejected) {
    QString reason = QStringLiteral("not a port from 1 to 65535");
    if (given.startsWith(QLatin1String(zelmora::ProgramSettings::kRelayAddressOption)))
      reason = QStringLiteral("not one IPv4 address");
    else if (given.startsWith(QLatin1String(zelmora::ProgramSettings::kCompactOption)))
      reason = QStringLiteral("takes no value");
    zelmora::logger().w(QStringLiteral("[APP] ignored \"%1\": %2").arg(given, reason));
  }
  // Once for the run, before the scale, the theme and the root read it.
  zelmora::AppHandler::instance().decideLayout(settings.compact);
  if (settings.compact) zelmora::logger().i(QStringLiteral("[APP] phone layout"));
  // Before anything runs: the shared helpers (image addresses, money, texts) read it.
  zelmora::AppUtilsContext::install();
  // Step 3: from here on errors that nothing else catches are logged.
  zelmora::ErrorRouting::install();
  zelmora::installPrinterTransports(messenger);
  // The theme once for the process; design units follow the main window; the loading overlay
  // covers it; the splash shows while the start-up steps run.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    zelmora::Theme::apply(*app);
  zelmora::Scale::instance().track(content->window());
  zelmora::LoadingOverlay::instance().install(content->window());
  showStartUpSplash(content);
  zelmora::unawaited(startUp(content, settings));

  return 0;
}
