#pragma once

// What the walks of the inventory section's pages do alike: keys typed with their text, a sheet
// waited for, the writes the shop answered, and a page opened from the section's sidebar.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {

// Typed as keys carrying their text, accents too.
inline void typeKeys(QWidget* input, const QString& text) {
  input->setFocus();
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(input, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(input, &release);
  }
}

// The first shown widget of type T, waited for up to five seconds and given 400 ms to slide
// in; null when none shows. A sheet that closes stays a shown child until it is deleted: one
// found while it went is looked for again rather than handed on to be read after it is gone.
template <typename T>
T* slidInWidget() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    T* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets())
            for (T* w : top->findChildren<T*>())
              if (w->isVisible()) return (found = w) != nullptr;
          return false;
        },
        5000);
    if (!found) return nullptr;
    const QPointer<T> held = found;
    EXPECT_TRUE(routesSettle());
    if (held && held->isVisible()) return held.data();
  }
  return nullptr;
}

// The inventory operations the shop answered, in order: the writes (every name but "Get…")
// and the reads named in `reads`.
inline QStringList inventoryWrites(const QString& shopOutput, const QStringList& reads = {}) {
  static const QRegularExpression call(
      QStringLiteral("HTTP POST /inventory/graphql -> 200 (\\w+)"));
  QStringList names;
  for (const QString& line : shopOutput.split(u'\n')) {
    const QString name = call.match(line).captured(1);
    if (reads.contains(name) || (!name.isEmpty() && !name.startsWith(u"Get"))) names << name;
  }
  return names;
}

// Opens the inventory section from the side menu and the page `menu` (its entry's name, as
// "inventoryMenu_units") from the section's sidebar.
inline void openInventoryPage(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                              const char* menu) {
  const auto tapShown = [&](const char* name) {
    QWidget* w = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
        << name;
    if (w) tap(throttle, w);
  };
  ASSERT_TRUE(openFromSideMenu(throttle, QStringLiteral("entryInventory")));
  ASSERT_TRUE(program.waitForRoute(zelmora::RouteName::inventory, 20000))
      << program.topRoute().toStdString();
  tapShown("sidebarToggleButton");
  tapShown(menu);
}

}  // namespace zelmora_e2e
