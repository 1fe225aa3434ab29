/*
 * Drives two dialogs, the app update offer and the printer profile sync question, on a real
 * Navigator, and checks which taps and keys close them and what runs afterwards. The fixture opens
 * a home page first, so depth 1 means no dialog is up and depth 2 means one is. A test starts the
 * dialog's coroutine, presses buttons while it is pending, then pumps events until the expected
 * result shows. Callbacks passed to the dialogs note the navigator depth as they run, which proves
 * the dialog was gone first. A table test apart from the fixture covers which update addresses may
 * be opened.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/widgets/dialogs/app_update_dialog.h"
#include "app/presentation/widgets/dialogs/printer_profile_sync_dialog.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using namespace std::chrono_literals;

TEST(UpdatePageUrlTest, OnlyWebPagesAreOpened) {
  struct Case {
    QString text;
    bool opens;
  } cases[] = {
      {u"https://example.com/zelmora/download"_s, true},
      {u"http://example.com/app"_s, true},
      {u" https://example.com/app "_s, true},
      {u"example.com/app"_s, false},  // no scheme
      {u"plain text"_s, false},
      {u""_s, false},
      {u"file:///usr/bin/xterm"_s, false},
      {u"javascript:alert(1)"_s, false},
      {u"https://"_s, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(updatePageUrl(c.text).has_value(), c.opens);
  }
}

class StartupDialogsTest : public testing::Test {
 protected:
  StartupDialogsTest() {
    root = new Navigator;
    root->resize(Scale::kDesignSize);
    // The route's builder stores the home widget in page, which the tests then pass to the dialogs
    // as their context.
    root->open(
        std::make_unique<Route>(RouteSettings{u"home"_s}, [this] { return page = new QWidget; }));
    root->show();
  }
  // Members are destroyed after this body, so the scale and the throttle clock are still in place
  // while the navigator and its widgets go.
  ~StartupDialogsTest() override { delete root; }
  BasePopup* popup() const {
    return root->depth() > 1 ? dynamic_cast<BasePopup*>(root->top()->widget()) : nullptr;
  }
  // ASSERT_NE leaves only this helper, not the calling test. Moving the clock 300 ms on lets a
  // second tap count at once, without a real wait.
  void tap(const char* name) {
    auto* b = popup()->findChild<ButtonContainer*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    throttle.clock->advance(300ms);
  }
  UrlOpener recorder() {
    return [this](const QUrl& url) {
      opened << url.toString();
      depthAtOpen = root->depth();
      return true;
    };
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  Navigator* root;
  QWidget* page = nullptr;
  QStringList opened;
  int depthAtOpen = -1;
};

TEST_F(StartupDialogsTest, RequiredUpdateCannotBeLeftAndUpdateCanBePressedAgain) {
  auto done = zelmora_test::start(
      showAppUpdateDialog(page, false, {}, u"https://example.com/get"_s, recorder()));
  ASSERT_NE(popup(), nullptr);
  EXPECT_EQ(popup()->closeButton(), nullptr);
  EXPECT_EQ(popup()->findChild<ThemedLabel*>(u"updateMessage"_s)->text(),
            u"A new version of the application is available and is required to continue, please "
            u"click below to update to the latest version"_s);
  // The point (3, 3) lies in the popup's corner, outside the dialog's box, so this is a tap on the
  // surroundings.
  QTest::mouseClick(popup(), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::keyClick(popup()->findChild<AppUpdateBody*>(), Qt::Key_Back);
  QTest::keyClick(popup(), Qt::Key_Escape);
  EXPECT_EQ(root->depth(), 2);
  tap("updateButton");
  tap("updateButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, 2000));
  EXPECT_EQ(opened.front(), u"https://example.com/get"_s);
  EXPECT_EQ(root->depth(), 2);
  // The coroutine is still waiting here, since nothing may close a required update; the fixture's
  // destructor takes the dialog down with the navigator.
  EXPECT_FALSE(done->done);
}

TEST_F(StartupDialogsTest, OfferedUpdateClosesBeforeOpeningOrRunningTheUpdate) {
  struct Case {
    const char* name;
    QString url;
    bool immediate;
    QStringList opened;
  } cases[] = {
      {"opens the page", u"https://example.com/get"_s, false, {u"https://example.com/get"_s}},
      {"text without a scheme only closes", u"see the store"_s, false, {}},
      {"in-app update instead of the page", u"https://example.com/get"_s, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    int depthAtUpdate = -1;
    std::function<QCoro::Task<>()> immediate;
    // Without an in-app update the function stays empty, and the dialog falls back to the address.
    // The lambda refers to this iteration's locals, so the wait for done has to come before they
    // go.
    if (c.immediate)
      immediate = [&]() -> QCoro::Task<> {
        depthAtUpdate = root->depth();
        co_return;
      };
    auto done = zelmora_test::start(showAppUpdateDialog(page, true, immediate, c.url, recorder()));
    EXPECT_NE(popup()->closeButton(), nullptr);
    tap("updateButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
    EXPECT_EQ(opened, c.opened);
    if (!c.opened.isEmpty()) {
      EXPECT_EQ(depthAtOpen, 1);
    }
    if (c.immediate) {
      EXPECT_EQ(depthAtUpdate, 1);
    }
  }
  // A tap outside closes it without opening anything.
  opened.clear();
  auto done = zelmora_test::start(
      showAppUpdateDialog(page, true, {}, u"https://example.com/get"_s, recorder()));
  QTest::mouseClick(popup(), Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(StartupDialogsTest, PrinterProfileSyncRunsOnlyAfterTheDialogIsGone) {
  struct Case {
    const char* button;
    // Without a profile name the message is still shown, with empty quotes in its place.
    std::optional<QString> profile;
    int syncs;
    QString message;
  } cases[] = {
      {"syncButton", u"Kitchen"_s, 1,
       u"Printer profile \"Kitchen\" has been updated on server. Would you like to sync the new "
       u"configuration?"_s},
      {"updateLaterButton", std::nullopt, 0,
       u"Printer profile \"\" has been updated on server. Would you like to sync the new "
       u"configuration?"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    int syncs = 0;
    // Starts at -1, which no navigator depth equals, so a reading of 1 can only come from the
    // callback running with the dialog closed.
    int depthAtSync = -1;
    auto done = zelmora_test::start(showPrinterProfileSyncDialog(
        page,
        [&] {
          ++syncs;
          depthAtSync = root->depth();
        },
        c.profile));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->findChild<ThemedLabel*>(u"profileMessage"_s)->text(), c.message);
    QTest::mouseClick(popup(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(root->depth(), 2) << "only the buttons close it";
    tap(c.button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
    EXPECT_EQ(syncs, c.syncs);
    if (c.syncs) {
      EXPECT_EQ(depthAtSync, 1);
    }
  }
}

}  // namespace
}  // namespace zelmora
