#pragma once

// The tenant's general settings with its currency, and the currency's own rules.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_fwd.h"
#include "app/common/utils/currency.h"

namespace zelmora {

enum class BusinessType { NET, OTHER, COMBO, RETAIL, FNB, UNKNOWN };

template <>
struct EnumWire<BusinessType> {
  using enum BusinessType;
  static constexpr WireEntry<BusinessType> table[] = {{NET, "NET"},     {OTHER, "OTHER"},
                                                      {COMBO, "COMBO"}, {RETAIL, "RETAIL"},
                                                      {FNB, "FNB"},     {UNKNOWN, "UNKNOWN"}};
};

// Rules that test the currency test vnd; every other value takes the usd branch.
// The name in the application's current language: "Dollar" / "Đô la", "Dong" / "Đồng".
std::string_view textKey(Currency currency);
QString displayName(Currency currency);
// Pattern of short printed dates: "HH:mm dd/MM/yy" (vnd) or "MM/dd/yy HH:mm".
QString formatDateTimeShort(Currency currency);
// Quick cash amounts offered when cash is entered, in currency units.
std::vector<double> suggestMoneys(Currency currency);

struct CurrencySetting {
  std::optional<QString> symbol;
  std::optional<QString> currencyFormat;
  std::optional<QString> dateFormat;
  std::optional<QString> localeString;
  std::optional<QString> dateTimeFormat;
  std::optional<QString> timeFormat;

  bool operator==(const CurrencySetting&) const = default;

  static CurrencySetting fromJson(const Json& json);
  Json toJson() const;
};

struct CurrencyConfig {
  std::optional<QString> name;
  Currency code = Currency::usd;  // an unknown text reads as usd
  CurrencySetting config;

  bool operator==(const CurrencyConfig&) const = default;

  static CurrencyConfig fromJson(const Json& json);
  Json toJson() const;
};

struct GeneralSetting {
  std::optional<QString> id;
  std::optional<QString> code;
  std::optional<QString> branchName;
  std::optional<DateTime> registrationDate;
  std::optional<QString> logo;
  std::optional<QString> banner;
  std::optional<QString> horizontalLogo;
  std::optional<QString> tenantId;
  std::optional<QString> appUrl;
  std::optional<Currency> currency;  // an unknown text reads as none
  CurrencyConfig currencyConfig;
  std::optional<QString> logoForPrint;
  BusinessType businessType = BusinessType::UNKNOWN;

  bool operator==(const GeneralSetting&) const = default;

  static GeneralSetting fromJson(const Json& json);
  Json toJson() const;

  // The logo printed on receipts: `logoForPrint` when not empty, else `logo`.
  std::optional<QString> receiptLogo() const;
};

}  // namespace zelmora
