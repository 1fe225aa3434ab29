/*
 * Plays the shop's server in memory: requests for sign-in, catalogue, discounts, orders, payments
 * and receipts are answered from the loaded sample data and change it in place. handle() and
 * handleCrm() find a route by method and path, check the bearer token where the route asks for one
 * and leave the session in session_, on which currentShop() and findOrder() rely. Orders are kept
 * as JSON with amounts in cents; placing, voiding and discounting them ends in repriceOrder(), so
 * the totals follow the lines. A payment that waits for its outcome is stored as a draft and
 * settled later by settleTransaction(), which works from ids, needs no session and publishes the
 * result.
 */
#include "sample_backend/sample_shop.h"

#include "sample_backend/inventory/inventory_store.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

#include "app/common/network/base_response.h"
#include "app/common/utils/qr_code.h"
#include "app/data/models/discount.h"
#include "app/data/models/login_res.h"
#include "app/data/models/order.h"
#include "app/data/models/order_print.h"
#include "app/data/models/product.h"
#include "app/data/models/requests/discount_requests.h"
#include "app/data/models/requests/payment_requests.h"
#include "sample_backend/order_pricing.h"

using namespace Qt::Literals::StringLiterals;

namespace sample_backend {

namespace {

// Answers 0 when the key is absent, null or of another type, so that sums over stored records need
// no checks of their own. A caller that has to tell a missing amount from a real zero can't use
// it.
double numberIn(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_number() ? it->get<double>() : 0.0;
}

// What was paid, kept on the order as a shop's server keeps it for its receipts and detail:
// the tips of the succeeded payments, the money handed over (cash as tendered, any other
// method as charged), the change given, and the method of the first payment.
void stampPaidFigures(Json& order) {
  static const char* const kPlainMethods[] = {"cash",      "credit",    "traditional_terminal",
                                              "gift_card", "pay_later", "deduct"};
  double tips = 0, handed = 0, change = 0;
  std::string method;
  if (order.contains("orderTransactions") && order["orderTransactions"].is_array()) {
    for (const Json& t : order["orderTransactions"]) {
      // Drafts, failed and canceled transactions don't count as money received. A record without a
      // transactionType is taken as a payment, while any other type is left out of all three sums.
      if (!t.is_object() || t.value("status", std::string()) != "succeeded" ||
          t.value("transactionType", std::string("payment")) != "payment")
        continue;
      const double amount = numberIn(t, "amount");
      tips += numberIn(t, "tip");
      // Cash of 2000 handed over for an amount of 1850 adds 2000 to the money handed over and 150
      // to the change. A payment without proceeds adds its amount and no change.
      if (t.contains("proceeds") && t["proceeds"].is_number()) {
        const double proceeds = t["proceeds"].get<double>();
        handed += proceeds;
        change += std::max(0.0, proceeds - amount);
      } else {
        handed += amount;
      }
      // The first counted payment with a method text decides. Later ones, such as the gift card
      // part that spendGiftCards() appends, don't replace it.
      if (method.empty()) method = t.value("paymentMethod", std::string());
    }
  }
  // The figures are summed anew from the whole list and overwritten, so calling this again after
  // each new transaction counts no payment twice.
  order["tipAmount"] = tips;
  order["totalProceed"] = handed;
  order["totalChange"] = change;
  // A method text outside this list, or no succeeded payment at all, leaves the order's
  // paymentMethod as it was.
  for (const char* plain : kPlainMethods)
    if (method == plain) order["paymentMethod"] = method;
}

QByteArray dump(const Json& json) {
  return QByteArray::fromStdString(zelmora::dumpJson(json));
}

// Drops spaces, dashes, brackets and a leading plus, so two spellings of one phone number compare
// equal.
QString digits(const QString& text) {
  QString out;
  for (QChar c : text)
    if (c.isDigit()) out += c;
  return out;
}

// The typed number against the stored one: the same digits, or the same national number
// with a country code in front in place of the trunk "0".
bool samePhone(const QString& typed, const QString& stored) {
  const QString a = digits(typed);
  QString b = digits(stored);
  if (a.isEmpty() || b.isEmpty()) return false;
  if (a == b) return true;
  // With "012 345" stored, b becomes 12345; a typed "+84 12 345" gives 8412345, which ends with it
  // and is two digits longer, so it matches. A typed number that starts with 0 had its chance in
  // the full comparison above and is refused below, as the zero would otherwise pass for a country
  // code.
  if (b.startsWith(u'0')) b.remove(0, 1);
  return a.endsWith(b) && a.size() - b.size() <= 3 && !a.startsWith(u'0');
}

// A money amount the client sends: none when absent or null; false when it is not a whole
// number of cents at or above 0.
bool readCents(const Json& body, const char* key, double& cents) {
  const Json value = body.value(key, Json());
  cents = 0;
  if (value.is_null()) return true;
  if (!value.is_number()) return false;
  cents = value.get<double>();
  // 1250 passes; 12.5 and -1 don't. cents already holds the sent value when the answer is false,
  // so a caller must not go on with it then.
  return std::isfinite(cents) && cents >= 0 && cents == std::floor(cents);
}

// An absent provider is none; one that does not decode is a bad body.
bool readProvider(const Json& body, std::optional<zelmora::PaymentProvider>& provider) {
  provider.reset();
  // Anything but an object, a text or a number included, counts as no provider. Just an object
  // that fails to decode makes the body a bad one.
  if (!body.value("paymentProvider", Json()).is_object()) return true;
  try {
    provider = zelmora::decodeJson<zelmora::PaymentProvider>(body["paymentProvider"]);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Whether `method` of the shop's settings is the one a payment body names by its method text
// and provider.
bool offers(const zelmora::PaymentMethodModel& method, const QString& methodText,
            const std::optional<zelmora::PaymentProvider>& provider) {
  if (!method.isActive || !method.type) return false;
  if (zelmora::paymentMethodText(*method.type, method.name) != methodText) return false;
  // Several credit methods can share one method text, so for these the provider's method and
  // service must agree too. A credit method set up without a provider fits just a body whose
  // provider leaves both unset; a body without any provider fits no credit method.
  if (*method.type != zelmora::PaymentMethodTypeEnum::credit) return true;
  const auto ownMethod = method.provider ? method.provider->method : std::nullopt;
  const auto ownService = method.provider ? method.provider->service : std::nullopt;
  return provider && provider->method == ownMethod && provider->service == ownService;
}

// A PNG image in Base64, the only signature form kept.
bool isBase64Png(const QString& file) {
  // Decoding gives up at the first invalid character instead of skipping it. The eight bytes of
  // the PNG signature must then be followed by at least one more; the picture itself isn't
  // decoded.
  const auto decoded = QByteArray::fromBase64Encoding(
      file.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return false;
  const QByteArray& bytes = *decoded;
  return bytes.size() > 8 && bytes.startsWith("\x89PNG\r\n\x1a\n");
}

bool isManager(const zelmora::UserInfo& user) {
  return user.isKioskManager();
}

// Texts of a body: required ones must be strings, optional ones strings or null.
struct BodyCheck {
  // A reference to the parsed body, not a copy, so the body has to outlive the check and must not
  // be moved away while the check is still asked.
  const Json& body;
  // Faults are collected over all the fields read, so that one refusal lists everything wrong with
  // the body rather than the first fault alone.
  Json faults = Json::array();

  // An optional field of the wrong type is a fault as well; absent or null just gives no value.
  // Once ok() is true each required text holds a value and may be dereferenced, while an optional
  // one still has to be tested.
  std::optional<QString> text(const char* key, bool required) {
    if (!body.contains(key) || body[key].is_null()) {
      if (required) faults.push_back({{"field", key}, {"expected", "text"}});
      return std::nullopt;
    }
    if (!body[key].is_string()) {
      faults.push_back({{"field", key}, {"expected", "text"}});
      return std::nullopt;
    }
    return QString::fromStdString(body[key].get<std::string>());
  }
  // There is no optional form: a number that is absent, null, of another type or not finite is a
  // fault. Ranges are left to the caller, which adds its own faults before it asks ok().
  std::optional<double> number(const char* key) {
    if (!body.contains(key) || !body[key].is_number() || !std::isfinite(body[key].get<double>())) {
      faults.push_back({{"field", key}, {"expected", "number"}});
      return std::nullopt;
    }
    return body[key].get<double>();
  }
  bool ok() const { return faults.empty(); }
};

std::string base64(const std::string& text) {
  return QByteArray::fromStdString(text).toBase64().toStdString();
}

// The print record names an option type's choices instead of listing them as records.
void nameTheOptions(Json& holder) {
  if (!holder.is_object() || !holder.contains("optionTypes")) return;
  Json& types = holder["optionTypes"];
  if (!types.is_array()) return;
  for (Json& type : types) {
    if (!type.is_object() || !type.contains("options") || !type["options"].is_array()) continue;
    Json names = Json::array();
    // An option object gives way to its name, and one without a name to an empty text. Entries
    // that aren't objects are kept as they are, so a list that already holds names passes through
    // unchanged.
    for (const Json& option : type["options"])
      names.push_back(option.is_object() ? Json(option.value("name", std::string())) : option);
    type["options"] = std::move(names);
  }
}

}  // namespace

// A stored order in the form of the print record: what receipts and tickets read of it.
Json printForm(Json order) {
  // The order came in by value, so the rewriting below leaves the stored one alone.
  if (order.contains("orderItems") && order["orderItems"].is_array()) {
    for (Json& line : order["orderItems"]) {
      // Lines and the products linked to them both carry option types, hence the same call on both
      // levels.
      nameTheOptions(line);
      if (!line.is_object() || !line.contains("linkedProductGroups") ||
          !line["linkedProductGroups"].is_array())
        continue;
      for (Json& group : line["linkedProductGroups"]) {
        if (!group.is_object() || !group.contains("linkedProducts")) continue;
        for (Json& linked : group["linkedProducts"]) {
          nameTheOptions(linked);
          // An add-on is charged its extra price when it has one, as the cart prices it.
          if (linked.is_object() && linked.contains("extraPrice") &&
              linked["extraPrice"].is_number() &&
              (linked["extraPrice"].get<double>() > 0 || !linked.contains("price")))
            linked["price"] = linked["extraPrice"];
        }
      }
    }
  }
  // Going through the print model and back keeps what that model holds of the order. An exception
  // on the way is left to the caller; orderPrint() answers it with 500.
  return zelmora::OrderPrint::fromJson(order).toJson();
}

namespace {

// Called on a segment that has already been cut from the path, so a slash that was percent-encoded
// ends up inside the argument instead of splitting it.
QString decodedSegment(const QString& segment) {
  return QUrl::fromPercentEncoding(segment.toUtf8());
}

}  // namespace

// Registers the routes first and then fills in the start state: the orders of the data folder, the
// order history, the dining room, the shifts, the kitchen settings and the customers. The seeding
// steps share the maps the handlers work on, so their order counts.
SampleShop::SampleShop(SampleData data, Options options)
    : data_(std::move(data)), options_(std::move(options)) {
  // With signedIn false the request passes without a bearer token and session_ stays null. Such a
  // handler must not call currentShop(), currentUser() or findOrder().
  struct Route {
    const char* method;
    const char* path;
    Handler handler;
    bool signedIn;
  };
  const Route routes[] = {
      {"POST", "/api/v1/auth/kiosk/login", &SampleShop::login, false},
      {"POST", "/api/v1/auth/kiosk/select-shop", &SampleShop::selectShop, false},
      {"POST", "/api/v1/auth/kiosk/refresh-token", &SampleShop::refreshToken, false},
      {"POST", "/api/v1/auth/kiosk/switch-account", &SampleShop::switchAccount, true},
      {"POST", "/api/v1/auth/kiosk/verify-manager", &SampleShop::verifyManager, true},
      {"POST", "/api/v1/auth/kiosk/verify", &SampleShop::verifyPassword, true},
      {"GET", "/api/v1/auth/kiosk/profile", &SampleShop::profile, true},
      {"GET", "/api/v1/kiosk/management/general-setting", &SampleShop::generalSetting, true},
      {"GET", "/api/v1/kiosk/management/payment-settings", &SampleShop::paymentSettings, true},
      {"GET", "/api/v1/kiosk/management/refund-setting", &SampleShop::refundSetting, true},
      {"GET", "/api/v1/kiosk/management/extra-fees", &SampleShop::extraFees, true},
      {"GET", "/api/v1/kiosk/management/printer-profiles", &SampleShop::printerProfiles, true},
      {"GET", "/api/v1/kiosk/management/payment/terminals", &SampleShop::paymentTerminals, true},
      {"GET", "/api/v1/kiosk/management/ip", &SampleShop::publicIp, true},
      {"GET", "/api/v1/kiosk/catalog/products", &SampleShop::products, true},
      {"POST", "/api/v1/kiosk/catalog/products", &SampleShop::createProduct, true},
      {"GET", "/api/v1/kiosk/catalog/product", &SampleShop::product, true},
      {"GET", "/api/v1/kiosk/catalog/products-by-ids", &SampleShop::productsByIds, true},
      {"PUT", "/api/v1/kiosk/catalog/product/update-status", &SampleShop::productVisibility, true},
      {"GET", "/api/v1/kiosk/catalog/product/get-detail-recipes", &SampleShop::productRecipes,
       true},
      {"GET", "/api/v1/kiosk/catalog/categories", &SampleShop::categories, true},
      {"GET", "/api/v1/kiosk/catalog/menus", &SampleShop::menus, true},
      {"GET", "/api/v1/kiosk/management/tables", &SampleShop::tables, true},
      {"GET", "/api/v1/kiosk/management/group-table", &SampleShop::tableGroups, true},
      {"GET", "/api/v1/kiosk/management/tables/count-by-status", &SampleShop::tableCounts, true},
      {"PUT", "/api/v1/kiosk/management/tables/clear", &SampleShop::clearAllTables, true},
      {"GET", "/api/v1/kiosk/management/shift/summary", &SampleShop::shiftSummary, true},
      {"GET", "/api/v1/kiosk/employees/shift", &SampleShop::shiftEmployees, true},
      {"GET", "/api/v1/kiosk/count-online-orders", &SampleShop::countOnlineOrders, true},
      {"GET", "/api/v1/kiosk/management/discounts", &SampleShop::discounts, true},
      {"POST", "/api/v1/kiosk/management/discounts", &SampleShop::createDiscount, true},
      {"PUT", "/api/v1/kiosk/management/discounts", &SampleShop::updateDiscount, true},
      {"GET", "/api/v1/kiosk/management/customer-coupons", &SampleShop::customerCoupons, true},
      {"POST", "/api/v1/kiosk/order/apply-discount", &SampleShop::applyDiscount, true},
      {"POST", "/api/v1/kiosk/management/discount-item", &SampleShop::discountItem, true},
      {"PUT", "/api/v1/kiosk/orders/handle-cart-rule", &SampleShop::handleCartRule, true},
      {"PUT", "/api/v1/kiosk/orders/extra-fees", &SampleShop::updateOrderExtraFees, true},
      {"POST", "/api/v1/kiosk/orders/place-order", &SampleShop::placeOrder, true},
      {"PUT", "/api/v1/kiosk/orders/apply-item-discount-qty", &SampleShop::applyItemDiscountQty,
       true},
      {"POST", "/api/v1/kiosk/unique-ticket", &SampleShop::uniqueTicket, true},
      {"PUT", "/api/v2/kiosk/orders/void-order", &SampleShop::voidOrder, true},
      {"PUT", "/api/v2/kiosk/orders/recall", &SampleShop::recallOrder, true},
      {"PUT", "/api/v1/kiosk/update-pax", &SampleShop::updatePax, true},
      {"PUT", "/api/v1/kiosk/orders/payment", &SampleShop::payOrder, true},
      {"PUT", "/api/v1/kiosk/orders/payment-gift-card", &SampleShop::payGiftCardOrder, true},
      {"PUT", "/api/v1/kiosk/orders/split-payment", &SampleShop::splitPayment, true},
      {"PUT", "/api/v1/kiosk/orders/cancel-processing-payment",
       &SampleShop::cancelProcessingPayment, true},
      {"POST", "/api/v1/kiosk/management/shift/check-in", &SampleShop::checkIn, true},
      {"PUT", "/api/v1/kiosk/management/shift/check-out", &SampleShop::checkOut, true},
      {"PUT", "/api/v2/kiosk/management/shift/check-out", &SampleShop::checkOut, true},
      {"GET", "/releases/config.json", &SampleShop::featureConfig, false},
      {"GET", "/releases/appcast.xml", &SampleShop::updateFeed, false},
      {"GET", "/content/zel-cafe-logo.png", &SampleShop::logo, false},
      // The invoice portal's stand-in: it signs in by the token in its query.
      {"GET", "/portal/invoice", &SampleShop::invoicePortal, false},
      {"GET", "/api/v1/receipt-templates/sync-all", &SampleShop::receiptTemplates, true},
      {"POST", "/api/v2/receipts/print-log", &SampleShop::printLog, true},
      {"GET", "/api/v1/receipts/staff-bank", &SampleShop::staffBankReceipt, true},
      {"GET", "/api/v2/receipts/shift-manager-withdraw", &SampleShop::managerWithdrawalReceipt,
       true},
      {"GET", "/api/v2/receipts/shift-ingredient", &SampleShop::shiftIngredientReceipt, true},
      {"GET", "/api/v2/receipts/shift-product", &SampleShop::shiftProductReceipt, true},
      {"GET", "/api/v2/receipts/shift-total", &SampleShop::shiftTotalReceipt, true},
  };
  // The key is method and path together, so one path can serve GET and POST through different
  // handlers. dispatch() walks the keys to tell an unknown path from a known one asked with the
  // wrong method.
  for (const Route& r : routes) routes_[{r.method, r.path}] = {r.handler, r.signedIn};
  // Path parameters follow these prefixes; every one of them needs a session.
  prefixRoutes_ = {
      {"PUT", "/api/v1/kiosk/management/clear/", &SampleShop::clearTable},
      {"PUT", "/api/v1/kiosk/management/tables/solve/", &SampleShop::solveTable},
      {"GET", "/api/v1/kiosk/management/shift/", &SampleShop::shiftReport},
      {"GET", "/api/v2/receipts/transaction/", &SampleShop::transactionReceipt},
      {"GET", "/api/v2/receipts/transaction/decline/", &SampleShop::declinedTransactionReceipt},
      {"DELETE", "/api/v1/kiosk/management/discounts/", &SampleShop::deleteDiscount},
      {"GET", "/api/v1/kiosk/management/discount-coupon/", &SampleShop::couponByCode},
      {"GET", "/api/v1/kiosk/orders/", &SampleShop::order},
      {"GET", "/api/v1/kiosk/gift-card/gift-card-code/", &SampleShop::giftCardCode},
      // The lookup by code, and the kiosk one by id or code without "code/".
      {"GET", "/api/v1/kiosk/customers/code/", &SampleShop::customerByCode},
      {"GET", "/api/v1/kiosk/customers/", &SampleShop::customerByIdOrCode},
      {"GET", "/api/v1/kiosk/order/print/", &SampleShop::orderPrint},
      {"GET", "/api/v1/kiosk/orders-transaction/", &SampleShop::orderTransaction},
      {"PUT", "/api/v1/kiosk/transactions/sign/", &SampleShop::signTransaction},
      {"PUT", "/api/v1/kiosk/complete-time-order/", &SampleShop::completeTimeOrder},
  };
  // data_.orders stays as it was loaded. The copies put into orders_ are the ones that requests
  // read and change.
  for (const Json& seeded : data_.orders) {
    Json order = seeded;
    // Seeded in the dong shop at the prices the guest pays: stored net of their tax, as placed
    // orders are, so that the order editor does not tax them again.
    if (SampleShopData* shop =
            data_.findShop(QString::fromStdString(seeded.value("shopId", std::string())))) {
      // Each order is priced by the rules of its own shop. There is no session at this point, so
      // the shop is looked up by the order's shopId instead of through currentShop().
      const zelmora::PriceSession session =
          sample_backend::priceSessionOf(shop->shop, shop->generalSetting);
      sample_backend::storeNetOfIncludedTax(order, session);
      // An open order carries the fees the shop requires, as the editor applies them.
      sample_backend::chargeRequiredFees(order, shop->extraFees, session);
    }
    // An order whose shop isn't in the data is stored as well, with its amounts as written.
    // Handlers can't reach it through findOrder(), since no valid session belongs to such a shop.
    orders_[QString::fromStdString(seeded.value("id", std::string()))] = std::move(order);
  }
  addOrderHistoryRoutes();
  addDiningRoomRoutes();
  addShiftRoutes();
  // The ids have to be collected here, while orders_ still holds just the orders of the file.
  // seedOrderHistory() comes next, and seedDiningRoom() is told which orders came from the file.
  std::set<QString> fromFile;
  for (const auto& [id, order] : orders_) fromFile.insert(id);
  seedOrderHistory();
  seedDiningRoom(fromFile);
  seedShifts();
  addKitchenRoutes();
  seedKitchenSettings();
  addInventoryRoutes();
  addCustomerRoutes();
  seedCustomers();
}

SampleShop::~SampleShop() = default;

// Milliseconds since the epoch. Token expiry, shift times, coupon dates and gift card expiry are
// all measured by this clock, so a clock passed in the options moves them together and makes
// expiry testable without waiting.
qint64 SampleShop::now() const {
  return options_.now ? options_.now() : QDateTime::currentMSecsSinceEpoch();
}

QByteArray SampleShop::newToken() {
  // 32 random bytes from the system source: tokens differ from run to run.
  quint32 words[8];
  QRandomGenerator::system()->fillRange(words);
  // 32 bytes become 43 characters of the URL form of Base64 without padding, so a token can stand
  // in a header or in a query value without being escaped.
  return QByteArray(reinterpret_cast<const char*>(words), sizeof words)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Wraps the data in the envelope for success. The data may be null, which giftCardCode() and
// customerByCode() use to say that nothing was found. Files such as the feature configuration are
// answered without this envelope.
HttpResponse SampleShop::ok(const Json& data) const {
  Json envelope = Json::object();
  envelope["data"] = data;
  envelope["errors"] = nullptr;
  envelope["isSuccess"] = true;
  return {200, dump(envelope)};
}

// The key goes into both error and message, and the request's method and path are echoed. The
// status is used for the HTTP answer and repeated inside the body. A detail that is null leaves
// the response field unset, so pass one just where there is a field or a value to name.
HttpResponse SampleShop::fail(const HttpRequest& request, int status, const char* key,
                              Json detail) const {
  zelmora::NetworkError error;
  error.code = status;
  error.timestamp = zelmora::DateTime::fromMillisecondsSinceEpoch(now(), true);
  error.path = QString::fromUtf8(request.path);
  error.method = QString::fromUtf8(request.method);
  error.error = QString::fromUtf8(key);
  error.message = QString::fromUtf8(key);
  if (!detail.is_null()) error.response = std::move(detail);
  return {status, dump(error.toJson())};
}

// A missing token and an unknown one are refused alike, while an expired one gets a key of its
// own. The expired session is left in the map on purpose of the refresh: refreshToken() still
// takes it within the longer window. The pointer leads into sessions_ and is good until that entry
// is erased.
const SampleShop::Session* SampleShop::sessionOf(const HttpRequest& request,
                                                 HttpResponse& refusal) const {
  const auto token = request.bearerToken();
  const auto found = token ? sessions_.find(*token) : sessions_.end();
  if (found == sessions_.end()) {
    refusal = fail(request, 401, "unauthorized");
    return nullptr;
  }
  const qint64 lifetime =
      std::chrono::duration_cast<std::chrono::milliseconds>(options_.accessTokenLifetime).count();
  // The end of the lifetime is already outside it: issued at 1000 with a lifetime of 500, a token
  // works at 1499 and is refused at 1500.
  if (now() >= found->second.issuedAt + lifetime) {
    refusal = fail(request, 401, "token_expired");
    return nullptr;
  }
  return &found->second;
}

// Broken JSON and valid JSON that isn't an object get the same refusal: the exception is swallowed
// and control falls through to the lines after the catch. Without a value the caller has to return
// refusal.
std::optional<Json> SampleShop::bodyObject(const HttpRequest& request,
                                           HttpResponse& refusal) const {
  try {
    Json body =
        zelmora::parseJson(std::string_view(request.body.constData(), size_t(request.body.size())));
    if (body.is_object()) return body;
  } catch (const std::exception&) {
  }
  refusal = fail(request, 400, "invalid_request", {{"expected", "a JSON object"}});
  return std::nullopt;
}

// Null when no user has the id. The pointer leads into data_.users, so it must not be kept beyond
// a change of that list.
const SampleUser* SampleShop::findUser(const QString& userId) const {
  for (const auto& user : data_.users)
    if (user.user.id == userId) return &user;
  return nullptr;
}

// Dereferences without a test, because dispatch() has already refused any session whose user or
// shop the data lacks. Code that runs outside a signed-in request, such as the settling of a
// payment, has to find its shop by the order's shopId instead.
SampleShopData& SampleShop::currentShop() {
  return *data_.findShop(session_->shopId);
}

// Has the same precondition as currentShop(): a signed-in request must be running.
const SampleUser& SampleShop::currentUser() const {
  return *findUser(session_->userId);
}

// A shop id that the client leaves out stands for the session's own shop. One that it names has to
// be that same shop, otherwise refusal is filled with 403 and the caller returns it.
bool SampleShop::sameShop(const HttpRequest& request, const std::optional<QString>& shopId,
                          HttpResponse& refusal) const {
  if (!shopId || *shopId == session_->shopId) return true;
  refusal = fail(request, 403, "shop_not_allowed");
  return false;
}

HttpResponse SampleShop::handle(const HttpRequest& request) {
  // Cleared before anything can return, so that a path served without a session doesn't see the
  // user of the request before.
  session_ = nullptr;
  lastOperation_.clear();
  const QString path = QString::fromUtf8(request.path);
  // The customer's phone opens the payment link: no session of the shop.
  if (request.method == "GET" && path.startsWith(kPayLinkPath)) {
    const QString transactionId = decodedSegment(path.mid(kPayLinkPath.size()));
    for (const auto& [orderId, order] : orders_) {
      if (!order.contains("orderTransactions") || !order["orderTransactions"].is_array()) continue;
      for (const Json& t : order["orderTransactions"])
        if (t.value("id", std::string()) == transactionId.toStdString()) {
          const QString id = orderId;
          // Returning right after this matters: settling can append a gift card transaction to the
          // very list the loop is walking. Opening the link a second time changes nothing, because
          // settleTransaction() acts on drafts alone.
          settleTransaction(id, transactionId, "succeeded", {});
          return {200, QByteArrayLiteral("Paid."), "text/plain; charset=utf-8"};
        }
    }
    return fail(request, 404, "transaction_not_found");
  }
  // The customers' gift-card pictures on the content host: the café's logo stands in.
  if (request.method == "GET" && path.startsWith(u"/content/gift-card-"_s) &&
      path.endsWith(u".png"_s) && !path.mid(9).contains(u'/'))
    return {200, data_.logo, "image/png"};
  if (request.method == "GET" && path.startsWith(kReportPath)) return inventoryReport(request);
  return dispatch(request, routes_, prefixRoutes_);
}

// The customer service has route tables of its own but shares dispatch() and sessions_, so a token
// from the shop's sign-in is good here as well.
HttpResponse SampleShop::handleCrm(const HttpRequest& request) {
  session_ = nullptr;
  return dispatch(request, crmRoutes_, crmPrefixRoutes_);
}

// Looks at the fixed paths, then at the prefixes, then at the session, and calls the handler last.
// The argument is the decoded segment behind a prefix and stays empty for a fixed path. Since the
// route comes before the session, a wrong path answers 404 and a wrong method 405 even without a
// token.
HttpResponse SampleShop::dispatch(const HttpRequest& request, const RouteTable& routes,
                                  const std::vector<PrefixRoute>& prefixes) {
  const QString path = QString::fromUtf8(request.path);
  Handler handler = nullptr;
  bool signedIn = true;
  QString argument;
  bool pathKnown = false;
  for (const auto& [key, route] : routes) {
    if (key.second != request.path) continue;
    // Noted whatever the method is, as it decides between 405 and 404 and also keeps the prefix
    // search from running for this path.
    pathKnown = true;
    if (key.first == request.method) {
      handler = route.first;
      signedIn = route.second;
    }
  }
  // A fixed path never doubles as a path parameter ("shift/check-in" is no shop id).
  if (!handler && !pathKnown) {
    for (const auto& route : prefixes) {
      if (!request.path.startsWith(route.prefix)) continue;
      const QString rest = path.mid(route.prefix.size());
      // Exactly one non-empty segment may follow a prefix. This keeps nested prefixes apart: for
      // ".../transaction/decline/x" the shorter prefix is left with "decline/x", whose slash rules
      // it out, and the longer one takes "x".
      if (rest.isEmpty() || rest.contains(u'/')) continue;
      pathKnown = true;
      if (route.method != request.method) continue;
      // The search goes on after a match, so if two routes fit the same request the one registered
      // later is used.
      handler = route.handler;
      argument = decodedSegment(rest);
    }
  }
  if (!handler)
    return fail(request, pathKnown ? 405 : 404, pathKnown ? "method_not_allowed" : "not_found");
  if (signedIn) {
    HttpResponse refusal;
    session_ = sessionOf(request, refusal);
    if (!session_) return refusal;
    // profile() hands the caller's token back in its answer and takes it from here.
    sessionToken_ = *request.bearerToken();
    if (!findUser(session_->userId) || !data_.findShop(session_->shopId))
      return fail(request, 401, "unauthorized");
  }
  return (this->*handler)(request, argument);
}

// ---- sign-in ---------------------------------------------------------------------------------

HttpResponse SampleShop::login(const HttpRequest& request, const QString&) {
  // Both steps of signing in end here. The plain login path checks the credentials and answers the
  // user's shops without opening a session; select-shop sends the same credentials once more
  // together with a shop and gets the token.
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto brand = check.text("brandCode", true);
  const auto phone = check.text("phoneNumber", true);
  const auto pin = check.text("password", true);
  // The results aren't needed: these two calls refuse a device field that is present but isn't
  // text.
  check.text("deviceUUID", false);
  check.text("deviceName", false);
  // The path decides whether a shop is asked for, not the body. A shopId sent to the plain login
  // path is ignored.
  const auto shopId =
      request.path.endsWith("select-shop") ? check.text("shopId", true) : std::optional<QString>();
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);

  if (brand->trimmed().compare(data_.brandCode, Qt::CaseInsensitive) != 0)
    return fail(request, 400, "tenant_not_found");
  const SampleUser* user = nullptr;
  // There is no break, so if the typed number fits two users the one further down the list is
  // taken. Each sample user needs a phone number, as it is dereferenced here.
  for (const auto& candidate : data_.users)
    if (samePhone(*phone, *candidate.user.phoneNumber)) user = &candidate;
  if (!user) return fail(request, 400, "user_not_found");
  if (*pin != user->pin) return fail(request, 401, "user_incorrect_password");

  if (!shopId) {
    Json shops = Json::array();
    for (const QString& id : user->shopIds) {
      // A shop id of the user that the data doesn't have is left out of the list.
      if (const SampleShopData* shop = data_.findShop(id)) {
        // The role belongs to the user, not to the shop, so it is written to a copy and the shared
        // shop record stays as loaded.
        zelmora::Shop copy = shop->shop;
        copy.role = user->user.role;
        shops.push_back(copy.toJson());
      }
    }
    return ok(shops);
  }
  // The shop must be one of the user's own as well as present in the data. Both cases answer
  // alike, so a user doesn't learn whether a foreign shop exists.
  if (std::find(user->shopIds.begin(), user->shopIds.end(), *shopId) == user->shopIds.end() ||
      !data_.findShop(*shopId))
    return fail(request, 400, "shop_not_found");
  const QByteArray token = newAccessToken(*user->user.id, *shopId);
  sessions_[token] = {*user->user.id, *shopId, now()};
  zelmora::UserInfo signedIn = user->user;
  signedIn.shopId = *shopId;
  return ok(zelmora::LoginRes{QString::fromLatin1(token), signedIn}.toJson());
}

HttpResponse SampleShop::selectShop(const HttpRequest& request, const QString& argument) {
  return login(request, argument);
}

// Trades a token for a new pair of access and refresh token for the same user and shop. It accepts
// a refresh token or an access token, even one past its lifetime, because the limit here is the
// refresh window counted from the time of issue.
HttpResponse SampleShop::refreshToken(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto presented = check.text("token", true);
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  const QByteArray token = presented->toLatin1();
  const auto bearer = request.bearerToken();
  // The bearer header may be missing, but when it is sent it has to carry the same token as the
  // body.
  if (bearer && *bearer != token) return fail(request, 401, "invalid_refresh_token");

  const qint64 window =
      std::chrono::duration_cast<std::chrono::milliseconds>(options_.refreshWindow).count();
  std::optional<Session> session;
  // Both maps are searched, as the client may present either kind. Just the presented token is
  // erased; the other token of its pair stays in its own map.
  for (auto* tokens : {&refreshTokens_, &sessions_}) {
    const auto found = tokens->find(token);
    if (found == tokens->end()) continue;
    // The session is copied out here because the erase below destroys the entry it comes from.
    // After the window has passed the token is erased too, but no session is left and the request
    // is refused.
    if (now() < found->second.issuedAt + window) session = found->second;
    tokens->erase(found);  // a presented token is used up, whether it still counted or not
  }
  if (!session) return fail(request, 401, "invalid_refresh_token");
  const QByteArray access = newAccessToken(session->userId, session->shopId);
  const QByteArray refresh = newToken();
  sessions_[access] = {session->userId, session->shopId, now()};
  refreshTokens_[refresh] = {session->userId, session->shopId, now()};
  return ok({{"token", access.toStdString()}, {"refreshToken", refresh.toStdString()}});
}

// Finds the employee by the PIN alone, so the sample users' PINs have to differ. The first user
// with the PIN decides: if that one doesn't work in the session's shop the answer is
// employee_not_found and nobody else is tried. On success the new session is for the same shop as
// the caller's.
HttpResponse SampleShop::switchAccount(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto pin = check.text("pin", true);
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  const QString shopId = session_->shopId;
  for (const auto& user : data_.users) {
    if (user.pin != *pin) continue;
    if (std::find(user.shopIds.begin(), user.shopIds.end(), shopId) == user.shopIds.end())
      return fail(request, 400, "employee_not_found");
    const QByteArray token = newAccessToken(*user.user.id, shopId);
    sessions_[token] = {*user.user.id, shopId, now()};
    zelmora::UserInfo signedIn = user.user;
    signedIn.shopId = shopId;
    return ok(zelmora::LoginRes{QString::fromLatin1(token), signedIn}.toJson());
  }
  return fail(request, 400, "user_incorrect_password");
}

// Looks for a user with this PIN among the staff of the session's shop. Other than in
// switchAccount(), a user of another shop with the same PIN is passed over and the search goes on.
// The first staff member found decides, and one who isn't a manager ends the search with a
// refusal.
HttpResponse SampleShop::verifyManager(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto pin = check.text("password", true);
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  for (const auto& user : data_.users) {
    if (user.pin != *pin ||
        std::find(user.shopIds.begin(), user.shopIds.end(), session_->shopId) == user.shopIds.end())
      continue;
    if (!isManager(user.user)) return fail(request, 401, "user_not_manager");
    return ok(zelmora::VerifyManagerRes{user.user.id}.toJson());
  }
  return fail(request, 401, "user_incorrect_password");
}

// Compares with the PIN of the signed-in user, not with those of the whole staff as
// verifyManager() does.
HttpResponse SampleShop::verifyPassword(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto pin = check.text("password", true);
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  if (*pin != currentUser().pin) return fail(request, 401, "user_incorrect_password");
  return ok(true);
}

HttpResponse SampleShop::profile(const HttpRequest&, const QString&) {
  zelmora::ProfileDto profile;
  profile.user = currentUser().user;
  profile.user.shopId = session_->shopId;
  profile.token = QString::fromLatin1(sessionToken_);
  profile.shop = currentShop().shop;
  // Set on the copy in the profile, as login() does for its list of shops, because the role is the
  // user's.
  profile.shop->role = profile.user.role;
  return ok(profile.toJson());
}

// ---- shop management -------------------------------------------------------------------------

HttpResponse SampleShop::generalSetting(const HttpRequest&, const QString&) {
  return ok(currentShop().generalSetting.toJson());
}

HttpResponse SampleShop::paymentSettings(const HttpRequest&, const QString&) {
  return ok(currentShop().paymentSetting.toJson());
}

HttpResponse SampleShop::refundSetting(const HttpRequest&, const QString&) {
  return ok(zelmora::encodeJson(currentShop().refundSettings));
}

HttpResponse SampleShop::extraFees(const HttpRequest&, const QString&) {
  return ok(zelmora::encodeJson(currentShop().extraFees));
}

HttpResponse SampleShop::printerProfiles(const HttpRequest& request, const QString&) {
  // While this flag is set the profiles are refused with 503, so a client's handling of an
  // unavailable service can be tried.
  if (printerProfilesRefused_) return fail(request, 503, "service_unavailable");
  // A copy, so that the ports written below belong to this answer and the stored profiles keep
  // their own.
  std::vector<zelmora::PrinterProfile> profiles = currentShop().printerProfiles;
  // Each station by its role at the port the run was given, so the sample printers take them.
  const auto& ports = options_.printerPorts;
  // ports[2] is for label stations, ports[0] for stations that print the customer receipt and
  // ports[1] for the rest. The label mode is tested first, so a label station that has a customer
  // receipt as well still gets ports[2].
  for (auto& profile : profiles)
    for (auto& station : profile.printers)
      station.port = station.mode == zelmora::DevicePrinterMode::label ? ports[2]
                     : station.hasCustomerReceipt()                    ? ports[0]
                                                                       : ports[1];
  return ok(zelmora::encodeJson(profiles));
}

HttpResponse SampleShop::paymentTerminals(const HttpRequest&, const QString&) {
  return ok(zelmora::encodeJson(currentShop().terminals));
}

HttpResponse SampleShop::publicIp(const HttpRequest& request, const QString&) {
  return ok(request.peerAddress.toStdString());
}

// ---- catalogue -------------------------------------------------------------------------------

HttpResponse SampleShop::products(const HttpRequest&, const QString&) {
  // The finished answer is kept for each shop, so the list isn't encoded anew for every request.
  // Whatever changes a product has to erase the shop's entry, as createProduct(),
  // productVisibility() and changeProduct() do, or clients go on getting the old list.
  const auto cached = productListAnswers_.find(session_->shopId);
  if (cached != productListAnswers_.end()) return cached->second;
  return productListAnswers_[session_->shopId] = ok(currentShop().products);
}

HttpResponse SampleShop::product(const HttpRequest& request, const QString&) {
  const auto shopId = request.queryValue(u"shopId"_s);
  const auto id = request.queryValue(u"id"_s);
  if (!shopId || !id)
    return fail(request, 400, "invalid_request", {{"expected", "the query keys shopId and id"}});
  HttpResponse refusal;
  if (!sameShop(request, shopId, refusal)) return refusal;
  for (const auto& product : currentShop().products)
    if (product["id"] == id->toStdString()) return ok(product);
  return fail(request, 404, "product_not_found");
}

HttpResponse SampleShop::productsByIds(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  if (!sameShop(request, request.queryValue(u"shopId"_s), refusal)) return refusal;
  // The answer follows the order of the ids asked for. An id asked for twice appears twice, and an
  // unknown one is left out without an error.
  Json found = Json::array();
  const Json& products = currentShop().products;
  for (const QString& id : request.queryValues(u"ids[]"_s))
    for (const auto& product : products)
      if (product["id"] == id.toStdString()) found.push_back(product);
  return ok(found);
}

HttpResponse SampleShop::createProduct(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto name = check.text("name", true);
  const auto price = check.number("price");
  // text() lets a blank text through and number() any finite value, so these limits are added as
  // faults of their own. Both tests look for a value first, since a missing field has been noted
  // already.
  if (name && name->trimmed().isEmpty())
    check.faults.push_back({{"field", "name"}, {"expected", "a name that is not blank"}});
  if (price && *price < 0)
    check.faults.push_back({{"field", "price"}, {"expected", "cents, not below 0"}});
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  SampleShopData& shop = currentShop();
  // The counter just grows and the shop's id stands in front, so quick products don't share an id
  // with each other.
  const QString id = u"%1-quick-%2"_s.arg(shop.id(), QString::number(++quickProductCounter_));
  // A quick-sale item: sold at once, without sizes or options, in no category.
  Json product = {{"id", id.toStdString()},
                  {"name", name->toStdString()},
                  {"price", *price},
                  {"photo", nullptr},
                  {"visibility", "visible"},
                  {"description", nullptr},
                  {"takeawayAllowance", true},
                  {"isTopping", false},
                  {"tax", nullptr},
                  {"thumbnail", nullptr},
                  {"applyToppingBySize", false},
                  {"isPriceIncludedTax", nullptr},
                  {"productSizes", Json::array()},
                  {"productOptionTypes", Json::array()},
                  {"linkedProductGroups", Json::array()},
                  {"quantity", 1},
                  {"totalPrice", 0.0},
                  {"priceWithoutDiscount", 0.0},
                  {"taxAmount", 0.0},
                  {"discount", nullptr},
                  {"type", "simple"},
                  {"isCreateQuickly", true},
                  {"isInventoryTracking", false},
                  {"openingHours", Json::array()},
                  {"settingPrices", Json::array()},
                  {"priority", Json::array()},
                  {"discounts", Json::array()},
                  {"skuCode", nullptr},
                  {"seat", nullptr},
                  {"backgroundColor", nullptr},
                  {"fixedPrice", nullptr}};
  shop.products.push_back(product);
  // Without this the next products() request would answer the stored list, which lacks the new
  // item.
  productListAnswers_.erase(shop.id());
  return ok(product);
}

// Changes the visibility in the loaded catalogue and tells the other clients through the shop's
// product topic. An unknown product ends in 404, with nothing changed and nothing published.
HttpResponse SampleShop::productVisibility(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto id = check.text("id", true);
  const auto visibility = check.text("visibility", true);
  const auto shopId = check.text("shopId", false);
  check.text("approvedById", false);
  // ok() is asked first because visibility holds no value when the field was missing or not a
  // text.
  if (check.ok() && *visibility != u"visible" && *visibility != u"hidden" &&
      *visibility != u"unavailable")
    check.faults.push_back(
        {{"field", "visibility"}, {"expected", "visible, hidden or unavailable"}});
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  if (!sameShop(request, shopId, refusal)) return refusal;
  SampleShopData& shop = currentShop();
  for (auto& product : shop.products) {
    if (product["id"] != id->toStdString()) continue;
    product["visibility"] = visibility->toStdString();
    // The stored answer is dropped before the message goes out, so a client that fetches the list
    // in reply to the message gets the new visibility.
    productListAnswers_.erase(shop.id());
    publish(u"product_shop_"_s + shop.id(), productMessage(shop, product));
    return ok(true);
  }
  return fail(request, 404, "product_not_found");
}

HttpResponse SampleShop::productRecipes(const HttpRequest& request, const QString&) {
  const auto id = request.queryValue(u"id"_s);
  if (!id) return fail(request, 400, "invalid_request", {{"expected", "the query key id"}});
  const SampleShopData& shop = currentShop();
  // The product is looked for first so that an unknown id gives 404, while a known product without
  // a recipe gives an empty list.
  for (const auto& product : shop.products) {
    if (product["id"] != id->toStdString()) continue;
    const auto found = shop.recipes.find(id->toStdString());
    return ok(found != shop.recipes.end() ? *found : Json::array());
  }
  return fail(request, 404, "product_not_found");
}

HttpResponse SampleShop::categories(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  if (!sameShop(request, request.queryValue(u"shopId"_s), refusal)) return refusal;
  return ok(currentShop().categories);
}

HttpResponse SampleShop::menus(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  if (!sameShop(request, request.queryValue(u"shopId"_s), refusal)) return refusal;
  return ok(currentShop().menus);
}

// ---- tables: dining_room.cpp ---------------------------------------------------------------

// ---- shifts ----------------------------------------------------------------------------------

// The reports and cash moves of a shift: shifts.cpp.

// While a shift is open every staff member of the shop works in it.
HttpResponse SampleShop::shiftEmployees(const HttpRequest&, const QString&) {
  Json employees = Json::array();
  // No open shift means that nobody is working: the answer is an empty list, not an error.
  if (!shifts_.count(session_->shopId)) return ok(employees);
  for (const auto& staff : data_.users) {
    if (std::find(staff.shopIds.begin(), staff.shopIds.end(), session_->shopId) ==
        staff.shopIds.end())
      continue;
    employees.push_back({{"id", zelmora::encodeJson(staff.user.id)},
                         {"firstname", zelmora::encodeJson(staff.user.firstname)},
                         {"lastname", zelmora::encodeJson(staff.user.lastname)}});
  }
  return ok(employees);
}

// Opens the shop's shift. shifts_ is keyed by the shop id, so a shop has at most one open shift,
// and a second check-in is refused until checkOut() has taken the first away.
HttpResponse SampleShop::checkIn(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto shopId = check.text("shopId", false);
  const auto startingCash = check.number("startingCash");
  // startingCash may be dereferenced just when ok() holds, hence the order of the two tests.
  if (check.ok() && *startingCash < 0)
    check.faults.push_back({{"field", "startingCash"}, {"expected", "not below 0"}});
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  if (!sameShop(request, shopId, refusal)) return refusal;
  if (shifts_.count(session_->shopId)) return fail(request, 400, "shift_already_opened");
  // Money is whole cents, as in every other cash operation.
  if (*startingCash != std::floor(*startingCash)) return fail(request, 400, "invalid_amount");
  OpenShift shift{u"shift-%1"_s.arg(++shiftCounter_), session_->userId, now(), *startingCash};
  shift.shopId = session_->shopId;
  shift.incrementId = nextShiftNumber(session_->shopId);
  // The shop, the staff list of shiftEmployees() and checkOut() all find the open shift through
  // this entry; writing it is what opens the shift.
  shifts_[session_->shopId] = shift;
  Json shortShift = Json::object();
  shortShift["id"] = shift.id.toStdString();
  shortShift["checkInTime"] =
      zelmora::DateTime::fromMillisecondsSinceEpoch(shift.checkInAt, true).toIso8601String();
  shortShift["checkOutTime"] = nullptr;
  shortShift["employeeId"] = shift.employeeId.toStdString();
  shortShift["tenantId"] = data_.tenantId.toStdString();
  shortShift["shopId"] = session_->shopId.toStdString();
  shortShift["startingCash"] = shift.startingCash;
  shortShift["withdrawals"] = nullptr;
  return ok(shortShift);
}

// Serves both versions of the check-out path with the same answer. It closes the shift of the
// session's shop, whichever employee opened it.
HttpResponse SampleShop::checkOut(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto shopId = check.text("shopId", false);
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  if (!sameShop(request, shopId, refusal)) return refusal;
  const auto open = shifts_.find(session_->shopId);
  if (open == shifts_.end()) return fail(request, 400, "shift_not_found");
  // The closing time is written while the shift still lies in the map. Then the shift moves to
  // closedShifts_ and its emptied entry is erased, which is what allows the next check-in.
  open->second.checkOutAt = now();
  closedShifts_.push_back(std::move(open->second));
  shifts_.erase(open);
  return ok(true);
}

// ---- discounts and coupons -------------------------------------------------------------------

namespace {

// A missing key, null and a value of another type all give an empty text, so callers test
// isEmpty() and needn't look at the type.
QString textOf(const Json& object, const char* key) {
  return object.contains(key) && object[key].is_string()
             ? QString::fromStdString(object[key].get<std::string>())
             : QString();
}

// An empty filter fits every record, even one without the key. Otherwise upper and lower case
// don't matter and the filter may stand anywhere in the text.
bool holds(const Json& object, const char* key, const QString& part) {
  return part.isEmpty() || textOf(object, key).contains(part, Qt::CaseInsensitive);
}

// Running at `nowMs`: after its start and before its end, where it has them.
bool runsAt(const Json& record, qint64 nowMs) {
  // The parsed dates are compared in microseconds, so the milliseconds are brought to the same
  // unit.
  const qint64 now = nowMs * 1000;
  for (const char* key : {"startAt", "endAt"}) {
    if (!record.contains(key) || !record[key].is_string()) continue;
    const qint64 at =
        zelmora::DateTime::parse(record[key].get<std::string>()).microsecondsSinceEpoch();
    // The first letter tells the two keys apart. A record whose start is exactly now is running,
    // and one whose end is exactly now is over. A missing or null date sets no limit on its side.
    if (key[0] == 's' ? now < at : now >= at) return false;
  }
  return true;
}

// The amount a discount or coupon takes off `subTotal` (cents).
double amountOff(const QString& action, double value, double subTotal) {
  // The value is in percent and rounding is to a hundredth of a cent: 12.5 percent of 2550 is
  // 31875 / 100 = 318.75. An action other than these two takes nothing off.
  if (action == u"fixed_percent"_s) return std::round(subTotal * value) / 100;
  if (action == u"fixed_amount"_s) return value;
  return 0;
}

// Gives a manual discount the same shape as the shop's own, so both can be served and priced by
// the same code. Its dates are null, so runsAt() accepts it at any time, and it is open to every
// customer. The type "kiosk" is the mark by which applyItemDiscountQty() later recognises a manual
// discount on a line.
Json manualDiscountJson(const QString& id, const zelmora::CreateDiscountRequest& request) {
  Json discount = Json::object();
  discount["id"] = id.toStdString();
  discount["priority"] = 0;
  discount["name"] = request.name.toStdString();
  discount["reason"] = request.reason.toStdString();
  discount["description"] = nullptr;
  discount["discountType"] = "kiosk";
  discount["discountAction"] = zelmora::toJson(request.discountAction);
  discount["discountActionSetting"] = {{"discountValue", request.value},
                                       {"maximumDiscount", nullptr},
                                       {"minimumSpendRequired", nullptr}};
  discount["startAt"] = nullptr;
  discount["endAt"] = nullptr;
  discount["isCustomerDiscount"] = false;
  return discount;
}

// A manual value the server takes: a percentage up to 100, an amount not below 0.
bool saneManualValue(zelmora::DiscountAction action, double value) {
  // 100 percent is still allowed. A fixed amount has no upper limit here, as the request doesn't
  // say what it will be taken off.
  if (!std::isfinite(value) || value < 0) return false;
  return action != zelmora::DiscountAction::fixed_percent || value <= 100;
}

}  // namespace

// Answers a copy, or null when there is no such discount. The shop's own discounts are searched
// before the manual ones, and a manual one is found just in the shop that made it. The dates
// aren't looked at; callers ask runsAt() themselves.
Json SampleShop::findDiscount(const QString& id) {
  for (const auto& discount : currentShop().discounts)
    if (textOf(discount, "id") == id) return discount;
  const auto manual = manualDiscounts_.find(id);
  if (manual != manualDiscounts_.end() && manual->second.first == session_->shopId)
    return manual->second.second;
  return nullptr;
}

// A coupon that names a phone is answered to that phone alone; for anyone else it is null, as if
// the code didn't exist. The dates aren't looked at, so that couponByCode() can answer an expired
// coupon differently from an unknown one.
Json SampleShop::findCoupon(const QString& code, const std::optional<QString>& phone) {
  for (const auto& coupon : currentShop().coupons) {
    if (textOf(coupon, "couponCode") != code) continue;
    const QString owner = textOf(coupon, "customerPhone");
    if (!owner.isEmpty() && !(phone && samePhone(*phone, owner))) return nullptr;
    return coupon;
  }
  return nullptr;
}

HttpResponse SampleShop::discounts(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  if (!sameShop(request, request.queryValue(u"shopId"_s), refusal)) return refusal;
  const QString filter = request.queryValue(u"filter"_s).value_or(QString()).trimmed();
  const auto phone = request.queryValue(u"customerPhone"_s);
  // Customer discounts belong to one phone number of the data. Without it, or with another one,
  // they are left out of the list.
  const bool sampleCustomer = phone && samePhone(*phone, data_.customerPhone);
  const std::vector<QString> ids = request.queryValues(u"ids[]"_s);
  Json found = Json::array();
  for (const auto& discount : currentShop().discounts) {
    if (discount.value("isCustomerDiscount", false) && !sampleCustomer) continue;
    if (!holds(discount, "name", filter)) continue;
    // Ids, when given, narrow the shop's discounts further; the name filter above applies along
    // with them.
    if (!ids.empty() && std::find(ids.begin(), ids.end(), textOf(discount, "id")) == ids.end())
      continue;
    found.push_back(discount);
  }
  // The payment's kiosk discount is asked for by id.
  for (const QString& id : ids) {
    // Manual discounts never show in the plain list, just when asked for by id, and neither the
    // name filter nor the dates are applied to them.
    const auto manual = manualDiscounts_.find(id);
    if (manual != manualDiscounts_.end() && manual->second.first == session_->shopId)
      found.push_back(manual->second.second);
  }
  return ok(found);
}

HttpResponse SampleShop::createDiscount(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto shopId = check.text("shopId", true);
  check.text("name", true);
  const auto value = check.number("value");
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  // A shopId is required here, unlike in most of the neighbouring requests, but it still has to be
  // the session's own shop.
  if (!sameShop(request, shopId, refusal)) return refusal;
  const auto created = zelmora::CreateDiscountRequest::fromJson(*body);
  if (!saneManualValue(created.discountAction, *value))
    return fail(request, 400, "invalid_request",
                {{"field", "value"}, {"expected", "a sane value"}});
  // discountItem() counts with the same counter, so the numbers of manual discounts may have gaps.
  // The prefix keeps the two kinds of id apart.
  const QString id = u"manual-%1"_s.arg(++discountCounter_);
  Json discount = manualDiscountJson(id, created);
  // The shop is stored next to the discount, as the map is shared by the shops and later look-ups
  // compare it with the session's.
  manualDiscounts_[id] = {session_->shopId, discount};
  return ok(discount);
}

HttpResponse SampleShop::updateDiscount(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto id = check.text("id", true);
  const auto value = check.number("value");
  const auto reason = check.text("reason", false);
  const auto action = check.text("discountAction", true);
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  // Action and value are judged together because the upper limit of 100 holds for a percentage
  // alone.
  const auto parsed = zelmora::fromJson<zelmora::DiscountAction>(action->toStdString());
  if (!parsed || !saneManualValue(*parsed, *value))
    return fail(request, 400, "invalid_request",
                {{"field", "value"}, {"expected", "a sane value"}});
  const auto manual = manualDiscounts_.find(*id);
  if (manual == manualDiscounts_.end() || manual->second.first != session_->shopId)
    return fail(request, 404, "discount_not_found");
  // A reference, so the edits below change the stored discount. Orders that name it by id get the
  // new value the next time they are priced, while a line that was given a copy by
  // applyItemDiscountQty() keeps the old one.
  Json& discount = manual->second.second;
  discount["discountAction"] = action->toStdString();
  discount["discountActionSetting"]["discountValue"] = *value;
  if (reason) discount["reason"] = reason->toStdString();
  return ok(discount);
}

// Removes manual discounts alone; the shop's own aren't searched. An order that still names the id
// loses the discount the next time repriceOrder() runs, which lists it as expired.
HttpResponse SampleShop::deleteDiscount(const HttpRequest& request, const QString& discountId) {
  const auto manual = manualDiscounts_.find(discountId);
  if (manual == manualDiscounts_.end() || manual->second.first != session_->shopId)
    return fail(request, 404, "discount_not_found");
  manualDiscounts_.erase(manual);
  return ok(true);
}

HttpResponse SampleShop::customerCoupons(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  if (!sameShop(request, request.queryValue(u"shopId"_s), refusal)) return refusal;
  const auto phone = request.queryValue(u"customerPhone"_s);
  const QString filter = request.queryValue(u"filter"_s).value_or(QString()).trimmed();
  Json found = Json::array();
  for (const auto& coupon : currentShop().coupons) {
    const QString owner = textOf(coupon, "customerPhone");
    // Coupons without an owner are offered to everybody, the others just to the phone they name.
    if (!owner.isEmpty() && !(phone && samePhone(*phone, owner))) continue;
    if (!runsAt(coupon, now())) continue;
    // The filter may fit either the code or the name; an empty one fits both.
    if (!holds(coupon, "couponCode", filter) && !holds(coupon, "name", filter)) continue;
    found.push_back(coupon);
  }
  return ok(found);
}

HttpResponse SampleShop::couponByCode(const HttpRequest& request, const QString& code) {
  const Json coupon = findCoupon(code, request.queryValue(u"customerPhone"_s));
  if (coupon.is_null()) return fail(request, 400, "coupon_not_found");
  // A coupon that hasn't started yet is refused with the same key as one that is over, since
  // runsAt() doesn't say which side was missed.
  if (!runsAt(coupon, now())) return fail(request, 400, "coupon_expire");
  return ok(coupon);
}

// Tells the till what the chosen discounts and the coupon take off, without storing anything. The
// lines of the body are priced into a cart, and each discount is then worked out on it. Discounts
// that don't count are listed in the answer instead of failing the request.
HttpResponse SampleShop::applyDiscount(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto shopId = check.text("shopId", false);
  const auto phone = check.text("customerPhone", false);
  const Json items = body->value("orderItems", Json());
  const Json ids = body->value("discountIds", Json::array());
  if (!items.is_array()) check.faults.push_back({{"field", "orderItems"}, {"expected", "a list"}});
  if (!ids.is_array()) check.faults.push_back({{"field", "discountIds"}, {"expected", "a list"}});
  // The discounts are priced on the subtotal the till shows: the lines as the shop prices them.
  const zelmora::PriceSession session = priceSession();
  std::vector<zelmora::Product> priced;
  if (check.ok()) {
    for (const auto& item : items) {
      BodyCheck line{item};
      const auto price = line.number("price");
      const auto qty = line.number("qty");
      std::optional<zelmora::Product> one;
      // A negative price or quantity, a product that the catalogue lacks and a line that can't be
      // priced all end in the same fault. The first such line stops the loop, as the subtotal
      // would be wrong without it.
      if (line.ok() && *price >= 0 && *qty >= 0)
        if (const Json* record = catalogueProduct(textOf(item, "productId")))
          one = sample_backend::priceRequestLine(item, *record, itemDiscounts_, session);
      if (!one) {
        check.faults.push_back(
            {{"field", "orderItems"}, {"expected", "lines of the shop's products, price and qty"}});
        break;
      }
      priced.push_back(std::move(*one));
    }
  }
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  zelmora::Cart cart;
  cart.items = zelmora::makeSharedItems(std::move(priced));
  // This subtotal is the yardstick for the minimum spend and the upper limit of what can come off.
  const double subTotal = zelmora::CartExt::subTotal(cart, session);
  if (!sameShop(request, shopId, refusal)) return refusal;
  const bool sampleCustomer = phone && samePhone(*phone, data_.customerPhone);

  double off = 0;
  Json refused = Json::array();
  for (const auto& entry : ids) {
    const QString id =
        entry.is_string() ? QString::fromStdString(entry.get<std::string>()) : QString();
    const Json discount = findDiscount(id);
    const Json setting = discount.is_object()
                             ? discount.value("discountActionSetting", Json::object())
                             : Json::object();
    const double minimum = setting.value("minimumSpendRequired", Json()).is_number()
                               ? setting["minimumSpendRequired"].get<double>()
                               : 0;
    // Refused are unknown discounts, those outside their dates, those whose minimum spend isn't
    // reached and customer discounts for someone else. The minimum is held against the subtotal
    // before any discount, so the order of the ids makes no difference.
    if (discount.is_null() || !runsAt(discount, now()) || subTotal < minimum ||
        (discount.value("isCustomerDiscount", false) && !sampleCustomer)) {
      refused.push_back(id.toStdString());
      continue;
    }
    const double value = setting.value("discountValue", Json()).is_number()
                             ? setting["discountValue"].get<double>()
                             : 0;
    // Each discount is worked out on the same cart, so they add up instead of compounding: one is
    // not taken off what another has left.
    off +=
        sample_backend::orderDiscountOff(textOf(discount, "discountAction"), value, cart, session);
  }
  // The coupon counts as the shop has it, never with the amounts the client sent.
  if (body->contains("coupon") && (*body)["coupon"].is_object()) {
    const Json sent = (*body)["coupon"];
    // Just the code of the sent coupon is used to find the shop's own record. If that fails, the
    // sent id goes into the same list as the refused discounts.
    const Json coupon = findCoupon(textOf(sent, "couponCode"), phone);
    if (coupon.is_null() || !runsAt(coupon, now())) {
      refused.push_back(textOf(sent, "id").toStdString());
    } else {
      off += sample_backend::orderDiscountOff(textOf(coupon, "discountAction"),
                                              coupon.value("discountValue", 0.0), cart, session);
    }
  }
  Json answer = Json::object();
  // No more can come off than the order is worth: discounts of 1200 on a subtotal of 1000 answer
  // 1000. A subtotal below zero answers 0.
  answer["discountedAmount"] = std::min(off, std::max(subTotal, 0.0));
  answer["taxAmount"] = nullptr;
  answer["discountErrorIds"] = refused;
  return ok(answer);
}

zelmora::PriceSession SampleShop::priceSession() {
  return sample_backend::priceSessionOf(currentShop().shop, currentShop().generalSetting);
}

// Null when the shop has no such product. The pointer leads into the shop's product list, so it
// must not be kept beyond createProduct(), which appends to that list.
const Json* SampleShop::catalogueProduct(const QString& productId) {
  for (const Json& product : currentShop().products)
    if (product.value("id", std::string()) == productId.toStdString()) return &product;
  return nullptr;
}

// Works out the amounts of an order from its lines, discountIds, coupon and extraFeeIds, and
// writes them back, so a caller puts these in place first. Discounts and a coupon that no longer
// count are taken off the order and added to expired, which the caller may pass on. It needs a
// session, since prices, discounts and fees are those of the current shop.
void SampleShop::repriceOrder(Json& order, Json& expired) {
  // The order is priced from its remaining lines by the client's own rules.
  const zelmora::PriceSession session = priceSession();
  const zelmora::Cart cart =
      sample_backend::cartOfStoredLines(order.value("orderItems", Json::array()), session);
  const double subTotal = zelmora::CartExt::subTotal(cart, session);
  // An order without a phone is passed on as having none, so coupons that name an owner aren't
  // found for it.
  const std::optional<QString> phone = textOf(order, "customerPhone").isEmpty()
                                           ? std::nullopt
                                           : std::optional(textOf(order, "customerPhone"));
  const bool sampleCustomer = phone && samePhone(*phone, data_.customerPhone);
  const auto offOf = [&](const QString& action, double value) {
    return sample_backend::orderDiscountOff(action, value, cart, session);
  };

  double off = 0;
  Json kept = Json::array();
  const Json ids = order.value("discountIds", Json());
  // A discountIds that is null or missing counts as an empty list; after this the order holds a
  // list in any case.
  for (const Json& entry : ids.is_array() ? ids : Json::array()) {
    const QString id =
        entry.is_string() ? QString::fromStdString(entry.get<std::string>()) : QString();
    const Json discount = findDiscount(id);
    const Json setting = discount.is_object()
                             ? discount.value("discountActionSetting", Json::object())
                             : Json::object();
    const Json minimum = setting.value("minimumSpendRequired", Json());
    // The same conditions as in applyDiscount(), checked anew on every pricing: an order whose
    // lines were voided may have dropped below a minimum spend that it reached when it was placed.
    if (discount.is_null() || !runsAt(discount, now()) ||
        (minimum.is_number() && subTotal < minimum.get<double>()) ||
        (discount.value("isCustomerDiscount", false) && !sampleCustomer)) {
      // The name is null when the discount itself is gone, for example after deleteDiscount().
      expired.push_back({{"id", id.toStdString()},
                         {"name", discount.is_object() ? discount.value("name", Json()) : Json()}});
      continue;
    }
    kept.push_back(id.toStdString());
    const Json value = setting.value("discountValue", Json());
    off += offOf(textOf(discount, "discountAction"), value.is_number() ? value.get<double>() : 0);
  }
  // Just the ids that counted are written back, so a refused discount doesn't return on a later
  // pricing even if the order grows above its minimum again.
  order["discountIds"] = kept;
  // The coupon counts as the shop has it, never with the amounts the client sent.
  const Json sent = order.value("coupon", Json());
  if (sent.is_object()) {
    std::optional<QString> owner = phone;
    // A phone on the coupon itself goes before the phone of the order when the owner is compared.
    if (!textOf(sent, "customerPhone").isEmpty()) owner = textOf(sent, "customerPhone");
    const Json coupon = findCoupon(textOf(sent, "couponCode"), owner);
    if (coupon.is_null() || !runsAt(coupon, now())) {
      expired.push_back(
          {{"id", textOf(sent, "id").toStdString()}, {"name", sent.value("name", Json())}});
      order["coupon"] = nullptr;
    } else {
      // The shop's record replaces what was sent, so the stored order shows the amounts it was
      // priced with.
      order["coupon"] = coupon;
      const Json value = coupon.value("discountValue", Json());
      off += offOf(textOf(coupon, "discountAction"), value.is_number() ? value.get<double>() : 0);
    }
  }
  std::vector<zelmora::ExtraFee> applying;
  const Json feeIds = order.value("extraFeeIds", Json());
  // An id that fits no fee of the shop is passed over without a word. updateOrderExtraFees()
  // refuses such ids before it gets here, while voidOrder() hands over what the client sent.
  for (const Json& entry : feeIds.is_array() ? feeIds : Json::array())
    for (const auto& fee : currentShop().extraFees)
      if (entry.is_string() && fee.id == QString::fromStdString(entry.get<std::string>()))
        applying.push_back(fee);
  // Discounts go in as one sum and the fees as records; how they combine with the tax is settled
  // in one place, so that placed and edited orders come out alike.
  const auto figures = sample_backend::figuresOf(cart, off, applying, session);
  order["subTotal"] = figures.subTotal;
  order["taxAmount"] = figures.taxAmount;
  order["discountAmount"] = figures.discountAmount;
  order["extraFee"] = figures.extraFee;
  order["grandTotal"] = figures.grandTotal;
  order["itemQuantity"] = sample_backend::remainingUnits(order.value("orderItems", Json::array()));
}

// A paid order keeps its price: nothing of it may be paid yet.
HttpResponse SampleShop::handleCartRule(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto orderId = check.text("orderId", true);
  const Json ids = body->value("discountIds", Json::array());
  const Json coupon = body->value("coupon", Json());
  // A null discountIds isn't a list and is refused, while leaving the key out stands for no
  // discounts at all.
  if (!ids.is_array() ||
      !std::all_of(ids.begin(), ids.end(), [](const Json& id) { return id.is_string(); }))
    check.faults.push_back({{"field", "discountIds"}, {"expected", "a list of ids"}});
  if (!coupon.is_null() && !coupon.is_object())
    check.faults.push_back({{"field", "coupon"}, {"expected", "an object or null"}});
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  Json* found = findOrder(*orderId);
  if (!found) return fail(request, 404, "order_not_found");
  // One transaction is enough to close the order to this change, even a draft or one that failed
  // or was canceled. An order marked completed is closed without any.
  if (found->value("status", std::string()) == "completed" ||
      !found->value("orderTransactions", Json::array()).empty())
    return fail(request, 400, "order_has_paid");
  (*found)["discountIds"] = ids;
  (*found)["coupon"] = coupon;
  Json expired = Json::array();
  repriceOrder(*found, expired);
  // The answer carries the order as priced and the discounts that were dropped on the way, so the
  // till can name them.
  return ok({{"order", *found}, {"expiredDiscount", expired}});
}

HttpResponse SampleShop::updateOrderExtraFees(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto orderId = check.text("orderId", true);
  const Json ids = body->value("extraFeeIds", Json());
  if (!ids.is_array() ||
      !std::all_of(ids.begin(), ids.end(), [](const Json& id) { return id.is_string(); }))
    check.faults.push_back({{"field", "extraFeeIds"}, {"expected", "a list of ids"}});
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  // All ids are checked before the order is even looked up, so one unknown fee refuses the whole
  // change and the order keeps the fees it had.
  for (const Json& id : ids) {
    const bool known = std::any_of(currentShop().extraFees.begin(), currentShop().extraFees.end(),
                                   [&](const zelmora::ExtraFee& fee) {
                                     return fee.id == QString::fromStdString(id.get<std::string>());
                                   });
    if (!known) return fail(request, 400, "extra_fee_not_found", Json::array({id}));
  }
  Json* found = findOrder(*orderId);
  if (!found) return fail(request, 404, "order_not_found");
  // The same rule as in handleCartRule(): fees change the total, so they are fixed once a
  // transaction exists.
  if (found->value("status", std::string()) == "completed" ||
      !found->value("orderTransactions", Json::array()).empty())
    return fail(request, 400, "order_has_paid");
  (*found)["extraFeeIds"] = ids;
  Json expired = Json::array();
  // Pricing may drop a discount that no longer counts. That isn't reported here, as the answer is
  // a plain true.
  repriceOrder(*found, expired);
  return ok(true);
}

// Works out the price of one product, or one of its sizes, after a manual discount, and remembers
// it under a new id. The catalogue isn't changed: the price goes into itemDiscounts_, and that map
// is handed to the pricing of lines in applyDiscount() and pricedLine().
HttpResponse SampleShop::discountItem(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto productId = check.text("productId", true);
  const auto sizeId = check.text("productSizeId", false);
  const auto shopId = check.text("shopId", false);
  const Json discount = body->value("discount", Json());
  std::optional<double> value;
  std::optional<QString> action;
  if (!discount.is_object()) {
    check.faults.push_back({{"field", "discount"}, {"expected", "an object"}});
  } else {
    BodyCheck inner{discount};
    value = inner.number("value");
    action = inner.text("discountAction", true);
    // The faults of the nested object join those of the body, so the client gets them in one
    // refusal.
    for (auto& fault : inner.faults) check.faults.push_back(fault);
  }
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  if (!sameShop(request, shopId, refusal)) return refusal;
  const auto applied = check.text("applyDiscountedId", false);
  // The new price is taken off the price the line had: the sale price the client names, else
  // the list price. Off the list price, a discount on a sale price would raise it.
  const auto inForce = [&](double listPrice, const std::optional<zelmora::DiscountModel>& single,
                           const std::vector<zelmora::DiscountModel>& several) {
    if (!applied) return listPrice;
    if (single && single->id == applied) return single->price;
    for (const auto& d : several)
      if (d.id == applied) return d.price;
    // An id that fits none of the discounts falls back to the list price and isn't treated as an
    // error.
    return listPrice;
  };
  std::optional<double> base;
  for (const auto& json : currentShop().products) {
    if (json["id"] != productId->toStdString()) continue;
    const auto product = zelmora::decodeJson<zelmora::Product>(json);
    base = inForce(product.price, product.discount, product.discounts);
    if (sizeId) {
      // With a size the product's own price doesn't count. base is emptied and stays so when no
      // size has the id, which ends in product_not_found below.
      base.reset();
      for (const auto& size : product.productSizes)
        if (size.id == sizeId) base = inForce(size.price, size.discount, size.discounts);
    }
  }
  if (!base) return fail(request, 404, "product_not_found");
  // From a base of 2000, 15 percent give 2000 - 300 = 1700 and a fixed amount of 500 gives 1500.
  // An unknown action is worked out as an amount here, but the next test refuses it.
  const double price =
      *action == u"fixed_percent"_s ? *base - amountOff(*action, *value, *base) : *base - *value;
  // A price of exactly 0 is allowed, so a line can be given away; a discount larger than the price
  // is refused.
  if (*value < 0 || price < 0 || (*action != u"fixed_percent"_s && *action != u"fixed_amount"_s))
    return fail(request, 400, "invalid_request",
                {{"field", "discount"}, {"expected", "a sane value"}});
  const QString made = u"item-discount-%1"_s.arg(++discountCounter_);
  // The finished price is stored, not the rule that led to it. A later change of the product's
  // price doesn't alter this entry.
  itemDiscounts_[made] = price;
  return ok({{"price", price}, {"discountId", made.toStdString()}});
}

// ---- orders ----------------------------------------------------------------------------------

namespace {
// The statuses of an order that is still being served, as the client's editor expects them.
bool isOpenOrder(const Json& order) {
  const std::string status = order.value("status", std::string());
  return status == "confirm" || status == "processing";
}
}  // namespace

// A number is held while an open order of the same shop carries it and is free again once that
// order is completed. exceptId leaves one order out, so that an order being edited doesn't clash
// with its own number.
bool SampleShop::ticketTaken(const QString& shopId, qint64 ticket, const QString& exceptId) const {
  for (const auto& [id, order] : orders_) {
    if (id == exceptId || order.value("shopId", std::string()) != shopId.toStdString()) continue;
    if (!isOpenOrder(order)) continue;
    const Json& held = order.value("ticketNumber", Json());
    // Just whole numbers are compared; an order without a ticket holds none.
    if (held.is_number_integer() && held.get<qint64>() == ticket) return true;
  }
  return false;
}

// Lines without an id (the client sends null) get one of the shop's, so that voids can name them.
std::string SampleShop::nextLineId() {
  return u"item-%1"_s.arg(++lineCounter_).toStdString();
}

// One line as the shop stores it, priced from its catalogue by the client's rules; none for a
// product the catalogue lacks. A time-billed line is priced by the hours it ran when it is
// completed, so it is kept as sent.
std::optional<Json> SampleShop::pricedLine(const Json& item) {
  // Passed on without a look at the catalogue. Callers that need to know whether the product
  // exists have to check that themselves, as placeOrder() does.
  if (item.value("productType", std::string()) == "billable") return item;
  const QString productId = textOf(item, "productId");
  const Json* product = catalogueProduct(productId);
  if (!product) return std::nullopt;
  const zelmora::PriceSession session = priceSession();
  const auto one = sample_backend::priceRequestLine(item, *product, itemDiscounts_, session);
  if (!one) return std::nullopt;
  // Takes the sent line for what was chosen and the priced product for the amounts.
  return sample_backend::storedLine(item, *one, session);
}

// Checks the body, prices the lines, finds the table and checks the ticket before the order gets a
// number and is stored, so a refused request leaves nothing behind.
HttpResponse SampleShop::placeOrder(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto shopId = check.text("shopId", false);
  const auto tableId = check.text("tableId", false);
  const Json items = body->value("orderItems", Json());
  // A toGo that is missing, null or not a boolean counts as false, and the order then needs a
  // table.
  const bool toGo = body->value("toGo", Json()).is_boolean() && (*body)["toGo"].get<bool>();
  const Json ticket = body->value("ticketNumber", Json());
  if (!ticket.is_null() && !ticket.is_number_integer())
    check.faults.push_back({{"field", "ticketNumber"}, {"expected", "a whole number"}});
  if (!items.is_array() || items.empty())
    check.faults.push_back({{"field", "orderItems"}, {"expected", "a list of lines"}});
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  if (!sameShop(request, shopId, refusal)) return refusal;
  // Gift cards are found in the shop's giftCards and not among its products, so they have to
  // branch off before the product checks below.
  if (body->value("orderItemType", Json()) == "gift_card")
    return placeGiftCardOrder(request, *body);
  SampleShopData& shop = currentShop();

  // The shop prices the lines itself, as the client's rules do; what the client sent as amounts
  // only names what was chosen.
  Json stored = Json::array();
  for (const auto& item : items) {
    BodyCheck line{item};
    const auto productId = line.text("productId", true);
    const auto price = line.number("price");
    const auto qty = line.number("qty");
    if (!line.ok() || *qty <= 0 || *price < 0)
      return fail(request, 400, "invalid_request",
                  Json::array({{{"field", "orderItems"},
                                {"expected", "lines with a product, a price and qty above 0"}}}));
    // Checked apart from pricedLine(), which lets a billable line through without looking at the
    // catalogue.
    const bool known = std::any_of(shop.products.begin(), shop.products.end(), [&](const Json& p) {
      return p.value("id", std::string()) == productId->toStdString();
    });
    if (!known) return fail(request, 400, "product_not_found", Json::array({item}));
    auto priced = pricedLine(item);
    if (!priced) return fail(request, 400, "product_not_found", Json::array({item}));
    stored.push_back(std::move(*priced));
  }
  const zelmora::TableInfo* table = nullptr;
  if (!toGo) {
    for (const auto& t : shop.tables) {
      if (tableId && t.id == *tableId) table = &t;
    }
    // Reached with no tableId as well as with one that the shop doesn't have. A to-go order skips
    // the table altogether.
    if (!table) return fail(request, 400, "table_not_found");
  }
  // The order has no id yet, so there is none to leave out of the search.
  if (ticket.is_number_integer() && ticketTaken(shop.id(), ticket.get<qint64>(), QString()))
    return fail(request, 400, "ticket_number_is_duplicated");

  const QString id = u"order-%1"_s.arg(++orderCounter_);
  // Begins with the whole body, so that the customer, the discounts, the coupon and other header
  // values are kept as sent. The fields that the shop decides are overwritten afterwards, and
  // repriceOrder() replaces the amounts.
  Json order = *body;
  order["id"] = id.toStdString();
  order["shopId"] = shop.id().toStdString();
  order["status"] = "confirm";
  order["orderItems"] = stored;
  for (Json& line : order["orderItems"])
    if (!line.value("id", Json()).is_string()) line["id"] = nextLineId();
  if (table) order["tableName"] = table->name.value_or(QString()).toStdString();
  Json expired = Json::array();
  // Discounts that don't count are dropped here and not named in the answer; the till sees their
  // absence in grandTotal.
  repriceOrder(order, expired);
  stampNewOrder(order, shop.id());
  // Stored before it is announced, so whoever reads the order because of the announcement finds
  // it.
  orders_[id] = order;
  announcePlacedOrder(order);
  return ok({{"result", true}, {"orderId", id.toStdString()}, {"grandTotal", order["grandTotal"]}});
}

// A sale of the shop's gift cards: each line names a card the shop sells, at its price, in whole
// units. No table and no kitchen: an open to-go order, paid later (payment-gift-card), that
// keeps the buyer the client named.
HttpResponse SampleShop::placeGiftCardOrder(const HttpRequest& request, const Json& body) {
  if (body.value("paymentMethod", Json()) != "pay_later")
    return fail(request, 400, "invalid_request",
                Json::array({{{"field", "paymentMethod"}, {"expected", "pay_later"}}}));
  SampleShopData& shop = currentShop();
  Json lines = Json::array();
  double total = 0;
  std::int64_t units = 0;
  for (const Json& item : body["orderItems"]) {
    const Json qty = item.is_object() ? item.value("qty", Json()) : Json();
    const Json price = item.is_object() ? item.value("price", Json()) : Json();
    // 1 and 3 pass, while 0, 2.5 and anything above a million are refused. A price must be
    // present, but its value is judged further down against the card's.
    if (!qty.is_number() || !(qty.get<double>() >= 1) || qty.get<double>() > 1e6 ||
        std::floor(qty.get<double>()) != qty.get<double>() || !price.is_number())
      return fail(request, 400, "invalid_request",
                  Json::array({{{"field", "orderItems"},
                                {"expected", "gift cards with a price and a whole qty from 1"}}}));
    const std::string cardId = item.value("productId", Json()).is_string()
                                   ? item["productId"].get<std::string>()
                                   : std::string();
    const auto card =
        std::find_if(shop.giftCards.begin(), shop.giftCards.end(),
                     [&](const Json& c) { return c.value("id", std::string()) == cardId; });
    if (cardId.empty() || card == shop.giftCards.end())
      return fail(request, 400, "gift_card_not_found", Json::array({item}));
    const double unit = card->value("price", 0.0);
    // The sent price has to be the card's price to the cent. A till with an outdated list is
    // refused rather than having the buyer charged a sum that was never shown.
    if (price.get<double>() != unit)
      return fail(request, 400, "invalid_amount", Json::array({item}));
    const auto n = static_cast<std::int64_t>(qty.get<double>());
    // The line is built from the shop's card record, with just the id and the quantity taken from
    // the client: two cards at 5000 give a line total of 10000.
    lines.push_back({{"id", nextLineId()},
                     {"productId", cardId},
                     {"productName", card->value("name", Json())},
                     {"productType", "gift_card"},
                     {"qty", n},
                     {"price", unit},
                     {"total", unit * static_cast<double>(n)},
                     {"qtyRefunded", 0}});
    total += unit * static_cast<double>(n);
    units += n;
  }
  const QString id = u"order-%1"_s.arg(++orderCounter_);
  // repriceOrder() isn't used here. There is no tax and no discount, so subtotal and grand total
  // are both the plain sum of the lines.
  Json order = {{"id", id.toStdString()},
                {"shopId", shop.id().toStdString()},
                {"status", "confirm"},
                {"toGo", true},
                {"orderItemType", "gift_card"},
                {"orderItems", std::move(lines)},
                {"subTotal", total},
                {"taxAmount", 0},
                {"grandTotal", total},
                {"itemQuantity", units},
                {"paymentMethod", "pay_later"},
                {"orderTransactions", Json::array()}};
  // Just texts are copied; a null or a value of another type is left out of the order.
  for (const char* key : {"customerId", "customerName", "customerEmail", "customerPhone"})
    if (body.value(key, Json()).is_string()) order[key] = body[key];
  stampNewOrder(order, shop.id());
  orders_[id] = order;
  return ok({{"result", true}, {"orderId", id.toStdString()}, {"grandTotal", total}});
}

// Answers true when the number is still free, so the result of ticketTaken() is turned round. An
// order that is being edited sends its own id and may keep its number.
HttpResponse SampleShop::uniqueTicket(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto shopId = check.text("shopId", false);
  const auto orderId = check.text("orderId", false);
  const Json ticket = body->value("ticketNumber", Json());
  if (!ticket.is_number_integer())
    check.faults.push_back({{"field", "ticketNumber"}, {"expected", "a whole number"}});
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  if (!sameShop(request, shopId, refusal)) return refusal;
  return ok(!ticketTaken(session_->shopId, ticket.get<qint64>(), orderId.value_or(QString())));
}

HttpResponse SampleShop::order(const HttpRequest& request, const QString& orderId) {
  const Json* found = findOrder(orderId);
  // The customers' past orders are read like any other (a reorder loads them); nothing else
  // reaches them.
  if (const auto past = pastOrders_.find(session_->shopId); !found && past != pastOrders_.end())
    for (const Json& order : past->second)
      if (order.value("id", std::string()) == orderId.toStdString()) found = &order;
  if (!found) return fail(request, 404, "order_not_found");
  return ok(sample_backend::withItemQuantity(*found));
}

// The order as the receipts and tickets print it: what the client's print record reads of it.
HttpResponse SampleShop::orderPrint(const HttpRequest& request, const QString& orderId) {
  const Json* found = findOrder(orderId);
  if (!found) return fail(request, 404, "order_not_found");
  try {
    // Each line names its product's category, as the kitchen stations' scope reads it.
    Json order = *found;
    if (order.contains("orderItems") && order["orderItems"].is_array()) {
      for (Json& line : order["orderItems"]) {
        // A category that the line already names stays. The others are found through the itemIds
        // of the shop's categories, and a product listed in several gets the last one.
        if (!line.is_object() || (line.contains("categoryId") && !line["categoryId"].is_null()))
          continue;
        for (const auto& category : currentShop().categories)
          if (category.contains("itemIds") && category["itemIds"].is_array())
            for (const auto& item : category["itemIds"])
              if (line.contains("productId") && item == line["productId"])
                line["categoryId"] = category["id"];
      }
    }
    // Works on the copy with the categories filled in; the stored order doesn't receive them.
    return ok(printForm(std::move(order)));
  } catch (const std::exception&) {
    return fail(request, 500, "internal_error");
  }
}

// A manual discount on some units of a stored order's line; a null discount id takes the line's
// manual discount off. The totals stay as placed: the client shows the discount from the line.
HttpResponse SampleShop::applyItemDiscountQty(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto orderId = check.text("orderId", true);
  const auto lineId = check.text("orderItemId", true);
  const auto reason = check.text("reason", false);
  const Json discountId = body->value("discountId", Json());
  if (!discountId.is_null() && !discountId.is_string())
    check.faults.push_back({{"field", "discountId"}, {"expected", "a text or null"}});
  // Taking a discount off needs no quantity, so none is asked for. The 0 just fills the place and
  // isn't read in that case.
  const auto qty = discountId.is_null() ? std::optional<double>(0) : check.number("discountQty");
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  Json* found = findOrder(*orderId);
  if (!found) return fail(request, 404, "order_not_found");
  Json* line = nullptr;
  for (Json& item : (*found)["orderItems"])
    if (item.value("id", std::string()) == lineId->toStdString()) line = &item;
  if (!line) return fail(request, 404, "item_not_found");
  Json discount;
  if (discountId.is_string()) {
    const auto manual =
        manualDiscounts_.find(QString::fromStdString(discountId.get<std::string>()));
    if (manual == manualDiscounts_.end() || manual->second.first != session_->shopId)
      return fail(request, 404, "discount_not_found");
    // The discount can cover some units of the line but not more than it has: of 3 units, 1 to 3
    // are accepted.
    if (*qty < 1 || *qty > line->value("qty", 0.0))
      return fail(request, 400, "invalid_request",
                  {{"field", "discountQty"}, {"expected", "1 up to the line's quantity"}});
    // A copy, to which the reason and the number of units are added. The manual discount itself
    // stays as it was made and can be used on other lines.
    discount = manual->second.second;
    discount["description"] = reason ? reason->toStdString() : std::string();
    discount["discountQty"] = static_cast<std::int64_t>(*qty);
  }
  Json kept = Json::array();
  // Discounts of other types stay on the line. The old manual one goes in either case, so a line
  // holds at most one manual discount and a second call replaces the first.
  for (const Json& d : line->value("discounts", Json::array()))
    if (d.value("discountType", std::string()) != "kiosk") kept.push_back(d);
  if (!discount.is_null()) kept.push_back(discount);
  (*line)["discounts"] = kept;
  return ok(true);
}

// Stops the running billable lines now and prices them by the hours they ran (at the line's
// hourly price, whole minutes), then re-prices the order; the order no longer needs completing.
HttpResponse SampleShop::completeTimeOrder(const HttpRequest& request, const QString& orderId) {
  Json* found = findOrder(orderId);
  if (!found) return fail(request, 404, "order_not_found");
  const qint64 stoppedAt = now();
  const std::string stopped =
      zelmora::DateTime::fromMillisecondsSinceEpoch(stoppedAt, true).toIso8601String();
  for (Json& item : (*found)["orderItems"]) {
    if (item.value("productType", std::string()) != "billable") continue;
    Json& meta = item["metaData"];
    // A line that already has an endTime was stopped before and keeps its total, so calling this
    // twice doesn't bill the time in between.
    if (!meta.is_object() || meta.contains("endTime")) continue;
    meta["endTime"] = stopped;
    const auto start = zelmora::DateTime::tryParse(meta.value("startTime", std::string()));
    // A start time that can't be read, or one later than now, counts as no time at all and gives a
    // total of 0.
    const qint64 ranMs =
        start ? std::max<qint64>(0, stoppedAt - start->millisecondsSinceEpoch()) : 0;
    // The hourly price in the line's metaData goes before the price of the line itself.
    const double hourly = meta.value("price", item.value("price", 0.0));
    // The integer division drops the seconds: 95 minutes and 40 seconds at 6000 an hour count as
    // 95 minutes, 6000 * 95 / 60 = 9500.
    const double total = std::round(hourly * static_cast<double>(ranMs / 60000) / 60.0);
    item["total"] = total;
  }
  Json expired = Json::array();
  // Runs after the loop, when each stopped line has its total, so that the order is priced once
  // from final amounts.
  repriceOrder(*found, expired);
  (*found)["isNeedCompleteItem"] = false;
  return ok(true);
}

namespace {
bool isDeletedLine(const Json& line) {
  return line.contains("deletedAt") && !line["deletedAt"].is_null();
}

// A whole quantity of at least 1, or none.
std::optional<std::int64_t> wholeQty(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double qty = value.get<double>();
  // 2 and 2.0 are both accepted, 0 and 1.5 aren't. The upper limit keeps the conversion to an
  // integer well within its range.
  if (!(qty >= 1) || qty > 1e9 || std::floor(qty) != qty) return std::nullopt;
  return static_cast<std::int64_t>(qty);
}

// Scales the line's stored amounts of all its units to `qty` of them.
void scaleLineAmounts(Json& line, double from, double qty) {
  // Dividing by a quantity of 0 makes no sense, so such a line is left alone. Otherwise a line of
  // 3 units with a total of 1000 gives 333 for one unit and 667 for two, as each part is rounded
  // by itself.
  if (from <= 0) return;
  // The discount is stored per unit and stays.
  for (const char* key : {"total", "taxAmount"})
    if (line.value(key, Json()).is_number())
      line[key] = std::round(line[key].get<double>() * qty / from);
}
}  // namespace

// One save of an order edit: voids on the stored lines, new lines, the header values, the
// discounts and the fees, then the order priced anew. A voided unit is kept as a line of its
// own with "deletedAt" and its reason (a line voided whole is marked itself), so that the
// order read back shows it as voided and nothing makes or charges it again. A row naming a
// line still in the order adds its quantity there (a service line takes its corrected times
// instead); any other row is a new line. A completed order is refused as paid.
HttpResponse SampleShop::voidOrder(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto orderId = check.text("orderId", true);
  const Json voids = body->value("deleteOrderItems", Json::array());
  const Json added = body->value("orderItems", Json::array());
  if (!voids.is_array())
    check.faults.push_back({{"field", "deleteOrderItems"}, {"expected", "a list"}});
  if (!added.is_array()) check.faults.push_back({{"field", "orderItems"}, {"expected", "a list"}});
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  // Checked before anything else is done with the rows, because the quantity is dereferenced
  // without a test when it is added to a line further down.
  for (const Json& row : added) {
    if (!row.is_object() || !wholeQty(row.value("qty", Json())))
      return fail(request, 400, "invalid_request",
                  {{"field", "orderItems"}, {"expected", "lines with a qty of at least 1"}});
  }
  Json* found = findOrder(*orderId);
  if (!found) return fail(request, 404, "order_not_found");
  if (found->value("status", std::string()) == "completed")
    return fail(request, 400, "order_has_paid");
  // Checked on a copy: a refused save leaves the stored order as it was.
  Json edited = *found;
  // A reference into the copy, so voids and additions build up in edited and reach the stored
  // order in one move at the end.
  Json& lines = edited["orderItems"];
  if (!lines.is_array()) lines = Json::array();
  // Searches anew on each call, because inserting a voided part shifts the lines behind it. Voided
  // lines aren't found, so a unit that is gone can't be voided again or added to.
  const auto lineAt = [&](const Json& id) -> std::optional<std::size_t> {
    if (!id.is_string()) return std::nullopt;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!isDeletedLine(lines[i]) && lines[i].value("id", Json()) == id) return i;
    return std::nullopt;
  };
  // Taken once, so that all voids of this save and the order's updatedAt carry the same time.
  const std::string voidedAt =
      zelmora::DateTime::fromMillisecondsSinceEpoch(now(), true).toIso8601String();
  for (const Json& v : voids) {
    const auto at = v.is_object() ? lineAt(v.value("id", Json())) : std::nullopt;
    if (!at) return fail(request, 404, "item_not_found", Json::array({v}));
    const auto qty = wholeQty(v.value("qty", Json()));
    const double held = numberIn(lines[*at], "qty");
    // The quantity is held against what the line has at this moment, so two voids of the same line
    // in one save can't take more than it had.
    if (!qty || static_cast<double>(*qty) > held)
      return fail(request, 400, "invalid_request",
                  {{"field", "deleteOrderItems"}, {"expected", "1 up to the line's quantity"}});
    const double removed = static_cast<double>(*qty);
    const Json reason = v.value("reason", Json());
    // A line voided whole keeps its id, quantity and amounts and is just marked.
    if (removed == held) {
      lines[*at]["deletedAt"] = voidedAt;
      lines[*at]["reason"] = reason;
      continue;
    }
    // Voiding 1 of 3 units splits the line: a copy with a new id, quantity 1 and the deletedAt
    // mark, and the line itself with the remaining 2. The amounts of both are scaled from the 3
    // units they stood for.
    Json voided = lines[*at];
    voided["id"] = nextLineId();
    voided["qty"] = static_cast<std::int64_t>(removed);
    voided["qtyRefunded"] = 0;
    voided["deletedAt"] = voidedAt;
    voided["reason"] = reason;
    scaleLineAmounts(voided, held, removed);
    scaleLineAmounts(lines[*at], held, held - removed);
    lines[*at]["qty"] = static_cast<std::int64_t>(held - removed);
    // Put right behind the line it came from, so the voided part shows next to what is left of it.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*at) + 1, std::move(voided));
  }
  for (Json row : added) {
    // Looked up after the voids. A row that names a line voided whole in this same save no longer
    // finds it and goes in as a new line.
    const auto at = lineAt(row.value("id", Json()));
    if (!at) {
      // A new line is priced as a placed one: what the client sent only names what was chosen.
      auto priced = pricedLine(row);
      if (!priced) return fail(request, 400, "product_not_found", Json::array({row}));
      if (!priced->value("id", Json()).is_string()) (*priced)["id"] = nextLineId();
      lines.push_back(std::move(*priced));
      continue;
    }
    Json& line = lines[*at];
    // The quantity of a time-billed line isn't touched; its metaData is replaced as sent, and the
    // row does nothing when it has none.
    if (line.value("productType", std::string()) == "billable") {
      if (row.contains("metaData")) line["metaData"] = row["metaData"];
      continue;
    }
    const double held = numberIn(line, "qty");
    const double more = static_cast<double>(*wholeQty(row["qty"]));
    // The amounts grow with the quantity at the line's own price: 2 units with a total of 900 and
    // one more give 1350. The catalogue isn't asked again.
    scaleLineAmounts(line, held, held + more);
    line["qty"] = static_cast<std::int64_t>(held + more);
  }
  // Just the keys that the body contains are taken over, null included. A till clears a coupon or
  // a table by sending null and keeps it by leaving the key out.
  for (const char* key :
       {"toGo", "tableId", "tableName", "ticketNumber", "customerId", "customerName",
        "customerPhone", "customerEmail", "discountIds", "extraFeeIds", "coupon"})
    if (body->contains(key)) edited[key] = (*body)[key];
  Json expired = Json::array();
  // Comes after the header values, since the discounts, the coupon, the phone and the fees just
  // copied take part in the price.
  repriceOrder(edited, expired);
  edited["updatedAt"] = voidedAt;
  *found = std::move(edited);
  // Sent once the stored order has been replaced, so a reader that follows the announcement gets
  // the edited lines.
  announceLinesChanged(session_->shopId, {*orderId});
  return ok(true);
}

// Sets the outcome of a waiting payment from outside a request. Without forge a draft is settled
// as its terminal would do it. With forge just the message goes out and the stored transaction
// stays as it is, so the client can be shown an outcome that the shop doesn't confirm. None is
// answered for an unknown status, an unknown transaction or one that is no longer a draft.
std::optional<QString> SampleShop::publishPaymentResult(const QString& transactionId,
                                                        const QString& status,
                                                        const QString& failureMessage, bool forge) {
  static const char* const kStatuses[] = {"succeeded", "failed", "canceled"};
  // Points to the literal in the list rather than to the caller's text, because the functions
  // below take a plain C string.
  const char* known = nullptr;
  for (const char* name : kStatuses)
    if (status == QLatin1String(name)) known = name;
  if (!known) return std::nullopt;
  for (auto& [orderId, order] : orders_) {
    if (!order.contains("orderTransactions") || !order["orderTransactions"].is_array()) continue;
    for (const Json& t : order["orderTransactions"]) {
      if (t.value("id", std::string()) != transactionId.toStdString()) continue;
      if (forge) {
        publishPaymentMessage(order, t, orderId, transactionId, known, failureMessage);
        return transactionId;
      }
      if (t.value("status", std::string()) != "draft") return std::nullopt;
      // The loops must end right after this, as settling can append to the list being walked.
      settleTransaction(orderId, transactionId, known, failureMessage);
      return transactionId;
    }
  }
  return std::nullopt;
}

// Marks an order as completed without any payment. It searches orders_ directly, so it works for
// each shop and without a session.
std::optional<QString> SampleShop::completeOrder(const QString& orderId) {
  const auto found = orders_.find(orderId);
  if (found == orders_.end()) return std::nullopt;
  found->second["status"] = "completed";
  return orderId;
}

// Reopens a completed order.
HttpResponse SampleShop::recallOrder(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto orderId = check.text("orderId", true);
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  Json* found = findOrder(*orderId);
  if (!found) return fail(request, 404, "order_not_found");
  // Just the status goes back. The transactions stay on the order, so handleCartRule() and
  // updateOrderExtraFees() go on refusing changes when there are any.
  if (found->value("status", std::string()) != "completed")
    return fail(request, 400, "order_is_not_completed");
  (*found)["status"] = "confirm";
  return ok(true);
}

HttpResponse SampleShop::updatePax(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto orderId = check.text("orderId", true);
  const auto pax = check.number("pax");
  // At least one guest. The number is stored as an integer, so a fraction is cut off.
  if (check.ok() && *pax < 1)
    check.faults.push_back({{"field", "pax"}, {"expected", "at least 1"}});
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  Json* found = findOrder(*orderId);
  if (!found) return fail(request, 404, "order_not_found");
  (*found)["pax"] = static_cast<std::int64_t>(*pax);
  return ok(true);
}

// ---- payments --------------------------------------------------------------------------------

Json* SampleShop::findOrder(const QString& orderId) {
  const auto found = orders_.find(orderId);
  // Another shop's order is as unknown as a missing one.
  if (found == orders_.end() ||
      found->second.value("shopId", std::string()) != session_->shopId.toStdString())
    return nullptr;
  // Leads to the stored order itself, so changes through the pointer are kept. Handlers that must
  // be able to refuse halfway work on a copy instead, as voidOrder() does.
  return &found->second;
}

// Searches the orders of the session's shop and answers null when none has the transaction. The
// pointer leads into an order's list of transactions and must not be used after another one has
// been appended to that list.
Json* SampleShop::findTransaction(const QString& transactionId) {
  for (auto& [id, order] : orders_) {
    if (order.value("shopId", std::string()) != session_->shopId.toStdString()) continue;
    if (!order.contains("orderTransactions") || !order["orderTransactions"].is_array()) continue;
    for (Json& t : order["orderTransactions"])
      if (t.value("id", std::string()) == transactionId.toStdString()) return &t;
  }
  return nullptr;
}

// Cash, the stand-alone terminal, pay later and custom methods settle at once; a card on an
// integrated terminal or an online method leaves a draft whose outcome comes later.
HttpResponse SampleShop::payOrder(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  // The amounts, the order, the gift cards, the method and the terminal are all checked before
  // recordPayment() makes the first change, so a refused payment leaves no trace on the order or
  // the cards.
  const auto paying = paymentBody(request, refusal);
  if (!paying) return refusal;
  const Json& body = paying->json;
  const QString& orderId = paying->orderId;
  const auto& terminalId = paying->terminalId;
  double tip = 0, proceeds = 0, giftCards = 0;
  if (!readCents(body, "tip", tip) || !readCents(body, "proceeds", proceeds) ||
      !readCents(body, "giftCardAmount", giftCards))
    return fail(request, 400, "invalid_amount");

  Json* stored = findOrder(orderId);
  if (!stored) return fail(request, 404, "order_not_found");
  const auto order = zelmora::decodeJson<zelmora::Order>(*stored);
  // The gift cards cover their part first: with 5000 unpaid and 2000 on cards, 3000 are left for
  // the chosen method.
  const double due = order.unpaidAmount() - giftCards;
  // Asks for the unpaid amount before the cards are taken off, so a payment that the cards cover
  // in full isn't mistaken for one on a paid order.
  if (!(order.unpaidAmount() > 0)) return fail(request, 400, "order_is_done");

  Json groups = Json::array();
  if (!readGiftCardGroups(body, order.unpaidAmount(), giftCards, groups))
    return fail(request, 400, "invalid_amount");

  const zelmora::PaymentMethodModel* method = offeredMethod(*paying);
  if (!method) return fail(request, 400, "invalid_payment_method");
  const auto type = *method->type;
  // Cash has to cover the remainder and the tip: 3000 due with a tip of 200 need at least 3200
  // handed over. For other methods the proceeds aren't looked at.
  if (due < 0 || (type == zelmora::PaymentMethodTypeEnum::cash && proceeds < due + tip))
    return fail(request, 400, "invalid_amount");
  const bool later = method->isOnlinePayment();
  // Tested before anything is recorded, so an unknown terminal leaves no draft behind on the
  // order.
  if (later && method->terminalType() == zelmora::PaymentTerminalType::online &&
      !knowsTerminal(terminalId))
    return fail(request, 400, "connect_reader_fail");

  // The amount includes the tip but not the part paid by gift card, which spendGiftCards() records
  // as a transaction of its own.
  const QString transactionId = recordPayment(*stored, *paying, *method, due + tip, tip, proceeds);
  // The cards are spent when the payment succeeds: now, or when a waiting one settles.
  if (!groups.empty()) {
    if (later)
      (*stored)["orderTransactions"].back()["pendingGiftCardGroups"] = groups;
    else
      spendGiftCards(*stored, groups);
  }
  // Started after the card groups have been noted on the draft, so that the outcome finds them
  // there whenever it comes.
  if (later && method->terminalType() == zelmora::PaymentTerminalType::online)
    settleOnTerminal(session_->shopId, orderId, transactionId);
  Json answer = {{"result", true},
                 {"orderId", orderId.toStdString()},
                 {"orderTransactionId", transactionId.toStdString()}};
  // Just an online method with a link gets a clientSecret. A card on a terminal has none, and its
  // outcome arrives as a message.
  if (later) {
    if (const auto secret = payLinkSecret(*method, transactionId))
      answer["clientSecret"] = secret->toStdString();
  }
  return ok(answer);
}

// A QR method is paid by opening its link, which the client shows as a code; the wallet answers
// the code of that link already drawn, as a PNG data address.
std::optional<QString> SampleShop::payLinkSecret(const zelmora::PaymentMethodModel& method,
                                                 const QString& transactionId) const {
  if (!method.provider || !method.provider->service) return std::nullopt;
  // The link ends in the transaction id, which handle() cuts off again to find the payment it
  // settles.
  const QString link = contentBaseUrl_ + kPayLinkPath + transactionId;
  switch (*method.provider->service) {
    case zelmora::PaymentProviderServiceEnum::QRPAY:
      return link;
    case zelmora::PaymentProviderServiceEnum::WALLET:
      return u"data:image/png;base64,"_s + QString::fromLatin1(qrCodePng(link).toBase64());
    default:
      return std::nullopt;
  }
}

// Draws the code of a text module by module and answers it as PNG bytes. A text that can't be
// encoded gives an empty result, so nothing is drawn for it.
QByteArray qrCodePng(const QString& text) {
  const auto matrix = zelmora::encodeQr(text.toUtf8(), zelmora::QrErrorLevel::medium);
  if (!matrix) return {};
  // Eight pixels a module inside the four-module quiet zone a reader needs.
  constexpr int kModule = 8;
  constexpr int kQuiet = 4;
  // The quiet zone counts on both sides: a code of 25 modules gives (25 + 8) * 8 = 264 pixels a
  // side.
  const int side = (matrix->size + 2 * kQuiet) * kModule;
  QImage image(side, side, QImage::Format_Grayscale8);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int row = 0; row < matrix->size; ++row)
    for (int column = 0; column < matrix->size; ++column)
      if (matrix->isDark(row, column))
        painter.fillRect((column + kQuiet) * kModule, (row + kQuiet) * kModule, kModule, kModule,
                         Qt::black);
  // The painter has to be finished with the image before the image is saved.
  painter.end();
  QByteArray png;
  // Writes straight into png, so the byte array has to outlive the buffer.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// The buyer of gift cards receives them by e-mail: a sale names who buys.
HttpResponse SampleShop::payGiftCardOrder(const HttpRequest& request, const QString& argument) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  for (const char* key : {"customerName", "guestEmail"}) {
    const auto given = check.text(key, true);
    if (given && given->trimmed().isEmpty())
      check.faults.push_back({{"field", key}, {"expected", "text"}});
  }
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  // payOrder() reads the same body again and does everything that concerns money. The buyer is
  // written to the order just after it succeeded, so a refused payment leaves the names on the
  // order as they were.
  HttpResponse paid = payOrder(request, argument);
  // The sale keeps the buyer the cards go to.
  if (paid.status == 200)
    if (Json* order = findOrder(textOf(*body, "orderId"))) {
      (*order)["customerName"] = (*body)["customerName"];
      (*order)["customerEmail"] = (*body)["guestEmail"];
    }
  return paid;
}

// Null when the shop has no such card. The pointer leads to the stored card, so the balance can be
// changed through it.
Json* SampleShop::findGiftCard(SampleShopData& shop, const std::string& id) {
  for (Json& card : shop.giftCardCodes)
    if (card.value("id", std::string()) == id) return &card;
  return nullptr;
}

// A card without an expiry, or with one that can't be read as a date, doesn't expire. At the very
// millisecond of its expiry a card is still good.
bool SampleShop::expired(const Json& card) const {
  const QString text = QString::fromStdString(card.value("expiredTime", std::string()));
  if (text.isEmpty()) return false;
  const QDateTime until = QDateTime::fromString(text, Qt::ISODateWithMs);
  return until.isValid() && until.toMSecsSinceEpoch() < now();
}

// Checks the gift card part of a payment and collects it in groups, without touching a balance;
// spendGiftCards() takes the money later. Without any groups the answer is true just when no card
// amount was announced either.
bool SampleShop::readGiftCardGroups(const Json& body, double due, double announced, Json& groups) {
  const Json given = body.value("giftCardGroups", Json());
  groups = Json::array();
  if (given.is_null()) return announced == 0;
  if (!given.is_array()) return false;
  std::map<std::string, double> perCard;
  double total = 0;
  for (const Json& group : given) {
    double cents = 0;
    if (!group.is_object() || !readCents(group, "balance", cents) || !(cents > 0) ||
        !group.value("giftCardCodeId", Json()).is_string())
      return false;
    const std::string id = group["giftCardCodeId"].get<std::string>();
    const Json* card = findGiftCard(currentShop(), id);
    if (!card || expired(*card)) return false;
    // Several groups may name the same card, so they are summed for each card. With 3000 left on
    // it, groups of 2000 and 1500 fail at 3500 though each alone would pass.
    perCard[id] += cents;
    if (perCard[id] > card->value("remainingBalance", 0.0)) return false;
    total += cents;
    // Just the card's id and the amount are kept, so nothing else the client sent ends up on the
    // order.
    groups.push_back({{"giftCardCodeId", id}, {"balance", cents}});
  }
  // The groups must not exceed what is unpaid and must add up to exactly the giftCardAmount of the
  // body, as payOrder() has already used that figure for the remainder.
  return total <= due && total == announced;
}

void SampleShop::spendGiftCards(Json& order, const Json& groups) {
  // Found through the order and not through the session, because a waiting payment settles when no
  // request is running.
  SampleShopData* shop =
      data_.findShop(QString::fromStdString(order.value("shopId", std::string())));
  if (!shop) return;
  double total = 0;
  for (const Json& group : groups) {
    Json* card = findGiftCard(*shop, group["giftCardCodeId"].get<std::string>());
    // A card that can't be found is passed over and its amount isn't counted as paid.
    if (!card) continue;
    // Another payment may have used the card since the groups were checked, so the balance stops
    // at 0 instead of going negative.
    const double cents = group["balance"].get<double>();
    (*card)["remainingBalance"] = std::max(0.0, card->value("remainingBalance", 0.0) - cents);
    total += cents;
  }
  if (!(total > 0)) return;
  // The card part becomes a succeeded payment of its own beside the one by the chosen method. The
  // list exists by now, as recordPayment() made sure of it. Appending may move its elements, so
  // pointers to this order's transactions are no longer good afterwards.
  order["orderTransactions"].push_back(
      {{"id", u"tx-%1"_s.arg(++transactionCounter_).toStdString()},
       {"status", "succeeded"},
       {"amount", total},
       {"tip", 0.0},
       {"paymentMethod", "gift_card"},
       {"transactionType", "payment"},
       {"giftCardGroups", groups},
       {"createdAt",
        zelmora::DateTime::fromMillisecondsSinceEpoch(now(), true).toIso8601String()}});
  // The card part may be what was left to pay.
  stampPaidFigures(order);
  completeWhenPaid(order);
}

// An unknown or expired code is no card: the answer holds nothing.
HttpResponse SampleShop::giftCardCode(const HttpRequest&, const QString& code) {
  for (const Json& card : currentShop().giftCardCodes) {
    if (card.value("code", std::string()) != code.toStdString() || expired(card)) continue;
    Json served = card;
    // Taken off the copy. The stored card keeps its code, or the next look-up would not find it.
    served.erase("code");
    return ok(served);
  }
  return ok(nullptr);
}

HttpResponse SampleShop::customerByCode(const HttpRequest&, const QString& code) {
  for (const Json& customer : currentShop().customers)
    if (customer.value("code", std::string()) == code.toStdString()) return ok(customer);
  // An unknown code is a success with null data, as with gift cards, and not a 404.
  return ok(nullptr);
}

// Holds what payOrder() and splitPayment() have in common: reading the body, its required texts
// and the provider. When none is returned, refusal has been filled and is to be answered as it
// stands.
std::optional<SampleShop::PaymentBody> SampleShop::paymentBody(const HttpRequest& request,
                                                               HttpResponse& refusal) const {
  auto body = bodyObject(request, refusal);
  if (!body) return std::nullopt;
  BodyCheck check{*body};
  const auto orderId = check.text("orderId", true);
  const auto methodText = check.text("paymentMethod", true);
  const auto terminalId = check.text("terminalId", false);
  if (!check.ok()) {
    refusal = fail(request, 400, "invalid_request", check.faults);
    return std::nullopt;
  }
  std::optional<zelmora::PaymentProvider> provider;
  if (!readProvider(*body, provider)) {
    refusal = fail(request, 400, "invalid_request", {{"field", "paymentProvider"}});
    return std::nullopt;
  }
  // The id, the method text and the terminal are values of their own, so moving the body doesn't
  // affect them. The check refers to the body and must not be used after this.
  return PaymentBody{std::move(*body), *orderId, *methodText, terminalId, std::move(provider)};
}

// Takes the first active method of the shop that fits the body, or null. The amounts and the
// terminal are judged by the callers, which also rely on the method having a type, as offers()
// demands.
const zelmora::PaymentMethodModel* SampleShop::offeredMethod(const PaymentBody& body) {
  const auto& methods = currentShop().paymentSetting.methods;
  const auto method = std::find_if(methods.begin(), methods.end(), [&](const auto& m) {
    return offers(m, body.methodText, body.provider);
  });
  return method == methods.end() ? nullptr : &*method;
}

// Appends the transaction to the order and brings the order's figures up to date. The amount has
// to include the tip already. A method that settles at once is recorded as succeeded and may
// complete the order; an online one starts as a draft, which stampPaidFigures() leaves out until
// it is settled.
QString SampleShop::recordPayment(Json& order, const PaymentBody& paying,
                                  const zelmora::PaymentMethodModel& method, double amount,
                                  double tip, double proceeds) {
  const QString transactionId = u"tx-%1"_s.arg(++transactionCounter_);
  Json transaction = {
      {"id", transactionId.toStdString()},
      {"status", method.isOnlinePayment() ? "draft" : "succeeded"},
      {"amount", amount},
      {"tip", tip},
      {"paymentMethod", paying.methodText.toStdString()},
      {"transactionType", "payment"},
      {"createdAt", zelmora::DateTime::fromMillisecondsSinceEpoch(now(), true).toIso8601String()}};
  // Kept for cash alone, since stampPaidFigures() works out the change from it. Any other method
  // counts as handed over at the amount charged.
  if (method.type == zelmora::PaymentMethodTypeEnum::cash) transaction["proceeds"] = proceeds;
  if (paying.provider) transaction["payment"] = paying.provider->toJson();
  if (paying.terminalId) transaction["deviceSerialNumber"] = paying.terminalId->toStdString();
  // An order that has had no payment may lack the list or hold something else there.
  if (!order.contains("orderTransactions") || !order["orderTransactions"].is_array())
    order["orderTransactions"] = Json::array();
  order["orderTransactions"].push_back(std::move(transaction));
  stampPaidFigures(order);
  completeWhenPaid(order);
  return transactionId;
}

bool SampleShop::knowsTerminal(const std::optional<QString>& terminalId) {
  const auto& terminals = currentShop().terminals;
  // A payment without a terminal id is refused like one with an unknown id. A terminal without a
  // serial number can't be chosen at all.
  return terminalId && std::any_of(terminals.begin(), terminals.end(),
                                   [&](auto& t) { return t.serialNumber == terminalId; });
}

// One row of a split payment: "price" of the unpaid amount, settled at once or, for an online
// method, left as a draft whose outcome comes later (the terminal's, or the QR link's).
HttpResponse SampleShop::splitPayment(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto paying = paymentBody(request, refusal);
  if (!paying) return refusal;
  const Json& body = paying->json;
  const QString& orderId = paying->orderId;
  const auto& terminalId = paying->terminalId;
  double price = 0, proceeds = 0;
  // A row must be worth something, hence the extra test against 0. readCents() alone would accept
  // a missing price as 0.
  if (!readCents(body, "price", price) || !(price > 0) || !readCents(body, "proceeds", proceeds))
    return fail(request, 400, "invalid_amount");

  Json* stored = findOrder(orderId);
  if (!stored) return fail(request, 404, "order_not_found");
  const auto order = zelmora::decodeJson<zelmora::Order>(*stored);
  // Compared with what is unpaid now, not with the order's total, so a later row can't go beyond
  // what the earlier ones left.
  if (price > order.unpaidAmount()) return fail(request, 400, "invalid_amount");

  const zelmora::PaymentMethodModel* method = offeredMethod(*paying);
  if (!method) return fail(request, 400, "invalid_payment_method");
  const bool cash = method->type == zelmora::PaymentMethodTypeEnum::cash;
  // There is no tip in a split, so the cash just has to cover the price of the row: 1500 for a
  // price of 1200 gives 300 back.
  if (cash && proceeds < price) return fail(request, 400, "invalid_amount");
  const bool later = method->isOnlinePayment();
  if (later && method->terminalType() == zelmora::PaymentTerminalType::online &&
      !knowsTerminal(terminalId))
    return fail(request, 400, "connect_reader_fail");

  // The whole price is passed as the amount and the tip as 0. Gift cards don't take part in a
  // split either.
  const QString transactionId = recordPayment(*stored, *paying, *method, price, 0, proceeds);
  if (later && method->terminalType() == zelmora::PaymentTerminalType::online)
    settleOnTerminal(session_->shopId, orderId, transactionId);
  Json answer = {{"orderTransactionId", transactionId.toStdString()}};
  // A QR row is paid by opening its link, as a whole QR payment is.
  if (later && method->provider &&
      method->provider->service == zelmora::PaymentProviderServiceEnum::QRPAY)
    answer["clientSecret"] = (contentBaseUrl_ + kPayLinkPath + transactionId).toStdString();
  return ok(answer);
}

HttpResponse SampleShop::orderTransaction(const HttpRequest& request,
                                          const QString& transactionId) {
  const Json* found = findTransaction(transactionId);
  if (!found) return fail(request, 404, "transaction_not_found");
  return ok(*found);
}

// Only a payment still waiting can be cancelled; a settled one answers false.
HttpResponse SampleShop::cancelProcessingPayment(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto orderId = check.text("orderId", true);
  const auto transactionId = check.text("orderTransactionId", true);
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  Json* found = findTransaction(*transactionId);
  const Json* order = findOrder(*orderId);
  if (!found || !order) return fail(request, 404, "transaction_not_found");
  // After the status has changed to canceled, an outcome that is still on its way from the
  // terminal finds no draft, and settleTransaction() ignores it.
  if (found->value("status", std::string()) != "draft") return ok(false);
  (*found)["status"] = "canceled";
  return ok(true);
}

// Stands in for the card terminal: chooses the outcome from the options and settles the draft
// after the configured delay. The request that started the payment is answered before that when
// the timer is used.
void SampleShop::settleOnTerminal(const QString& shopId, const QString& orderId,
                                  const QString& transactionId) {
  using Outcome = Options::TerminalOutcome;
  // The configured outcome holds for each shop unless terminalShop names one. In that case the
  // terminals of the other shops approve.
  const Outcome outcome = options_.terminalShop.isEmpty() || options_.terminalShop == shopId
                              ? options_.terminalOutcome
                              : Outcome::approve;
  // Timed out: the draft waits until it is cancelled.
  if (outcome == Outcome::timeout) return;
  // Holds copies of the ids and no pointers into the order. By the time it runs the order may have
  // been edited, or the payment canceled, so settleTransaction() looks everything up again.
  auto settle = [this, orderId, transactionId, outcome] {
    if (outcome == Outcome::approve)
      settleTransaction(orderId, transactionId, "succeeded", {});
    else
      settleTransaction(orderId, transactionId, "failed", u"Card declined"_s);
  };
  // A scheduler given in the options takes over the waiting, so a caller can decide when the
  // outcome arrives. Otherwise the timer is bound to timers_ and doesn't fire once that object is
  // gone.
  if (options_.schedule)
    options_.schedule(options_.terminalDelay, std::move(settle));
  else
    QTimer::singleShot(options_.terminalDelay, timers_.get(), std::move(settle));
}

// The one way from draft to outcome, shared by the terminal, the pay link and
// publishPaymentResult(). An unknown order, an unknown transaction or one that is no longer a
// draft is left alone, so the first outcome counts and later ones have no effect.
void SampleShop::settleTransaction(const QString& orderId, const QString& transactionId,
                                   const char* status, const QString& failureMessage) {
  const auto found = orders_.find(orderId);
  if (found == orders_.end()) return;
  Json& order = found->second;
  Json* transaction = nullptr;
  if (order.contains("orderTransactions") && order["orderTransactions"].is_array())
    for (Json& t : order["orderTransactions"])
      if (t.value("id", std::string()) == transactionId.toStdString()) transaction = &t;
  if (!transaction || transaction->value("status", std::string()) != "draft") return;
  const bool paid = std::string_view(status) == "succeeded";
  const std::string authorization = "AUTH-" + transactionId.toStdString();
  (*transaction)["status"] = status;
  // The groups are taken off the transaction whatever the outcome. After a failed payment they are
  // dropped and the cards keep their balance.
  Json pendingCards = transaction->value("pendingGiftCardGroups", Json());
  transaction->erase("pendingGiftCardGroups");
  if (paid) {
    (*transaction)["cardLastFourNumber"] = "4242";
    (*transaction)["data"] = {{"authorize", {{"id", authorization}}},
                              {"instrument", {{"lastFour", "4242"}}}};
    // The status is succeeded by now, so the payment counts in the figures. If nothing is left to
    // pay the order can complete before the message goes out.
    stampPaidFigures(order);
    completeWhenPaid(order);
  }
  publishPaymentMessage(order, *transaction, orderId, transactionId, status, failureMessage);
  // After the message: spending adds a transaction, which moves this one.
  if (paid && pendingCards.is_array()) spendGiftCards(order, pendingCards);
}

// Sends the outcome to the topic of the order's shop. The status is the one passed in and not the
// one stored on the transaction, which is what lets publishPaymentResult() announce an outcome the
// order doesn't have. Card digits and authorization are sent for a succeeded payment alone;
// otherwise they are null.
void SampleShop::publishPaymentMessage(const Json& order, const Json& transaction,
                                       const QString& orderId, const QString& transactionId,
                                       const char* status, const QString& failureMessage) {
  const bool paid = std::string_view(status) == "succeeded";
  const std::string authorization = "AUTH-" + transactionId.toStdString();
  const std::string shopId = order.value("shopId", std::string());
  const Json message = {
      {"orderId", orderId.toStdString()},
      {"status", status},
      {"incrementId", order.value("incrementId", Json())},
      {"tableName", order.value("tableName", Json())},
      {"toGo", order.value("toGo", Json())},
      {"shopId", shopId},
      {"orderTransactionId", transactionId.toStdString()},
      {"failureMessage", failureMessage.isEmpty() ? Json() : Json(failureMessage.toStdString())},
      {"amount", transaction.value("amount", Json())},
      {"cardLastFourNumber", paid ? Json("4242") : Json()},
      {"authorizationId", paid ? Json(authorization) : Json()}};
  publish(u"payment_shop_"_s + QString::fromStdString(shopId), message);
}

// The image is checked, and only its size kept: nothing reads it back. The tip chosen on the
// sheet comes on top of the one already paid.
HttpResponse SampleShop::signTransaction(const HttpRequest& request, const QString& transactionId) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  const auto file = check.text("file", false);
  double newTip = 0;
  if (!readCents(*body, "newTip", newTip) || newTip < 0)
    return fail(request, 400, "invalid_amount");
  // A missing picture, broken Base64 and another image format all answer file_empty.
  if (!file || !isBase64Png(*file)) return fail(request, 400, "file_empty");
  // Tip and amount both grow by newTip, since the amount includes the tip: a tip of 100 in an
  // amount of 1100 becomes 300 in 1300 when 200 are added.
  Json* found = findTransaction(transactionId);
  if (!found) return fail(request, 404, "transaction_not_found");
  (*found)["signatureBytes"] = file->size();
  (*found)["tip"] = found->value("tip", 0.0) + newTip;
  (*found)["amount"] = found->value("amount", 0.0) + newTip;
  // findTransaction() doesn't say which order the payment belongs to, so that order is searched
  // for here. Its tip and paid totals have to be stamped anew, or receipts would show the figures
  // from before the signature.
  for (auto& [id, order] : orders_)
    for (const Json& t : order.value("orderTransactions", Json::array()))
      if (t.value("id", std::string()) == transactionId.toStdString()) {
        stampPaidFigures(order);
        break;
      }
  return ok(true);
}

// ---- content host ----------------------------------------------------------------------------

// The online orders that wait for the shop's confirmation.
HttpResponse SampleShop::countOnlineOrders(const HttpRequest&, const QString&) {
  std::int64_t count = 0;
  for (const auto& [id, order] : orders_)
    if (order.value("shopId", std::string()) == session_->shopId.toStdString() &&
        order.value("status", std::string()) == "waiting")
      ++count;
  return ok(Json{{"count", count}});
}

HttpResponse SampleShop::featureConfig(const HttpRequest&, const QString&) {
  // Served as the plain document, without the envelope that ok() puts around API answers.
  return {200, dump(data_.featureConfig)};
}

HttpResponse SampleShop::updateFeed(const HttpRequest&, const QString&) {
  return {200, data_.appcast, "application/rss+xml; charset=utf-8"};
}

// ---- receipts ------------------------------------------------------------------------------

HttpResponse SampleShop::logo(const HttpRequest&, const QString&) {
  // Drawn by the receipt render page, which is no page of this host.
  HttpResponse response{200, data_.logo, "image/png"};
  // Without this header the browser would refuse the picture to a page of another origin that
  // needs to read it.
  response.headers.emplace_back("Access-Control-Allow-Origin", "*");
  return response;
}

// The route asks for no bearer token, so session_ is null and the token of the query is looked up
// here by hand. A session that doesn't hold still answers 200; the text of the page tells the
// difference.
HttpResponse SampleShop::invoicePortal(const HttpRequest& request, const QString&) {
  // The session is checked as the API checks a bearer token; the page never shows the token.
  QString verdict = u"Session invalid"_s;
  QString detail = u"Open the invoices again from the application."_s;
  const auto token = request.queryValue(u"token"_s);
  const auto found = token ? sessions_.find(token->toUtf8()) : sessions_.end();
  const qint64 lifetime =
      std::chrono::duration_cast<std::chrono::milliseconds>(options_.accessTokenLifetime).count();
  const SampleUser* user = found != sessions_.end() ? findUser(found->second.userId) : nullptr;
  const SampleShopData* shop = user ? data_.findShop(found->second.shopId) : nullptr;
  const auto tenant = request.queryValue(u"tenantId"_s);
  // user is tested first because it is null when the token wasn't found, and found must not be
  // dereferenced then. A tenantId may be left out, but one that is sent has to be the user's own.
  const bool valid = user && shop && now() < found->second.issuedAt + lifetime &&
                     request.queryValue(u"mode"_s) == u"invoice"_s &&
                     (!tenant || tenant == user->user.tenantId);
  if (valid) {
    verdict = u"Session valid"_s;
    detail =
        (user->user.firstname.value_or(QString()) + u' ' + user->user.lastname.value_or(QString()))
            .trimmed() +
        u" \u00B7 "_s + shop->shop.shopName.value_or(shop->id());
  }
  // Names of staff and shops may hold characters that HTML would read as markup, so both texts are
  // escaped on their way into the page.
  const QString page =
      u"<!doctype html><html lang=en><head><meta charset=utf-8><title>Invoices</title></head>"
      "<body style=\"font-family:sans-serif;color:#22313F;margin:48px\"><h1>Zel Caf\u00E9 "
      "invoices</h1>"
      "<p id=session>"_s +
      verdict.toHtmlEscaped() + u"</p><p id=detail>"_s + detail.toHtmlEscaped() +
      u"</p></body></html>"_s;
  HttpResponse response{200, page.toUtf8(), "text/html; charset=utf-8"};
  // The page's address carries the token. no-store keeps the page out of caches, and no-referrer
  // keeps the address from being passed on when a link is followed.
  response.headers.emplace_back("Cache-Control", "no-store");
  response.headers.emplace_back("Referrer-Policy", "no-referrer");
  return response;
}

// templateAnswer_ chooses how the sync answers, so the client can be tried against faults: failure
// is a 200 whose body reports no success, empty is a 200 without a body, and hang is a response
// marked as one that stays silent.
HttpResponse SampleShop::receiptTemplates(const HttpRequest&, const QString&) {
  switch (templateAnswer_) {
    case TemplateAnswer::failure: {
      Json body = Json::object();
      body["isSuccess"] = false;
      body["message"] = "template_sync_failed";
      body["errors"] = Json::array({"template_sync_failed"});
      return {200, dump(body)};
    }
    case TemplateAnswer::empty:
      return {200, QByteArray()};
    case TemplateAnswer::hang: {
      HttpResponse silent;
      silent.hang = true;
      return silent;
    }
    case TemplateAnswer::normal:
      break;
  }
  // A copy. The stored logoUrl stays relative to the content host, so each answer puts the current
  // base address in front exactly once.
  Json package = currentShop().receiptTemplates;
  for (Json& entry : package) {
    Json& settings = entry["metaData"]["settings"];
    if (settings.contains("logoUrl") && settings["logoUrl"].is_string())
      settings["logoUrl"] =
          (contentBaseUrl_ + QString::fromStdString(settings["logoUrl"].get<std::string>()))
              .toStdString();
  }
  return ok(package);
}

HttpResponse SampleShop::printLog(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  BodyCheck check{*body};
  // Type and status are kept because they are used below; the printer's name just has to be a
  // text.
  const auto printType = check.text("printType", true);
  check.text("printerName", true);
  const auto status = check.text("status", true);
  // The record always carries these keys, null when they have no value.
  for (const char* key :
       {"orderId", "shiftId", "printerIp", "error", "oldTableName", "newTableName"}) {
    if (!body->contains(key))
      check.faults.push_back({{"field", key}, {"expected", "text or null"}});
    else
      check.text(key, false);
  }
  if (body->contains("metaData") && !(*body)["metaData"].is_object())
    check.faults.push_back({{"field", "metaData"}, {"expected", "an object"}});
  if (!check.ok()) return fail(request, 400, "invalid_request", check.faults);
  printLogs_.push_back({{"shopId", session_->shopId.toStdString()}, {"record", *body}});
  // A customer receipt that printed counts as a print of its order.
  const Json orderId = body->value("orderId", Json());
  // Other print types and failed prints don't count. An order of another shop isn't found, in
  // which case the log entry is kept and nothing is counted.
  if (*printType == u"customer"_s && *status == u"success"_s && orderId.is_string())
    if (Json* order = findOrder(QString::fromStdString(orderId.get<std::string>())))
      (*order)["numberOfPrinted"] = order->value("numberOfPrinted", std::int64_t(0)) + 1;
  // Type and status only: the record names stations, addresses and error texts.
  if (options_.log) options_.log(u"PRINT LOG %1 %2"_s.arg(*printType, *status));
  return ok(true);
}

namespace {

// ESC/POS text takes plain ASCII here; anything else prints as "?".
QByteArray printable(const QString& text) {
  QByteArray out;
  for (QChar c : text) out += (c.unicode() >= 0x20 && c.unicode() < 0x7f) ? char(c.unicode()) : '?';
  return out;
}

// Folds the Vietnamese letters of the receipt titles to ASCII for the printer bytes.
QString folded(const QString& text) {
  QString out;
  // The decomposed form splits a letter such as "ế" into an "e" and its marks, and the marks are
  // dropped, so "Báo cáo" becomes "Bao cao". The letter "đ" has no such decomposition and is
  // mapped by hand.
  for (QChar c : text.normalized(QString::NormalizationForm_D)) {
    if (c.category() == QChar::Mark_NonSpacing) continue;
    out += c == u'đ' ? u'd' : c == u'Đ' ? u'D' : c;
  }
  return out;
}

// Builds the raw bytes of a receipt and answers them as a JSON list of numbers from 0 to 255. The
// width is the number of characters of the dashed rule; longer text lines aren't wrapped here.
Json escPos(const QString& shopName, const QString& title, const QStringList& lines, int width) {
  QByteArray bytes = "\x1b@";                                    // initialise
  bytes += "\x1b\x61\x01" + printable(folded(shopName)) + '\n';  // centred
  bytes += printable(folded(title)) + '\n';
  // The length has to be given because the command ends in a zero byte, at which a plain literal
  // would be cut short.
  bytes += QByteArray("\x1b\x61\x00", 3) + QByteArray(width, '-') + '\n';  // left
  for (const QString& line : lines) bytes += printable(folded(line)) + '\n';
  bytes += "\x1b\x64\x03";  // feed three lines
  bytes += "\x1dV0";        // full cut
  Json list = Json::array();
  // char may be signed, so the step through unsigned char keeps a byte above 127 from turning into
  // a negative number.
  for (char b : bytes) list.push_back(int(static_cast<unsigned char>(b)));
  return list;
}

}  // namespace

// Answers one receipt in the forms that the query asks for with types[]. All three keys are there
// in any case: a paper size that wasn't asked for is an empty list, and html that wasn't asked for
// is null.
HttpResponse SampleShop::renderedReceipt(const HttpRequest& request, const QString& title,
                                         const QStringList& lines) {
  const std::vector<QString> forms = request.queryValues(u"types[]"_s);
  auto wants = [&forms](const char* form) {
    return std::find(forms.begin(), forms.end(), QString::fromLatin1(form)) != forms.end();
  };
  const QString shopName = currentShop().shop.shopName.value_or(QString());
  Json receipt = Json::object();
  // 48 and 32 characters to a line for the wider and the narrower paper.
  receipt["size80"] = wants("size80") ? escPos(shopName, title, lines, 48) : Json::array();
  receipt["size58"] = wants("size58") ? escPos(shopName, title, lines, 32) : Json::array();
  if (wants("html")) {
    QString html = u"<div style=\"font-family: sans-serif; width: 100%;\">"_s;
    html += u"<h2 style=\"text-align: center;\">"_s + shopName.toHtmlEscaped() + u"</h2>"_s;
    html += u"<h3 style=\"text-align: center;\">"_s + title.toHtmlEscaped() + u"</h3><hr/>"_s;
    // The HTML form keeps the Vietnamese letters; just the printer bytes are folded to ASCII.
    for (const QString& line : lines) html += u"<p>"_s + line.toHtmlEscaped() + u"</p>"_s;
    html += u"</div>"_s;
    receipt["html"] = html.toStdString();
  } else {
    receipt["html"] = nullptr;
  }
  return ok(receipt);
}

HttpResponse SampleShop::transactionReceipt(const HttpRequest& request, const QString& id) {
  return renderedReceipt(request, u"Giao dịch thẻ"_s, {u"Mã giao dịch: "_s + id});
}

HttpResponse SampleShop::declinedTransactionReceipt(const HttpRequest& request, const QString& id) {
  return renderedReceipt(request, u"Giao dịch bị từ chối"_s, {u"Mã giao dịch: "_s + id});
}

namespace {
// Without a shiftId the line names the current shift.
QString shiftLine(const HttpRequest& request) {
  return u"Ca: "_s + request.queryValue(u"shiftId"_s).value_or(u"hiện tại"_s);
}
}  // namespace

HttpResponse SampleShop::staffBankReceipt(const HttpRequest& request, const QString&) {
  return renderedReceipt(request, u"Tiền của nhân viên"_s, {shiftLine(request)});
}

HttpResponse SampleShop::managerWithdrawalReceipt(const HttpRequest& request, const QString&) {
  return renderedReceipt(request, u"Rút tiền của quản lý"_s, {u"Số tiền rút: 0"_s});
}

HttpResponse SampleShop::shiftIngredientReceipt(const HttpRequest& request, const QString&) {
  return renderedReceipt(request, u"Báo cáo nguyên liệu"_s, {shiftLine(request)});
}

HttpResponse SampleShop::shiftProductReceipt(const HttpRequest& request, const QString&) {
  return renderedReceipt(request, u"Báo cáo sản phẩm"_s, {shiftLine(request)});
}

HttpResponse SampleShop::shiftTotalReceipt(const HttpRequest& request, const QString&) {
  // Just the text "true" counts; any other value or none gives the line for the older layout.
  const bool newShift = request.queryValue(u"isNewShift"_s) == u"true"_s;
  QStringList lines{shiftLine(request), newShift ? u"Mẫu ca mới"_s : u"Mẫu ca cũ"_s};
  // The summary needs a shift to read, so a request without an id gets the first two lines alone.
  if (const auto id = request.queryValue(u"shiftId"_s)) lines << shiftSummaryLines(*id);
  return renderedReceipt(request, u"Báo cáo tổng ca"_s, lines);
}

// ---- realtime --------------------------------------------------------------------------------

void SampleShop::publish(const QString& topic, const Json& message) {
  // With no publisher set the message is dropped, so handlers can publish without asking whether
  // anyone is connected.
  if (publish_) publish_(topic, dump(message));
}

// Builds the message for a changed product on a copy, since the encoding of the texts must not
// reach the catalogue.
Json SampleShop::productMessage(const SampleShopData& shop, const Json& product) const {
  Json sent = product;
  // Names and descriptions travel as base64 of their UTF-8 text on this topic.
  for (const char* key : {"name", "description"})
    if (sent.contains(key) && sent[key].is_string())
      sent[key] = base64(sent[key].get<std::string>());
  Json categoryId = nullptr;
  // Stays null for a product that no category lists, such as a quick-sale item. If several list
  // it, the last one is named.
  for (const auto& category : shop.categories)
    if (category.contains("itemIds") && category["itemIds"].is_array())
      for (const auto& item : category["itemIds"])
        if (item == product["id"]) categoryId = category["id"];
  Json data = Json::object();
  data["channels"] = Json::array({"pos"});
  data["categoryId"] = categoryId;
  data["action"] = "update";
  data["products"] = Json::array({sent});
  data["visibility"] = nullptr;
  data["name"] = nullptr;
  data["priority"] = nullptr;
  data["productIds"] = Json::array();
  data["jsonPriority"] = Json::array();
  Json result = Json::object();
  result["catalogType"] = "product";
  result["data"] = std::move(data);
  Json message = Json::object();
  message["event"] = "change_product";
  message["result"] = std::move(result);
  return message;
}

// Raises a table's call for help from outside a request, so the shop comes as an argument; without
// one the first shop of the data is meant. The table may be given by id or by name, and the first
// that fits is used. The flag is set before the message goes out, so a reader of the tables sees
// it too.
std::optional<QString> SampleShop::requestTableHelp(const QString& shopId, const QString& ref) {
  SampleShopData* shop = shopId.isEmpty() ? (data_.shops.empty() ? nullptr : &data_.shops.front())
                                          : data_.findShop(shopId);
  if (!shop) return std::nullopt;
  for (auto& table : shop->tables) {
    if (table.id != ref && table.name != ref) continue;
    table.isHelp = true;
    Json data = Json::object();
    data["shopId"] = shop->id().toStdString();
    data["tableId"] = zelmora::encodeJson(table.id);
    data["tableName"] = zelmora::encodeJson(table.name);
    Json message = Json::object();
    message["event"] = "help_table";
    message["data"] = std::move(data);
    publish(u"table_shop_"_s + shop->id(), message);
    return table.id;
  }
  return std::nullopt;
}

// Changes a product from outside a request, found by id or by exact name. Without a price nothing
// in the product changes, but the message is published all the same, so a client's handling of it
// can be tried.
std::optional<QString> SampleShop::changeProduct(const QString& shopId, const QString& ref,
                                                 std::optional<double> price) {
  SampleShopData* shop = shopId.isEmpty() ? (data_.shops.empty() ? nullptr : &data_.shops.front())
                                          : data_.findShop(shopId);
  if (!shop) return std::nullopt;
  const std::string key = ref.toStdString();
  for (auto& product : shop->products) {
    if (product["id"] != key && !(product.contains("name") && product["name"] == key)) continue;
    // The price is taken as given, in cents and without a check of its range.
    if (price) product["price"] = *price;
    productListAnswers_.erase(shop->id());
    publish(u"product_shop_"_s + shop->id(), productMessage(*shop, product));
    return QString::fromStdString(product["id"].get<std::string>());
  }
  return std::nullopt;
}

// Flips whether the first station of a profile shows prices, so each call leaves the profile
// different from before. Nothing is published: a client sees the change the next time it asks for
// the profiles.
std::optional<QString> SampleShop::changePrinterProfile(const QString& shopId, const QString& ref) {
  SampleShopData* shop = shopId.isEmpty() ? (data_.shops.empty() ? nullptr : &data_.shops.front())
                                          : data_.findShop(shopId);
  if (!shop) return std::nullopt;
  for (auto& profile : shop->printerProfiles) {
    if (profile.id != ref && profile.name != ref) continue;
    // A profile without stations has nothing to change, and one without an id could not be named
    // in the answer.
    if (profile.printers.empty() || !profile.id) return std::nullopt;
    auto& setting = profile.printers.front().setting;
    setting.showPrice = !setting.showPrice;
    return profile.id;
  }
  return std::nullopt;
}

}  // namespace sample_backend
