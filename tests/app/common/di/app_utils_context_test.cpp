/*
 * Checks the context that free helpers such as getImageUrl() and formatCurrency() read their
 * settings from. A context is made current through a static pointer, so each test restores the
 * default when it ends. One test uses the installed context with the built-in environment; the
 * other builds its own on a private locator and registers services step by step, to show the
 * answers before and after.
 */
#include "app/common/di/app_utils_context.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/string_utils.h"
#include "app/common/wrappers/tracking_service/tracking_service.h"
#include "app/data/datasources/local/app_preferences.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/env/env.h"

using zelmora::AppUtilsContext;
using zelmora::Currency;
using zelmora::UtilsContext;

namespace {

struct RecordingTracking final : zelmora::TrackingService {
  // Keeps the error text and ignores the second argument.
  QCoro::Task<> captureException(const QString& error, const std::optional<QString>&) override {
    captured << error;
    co_return;
  }
  QStringList captured;
};

// Leaves the default context current whatever the test did.
struct RestoreContext {
  // A destructor also runs when a failed ASSERT leaves the test early, so the next test does not
  // start with this one's context.
  ~RestoreContext() { UtilsContext::setCurrent(nullptr); }
};

TEST(AppUtilsContext, InstalledContextGivesImagesTheBuiltInContentAddress) {
  RestoreContext restore;
  ASSERT_EQ(zelmora::getImageUrl(QStringLiteral("img/a.png")), "img/a.png");  // no base yet
  AppUtilsContext& installed = AppUtilsContext::install();
  EXPECT_EQ(&UtilsContext::current(), &installed);
  // Neither the base address nor this path has a slash where they meet, so one is added; the path
  // below brings its own and gets no second one.
  EXPECT_EQ(zelmora::getImageUrl(QStringLiteral("img/a.png")),
            zelmora::builtInEnv().resourceUrl + "/img/a.png");
  EXPECT_EQ(zelmora::getImageUrl(QStringLiteral("/img/a.png")),
            "https://cdn.zelmora.example/img/a.png");
  // Before the preferences are registered: the environment's language, dollars.
  EXPECT_EQ(installed.languageCode(), zelmora::builtInEnv().defaultLang);
  EXPECT_EQ(installed.currency(), Currency::usd);
}

TEST(AppUtilsContext, CurrencyLanguageFromRegisteredPreferencesAndTrackingFromTheLocator) {
  RestoreContext restore;
  zelmora::ServiceLocator locator;
  zelmora::EnvModel env;
  env.resourceUrl = QStringLiteral("https://cdn.test/");
  env.defaultLang = QStringLiteral("en");
  AppUtilsContext context(locator, env);
  UtilsContext::setCurrent(&context);

  // Here both sides have a slash, and the result keeps one.
  EXPECT_EQ(zelmora::getImageUrl(QStringLiteral("/p/1.jpg")), "https://cdn.test/p/1.jpg");
  EXPECT_EQ(context.languageCode(), "en");
  // No tracking service registered yet: the guard's caller sees the failure.
  EXPECT_THROW(context.captureError(QStringLiteral("x")), std::exception);

  QTemporaryDir dir;
  auto store = zelmora::SharedPreferences::empty(dir.filePath("prefs.json"));
  auto prefs = std::make_shared<zelmora::AppPreferencesImpl>(*store, QStringLiteral("en"));
  prefs->saveCurrency(Currency::vnd);
  prefs->saveLanguage(QStringLiteral("vi"));
  // The context already exists at this point. That the answers below change shows it looks the
  // services up when asked, not when built.
  locator.registerSingleton<zelmora::AppPreferences>(prefs);
  auto tracking = std::make_shared<RecordingTracking>();
  locator.registerSingleton<zelmora::TrackingService>(tracking);

  EXPECT_EQ(context.currency(), Currency::vnd);
  EXPECT_EQ(context.languageCode(), "vi");
  EXPECT_FALSE(context.isEnglish());
  // The amount is given in hundredths: 1250000 becomes 12500, written with a dot for thousands and
  // a no-break space before the sign.
  EXPECT_EQ(zelmora::formatCurrency(1'250'000), QStringLiteral("12.500\u00A0\u0111"));
  context.captureError(QStringLiteral("[Shop] load ran without a shop id"));
  EXPECT_EQ(tracking->captured, QStringList{"[Shop] load ran without a shop id"});
}

}  // namespace
