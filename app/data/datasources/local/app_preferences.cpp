/*
 * Maps typed settings onto a key-value store that holds text, flags, integers and string lists.
 * Simple values go straight to the matching store call, while records pass through JSON text by
 * way of `recordText` on saving and `readRecord` on loading. A getter supplies its default at read
 * time and does not write it back, so an unset key stays unset until something is saved. The
 * object itself holds no cached settings; its only state is the store reference and the default
 * language.
 */
#include "app/data/datasources/local/app_preferences.h"

#include <stdexcept>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/shared_preferences.h"

namespace zelmora {

namespace {

// These texts are the names under which values are already stored. Changing one makes the saved
// value unreachable and the getter falls back to its default, so the mixed spelling styles have to
// stay.
const QString kCurrency = QStringLiteral("currency");
const QString kLanguage = QStringLiteral("language");
const QString kDeviceInfo = QStringLiteral("deviceInfo");
const QString kPrinterName = QStringLiteral("printerName");
const QString kPriceIncludedTax = QStringLiteral("isPriceIncludedTax");
const QString kNotificationConfig = QStringLiteral("notificationConfig");
const QString kTerminal = QStringLiteral("payment_terminal");
const QString kKitchenPrintFailures = QStringLiteral("kitchenPrintFailures");
const QString kDeductedNotRecorded = QStringLiteral("deductedNotRecorded");
const QString kSelectedPrinterProfile = QStringLiteral("selectedPrinterProfile");
const QString kPrintProgressPerDevice = QStringLiteral("printProgressPerDevice");
const QString kProxyPrintServerEnabled = QStringLiteral("proxyPrintServerEnabled");
const QString kProxyPrintServerAddress = QStringLiteral("proxyPrintServerAddress");
const QString kProxyPrintSharedPrinterIds = QStringLiteral("proxyPrintSharedPrinterIds");
const QString kHomeGridCount = QStringLiteral("homeGridCount");
const QString kFirstOpen = QStringLiteral("firstOpen");
const QString kUserCache = QStringLiteral("userCache");
const QString kAppOrientation = QStringLiteral("appOrientation");
const QString kDefaultPhoneCountryIsoCode = QStringLiteral("defaultPhoneCountryIsoCode");
const QString kCachedReceiptPackage = QStringLiteral("cached_receipt_package");

// The record stored as JSON text under `key`; none when unset or blank. Text that is not the
// record's JSON (edited by hand) also reads as none, with a warning.
template <typename Record>
std::optional<Record> readRecord(const SharedPreferences& prefs, const QString& key) {
  const auto text = prefs.getString(key);
  // Blank text counts as unset and returns before parsing, so it causes no warning.
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  try {
    // Parsing and conversion share the try block, so broken JSON and well-formed JSON that
    // `fromJson` rejects with a std::exception end in the same fallback.
    return Record::fromJson(parseJson(text->toStdString()));
  } catch (const std::exception&) {
    // Only the key is logged, not the stored text. The text stays in the store, so the warning
    // comes back on each read until a valid record is saved.
    logger().w(
        QStringLiteral("Preference '%1' does not hold a valid record; using the default").arg(key));
    return std::nullopt;
  }
}

template <typename Record>
QString recordText(const Record& record) {
  // The counterpart of `readRecord`: both sides go through std::string as UTF-8, so non-ASCII text
  // in a record survives the round trip.
  return QString::fromStdString(dumpJson(record.toJson()));
}

// Used on saving and on reading, so a value edited by hand is normalised as well: " us " becomes
// "US".
QString countryCode(const QString& code) {
  return code.trimmed().toUpper();
}

}  // namespace

// Keeps a reference to `prefs`, which therefore has to outlive this object.
AppPreferencesImpl::AppPreferencesImpl(SharedPreferences& prefs, QString defaultLanguage)
    : prefs_(prefs), defaultLanguage_(std::move(defaultLanguage)) {}

Currency AppPreferencesImpl::getCurrency() const {
  const auto text = prefs_.getString(kCurrency);
  // Two cases end in `usd`: no stored text, and text that `currencyFromJson` does not recognise.
  // The second is silent, unlike a bad record in `readRecord`.
  return (text ? currencyFromJson(text->toStdString()) : std::nullopt).value_or(Currency::usd);
}

void AppPreferencesImpl::saveCurrency(Currency currency) {
  prefs_.setString(kCurrency, QString::fromStdString(toJson(currency)));
}

QString AppPreferencesImpl::getLanguage() const {
  // The default replaces only an unset key; an empty text that was saved is returned as it is.
  return prefs_.getString(kLanguage).value_or(defaultLanguage_);
}

void AppPreferencesImpl::saveLanguage(const QString& language) {
  prefs_.setString(kLanguage, language);
}

DeviceInformation AppPreferencesImpl::getDeviceInfo() const {
  return readRecord<DeviceInformation>(prefs_, kDeviceInfo).value_or(DeviceInformation{});
}

QCoro::Task<> AppPreferencesImpl::saveDeviceInfo(DeviceInformation info) {
  prefs_.setString(kDeviceInfo, recordText(info));
  // Nothing here suspends, and a QCoro task starts running when it is called, so the store call is
  // already done when the caller receives the task. The `co_return` is what makes this function a
  // coroutine.
  co_return;
}

QString AppPreferencesImpl::getPrinterName() const {
  return prefs_.getString(kPrinterName).value_or(QStringLiteral("Printer"));
}

void AppPreferencesImpl::setPrinterName(const QString& name) {
  prefs_.setString(kPrinterName, name);
}

bool AppPreferencesImpl::getPriceIncludedTax() const {
  return prefs_.getBool(kPriceIncludedTax).value_or(false);
}

void AppPreferencesImpl::savePriceIncludedTax(bool included) {
  prefs_.setBool(kPriceIncludedTax, included);
}

void AppPreferencesImpl::removePriceIncludedTax() {
  // Afterwards the getter answers false again, so through this class a removed setting looks the
  // same as a saved false.
  prefs_.remove(kPriceIncludedTax);
}

NotificationConfig AppPreferencesImpl::getNotificationConfig() const {
  return readRecord<NotificationConfig>(prefs_, kNotificationConfig).value_or(NotificationConfig{});
}

QCoro::Task<> AppPreferencesImpl::saveNotificationConfig(NotificationConfig config) {
  prefs_.setString(kNotificationConfig, recordText(config));
  co_return;
}

std::optional<QString> AppPreferencesImpl::getTerminal() const {
  return prefs_.getString(kTerminal);
}

void AppPreferencesImpl::saveTerminal(const QString& terminalId) {
  prefs_.setString(kTerminal, terminalId);
}

void AppPreferencesImpl::removeTerminal() {
  prefs_.remove(kTerminal);
}

std::optional<QString> AppPreferencesImpl::getKitchenPrintFailures() const {
  return prefs_.getString(kKitchenPrintFailures);
}

QCoro::Task<> AppPreferencesImpl::saveKitchenPrintFailures(QString failures) {
  prefs_.setString(kKitchenPrintFailures, failures);
  co_return;
}

void AppPreferencesImpl::removeKitchenPrintFailures() {
  prefs_.remove(kKitchenPrintFailures);
}

QStringList AppPreferencesImpl::getDeductedNotRecorded() const {
  return prefs_.getStringList(kDeductedNotRecorded).value_or(QStringList());
}

void AppPreferencesImpl::saveDeductedNotRecorded(const QStringList& orderIds) {
  // An empty list drops the key instead of storing an empty value. The getter returns an empty
  // list either way, so callers see no difference.
  if (orderIds.isEmpty())
    prefs_.remove(kDeductedNotRecorded);
  else
    prefs_.setStringList(kDeductedNotRecorded, orderIds);
}

std::optional<PrinterProfile> AppPreferencesImpl::getSelectedPrinterProfile() const {
  // No default record is substituted, unlike `getDeviceInfo`: the caller must handle none, which
  // covers unset, blank and unreadable text alike.
  return readRecord<PrinterProfile>(prefs_, kSelectedPrinterProfile);
}

QCoro::Task<> AppPreferencesImpl::saveSelectedPrinterProfile(PrinterProfile profile) {
  prefs_.setString(kSelectedPrinterProfile, recordText(profile));
  co_return;
}

bool AppPreferencesImpl::getPrintProgressPerDevice() const {
  return prefs_.getBool(kPrintProgressPerDevice).value_or(false);
}

void AppPreferencesImpl::savePrintProgressPerDevice(bool perDevice) {
  prefs_.setBool(kPrintProgressPerDevice, perDevice);
}

bool AppPreferencesImpl::getProxyPrintServerEnabled() const {
  // Unset means enabled here, while the print progress and tax flags default to false. Turning it
  // off therefore needs an explicit saved false.
  return prefs_.getBool(kProxyPrintServerEnabled).value_or(true);
}

void AppPreferencesImpl::saveProxyPrintServerEnabled(bool enabled) {
  prefs_.setBool(kProxyPrintServerEnabled, enabled);
}

std::optional<QString> AppPreferencesImpl::getProxyPrintServerAddress() const {
  return prefs_.getString(kProxyPrintServerAddress);
}

void AppPreferencesImpl::saveProxyPrintServerAddress(const std::optional<QString>& address) {
  if (address) {
    prefs_.setString(kProxyPrintServerAddress, *address);
  } else {
    // Removing the key is what lets the getter return none again; storing an empty text would read
    // back as a present address.
    prefs_.remove(kProxyPrintServerAddress);
  }
}

QStringList AppPreferencesImpl::getProxyPrintSharedPrinterIds() const {
  return prefs_.getStringList(kProxyPrintSharedPrinterIds).value_or(QStringList());
}

void AppPreferencesImpl::saveProxyPrintSharedPrinterIds(const QStringList& ids) {
  prefs_.setStringList(kProxyPrintSharedPrinterIds, ids);
}

int AppPreferencesImpl::getHomeGridCount() const {
  // The cast narrows the store's integer to int. The 4 applies only while the key is unset; a
  // saved 6 comes back as 6.
  return static_cast<int>(prefs_.getInt(kHomeGridCount).value_or(4));
}

void AppPreferencesImpl::saveHomeGridCount(int count) {
  prefs_.setInt(kHomeGridCount, count);
}

bool AppPreferencesImpl::isFirstOpenApp() const {
  return prefs_.getBool(kFirstOpen).value_or(true);
}

void AppPreferencesImpl::saveFirstOpenApp() {
  // A one-way switch: the key is absent and reads as true until this stores false, and no method
  // here sets it back except through the shared store.
  prefs_.setBool(kFirstOpen, false);
}

std::optional<UserCache> AppPreferencesImpl::getUserCache() const {
  return readRecord<UserCache>(prefs_, kUserCache);
}

QCoro::Task<> AppPreferencesImpl::saveUserCache(UserCache cache) {
  prefs_.setString(kUserCache, recordText(cache));
  co_return;
}

AppOrientation AppPreferencesImpl::getAppOrientation() const {
  // An unset preference arrives as empty text, so the orientation used in that case is decided by
  // `appOrientationFromName`.
  return appOrientationFromName(
      prefs_.getString(kAppOrientation).value_or(QString()).toStdString());
}

void AppPreferencesImpl::saveAppOrientation(AppOrientation orientation) {
  const std::string_view text = valueName(orientation);
  // A string_view need not end in a null character, so its length is passed explicitly.
  prefs_.setString(kAppOrientation, QString::fromLatin1(text.data(), qsizetype(text.size())));
}

std::optional<QString> AppPreferencesImpl::getDefaultPhoneCountryIsoCode() const {
  const auto code = prefs_.getString(kDefaultPhoneCountryIsoCode);
  // Unset stays none and is not turned into an empty code, so callers can tell that no country was
  // chosen.
  if (!code) return std::nullopt;
  return countryCode(*code);
}

// The exception is thrown inside a coroutine, so it is kept in the task and reaches the caller on
// `co_await`; a caller that drops the task does not see it.
QCoro::Task<> AppPreferencesImpl::saveDefaultPhoneCountryIsoCode(QString code) {
  // The settings page puts the previous country back when the write did not reach the file.
  if (!prefs_.setString(kDefaultPhoneCountryIsoCode, countryCode(code)))
    throw std::runtime_error("the default phone country could not be written");
  co_return;
}

std::optional<QString> AppPreferencesImpl::getCachedReceiptPackage() const {
  return prefs_.getString(kCachedReceiptPackage);
}

QCoro::Task<> AppPreferencesImpl::saveCachedReceiptPackage(QString package) {
  // The text is stored as given, without a check that it is JSON; only a failed write is reported,
  // again through the awaited task.
  if (!prefs_.setString(kCachedReceiptPackage, package))
    throw std::runtime_error("the receipt template package could not be written");
  co_return;
}

}  // namespace zelmora
