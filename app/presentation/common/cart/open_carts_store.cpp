#include "app/presentation/common/cart/open_carts_store.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <exception>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

std::string keyOf(const QString& userId, const QString& shopId) {
  return (userId + u'\x1f' + shopId).toStdString();
}

Json encodeLine(const Product& line) {
  return JsonWriter()
      .put("product", line.toJson())
      .put("uuid", line.uuid)
      .put("note", line.note)
      .put("manualDiscount", line.manualDiscount)
      .put("isDetail", line.isDetail)
      .put("metaData", line.metaData)
      .take();
}

Product decodeLine(const Json& json) {
  const JsonReader r(json);
  const std::optional<JsonView> product = r.value("product");
  if (!product)
    throw JsonError(JsonError::Kind::missing, "a kept line without its product", "product");
  Product line = Product::fromJson(*product);
  line.uuid = r.opt<QString>("uuid");
  line.note = r.opt<QString>("note");
  line.manualDiscount = r.opt<DiscountModel>("manualDiscount");
  line.isDetail = r.get<bool>("isDetail", false);
  line.metaData = r.opt<BillableProductMetadata>("metaData");
  return line;
}

}  // namespace

OpenCartsStore::OpenCartsStore(QString path) : path_(std::move(path)) {
  if (path_.isEmpty()) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!folder.isEmpty()) path_ = QDir(folder).filePath(u"open_carts.json"_s);
  }
}

bool OpenCartsStore::worthKeeping(const Cart& cart) {
  if (cart.isEdit) return false;
  return !cart.items->empty() || !cart.note.trimmed().isEmpty() || cart.selectedTable ||
         cart.ticketNumber || cart.customer;
}

Json OpenCartsStore::encode(const Cart& cart) {
  Json lines = Json::array();
  for (const Product& line : *cart.items) lines.push_back(encodeLine(line));
  return JsonWriter()
      .put("items", lines)
      .put("type", cart.type)
      .put("selectedTable", cart.selectedTable)
      .put("note", cart.note)
      .put("extraFeesSelected", cart.extraFeesSelected)
      .put("extraFeeIdsDeselected", cart.extraFeeIdsDeselected)
      .put("numOfPeople", cart.numOfPeople)
      .put("discountsSelected", cart.discountsSelected)
      .put("discountAmount", cart.discountAmount)
      .put("taxAmount", cart.taxAmount)
      .put("ticketNumber", cart.ticketNumber)
      .put("customer", cart.customer)
      .put("coupon", cart.coupon)
      .put("seat", cart.seat)
      .take();
}

Cart OpenCartsStore::decode(const Json& json) {
  const JsonReader r(json);
  Cart cart = Cart::empty(r.get<CartType>("type", CartType::dineIn));
  std::vector<Product> lines;
  if (const auto items = json.find("items"); items != json.end() && items->is_array())
    for (const Json& line : *items) lines.push_back(decodeLine(line));
  cart.items = makeSharedList(std::move(lines));
  cart.selectedTable = r.opt<TableInfo>("selectedTable");
  cart.note = r.get<QString>("note", QString());
  cart.extraFeesSelected =
      makeSharedList(r.get<std::vector<ExtraFee>>("extraFeesSelected", std::vector<ExtraFee>{}));
  cart.extraFeeIdsDeselected =
      makeSharedList(r.get<std::vector<QString>>("extraFeeIdsDeselected", std::vector<QString>{}));
  cart.numOfPeople = r.get<std::int64_t>("numOfPeople", 1);
  cart.discountsSelected =
      makeSharedList(r.get<std::vector<Discount>>("discountsSelected", std::vector<Discount>{}));
  cart.discountAmount = r.get<double>("discountAmount", 0);
  cart.taxAmount = r.opt<double>("taxAmount");
  cart.ticketNumber = r.opt<std::int64_t>("ticketNumber");
  cart.customer = r.opt<Customer>("customer");
  cart.coupon = r.opt<Coupon>("coupon");
  cart.seat = r.get<std::int64_t>("seat", 1);
  return cart;
}

Json OpenCartsStore::read() const {
  if (path_.isEmpty()) return Json::object();
  QFile file(path_);
  if (!file.exists()) return Json::object();
  if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
    logger().w(u"[CART] the kept carts cannot be read"_s);
    return Json::object();
  }
  const QByteArray bytes = file.readAll();
  try {
    Json all = parseJson(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (all.is_object()) return all;
  } catch (const std::exception& e) {
    logger().w(u"[CART] the kept carts are unreadable"_s, QString::fromUtf8(e.what()));
  }
  return Json::object();
}

bool OpenCartsStore::write(const Json& all) const {
  if (path_.isEmpty()) return false;
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Names and phone numbers of customers: the owner's alone.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const std::string text = dumpJson(all);
  if (file.write(text.data(), static_cast<qint64>(text.size())) !=
      static_cast<qint64>(text.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool OpenCartsStore::keep(const QString& userId, const QString& shopId, const CartState& state) {
  if (userId.isEmpty() || shopId.isEmpty()) return false;
  Json carts = Json::array();
  QString active;
  for (const CartEntry& entry : *state.carts) {
    if (!worthKeeping(entry.cart)) continue;
    carts.push_back(Json{{"id", entry.id.toStdString()}, {"cart", encode(entry.cart)}});
    if (entry.id == state.activeCartId || active.isEmpty()) active = entry.id;
  }
  Json all = read();
  if (carts.empty()) {
    all.erase(keyOf(userId, shopId));
  } else {
    all[keyOf(userId, shopId)] =
        Json{{"activeCartId", active.toStdString()}, {"carts", std::move(carts)}};
  }
  const bool written = write(all);
  if (!written) logger().w(u"[CART] the open carts could not be kept"_s);
  return written;
}

std::optional<KeptCarts> OpenCartsStore::take(const QString& userId, const QString& shopId) {
  if (userId.isEmpty() || shopId.isEmpty()) return std::nullopt;
  Json all = read();
  const auto found = all.find(keyOf(userId, shopId));
  if (found == all.end()) return std::nullopt;
  KeptCarts kept;
  try {
    const Json& copy = *found;
    kept.activeCartId = QString::fromStdString(copy.value("activeCartId", std::string()));
    for (const Json& entry : copy.at("carts")) {
      const QString id = QString::fromStdString(entry.value("id", std::string()));
      if (id.isEmpty()) continue;
      kept.carts.push_back({id, decode(entry.at("cart"))});
    }
  } catch (const std::exception& e) {
    logger().w(u"[CART] the kept carts are unreadable"_s, QString::fromUtf8(e.what()));
    kept.carts.clear();
  }
  all.erase(found);
  write(all);
  if (kept.carts.empty()) return std::nullopt;
  const bool activeKnown =
      std::any_of(kept.carts.begin(), kept.carts.end(),
                  [&](const CartEntry& e) { return e.id == kept.activeCartId; });
  if (!activeKnown) kept.activeCartId = kept.carts.back().id;
  return kept;
}

}  // namespace zelmora
