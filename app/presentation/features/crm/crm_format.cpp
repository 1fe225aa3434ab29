/*
 * Turns customer data into display text, with a fallback text where a value is missing. Dates and
 * times are converted to local time before their parts are read, and crmRelativeDate builds on
 * daysAgo and falls back to shortDate. The payment method lookup runs from the most specific
 * source to the most general, so the order of its steps decides which name wins.
 */
#include "app/presentation/features/crm/crm_format.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include "app/common/utils/clock.h"
#include "app/data/models/payment_provider.h"
#include "app/data/models/payment_setting.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Pads with zeros to two places: 7 gives "07".
QString twoDigits(int n) {
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

DateTime nowLocal() {
  return DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds()).toLocal();
}

// The first whole character: a pair of surrogates stays together.
QString firstCharacter(const QString& word) {
  if (word.size() >= 2 && word[0].isHighSurrogate() && word[1].isLowSurrogate())
    return word.left(2);
  return word.left(1);
}

// The shop's loaded payment settings, for the method's own display rule.
class HolderSettings final : public PaymentSettingsSource {
 public:
  // Only a reference is kept, so the settings cubit must outlive this object; paymentMethod builds
  // one on the stack for a single lookup.
  explicit HolderSettings(const SettingCubit& setting) : setting_(setting) {}
  std::optional<PaymentSetting> paymentSetting() const override {
    return setting_.state().paymentSetting;
  }

 private:
  const SettingCubit& setting_;
};

// The type whose wire name is `lower`.
std::optional<PaymentMethodTypeEnum> typeOfWire(const QString& lower) {
  // The comparison is exact, which is why the caller lower-cases the text first.
  const std::string wire = lower.toStdString();
  for (const auto& [type, name] : EnumWire<PaymentMethodTypeEnum>::table)
    if (name == wire) return type;
  return std::nullopt;
}

// A custom type has no text of its own and gives an empty string, which lets paymentMethod go on
// to its later fallbacks.
QString typeText(PaymentMethodTypeEnum type) {
  switch (type) {
    case PaymentMethodTypeEnum::cash:
      return t().common().cash();
    case PaymentMethodTypeEnum::traditional_terminal:
      return t().common().traditionalTerminal();
    case PaymentMethodTypeEnum::credit:
      return t().common().credit();
    case PaymentMethodTypeEnum::gift_card:
      return t().common().giftCard();
    case PaymentMethodTypeEnum::pay_later:
      return t().common().payLater();
    case PaymentMethodTypeEnum::deduct:
      return u"Deduct"_s;
    case PaymentMethodTypeEnum::custom:
      return {};
  }
  return {};
}

}  // namespace

QString CrmFormat::timeOfDay(const std::optional<DateTime>& value) {
  if (!value) return {};
  const DateTime local = value->toLocal();
  const int hour = local.hour();
  // Hours 0 and 12 both show as 12: 00:07 gives "12:07 AM" and 13:05 gives "01:05 PM".
  const int twelve = hour % 12 == 0 ? 12 : hour % 12;
  return twoDigits(twelve) + u':' + twoDigits(local.minute()) + (hour < 12 ? u" AM"_s : u" PM"_s);
}

QString CrmFormat::shortDate(const std::optional<DateTime>& value) {
  if (!value) return u"\u2014"_s;
  const DateTime local = value->toLocal();
  // A remainder takes the sign of the dividend in C++, so adding 100 and reducing again keeps the
  // result within 0 to 99: 2024 gives 24, and -1 would give 99.
  return twoDigits(local.day()) + u'/' + twoDigits(local.month()) + u'/' +
         twoDigits(((local.year() % 100) + 100) % 100);
}

std::optional<int> CrmFormat::daysAgo(const std::optional<DateTime>& value) {
  if (!value) return std::nullopt;
  const DateTime local = value->toLocal();
  const DateTime today = nowLocal();
  // The time of day is dropped on both sides, so 23:50 yesterday and 00:10 today are compared by
  // their dates, not by the twenty minutes between them.
  const DateTime from = DateTime::local(local.year(), local.month(), local.day());
  const DateTime to = DateTime::local(today.year(), today.month(), today.day());
  const std::int64_t days = to.difference(from).count() / 86'400'000'000LL;
  if (days < 0) return std::nullopt;
  return static_cast<int>(days);
}

QString CrmFormat::initials(const std::optional<QString>& name) {
  static const QRegularExpression blanks(u"\\s+"_s);
  const QStringList parts = name.value_or(QString()).trimmed().split(blanks, Qt::SkipEmptyParts);
  if (parts.isEmpty() || parts.front().isEmpty()) return u"#"_s;
  if (parts.size() == 1) return firstCharacter(parts.front()).toUpper();
  // Middle words are skipped: "ana maria lopez" gives "AL".
  return (firstCharacter(parts.front()) + firstCharacter(parts.back())).toUpper();
}

QString CrmFormat::paymentMethod(const std::optional<QString>& text, const SettingCubit* settings) {
  const QString given = text.value_or(QString()).trimmed();
  if (given.isEmpty()) return {};
  const QString lower = given.toLower();
  const std::optional<PaymentMethodTypeEnum> type = typeOfWire(lower);

  if (settings) {
    try {
      const HolderSettings source(*settings);
      // Any one of type, name or code is enough for a match, and the first matching method in the
      // settings' order is taken.
      for (const PaymentMethodModel& method : settings->paymentMethods()) {
        const bool byType = method.type && type && *method.type == *type;
        const bool byName =
            method.name && method.name->trimmed().compare(given, Qt::CaseInsensitive) == 0;
        const bool byCode =
            method.code && method.code->trimmed().compare(given, Qt::CaseInsensitive) == 0;
        if (!byType && !byName && !byCode) continue;
        const QString shown = method.displayName(source).trimmed();
        if (!shown.isEmpty()) return shown;
        // A match with a blank display name ends the search; later methods are not tried and the
        // fallbacks below decide.
        break;
      }
    } catch (...) {
      // An unreadable settings holder counts as none.
    }
  }
  if (lower.startsWith(u"custom-"_s)) {
    // Seven is the length of "custom-". The rest is cut from the text as given, not from the
    // lower-cased copy, so "Custom-Voucher" gives "Voucher".
    const QString rest = given.mid(7).trimmed();
    if (!rest.isEmpty()) return rest;
  }
  if (type) {
    if (settings) {
      try {
        // The name from the settings goes before the built-in text; a blank one or an exception
        // falls through to typeText.
        const QString named = settings->paymentMethodName(*type).value_or(QString()).trimmed();
        if (!named.isEmpty()) return named;
      } catch (...) {
      }
    }
    const QString byType = typeText(*type);
    if (!byType.isEmpty()) return byType;
  }
  // These spellings are reached only when the type lookups above gave no text.
  if (lower == u"card"_s) return t().common().credit();
  if (lower == u"terminal"_s) return t().common().traditionalTerminal();
  if (lower == u"giftcard"_s) return t().common().giftCard();
  if (lower == u"paylater"_s) return t().common().payLater();
  return given;
}

QString crmRelativeDate(const std::optional<DateTime>& value) {
  const std::optional<int> days = CrmFormat::daysAgo(value);
  if (days) {
    if (*days == 0) return t().crm().dateToday();
    if (*days == 1) return t().crm().dateYesterday();
    if (*days <= 6) return t().crm().dateDaysAgo({.count = *days});
    // Integer division gives whole weeks: 13 days is 1 week, 14 days is 2 and 29 days is 4.
    if (*days <= 29) return t().crm().dateWeeksAgo({.count = *days / 7});
  }
  // Reached for 30 days or more, for a later day and for no value, which shortDate shows as a
  // dash.
  return CrmFormat::shortDate(value);
}

}  // namespace zelmora
