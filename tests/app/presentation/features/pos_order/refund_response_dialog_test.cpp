// The refund result dialog: its four cases by picture, title, rows and buttons; who closes it.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "app/presentation/features/pos_order/sheets/refund_response_dialog.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/payment/payment_dialog_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using payment_test::DialogRig;
using payment_test::qs;

// Builds one payment of a refund answer. The amount is in cents, so 500 is shown as "$5.00". An
// empty method is allowed and appears in the dialog as "(...)".
RefundPaymentRes refundEntry(double amount, std::optional<PaymentMethodTypeEnum> method,
                             const char* id) {
  RefundPaymentRes entry;
  entry.amount = amount;
  entry.paymentMethod = method;
  entry.orderTransactionId = qs(id);
  return entry;
}

// Runs each case on a rig of its own, so neither callbacks nor throttle state carry over from one
// case to the next. Only "partial" has something in remain, and only there is a retry button
// expected.
TEST(RefundResponseDialog, TheFourCasesAndWhoClosesIt) {
  const RefundPaymentRes cash = refundEntry(500, PaymentMethodTypeEnum::cash, "t1");
  const RefundPaymentRes card = refundEntry(300, PaymentMethodTypeEnum::credit, "t2");
  const RefundPaymentRes unknown = refundEntry(200, std::nullopt, "t3");
  const struct {
    const char* name;
    RefundRes response;
    const char* image;
    const char* title;
    QStringList rows;
    bool retry;
  } cases[] = {
      {"success",
       {.result = true, .paid = {cash, card}},
       "congratulationsImage",
       "Successful refunded",
       {"Refunded amount: $5.00 (Cash)", "Refunded amount: $3.00 (Credit)"},
       false},
      {"partial",
       {.result = true, .paid = {cash}, .remain = {card, unknown}},
       "failedImage",
       "Refund failed!",
       {"Refunded amount: $5.00 (Cash)", "Remaining refund amount: $3.00 (Credit)",
        "Remaining refund amount: $2.00 (...)"},
       true},
      {"refused",
       {.result = false, .paid = {cash}},
       "failedImage",
       "Refund failed!",
       {"Refunded amount: $5.00 (Cash)"},
       false},
      {"empty", {}, "failedImage", "Refund failed!", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRig rig;
    // Each callback notes its name and the page depth at the moment it runs. Depth 2 means the
    // dialog is still up and 1 means it has already closed, which is how the test tells who closes
    // it.
    std::vector<std::pair<const char*, int>> ran;
    // The dialog's task is started but not waited for, because it ends only once the dialog
    // closes. Its end is checked through done at the bottom of the loop.
    auto done = zelmora_test::start(showRefundResponseDialog(
        rig.page, [&] { ran.emplace_back("confirm", rig.root->depth()); },
        [&] { ran.emplace_back("retry", rig.root->depth()); }, c.response));
    ASSERT_NE(rig.popup(), nullptr);
    EXPECT_EQ(rig.popup()->closeButton(), nullptr) << "no close icon";
    EXPECT_NE(rig.find<QLabel>(c.image), nullptr);
    EXPECT_EQ(rig.find<ThemedLabel>("refundResponseTitle")->text(), qs(c.title));
    QStringList rows;
    // Paid and remaining rows are gathered in a single pass over the widget tree, so the
    // comparison below checks their order as well as their texts.
    for (QWidget* row : rig.popup()->findChildren<QWidget*>()) {
      if (row->objectName() != qs("refundPaidRow") && row->objectName() != qs("refundRemainRow"))
        continue;
      rows << row->findChild<ThemedLabel*>(qs("refundAmountText"))->text() + u' ' +
                  row->findChild<ThemedLabel*>(qs("refundMethodText"))->text();
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(rig.button("retryButton") != nullptr, c.retry);
    ASSERT_NE(rig.button("confirmButton"), nullptr);
    rig.waitShown();
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    // The names are C strings. Wrapping one side in std::string compares the characters instead of
    // the addresses.
    if (c.name == std::string("success") || c.name == std::string("partial")) {
      const QString folder = zelmora_test::binPath(u"screenshots");
      QDir().mkpath(folder);
      EXPECT_TRUE(zelmora_test::writePng(rig.root->grab(),
                                         folder + qs("/refund_result_%1.png").arg(qs(c.name))));
    }

    rig.tapOutside();
    EXPECT_EQ(rig.root->depth(), 2) << "a tap outside closes nothing";
    // The retry callback here does nothing but record, so the dialog has to stay at depth 2. The
    // throttle's clock is moved 300 ms by hand so that the Return below counts as a new press, not
    // a repeat of the tap.
    if (c.retry) {
      rig.tap("retryButton");
      EXPECT_EQ(rig.root->depth(), 2) << "the retry closes it itself";
      rig.throttle.clock->advance(std::chrono::milliseconds(300));
    }
    // Return is Confirm: it closes, then confirms.
    QTest::keyClick(rig.find("refundResponseDialog"), Qt::Key_Return);
    EXPECT_EQ(rig.root->depth(), 1);
    // In the partial case retry runs at depth 2, with the dialog still open, and confirm later at
    // depth 1. In the other cases confirm runs alone at depth 1.
    const std::vector<std::pair<const char*, int>> expected =
        c.retry ? std::vector<std::pair<const char*, int>>{{"retry", 2}, {"confirm", 1}}
                : std::vector<std::pair<const char*, int>>{{"confirm", 1}};
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(ran.size(), expected.size());
    for (size_t i = 0; i < ran.size(); ++i) {
      EXPECT_STREQ(ran[i].first, expected[i].first);
      EXPECT_EQ(ran[i].second, expected[i].second);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

// The partly refunded result (the most rows and both buttons) built in the smallest and the
// largest window, at that window's scale: nothing cut.
TEST(RefundResponseDialog, AtTheEdgeSizes) {
  // Large amounts make the rows long: 1250000 cents is $12,500.00 paid, with $8,300.00 and
  // $2,000.00 remaining.
  const RefundRes partial{.result = true,
                          .paid = {refundEntry(1250000, PaymentMethodTypeEnum::cash, "t1")},
                          .remain = {refundEntry(830000, PaymentMethodTypeEnum::credit, "t2"),
                                     refundEntry(200000, std::nullopt, "t3")}};
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    DialogRig rig;
    // The size is set before the dialog is shown, so the dialog is built at the scale of that
    // window and not resized afterwards.
    zelmora_test::useWindowSize(rig.root, size);
    auto done = zelmora_test::start(showRefundResponseDialog(
        rig.page, [] {}, [] {}, partial));
    ASSERT_NE(rig.popup(), nullptr);
    rig.waitShown();
    zelmora_test::edgeShot(rig.root, qs("refund_result_partial"));
    // Closing the dialog lets its task finish while the rig it refers to still exists.
    QTest::keyClick(rig.find("refundResponseDialog"), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

}  // namespace
}  // namespace zelmora
