// The payout page: its holder over a fake app interactor (the states in order for an account,
// an answer without one after an account (kept), a thrown error), the account panel, and the
// page over a fake page host (no browser): what it shows per state and which addresses mean
// the account was made; the back button by keyboard, and no log line with the address.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payout/bloc/payout_cubit.h"
#include "app/presentation/features/payout/screens/payout_screen.h"
#include "app/presentation/features/payout/widgets/payout_info_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using zelmora_test::runTask;

namespace zelmora {
namespace {

// Drives the payout page from its holder up to a navigator, with fakes for the interactor, the
// onboarding address and the web host. A rig wires the fakes into the page's dependencies; opening
// the page starts the load, and the answer decides between the account panel and the onboarding
// form. On the form, the fake handler plays the browser: a changed address that counts as success
// makes the page load the account again. Answers, gates and addresses must be set before the page
// opens, because the first load begins there. Call counters and recorded addresses show what the
// page asked for.
class PayoutApp final : public AppInteractor {
 public:
  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() override { co_return {}; }
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override { co_return {}; }
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override { co_return {}; }
  QCoro::Task<bool> isZuzu() override { co_return false; }
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override { co_return {}; }
  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override {
    // Counted before the gate and the throw, so a load that is still waiting or that fails is
    // counted too.
    ++calls;
    // With a gate set, the load stays suspended until the test opens it, which holds the page in
    // its loading state long enough to be looked at.
    if (gate) co_await gate->wait();
    if (fail) throw std::runtime_error("offline");
    co_return answer;
  }
  BaseResponse<UserPayout> answer;
  bool fail = false;
  int calls = 0;
  zelmora_test::CoroGate* gate = nullptr;
};

TEST(PayoutCubitTest, LoadsTheAccountKeepsItOnFailureAndFailsOnErrors) {
  auto app = std::make_shared<PayoutApp>();
  auto cubit = std::make_shared<PayoutCubit>(app);
  std::vector<PayoutState> seen;
  auto listening = cubit->listen([&](const PayoutState& s) { seen.push_back(s); });
  UserPayout account;
  account.merchantId = u"m-1"_s;
  app->answer.data = account;
  app->answer.isSuccess = true;
  runTask(cubit->getPayout());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (PayoutState{PayoutStatus::loading, std::nullopt}));
  EXPECT_EQ(seen[1], (PayoutState{PayoutStatus::success, account}));

  // Clears both the data and the success flag, so the account that remains in the state can only
  // come from the earlier load.
  app->answer = {};
  runTask(cubit->getPayout());
  EXPECT_EQ(cubit->state(), (PayoutState{PayoutStatus::failure, account})) << "the account stays";

  app->fail = true;
  runTask(cubit->getPayout());
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[4].status, PayoutStatus::loading);
  EXPECT_EQ(seen[5].status, PayoutStatus::failure);
}

PaymentInstrument instrument(const char* type, bool enabled) {
  PaymentInstrument i;
  i.name = u"Nguyễn Văn A"_s;
  i.instrumentType = QString::fromLatin1(type);
  i.enabled = enabled;
  i.bankCode = u"VCB"_s;
  i.maskedAccountNumber = u"****6789"_s;
  i.lastFour = u"4242"_s;
  return i;
}

TEST(PayoutInfoTest, ABankAccountAndACardShowTheirOwnRows) {
  UserPayout account;
  account.merchantId = u"m-1"_s;
  account.status = u"verified"_s;
  using Rows = std::vector<std::pair<QString, QString>>;
  EXPECT_EQ(payoutInstrumentRows(account, instrument("BANK_ACCOUNT", true)),
            (Rows{{u"Merchant ID"_s, u"m-1"_s},
                  {u"Name"_s, u"Nguyễn Văn A"_s},
                  {u"Verified"_s, u"verified"_s},
                  {u"Bank code"_s, u"VCB"_s},
                  {u"Account"_s, u"****6789"_s},
                  {u"Status"_s, u"Active"_s}}));
  // The shared builder fills the bank fields for a card too, so the expected rows below also prove
  // that the instrument type, not the presence of a value, picks the rows.
  PaymentInstrument card = instrument("PAYMENT_CARD", false);
  card.name.reset();
  EXPECT_EQ(payoutInstrumentRows(account, card), (Rows{{u"Merchant ID"_s, u"m-1"_s},
                                                       {u"Name"_s, QString()},
                                                       {u"Verified"_s, u"verified"_s},
                                                       {u"Last 4 digits"_s, u"4242"_s},
                                                       {u"Status"_s, u"Inactive"_s}}));

  account.paymentInstruments = {instrument("BANK_ACCOUNT", true), card};
  PayoutInfoWidget panel(account);
  ASSERT_EQ(panel.cards().size(), 2u);
  for (QWidget* c : panel.cards()) {
    const auto values = c->findChildren<ThemedLabel*>(u"payoutValue"_s);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front()->text(), u"m-1"_s) << "each card repeats the merchant id";
    EXPECT_EQ(values.front()->textFormat(), Qt::PlainText);
  }
  EXPECT_TRUE(PayoutInfoWidget(UserPayout{}).cards().empty());

  // An instrument that does not say whether it is enabled is inactive, in Vietnamese too.
  const PaymentInstrument unsaid = decodeJsonText<PaymentInstrument>(
      R"({"name": "Nguyễn Văn A", "instrumentType": "BANK_ACCOUNT", "bankCode": "VCB"})");
  // Status is the last row for both instrument types, so back() reads it whatever rows come
  // before.
  EXPECT_EQ(payoutInstrumentRows(account, unsaid).back(),
            (std::pair<QString, QString>{u"Status"_s, u"Inactive"_s}));
  // The locale is shared by the whole process. The checks up to the reset are non-fatal, so a
  // mismatch still reaches the line that puts English back, and later tests find the texts they
  // expect.
  runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  EXPECT_EQ(payoutInstrumentRows(account, unsaid).back().second, u"Chưa kích hoạt"_s);
  EXPECT_EQ(payoutInstrumentRows(account, instrument("PAYMENT_CARD", true)).back().second,
            u"Đã kích hoạt"_s);
  runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
  for (const ContrastPair& pair : payoutCardContrastPairs())
    EXPECT_GE(contrastRatio(pair.foreground, pair.background), 4.5) << pair.name;
}

class FakeHandler final : public webview::WebviewHandler {
 public:
  void loadUrl(const QUrl&) override {}
  void reload() override {}
  QWidget* view() const override { return nullptr; }
  webview::PageState pageState() const override { return webview::PageState::shown; }
  // Plays a navigation inside the web page by pushing the address into the stream kept by the base
  // class; nothing is loaded.
  void change(const QString& address) { url_.add(address); }
};

// The scheme and host of this address form the origin that the success addresses are compared
// with; its path and token take no part in the match.
const QString kOnboarding = u"https://zel.portal.test/pos/employee/payouts?token=t"_s;

// A match needs the same scheme and host and a query item status whose value is exactly success.
// So done?a=1&status=success counts, while the same words in the fragment or the path, the longer
// value successful, another host, or http in place of https do not.
TEST(PayoutAddress, OnlyTheOnboardingOriginWithStatusSuccessCounts) {
  const QUrl onboarding(kOnboarding);
  const struct {
    const char* address;
    bool success;
  } cases[] = {
      {"https://zel.portal.test/pos/employee/payouts?status=success", true},
      {"https://zel.portal.test/done?a=1&status=success", true},
      {"https://zel.portal.test/done#status=success", false},
      {"https://zel.portal.test/status=success", false},
      {"https://zel.portal.test/done?status=successful", false},
      {"https://other.test/done?status=success", false},
      {"http://zel.portal.test/done?status=success", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isPayoutSuccessAddress(onboarding, QString::fromLatin1(c.address)), c.success)
        << c.address;
}

struct PayoutRig {
  // The closures hold a pointer to this rig, so it has to stay where it is and outlive the pages
  // that use them. The body runs after the member initializers, so the fake app already exists
  // when the holder is made.
  PayoutRig() {
    deps.cubit = std::make_shared<PayoutCubit>(app);
    deps.onboardUrl = [this]() -> QCoro::Task<QString> {
      // Counting here shows that the address is asked once for the form and not at all for the
      // panel.
      ++urlCalls;
      co_return address;
    };
    deps.makeHost = [this](QUrl url, std::function<void(webview::WebviewHandler*)> created) {
      // An unset value afterwards proves that no web host was ever built.
      hostUrl = url;
      // The handler is handed over before the widget is returned, so the page must be ready to
      // take it while the host is still being made.
      created(&handler);
      return new QWidget;
    };
  }
  PayoutScreen* open() {
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    window->setStyleSheet(Theme::styleSheet());
    auto* column = new QVBoxLayout(window.get());
    screen = zelmora_test::mountOnActiveWindow(column, window.get(), new PayoutScreen(deps));
    // Lets the load that began with the page finish, unless a gate holds it.
    QCoreApplication::processEvents();
    return screen;
  }
  int toasts() const { return int(ToastHost::of(screen)->toasts().size()); }

  zelmora_test::ScopedDesignScale scale;
  std::shared_ptr<PayoutApp> app = std::make_shared<PayoutApp>();
  PayoutScreenDeps deps;
  QString address = kOnboarding;
  int urlCalls = 0;
  std::optional<QUrl> hostUrl;
  FakeHandler handler;  // outlives the page
  std::unique_ptr<QWidget> window;
  PayoutScreen* screen = nullptr;
};

TEST(PayoutScreenTest, ASpinnerWhileLoadingThenThePanelForAnAccount) {
  PayoutRig r;
  zelmora_test::CoroGate gate;
  // The gate must be in place before open(), since the first load starts there and would otherwise
  // finish at once.
  r.app->gate = &gate;
  UserPayout account;
  account.paymentInstruments = {PaymentInstrument{}};
  r.app->answer.data = account;
  r.open();
  EXPECT_EQ(r.screen->shown(), u"loading"_s);
  gate.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(r.screen->shown(), u"info"_s);
  EXPECT_FALSE(r.hostUrl) << "never the web host";
  EXPECT_EQ(r.urlCalls, 0);
}

TEST(PayoutScreenTest, WithoutAnAccountTheOnboardingPageAndEachSuccessReloads) {
  PayoutRig r;
  r.open();
  // The default answer holds no data, so the first load fails with no account to keep and the page
  // falls back to the onboarding form.
  ASSERT_EQ(r.screen->shown(), u"form"_s) << "a failed first load shows the form";
  ASSERT_TRUE(r.hostUrl);
  EXPECT_EQ(*r.hostUrl, QUrl(kOnboarding));
  EXPECT_EQ(r.app->calls, 1);
  // One address has the right query on the wrong host, the other has the right host with the
  // status in the fragment. Neither may cause a load or a toast.
  r.handler.change(u"https://other.test/x?status=success"_s);
  r.handler.change(u"https://zel.portal.test/x#status=success"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(r.app->calls, 1);
  EXPECT_EQ(r.toasts(), 0);
  r.handler.change(u"https://zel.portal.test/x?status=success"_s);
  // The events are run between the two successes so that the first reload is over before the
  // second address arrives. With the opening load that makes three calls.
  QCoreApplication::processEvents();
  r.handler.change(u"https://zel.portal.test/y?a=b&status=success"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(r.app->calls, 3) << "each success asks again";
  EXPECT_EQ(r.toasts(), 2);
  EXPECT_EQ(r.screen->shown(), u"form"_s) << "still no account: the form stays";
  EXPECT_EQ(r.urlCalls, 1) << "the address is asked once";

  UserPayout account;
  // Only the data is filled in here, with no instruments in it; the presence of an account is
  // enough to move the page from the form to the panel.
  r.app->answer.data = account;
  r.handler.change(u"https://zel.portal.test/z?status=success"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(r.screen->shown(), u"info"_s);
}

// The onboarding address carries the access token: loading it and every address change after
// leave no line with it in the log.
TEST(PayoutScreenTest, ThePageNeverLogsItsAddress) {
  PayoutRig r;
  r.address = u"https://zel.portal.test/pos/employee/payouts?token=tok-PAYOUT-77"_s;
  r.open();
  ASSERT_EQ(r.screen->shown(), u"form"_s);
  r.handler.change(u"https://zel.portal.test/pos/employee/payouts?token=tok-PAYOUT-77&step=2"_s);
  r.handler.change(
      u"https://zel.portal.test/pos/employee/payouts?status=success&ref=ref-PAYOUT-88"_s);
  QCoreApplication::processEvents();
  // The toast proves that the success address was really handled. Without it, a page that ignored
  // the addresses would pass the log checks below for the wrong reason.
  ASSERT_EQ(r.toasts(), 1);
  logger().i(u"payout log marker"_s);
  auto& file = logger().fileOutput();
  // Lines may still sit in the buffer, so they are written out before the file is read.
  file.flushBuffer();
  QFile log(file.logFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(log.readAll());
  ASSERT_TRUE(logged.contains(u"payout log marker"_s)) << "the log is written";
  // The host is searched for as well as the two secrets, so an address logged with its query
  // removed would also fail.
  for (const char* part : {"tok-PAYOUT-77", "ref-PAYOUT-88", "zel.portal.test"})
    EXPECT_FALSE(logged.contains(QString::fromLatin1(part))) << part;
}

// On a navigator: Tab reaches the header's back button, which leaves the page; so does Escape.
TEST(PayoutScreenTest, TheBackButtonByTabAndEscapeLeaves) {
  // This rig lends only its fakes; the page is built by the route below. It is declared before the
  // navigator's rig, so it is destroyed after it and the handler outlives any page still on the
  // navigator.
  PayoutRig r;
  UserPayout account;
  account.paymentInstruments = {instrument("BANK_ACCOUNT", true)};
  r.app->answer.data = account;
  payment_test::WidgetRig rig;
  rig.root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.root));
  rig.root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(rig.root));
  // Turns null when the page is deleted, which is how the test sees that the page has really gone.
  QPointer<PayoutScreen> screen;
  const auto push = [&] {
    rig.root->open(std::make_unique<Route>(RouteSettings{u"/payout"_s}, [&] {
      screen = new PayoutScreen(r.deps);
      return screen.data();
    }));
    rig.settle();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return screen && screen->isVisible() && screen->shown() == u"info"_s; }, 2000));
  };

  push();
  ASSERT_TRUE(screen);
  QWidget* back = screen->findChild<TabletAppBar*>()->backButton();
  ASSERT_NE(back, nullptr);
  screen->setFocus();
  QStringList visited;
  // Focus may land on a child of the back button, so a descendant counts as well.
  const auto onBack = [&] {
    QWidget* f = QApplication::focusWidget();
    return f && (f == back || back->isAncestorOf(f));
  };
  // Six steps bound the walk, so an unreachable button ends in a failure that lists the stops
  // visited instead of an endless loop.
  for (int i = 0; i < 6 && !onBack(); ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen.data(),
                    Qt::Key_Tab);
    visited << payment_test::WidgetRig::focusName();
  }
  ASSERT_TRUE(onBack()) << "Tab reaches the back button: " << visited.join(u", "_s).toStdString();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  rig.settle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !screen; }, 2000)) << "Return on it leaves";
  // Depth 1 means that only the root route is left.
  EXPECT_EQ(rig.root->depth(), 1);

  // The second page gets a new holder over the same fake, so it loads for itself and owes nothing
  // to the state the first page left.
  r.deps.cubit = std::make_shared<PayoutCubit>(r.app);
  push();
  ASSERT_TRUE(screen);
  screen->setFocus();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen.data(),
                  Qt::Key_Escape);
  rig.settle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !screen; }, 2000)) << "Escape leaves";
  EXPECT_EQ(rig.root->depth(), 1);
}

TEST(PayoutScreenTest, AnEmptyAddressShowsAnEmptyForm) {
  PayoutRig r;
  // With no address there is nothing to host: the page still shows its form, but must not ask for
  // a web host.
  r.address.clear();
  r.open();
  EXPECT_EQ(r.screen->shown(), u"form"_s);
  EXPECT_FALSE(r.hostUrl);
}

TEST(PayoutScreenTest, PicturesOfThePanelWithTwoCards) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    // A new rig for each size keeps the pages apart. Both open at 1280 by 800, and the resize then
    // has to reach the layout before the picture is taken.
    PayoutRig r;
    UserPayout account;
    account.merchantId = u"MER-000123"_s;
    account.status = u"verified"_s;
    account.paymentInstruments = {instrument("BANK_ACCOUNT", true),
                                  instrument("PAYMENT_CARD", false)};
    r.app->answer.data = account;
    r.open();
    r.window->resize(size);
    QCoreApplication::processEvents();
    ASSERT_EQ(r.screen->shown(), u"info"_s);
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    // The size goes into the name, as in payout_panel_960x640.png, so the second picture does not
    // overwrite the first.
    EXPECT_TRUE(zelmora_test::writePng(
        r.window->grab(),
        folder + u"/payout_panel_%1x%2.png"_s.arg(size.width()).arg(size.height())));
    auto* bar = r.screen->findChild<TabletAppBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->backButton(), nullptr) << "the header's back button";
  }
}

}  // namespace
}  // namespace zelmora
