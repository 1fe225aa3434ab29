/*
 * Runs online payments from the Pay event to their end against a private MQTT broker, with the
 * payment server replaced by a fake interactor. A message on the shop's topic only prompts the
 * page to ask the server; the server's answer decides whether the wait goes on, the payment
 * succeeds or it fails. The fixture's `server` member is that answer, so a test sets it first and
 * then publishes or taps the check button. Messages and answers arrive through the event loop,
 * which is why effects are waited for. The tests cover the waiting dialog, the QR dialog,
 * cancelling and the signature sheet that can come before success.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include "app/presentation/features/payment/payment_result_watch.h"
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"
#include "app/presentation/features/payment/sheets/wait_for_payment_dialog.h"
#include "app/presentation/features/payment/widgets/adjust_tip_widget.h"
#include "app/presentation/features/payment/widgets/signature_bottom_sheet.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/signature_pad.h"
#include "app/presentation/kit/themed_label.h"
#include "payment_broker_suite.h"
#include "payment_screen_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/mqtt_peers.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Type = PaymentMethodTypeEnum;
using Status = OrderTransactionStatus;

// The id is the one the fake payment answer and the topic messages carry, so all three speak of
// the same transaction. Amounts are in cents, 2500 being $25.00.
OrderTransaction onServer(Status status, double amount = 2500) {
  OrderTransaction t = transaction(status, amount, 0);
  t.id = qs("tx-9");
  return t;
}

// The extra text is put straight after the closing quote of the status, so it must begin with a
// comma, as in `,"amount":999`.
QByteArray topicMessage(const char* status, const char* extra = "") {
  return QByteArray(R"({"orderId":"o-1","orderTransactionId":"tx-9","status":")") + status + "\"" +
         extra + "}";
}

// The payment page paying order "o-1" with a card on the terminal ("finix", decline receipts) or
// a QR method, its wait subscribed on a private broker; the server's transaction as set.
class PaymentOnlineWaitTest : public payment_test::PaymentBrokerSuite {
 protected:
  // Sets the fake answers first, since the page asks for them as soon as the payment starts, then
  // opens the page, chooses the method, sets the tip in dollars and pays. It returns after the
  // broker has confirmed the subscription, because a message published earlier could be missed.
  // The ASSERT leaves only this helper.
  void pay(PaymentMethodModel method, const char* clientSecret = "", double tip = 0) {
    // Called for each new wait, and the count lets a test see that a second wait gets its own
    // client. The log sink feeds clientLog, which subscribed() reads.
    r.realtimeClient = [this] {
      MqttClientOptions options = productionMqttOptions(broker_->wsUrl());
      options.brokerUrl = QUrl(broker_->wsUrl());
      options.connectTimeout = std::chrono::milliseconds(2000);
      options.logSink = [this](LogLevel, const QString& line) { clientLog << line; };
      ++clients;
      return std::make_unique<MQTTClientManager>(options);
    };
    // Keeps the pointer and not a copy of the text, and runs later, so clientSecret has to outlive
    // the payment; string literals do.
    r.interactor->paid.answer = [clientSecret](const PaymentRequest&) {
      auto answer = paidAs("tx-9");
      answer.data->clientSecret = qs(clientSecret);
      return answer;
    };
    // Reads `server` at the time of the call, so a test can change the outcome in the middle of a
    // wait. An empty value stands for a failed request.
    r.interactor->checked.answer = [this](const QString&) {
      return server ? BaseResponse<OrderTransaction>{.data = *server, .isSuccess = true}
                    : BaseResponse<OrderTransaction>{.isSuccess = false};
    };
    r.interactor->cancelled.answer = [](const CancelPaymentRequest&) {
      return BaseResponse<bool>{.data = true, .isSuccess = true};
    };
    r.hold(o);
    r.open("o-1");
    r.bloc->add(SetPaymentMethodEvent{std::move(method)});
    if (tip > 0) r.bloc->add(UpdateTipEvent{tip});
    r.bloc->add(PayEvent{});
    ASSERT_TRUE(subscribed(1));
  }
  // The broker has acknowledged `n` subscriptions so far.
  bool subscribed(int n) {
    return QTest::qWaitFor([&] { return clientLog.filter(qs("onSubscribed")).size() >= n; }, 5000);
  }
  // Looks only inside the current popup and gives null if there is none or if it holds no such
  // widget.
  template <class W>
  W* shown() const {
    BasePopup* p = r.popup();
    return p ? p->findChild<W*>() : nullptr;
  }
  // The message goes through the broker and back to the page's client, so its effect comes later
  // and the caller has to wait for it.
  void publish(const QByteArray& payload) {
    ASSERT_TRUE(broker_->publish(qs("payment_shop_s1"), payload));
  }
  // The window at 1280 x 800 as it is now, into the build's screenshots.
  void shoot(const char* name) {
    // Animations on the rig's timers are moved on by hand, while the fade of the route needs real
    // time, so both are dealt with before the picture is taken.
    r.timers->advance(std::chrono::milliseconds(1000));
    // The top route has faded in (the effect goes when it ends).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !r.root->top() || !r.root->top()->widget()->graphicsEffect(); }, 3000));
    // Delivers outstanding layout requests, so the picture does not show widgets at their old
    // places.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(zelmora_test::writePng(r.root->window()->grab(), folder + u'/' + qs(name)));
  }
  // Lets the check's count run out, then taps it.
  void tapCheck(ButtonContainer* check) {
    // One second more than the count, so the button is past its countdown when it is clicked.
    r.timers->advance(std::chrono::seconds(CheckCountdown::kSeconds + 1));
    r.click(check);
  }

  // Declared before the page: a wait still open when the test ends logs its disconnect here.
  int clients = 0;
  QStringList clientLog;
  PaymentScreenRig r{{namedMethod(Type::cash, "Cash"), card()}};
  Order o = [] {
    Order x = order("o-1", 2500);
    x.incrementId = 12;
    return x;
  }();
  // Starts as a draft, a payment that is not decided yet, so the wait stays open until a test
  // changes it.
  std::optional<OrderTransaction> server = onServer(Status::draft);

  static PaymentMethodModel card() {
    PaymentMethodModel m = method(Type::credit, "finix");
    m.name = qs("Card");
    return m;
  }
  static PaymentMethodModel qr() {
    PaymentMethodModel m = method(Type::credit, "gpay");
    m.name = qs("VietQR");
    return m;
  }
};

TEST_F(PaymentOnlineWaitTest, AConfirmedSuccessPaysOnceAndAnnouncesTheServersAmount) {
  pay(card());
  ASSERT_NE(shown<WaitingPaymentWidget>(), nullptr) << "the waiting dialog";
  // Not yet on the server: the wait goes on.
  publish(topicMessage("succeeded", R"(,"amount":999)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.interactor->checked.calls.size() == 1; }, 5000));
  // The request has been made, but its answer may still be queued; it is processed here so that
  // the checks below do not pass just by being early.
  QCoreApplication::processEvents();
  EXPECT_TRUE(r.printed.empty());
  EXPECT_NE(shown<WaitingPaymentWidget>(), nullptr);

  server = onServer(Status::succeeded, 2500);
  publish(topicMessage("succeeded", R"(,"amount":999)"));
  EXPECT_EQ(r.closedWith(), std::optional<bool>(true));
  // The check after it finds the same success: nothing twice.
  EXPECT_EQ(r.printed.size(), 1u);
  // The message says 999 and the server 2500; the announcement must use the server's amount.
  EXPECT_EQ(r.announced, std::vector<double>{2500});
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Payment successful")});
}

TEST_F(PaymentOnlineWaitTest, ADeclineByMessageAndCheckPrintsOneDeclineAndOneDialog) {
  pay(card());
  auto* waiting = shown<WaitingPaymentWidget>();
  ASSERT_NE(waiting, nullptr);
  // A draft on the server: the info toast, the dialog stays.
  tapCheck(waiting->checkButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto t = r.toastTexts();
        return std::find(t.begin(), t.end(),
                         qs("Please waiting for the transaction to be completed!")) != t.end();
      },
      5000));
  EXPECT_EQ(shown<WaitingPaymentWidget>(), waiting);

  server = onServer(Status::failed);
  publish(topicMessage("failed", R"(,"failureMessage":"Card declined","amount":2500)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.dialog() == qs("paymentFailDialog"); }, 5000));
  // The text comes from the failureMessage of the topic message, as the fake server answer here
  // sets none.
  EXPECT_EQ(r.inPopup<QLabel>("message")->text(), qs("Card declined"));
  // The wait is over: a later message or check acts no more.
  EXPECT_TRUE(r.screen->resultWatch()->isStopped());
  ASSERT_EQ(r.declines.size(), 1u);
  EXPECT_EQ(r.declines[0].transactionId, qs("tx-9"));
  EXPECT_TRUE(r.announced.empty()) << "a failure is not announced";
  EXPECT_FALSE(r.result->done) << "the page stays for another method";
}

// A wait whose payment answered no transaction id: the check asks nobody and says so, and the
// waiting dialog stays for a cancel.
TEST_F(PaymentOnlineWaitTest, CheckWithoutATransactionSaysItIsNotFound) {
  // The payment is set up by hand, because pay() would install an answer that has a transaction
  // id.
  r.interactor->paid.answer = [](const PaymentRequest&) {
    auto answer = paidAs("tx-9");
    answer.data->orderTransactionId.reset();
    return answer;
  };
  r.realtimeClient = [this] {
    MqttClientOptions options = productionMqttOptions(broker_->wsUrl());
    options.brokerUrl = QUrl(broker_->wsUrl());
    options.connectTimeout = std::chrono::milliseconds(2000);
    options.logSink = [this](LogLevel, const QString& line) { clientLog << line; };
    return std::make_unique<MQTTClientManager>(options);
  };
  r.hold(o);
  r.open("o-1");
  r.bloc->add(SetPaymentMethodEvent{card()});
  r.bloc->add(PayEvent{});
  ASSERT_TRUE(subscribed(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown<WaitingPaymentWidget>() != nullptr; }, 5000));
  auto* waiting = shown<WaitingPaymentWidget>();
  tapCheck(waiting->checkButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto t = r.toastTexts();
        return std::find(t.begin(), t.end(), qs("Transaction not found!")) != t.end();
      },
      5000));
  // Without an id there is nothing to ask for, so the toast must appear without a call to the
  // server.
  EXPECT_TRUE(r.interactor->checked.calls.empty()) << "no request without an id";
  EXPECT_EQ(shown<WaitingPaymentWidget>(), waiting);
  EXPECT_FALSE(r.screen->resultWatch()->isStopped());
  EXPECT_FALSE(r.result->done);
}

TEST_F(PaymentOnlineWaitTest, CancelAsksThenCancelsAndClosesTheWait) {
  pay(card());
  auto* waiting = shown<WaitingPaymentWidget>();
  ASSERT_NE(waiting, nullptr);
  // Cancelling is confirmed first: the click opens a second dialog on top, so shown() finds the
  // button group there and no longer the waiting widget.
  r.click(waiting->cancelButton());
  ASSERT_EQ(r.dialog(), qs("navigateBackDialog"));
  auto* group = shown<ConfirmationButtonGroupWidget>();
  ASSERT_NE(group, nullptr);
  r.click(group->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.onPage(); }, 5000));
  // One request shows that the payment was also cancelled at the server and not merely hidden on
  // the page.
  EXPECT_EQ(r.interactor->cancelled.calls.size(), 1u);
  EXPECT_TRUE(r.screen->resultWatch()->isStopped());
}

TEST_F(PaymentOnlineWaitTest, TheQRDialogPrintsItsCodeAndAfterItsCloseANewWaitStarts) {
  // The second argument is the client secret of the payment answer, and for a QR method that text
  // becomes the content of the code, on screen and on the printed slip.
  pay(qr(), "http://127.0.0.1:1/_sample/pay/tx-9");
  auto* code = shown<PaymentQRCodeWidget>();
  ASSERT_NE(code, nullptr) << "the QR dialog";
  shoot("payment_qr_dialog.png");
  r.click(code->printButton());
  ASSERT_EQ(r.qrPrints.size(), 1u);
  EXPECT_EQ(r.qrPrints[0].qrData, qs("http://127.0.0.1:1/_sample/pay/tx-9"));
  // Kept because a new payment may replace the page's watch; the old one must have stopped when
  // its dialog closed.
  PaymentResultWatch* first = r.screen->resultWatch();
  r.click(code->cancelButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.onPage(); }, 5000));
  EXPECT_TRUE(first->isStopped());
  // The holder has to leave the waiting status, or the next PayEvent would meet a payment still in
  // progress.
  EXPECT_NE(r.bloc->state().status, PaymentStatus::waitOnlineResponse);

  r.bloc->add(PayEvent{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown<PaymentQRCodeWidget>() != nullptr; }, 5000));
  EXPECT_EQ(clients, 2) << "a new client for the new wait";
  EXPECT_TRUE(subscribed(2));
  EXPECT_FALSE(r.screen->resultWatch()->isStopped());
  // A canceled payment found by the check: the fail flow, no decline receipt for this method.
  server = onServer(Status::canceled);
  // The QR dialog wraps its check button in another widget, so the inner button is the one handed
  // to tapCheck.
  tapCheck(shown<PaymentQRCodeWidget>()->checkButton()->button());
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.dialog() == qs("paymentFailDialog"); }, 5000));
  EXPECT_TRUE(r.declines.empty());
}

TEST_F(PaymentOnlineWaitTest, AnESignatureCardAtItsMinimumSignsBeforeTheSuccess) {
  PaymentMethodModel signing = card();
  signing.isESignature = true;
  // Equal to the order's 2500, so the limit itself already asks for a signature. The next test
  // sets 3000, which is above even the 2750 with the tip.
  signing.minimumAmount = 2500;
  int refusals = 1;
  // The first call compares 1 <= 0 and then, with refusals at 0, 0 < 0, so both parts are false.
  // The second compares 0 <= 0 and -1 < 0, so both are true. This needs the fields evaluated from
  // left to right, which a braced list guarantees.
  r.interactor->signed_.answer = [&](const SignCall&) {
    return BaseResponse<bool>{.data = refusals-- <= 0, .isSuccess = refusals < 0};
  };
  pay(signing, "", 2.5);
  ASSERT_NE(shown<WaitingPaymentWidget>(), nullptr);
  shoot("payment_waiting_dialog.png");
  // The server's amount includes the tip, 2500 + 250, and the sheet has to split it again into
  // $25.00 and $2.50.
  server = onServer(Status::succeeded, 2750);
  server->tip = 250;
  publish(topicMessage("succeeded"));
  SignatureBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* top = r.root->top() ? r.root->top()->widget() : nullptr;
        return top && (sheet = top->findChild<SignatureBottomSheet*>()) != nullptr;
      },
      5000))
      << "the signature sheet";
  // The tip typed before, 2.50, on top of the $25.00 charged.
  QStringList texts;
  for (auto* label : sheet->tips()->findChildren<ThemedLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.join(u'|').contains(qs("($25.00 + $2.50 tip)")))
      << texts.join(u'|').toStdString();
  EXPECT_EQ(sheet->tip(), 0) << "nothing added yet";
  // The sheet took the waiting dialog's place.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* w : r.root->findChildren<WaitingPaymentWidget*>())
          if (w->isVisible()) return false;
        return true;
      },
      5000));
  shoot("payment_signature_sheet.png");
  EXPECT_TRUE(r.printed.empty()) << "not paid before it is signed";

  // A stroke, then Confirm: refused once (the toast, the sheet stays), then accepted.
  SignaturePad* pad = sheet->pad();
  // The stroke starts 60 pixels left of the centre and takes six steps of 20 to 60 right of it,
  // going up and down by 15, so the pad sees a line and not a single point.
  const QPoint from = pad->rect().center() - QPoint(60, 0);
  QTest::mousePress(pad, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 6; ++i) QTest::mouseMove(pad, from + QPoint(i * 20, (i % 2) * 15));
  QTest::mouseRelease(pad, Qt::LeftButton, {}, from + QPoint(120, 0));
  ASSERT_TRUE(sheet->isSigned());
  r.click(sheet->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto t = r.toastTexts();
        return std::find(t.begin(), t.end(), qs("Signing unsuccessful!")) != t.end();
      },
      5000));
  EXPECT_EQ(r.root->top()->widget()->findChild<SignatureBottomSheet*>(), sheet);
  EXPECT_FALSE(r.result->done);
  // Confirms again without drawing anew: the refused signature must still be on the pad.
  r.click(sheet->confirmButton());
  EXPECT_EQ(r.closedWith(), std::optional<bool>(true));
  ASSERT_EQ(r.interactor->signed_.calls.size(), 2u);
  // The receipt is printed once, after the accepted signature, although Confirm was pressed twice.
  EXPECT_EQ(r.printed.size(), 1u);
}

TEST_F(PaymentOnlineWaitTest, AnESignatureCardBelowItsMinimumSkipsTheSheet) {
  PaymentMethodModel signing = card();
  signing.isESignature = true;
  signing.minimumAmount = 3000;
  pay(signing, "", 2.5);
  server = onServer(Status::succeeded, 2750);
  publish(topicMessage("succeeded"));
  EXPECT_EQ(r.closedWith(), std::optional<bool>(true));
  // The page closes as paid without any signing request, so a card that can sign does not do so
  // below its minimum.
  EXPECT_TRUE(r.interactor->signed_.calls.empty());
  EXPECT_EQ(r.printed.size(), 1u);
}

TEST_F(PaymentOnlineWaitTest, TheSignatureSheetsCloseLeavesThePageAsPaid) {
  PaymentMethodModel signing = card();
  signing.isESignature = true;
  pay(signing);
  server = onServer(Status::succeeded);
  publish(topicMessage("succeeded"));
  QWidget* close = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* top = r.root->top() ? r.root->top()->widget() : nullptr;
        close = top ? top->findChild<QWidget*>(qs("signatureClose")) : nullptr;
        return close != nullptr;
      },
      5000));
  r.click(close->findChild<InkwellWidget*>());
  // The payment has succeeded at the server before the sheet opens, so closing it unsigned still
  // ends the page as paid.
  EXPECT_EQ(r.closedWith(), std::optional<bool>(true));
  EXPECT_TRUE(r.interactor->signed_.calls.empty());
}

// The waiting dialog and the signature sheet that takes its place, built in the smallest and the
// largest window at that window's scale: nothing cut.
class PaymentOnlineWaitPictures : public PaymentOnlineWaitTest,
                                  public testing::WithParamInterface<QSize> {
 protected:
  // The top route at rest: its animations run out and its fade ended.
  void settled() {
    // Running the timers on ends the animations they drive; the route's fade runs in real time and
    // is over when its effect is gone.
    r.timers->advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !r.root->top() || !r.root->top()->widget()->graphicsEffect(); }, 3000));
  }
};

TEST_P(PaymentOnlineWaitPictures, TheWaitAndTheSignatureSheetAtTheEdgeSizes) {
  // Set before the payment starts, so the dialogs are built at this size and not resized
  // afterwards.
  zelmora_test::useWindowSize(r.root, GetParam());
  PaymentMethodModel signing = card();
  signing.isESignature = true;
  pay(signing, "", 2.5);
  ASSERT_NE(shown<WaitingPaymentWidget>(), nullptr);
  settled();
  zelmora_test::edgeShot(r.root, qs("payment_waiting_dialog"));
  server = onServer(Status::succeeded, 2750);
  server->tip = 250;
  publish(topicMessage("succeeded"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* top = r.root->top() ? r.root->top()->widget() : nullptr;
        return top && top->findChild<SignatureBottomSheet*>() != nullptr;
      },
      5000));
  // The sheet can be up while the waiting dialog is still leaving; without this wait both could be
  // in the picture.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* w : r.root->findChildren<WaitingPaymentWidget*>())
          if (w->isVisible()) return false;
        return true;
      },
      5000));
  settled();
  zelmora_test::edgeShot(r.root, qs("payment_signature_sheet"));
  auto* sheet = r.root->top()->widget()->findChild<SignatureBottomSheet*>();
  const QRect window = r.root->rect();
  // Each part is mapped to the window's coordinates and must lie inside with its whole rectangle,
  // so a button cut at the edge fails as well.
  for (QWidget* part :
       {static_cast<QWidget*>(sheet->pad()), static_cast<QWidget*>(sheet->confirmButton())})
    EXPECT_TRUE(window.contains(QRect(part->mapTo(r.root, QPoint(0, 0)), part->size())))
        << part->objectName().toStdString() << " inside the window";
}

// Each window size becomes a test of its own with the size in its name, so a failure tells which
// one does not fit.
INSTANTIATE_TEST_SUITE_P(EdgeSizes, PaymentOnlineWaitPictures,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora
