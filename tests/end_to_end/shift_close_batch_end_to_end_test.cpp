// Closing the card batches from shift management against the sample shop with the dollar shop's
// shift open and shift management on: the manager taps "Close Batch", confirms the shop's one
// card method, turns the tip distribution on, lowers the first of the equal shares and closes;
// the shop holds the closed batch with those shares and a second look finds no tips left.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/shift_management/screens/shift_management_screen.h"
#include "app/presentation/features/shift_management/widgets/close_batch_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"

namespace shift_close_batch_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class ShiftCloseBatchEndToEndTest : public ::testing::Test {};

// The card tips of the shop's open batch, as the sheet loads them.
double openTips() {
  const QByteArray token = managerToken("shop-sf");
  const Json open = callShop("GET", u"/api/v1/kiosk/transactions/employees"_s, nullptr, token);
  return open.is_object() && open["data"].is_object() ? open["data"].value("tipTotal", -1.0) : -1;
}

TEST_F(ShiftCloseBatchEndToEndTest, TheManagerClosesTheBatchesWithSharedTips) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the close-batch walk";
  ShopProgram shop({u"--open-shift"_s, u"shop-sf"_s, u"--new-shift"_s});
  ASSERT_TRUE(shopStarted(shop));
  ASSERT_EQ(openTips(), 54) << "the day's card tips";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "ShiftCloseBatchEndToEndTest", "CloseBatchStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(u"PUT /api/v2/kiosk/orders/batch-close -> 200"_s); },
      5000))
      << shop.output().toStdString();
  // The shares the walk left in the sheet, as the shift's tip sharing; nothing left to close.
  const Json report = managerGet("shop-sf", u"/api/v2/kiosk/management/shift/shop-sf"_s);
  ASSERT_TRUE(report.is_object() && report["tipSharing"].is_array()) << report.dump();
  double shared = 0;
  std::vector<double> shares;
  for (const Json& share : report["tipSharing"]) shares.push_back(share.value("tipAmount", -1.0));
  for (double share : shares) shared += share;
  ASSERT_GE(shares.size(), 2u) << report.dump();
  EXPECT_EQ(shares.front(), 10) << "the lowered first share";
  EXPECT_LE(shared, 54) << report.dump();
  EXPECT_EQ(openTips(), 0) << "a second close finds nothing";
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(ShiftCloseBatchEndToEndTest, CloseBatchStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the close-batch walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromSideMenu(throttle, u"entryShifts"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::shiftManagement, 20000));
  auto* screen = program.window().findChild<ShiftManagementScreen*>();
  ASSERT_TRUE(screen);
  ButtonContainer* closeBatch = screen->header()->closeBatchButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closeBatch->isVisible(); }, 10000))
      << "the shop's card method closes batches";
  tap(throttle, closeBatch);

  // The manager's PIN when the right needs one, then the shop's one card method.
  ShiftMgmConfirmMethodWidget* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (QWidget* sheet = shownWidget(u"verifyPasswordSheet"_s)) {
          if (auto* pin = sheet->findChild<QLineEdit*>(u"pinInput"_s);
              pin && pin->text().isEmpty()) {
            pin->setFocus();
            QTest::keyClicks(pin, u"111111"_s);
            throttle.clock->advance(std::chrono::seconds(1));
            QTest::keyClick(pin, Qt::Key_Return);
          }
        }
        question = program.window().findChild<ShiftMgmConfirmMethodWidget*>();
        return question && question->isVisible() && !question->methods().empty();
      },
      15000));
  EXPECT_EQ(question->methods().size(), 1u);
  EXPECT_TRUE(question->rows().empty()) << "one method: only the question";
  QTest::qWait(300);
  tap(throttle, question->confirmButton());

  // The sheet with the day's card totals; the tips shared equally, the first lowered to 10 cents.
  CloseBatchBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = program.window().findChild<CloseBatchBottomSheet*>();
        return sheet && sheet->isVisible() && sheet->shown() == u"content"_s;
      },
      20000));
  QTest::qWait(400);
  EXPECT_TRUE(sheet->rowTexts()[1].endsWith(u"$0.54"_s)) << sheet->rowTexts()[1].toStdString();
  tap(throttle, sheet->tipDistribution());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->items().size() >= 2; }, 10000));
  double total = 0;
  for (DistributeItem* item : sheet->items()) total += item->input()->text().toDouble() * 100;
  EXPECT_NEAR(total, 54, 0.01) << "the equal split adds up to the tips";
  QLineEdit* first = sheet->items().front()->input();
  first->setFocus();
  first->selectAll();
  QTest::keyClicks(first, u"10"_s);
  EXPECT_EQ(first->text(), u"0.10"_s);
  // "Total tips distributing" is the sum of the fields, to the cent.
  double fields = 0;
  for (DistributeItem* item : sheet->items())
    fields += std::round(item->input()->text().toDouble() * 100);
  EXPECT_LT(fields, 54);
  EXPECT_TRUE(sheet->rowTexts()[2].endsWith(formatCurrency(fields)))
      << sheet->rowTexts()[2].toStdString() << " for " << fields;
  tap(throttle, sheet->closeButton());
  QStringList shown;
  EXPECT_TRUE(waitForToast(screen, kitText("common.closeBatchSuccess"), shown, 20000))
      << shown.join(u" | "_s).toStdString();
}

}  // namespace
}  // namespace shift_close_batch_walk
