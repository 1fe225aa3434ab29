// The page snack bar on virtual time: one line at the bottom of its page for 4 s, plain text, a
// new one replacing the one shown, and readable.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/snack_bar.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace snack_bar_test {

TEST(SnackBarTest, ShowsFourSecondsAtTheBottomAndANewOneReplacesIt) {
  payment_test::WidgetRig rig;
  rig.root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.root));
  QWidget* page = rig.page;
  SnackBar* first = SnackBar::show(page, u"<b>Failed</b> to save ingredient"_s, rig.timers);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SnackBar::current(page), first);
  EXPECT_EQ(first->textLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(first->textLabel()->fullText(), u"<b>Failed</b> to save ingredient"_s);
  EXPECT_EQ(first->textLabel()->maxLines(), 1);
  EXPECT_EQ(first->geometry().bottom(), page->height() - 16 - 1);
  EXPECT_EQ(payment_test::lowContrastTexts(first), QStringList());

  rig.timers->advance(std::chrono::milliseconds(3000));
  QPointer<SnackBar> replaced(first);
  SnackBar* second = SnackBar::show(page, u"Saved"_s, rig.timers);
  EXPECT_EQ(SnackBar::current(page), second);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(replaced);
  // The second keeps its own 4 s: the first one's end does not close it.
  rig.timers->advance(std::chrono::milliseconds(3999));
  EXPECT_EQ(SnackBar::current(page), second);
  rig.timers->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(SnackBar::current(page), nullptr);
  // It follows the page's size.
  SnackBar* third = SnackBar::show(page, u"Deleted"_s, rig.timers);
  page->resize(page->width(), page->height() - 100);
  EXPECT_EQ(third->geometry().bottom(), page->height() - 16 - 1);
}

}  // namespace snack_bar_test
}  // namespace zelmora
