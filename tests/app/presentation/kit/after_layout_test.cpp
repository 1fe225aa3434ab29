#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <memory>

#include "app/presentation/mixins/after_layout.h"

namespace zelmora_test {
namespace {

// The first load of a screen hangs on this hook: once, after it is on screen, never for a
// screen that is already gone.
TEST(AfterFirstLayoutTest, RunsOnceAfterTheFirstShowAndNeverForAWidgetGoneBefore) {
  int calls = 0;
  QWidget shown;
  zelmora::afterFirstLayout(&shown, [&] { ++calls; });
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 0) << "not before the widget is shown";
  shown.show();
  EXPECT_EQ(calls, 0) << "on the next turn of the loop, not during the show";
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 2000));
  shown.hide();
  shown.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 1) << "showing it again does not repeat the hook";

  int early = 0;
  auto gone = std::make_unique<QWidget>();
  zelmora::afterFirstLayout(gone.get(), [&] { ++early; });
  gone->show();
  gone.reset();  // disposed before its turn came
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(early, 0);

  int visible = 0;
  QWidget already;
  already.show();
  zelmora::afterFirstLayout(&already, [&] { ++visible; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return visible == 1; }, 2000))
      << "already on screen: next turn";
}

}  // namespace
}  // namespace zelmora_test
