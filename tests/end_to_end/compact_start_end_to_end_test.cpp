// The program started with "--compact" against the sample shop: the phone window, the phone
// design size, the onboarding without its version line, and the cashier's sign-in by the
// program's own buttons through the shift start to "/home". Without the option the same start
// keeps the desktop window. Each start is a program of its own: the layout is decided once per
// process.

#include <gtest/gtest.h>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/onboarding/screens/onboarding_screen.h"
#include "app/presentation/theme/scale.h"
#include "tests/end_to_end/program_rig.h"

namespace compact_start_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class CompactStartEndToEndTest : public ::testing::Test {};

TEST_F(CompactStartEndToEndTest, BothLayoutsSignInFromTheProgramsOwnEntry) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the compact start walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  // A home each: a kept session would skip the sign-in.
  for (const char* layout : {"compact", "desktop"}) {
    EXPECT_TRUE(runCompactStep(shop, "CompactStartEndToEndTest", "CompactStartStep",
                               QString::fromLatin1(layout)))
        << layout << "; sample shop:\n"
        << shop.output().toStdString();
  }
}

TEST_F(CompactStartEndToEndTest, CompactStartStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the compact start walk";
  using namespace zelmora;
  const bool compact = qEnvironmentVariable("ZELMORA_E2E_STEP") == u"compact"_s;
  const QSize opened = compact ? QSize(390, 844) : QSize(1280, 900);
  ProgramWindow program(QSize(1280, 720), compact ? QStringList{u"--compact"_s} : QStringList{});
  ASSERT_TRUE(program.started());
  EXPECT_EQ(AppHandler::instance().isSmallDevice(), compact);

  // The window set-up sizes the window once the configuration is in.
  QWidget* window = program.window().content()->window();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return programLog().contains(u"[APP] window sized"_s); }, 20000));
  EXPECT_EQ(window->size(), opened);
  EXPECT_TRUE(programLog().contains(
      u"[APP] window sized %1x%2"_s.arg(opened.width()).arg(opened.height())));
  EXPECT_EQ(Scale::instance().windowSize(), window->size());
  EXPECT_EQ(Scale::designSize(), compact ? Scale::kCompactDesignSize : Scale::kDesignSize);

  auto* onboarding = program.waitFor<OnboardingScreen>(20000);
  ASSERT_NE(onboarding, nullptr);
  if (compact) {
    EXPECT_FALSE(onboarding->versionLine()->isVisible()) << "the phone shows no version line";
  } else {
    ASSERT_TRUE(QTest::qWaitFor([&] { return onboarding->versionLine()->isVisible(); }, 10000));
  }

  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  EXPECT_EQ(program.topRoute(), u"/home"_s);
  EXPECT_EQ(window->size(), opened) << "nothing resized the window on the way";
  EXPECT_EQ(AppHandler::instance().isSmallDevice(), compact) << "decided once";
}

}  // namespace
}  // namespace compact_start_walk
