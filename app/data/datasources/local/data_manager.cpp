/*
 * Converts between typed records and tagged box values, and forwards operations to the
 * preferences, token and box stores. Saves wrap records before the store call; reads unwrap what
 * comes back and drop values of another type. `create` builds the stores over one shared
 * preferences object but does not call `init`, which is a separate step for the box store. The
 * token view at the end keeps both tokens in memory for synchronous reads, with a write counter
 * per token so that a slow load cannot replace a newer value.
 */
#include "app/data/datasources/local/data_manager.h"

#include <algorithm>

#include "app/common/json/json_list_parts.h"
#include "app/data/datasources/local/record_adapters.h"

namespace zelmora {

namespace {

// Moves each record into a box value of its own, keeping the order; an empty input gives an empty
// list.
template <class T>
std::vector<BoxValue> toValues(std::vector<T> records) {
  std::vector<BoxValue> out;
  out.reserve(records.size());
  for (T& record : records) out.push_back(BoxValue::of(std::move(record)));
  return out;
}

// Entries of another type (which the adapters never produce for these boxes) are skipped.
// Records the box handed over (nobody else holds them) move; records it still shares are copied.
template <class T>
std::vector<T> fromValues(std::vector<BoxValue> values) {
  // A catalogue's tens of thousands of shared records are copied in parts on several threads:
  // the copy is the caller's own list, and on one thread it took longer than the decode.
  const bool allOfType = std::all_of(values.begin(), values.end(),
                                     [](const BoxValue& value) { return value.as<T>(); });
  // This path dereferences `take` without a check, so a single value of another type must send the
  // whole list to the loop below. Lists too short to be split also go there.
  if (allOfType && json_parts::partCount(values.size()) > 1) {
    std::vector<T> out(values.size());
    json_parts::runRanges(values.size(), [&](std::size_t begin, std::size_t end) {
      // Element i goes to slot i of a list already at full size, so the order is kept whichever
      // part finishes first.
      for (std::size_t i = begin; i < end; ++i) out[i] = *values[i].take<T>();
    });
    return out;
  }
  std::vector<T> out;
  out.reserve(values.size());
  for (BoxValue& value : values)
    if (std::optional<T> record = value.take<T>()) out.push_back(std::move(*record));
  return out;
}

// Copies the record out, since the value comes in as const and may still be shared. No entry and
// an entry of another type both give none, so a caller cannot tell them apart.
template <class T>
std::optional<T> fromValue(const std::optional<BoxValue>& value) {
  if (!value) return std::nullopt;
  const T* record = value->as<T>();
  if (!record) return std::nullopt;
  return *record;
}

}  // namespace

DataManagerImpl::DataManagerImpl(std::unique_ptr<AppPreferences> preferences,
                                 std::unique_ptr<AppSecure> secure, std::unique_ptr<AppHive> hive,
                                 std::shared_ptr<SharedPreferences> store)
    : store_(std::move(store)),
      preferences_(std::move(preferences)),
      secure_(std::move(secure)),
      hive_(std::move(hive)) {}

DataManagerImpl::~DataManagerImpl() = default;

// The box store handles untyped values, so these callbacks give it the ids of the records. Each
// returns none for a value of another type.
AppHiveOptions DataManagerImpl::hiveOptions(QString boxDirectory) {
  AppHiveOptions options;
  options.directory = std::move(boxDirectory);
  options.registerAdapters = registerRecordAdapters;
  options.productId = [](const BoxValue& v) -> std::optional<QString> {
    const Product* p = v.as<Product>();
    // `Product::id` is itself optional, so a product without an id also gives none.
    return p ? p->id : std::nullopt;
  };
  options.printerId = [](const BoxValue& v) -> std::optional<QString> {
    const POSPrinterDevice* d = v.as<POSPrinterDevice>();
    return d ? std::optional<QString>(d->id) : std::nullopt;
  };
  options.shopId = [](const BoxValue& v) -> std::optional<QString> {
    const Shop* s = v.as<Shop>();
    return s ? s->shopId : std::nullopt;
  };
  return options;
}

QCoro::Task<std::unique_ptr<DataManagerImpl>> DataManagerImpl::create(PreferencesFiles files,
                                                                      QString boxDirectory,
                                                                      QString defaultLanguage,
                                                                      bool useSystemKeyring) {
  std::shared_ptr<SharedPreferences> prefs = co_await safeSharedPreferences(files);
  auto preferences = std::make_unique<AppPreferencesImpl>(*prefs, std::move(defaultLanguage));
  std::unique_ptr<AppSecure> secure =
      useSystemKeyring ? std::unique_ptr<AppSecure>(WebLocalImpl::create(*prefs, files))
                       : std::make_unique<WebLocalImpl>(*prefs, nullptr, files.tokenFilePath());
  auto hive = std::make_unique<AppHiveImpl>(hiveOptions(std::move(boxDirectory)));
  // Handing over `prefs` moves only the pointer: the object that both stores were built on stays
  // at its address and now lives as long as the manager holds it.
  co_return std::make_unique<DataManagerImpl>(std::move(preferences), std::move(secure),
                                              std::move(hive), std::move(prefs));
}

// ---- preferences ----------------------------------------------------------------------------

bool DataManagerImpl::getPriceIncludedTax() {
  // A stored shop decides even when its flag is false: shop false and preference true gives false.
  // The preference counts only when no shop record can be read.
  if (const std::optional<Shop> shop = getShop()) return shop->isPriceIncludedTax;
  return preferences_->getPriceIncludedTax();
}

// ---- tokens ---------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> DataManagerImpl::readAccessToken() {
  return secure_->readAccessToken();
}
QCoro::Task<> DataManagerImpl::writeAccessToken(QString token) {
  return secure_->writeAccessToken(std::move(token));
}
void DataManagerImpl::deleteAccessToken() {
  secure_->deleteAccessToken();
}
QCoro::Task<std::optional<QString>> DataManagerImpl::readRefreshToken() {
  return secure_->readRefreshToken();
}
QCoro::Task<> DataManagerImpl::writeRefreshToken(QString token) {
  return secure_->writeRefreshToken(std::move(token));
}
void DataManagerImpl::deleteRefreshToken() {
  secure_->deleteRefreshToken();
}
// The box store is not called here, and a `DataManagerTokenStorage` keeps its tokens in memory
// until `forget`.
void DataManagerImpl::clearAll() {
  secure_->clearAll();
}

// ---- box store ------------------------------------------------------------------------------

QCoro::Task<> DataManagerImpl::init() {
  return hive_->init();
}

std::optional<Shop> DataManagerImpl::getShop() {
  return fromValue<Shop>(hive_->getShop());
}

QCoro::Task<> DataManagerImpl::saveShop(Shop shop) {
  return hive_->saveShop(BoxValue::of(std::move(shop)));
}

QCoro::Task<> DataManagerImpl::removeShop() {
  return hive_->removeShop();
}

// Has to be a coroutine, as the values can be unwrapped only once the store's task has finished;
// saves wrap first and return the store's own task.
QCoro::Task<std::vector<Product>> DataManagerImpl::getProducts(QString shopId) {
  co_return fromValues<Product>(co_await hive_->getProducts(std::move(shopId)));
}

QCoro::Task<> DataManagerImpl::saveProducts(std::vector<Product> products, QString shopId) {
  return hive_->saveProducts(toValues(std::move(products)), std::move(shopId));
}

QCoro::Task<> DataManagerImpl::updateProducts(std::vector<Product> products, QString shopId) {
  return hive_->updateProducts(toValues(std::move(products)), std::move(shopId));
}

QCoro::Task<> DataManagerImpl::updateProduct(Product product, QString shopId) {
  return hive_->updateProduct(BoxValue::of(std::move(product)), std::move(shopId));
}

QCoro::Task<> DataManagerImpl::deleteProductByIds(QStringList ids, QString shopId) {
  return hive_->deleteProductByIds(std::move(ids), std::move(shopId));
}

QCoro::Task<std::optional<Product>> DataManagerImpl::getProduct(QString id, QString shopId) {
  co_return fromValue<Product>(co_await hive_->getProduct(std::move(id), std::move(shopId)));
}

QCoro::Task<std::vector<Category>> DataManagerImpl::getCategories(QString shopId) {
  co_return fromValues<Category>(co_await hive_->getCategories(std::move(shopId)));
}

QCoro::Task<> DataManagerImpl::saveCategories(std::vector<Category> categories, QString shopId) {
  return hive_->saveCategories(toValues(std::move(categories)), std::move(shopId));
}

QCoro::Task<std::vector<HomeMenu>> DataManagerImpl::getMenus(QString shopId) {
  co_return fromValues<HomeMenu>(co_await hive_->getMenus(std::move(shopId)));
}

QCoro::Task<> DataManagerImpl::saveMenus(std::vector<HomeMenu> menus, QString shopId) {
  return hive_->saveMenus(toValues(std::move(menus)), std::move(shopId));
}

QCoro::Task<std::vector<TableGroup>> DataManagerImpl::getTableGroups(QString shopId) {
  co_return fromValues<TableGroup>(co_await hive_->getTableGroups(std::move(shopId)));
}

QCoro::Task<> DataManagerImpl::saveTableGroups(std::vector<TableGroup> groups, QString shopId) {
  return hive_->saveTableGroups(toValues(std::move(groups)), std::move(shopId));
}

QCoro::Task<std::vector<TableInfo>> DataManagerImpl::getTables(QString tableGroupId,
                                                               QString shopId) {
  co_return fromValues<TableInfo>(
      co_await hive_->getTables(std::move(tableGroupId), std::move(shopId)));
}

QCoro::Task<> DataManagerImpl::saveTables(std::vector<TableInfo> tables, QString tableGroupId,
                                          QString shopId) {
  return hive_->saveTables(toValues(std::move(tables)), std::move(tableGroupId), std::move(shopId));
}

QCoro::Task<std::vector<POSPrinterDevice>> DataManagerImpl::getPrinters() {
  co_return fromValues<POSPrinterDevice>(co_await hive_->getPrinters());
}

QCoro::Task<bool> DataManagerImpl::savePrinters(std::vector<POSPrinterDevice> devices) {
  return hive_->savePrinters(toValues(std::move(devices)));
}

QCoro::Task<bool> DataManagerImpl::updatePrinter(POSPrinterDevice device) {
  return hive_->updatePrinter(BoxValue::of(std::move(device)));
}

QCoro::Task<bool> DataManagerImpl::deletePrinter(QString id) {
  return hive_->deletePrinter(std::move(id));
}

// ---- token view of the pipeline -------------------------------------------------------------

QCoro::Task<> DataManagerTokenStorage::load() {
  // Local copies of both pointers live in the coroutine frame. After the first wait this object
  // may be gone, so nothing below may touch a member.
  const std::shared_ptr<DataManager> data = data_;
  const std::shared_ptr<State> state = state_;
  // The write counts are noted before the first wait. Say `accessWrites` is 3 here and a write
  // during the reads makes it 4: the access token just read is dropped, while the refresh token is
  // still filled in if its own count is unchanged.
  const int accessMark = state->accessWrites;
  const int refreshMark = state->refreshWrites;
  std::optional<QString> access = co_await data->readAccessToken();
  std::optional<QString> refresh = co_await data->readRefreshToken();
  // The counts are compared only after both reads, so a write during the refresh read also
  // protects the access token. If either read throws, neither token is changed by this load and
  // `loaded` is not set.
  if (state->accessWrites == accessMark) state->access = std::move(access);
  if (state->refreshWrites == refreshMark) state->refresh = std::move(refresh);
  state->loaded = true;
}

QCoro::Task<> DataManagerTokenStorage::writeAccessToken(const QString& token) {
  // Count and memory change before the first wait, so `readAccessToken` returns the new token at
  // once and a load under way finds its own result outdated.
  ++state_->accessWrites;
  state_->access = token;
  // Keeps the manager alive while the write waits, even if this object goes first. `token` is a
  // reference, so it must not be read after the wait.
  const std::shared_ptr<DataManager> data = data_;
  co_await data->writeAccessToken(token);
}

QCoro::Task<> DataManagerTokenStorage::writeRefreshToken(const QString& token) {
  ++state_->refreshWrites;
  state_->refresh = token;
  const std::shared_ptr<DataManager> data = data_;
  co_await data->writeRefreshToken(token);
}

void DataManagerTokenStorage::forget() {
  // Counts as a write to both tokens: without the new counts, a load still running would bring the
  // forgotten tokens back into memory.
  ++state_->accessWrites;
  ++state_->refreshWrites;
  state_->access.reset();
  state_->refresh.reset();
}

QString DataManagerTokenStorage::deviceId() {
  return data_->preferences().getDeviceInfo().uuid;
}

}  // namespace zelmora
