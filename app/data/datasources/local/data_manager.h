#pragma once

// The one entry to what the device keeps: typed preferences, the session tokens and the cached
// records of the box store. Every operation forwards to exactly one store, except the
// price-includes-tax flag, which asks the current shop first.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/network_session.h"
#include "app/data/datasources/local/app_hive_impl.h"
#include "app/data/datasources/local/app_preferences.h"
#include "app/data/datasources/local/app_secure.h"
#include "app/data/datasources/local/safe_shared_preferences.h"
#include "app/data/models/category.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/models/product.h"
#include "app/data/models/shop.h"
#include "app/data/models/table_info.h"

namespace zelmora {

class DataManager {
 public:
  virtual ~DataManager() = default;

  // ---- preferences
  virtual Currency getCurrency() const = 0;
  virtual void saveCurrency(Currency currency) = 0;
  virtual QString getLanguage() const = 0;
  virtual void saveLanguage(const QString& language) = 0;
  virtual DeviceInformation getDeviceInfo() const = 0;
  virtual QCoro::Task<> saveDeviceInfo(DeviceInformation info) = 0;
  virtual QString getPrinterName() const = 0;
  virtual void setPrinterName(const QString& name) = 0;
  // The current shop's flag when a shop is stored, else the preference.
  virtual bool getPriceIncludedTax() = 0;
  virtual void savePriceIncludedTax(bool included) = 0;
  virtual void removePriceIncludedTax() = 0;
  virtual NotificationConfig getNotificationConfig() const = 0;
  virtual QCoro::Task<> saveNotificationConfig(NotificationConfig config) = 0;
  virtual std::optional<QString> getTerminal() const = 0;
  virtual void saveTerminal(const QString& terminalId) = 0;
  virtual void removeTerminal() = 0;
  virtual std::optional<QString> getKitchenPrintFailures() const = 0;
  virtual QCoro::Task<> saveKitchenPrintFailures(QString failures) = 0;
  virtual void removeKitchenPrintFailures() = 0;
  // Orders whose net-café deduct went through but whose payment was not recorded yet
  // (preference "deductedNotRecorded").
  virtual QStringList getDeductedNotRecorded() const = 0;
  virtual void saveDeductedNotRecorded(const QStringList& orderIds) = 0;
  virtual std::optional<PrinterProfile> getSelectedPrinterProfile() const = 0;
  virtual QCoro::Task<> saveSelectedPrinterProfile(PrinterProfile profile) = 0;
  virtual bool getPrintProgressPerDevice() const = 0;
  virtual void savePrintProgressPerDevice(bool perDevice) = 0;
  virtual bool getProxyPrintServerEnabled() const = 0;
  virtual void saveProxyPrintServerEnabled(bool enabled) = 0;
  // The LAN address the print relay binds; none: the only private one the station has.
  virtual std::optional<QString> getProxyPrintServerAddress() const = 0;
  virtual void saveProxyPrintServerAddress(const std::optional<QString>& address) = 0;
  // The station ids the relay shares; none by default.
  virtual QStringList getProxyPrintSharedPrinterIds() const = 0;
  virtual void saveProxyPrintSharedPrinterIds(const QStringList& ids) = 0;
  virtual int getHomeGridCount() const = 0;
  virtual void saveHomeGridCount(int count) = 0;
  virtual bool isFirstOpenApp() const = 0;
  virtual void saveFirstOpenApp() = 0;
  virtual std::optional<UserCache> getUserCache() const = 0;
  virtual QCoro::Task<> saveUserCache(UserCache cache) = 0;
  virtual AppOrientation getAppOrientation() const = 0;
  virtual void saveAppOrientation(AppOrientation orientation) = 0;
  virtual std::optional<QString> getDefaultPhoneCountryIsoCode() const = 0;
  virtual QCoro::Task<> saveDefaultPhoneCountryIsoCode(QString code) = 0;
  virtual std::optional<QString> getCachedReceiptPackage() const = 0;
  virtual QCoro::Task<> saveCachedReceiptPackage(QString package) = 0;

  // ---- tokens
  virtual QCoro::Task<std::optional<QString>> readAccessToken() = 0;
  virtual QCoro::Task<> writeAccessToken(QString token) = 0;
  virtual void deleteAccessToken() = 0;
  virtual QCoro::Task<std::optional<QString>> readRefreshToken() = 0;
  virtual QCoro::Task<> writeRefreshToken(QString token) = 0;
  virtual void deleteRefreshToken() = 0;
  // Removes every preference, tokens included.
  virtual void clearAll() = 0;

  // ---- box store
  virtual QCoro::Task<> init() = 0;
  virtual std::optional<Shop> getShop() = 0;
  virtual QCoro::Task<> saveShop(Shop shop) = 0;
  virtual QCoro::Task<> removeShop() = 0;
  virtual QCoro::Task<std::vector<Product>> getProducts(QString shopId) = 0;
  virtual QCoro::Task<> saveProducts(std::vector<Product> products, QString shopId) = 0;
  virtual QCoro::Task<> updateProducts(std::vector<Product> products, QString shopId) = 0;
  virtual QCoro::Task<> updateProduct(Product product, QString shopId) = 0;
  virtual QCoro::Task<> deleteProductByIds(QStringList ids, QString shopId) = 0;
  virtual QCoro::Task<std::optional<Product>> getProduct(QString id, QString shopId) = 0;
  virtual QCoro::Task<std::vector<Category>> getCategories(QString shopId) = 0;
  virtual QCoro::Task<> saveCategories(std::vector<Category> categories, QString shopId) = 0;
  virtual QCoro::Task<std::vector<HomeMenu>> getMenus(QString shopId) = 0;
  virtual QCoro::Task<> saveMenus(std::vector<HomeMenu> menus, QString shopId) = 0;
  virtual QCoro::Task<std::vector<TableGroup>> getTableGroups(QString shopId) = 0;
  virtual QCoro::Task<> saveTableGroups(std::vector<TableGroup> groups, QString shopId) = 0;
  virtual QCoro::Task<std::vector<TableInfo>> getTables(QString tableGroupId, QString shopId) = 0;
  virtual QCoro::Task<> saveTables(std::vector<TableInfo> tables, QString tableGroupId,
                                   QString shopId) = 0;
  virtual QCoro::Task<std::vector<POSPrinterDevice>> getPrinters() = 0;
  // Replaces the whole list; false when it was not stored, and then the old list stays.
  virtual QCoro::Task<bool> savePrinters(std::vector<POSPrinterDevice> devices) = 0;
  virtual QCoro::Task<bool> updatePrinter(POSPrinterDevice device) = 0;
  virtual QCoro::Task<bool> deletePrinter(QString id) = 0;
};

class DataManagerImpl : public DataManager {
 public:
  // `store`: the preferences store that `preferences` and `secure` read, kept for as long as
  // they live (none: the caller keeps it).
  DataManagerImpl(std::unique_ptr<AppPreferences> preferences, std::unique_ptr<AppSecure> secure,
                  std::unique_ptr<AppHive> hive, std::shared_ptr<SharedPreferences> store = {});
  ~DataManagerImpl() override;

  // Opens the preferences of `files` through the safe opener and builds the three stores over
  // them; the box store keeps its boxes in `boxDirectory` (empty: the application folder) and
  // registers the record adapters before its first box opens. Without the system keyring the
  // tokens live in the owner-only token file of `files`.
  static QCoro::Task<std::unique_ptr<DataManagerImpl>> create(PreferencesFiles files,
                                                              QString boxDirectory,
                                                              QString defaultLanguage,
                                                              bool useSystemKeyring = true);
  // Hive options with the record adapters and the ids of the stored records.
  static AppHiveOptions hiveOptions(QString boxDirectory);

  Currency getCurrency() const override;
  void saveCurrency(Currency currency) override;
  QString getLanguage() const override;
  void saveLanguage(const QString& language) override;
  DeviceInformation getDeviceInfo() const override;
  QCoro::Task<> saveDeviceInfo(DeviceInformation info) override;
  QString getPrinterName() const override;
  void setPrinterName(const QString& name) override;
  bool getPriceIncludedTax() override;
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

  QCoro::Task<std::optional<QString>> readAccessToken() override;
  QCoro::Task<> writeAccessToken(QString token) override;
  void deleteAccessToken() override;
  QCoro::Task<std::optional<QString>> readRefreshToken() override;
  QCoro::Task<> writeRefreshToken(QString token) override;
  void deleteRefreshToken() override;
  void clearAll() override;

  QCoro::Task<> init() override;
  std::optional<Shop> getShop() override;
  QCoro::Task<> saveShop(Shop shop) override;
  QCoro::Task<> removeShop() override;
  QCoro::Task<std::vector<Product>> getProducts(QString shopId) override;
  QCoro::Task<> saveProducts(std::vector<Product> products, QString shopId) override;
  QCoro::Task<> updateProducts(std::vector<Product> products, QString shopId) override;
  QCoro::Task<> updateProduct(Product product, QString shopId) override;
  QCoro::Task<> deleteProductByIds(QStringList ids, QString shopId) override;
  QCoro::Task<std::optional<Product>> getProduct(QString id, QString shopId) override;
  QCoro::Task<std::vector<Category>> getCategories(QString shopId) override;
  QCoro::Task<> saveCategories(std::vector<Category> categories, QString shopId) override;
  QCoro::Task<std::vector<HomeMenu>> getMenus(QString shopId) override;
  QCoro::Task<> saveMenus(std::vector<HomeMenu> menus, QString shopId) override;
  QCoro::Task<std::vector<TableGroup>> getTableGroups(QString shopId) override;
  QCoro::Task<> saveTableGroups(std::vector<TableGroup> groups, QString shopId) override;
  QCoro::Task<std::vector<TableInfo>> getTables(QString tableGroupId, QString shopId) override;
  QCoro::Task<> saveTables(std::vector<TableInfo> tables, QString tableGroupId,
                           QString shopId) override;
  QCoro::Task<std::vector<POSPrinterDevice>> getPrinters() override;
  QCoro::Task<bool> savePrinters(std::vector<POSPrinterDevice> devices) override;
  QCoro::Task<bool> updatePrinter(POSPrinterDevice device) override;
  QCoro::Task<bool> deletePrinter(QString id) override;

 private:
  std::shared_ptr<SharedPreferences> store_;  // first, so it goes after its readers
  std::unique_ptr<AppPreferences> preferences_;
  std::unique_ptr<AppSecure> secure_;
  std::unique_ptr<AppHive> hive_;
};

// The pipeline's synchronous view of the tokens. `load` reads both from the facade once (the
// token store may wait for the keyring); start-up awaits it, with a bound, before the first
// request, so no request leaves without its bearer token. Writes keep memory and the store in
// step. A load that finishes after start-up stopped waiting still fills in each token that
// nothing has written since it began, and never overwrites a newer one.
class DataManagerTokenStorage : public TokenStorage {
 public:
  explicit DataManagerTokenStorage(std::shared_ptr<DataManager> data)
      : data_(std::move(data)), state_(std::make_shared<State>()) {}

  // Safe to abandon: it keeps what it needs alive, not this object.
  QCoro::Task<> load();
  bool loaded() const { return state_->loaded; }

  std::optional<QString> readAccessToken() override { return state_->access; }
  std::optional<QString> readRefreshToken() override { return state_->refresh; }
  QCoro::Task<> writeAccessToken(const QString& token) override;
  QCoro::Task<> writeRefreshToken(const QString& token) override;
  QString deviceId() override;
  // Drops both tokens from memory (the caller deletes them from the store).
  void forget();

 private:
  struct State {
    std::optional<QString> access;
    std::optional<QString> refresh;
    int accessWrites = 0;
    int refreshWrites = 0;
    bool loaded = false;
  };

  std::shared_ptr<DataManager> data_;
  std::shared_ptr<State> state_;
};

}  // namespace zelmora
