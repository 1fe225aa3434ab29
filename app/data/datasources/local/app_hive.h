#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <vector>

#include "app/data/datasources/local/box_value.h"

namespace zelmora {

// A versioned box: its name is the base name, ".v" and the schema version.
struct HiveBoxSpec {
  QString baseName;
  int version = 1;
  // The records exist only on this device (nothing fetches them again): a repair keeps every
  // readable one instead of starting the box empty.
  bool deviceOnly = false;
  QString name() const { return baseName + QStringLiteral(".v") + QString::number(version); }
  bool operator==(const HiveBoxSpec&) const = default;
};

// The local cache of catalogue, tables, shops and printer stations. Records travel as box values
// holding the records their adapters store (`BoxValue::of(product)`). Reads and writes of a box
// that is not open give empty results and do nothing; storage errors of writes are logged and
// turned into false or nothing, except for `saveShop`.
class AppHive {
 public:
  virtual ~AppHive() = default;

  virtual QCoro::Task<> init() = 0;

  virtual std::optional<BoxValue> getShop() = 0;
  virtual QCoro::Task<> saveShop(BoxValue shop) = 0;
  virtual QCoro::Task<> removeShop() = 0;

  virtual QCoro::Task<std::vector<BoxValue>> getProducts(QString shopId) = 0;
  virtual QCoro::Task<std::optional<BoxValue>> getProduct(QString id, QString shopId) = 0;
  virtual QCoro::Task<> saveProducts(std::vector<BoxValue> products, QString shopId) = 0;
  virtual QCoro::Task<> updateProducts(std::vector<BoxValue> products, QString shopId) = 0;
  virtual QCoro::Task<> updateProduct(BoxValue product, QString shopId) = 0;
  virtual QCoro::Task<> deleteProductByIds(QStringList ids, QString shopId) = 0;

  virtual QCoro::Task<std::vector<BoxValue>> getCategories(QString shopId) = 0;
  virtual QCoro::Task<> saveCategories(std::vector<BoxValue> categories, QString shopId) = 0;
  virtual QCoro::Task<std::vector<BoxValue>> getMenus(QString shopId) = 0;
  virtual QCoro::Task<> saveMenus(std::vector<BoxValue> menus, QString shopId) = 0;
  virtual QCoro::Task<std::vector<BoxValue>> getTableGroups(QString shopId) = 0;
  virtual QCoro::Task<> saveTableGroups(std::vector<BoxValue> groups, QString shopId) = 0;
  virtual QCoro::Task<std::vector<BoxValue>> getTables(QString tableGroupId, QString shopId) = 0;
  virtual QCoro::Task<> saveTables(std::vector<BoxValue> tables, QString tableGroupId,
                                   QString shopId) = 0;

  virtual QCoro::Task<std::vector<BoxValue>> getPrinters() = 0;
  virtual QCoro::Task<bool> savePrinters(std::vector<BoxValue> devices) = 0;
  virtual QCoro::Task<bool> updatePrinter(BoxValue device) = 0;
  virtual QCoro::Task<bool> deletePrinter(QString id) = 0;
};

}  // namespace zelmora
