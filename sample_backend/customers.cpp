// The shop's customers. The customer service answers on a host of its own: the list with its
// search, one customer, creation and update, tiers, the list totals and the attribute
// definitions. The main host serves the same customers (list, lookup, update; no creation),
// their purchase figures by phone computed from the shop's orders, and the gift-card catalogue.
// Requests are logged by method, path and status only: nothing of a customer reaches the log.

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "app/common/utils/phone/phone_number_utils.h"
#include "app/data/models/customer.h"
#include "sample_backend/record_fields.h"
#include "sample_backend/sample_shop.h"

using namespace Qt::Literals::StringLiterals;

namespace sample_backend {

namespace {

using Cents = std::int64_t;
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
constexpr size_t kMaxMetricPhones = 100;

const char* const kCustomers = "/api/v1/kiosk/customers";

std::string isoUtc(qint64 ms) {
  return zelmora::DateTime::fromMillisecondsSinceEpoch(ms, true).toIso8601String();
}

// An absent or unreadable time gives 0, the epoch, so newest-first sorts put such a record at the
// end.
qint64 msAt(const Json& object, const char* key) {
  const auto at = zelmora::DateTime::tryParse(textAt(object, key));
  return at ? at->millisecondsSinceEpoch() : 0;
}

// Anything but a number counts as 0, so sums can run over incomplete records. Fractions round to
// the nearest cent, halves away from zero: 1250.5 becomes 1251.
Cents centsAt(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_number()
             ? static_cast<Cents>(std::llround(object[key].get<double>()))
             : 0;
}

// Keeps the digits in order and drops the rest: "(555) 01-23" becomes "5550123".
QString digitsOf(const QString& text) {
  QString out;
  for (QChar c : text)
    if (c.isDigit()) out += c;
  return out;
}

// Phones are compared as E.164 numbers of the shop's country.
QString countryOf(const SampleShopData& shop) {
  return shop.generalSetting.currency == zelmora::Currency::vnd ? u"VN"_s : u"US"_s;
}

QString e164(const QString& phone, const SampleShopData& shop) {
  // A blank phone gives an empty text, so two blank phones compare as equal; callers that need a
  // real number must test for blank first.
  return phone.trimmed().isEmpty() ? QString()
                                   : zelmora::splitE164(phone.trimmed(), countryOf(shop)).e164();
}

// A "deletedAt" of null still means a live line; only a value in it voids the line.
bool lineVoided(const Json& line) {
  return line.contains("deletedAt") && !line["deletedAt"].is_null();
}

// A fractional quantity is cut to its whole part, and a missing one counts as 0.
std::int64_t unitsOf(const Json& line) {
  return line.value("qty", Json()).is_number() ? line["qty"].get<std::int64_t>() : 0;
}

// The static empty array lets the function return a reference in either case, without copying the
// lines and without referring to a temporary.
const Json& linesOf(const Json& order) {
  static const Json none = Json::array();
  return order.contains("orderItems") && order["orderItems"].is_array() ? order["orderItems"]
                                                                        : none;
}

std::string paymentMethodOf(const Json& order) {
  // The order's own method wins; otherwise the first succeeded transaction decides, and failed
  // attempts before it are passed over.
  if (const std::string method = textAt(order, "paymentMethod"); !method.empty()) return method;
  if (order.contains("orderTransactions") && order["orderTransactions"].is_array())
    for (const Json& t : order["orderTransactions"])
      if (textAt(t, "status") == "succeeded") return textAt(t, "paymentMethod");
  return {};
}

// The name, e-mail (folded) or, for a filter of digits alone, the phone's digits.
bool matchesFilter(const Json& customer, const QString& filter) {
  const QString wanted = filter.trimmed();
  if (wanted.isEmpty()) return true;
  // "0912" equals its own digits and is looked for in phones only; "anna 2" does not and goes on
  // to the names and e-mail.
  if (digitsOf(wanted) == wanted)
    return digitsOf(qtextAt(customer, "phoneNumber")).contains(wanted);
  const QString folded = foldedForSearch(wanted);
  const QString first = qtextAt(customer, "firstName").trimmed();
  const QString last = qtextAt(customer, "lastName").trimmed();
  // Both name orders are tried, so "Anna Lee" and "Lee Anna" find the same customer even without a
  // full name.
  const QString texts[] = {qtextAt(customer, "fullName"), first + u' ' + last, last + u' ' + first,
                           qtextAt(customer, "email")};
  for (const QString& text : texts)
    if (foldedForSearch(text).contains(folded)) return true;
  return false;
}

// A whole number of the query at or above 1; `fallback` when absent, none when it does not read.
std::optional<int> pageNumber(const HttpRequest& request, const QString& key, int fallback) {
  // Absent and unreadable differ: no "pageIndex" means the fallback, while "0", "-2" or "abc"
  // gives none and ends in the caller's 400.
  const auto text = request.queryValue(key);
  if (!text) return fallback;
  bool ok = false;
  const int value = text->toInt(&ok);
  return ok && value >= 1 ? std::optional(value) : std::nullopt;
}

struct Paging {
  int index = 1;
  int size = 20;
};

std::optional<Paging> pagingOf(const HttpRequest& request, int defaultSize) {
  const auto index = pageNumber(request, u"pageIndex"_s, 1);
  const auto size = pageNumber(request, u"pageSize"_s, defaultSize);
  // A page size of 1000 is the largest accepted; a larger one is refused, not cut down.
  if (!index || !size || *size > 1000) return std::nullopt;
  return Paging{*index, *size};
}

// T is deduced from both the items and the writer, so callers must pass a std::function of the
// exact type; a bare lambda would not compile here.
template <class T>
Json pageOf(const std::vector<T>& items, const Paging& paging,
            const std::function<Json(const T&)>& write) {
  Json page = Json::array();
  // Index 3 with size 20 starts at item 40 and ends with item 59. The factors are widened before
  // they are multiplied, so a large index does not overflow int. A page past the end is an empty
  // array.
  const size_t from = size_t(paging.index - 1) * size_t(paging.size);
  for (size_t i = from; i < items.size() && i < from + size_t(paging.size); ++i)
    page.push_back(write(items[i]));
  return page;
}

// `total` is the number of matches before paging, not the length of `data`; a client needs it to
// work out how many pages there are.
Json paginated(Json data, size_t total, const Paging& paging) {
  return {{"data", std::move(data)},
          {"total", total},
          {"pageIndex", paging.index},
          {"pageSize", paging.size}};
}

}  // namespace

void SampleShop::addCustomerRoutes() {
  const QByteArray customers(kCustomers);
  // The main host: no creation (a POST is refused with 405).
  routes_[{"GET", customers}] = {&SampleShop::customerList, true};
  routes_[{"PUT", customers}] = {&SampleShop::updateCustomer, true};
  routes_[{"POST", customers + "/query-metrics"}] = {&SampleShop::customerMetrics, true};
  // The same path means something else on the other host, where customerTotals answers it; the two
  // tables must stay separate.
  routes_[{"GET", customers + "/summary"}] = {&SampleShop::customerStatistics, true};
  routes_[{"GET", customers + "/orders"}] = {&SampleShop::customerOrders, true};
  routes_[{"GET", customers + "/favorite-products"}] = {&SampleShop::customerFavorites, true};
  routes_[{"GET", "/api/v1/kiosk/gift-card"}] = {&SampleShop::giftCardList, true};
  // The customer service's host.
  crmRoutes_[{"GET", customers}] = {&SampleShop::customerList, true};
  crmRoutes_[{"POST", customers}] = {&SampleShop::createCustomer, true};
  crmRoutes_[{"PUT", customers}] = {&SampleShop::updateCustomer, true};
  crmRoutes_[{"GET", customers + "/tiers"}] = {&SampleShop::customerTiers, true};
  crmRoutes_[{"GET", customers + "/summary"}] = {&SampleShop::customerTotals, true};
  crmRoutes_[{"GET", "/api/v1/kiosk/customer-attributes"}] = {&SampleShop::customerAttributes,
                                                              true};
  crmRoutes_[{"GET", "/api/v1/kiosk/customer-attributes/dynamic-sources/presets"}] = {
      &SampleShop::attributePresets, true};
  // The longer prefix stands first because a path such as ".../customers/code/KH0001" also begins
  // with the shorter one, which would read "code/KH0001" as an id.
  crmPrefixRoutes_ = {
      {"GET", customers + "/code/", &SampleShop::customerByCode},
      {"GET", customers + "/", &SampleShop::customerById},
  };
}

// Turns the relative ages of the seed data into times counted back from now, so the shop looks
// equally recent whenever it starts. It is meant for one run: it erases "createdDaysAgo" from the
// customers, which a second run would need, and it appends to pastOrders_.
void SampleShop::seedCustomers() {
  const qint64 start = now();
  for (SampleShopData& shop : data_.shops) {
    const QTimeZone zone(shop.shop.timeZone.value_or(u"UTC"_s).toUtf8());
    // The start day is taken in the shop's own time zone, with UTC standing in for a zone name
    // that is not valid.
    const QDate today =
        QDateTime::fromMSecsSinceEpoch(start, zone.isValid() ? zone : QTimeZone::utc()).date();
    int n = 0;
    for (Json& customer : shop.customers) {
      // `n` restarts in each shop: with an age of 2 days the first customer gets exactly start
      // minus 2 days, and a second one of the same age one minute less.
      const auto days = customer["createdDaysAgo"].get<std::int64_t>();
      // Apart by a minute, so that "newest first" is one order.
      customer["createdAt"] = isoUtc(start - days * kDayMs - qint64(n++) * 60 * 1000);
      customer.erase("createdDaysAgo");
      if (customer.value("birthdayOnStartDay", false)) {
        // 1996 is a leap year, so the date exists even when the start day is 29 February. It is
        // stored as midnight UTC, the form in which customerTotals reads it back.
        customer["dob"] =
            isoUtc(QDateTime(QDate(1996, today.month(), today.day()), QTime(0, 0), QTimeZone::utc())
                       .toMSecsSinceEpoch());
        customer.erase("birthdayOnStartDay");
      }
    }
    // Becomes the largest customer count of any shop: with 12 and 8 seeded customers the next one
    // created is number 13 in either shop.
    customerCounter_ = std::max(customerCounter_, int(shop.customers.size()));
    std::vector<Json>& past = pastOrders_[shop.id()];
    // Works on a copy, so the shop's own seed orders keep their relative ages.
    for (Json order : shop.pastOrders) {
      const auto days = order["daysAgo"].get<std::int64_t>();
      const qint64 at = start - days * kDayMs;
      order.erase("daysAgo");
      order["createdAt"] = isoUtc(at);
      order["updatedAt"] = isoUtc(at + 20 * 60 * 1000);
      for (Json& line : order["orderItems"])
        if (line.value("voided", false)) {
          // Five minutes after the order was made and so before its "updatedAt"; from here on
          // lineVoided recognises the line by this field.
          line["deletedAt"] = isoUtc(at + 5 * 60 * 1000);
          line.erase("voided");
        }
      past.push_back(std::move(order));
    }
  }
}

// Searches the current shop only. The pointer leads into the shop's customer vector, so it is good
// only until a customer is added.
Json* SampleShop::findCustomer(const QString& id) {
  for (Json& customer : currentShop().customers)
    if (qtextAt(customer, "id") == id) return &customer;
  return nullptr;
}

// Gathers the completed orders that carry exactly this phone text, from the running orders and the
// seeded past ones of the session's shop. Callers rely on the order: front() is the newest and
// back() the oldest. It needs a session, and the pointers lead into the stored orders, so they
// must not be kept past the request. Callers turn an empty phone away first, as it could match
// orders without one.
std::vector<const Json*> SampleShop::soldOrdersOf(const QString& phone) const {
  std::vector<const Json*> sold;
  const std::string wanted = phone.toStdString();
  const auto take = [&](const Json& order) {
    if (qtextAt(order, "shopId") == session_->shopId && textAt(order, "status") == "completed" &&
        textAt(order, "customerPhone") == wanted)
      sold.push_back(&order);
  };
  for (const auto& [id, order] : orders_) take(order);
  if (const auto it = pastOrders_.find(session_->shopId); it != pastOrders_.end())
    for (const Json& order : it->second) take(order);
  // Stable, so orders with the same time keep the order in which they were gathered.
  std::stable_sort(sold.begin(), sold.end(), [](const Json* a, const Json* b) {
    return msAt(*a, "createdAt") > msAt(*b, "createdAt");
  });
  return sold;
}

HttpResponse SampleShop::customerList(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  // When the check answers false, `refusal` already holds the response to send.
  if (!sameShop(request, request.queryValue(u"shopId"_s), refusal)) return refusal;
  const auto paging = pagingOf(request, 20);
  const QString sort = request.queryValue(u"sort"_s).value_or(QString());
  const auto order = request.queryValue(u"order"_s);
  if (!paging || (order && *order != u"ASC"_s && *order != u"DESC"_s))
    return fail(request, 400, "invalid_request",
                {{"expected", "pageIndex and pageSize from 1, order ASC or DESC"}});
  const QString filter = request.queryValue(u"filter"_s).value_or(QString());
  const auto tierId = request.queryValue(u"tierId"_s);
  std::vector<const Json*> found;
  // An empty "tierId" means no tier filter, like an absent one. Only pointers are gathered, so
  // customers outside the page are not copied.
  for (const Json& customer : currentShop().customers)
    if (matchesFilter(customer, filter) &&
        (!tierId || tierId->isEmpty() || qtextAt(customer, "tierId") == *tierId))
      found.push_back(&customer);
  // Only "createdAt" is told apart; any other "sort" value, or none, falls back to the first name.
  const bool byCreation = sort == u"createdAt"_s;
  // Newest first by creation, else by first name; "order" turns either round.
  const bool reversed = byCreation ? order == u"ASC"_s : order == u"DESC"_s;
  std::stable_sort(found.begin(), found.end(), [&](const Json* a, const Json* b) {
    if (byCreation) return msAt(*a, "createdAt") > msAt(*b, "createdAt");
    return foldedForSearch(qtextAt(*a, "firstName").trimmed()) <
           foldedForSearch(qtextAt(*b, "firstName").trimmed());
  });
  // Turning the sorted list round also turns round customers that compare equal, so DESC is the
  // exact mirror of ASC.
  if (reversed) std::reverse(found.begin(), found.end());
  const std::function<Json(const Json* const&)> write = [](const Json* const& c) { return *c; };
  return ok(paginated(pageOf(found, *paging, write), found.size(), *paging));
}

// An unknown id is answered through ok() with a null body, not with a 404 as in updateCustomer.
HttpResponse SampleShop::customerById(const HttpRequest&, const QString& id) {
  const Json* customer = findCustomer(id);
  return ok(customer ? *customer : Json());
}

// The id is tried first, so a key that is one customer's id and another's code finds the former.
HttpResponse SampleShop::customerByIdOrCode(const HttpRequest& request, const QString& key) {
  if (const Json* customer = findCustomer(key)) return ok(*customer);
  return customerByCode(request, key);
}

// Parses the body as the client's customer model only to check it and throws the result away. The
// raw JSON is returned, so fields the model does not know are kept. When it returns none,
// `refusal` has been filled.
std::optional<Json> SampleShop::customerBody(const HttpRequest& request,
                                             HttpResponse& refusal) const {
  auto body = bodyObject(request, refusal);
  if (!body) return std::nullopt;
  try {
    (void)zelmora::Customer::fromJson(*body);
  } catch (const zelmora::JsonError& e) {
    refusal = fail(request, 400, "invalid_request", {{"field", e.path()}, {"reason", e.reason()}});
    return std::nullopt;
  }
  return body;
}

// All checks come before the counter is raised, so a refused request uses up no number and leaves
// the shop unchanged.
HttpResponse SampleShop::createCustomer(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  auto body = customerBody(request, refusal);
  if (!body) return refusal;
  const QString phone = qtextAt(*body, "phoneNumber").trimmed();
  if (phone.isEmpty()) return fail(request, 400, "invalid_request", {{"field", "phoneNumber"}});
  if (!body->value("shopId", Json()).is_string())
    return fail(request, 400, "invalid_request", {{"field", "shopId"}});
  if (!sameShop(request, qtextAt(*body, "shopId"), refusal)) return refusal;
  SampleShopData& shop = currentShop();
  const QString email = qtextAt(*body, "email").trimmed().toLower();
  for (const Json& other : shop.customers) {
    if (e164(qtextAt(other, "phoneNumber"), shop) == e164(phone, shop))
      return fail(request, 400, "duplicate_phone_number");
    // The e-mail is optional: without this test for empty, a second customer without one would be
    // refused as a duplicate.
    if (!email.isEmpty() && qtextAt(other, "email").trimmed().toLower() == email)
      return fail(request, 400, "duplicate_email");
  }
  const int n = ++customerCounter_;
  const bool dong = shop.generalSetting.currency == zelmora::Currency::vnd;
  // Cuts the 5 characters of "shop-": "shop-a" gives the prefix "a" and, for number 13, the id
  // "a-cus-new-13".
  const QString prefix = shop.id().startsWith(u"shop-"_s) ? shop.id().mid(5) : shop.id();
  // Starts from the body as sent; the id, code and creation time are then overwritten, so a client
  // cannot choose them.
  Json customer = *body;
  customer["id"] = u"%1-cus-new-%2"_s.arg(prefix).arg(n).toStdString();
  // Number 13 becomes "KH0013" in the dong shop and "CUS013" elsewhere. The width is a minimum, so
  // 1234 gives "CUS1234".
  customer["code"] =
      (dong ? u"KH%1"_s.arg(n, 4, 10, QChar(u'0')) : u"CUS%1"_s.arg(n, 3, 10, QChar(u'0')))
          .toStdString();
  customer["createdAt"] = isoUtc(now());
  // May move the vector's storage, which ends the life of any pointer from findCustomer.
  shop.customers.push_back(customer);
  return ok(customer);
}

// Merges the body into the stored customer: fields that are not sent stay as they are, and nothing
// is written until the last check has passed.
HttpResponse SampleShop::updateCustomer(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  auto body = customerBody(request, refusal);
  if (!body) return refusal;
  if (qtextAt(*body, "id").isEmpty())
    return fail(request, 400, "invalid_request", {{"field", "id"}});
  // Unlike in creation, "shopId" may be left out here; one that is not text is treated as absent.
  if (!sameShop(request,
                body->contains("shopId") && (*body)["shopId"].is_string()
                    ? std::optional(qtextAt(*body, "shopId"))
                    : std::nullopt,
                refusal))
    return refusal;
  Json* customer = findCustomer(qtextAt(*body, "id"));
  if (!customer) return fail(request, 404, "customer_not_found");
  SampleShopData& shop = currentShop();
  // A client may send the whole record back: the same number in another spelling passes, and null
  // counts as not sent. Only a different number is refused.
  if (body->contains("phoneNumber") && !(*body)["phoneNumber"].is_null() &&
      e164(qtextAt(*body, "phoneNumber"), shop) != e164(qtextAt(*customer, "phoneNumber"), shop))
    return fail(request, 400, "not_allowed_change_phone_number");
  const QString email = qtextAt(*body, "email").trimmed().toLower();
  // The customer is left out by address, or sending back its own unchanged e-mail would be refused
  // as a duplicate.
  for (const Json& other : shop.customers)
    if (&other != customer && !email.isEmpty() &&
        qtextAt(other, "email").trimmed().toLower() == email)
      return fail(request, 400, "duplicate_email");
  // These keys are passed over in silence, not refused. That includes the phone: it was found to
  // be the same number above, and the stored spelling stays.
  static const std::set<std::string> kFixed = {"id", "code", "shopId", "createdAt", "phoneNumber"};
  bool renamed = false;
  for (const auto& [key, value] : body->items()) {
    if (kFixed.count(key)) continue;
    // Looks only at whether a name key was sent, so resending the same name without "fullName"
    // also drops the stored full name.
    renamed = renamed || key == "firstName" || key == "lastName";
    (*customer)[key] = value;
  }
  // A full name of before would hide the new names.
  if (renamed && !body->contains("fullName")) customer->erase("fullName");
  return ok(*customer);
}

HttpResponse SampleShop::customerTiers(const HttpRequest&, const QString&) {
  return ok(data_.customerTiers);
}

// Counted at each call: every customer, the VIP tier's, those created and those born on this
// day of the shop's calendar.
HttpResponse SampleShop::customerTotals(const HttpRequest&, const QString&) {
  const SampleShopData& shop = currentShop();
  const QTimeZone zone(shop.shop.timeZone.value_or(u"UTC"_s).toUtf8());
  const QTimeZone local = zone.isValid() ? zone : QTimeZone::utc();
  const QDate today = QDateTime::fromMSecsSinceEpoch(now(), local).date();
  // Customers refer to a tier by its id while "vip" is a tier's code, so the ids are looked up
  // first; more than one tier may carry the code.
  std::set<std::string> vipTiers;
  for (const Json& tier : data_.customerTiers)
    if (textAt(tier, "code") == "vip") vipTiers.insert(textAt(tier, "id"));
  std::int64_t vip = 0, created = 0, birthdays = 0;
  for (const Json& customer : shop.customers) {
    if (vipTiers.count(textAt(customer, "tierId"))) ++vip;
    // The moment is turned into a day of the shop's calendar: 18:00 UTC on 1 May is already 2 May
    // at UTC+7. A customer without a readable time falls in 1970 and is not counted.
    if (QDateTime::fromMSecsSinceEpoch(msAt(customer, "createdAt"), local).date() == today)
      ++created;
    if (const auto dob = zelmora::DateTime::tryParse(textAt(customer, "dob"))) {
      // The day of birth as written, whatever the zone of its midnight.
      const QDate born =
          QDateTime::fromMSecsSinceEpoch(dob->millisecondsSinceEpoch(), QTimeZone::utc()).date();
      // The year is ignored. Someone born on 29 February is counted only on that date, so not in
      // an ordinary year.
      if (born.month() == today.month() && born.day() == today.day()) ++birthdays;
    }
  }
  return ok({{"totalCustomers", shop.customers.size()},
             {"vipCount", vip},
             {"todayCount", created},
             {"birthdayCount", birthdays}});
}

HttpResponse SampleShop::customerAttributes(const HttpRequest& request, const QString&) {
  const bool enabledOnly = request.queryValue(u"isEnabledOnly"_s) == u"true"_s;
  Json definitions = Json::array();
  // Only an explicit false hides a definition; one without "isEnabled" counts as enabled.
  for (const Json& definition : data_.customerAttributes)
    if (!enabledOnly || definition.value("isEnabled", Json(true)) != Json(false))
      definitions.push_back(definition);
  return ok(definitions);
}

HttpResponse SampleShop::attributePresets(const HttpRequest&, const QString&) {
  return ok(data_.attributePresets);
}

// {"filters": [{"field": "phone", "operator": "in", "values": [...]}]}: an entry per listed
// phone that a customer or an order of the shop holds exactly as written.
HttpResponse SampleShop::customerMetrics(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  const Json filters = body->value("filters", Json());
  std::vector<std::string> phones;
  // An absent "filters" reads as null and fails here, and the loop then runs over an empty array
  // instead of a value of the wrong type.
  bool shaped = filters.is_array() && !filters.empty();
  for (const Json& filter : shaped ? filters : Json::array()) {
    if (!filter.is_object() || textAt(filter, "field") != "phone" ||
        textAt(filter, "operator") != "in" || !filter.value("values", Json()).is_array()) {
      shaped = false;
      break;
    }
    for (const Json& value : filter["values"]) {
      if (!value.is_string())
        shaped = false;
      else
        phones.push_back(value.get<std::string>());
    }
  }
  if (!shaped)
    return fail(request, 400, "invalid_request",
                {{"field", "filters"}, {"expected", "phone in a list of texts"}});
  // Counted over the filters together and before repeats are dropped, so 101 copies of one phone
  // are refused.
  if (phones.size() > kMaxMetricPhones)
    return fail(request, 400, "invalid_request",
                {{"field", "filters[0].values"}, {"expected", "at most 100 phones"}});
  const SampleShopData& shop = currentShop();
  Json entries = Json::array();
  std::set<std::string> answered;
  for (const std::string& phone : phones) {
    // Entries follow the order in which phones are first named; empty and repeated ones give no
    // entry.
    if (phone.empty() || !answered.insert(phone).second) continue;
    const Json* customer = nullptr;
    for (const Json& c : shop.customers)
      if (textAt(c, "phoneNumber") == phone) customer = &c;
    const auto sold = soldOrdersOf(QString::fromStdString(phone));
    bool ordered = false;
    // Orders of any status count here, while `sold` holds completed ones only. A phone with just
    // an open order therefore gets an entry with revenue 0 and a null "lastOrderAt".
    for (const auto& [id, order] : orders_)
      ordered = ordered ||
                (qtextAt(order, "shopId") == shop.id() && textAt(order, "customerPhone") == phone);
    if (!customer && !ordered && sold.empty()) continue;
    Cents revenue = 0;
    for (const Json* order : sold) revenue += centsAt(*order, "grandTotal");
    entries.push_back(
        {{"phone", phone},
         {"revenue", revenue},
         {"lastOrderAt", sold.empty() ? Json() : Json(textAt(*sold.front(), "createdAt"))},
         {"points", customer ? customer->value("pointsBalance", Json()) : Json()},
         {"tierName", customer ? customer->value("tierName", Json()) : Json()}});
  }
  return ok(entries);
}

// The figures of a phone's completed orders, with the older names of three of them.
HttpResponse SampleShop::customerStatistics(const HttpRequest& request, const QString&) {
  const auto phone = request.queryValue(u"phone"_s);
  if (!phone || phone->isEmpty())
    return fail(request, 400, "invalid_request", {{"field", "phone"}});
  const auto sold = soldOrdersOf(*phone);
  Cents total = 0;
  std::optional<Cents> lowest, highest;
  for (const Json* order : sold) {
    const Cents amount = centsAt(*order, "grandTotal");
    total += amount;
    // value_or(amount) lets the first order set both bounds, so neither starts from an invented 0;
    // with no orders they stay empty and are answered as null.
    lowest = std::min(lowest.value_or(amount), amount);
    highest = std::max(highest.value_or(amount), amount);
  }
  Json average;
  if (!sold.empty()) {
    // Whole cents; whole dong (a multiple of 100) in the dong shop.
    const Cents unit = currentShop().generalSetting.currency == zelmora::Currency::vnd ? 100 : 1;
    // In the dong shop a total of 100000 over 3 orders is 33333.33, or 333.33 units of 100, which
    // gives 33300; with a unit of 1 it would be 33333.
    average = Cents(std::llround(double(total) / double(sold.size()) / double(unit))) * unit;
  }
  double frequency = 0;
  if (!sold.empty()) {
    // Counts from the oldest order and takes at least one day, so a first order made just now does
    // not divide by almost nothing. Four orders since 45 days ago give 4 * 30 / 45 = 2.67 a month.
    const double days = std::max(1.0, double(now() - msAt(*sold.back(), "createdAt")) / kDayMs);
    frequency = std::round(double(sold.size()) * 30.0 / days * 100.0) / 100.0;
  }
  return ok({{"orderCount", sold.size()},
             {"lifetimeSpend", total},
             {"averageOrderValue", average},
             {"lastOrderAt", sold.empty() ? Json() : Json(textAt(*sold.front(), "createdAt"))},
             {"lowestOrder", lowest ? Json(*lowest) : Json()},
             {"highestOrder", highest ? Json(*highest) : Json()},
             {"frequency", frequency}});
}

HttpResponse SampleShop::customerOrders(const HttpRequest& request, const QString&) {
  const auto phone = request.queryValue(u"phone"_s);
  const auto paging = pagingOf(request, 10);
  if (!phone || phone->isEmpty() || !paging)
    return fail(request, 400, "invalid_request", {{"expected", "phone, pageIndex, pageSize"}});
  // "itemCount" adds up quantities, not lines: live lines of 2 and 1 units give 3, and voided
  // lines are left out.
  const std::function<Json(const Json* const&)> write = [](const Json* const& order) {
    std::int64_t items = 0;
    for (const Json& line : linesOf(*order))
      if (!lineVoided(line)) items += unitsOf(line);
    return Json{{"orderId", order->value("id", Json())},
                {"orderNo", order->value("incrementId", Json())},
                {"createdAt", order->value("createdAt", Json())},
                {"total", centsAt(*order, "grandTotal")},
                {"itemCount", items},
                {"paymentMethod", paymentMethodOf(*order)}};
  };
  // Answers the bare page without a total, unlike customerList. The temporary vector lives until
  // the page is built.
  return ok(pageOf(soldOrdersOf(*phone), *paging, write));
}

// Per product over the live lines of the phone's completed orders, most bought first; some
// entries carry the total under the older names the client also reads.
HttpResponse SampleShop::customerFavorites(const HttpRequest& request, const QString&) {
  const auto phone = request.queryValue(u"phone"_s);
  const auto paging = pagingOf(request, 10);
  if (!phone || phone->isEmpty() || !paging)
    return fail(request, 400, "invalid_request", {{"expected", "phone, pageIndex, pageSize"}});
  // `last` keeps the newest order's time as it is written there, and `lastMs` the same time as a
  // number for comparing.
  struct Favourite {
    std::string id;
    std::string name;
    std::int64_t count = 0;
    Cents spend = 0;
    std::string last;
    qint64 lastMs = 0;
  };
  std::vector<Favourite> favourites;
  for (const Json* order : soldOrdersOf(*phone)) {
    for (const Json& line : linesOf(*order)) {
      if (lineVoided(line)) continue;
      const std::string id = textAt(line, "productId");
      const std::string name = textAt(line, "productName");
      // Lines are grouped by product id. Those without an id are grouped by name, and only among
      // themselves, so they do not join a product of the same name.
      auto it = std::find_if(favourites.begin(), favourites.end(), [&](const Favourite& f) {
        return id.empty() ? f.id.empty() && f.name == name : f.id == id;
      });
      // Orders come newest first, so the name kept for a product is the one on its most recent
      // order.
      if (it == favourites.end()) it = favourites.insert(favourites.end(), {id, name});
      it->count += unitsOf(line);
      it->spend += centsAt(line, "total");
      if (const qint64 at = msAt(*order, "createdAt"); at > it->lastMs) {
        it->lastMs = at;
        it->last = textAt(*order, "createdAt");
      }
    }
  }
  // Equal counts are ranked by the money spent; if that is equal too, the product met first, on
  // the newer order, stays ahead.
  std::stable_sort(favourites.begin(), favourites.end(),
                   [](const Favourite& a, const Favourite& b) {
                     return a.count != b.count ? a.count > b.count : a.spend > b.spend;
                   });
  const SampleShopData& shop = currentShop();
  Json page = Json::array();
  // Pages by hand instead of through pageOf, because the position `i` in the whole list decides
  // below which name carries the total.
  const size_t from = size_t(paging->index - 1) * size_t(paging->size);
  for (size_t i = from; i < favourites.size() && i < from + size_t(paging->size); ++i) {
    const Favourite& f = favourites[i];
    Json product;
    // A product no longer in the catalogue leaves `product` null, and its sku and image are then
    // answered as null.
    for (const Json& p : shop.products)
      if (!f.id.empty() && textAt(p, "id") == f.id) product = p;
    Json entry = {{"productId", f.id.empty() ? Json() : Json(f.id)},
                  {"productName", f.name},
                  {"skuCode", product.is_object() ? product.value("sku", Json()) : Json()},
                  {"image", product.is_object() ? product.value("image", Json()) : Json()},
                  {"purchaseCount", f.count},
                  {"lastPurchasedAt", f.last}};
    // The names rotate by place in the whole list, so an entry keeps its form whatever the page
    // size: place 10 gives 10 % 3 = 1 and "totalAmount".
    if (i % 3 == 0) {
      entry["totalSpend"] = f.spend;
    } else if (i % 3 == 1) {
      entry["totalAmount"] = f.spend;
    } else {
      // An explicit null beside the real "total", so a reader must go on to the other name for a
      // null and not only for a missing key.
      entry["totalSpend"] = nullptr;
      entry["total"] = f.spend;
    }
    page.push_back(std::move(entry));
  }
  return ok(page);
}

HttpResponse SampleShop::giftCardList(const HttpRequest& request, const QString&) {
  const auto paging = pagingOf(request, 20);
  const auto order = request.queryValue(u"order"_s);
  if (!paging || (order && *order != u"ASC"_s && *order != u"DESC"_s))
    return fail(request, 400, "invalid_request",
                {{"expected", "pageIndex and pageSize from 1, order ASC or DESC"}});
  const QString filter = foldedForSearch(request.queryValue(u"filter"_s).value_or(QString()));
  std::vector<Json> cards;
  // An empty filter is contained in every name, so it keeps all cards.
  for (const Json& card : currentShop().giftCards)
    if (foldedForSearch(qtextAt(card, "name")).contains(filter.trimmed())) cards.push_back(card);
  // Without "order" the cards stay in the catalogue's own order; with it they are sorted by name
  // regardless of case.
  if (order) {
    std::stable_sort(cards.begin(), cards.end(), [](const Json& a, const Json& b) {
      return qtextAt(a, "name").toUpper() < qtextAt(b, "name").toUpper();
    });
    if (*order == u"DESC"_s) std::reverse(cards.begin(), cards.end());
  }
  const QString base = contentBaseUrl_;
  // The image path gets the content host's base in a copy. Written into the stored card, the base
  // would be added again at the next request.
  const std::function<Json(const Json&)> write = [&base](const Json& card) {
    Json served = card;
    if (!textAt(card, "image").empty())
      served["image"] = (base + qtextAt(card, "image")).toStdString();
    return served;
  };
  return ok(paginated(pageOf(cards, *paging, write), cards.size(), *paging));
}

}  // namespace sample_backend
