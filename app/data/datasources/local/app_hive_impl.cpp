/*
 * Keeps the local cache in one box per kind of record, all opened from a single BoxStore. init
 * must run first: it creates the store, deletes boxes of older schema versions and opens the
 * current ones, and a box that fails to open stays null. Catalogue and table boxes hold a whole
 * list under one key, the printer box holds one record per key, and the current shop is an id in
 * shopMeta_ pointing into shop_. Reads go mostly through readList and writes mostly through
 * guardWrite, which turns exceptions into a log entry and false.
 */
#include "app/data/datasources/local/app_hive_impl.h"

#include <QtCore/QStandardPaths>

#include "app/common/utils/logger.h"
#include "app/data/datasources/local/box.h"
#include "app/data/datasources/local/box_frame.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
const QString kTag = QStringLiteral("[BoxStore] ");

QString errorText(const std::exception& e) {
  // BoxError carries its message as a QString, so it is taken directly; other exceptions offer
  // only the narrow what() text.
  if (auto box = dynamic_cast<const BoxError*>(&e)) return box->message();
  return QString::fromLocal8Bit(e.what());
}
}  // namespace

AppHiveImpl::AppHiveImpl(AppHiveOptions options) : options_(std::move(options)) {}

AppHiveImpl::~AppHiveImpl() {
  // Boxes close before their store goes.
  schema_.reset();
  product_.reset(), category_.reset(), menu_.reset(), tableGroup_.reset(), table_.reset();
  shop_.reset(), shopMeta_.reset(), printer_.reset();
}

void AppHiveImpl::logError(const QString& message) {
  logger().e(kTag + message);
  if (options_.tracking) options_.tracking(message);
}

QCoro::Task<> AppHiveImpl::init() {
  // All the work happens synchronously in the call itself; the task only fits the interface.
  initNow();
  co_return;
}

void AppHiveImpl::initNow() {
  try {
    QString dir = options_.directory;
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) throw BoxError(u"There is no application support directory"_s);
    auto store = std::make_unique<BoxStore>(dir);
    if (options_.registerAdapters) options_.registerAdapters(store->adapters());
    // Assigned only after the adapters are registered, so no box is opened without them. If
    // anything above throws, store_ and the boxes stay null, and later reads give empty results.
    store_ = std::move(store);
  } catch (const std::exception& e) {
    logError(u"Init error: "_s + errorText(e));
    return;
  }

  // Must run before the boxes below are opened, because it also opens schema_ and clears out the
  // files of older versions.
  purgeStaleBoxes();

  const HiveBoxSpecs& s = options_.specs;
  product_ = openBox(s.product);
  category_ = openBox(s.category);
  menu_ = openBox(s.menu);
  tableGroup_ = openBox(s.tableGroup);
  table_ = openBox(s.table);
  shop_ = openBox(s.shop);
  shopMeta_ = openBox(s.shopMeta);
  printer_ = openBox(s.printer);

  // The order must match that of specs.all(), since the loop below pairs box and name by index; a
  // mismatch would report the wrong name.
  const std::shared_ptr<Box> boxes[] = {product_, category_, menu_,     tableGroup_,
                                        table_,   shop_,     shopMeta_, printer_};
  const std::vector<HiveBoxSpec> specs = s.all();
  QStringList missing;
  for (size_t i = 0; i < specs.size(); ++i)
    if (!boxes[i]) missing << specs[i].name();
  if (!missing.isEmpty()) logError(u"Boxes unavailable: "_s + missing.join(u", "_s));
}

void AppHiveImpl::purgeStaleBoxes() {
  try {
    schema_ = store_->openBox(QString::fromLatin1(kSchemaBoxName));
  } catch (const std::exception& e) {
    logError(u"Open schema meta box error: "_s + errorText(e));
    // Without the schema box the stored versions are unknown, so nothing is purged and the current
    // boxes are still opened.
    return;
  }
  for (const HiveBoxSpec& spec : options_.specs.all()) {
    const BoxValue* v = schema_->get(spec.baseName);
    // A missing or non-integer entry counts as version 1. With no entry and a spec at version 3,
    // the loop deletes ".v1" and ".v2" and then records 3; a spec at version 1 has nothing to do.
    const int64_t stored = v && v->asInteger() ? *v->asInteger() : 1;
    // A stored version above the spec's is also left alone, both the entry and the box. The
    // deviceOnly flag is not consulted here, so raising the version of such a spec drops its old
    // records too.
    if (stored >= spec.version) continue;
    for (int64_t version = stored; version < spec.version; ++version) {
      const QString name = spec.baseName + u".v"_s + QString::number(version);
      logger().i(kTag + u"Purging stale box '"_s + name + u"'"_s);
      deleteBox(name);
    }
    try {
      // Recorded after the deletions; if this write fails, the old number remains and the next
      // start goes through the same versions again.
      schema_->put(spec.baseName, BoxValue::integer(spec.version));
    } catch (const std::exception& e) {
      logError(u"Record schema version error: "_s + errorText(e));
    }
  }
}

std::shared_ptr<Box> AppHiveImpl::openBox(const HiveBoxSpec& spec) {
  const QString name = spec.name();
  if (spec.deviceOnly) {
    // Nothing brings these records back: skip an unreadable one and keep the rest. A box that
    // cannot be opened at all stays on disk for the next start.
    try {
      return store_->openBoxKeepingReadable(name, [&](const UnreadableBoxFrame& frame) {
        const QString record =
            frame.key ? frame.key->toString() : u"at byte "_s + QString::number(frame.offset);
        logError(u"Skipped unreadable record "_s + record + u" of box '"_s + name + u"': "_s +
                 frame.error);
      });
    } catch (const std::exception& e) {
      logError(u"Open box '"_s + name + u"' error: "_s + errorText(e));
      return nullptr;
    }
  }
  try {
    return store_->openBox(name);
  } catch (const std::exception& e) {
    logError(u"Open box '"_s + name + u"' error: "_s + errorText(e));
  }
  // Only boxes that are not deviceOnly get here. Their content can be fetched again, so an
  // unreadable file is deleted and the box reopened empty; if that fails as well, the box is null
  // for this run.
  deleteBox(name);
  try {
    return store_->openBox(name);
  } catch (const std::exception& e) {
    logError(u"Reopen box '"_s + name + u"' error: "_s + errorText(e));
  }
  return nullptr;
}

void AppHiveImpl::deleteBox(const QString& name) {
  // Errors stop here so that openBox still tries to reopen and the purge goes on to the next
  // version.
  try {
    store_->deleteBoxFromDisk(name);
  } catch (const std::exception& e) {
    logError(u"Delete box error: "_s + errorText(e));
  }
}

// The action runs before this returns, which is why callers can capture locals by reference and
// move out of them. Only types derived from std::exception are turned into false.
bool AppHiveImpl::guardWrite(const QString& label, const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    logError(label + u" error: "_s + errorText(e));
    return false;
  }
}

void AppHiveImpl::reportMissingShop(const QString& reason) {
  // One flag covers both reasons and is never reset, so repeated getShop calls log at most one
  // such message per object.
  if (missingShopReported_) return;
  missingShopReported_ = true;
  logError(u"Cannot resolve current shop: "_s + reason);
}

std::optional<QString> AppHiveImpl::idOf(
    const std::function<std::optional<QString>(const BoxValue&)>& f, const BoxValue& v) const {
  // Without a configured id function every record has no id, and lookups by a given id find
  // nothing.
  return f ? f(v) : std::nullopt;
}

std::vector<BoxValue> AppHiveImpl::readList(const std::shared_ptr<Box>& box,
                                            const QString& key) const {
  if (!box) return {};
  const BoxValue* v = box->get(key);
  // Null box, absent key and a value that is not a list all read as an empty list. The caller gets
  // its own copy of the vector and can change it freely.
  if (!v || !v->asList()) return {};
  return *v->asList();
}

// --- shop ---

std::optional<BoxValue> AppHiveImpl::getShop() {
  if (!shop_ || !shopMeta_) {
    reportMissingShop(u"shop boxes are unavailable"_s);
    return std::nullopt;
  }
  const BoxValue* id = shopMeta_->get(kCurrentShopIdKey);
  // No current id is a normal state, for example after removeShop, so it is not reported. An id
  // whose record is missing, below, is an inconsistency and is.
  if (!id || !id->asString() || id->asString()->isEmpty()) return std::nullopt;
  const BoxValue* shop = shop_->get(*id->asString());
  if (!shop) {
    reportMissingShop(u"current shop '"_s + *id->asString() + u"' is missing from the shop box"_s);
    return std::nullopt;
  }
  return *shop;
}

QCoro::Task<> AppHiveImpl::saveShop(BoxValue shop) {
  const QString id = idOf(options_.shopId, shop).value_or(QString());
  // Not wrapped in guardWrite, so a storage error reaches the awaiting caller. The record goes in
  // before the id that points to it; if the first write throws, the previous shop stays current.
  if (shop_) shop_->put(id, shop);
  if (shopMeta_) shopMeta_->put(kCurrentShopIdKey, BoxValue::string(id));
  co_return;
}

QCoro::Task<> AppHiveImpl::removeShop() {
  // Removes only the pointer to the current shop; the record itself stays in shop_.
  if (shopMeta_) guardWrite(u"Remove shop"_s, [&] { shopMeta_->remove(kCurrentShopIdKey); });
  co_return;
}

// --- catalogue ---

// The box keeps the decoded catalogue: its records are shared, never changed, so each read hands
// out its own list of them without decoding the file again; a write replaces the kept list.
QCoro::Task<std::vector<BoxValue>> AppHiveImpl::getProducts(QString shopId) {
  try {
    co_return readList(product_, shopId);
  } catch (const std::exception& e) {
    logError(u"Read products error: "_s + errorText(e));
  }
  co_return std::vector<BoxValue>();
}

QCoro::Task<std::optional<BoxValue>> AppHiveImpl::getProduct(QString id, QString shopId) {
  try {
    for (const BoxValue& p : readList(product_, shopId))
      if (idOf(options_.productId, p) == id) co_return p;
  } catch (const std::exception& e) {
    logError(u"Read product error: "_s + errorText(e));
  }
  co_return std::nullopt;
}

QCoro::Task<> AppHiveImpl::saveProducts(std::vector<BoxValue> products, QString shopId) {
  if (product_)
    guardWrite(u"Save products"_s,
               [&] { product_->put(shopId, BoxValue::list(std::move(products))); });
  co_return;
}

void AppHiveImpl::mergeProducts(const std::vector<BoxValue>& products, const QString& shopId) {
  // Merges into a copy and writes once at the end, so an error on the way leaves the stored list
  // untouched. With A and B stored, merging a new B and a C gives A, new B, C: matches keep their
  // place and others are appended. For a repeated id in the input the last one wins. Callers must
  // have checked that product_ is not null.
  std::vector<BoxValue> list = readList(product_, shopId);
  for (const BoxValue& p : products) {
    const std::optional<QString> id = idOf(options_.productId, p);
    // Two missing ids compare equal, so a product without an id replaces the first stored one
    // without an id.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const BoxValue& e) { return idOf(options_.productId, e) == id; });
    if (it != list.end())
      *it = p;
    else
      list.push_back(p);
  }
  product_->put(shopId, BoxValue::list(std::move(list)));
}

QCoro::Task<> AppHiveImpl::updateProducts(std::vector<BoxValue> products, QString shopId) {
  if (product_) guardWrite(u"Update products"_s, [&] { mergeProducts(products, shopId); });
  co_return;
}

QCoro::Task<> AppHiveImpl::updateProduct(BoxValue product, QString shopId) {
  if (product_) guardWrite(u"Update product"_s, [&] { mergeProducts({product}, shopId); });
  co_return;
}

QCoro::Task<> AppHiveImpl::deleteProductByIds(QStringList ids, QString shopId) {
  if (product_)
    guardWrite(u"Delete products by ids"_s, [&] {
      std::vector<BoxValue> kept;
      for (const BoxValue& p : readList(product_, shopId)) {
        const std::optional<QString> id = idOf(options_.productId, p);
        // A record without an id cannot be named by the caller, so it is kept.
        if (!id || !ids.contains(*id)) kept.push_back(p);
      }
      product_->put(shopId, BoxValue::list(std::move(kept)));
    });
  co_return;
}

QCoro::Task<std::vector<BoxValue>> AppHiveImpl::getCategories(QString shopId) {
  co_return readList(category_, shopId);
}

QCoro::Task<> AppHiveImpl::saveCategories(std::vector<BoxValue> categories, QString shopId) {
  if (category_)
    guardWrite(u"Save categories"_s,
               [&] { category_->put(shopId, BoxValue::list(std::move(categories))); });
  co_return;
}

QCoro::Task<std::vector<BoxValue>> AppHiveImpl::getMenus(QString shopId) {
  co_return readList(menu_, shopId);
}

QCoro::Task<> AppHiveImpl::saveMenus(std::vector<BoxValue> menus, QString shopId) {
  if (menu_)
    guardWrite(u"Save menus"_s, [&] { menu_->put(shopId, BoxValue::list(std::move(menus))); });
  co_return;
}

// --- tables ---

QCoro::Task<std::vector<BoxValue>> AppHiveImpl::getTableGroups(QString shopId) {
  co_return readList(tableGroup_, shopId);
}

QCoro::Task<> AppHiveImpl::saveTableGroups(std::vector<BoxValue> groups, QString shopId) {
  if (tableGroup_)
    guardWrite(u"Save table groups"_s,
               [&] { tableGroup_->put(shopId, BoxValue::list(std::move(groups))); });
  co_return;
}

QCoro::Task<std::vector<BoxValue>> AppHiveImpl::getTables(QString tableGroupId, QString shopId) {
  // Shop and group together form the key, such as "s1:g2", so saving one group leaves the tables
  // of the others alone. saveTables must build it the same way.
  co_return readList(table_, shopId + u':' + tableGroupId);
}

QCoro::Task<> AppHiveImpl::saveTables(std::vector<BoxValue> tables, QString tableGroupId,
                                      QString shopId) {
  if (table_)
    guardWrite(u"Save tables"_s, [&] {
      table_->put(shopId + u':' + tableGroupId, BoxValue::list(std::move(tables)));
    });
  co_return;
}

// --- printer stations ---

std::optional<BoxKey> AppHiveImpl::printerKey(const std::optional<QString>& id) const {
  // Printers are found by scanning, because the box key is not the printer id. The first match is
  // returned, and a missing id matches a record without one. printer_ must not be null here.
  for (const BoxKey& key : printer_->keys())
    if (idOf(options_.printerId, *printer_->get(key)) == id) return key;
  return std::nullopt;
}

QCoro::Task<std::vector<BoxValue>> AppHiveImpl::getPrinters() {
  co_return printer_ ? printer_->values() : std::vector<BoxValue>();
}

QCoro::Task<bool> AppHiveImpl::savePrinters(std::vector<BoxValue> devices) {
  if (!printer_) co_return false;
  // The new list goes in before the old one goes, so a failed write leaves the old list.
  const std::vector<BoxKey> old = printer_->keys();
  // Keeps the new keys so that the addition can be undone. If the old records sit at 0 and 1 and
  // the new ones get 2 and 3, success leaves 2 and 3, while a failed removal of the old ones takes
  // 2 and 3 out again.
  std::vector<uint32_t> added;
  if (!guardWrite(u"Save printers"_s, [&] { added = printer_->addAll(devices); })) co_return false;
  if (guardWrite(u"Save printers"_s, [&] { printer_->removeAll(old); })) co_return true;
  // Without this step old and new printers would both be listed. A failure here is logged too, and
  // the answer is false either way.
  guardWrite(u"Save printers"_s,
             [&] { printer_->removeAll(std::vector<BoxKey>(added.begin(), added.end())); });
  co_return false;
}

QCoro::Task<bool> AppHiveImpl::updatePrinter(BoxValue device) {
  if (!printer_) co_return false;
  const std::optional<QString> id = idOf(options_.printerId, device);
  const bool ok = guardWrite(u"Update printer"_s, [&] {
    if (const auto key = printerKey(id))
      printer_->put(*key, device);
    else
      printer_->add(device);
  });
  // Looks the record up again, so true means that it can be found in the box and not merely that
  // the write did not throw.
  co_return ok&& printerKey(id).has_value();
}

QCoro::Task<bool> AppHiveImpl::deletePrinter(QString id) {
  if (!printer_) co_return false;
  const bool ok = guardWrite(u"Delete printer"_s, [&] {
    if (const auto key = printerKey(id)) printer_->remove(*key);
  });
  // True means the printer is absent afterwards, so deleting an unknown id also succeeds. If two
  // records shared the id, one call removes only the first and the answer is false.
  co_return ok && !printerKey(id);
}

}  // namespace zelmora
