/*
 * Supplies the display rules of a currency and converts the tenant's general settings to and from
 * JSON. The settings nest a currency configuration, which in turn nests the symbol and format
 * texts, and each level reads and writes its own part. Currency rules depend only on the enum
 * value, not on the format texts loaded with the settings.
 */
#include "app/data/models/general_setting.h"

#include "app/common/json/json_codec.h"
#include "app/data/models/model_texts.h"

namespace zelmora {

std::string_view textKey(Currency currency) {
  return currency == Currency::vnd ? "common.vnd" : "common.usd";
}

QString displayName(Currency currency) {
  // The key is looked up on each call, so the name is not stored here.
  return modelText(textKey(currency));
}

QString formatDateTimeShort(Currency currency) {
  // 14:05 on 3 February 2025 prints as "14:05 03/02/25" for vnd and "02/03/25 14:05" otherwise.
  return currency == Currency::vnd ? QStringLiteral("HH:mm dd/MM/yy")
                                   : QStringLiteral("MM/dd/yy HH:mm");
}

// Both lists are in ascending order and hold six amounts.
std::vector<double> suggestMoneys(Currency currency) {
  if (currency == Currency::vnd) return {10000, 20000, 50000, 100000, 200000, 500000};
  return {1, 5, 10, 20, 50, 100};
}

CurrencySetting CurrencySetting::fromJson(const Json& json) {
  const JsonReader r(json);
  CurrencySetting s;
  s.symbol = r.opt<QString>("symbol");
  s.currencyFormat = r.opt<QString>("currencyFormat");
  s.dateFormat = r.opt<QString>("dateFormat");
  s.localeString = r.opt<QString>("localeString");
  s.dateTimeFormat = r.opt<QString>("dateTimeFormat");
  s.timeFormat = r.opt<QString>("timeFormat");
  return s;
}

Json CurrencySetting::toJson() const {
  return JsonWriter()
      .put("symbol", symbol)
      .put("currencyFormat", currencyFormat)
      .put("dateFormat", dateFormat)
      .put("localeString", localeString)
      .put("dateTimeFormat", dateTimeFormat)
      .put("timeFormat", timeFormat)
      .take();
}

CurrencyConfig CurrencyConfig::fromJson(const Json& json) {
  const JsonReader r(json);
  CurrencyConfig c;
  c.name = r.opt<QString>("name");
  c.code = r.get<Currency>("code", Currency::usd);
  // The fallback is a setting with no text set, so callers must expect each format to be absent.
  c.config = r.get<CurrencySetting>("config", {});
  return c;
}

Json CurrencyConfig::toJson() const {
  return JsonWriter().put("name", name).put("code", code).put("config", config).take();
}

GeneralSetting GeneralSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  GeneralSetting g;
  g.id = r.opt<QString>("id");
  g.code = r.opt<QString>("code");
  g.branchName = r.opt<QString>("branchName");
  g.registrationDate = r.opt<DateTime>("registrationDate");
  g.logo = r.opt<QString>("logo");
  g.banner = r.opt<QString>("banner");
  g.horizontalLogo = r.opt<QString>("horizontalLogo");
  g.tenantId = r.opt<QString>("tenantId");
  g.appUrl = r.opt<QString>("appUrl");
  // This currency may stay unset, whereas the configuration's code falls back to usd. Settings
  // with neither entry thus have no currency here but usd in currencyConfig.
  g.currency = r.opt<Currency>("currency");
  g.currencyConfig = r.get<CurrencyConfig>("currencyConfig", {});
  g.logoForPrint = r.opt<QString>("logoForPrint");
  g.businessType = r.get<BusinessType>("businessType", BusinessType::UNKNOWN);
  return g;
}

// Uses the same keys as fromJson; a field added to one must be added to the other, or it is lost
// when settings are written and read again.
Json GeneralSetting::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("code", code)
      .put("branchName", branchName)
      .put("registrationDate", registrationDate)
      .put("logo", logo)
      .put("banner", banner)
      .put("horizontalLogo", horizontalLogo)
      .put("tenantId", tenantId)
      .put("appUrl", appUrl)
      .put("currency", currency)
      .put("currencyConfig", currencyConfig)
      .put("logoForPrint", logoForPrint)
      .put("businessType", businessType)
      .take();
}

std::optional<QString> GeneralSetting::receiptLogo() const {
  // The emptiness check matters because an empty print logo would otherwise hide the general one.
  // The general logo is returned as it is, so the result can still be unset or empty.
  if (logoForPrint && !logoForPrint->isEmpty()) return logoForPrint;
  return logo;
}

}  // namespace zelmora
