/*
 * Checks the settings menu entries in two settings: inside a menu driven by a controller, and as a
 * lone entry with its own callback. The fixture gives the controller two entries before it builds
 * the menu over a 320 x 240 host, then shows the host and waits until it is exposed. A tap inside
 * the menu ends in the controller's selected id, and the entries' "selected" property is read once
 * pending events have run.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

class SettingsMenuItemTest : public testing::Test {
 protected:
  SettingsMenuItemTest() {
    host.setStyleSheet(Theme::styleSheet());
    host.resize(320, 240);
    // Nothing is selected by hand here; the first test relies on the first entry added being the
    // selected one.
    controller.addAll({{u"assets/icons/ic_arrow_down.svg"_s, u"General"_s, u"general"_s},
                       {u"assets/icons/ic_arrow_down.svg"_s, u"Hardware"_s, u"hardware"_s}});
    menu = new TabletMenuControllerWidget(&controller, &host);
    menu->setGeometry(host.rect());
    host.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  // Looks the entry up afresh on each call and gives null when no child is named "menu_" plus the
  // id.
  SettingsMenuItemWidget* entry(const char* id) {
    return menu->findChild<SettingsMenuItemWidget*>(u"menu_"_s + QString::fromLatin1(id));
  }

  zelmora_test::ScopedDesignScale scale;
  QWidget host;
  TabletMenuController controller;
  TabletMenuControllerWidget* menu;
};

TEST_F(SettingsMenuItemTest, TheSelectedEntryIsOutlinedInBlueAndTheOthersAreNot) {
  auto* general = entry("general");
  auto* hardware = entry("hardware");
  ASSERT_NE(general, nullptr);
  ASSERT_NE(hardware, nullptr);
  EXPECT_TRUE(general->property("selected").toBool());
  EXPECT_FALSE(hardware->property("selected").toBool());
  EXPECT_EQ(general->titleLabel()->text(), u"General"_s);
  // The keyboard focus frame would lie over the edge.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  // Reads the middle pixel of the top row, which belongs to the outline. The mask drops alpha on
  // both sides, so only red, green and blue are compared.
  const auto edge = [](QWidget* w) {
    return w->grab().toImage().pixelColor(w->width() / 2, 0).rgb() & 0xFFFFFF;
  };
  EXPECT_EQ(edge(general), SettingsMenuItemWidget::kSelectedBorder & 0xFFFFFF);
  EXPECT_EQ(edge(hardware), AppColors::surface & 0xFFFFFF);
}

TEST_F(SettingsMenuItemTest, ATapReportsTheIdAlsoOnTheSelectedEntryAndKeysWorkToo) {
  QStringList reported;
  // Built as already selected, so the two reports expected below, one by mouse and one by Return,
  // show that selection does not swallow a tap.
  SettingsMenuItemWidget selected({u"assets/icons/ic_arrow_down.svg"_s, u"General"_s, u"general"_s},
                                  true, [&](const QString& id) { reported << id; });
  selected.resize(240, 56);
  selected.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&selected));
  QTest::mouseClick(&selected, Qt::LeftButton);
  selected.setFocus();
  QTest::keyClick(&selected, Qt::Key_Return);
  EXPECT_EQ(reported, (QStringList{u"general"_s, u"general"_s}));

  QTest::mouseClick(entry("hardware"), Qt::LeftButton);
  EXPECT_EQ(controller.selectedId(), u"hardware"_s);
  QApplication::processEvents();
  EXPECT_TRUE(entry("hardware")->property("selected").toBool());
  EXPECT_FALSE(entry("general")->property("selected").toBool());
}

}  // namespace
}  // namespace zelmora
