/*
 * Declares the typed settings interface and the implementation that keeps them in a
 * SharedPreferences store. Callers work through AppPreferences and do not see keys or JSON text;
 * AppPreferencesImpl turns each call into a read or write on the one store it refers to. Optional
 * results mean that no usable value is stored, while plain results already have a default applied.
 * Several settings also have a remove call or an empty form that takes them back to the unset
 * state.
 */
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/data/models/cart_type.h"
#include "app/data/models/currency.h"
#include "app/data/models/device_information.h"
#include "app/data/models/notification_config.h"
#include "app/data/models/printer_profile.h"
#include "app/data/models/user_cache.h"

namespace zelmora {

// A forward declaration is enough because only a reference is held, which keeps the store's header
// away from users of this one.
class SharedPreferences;

// Typed per-device preferences: each key with its type and default fixed here. Getters answer from
// memory. Setters returning a task complete once the file has been rewritten; the others write
// and return.
class AppPreferences {
 public:
  // Virtual so that an implementation can be deleted through a pointer to this interface.
  virtual ~AppPreferences() = default;

  // Falls back to US dollars when nothing recognisable is stored.
  virtual Currency getCurrency() const = 0;
  virtual void saveCurrency(Currency currency) = 0;
  virtual QString getLanguage() const = 0;
  virtual void saveLanguage(const QString& language) = 0;
  // Yields a default-constructed record when none is stored or the stored one cannot be read, so
  // callers cannot tell those cases from a saved default.
  virtual DeviceInformation getDeviceInfo() const = 0;
  virtual QCoro::Task<> saveDeviceInfo(DeviceInformation info) = 0;
  // Answers "Printer" until a name has been set.
  virtual QString getPrinterName() const = 0;
  virtual void setPrinterName(const QString& name) = 0;
  // False while unset.
  virtual bool getPriceIncludedTax() const = 0;
  virtual void savePriceIncludedTax(bool included) = 0;
  virtual void removePriceIncludedTax() = 0;
  virtual NotificationConfig getNotificationConfig() const = 0;
  virtual QCoro::Task<> saveNotificationConfig(NotificationConfig config) = 0;
  // None until a terminal has been saved, and again after `removeTerminal`.
  virtual std::optional<QString> getTerminal() const = 0;
  virtual void saveTerminal(const QString& terminalId) = 0;
  virtual void removeTerminal() = 0;
  // Opaque text at this level: it is returned just as it was saved, so its format is a matter
  // between the code that writes it and the code that reads it.
  virtual std::optional<QString> getKitchenPrintFailures() const = 0;
  virtual QCoro::Task<> saveKitchenPrintFailures(QString failures) = 0;
  virtual void removeKitchenPrintFailures() = 0;
  // Orders whose net-café deduct went through but whose payment was not recorded yet.
  virtual QStringList getDeductedNotRecorded() const = 0;
  // Replaces the whole list and does not append. To add one order, read the list, extend it and
  // save it back; saving an empty list clears the entry.
  virtual void saveDeductedNotRecorded(const QStringList& orderIds) = 0;
  // None also covers a stored profile that no longer parses, so a caller should be ready to have
  // one chosen again.
  virtual std::optional<PrinterProfile> getSelectedPrinterProfile() const = 0;
  virtual QCoro::Task<> saveSelectedPrinterProfile(PrinterProfile profile) = 0;
  virtual bool getPrintProgressPerDevice() const = 0;
  virtual void savePrintProgressPerDevice(bool perDevice) = 0;
  // True while unset, so a fresh installation starts with it enabled.
  virtual bool getProxyPrintServerEnabled() const = 0;
  virtual void saveProxyPrintServerEnabled(bool enabled) = 0;
  // The LAN address the print relay binds; none: the only private one the station has.
  virtual std::optional<QString> getProxyPrintServerAddress() const = 0;
  // Passing none forgets the stored address.
  virtual void saveProxyPrintServerAddress(const std::optional<QString>& address) = 0;
  // The station ids the relay shares; none by default.
  virtual QStringList getProxyPrintSharedPrinterIds() const = 0;
  virtual void saveProxyPrintSharedPrinterIds(const QStringList& ids) = 0;
  // 4 while unset.
  virtual int getHomeGridCount() const = 0;
  virtual void saveHomeGridCount(int count) = 0;
  // True until `saveFirstOpenApp` has been called once on this store.
  virtual bool isFirstOpenApp() const = 0;
  virtual void saveFirstOpenApp() = 0;
  virtual std::optional<UserCache> getUserCache() const = 0;
  virtual QCoro::Task<> saveUserCache(UserCache cache) = 0;
  virtual AppOrientation getAppOrientation() const = 0;
  virtual void saveAppOrientation(AppOrientation orientation) = 0;
  // Trimmed and in upper case whichever way it was stored, so it can be compared directly with
  // codes such as "US".
  virtual std::optional<QString> getDefaultPhoneCountryIsoCode() const = 0;
  // Throws when the preference could not be written.
  virtual QCoro::Task<> saveDefaultPhoneCountryIsoCode(QString code) = 0;
  // The receipt template package as JSON text; none when never stored.
  virtual std::optional<QString> getCachedReceiptPackage() const = 0;
  // Throws when the preference could not be written.
  virtual QCoro::Task<> saveCachedReceiptPackage(QString package) = 0;
};

// Adds no locking of its own and keeps no copies of settings, so two instances over the same store
// work on the same values.
class AppPreferencesImpl : public AppPreferences {
 public:
  // `defaultLanguage` is the environment's built-in language, read while "language" is unset.
  AppPreferencesImpl(SharedPreferences& prefs, QString defaultLanguage);

  Currency getCurrency() const override;
  void saveCurrency(Currency currency) override;
  QString getLanguage() const override;
  void saveLanguage(const QString& language) override;
  DeviceInformation getDeviceInfo() const override;
  QCoro::Task<> saveDeviceInfo(DeviceInformation info) override;
  QString getPrinterName() const override;
  void setPrinterName(const QString& name) override;
  bool getPriceIncludedTax() const override;
  void savePriceIncludedTax(bool included) override;
  void removePriceIncludedTax() override;
  NotificationConfig getNotificationConfig() const override;
  QCoro::Task<> saveNotificationConfig(NotificationConfig config) override;
  std::optional<QString> getTerminal() const override;
  void saveTerminal(const QString& terminalId) override;
  void removeTerminal() override;
  std::optional<QString> getKitchenPrintFailures() const override;
  QCoro::Task<> saveKitchenPrintFailures(QString failures) override;
  void removeKitchenPrintFailures() override;
  QStringList getDeductedNotRecorded() const override;
  void saveDeductedNotRecorded(const QStringList& orderIds) override;
  std::optional<PrinterProfile> getSelectedPrinterProfile() const override;
  QCoro::Task<> saveSelectedPrinterProfile(PrinterProfile profile) override;
  bool getPrintProgressPerDevice() const override;
  void savePrintProgressPerDevice(bool perDevice) override;
  bool getProxyPrintServerEnabled() const override;
  void saveProxyPrintServerEnabled(bool enabled) override;
  std::optional<QString> getProxyPrintServerAddress() const override;
  void saveProxyPrintServerAddress(const std::optional<QString>& address) override;
  QStringList getProxyPrintSharedPrinterIds() const override;
  void saveProxyPrintSharedPrinterIds(const QStringList& ids) override;
  int getHomeGridCount() const override;
  void saveHomeGridCount(int count) override;
  bool isFirstOpenApp() const override;
  void saveFirstOpenApp() override;
  std::optional<UserCache> getUserCache() const override;
  QCoro::Task<> saveUserCache(UserCache cache) override;
  AppOrientation getAppOrientation() const override;
  void saveAppOrientation(AppOrientation orientation) override;
  std::optional<QString> getDefaultPhoneCountryIsoCode() const override;
  QCoro::Task<> saveDefaultPhoneCountryIsoCode(QString code) override;
  std::optional<QString> getCachedReceiptPackage() const override;
  QCoro::Task<> saveCachedReceiptPackage(QString package) override;

 private:
  // Not owned: the store must live longer than this object.
  SharedPreferences& prefs_;
  // Fixed at construction; `saveLanguage` writes to the store and leaves this fallback alone.
  QString defaultLanguage_;
};

}  // namespace zelmora
