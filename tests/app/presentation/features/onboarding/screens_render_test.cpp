// Each sign-in and shift screen rendered at 960 x 640, 1366 x 768 and 1920 x 1080 into a PNG
// under the build folder (for a reviewer to look at), and laid out without overlap, inside its
// panel, at each of those sizes.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/onboarding/bloc/start_shift_cubit.h"
#include "app/presentation/features/onboarding/screens/onboarding_screen.h"
#include "app/presentation/features/onboarding/screens/start_shift_screen.h"
#include "app/presentation/features/onboarding/widgets/onboarding_frame.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "features/session_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using zelmora_test::envelope;
using zelmora_test::runTask;
using zelmora_test::sampleShop;
using zelmora_test::sampleUser;

// The visible interactive pieces and texts of `root`, in window coordinates.
std::vector<std::pair<QString, QRect>> pieces(QWidget* root) {
  std::vector<std::pair<QString, QRect>> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // isVisibleTo() ignores whether `root` itself is on screen. Widgets without a name are left
    // out; the failure messages identify a piece by its name.
    if (!w->isVisibleTo(root) || w->objectName().isEmpty()) continue;
    // The class names are matched as text at run time, subclasses included, so a renamed class
    // would drop out of the check without a compile error.
    const bool leaf = qobject_cast<QLineEdit*>(w) || w->inherits("zelmora::ButtonContainer") ||
                      w->inherits("zelmora::ShopItemWidget") || w->inherits("QLabel") ||
                      w->inherits("zelmora::CustomNumericKeyboard") ||
                      w->inherits("zelmora::ShiftInfoRow");
    if (!leaf) continue;
    // mapTo() brings every piece into the coordinates of `root`, however deeply it is nested, so
    // the rectangles can be compared directly.
    out.emplace_back(w->objectName(), QRect(w->mapTo(root, QPoint(0, 0)), w->size()));
  }
  return out;
}

// No two pieces overlap, and each lies inside `box`.
void expectLaidOut(QWidget* root, QRect box) {
  const auto all = pieces(root);
  // With no pieces the loops below would pass without checking a thing. A failed ASSERT leaves
  // only this function; the calling test goes on.
  ASSERT_FALSE(all.empty());
  for (size_t a = 0; a < all.size(); ++a) {
    EXPECT_TRUE(box.contains(all[a].second)) << all[a].first.toStdString() << " leaves its panel";
    EXPECT_FALSE(all[a].second.isEmpty()) << all[a].first.toStdString() << " has no room";
    // Starting at a + 1 compares each pair once and never a piece with itself.
    for (size_t b = a + 1; b < all.size(); ++b) {
      // A piece inside another (a label on its button) is not an overlap.
      const QRect& p = all[a].second;
      const QRect& q = all[b].second;
      if (p.contains(q) || q.contains(p)) continue;
      EXPECT_FALSE(p.intersects(q))
          << all[a].first.toStdString() << " overlaps " << all[b].first.toStdString();
    }
  }
}

// Fixture for tests that mount a screen, let it settle, check its layout and save its picture. The
// size is set before a screen is built, and the signed-in user lives in the rig, so it carries
// over from one screen to the next.
class ScreensRenderTest : public testing::Test {
 protected:
  ScreensRenderTest() { Theme::apply(*qApp); }
  // The style sheet belongs to the application, which outlives the fixture, so it is cleared for
  // the tests that run after this one.
  ~ScreensRenderTest() override { qApp->setStyleSheet(QString()); }

  void resize(QSize size) {
    rig.window.resize(size);
    // Scale is told the size directly, so a screen built next uses it without waiting for a resize
    // event.
    Scale::instance().setWindowSize(size);
  }
  // Logs in without a screen and leaves the user at the shop choice, so an OnboardingScreen
  // mounted afterwards opens on the branch list.
  void signIn(UserInfo user = sampleUser()) {
    rig.serveSignIn({sampleShop("shop-1", "Zel Café Nguyễn Huệ"),
                     sampleShop("shop-2", "Zel Café Mission Street")},
                    user);
    runTask(rig.user->login(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s, {}));
  }
  void save(QWidget* screen, const QString& name) {
    // Pending layouts must have run before the grab, or the picture could show old positions.
    shown();
    const QImage shot = screen->grab().toImage();
    const QString folder = zelmora_test::binPath(u"screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Gives names such as onboarding_login_960x640.png, so the sizes of one screen don't overwrite
    // each other.
    const QString file =
        u"%1/%2_%3x%4.png"_s.arg(folder, name).arg(screen->width()).arg(screen->height());
    ASSERT_TRUE(zelmora_test::writePng(shot, file));
    // Reads the file back, which proves that it decodes and that the screen filled the window.
    EXPECT_EQ(QImage(file).size(), rig.window.size());
  }
  // The panel's pieces lie inside it without overlap; the version line stays off the panel.
  void expectPanelLaidOut(QWidget* screen) {
    QWidget* panel = screen->findChild<OnboardingFrame*>()->panel();
    expectLaidOut(panel, panel->rect());
    // The pieces were checked in the panel's own coordinates; the box is now mapped to the
    // screen's, where the version line can be compared with it.
    const QRect box(panel->mapTo(screen, QPoint(0, 0)), panel->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), screen->size()).contains(box));
    if (auto* version = screen->findChild<QWidget*>(u"versionLine"_s);
        version && version->isVisible()) {
      EXPECT_FALSE(QRect(version->mapTo(screen, QPoint(0, 0)), version->size()).intersects(box));
    }
  }

  // The window is on screen and what its showing queued (layouts, first focus) has run.
  void shown() {
    // Sizes are only reliable once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    QCoreApplication::processEvents();
    // Delivers the layout requests still in the queue, for every object, so that geometry is final
    // when it is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }

  zelmora_test::SessionRig rig;
};

const QSize kSizes[] = {{960, 640}, {1366, 768}, {1920, 1080}};

TEST_F(ScreensRenderTest, SignInFormAndBranchList) {
  for (const QSize size : kSizes) {
    SCOPED_TRACE(size.width());
    resize(size);
    auto* screen = rig.mount(new OnboardingScreen(rig.user, rig.setting, {}));
    shown();
    expectPanelLaidOut(screen);
    save(screen, u"onboarding_login"_s);
    delete screen;
  }
  // Must come after the first loop: from here on the same user brings up the branch list instead
  // of the form.
  signIn();
  for (const QSize size : kSizes) {
    SCOPED_TRACE(size.width());
    resize(size);
    auto* screen = rig.mount(new OnboardingScreen(rig.user, rig.setting, {}));
    shown();
    expectPanelLaidOut(screen);
    save(screen, u"onboarding_shops"_s);
    delete screen;
  }
}

// The phone layout at both phone sizes: the sign-in form and the branch list whole, nothing cut,
// no version line, and every text at least 4.5:1 against what lies under it.
TEST_F(ScreensRenderTest, SignInFormAndBranchListOnPhones) {
  zelmora_test::ScopedCompactLayout compact;
  // A version is set on purpose, so a hidden version line is due to the phone layout and not to an
  // empty text.
  SettingState settings;
  settings.version = u"1.4.6"_s;
  auto setting = std::make_shared<SettingCubit>(SettingCubitDeps{.data = rig.store.data}, settings);
  // Run once before the sign-in, for the form, and once after it, for the branch list.
  const auto check = [&](const QString& stem) {
    for (const QSize size : zelmora_test::kPhoneWindowSizes) {
      SCOPED_TRACE(size.width());
      zelmora_test::useWindowSize(&rig.window, size);
      auto* screen = rig.mount(new OnboardingScreen(rig.user, setting, {}));
      shown();
      EXPECT_FALSE(screen->versionLine()->isVisible());
      expectPanelLaidOut(screen);
      zelmora_test::edgeShot(&rig.window, stem);
      // The whole window is grabbed, so a label's box mapped to the window gives the pixel
      // positions in the image.
      const QImage shot = rig.window.grab().toImage();
      for (auto* label : screen->findChildren<ThemedLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        // What lies under a text is the colour most of its box shows.
        const QRect box(label->mapTo(&rig.window, QPoint(0, 0)), label->size());
        // Counts the pixels of each colour in the label's box; with 900 white and 120 dark ones,
        // white is what lies under the text.
        QHash<QRgb, int> seen;
        for (int y = box.top(); y <= box.bottom(); ++y)
          for (int x = box.left(); x <= box.right(); ++x) ++seen[shot.pixel(x, y)];
        // Zero is only a starting key: a colour that was not counted reads as 0, so the first one
        // counted replaces it.
        QRgb under = 0;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
          if (it.value() > seen.value(under)) under = it.key();
        // Taken from the palette, because the edges of drawn letters blend into the background and
        // have no single colour.
        const QRgb ink = label->palette().color(label->foregroundRole()).rgba();
        EXPECT_GE(contrastRatio(ink, under), 4.5)
            << label->text().toStdString() << " " << std::hex << ink << " on " << under;
      }
      delete screen;
    }
  };
  check(u"onboarding_login_phone"_s);
  signIn();
  check(u"onboarding_shops_phone"_s);
}

TEST_F(ScreensRenderTest, StartOfShiftEntryKitchenEntryAndOpenShift) {
  signIn();
  // Needs the sign-in above, which fills `shops`; the front one is shop-1.
  runTask(rig.user->selectShop(rig.user->state().shops->front()));
  // One canned summary answers every screen in this test, so the pictures differ only by case and
  // size.
  rig.server.route(
      "GET", "/api/v1/kiosk/management/shift/summary",
      zelmora_test::CannedResponse::json(
          200, envelope({{"id", "shift-7"},
                         {"checkInTime", "2026-12-15T08:05:00.000Z"},
                         {"soldOrders", 12},
                         {"errorOrders", 2},
                         {"employee", {{"firstname", "Lan"}, {"lastname", "Nguyen"}}}})));
  struct Case {
    const char* name;
    StartShiftParams params;
  } cases[] = {
      {"start_shift_entry", {.forNewShift = true, .reasonMessage = u"The shift was closed"_s}},
      {"start_shift_open", {}},
  };
  for (const auto& c : cases) {
    for (const QSize size : kSizes) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width()));
      resize(size);
      auto* screen = rig.mount(new StartShiftScreen(rig.user, rig.setting, c.params, {}));
      // Until the summary has arrived the screen is still loading, and the picture would miss the
      // shift's data.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->holder().state().loading; }, 5000));
      shown();
      expectPanelLaidOut(screen);
      save(screen, QString::fromLatin1(c.name));
      delete screen;
    }
  }
}

TEST_F(ScreensRenderTest, ShiftInfoCard) {
  // The path ends in the shop's id and has to match the one passed to getShift() below.
  rig.server.route(
      "GET", "/api/v1/kiosk/management/shift/shop-1",
      zelmora_test::CannedResponse::json(
          200, envelope({{"id", "shift-7"},
                         {"checkInTime", "2026-12-15T08:05:00.000Z"},
                         {"soldOrders", 12},
                         {"errorOrders", 2},
                         {"employee", {{"firstname", "Lan"}, {"lastname", "Nguyen"}}}})));
  auto cubit =
      std::make_shared<ShiftCubit>(std::make_shared<ShiftInteractorImpl>(rig.shifts, rig.payments));
  // The shift is loaded before the card is built, so its rows already have their values when it is
  // first measured.
  runTask(cubit->getShift(u"shop-1"_s));
  resize({1280, 720});
  auto* page = new QWidget;
  page->setObjectName(u"screen"_s);
  // Asks Qt to paint the style sheet's background on this plain widget, which stands in for a real
  // screen.
  page->setAttribute(Qt::WA_StyledBackground);
  auto* card = new ShiftInfoWidget(rig.user, cubit, page);
  card->move(16, 16);
  // No layout places the card on the page, so its position and size are set by hand.
  card->adjustSize();
  rig.mount(page);
  shown();
  // The card takes 16% of the 1280 wide window, so the expected width is Scale::px(204.8).
  EXPECT_EQ(card->width(), Scale::px(1280 * 0.16));
  // The card is a direct child of the page, so its pos() is already in the page's coordinates, the
  // ones the pieces are measured in.
  expectLaidOut(page, QRect(card->pos(), card->size()));
  save(page, u"shift_info_card"_s);
  delete page;
}

}  // namespace
}  // namespace zelmora
