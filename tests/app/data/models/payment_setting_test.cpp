/*
 * Checks how payment settings are decoded from JSON, shown by name and icon, classified, logged
 * and copied. Cases write a method or a whole setting as JSON text, decode it and compare the
 * model, or the text written back, with literal expectations. Naming also depends on a settings
 * source, which FakeSettings plays, and on the interface language, which ScopedLanguage sets
 * around the calls. The round-trip, log and copy cases share payment_setting.json, so an edit to
 * that fixture has to keep its three methods in their order and the signing key.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/common/utils/log_redactor.h"
#include "app/data/models/payment_setting.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;
using test::ScopedLanguage;

// Plays the holder of the shop's current setting. An unset setting means nothing is configured.
// The fails flag is looked at first, so it throws even when a setting is present, which lets a
// test switch from a working source to a broken one midway.
class FakeSettings : public PaymentSettingsSource {
 public:
  std::optional<PaymentSetting> setting;
  bool fails = false;
  std::optional<PaymentSetting> paymentSetting() const override {
    if (fails) throw std::runtime_error("settings holder gone");
    return setting;
  }
};

// Decodes without catching, so a value of the wrong type ends the calling test with an exception.
PaymentMethodModel method(const char* json) {
  return PaymentMethodModel::fromJson(parseJson(json));
}

TEST(PaymentSettingTest, FixtureRoundTripsByteForByte) {
  const std::string text = test::fixtureText("payment_setting.json");
  const PaymentSetting s = PaymentSetting::fromJson(parseJson(text));
  // Ends the test on a wrong count, because the lines below index methods[1] and methods[2].
  ASSERT_EQ(s.methods.size(), 3u);
  EXPECT_EQ(s.tipOptions, (std::vector<int>{10, 15, 20}));
  EXPECT_EQ(s.methods[1].provider->service, PaymentProviderServiceEnum::WALLET);
  // The provider's nested data is compared as raw JSON, so its list and the fraction 2.5 have to
  // survive without being mapped to fields.
  EXPECT_EQ(s.methods[1].provider->bkProvider, parseJson(R"({"merchant":"m-1","fee":[1,2.5]})"));
  EXPECT_EQ(s.methods[2].port, 18100);
  // Comparing text rather than models also fixes the key order and the number format, so the
  // fixture must be stored exactly as dumpJson writes it.
  EXPECT_EQ(dumpJson(s.toJson()), text);
  EXPECT_EQ(PaymentSetting::fromJson(s.toJson()), s);
}

TEST(PaymentSettingTest, DefaultsAndLenientValues) {
  const PaymentMethodModel bare = method("{}");
  // Ties the decoder's defaults to the member defaults: changing one side alone fails here.
  EXPECT_EQ(bare, PaymentMethodModel{});
  EXPECT_FALSE(bare.isActive);
  EXPECT_FALSE(bare.isTipDistribution);
  EXPECT_FALSE(bare.isESignature);
  EXPECT_EQ(bare.minimumAmount, 0.0);
  EXPECT_EQ(bare.port, 18099);
  // Unset values are written as null instead of being dropped, and minimumAmount keeps its decimal
  // form 0.0.
  EXPECT_EQ(dumpJson(bare.toJson()),
            R"({"type":null,"isActive":false,"name":null,"code":null,"provider":null,)"
            R"("isTipDistribution":false,"isESignature":false,"minimumAmount":0.0,"key":null,)"
            R"("ip":null,"port":18099})");

  // A null list and a missing list both read as empty, so callers can loop over them without a
  // check.
  const PaymentSetting empty = PaymentSetting::fromJson(parseJson(R"({"methods":null})"));
  EXPECT_TRUE(empty.methods.empty());
  EXPECT_TRUE(empty.tipOptions.empty());

  // Fractions are cut, not rounded: 12.7 gives 12 and 18101.9 gives 18101. The type word is
  // matched with its case, so CASH leaves the type unset and the rest of the method is still read.
  const PaymentSetting lenient = PaymentSetting::fromJson(
      parseJson(R"({"tipOptions":[12.7,3],"methods":[{"type":"CASH","port":18101.9}]})"));
  EXPECT_EQ(lenient.tipOptions, (std::vector<int>{12, 3}));
  EXPECT_FALSE(lenient.methods[0].type);
  EXPECT_EQ(lenient.methods[0].port, 18101);
}

TEST(PaymentSettingTest, WrongTypesFailWithTheKeyPath) {
  // A value of the wrong JSON type stops the whole decoding, unlike an unknown type word. The path
  // runs from the root with positions counted from zero: in [1,"5"] the first entry is fine and
  // the second is a text, which gives tipOptions[1]. Digits in quotes are not converted to
  // numbers.
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"methods":[1]})", "type at methods[0]"},
      {R"({"methods":{}})", "type at methods"},
      {R"({"tipOptions":[1,"5"]})", "type at tipOptions[1]"},
      {R"({"methods":[{},{"port":"18099"}]})", "type at methods[1].port"},
      {R"({"methods":[{"isActive":"yes"}]})", "type at methods[0].isActive"},
      {R"({"methods":[{"provider":{"service":3}}]})", "type at methods[0].provider.service"},
      {R"({"methods":[{"provider":"gpay"}]})", "type at methods[0].provider"},
      {R"({"methods":[{"type":7}]})", "type at methods[0].type"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decodeFailure([&] { PaymentSetting::fromJson(parseJson(c.json)); }), c.failure)
        << c.json;
}

TEST(PaymentSettingTest, DisplayNamesByTypeProviderAndLanguage) {
  // Has no setting, so a configured name cannot hide the texts derived from the method itself.
  FakeSettings none;
  // A method's own name wins and is trimmed. Without one the type decides, and for credit the
  // provider refines it: a gateway method comes first, then the service with its provider. Words
  // are split at blanks, underscores and hyphens, so " my_bank-pay  now" gives four words, while
  // "__" gives none and falls back to the credit text. An empty method falls back the same way,
  // even with a service and provider beside it.
  const struct {
    const char* json;
    const char* english;
    const char* vietnamese;
  } cases[] = {
      {R"({"type":"cash","name":"  Till  "})", "Till", "Till"},
      {R"({"type":"cash"})", "Cash", "Tiền mặt"},
      {R"({"type":"traditional_terminal"})", "Traditional Terminal", "Cổng thanh toán"},
      {R"({"type":"gift_card"})", "Gift card", "Thẻ quà tặng"},
      {R"({"type":"pay_later"})", "Pay later", "Trả sau"},
      {R"({"type":"credit"})", "Credit", "Thẻ tín dụng / ATM"},
      {R"({"type":"credit","provider":{"method":"smart_pay"}})", "SmartPay", "SmartPay"},
      {R"({"type":"credit","provider":{"method":"onepay"}})", "OnePay", "OnePay"},
      {R"({"type":"credit","provider":{"method":"baokim"}})", "Bảo Kim", "Bảo Kim"},
      {R"({"type":"credit","provider":{"method":"finix"}})", "Quellix", "Quellix"},
      {R"({"type":"credit","provider":{"method":"momo"}})", "MoMo e-wallet", "Ví điện tử MoMo"},
      {R"({"type":"credit","provider":{"method":"vcb"}})", "Vietcombank", "Vietcombank"},
      {R"({"type":"credit","provider":{"method":"gpay","service":"WALLET","provider":"GALAXYPAY"}})",
       "SkyPay e-wallet", "Ví điện tử SkyPay"},
      {R"({"type":"credit","provider":{"service":"DOMESTIC"}})", "Domestic card and bank account",
       "Thẻ và tài khoản ngân hàng"},
      {R"({"type":"credit","provider":{"service":"INTERNATIONAL"}})", "International cards",
       "Thẻ thanh toán quốc tế"},
      {R"({"type":"credit","provider":{"service":"QRPAY","provider":"VNPAY"}})", "VNPAY QR",
       "VNPAY QR"},
      {R"({"type":"credit","provider":{"service":"WALLET","provider":"QRPAY"}})", "VIET QR",
       "VIET QR"},
      // An unknown gateway method becomes a title of its words.
      {R"({"type":"credit","provider":{"method":" my_bank-pay  now"}})", "My Bank Pay Now",
       "My Bank Pay Now"},
      {R"({"type":"credit","provider":{"method":"","service":"WALLET","provider":"ALIPAY"}})",
       "Credit", "Thẻ tín dụng / ATM"},
      {R"({"type":"credit","provider":{"method":"__"}})", "Credit", "Thẻ tín dụng / ATM"},
      {R"({"type":"custom"})", "", ""},
      {R"({"type":"deduct"})", "", ""},
      {R"({})", "", ""},
  };
  for (const auto& c : cases) {
    // Decoded once, before either language is set, so the text has to be looked up when
    // displayName is called and not while decoding.
    const PaymentMethodModel m = method(c.json);
    {
      // The inner blocks end one language guard before the next begins, so the two do not overlap.
      ScopedLanguage en("en");
      EXPECT_EQ(m.displayName(none), qs(c.english)) << c.json;
    }
    {
      ScopedLanguage vi("vi");
      EXPECT_EQ(m.displayName(none), qs(c.vietnamese)) << c.json;
    }
  }
}

TEST(PaymentSettingTest, ConfiguredNameIsAskedOnlyWithoutAnOwnName) {
  ScopedLanguage en("en");
  FakeSettings settings;
  // The credit entry carries a provider and the cash entry a padded name, so the calls below can
  // show both the matching and the trimming of configured names.
  settings.setting = PaymentSetting::fromJson(
      parseJson(R"({"methods":[{"type":"credit","name":"Card A","provider":{"method":"finix"}},)"
                R"({"type":"cash","name":" House cash "}]})"));

  EXPECT_EQ(method(R"({"type":"cash"})").displayName(settings), qs("House cash"));
  // A blank own name is a name: the type text decides.
  EXPECT_EQ(method(R"({"type":"cash","name":"  "})").displayName(settings), qs("Cash"));
  // The provider must match too (null equals null).
  EXPECT_EQ(method(R"({"type":"credit","provider":{"method":"finix"}})").displayName(settings),
            qs("Card A"));
  // The only configured credit entry has a provider and this method has none, so they do not match
  // and the type text is used.
  EXPECT_EQ(method(R"({"type":"credit"})").displayName(settings), qs("Credit"));

  // From here the source throws. settingName turns that into no value, and displayName goes on to
  // the type text although a cash name is still stored.
  settings.fails = true;
  EXPECT_EQ(method(R"({"type":"cash"})").settingName(settings), std::nullopt);
  EXPECT_EQ(method(R"({"type":"cash"})").displayName(settings), qs("Cash"));
}

TEST(PaymentSettingTest, TypeNamesPreferTheFirstConfiguredMethodOfTheType) {
  FakeSettings settings;
  // The first cash entry is inactive and still beats the active second one, so list order decides
  // and isActive plays no part.
  settings.setting = PaymentSetting::fromJson(parseJson(
      R"({"methods":[{"type":"cash","name":" Quỹ ","isActive":false},{"type":"cash","name":"B"},)"
      R"({"type":"gift_card","name":"  "}]})"));
  ScopedLanguage vi("vi");
  EXPECT_EQ(toName(PaymentMethodTypeEnum::cash, settings), qs("Quỹ"));
  // A configured name made only of blanks is passed over in favour of the built-in text.
  EXPECT_EQ(toName(PaymentMethodTypeEnum::gift_card, settings), qs("Thẻ quà tặng"));
  // Differs from displayName, which gives an empty text for a deduct method.
  EXPECT_EQ(toName(PaymentMethodTypeEnum::deduct, settings), qs("Deduct"));
  EXPECT_EQ(toName(PaymentMethodTypeEnum::custom, settings), QString());
  settings.fails = true;
  EXPECT_EQ(toName(PaymentMethodTypeEnum::cash, settings), qs("Tiền mặt"));
}

TEST(PaymentSettingTest, IconsAndOnlineClassification) {
  // The three answers do not follow from one another. Online needs a credit method with a gateway
  // word that is not empty, and even an unknown word such as bank_x counts, yet the DOMESTIC row
  // with a gateway is not online. Only two gateway words give the online terminal type, so a
  // payment can be online with terminal type none. The icon can come from the service or provider
  // alone, without a gateway.
  const struct {
    const char* json;
    const char* icon;
    bool online;
    PaymentTerminalType terminal;
  } cases[] = {
      {R"({"type":"cash"})", "assets/icons/ic_cash.svg", false, PaymentTerminalType::none},
      {R"({"type":"traditional_terminal"})", "assets/icons/ic_terminal.svg", false,
       PaymentTerminalType::none},
      {R"({"type":"custom"})", "assets/icons/ic_cash.svg", false, PaymentTerminalType::none},
      {R"({})", "assets/icons/ic_cash.svg", false, PaymentTerminalType::none},
      {R"({"type":"credit"})", "assets/icons/ic_credit.svg", false, PaymentTerminalType::none},
      {R"({"type":"credit","provider":{"method":"smart_pay"}})", "assets/icons/ic_credit.svg", true,
       PaymentTerminalType::online},
      {R"({"type":"credit","provider":{"method":"finix","service":"INTERNATIONAL"}})",
       "assets/icons/visa.svg", true, PaymentTerminalType::online},
      {R"({"type":"credit","provider":{"method":"onepay","service":"DOMESTIC"}})",
       "assets/icons/atm_card.svg", false, PaymentTerminalType::none},
      {R"({"type":"credit","provider":{"method":"momo","service":"QRPAY"}})",
       "assets/icons/momo.svg", true, PaymentTerminalType::none},
      {R"({"type":"credit","provider":{"method":"gpay","service":"WALLET","provider":"GALAXYPAY"}})",
       "assets/icons/gpay.svg", true, PaymentTerminalType::none},
      {R"({"type":"credit","provider":{"service":"WALLET","provider":"ZALOPAY"}})",
       "assets/icons/zalo_pay.svg", false, PaymentTerminalType::none},
      {R"({"type":"credit","provider":{"service":"WALLET","provider":"VIETTEL"}})",
       "assets/icons/viettel_money.svg", false, PaymentTerminalType::none},
      {R"({"type":"credit","provider":{"service":"WALLET","provider":"MOMO"}})",
       "assets/icons/momo.svg", false, PaymentTerminalType::none},
      {R"({"type":"credit","provider":{"service":"WALLET","provider":"ALIPAY"}})",
       "assets/icons/ic_credit.svg", false, PaymentTerminalType::none},
      {R"({"type":"credit","provider":{"method":"bank_x","service":"QRPAY","provider":"VNPAY"}})",
       "assets/icons/qr_code_2.svg", true, PaymentTerminalType::none},
      {R"({"type":"credit","provider":{"method":"ocb","service":"HUB"}})",
       "assets/icons/ic_credit.svg", true, PaymentTerminalType::none},
      // Gateway names are case-sensitive, and only credit methods are classified.
      {R"({"type":"credit","provider":{"method":"FINIX"}})", "assets/icons/ic_credit.svg", true,
       PaymentTerminalType::none},
      {R"({"type":"cash","provider":{"method":"finix"}})", "assets/icons/ic_cash.svg", false,
       PaymentTerminalType::none},
      {R"({"type":"credit","provider":{"method":""}})", "assets/icons/ic_credit.svg", false,
       PaymentTerminalType::none},
  };
  for (const auto& c : cases) {
    const PaymentMethodModel m = method(c.json);
    EXPECT_EQ(m.iconPath(), qs(c.icon)) << c.json;
    EXPECT_EQ(m.isOnlinePayment(), c.online) << c.json;
    EXPECT_EQ(m.terminalType(), c.terminal) << c.json;
  }
  // The log form carries the type name in front of the value, so an entry can be read without its
  // context.
  EXPECT_EQ(logText(PaymentTerminalType::online), qs("PaymentTerminalType.online"));
}

TEST(PaymentSettingTest, SigningKeyNeverReachesTheLogForm) {
  const std::string text = test::fixtureText("payment_setting.json");
  const PaymentSetting s = PaymentSetting::fromJson(parseJson(text));
  // The wire form keeps it: the net-café service needs it to sign.
  EXPECT_NE(dumpJson(s.toJson()).find("s3cr3t-signing-key"), std::string::npos);

  // The whole dumped text is searched, so the key would be found under another field as well.
  const std::string logged = dumpJson(s.toLogJson());
  EXPECT_EQ(logged.find("s3cr3t-signing-key"), std::string::npos) << logged;
  // Masking reaches methods nested in the setting and touches only the key; address and port stay
  // readable.
  const Json deduct = s.toLogJson()["methods"][2];
  EXPECT_EQ(deduct["key"], LogRedactor::mask().toStdString());
  EXPECT_EQ(deduct["ip"], "127.0.0.1");
  EXPECT_EQ(deduct["port"], 18100);
  // Methods without a key stay null rather than looking like they had one.
  EXPECT_TRUE(s.toLogJson()["methods"][0]["key"].is_null());
  // A method logged on its own masks the key too, so it does not depend on the enclosing setting.
  EXPECT_EQ(s.methods[2].toLogJson()["key"], LogRedactor::mask().toStdString());
}

TEST(PaymentSettingTest, CopiesReplaceOnlyTheirFields) {
  const PaymentSetting s =
      PaymentSetting::fromJson(parseJson(test::fixtureText("payment_setting.json")));
  const PaymentMethodModel off = s.methods[2].copyWith(false);
  // Starting from the original and changing one field makes the comparison catch any other
  // compared field that the copy loses.
  PaymentMethodModel expected = s.methods[2];
  expected.isActive = false;
  EXPECT_EQ(off, expected);
  // No value means keep, not clear, so copyWith cannot be used to unset isActive.
  EXPECT_EQ(s.methods[2].copyWith(std::nullopt), s.methods[2]);

  // The list is replaced as a whole, not merged: three methods become the one passed in, while the
  // id, tip options and configuration id stay.
  const PaymentSetting replaced = s.copyWith(std::vector<PaymentMethodModel>{off});
  EXPECT_EQ(replaced.methods, std::vector<PaymentMethodModel>{off});
  EXPECT_EQ(replaced.id, s.id);
  EXPECT_EQ(replaced.tipOptions, s.tipOptions);
  EXPECT_EQ(replaced.configurationId, s.configurationId);
  EXPECT_EQ(s.copyWith(std::nullopt), s);
}

}  // namespace
}  // namespace zelmora
