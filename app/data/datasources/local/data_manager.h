#pragma once

// The one entry to what the device keeps: typed preferences, the session tokens and the cached
// records of the box store. The preferences are handed out as they are; every other operation
// forwards to exactly one store, except the price-includes-tax flag, which asks the current shop
// first.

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
  // Read and written on the store itself; it states which setters wait for the file.
  virtual AppPreferences& preferences() = 0;
  virtual const AppPreferences& preferences() const = 0;
  // The current shop's flag when a shop is stored, else the preference. Read it here, not from
  // preferences(), which knows no shop.
  virtual bool getPriceIncludedTax() = 0;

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

  AppPreferences& preferences() override { return *preferences_; }
  const AppPreferences& preferences() const override { return *preferences_; }
  bool getPriceIncludedTax() override;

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
