/*
 * Checks the list of payment methods and the dialog that wraps it: which icon and name a tile
 * gets, how a tap or a key chooses a method, and what is shown when none can be offered. Each test
 * offers methods through a DialogRig and mounts the list or opens the dialog on the rig's bloc. A
 * choice travels from the tile to the bloc, and the tests read it back from the bloc's state, from
 * a MethodLog that counts changes and from the tile's own look. The dialog adds two rules of its
 * own: it opens only when there is something to choose between, and it closes on a new choice.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/payment/sheets/payment_method_dialog.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "payment_dialog_rig.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Type = PaymentMethodTypeEnum;
using Service = PaymentProviderServiceEnum;

// Builds a credit method whose provider details can each be left out.
PaymentMethodModel credit(std::optional<const char*> providerMethod,
                          std::optional<Service> service = std::nullopt,
                          std::optional<ProviderTypeEnum> provider = std::nullopt) {
  PaymentMethodModel m = method(Type::credit);
  // With no argument given, the provider itself stays unset, which is a different case from a
  // provider whose fields are empty; the icon table has a row for each.
  if (providerMethod || service || provider) {
    PaymentProvider p;
    if (providerMethod) p.method = qs(*providerMethod);
    p.service = service;
    p.provider = provider;
    m.provider = p;
  }
  return m;
}

// The methods the tests offer: cash, a terminal, plain credit and a wallet.
std::vector<PaymentMethodModel> fourMethods() {
  auto wallet = credit("gpay", Service::WALLET, ProviderTypeEnum::GALAXYPAY);
  wallet.name = qs("Galaxy wallet");
  return {named(Type::cash, "Cash"), named(Type::traditional_terminal, "Card terminal"),
          named(Type::credit, "Credit card"), wallet};
}

// Counts the methods the holder is given.
struct MethodLog {
  explicit MethodLog(PaymentBloc& bloc) : last(bloc.state().method) {
    bloc.listen(&context, [this](const PaymentState& s) {
      if (s.method != last) {
        last = s.method;
        ++changes;
      }
    });
  }
  std::optional<PaymentMethodModel> last;
  QObject context;
  int changes = 0;
};

TEST(PaymentMethodList, IconsFollowTypeAndProvider) {
  // The rows show the order of the decision for credit methods: a provider method with its own
  // icon wins over the service, a wallet is told apart by its provider type, and what matches
  // nothing falls back to the credit icon. The remaining types, except the terminal, share the
  // cash icon.
  const struct {
    const char* name;
    PaymentMethodModel method;
    const char* icon;
  } cases[] = {
      {"cash", method(Type::cash), "ic_cash.svg"},
      {"terminal", method(Type::traditional_terminal), "ic_terminal.svg"},
      {"credit without provider", credit(std::nullopt), "ic_credit.svg"},
      {"momo method", credit("momo", Service::HUB), "momo.svg"},
      {"domestic", credit("vcb", Service::DOMESTIC), "atm_card.svg"},
      {"international", credit("vcb", Service::INTERNATIONAL), "visa.svg"},
      {"QR pay", credit("vcb", Service::QRPAY), "qr_code_2.svg"},
      {"wallet momo", credit("baokim", Service::WALLET, ProviderTypeEnum::MOMO), "momo.svg"},
      {"wallet zalo", credit("baokim", Service::WALLET, ProviderTypeEnum::ZALOPAY), "zalo_pay.svg"},
      {"wallet viettel", credit("baokim", Service::WALLET, ProviderTypeEnum::VIETTEL),
       "viettel_money.svg"},
      {"wallet galaxy", credit("gpay", Service::WALLET, ProviderTypeEnum::GALAXYPAY), "gpay.svg"},
      {"wallet other", credit("baokim", Service::WALLET, ProviderTypeEnum::VISA), "ic_credit.svg"},
      {"hub service", credit("baokim", Service::HUB), "ic_credit.svg"},
      {"provider without service", credit("baokim"), "ic_credit.svg"},
      {"gift card", method(Type::gift_card), "ic_cash.svg"},
      {"pay later", method(Type::pay_later), "ic_cash.svg"},
      {"deduct", method(Type::deduct), "ic_cash.svg"},
      {"custom", method(Type::custom), "ic_cash.svg"},
  };
  std::vector<PaymentMethodModel> all;
  for (const auto& c : cases) all.push_back(c.method);
  DialogRig rig;
  rig.offer(all);
  auto* list = rig.mount(new PaymentMethodListWidget(rig.bloc, rig.setting));
  // The size is asserted before the loop because tiles and cases are matched by index; a dropped
  // method would shift the rest or lead past the end.
  ASSERT_EQ(list->items().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    SvgIcon* icon = list->items()[i]->icon();
    EXPECT_EQ(icon->asset(), qs("assets/icons/") + qs(cases[i].icon));
    // A matching path is not enough, since a misspelled file name could be expected and used
    // alike; the icon must also have loaded.
    EXPECT_TRUE(icon->isValid()) << "the asset is in the tree";
  }
}

TEST(PaymentMethodList, SelectionBorderTapsAndKeyboard) {
  DialogRig rig;
  rig.offer(fourMethods());
  // Chosen before the log and the list are built, so the log starts from cash and the list has a
  // selected tile from the beginning.
  rig.bloc->add(SetPaymentMethodEvent{fourMethods()[0]});
  MethodLog log(*rig.bloc);
  int selected = 0;
  PaymentMethodListOptions options;
  options.onSelected = [&] { ++selected; };
  auto* list = rig.mount(new PaymentMethodListWidget(rig.bloc, rig.setting, options));
  rig.settle();
  const auto& items = list->items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(list->titleLabel()->text(), qs("Payment methods"));
  EXPECT_EQ(items[3]->nameLabel()->fullText(), qs("Galaxy wallet"));
  EXPECT_EQ(items[3]->nameLabel()->maxLines(), 2);
  EXPECT_TRUE(items[0]->isSelected());
  EXPECT_FALSE(items[1]->isSelected());
  // The chosen tile has the blue border, the others none.
  const auto edge = [](QWidget* w) {
    return QColor(w->grab().toImage().pixel(1, w->height() / 2));
  };
  EXPECT_GT(edge(items[0]).blue() - edge(items[0]).red(), 100) << "blue";
  // Without a border the same pixel shows the tile's own colour.
  EXPECT_EQ(edge(items[1]).rgb(), items[1]->tileColor().rgb());
  EXPECT_EQ(lowContrastTexts(rig.root), QStringList());

  // Neither the bloc nor the callback may react, so the code behind onSelected can rely on a real
  // change.
  rig.click(items[0]);
  EXPECT_EQ(log.changes, 0) << "the chosen method again does nothing";
  EXPECT_EQ(selected, 0);
  rig.click(items[2]);
  EXPECT_EQ(log.changes, 1);
  EXPECT_EQ(rig.bloc->state().method, fourMethods()[2]);
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(items[2]->isSelected());
  EXPECT_FALSE(items[0]->isSelected());

  // By keyboard: Tab walks the tiles in order, Space chooses.
  EXPECT_EQ(WidgetRig::tabWalk(items[0], 3),
            QStringList({"paymentMethodItem", "paymentMethodItem", "paymentMethodItem",
                         "paymentMethodItem"}));
  EXPECT_EQ(QApplication::focusWidget(), items[3]);
  QTest::keyClick(items[3], Qt::Key_Space);
  EXPECT_EQ(rig.bloc->state().method, fourMethods()[3]);
  // Space runs the same path as a click, callback included: one call from the click before and one
  // from the key.
  EXPECT_EQ(selected, 2);
}

TEST(PaymentMethodList, NoOfferedMethodShowsTheConfigurationText) {
  DialogRig rig;
  // An inactive method is not offered, so a shop with nothing but this one counts as having none.
  auto inactive = method(Type::cash);
  inactive.isActive = false;
  rig.offer({inactive});
  auto* list = rig.mount(new PaymentMethodListWidget(rig.bloc, rig.setting));
  ASSERT_NE(list->emptyLabel(), nullptr);
  EXPECT_TRUE(list->items().empty());
  EXPECT_EQ(list->emptyLabel()->text(), qs("Your store is not configured payment setting!"));
  EXPECT_EQ(lowContrastTexts(rig.root), QStringList());
}

TEST(PaymentMethodList, FollowsTheLanguage) {
  DialogRig rig;
  // Built before anything is offered, so it shows the empty text; the second list is built after
  // the offer and has tiles. One change of language then covers both.
  auto* empty = rig.mount(new PaymentMethodListWidget(rig.bloc, rig.setting));
  rig.offer({method(Type::cash), named(Type::credit, "Visa")});
  auto* list = rig.mount(new PaymentMethodListWidget(rig.bloc, rig.setting));
  // This method has no name of its own and is named by its type, so its text must change with the
  // language, while the given name "Visa" must stay.
  const QString cash = list->items()[0]->nameLabel()->fullText();
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
  // The change travels as posted events, and handling one may post the next, so two passes deliver
  // them. Events of other types stay in the queue.
  for (int hop = 0; hop < 2; ++hop)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(list->titleLabel()->text(), qs("Phương thức thanh toán"));
  EXPECT_EQ(empty->emptyLabel()->text(),
            qs("Cửa hàng của bạn chưa thiết lập cấu hình thanh toán!"));
  EXPECT_NE(list->items()[0]->nameLabel()->fullText(), cash) << "named by type in Vietnamese";
  EXPECT_EQ(list->items()[1]->nameLabel()->fullText(), qs("Visa"));
  // The locale belongs to a shared instance, so it has to be set back, or later tests in the same
  // process would read Vietnamese texts.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
  for (int hop = 0; hop < 2; ++hop)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(list->titleLabel()->text(), qs("Payment methods"));
  EXPECT_EQ(list->items()[0]->nameLabel()->fullText(), cash);
}

TEST(PaymentMethodDialog, OpensOnlyForTwoOrMoreMethods) {
  // With no method or a single one there is nothing to choose, so the task must be finished when
  // start returns and only the page may be on the stack, a depth of 1.
  for (int offered : {0, 1}) {
    SCOPED_TRACE(offered);
    DialogRig rig;
    auto methods = fourMethods();
    methods.resize(static_cast<std::size_t>(offered));
    rig.offer(methods);
    auto done = zelmora_test::start(paymentMethodDialog(rig.page, rig.bloc, rig.setting));
    EXPECT_TRUE(done->done) << "completes at once";
    EXPECT_EQ(rig.root->depth(), 1) << "opens nothing";
  }
  DialogRig rig;
  auto methods = fourMethods();
  methods.resize(2);
  rig.offer(methods);
  rig.bloc->add(SetPaymentMethodEvent{methods[0]});
  // Created after the first method is set, so that choice is not counted and the log starts at 0.
  MethodLog log(*rig.bloc);
  auto done = zelmora_test::start(paymentMethodDialog(rig.page, rig.bloc, rig.setting));
  ASSERT_NE(rig.find("paymentMethodDialog"), nullptr);
  EXPECT_EQ(rig.popup()->closeButton(), nullptr);
  EXPECT_EQ(rig.find<ThemedLabel>("title")->text(), qs("Please select a payment method"));
  rig.waitShown();
  EXPECT_EQ(lowContrastTexts(rig.root), QStringList());
  // There is no close button, and a tap outside must not close the dialog either; the tiles looked
  // up next are still in the open popup.
  rig.tapOutside();
  auto items = rig.popup()->findChildren<PaymentMethodItemWidget*>();
  ASSERT_EQ(items.size(), 2);
  rig.click(items[0]);
  EXPECT_EQ(rig.root->depth(), 2) << "the chosen method keeps it open";
  EXPECT_EQ(log.changes, 0);
  // Choosing the other method sets it and closes the dialog in the same click, so the depth is
  // back to 1 at once.
  rig.click(items[1]);
  EXPECT_EQ(log.changes, 1);
  EXPECT_EQ(rig.bloc->state().method, methods[1]);
  EXPECT_EQ(rig.root->depth(), 1);
  // The route is gone before the awaiting task has resumed, so its end is waited for with the
  // event loop running.
  EXPECT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
}

}  // namespace
}  // namespace zelmora
