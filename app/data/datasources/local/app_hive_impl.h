/*
 * Declares a store of eight boxes behind the AppHive interface, together with the box names and
 * the options it is built from. The caller fills AppHiveOptions with specs and callbacks and hands
 * them to the constructor; `init` then registers the adapters ahead of any box opening, so it
 * comes first. The public operations are coroutines, apart from `getShop`, while the private
 * helpers are plain synchronous calls around the box handles held as members.
 */
#pragma once

#include <functional>
#include <memory>

#include "app/data/datasources/local/app_hive.h"

namespace zelmora {

class AdapterRegistry;
class Box;
class BoxKey;
class BoxStore;

// The eight boxes in their fixed order; opening, purging and reporting follow it.
struct HiveBoxSpecs {
  HiveBoxSpec product{QStringLiteral("pos.product.byshop"), 1};
  HiveBoxSpec category{QStringLiteral("pos.category.byshop"), 1};
  HiveBoxSpec menu{QStringLiteral("pos.menu.byshop"), 1};
  HiveBoxSpec tableGroup{QStringLiteral("pos.table_group.byshop"), 1};
  HiveBoxSpec table{QStringLiteral("pos.table.byshopgroup"), 1};
  HiveBoxSpec shop{QStringLiteral("pos.shop.byid"), 1};
  HiveBoxSpec shopMeta{QStringLiteral("pos.shop.meta"), 1, true};
  HiveBoxSpec printer{QStringLiteral("pos.printer_device"), 1, true};
  // Returns copies, so editing the result leaves the fields as they were. A box added as a field
  // above must be listed here too, or code looping over this list will not reach it.
  std::vector<HiveBoxSpec> all() const {
    return {product, category, menu, tableGroup, table, shop, shopMeta, printer};
  }
};

// Not part of `HiveBoxSpecs::all()`, so a loop over that list does not touch this box; the class
// keeps a separate `schema_` handle.
inline constexpr const char* kSchemaBoxName = "pos.schema.meta";
inline constexpr const char* kCurrentShopIdKey = "currentShopId";

struct AppHiveOptions {
  // The box directory; empty means the application support directory.
  QString directory;
  // Registers the record adapters; runs once in `init`, before any box opens.
  std::function<void(AdapterRegistry&)> registerAdapters;
  // Ids of stored records, as the records define them (`Product.id`, `POSPrinterDevice.id`,
  // `Shop.shopId`); none when the record has none.
  std::function<std::optional<QString>(const BoxValue&)> productId;
  std::function<std::optional<QString>(const BoxValue&)> printerId;
  std::function<std::optional<QString>(const BoxValue&)> shopId;
  // The tracking service; absent when it could not be resolved.
  std::function<void(const QString& report)> tracking;
  HiveBoxSpecs specs;
};

class AppHiveImpl : public AppHive {
 public:
  explicit AppHiveImpl(AppHiveOptions options = {});
  // Must be defined where BoxStore is a complete type, since `store_` is a unique_ptr to a class
  // that is only forward-declared here.
  ~AppHiveImpl() override;

  QCoro::Task<> init() override;

  std::optional<BoxValue> getShop() override;
  // Arguments come by value here and in the other coroutines: the copy lives in the coroutine
  // frame, whereas a reference could dangle once the call is suspended.
  QCoro::Task<> saveShop(BoxValue shop) override;
  QCoro::Task<> removeShop() override;

  QCoro::Task<std::vector<BoxValue>> getProducts(QString shopId) override;
  QCoro::Task<std::optional<BoxValue>> getProduct(QString id, QString shopId) override;
  QCoro::Task<> saveProducts(std::vector<BoxValue> products, QString shopId) override;
  QCoro::Task<> updateProducts(std::vector<BoxValue> products, QString shopId) override;
  QCoro::Task<> updateProduct(BoxValue product, QString shopId) override;
  QCoro::Task<> deleteProductByIds(QStringList ids, QString shopId) override;

  QCoro::Task<std::vector<BoxValue>> getCategories(QString shopId) override;
  QCoro::Task<> saveCategories(std::vector<BoxValue> categories, QString shopId) override;
  QCoro::Task<std::vector<BoxValue>> getMenus(QString shopId) override;
  QCoro::Task<> saveMenus(std::vector<BoxValue> menus, QString shopId) override;
  QCoro::Task<std::vector<BoxValue>> getTableGroups(QString shopId) override;
  QCoro::Task<> saveTableGroups(std::vector<BoxValue> groups, QString shopId) override;
  QCoro::Task<std::vector<BoxValue>> getTables(QString tableGroupId, QString shopId) override;
  QCoro::Task<> saveTables(std::vector<BoxValue> tables, QString tableGroupId,
                           QString shopId) override;

  QCoro::Task<std::vector<BoxValue>> getPrinters() override;
  QCoro::Task<bool> savePrinters(std::vector<BoxValue> devices) override;
  QCoro::Task<bool> updatePrinter(BoxValue device) override;
  QCoro::Task<bool> deletePrinter(QString id) override;

 private:
  void initNow();
  void purgeStaleBoxes();
  std::shared_ptr<Box> openBox(const HiveBoxSpec& spec);
  void deleteBox(const QString& name);
  bool guardWrite(const QString& label, const std::function<void()>& action);
  void logError(const QString& message);
  void reportMissingShop(const QString& reason);
  std::vector<BoxValue> readList(const std::shared_ptr<Box>& box, const QString& key) const;
  // Takes the callback as a parameter because the three id callbacks in AppHiveOptions share this
  // signature, so one helper can serve products, printers and shops.
  std::optional<QString> idOf(const std::function<std::optional<QString>(const BoxValue&)>& f,
                              const BoxValue& v) const;
  void mergeProducts(const std::vector<BoxValue>& products, const QString& shopId);
  // The key of the first printer station whose id is `id`.
  std::optional<BoxKey> printerKey(const std::optional<QString>& id) const;

  AppHiveOptions options_;
  // Declared before the box handles; members are destroyed in reverse order, so this object lets
  // go of its handles before the store goes.
  std::unique_ptr<BoxStore> store_;
  std::shared_ptr<Box> schema_;
  std::shared_ptr<Box> product_, category_, menu_, tableGroup_, table_, shop_, shopMeta_, printer_;
  bool missingShopReported_ = false;
};

}  // namespace zelmora
