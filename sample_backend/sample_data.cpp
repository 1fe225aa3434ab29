/*
 * Loads the sample shop's data folder into memory and stops with a runtime_error naming the file
 * when something is missing or malformed. Much of the JSON is decoded through the client's own
 * codecs just to prove that it decodes, and is then kept in its raw form. The shops come first,
 * from brand.json, because discounts, orders, shifts, gift cards and customers are matched to them
 * by shop id. After loading, the remaining methods change the data in place: they swap in a
 * generated catalogue, set feature flags or replace a shop's terminals.
 */
#include "sample_backend/sample_data.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <stdexcept>

#include "app/data/models/customer.h"
#include "app/data/models/discount.h"
#include "app/data/models/gift_card.h"
#include "app/data/models/order.h"
#include "app/data/models/product.h"
#include "app/data/models/recipe.h"
#include "app/data/repositories/receipt_sync_manager.h"

namespace sample_backend {

namespace {

// The size is checked before reading, so an oversized file never reaches memory; a file of exactly
// 64 MiB still passes.
constexpr qint64 kMaxDataFile = 64 * 1024 * 1024;

QByteArray readFile(const QString& dir, const QString& name) {
  QFile file(QDir(dir).filePath(name));
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + file.fileName().toStdString());
  if (file.size() > kMaxDataFile)
    throw std::runtime_error(file.fileName().toStdString() + " is too large");
  return file.readAll();
}

Json readJson(const QString& dir, const QString& name) {
  const QByteArray text = readFile(dir, name);
  try {
    return zelmora::parseJson(std::string_view(text.constData(), size_t(text.size())));
  } catch (const std::exception& e) {
    // The parser knows only the text, so the file's name is put before its message.
    throw std::runtime_error(name.toStdString() + ": " + e.what());
  }
}

// Decodes through the record's codec, naming the file in a failure.
template <class T>
T decodeIn(const QString& file, const Json& json) {
  try {
    return zelmora::decodeJson<T>(json);
  } catch (const std::exception& e) {
    throw std::runtime_error(file.toStdString() + ": " + e.what());
  }
}

// Returns a reference into `object`, which must outlive it. Only the key's presence is checked: a
// null value passes and is left to the caller's decoding or type check.
const Json& member(const QString& file, const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key))
    throw std::runtime_error(file.toStdString() + ": missing \"" + key + "\"");
  return object[key];
}

// Checks that every entry is an object with a text id, then returns a copy. The first bad entry
// fails the whole load, but the message names the list and not the entry.
Json catalogueArray(const QString& file, const Json& catalogue, const char* key) {
  const Json& value = member(file, catalogue, key);
  if (!value.is_array())
    throw std::runtime_error(file.toStdString() + ": \"" + key + "\" is not a list");
  for (const auto& item : value)
    if (!item.is_object() || !item.contains("id") || !item["id"].is_string())
      throw std::runtime_error(file.toStdString() + ": an entry of \"" + key + "\" has no text id");
  return value;
}

// Option ids are made unique per product by the product's id, while `optionId` is shared by all
// products with that type. For product "x-gen-1" and type "ot-sugar" the first option has id
// "x-gen-1-ot-sugar-0" and optionId "ot-sugar-0".
Json generatedOptionType(const std::string& productId, const std::string& typeId,
                         const std::string& name, const std::vector<std::string>& options) {
  Json list = Json::array();
  for (size_t i = 0; i < options.size(); ++i)
    list.push_back({{"id", productId + "-" + typeId + "-" + std::to_string(i)},
                    {"productOptionTypeId", productId + "-" + typeId},
                    {"optionId", typeId + "-" + std::to_string(i)},
                    {"name", options[i]}});
  return {{"id", productId + "-" + typeId},
          {"productId", productId},
          {"optionTypeId", typeId},
          {"name", name},
          {"isMultiChoice", false},
          {"productOptions", list},
          {"maximum", nullptr}};
}

}  // namespace

namespace {

std::vector<zelmora::PaymentTerminalDevice> generatedTerminals(int count) {
  std::vector<zelmora::PaymentTerminalDevice> terminals;
  for (int i = 1; i <= count; ++i) {
    zelmora::PaymentTerminalDevice terminal;
    terminal.name = QStringLiteral("Card reader %1").arg(i);
    // The third terminal has no serial number, so a list of three or more includes one without it.
    // A count of 4 gives SIM-0001, SIM-0002, none and SIM-0004; a count of 0 gives an empty list.
    if (i != 3) terminal.serialNumber = QStringLiteral("SIM-%1").arg(i, 4, 10, QLatin1Char('0'));
    terminals.push_back(std::move(terminal));
  }
  return terminals;
}

// customers.json: the customer service's tiers, attribute definitions and presets, and each
// shop's customers, their purchases before the order history's days and the gift cards sold.
void loadCustomers(const QString& dir, SampleData& data) {
  const QString file = QStringLiteral("customers.json");
  const Json doc = readJson(dir, file);
  // Returns a copy of the list, so what is stored in `data` does not depend on `doc`, which goes
  // at the end of this function.
  const auto list = [&](const Json& object, const char* key) {
    const Json& value = member(file, object, key);
    if (!value.is_array())
      throw std::runtime_error(file.toStdString() + ": \"" + key + "\" is not a list");
    return value;
  };
  data.customerTiers = list(doc, "tiers");
  // Tiers are not put through a codec here, so the id is checked by hand.
  for (const Json& tier : data.customerTiers)
    if (!tier.is_object() || !tier.value("id", Json()).is_string())
      throw std::runtime_error("customers.json: a tier needs an id");
  data.customerAttributes = list(doc, "attributes");
  // The decoded value is thrown away; the call is made for the exception it raises on a definition
  // the client could not read.
  for (const Json& definition : data.customerAttributes)
    (void)decodeIn<zelmora::CustomerAttributeDefinition>(file, definition);
  data.attributePresets = list(doc, "presets");
  for (const Json& preset : data.attributePresets)
    (void)decodeIn<zelmora::DynamicSourcePreset>(file, preset);
  for (auto& shop : data.shops) {
    const std::string key = shop.id().toStdString();
    // Each loaded shop needs an entry here with all three lists, even if they are empty; a shop
    // left out fails the load.
    const Json& entry = member(file, member(file, doc, "shops"), key.c_str());
    shop.customers = list(entry, "customers");
    for (const Json& customer : shop.customers) {
      const auto decoded = decodeIn<zelmora::Customer>(file, customer);
      // A customer with no shopId at all is refused too, as an unset optional never equals the
      // shop's id. `createdDaysAgo` has to be a whole number: 3 passes, while 3.5 and "3" do not.
      if (!decoded.id || !decoded.code || decoded.shopId != shop.id() ||
          !customer.value("createdDaysAgo", Json()).is_number_integer())
        throw std::runtime_error("customers.json: a customer of " + key +
                                 " needs an id, a code, its shop and \"createdDaysAgo\"");
    }
    shop.pastOrders = list(entry, "pastOrders");
    for (const Json& order : shop.pastOrders) {
      (void)decodeIn<zelmora::Order>(file, order);
      if (!order.value("daysAgo", Json()).is_number_integer())
        throw std::runtime_error("customers.json: a past order of " + key + " needs \"daysAgo\"");
    }
    shop.giftCards = list(entry, "giftCards");
    for (const Json& card : shop.giftCards)
      if (!decodeIn<zelmora::GiftCard>(file, card).id)
        throw std::runtime_error("customers.json: a gift card of " + key + " needs an id");
  }
}

}  // namespace

// Fills a new object and returns it only when everything has passed, so a failure never hands the
// caller half-loaded data. Files are read one after another and the first fault ends the load.
SampleData SampleData::load(const QString& dir) {
  SampleData data;
  const QString brandFile = QStringLiteral("brand.json");
  const Json brand = readJson(dir, brandFile);
  data.brandCode = decodeIn<QString>(brandFile, member(brandFile, brand, "brandCode"));
  data.tenantId = decodeIn<QString>(brandFile, member(brandFile, brand, "tenantId"));

  const QString tablesFile = QStringLiteral("tables.json");
  const Json tables = readJson(dir, tablesFile);
  const QString templatesFile = QStringLiteral("receipt_templates.json");
  const Json templates = readJson(dir, templatesFile);

  for (const Json& entry : member(brandFile, brand, "shops")) {
    SampleShopData shop;
    shop.shop = decodeIn<zelmora::Shop>(brandFile, member(brandFile, entry, "shop"));
    // The id is the key under which the other files hold this shop's data, so an empty one is
    // refused at once.
    if (shop.id().isEmpty()) throw std::runtime_error("brand.json: a shop has no shopId");
    shop.generalSetting =
        decodeIn<zelmora::GeneralSetting>(brandFile, member(brandFile, entry, "generalSetting"));
    shop.paymentSetting =
        decodeIn<zelmora::PaymentSetting>(brandFile, member(brandFile, entry, "paymentSetting"));
    shop.refundSettings = decodeIn<std::vector<zelmora::RefundSetting>>(
        brandFile, member(brandFile, entry, "refundSettings"));
    shop.extraFees =
        decodeIn<std::vector<zelmora::ExtraFee>>(brandFile, member(brandFile, entry, "extraFees"));
    shop.printerProfiles = decodeIn<std::vector<zelmora::PrinterProfile>>(
        brandFile, member(brandFile, entry, "printerProfiles"));
    // Each shop starts with one terminal; setTerminals() can replace the list later.
    shop.terminals = generatedTerminals(1);

    const QString catalogueFile = decodeIn<QString>(brandFile, member(brandFile, entry, "catalog"));
    // The name comes from the data, so a path such as "../other.json" is refused before it is
    // opened. Two shops may name the same catalogue; each then gets its own copy.
    if (catalogueFile.contains(QLatin1Char('/')) || catalogueFile.startsWith(QLatin1Char('.')))
      throw std::runtime_error("brand.json: a catalogue must be a file of the data folder");
    const Json catalogue = readJson(dir, catalogueFile);
    shop.categories = catalogueArray(catalogueFile, catalogue, "categories");
    shop.products = catalogueArray(catalogueFile, catalogue, "products");
    shop.menus = catalogueArray(catalogueFile, catalogue, "menus");
    // Products are served in the server's form, but only in a form the client decodes.
    for (const Json& product : shop.products) decodeIn<zelmora::Product>(catalogueFile, product);
    // Recipes are optional, and a catalogue without them leaves the shop's field at its default.
    // Where present they map a product id to a list of recipe lines, and each list must decode.
    if (catalogue.contains("recipes")) {
      const Json& recipes = catalogue["recipes"];
      if (!recipes.is_object())
        throw std::runtime_error(catalogueFile.toStdString() + ": \"recipes\" is not a map");
      for (const auto& [productId, lines] : recipes.items())
        decodeIn<std::vector<zelmora::Recipe>>(catalogueFile, lines);
      shop.recipes = recipes;
    }

    const std::string key = shop.id().toStdString();
    // A shop may be absent from tables.json and then has no groups or tables, but an entry that is
    // there needs both "groups" and "tables".
    if (tables.is_object() && tables.contains(key)) {
      const Json& shopTables = tables[key];
      shop.tableGroups = decodeIn<std::vector<zelmora::TableGroup>>(
          tablesFile, member(tablesFile, shopTables, "groups"));
      shop.tables = decodeIn<std::vector<zelmora::TableInfo>>(
          tablesFile, member(tablesFile, shopTables, "tables"));
    }
    // Every shop has both templates, found the way the client looks for them.
    shop.receiptTemplates = member(templatesFile, templates, key.c_str());
    // The check goes through the client's own lookup, so a template stored where the client would
    // not find it fails here and not at the first printed receipt.
    for (const char* type : {zelmora::ReceiptSyncManager::kCustomerReceipt,
                             zelmora::ReceiptSyncManager::kKitchenReceipt}) {
      const Json found = zelmora::ReceiptSyncManager::extractTemplate(shop.receiptTemplates,
                                                                      QString::fromLatin1(type));
      if (!found.is_object() || !found.contains("content") || !found["content"].is_string())
        throw std::runtime_error(templatesFile.toStdString() + ": " + key + " has no " + type);
    }
    // findShop() can find the shop from here on. The list may move its elements as it grows, so no
    // pointer into it should be kept across this loop.
    data.shops.push_back(std::move(shop));
  }

  const QString discountsFile = QStringLiteral("discounts.json");
  const Json discounts = readJson(dir, discountsFile);
  data.customerPhone = decodeIn<QString>(
      discountsFile,
      member(discountsFile, member(discountsFile, discounts, "customer"), "phoneNumber"));
  // A second pass over the shops, now that all are loaded; each must have an entry in
  // discounts.json.
  for (auto& shop : data.shops) {
    const std::string key = shop.id().toStdString();
    const Json& shopDiscounts =
        member(discountsFile, member(discountsFile, discounts, "shops"), key.c_str());
    shop.discounts = member(discountsFile, shopDiscounts, "discounts");
    shop.coupons = member(discountsFile, shopDiscounts, "coupons");
    decodeIn<std::vector<zelmora::Discount>>(discountsFile, shop.discounts);
    // Coupons are decoded one at a time, unlike the discounts above, because each also needs a
    // code that is not empty.
    for (const Json& coupon : shop.coupons) {
      const auto decoded = decodeIn<zelmora::Coupon>(discountsFile, coupon);
      if (!decoded.couponCode || decoded.couponCode->isEmpty())
        throw std::runtime_error("discounts.json: a coupon of " + key + " has no code");
    }
  }

  const QString ordersFile = QStringLiteral("orders.json");
  const Json orders = readJson(dir, ordersFile);
  for (const Json& entry : member(ordersFile, orders, "orders")) {
    const auto order = decodeIn<zelmora::Order>(ordersFile, entry);
    // findShop() sees every shop by now, so an order naming an unknown one is caught here. The raw
    // entry is stored, not the decoded order.
    if (!order.id || order.id->isEmpty() || !order.shopId || !data.findShop(*order.shopId))
      throw std::runtime_error("orders.json: an order needs an id and one of the shops");
    data.orders.push_back(entry);
  }

  const QString shiftsFile = QStringLiteral("shifts.json");
  // Of the files read here, shifts.json is the only one that may be absent; the shifts then stay
  // empty. A file that exists is held to the same standard as the others.
  if (QFile::exists(QDir(dir).filePath(shiftsFile))) {
    const Json shifts = readJson(dir, shiftsFile);
    for (const Json& entry : member(shiftsFile, shifts, "shifts")) {
      if (!entry.is_object() || !entry.value("shopId", Json()).is_string() ||
          !data.findShop(QString::fromStdString(entry["shopId"].get<std::string>())))
        throw std::runtime_error("shifts.json: a shift needs one of the shops");
      data.shifts.push_back(entry);
    }
  }

  const QString giftCardsFile = QStringLiteral("gift_cards.json");
  const Json giftCards = readJson(dir, giftCardsFile);
  for (auto& shop : data.shops) {
    const std::string key = shop.id().toStdString();
    const Json& shopCards =
        member(giftCardsFile, member(giftCardsFile, giftCards, "shops"), key.c_str());
    shop.giftCardCodes = member(giftCardsFile, shopCards, "giftCardCodes");
    for (const Json& card : shop.giftCardCodes) {
      const auto decoded = decodeIn<zelmora::GiftCardCode>(giftCardsFile, card);
      // The length is taken from the decoded text: "12345" is refused and "123456" passes.
      if (!decoded.id ||
          decodeIn<QString>(giftCardsFile, member(giftCardsFile, card, "code")).size() < 6)
        throw std::runtime_error("gift_cards.json: a card of " + key +
                                 " needs an id and a code of six characters or more");
    }
  }
  // Has to follow the loading of the shops, since it goes through data.shops and writes into each
  // one.
  loadCustomers(dir, data);

  const QString usersFile = QStringLiteral("users.json");
  const Json users = readJson(dir, usersFile);
  if (!users.is_array()) throw std::runtime_error("users.json: not a list");
  for (const Json& entry : users) {
    SampleUser user;
    user.user = decodeIn<zelmora::UserInfo>(usersFile, member(usersFile, entry, "user"));
    user.pin = decodeIn<QString>(usersFile, member(usersFile, entry, "pin"));
    user.shopIds = decodeIn<std::vector<QString>>(usersFile, member(usersFile, entry, "shopIds"));
    if (!user.user.id || !user.user.phoneNumber || user.pin.isEmpty())
      throw std::runtime_error("users.json: a user needs an id, a phone number and a PIN");
    data.users.push_back(std::move(user));
  }

  // These files get no check of their content beyond the parsing of the two JSON ones. The set...
  // methods below edit featureConfig, so they must run after the load or it would overwrite
  // nothing of theirs but return a fresh object.
  data.featureConfig = readJson(dir, QStringLiteral("config.json"));
  data.appcast = readFile(dir, QStringLiteral("appcast.xml"));
  data.logo = readFile(dir, QStringLiteral("zel-cafe-logo.png"));
  data.inventory = readJson(dir, QStringLiteral("inventory.json"));
  data.inventorySchema = readFile(dir, QStringLiteral("inventory_schema.graphql")).toStdString();
  return data;
}

// Replaces the categories, products and menus of every shop and leaves the rest of its data alone.
// The ids and prices depend only on the shop and the index, so the same count gives the same
// catalogue again. A count of 0 leaves eight empty categories and no products.
void SampleData::generateProducts(int count) {
  static const char* const kCategoryNames[] = {"Cà phê", "Trà",       "Trà sữa", "Sinh tố",
                                               "Đá xay", "Bánh ngọt", "Đồ ăn",   "Topping"};
  for (SampleShopData& shop : shops) {
    const std::string shopId = shop.id().toStdString();
    const bool dong = shop.generalSetting.currency == zelmora::Currency::vnd;
    Json categories = Json::array();
    std::vector<Json> itemIds(8, Json::array());
    Json products = Json::array();
    for (int i = 0; i < count; ++i) {
      const std::string id = shopId + "-gen-" + std::to_string(i + 1);
      // Products are dealt out in turn: with a count of 20, the first four categories get three
      // each and the last four get two.
      const int category = i % 8;
      itemIds[size_t(category)].push_back(id);
      // Prices in cents: 20,000-69,000 dong or 1.00-3.45 dollars.
      const double price = dong ? double((20 + i % 50) * 1000 * 100) : double(100 + (i % 50) * 5);
      Json product = {
          {"id", id},
          {"name", std::string(kCategoryNames[category]) + " mẫu " + std::to_string(i + 1)},
          {"price", price},
          {"visibility", "visible"},
          {"isTopping", category == 7},
          {"type", i % 2 == 0 ? "product" : "simple"},
          {"skuCode", "GEN" + std::to_string(i + 1)},
          {"productSizes", Json::array()},
          {"productOptionTypes", Json::array()}};
      // Even indexes get sizes and a sugar choice. As there are eight categories, an even index
      // always lands in an even category, so toppings (category 7) never have sizes.
      if (i % 2 == 0) {
        const char* const sizes[] = {"S", "M", "L"};
        // Each size adds 5,000 dong or 0.50 dollars to the one before. The first dong product
        // costs 20,000 as S, 25,000 as M and 30,000 as L, and its own `price` equals that of S.
        for (int s = 0; s < 3; ++s)
          product["productSizes"].push_back({{"id", id + "-" + sizes[s]},
                                             {"productId", id},
                                             {"size", sizes[s]},
                                             {"price", price + (dong ? s * 500000.0 : s * 50.0)},
                                             {"visibility", "visible"}});
        product["productOptionTypes"].push_back(
            generatedOptionType(id, "ot-sugar", "Đường", {"100%", "50%", "0%"}));
      }
      products.push_back(std::move(product));
    }
    for (int c = 0; c < 8; ++c)
      categories.push_back(
          {{"id", shopId + "-gen-cat-" + std::to_string(c + 1)},
           {"name", kCategoryNames[c]},
           {"visibility", "visible"},
           {"itemIds", itemIds[size_t(c)]},
           {"type", "default"},
           {"jsonPriority",
            Json::array({{{"shopId", shopId}, {"channel", "pos"}, {"priority", c + 1}}})}});
    // The ids must be gathered before `categories` is moved into the shop, as the moved-from value
    // can no longer be relied on.
    Json categoryIds = Json::array();
    for (const auto& category : categories) categoryIds.push_back(category["id"]);
    shop.categories = std::move(categories);
    shop.products = std::move(products);
    shop.menus = Json::array({{{"id", shopId + "-gen-menu"},
                               {"name", "Tất cả"},
                               {"priority", 1},
                               {"categoryIds", categoryIds},
                               {"visibility", "visible"}}});
  }
}

// Accepts 1 to 99 in plain form only. Turning the number back into text and comparing rules out
// spellings such as "07" or "+7", which toInt() would take. On false nothing has been changed.
bool SampleData::setHomeVersion(const QString& version) {
  bool ok = false;
  const int number = version.toInt(&ok);
  if (!ok || number < 1 || number > 99 || version != QString::number(number)) return false;
  if (!featureConfig.is_object()) featureConfig = Json::object();
  // Indexing creates the levels that are missing, so an empty configuration works as well. The
  // version is stored as text, not as a number.
  featureConfig["featureConfig"]["home"]["version"] = version.toStdString();
  return true;
}

void SampleData::setNewShift() {
  if (!featureConfig.is_object()) featureConfig = Json::object();
  featureConfig["featureConfig"]["shift"]["newShift"] = true;
}

void SampleData::setCrm() {
  if (!featureConfig.is_object()) featureConfig = Json::object();
  featureConfig["featureConfig"]["crm"] = true;
}

// Writes the flag in both cases, so turning it off leaves an explicit false and overrides a true
// from config.json.
void SampleData::setKds(bool on) {
  if (!featureConfig.is_object()) featureConfig = Json::object();
  featureConfig["featureConfig"]["kds"] = on;
}

// Replaces the shop's whole list, and returns false with nothing changed when no shop has that id.
bool SampleData::setTerminals(const QString& shopId, int count) {
  SampleShopData* shop = findShop(shopId);
  if (!shop) return false;
  shop->terminals = generatedTerminals(count);
  return true;
}

// Returns the first match, or null when there is none. The pointer leads into `shops` and holds
// only until that list is resized or replaced.
SampleShopData* SampleData::findShop(const QString& shopId) {
  for (auto& shop : shops)
    if (shop.id() == shopId) return &shop;
  return nullptr;
}

}  // namespace sample_backend
