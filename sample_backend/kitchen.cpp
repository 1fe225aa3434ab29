// The sample shop's kitchen and serving screens over the one order store: the kitchen board and
// its summary, serving units (one "deliveryQty" per line, raised by the cook and the waiter
// alike), the recall list, priority, position and hold, the kitchen settings, and the events of
// each change on "order_shop_<shopId>". Every request is checked whole before the store changes,
// so a refused one changes and publishes nothing.

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <algorithm>
#include <cmath>

#include "app/data/models/kds_order.h"
#include "app/data/models/kds_request.h"
#include "app/data/models/kds_setting.h"
#include "app/data/models/order.h"
#include "app/data/models/order_print.h"
#include "app/data/models/serving_order.h"
#include "sample_backend/record_fields.h"
#include "sample_backend/sample_shop.h"

using namespace Qt::Literals::StringLiterals;

namespace sample_backend {

namespace {

using zelmora::KdsShopSettingKeyEnum;

// A missing field, a non-number or a holder that is no object counts as 0. Fractions go to the
// nearest whole unit, halves away from zero, so 1.5 reads as 2.
std::int64_t unitsAt(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_number()
             ? static_cast<std::int64_t>(std::llround(object[key].get<double>()))
             : 0;
}

// Orders keep their times as this text. scheduleHoldEnd compares two such texts for equality, so
// the same millisecond must give the same text each time.
std::string isoAt(qint64 ms) {
  return zelmora::DateTime::fromMillisecondsSinceEpoch(ms, true).toIso8601String();
}

// Callers give the empty result a meaning of its own: not prioritised, not held, or no known
// creation time.
std::optional<qint64> msAt(const Json& object, const char* key) {
  const auto at = zelmora::DateTime::tryParse(textAt(object, key));
  if (!at) return std::nullopt;
  return at->millisecondsSinceEpoch();
}

// Lines the kitchen makes: not voided away, not time-billed.
bool isKitchenLine(const Json& line) {
  // Only a text in "deletedAt" voids the line; a null or a missing field keeps it.
  return line.is_object() && !line.value("deletedAt", Json()).is_string() &&
         textAt(line, "productType") != "billable";
}

// Units the kitchen makes of a line: what was ordered less what was voided.
std::int64_t kitchenQty(const Json& line) {
  // With 3 ordered and 1 voided the kitchen makes 2. The floor at 0 covers a line whose voided
  // units exceed its ordered ones.
  return std::max<std::int64_t>(0, unitsAt(line, "qty") - unitsAt(line, "deleteQty"));
}

// With 3 ordered, 1 voided and 1 served, 1 unit is left. Voiding units already served would take
// this below zero, and the floor keeps such a line from lowering the sum in unservedOf.
std::int64_t unserved(const Json& line) {
  return std::max<std::int64_t>(0, kitchenQty(line) - unitsAt(line, "deliveryQty"));
}

// Returns a reference into the order, or to one static empty array, so iterators from separate
// calls on an unchanged order belong to the same array. recallServed relies on that when it
// compares begin and end.
const Json& linesOf(const Json& order) {
  static const Json none = Json::array();
  return order.contains("orderItems") && order["orderItems"].is_array() ? order["orderItems"]
                                                                        : none;
}

// Zero is the mark of a finished order: onKitchenBoard drops it and serveUnits puts it on the
// recall list.
std::int64_t unservedOf(const Json& order) {
  std::int64_t units = 0;
  for (const Json& line : linesOf(order))
    if (isKitchenLine(line)) units += unserved(line);
  return units;
}

// A paid order is not open here; onKitchenBoard decides separately whether it stays on the board.
bool isOpen(const Json& order) {
  const std::string status = textAt(order, "status");
  return status == "confirm" || status == "processing";
}

// The option groups of a line as the kitchen names them: the chosen options' names.
Json optionNames(const Json& holder) {
  Json types = Json::array();
  const Json source = holder.value("optionTypes", Json::array());
  // Whatever is not an array is read as an empty one, here and for the options inside, so a null
  // field gives no groups and no error.
  for (const Json& type : source.is_array() ? source : Json::array()) {
    Json names = Json::array();
    const Json options = type.is_object() ? type.value("options", Json::array()) : Json::array();
    // An option is either an object, of which only the name is kept, or a plain value, which
    // passes through unchanged.
    for (const Json& option : options.is_array() ? options : Json::array())
      names.push_back(option.is_object() ? Json(option.value("name", std::string())) : option);
    types.push_back({{"name", textAt(type, "name")}, {"options", std::move(names)}});
  }
  return types;
}

// Flattens the groups into one list, so the kitchen sees which products belong to the line but not
// which group each came from.
Json linkedOf(const Json& line) {
  Json linked = Json::array();
  const Json groups = line.value("linkedProductGroups", Json::array());
  for (const Json& group : groups.is_array() ? groups : Json::array()) {
    const Json products =
        group.is_object() ? group.value("linkedProducts", Json::array()) : Json::array();
    // The name falls back to "productName" when "name" is empty, and a missing or zero quantity
    // counts as 1, since a linked product comes at least once with its line.
    for (const Json& product : products.is_array() ? products : Json::array())
      linked.push_back({{"name", textAt(product, "name").empty() ? textAt(product, "productName")
                                                                 : textAt(product, "name")},
                        {"qty", std::max<std::int64_t>(1, unitsAt(product, "qty"))},
                        {"optionTypes", optionNames(product)}});
  }
  return linked;
}

// A missing or non-boolean value counts as dine-in, which also decides the transition times that
// isDelayed applies.
bool toGoOf(const Json& order) {
  return order.contains("toGo") && order["toGo"].is_boolean() && order["toGo"].get<bool>();
}

// Keeps a field present in the answer as null when the order has no text there, instead of leaving
// it out.
Json textOrNull(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_string() ? object[key]
                                                                               : Json();
}

// The group field of each setting key in the update body.
const char* settingField(KdsShopSettingKeyEnum key) {
  // Null stands for a key that cannot be stored here; updateKitchenSetting turns it into a
  // refusal. Each key in kSettingKeys needs a name here, because that method looks the name up in
  // the body without testing it.
  switch (key) {
    case KdsShopSettingKeyEnum::appearance:
      return "appearance";
    case KdsShopSettingKeyEnum::item_summary:
      return "itemSummary";
    case KdsShopSettingKeyEnum::filtering:
      return "filtering";
    case KdsShopSettingKeyEnum::transition_times:
      return "transitionTimes";
    case KdsShopSettingKeyEnum::display_mode:
      return "displayMode";
    default:
      return nullptr;
  }
}

// The group read through the client's codec and written back in its own form; none when it does
// not read.
std::optional<Json> readSettingGroup(KdsShopSettingKeyEnum key, const Json& value) {
  // An absent group arrives as null and ends here. What does come back was written by the codec
  // itself, which matters because lineShown and isDelayed later read the stored value with no
  // catch of their own.
  if (!value.is_object()) return std::nullopt;
  try {
    switch (key) {
      case KdsShopSettingKeyEnum::appearance:
        return zelmora::KdsAppearanceSetting::fromJson(value).toJson();
      case KdsShopSettingKeyEnum::item_summary:
        return zelmora::KdsItemSummarySetting::fromJson(value).toJson();
      case KdsShopSettingKeyEnum::filtering: {
        const auto filtering = zelmora::KdsFilteringSetting::fromJson(value);
        // A filter can be readable and still fail its own validation; both cases give the caller
        // the same empty result.
        if (!filtering.validated()) return std::nullopt;
        return filtering.toJson();
      }
      case KdsShopSettingKeyEnum::transition_times:
        return zelmora::KdsTransitionTimeSetting::fromJson(value).toJson();
      case KdsShopSettingKeyEnum::display_mode:
        return zelmora::KdsDisplayModeSetting::fromJson(value).toJson();
      default:
        return std::nullopt;
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Also the order in which kitchenSettings lists its rows. A new key needs its case in settingField
// and in readSettingGroup as well.
constexpr KdsShopSettingKeyEnum kSettingKeys[] = {
    KdsShopSettingKeyEnum::appearance, KdsShopSettingKeyEnum::item_summary,
    KdsShopSettingKeyEnum::filtering, KdsShopSettingKeyEnum::transition_times,
    KdsShopSettingKeyEnum::display_mode};

}  // namespace

// Fills two tables: routes_ for exact paths and prefixRoutes_ for paths that end in an id, which
// the handler receives as its second argument.
void SampleShop::addKitchenRoutes() {
  const char* kds = "/api/v1/kds/management/";
  const std::tuple<const char*, const char*, Handler> fixed[] = {
      {"GET", "orders", &SampleShop::kitchenOrders},
      {"GET", "summary-items", &SampleShop::kitchenSummary},
      {"PUT", "served-all-orders", &SampleShop::kitchenServeAll},
      {"GET", "recall", &SampleShop::recallList},
      {"PUT", "recall", &SampleShop::recallServed},
      {"PUT", "clear-recall", &SampleShop::clearRecallList},
      {"PUT", "priority", &SampleShop::kitchenPriority},
      {"PUT", "order-position", &SampleShop::kitchenPosition},
      {"PUT", "hold", &SampleShop::kitchenHold},
      {"PUT", "release", &SampleShop::kitchenRelease},
      {"GET", "orders-by-ids", &SampleShop::kitchenOrdersByIds},
      {"GET", "shop-setting", &SampleShop::kitchenSettings},
      {"POST", "shop-setting", &SampleShop::updateKitchenSetting},
  };
  // The handlers use session_ without testing it, so these routes keep the true that
  // addInventoryRoutes, whose handler looks up its session itself, sets to false.
  for (const auto& [method, path, handler] : fixed)
    routes_[{method, QByteArray(kds) + path}] = {handler, true};
  routes_[{"PUT", "/api/v1/kiosk/serving/served-item"}] = {&SampleShop::servingServeItems, true};
  routes_[{"PUT", "/api/v1/kiosk/serving/shop-orders"}] = {&SampleShop::servingServeAll, true};
  routes_[{"GET", "/api/v1/kiosk/orders-by-ids"}] = {&SampleShop::ordersByIds, true};
  // The id after the prefix is a line, an order, a shop or a table, depending on the handler.
  // kitchenServeOrder stands here twice, so the kitchen and the serving screen complete an order
  // by the same code.
  const PrefixRoute prefixed[] = {
      {"PUT", "/api/v1/kds/management/mark-as-done/", &SampleShop::kitchenServeUnit},
      {"PUT", "/api/v1/kds/management/order-completed/", &SampleShop::kitchenServeOrder},
      {"GET", "/api/v1/kiosk/serving/by-orders/", &SampleShop::servingByOrders},
      {"GET", "/api/v1/kiosk/serving/by-tables/", &SampleShop::servingByTables},
      {"GET", "/api/v1/kiosk/serving/by-items/", &SampleShop::servingByItems},
      {"PUT", "/api/v1/kiosk/serving/served-all-by-order/", &SampleShop::kitchenServeOrder},
      {"PUT", "/api/v1/kiosk/serving/served-all-by-table/", &SampleShop::servingServeTable},
  };
  for (const PrefixRoute& route : prefixed) prefixRoutes_.push_back(route);
}

// Shops and orders must be loaded before this runs, because it walks both, and timers_ must exist,
// because seeded holds start their timers here.
void SampleShop::seedKitchenSettings() {
  zelmora::KdsTransitionTimeSetting times;
  // The times are seconds, as isDelayed multiplies them by 1000: a dine-in order turns red after
  // 1200 seconds, which is 20 minutes, and a to-go order after 10.
  times.dineIn = {.turnYellowAfter = 600, .turnRedAfter = 1200};
  times.toGo = {.turnYellowAfter = 300, .turnRedAfter = 600};
  // Display mode gets no row here; kitchenSettings leaves it out of its answer until
  // updateKitchenSetting stores one.
  for (const SampleShopData& shop : data_.shops) {
    auto& rows = kitchenSettings_[shop.id()];
    rows[KdsShopSettingKeyEnum::appearance] = zelmora::KdsAppearanceSetting{}.toJson();
    rows[KdsShopSettingKeyEnum::item_summary] = zelmora::KdsItemSummarySetting{}.toJson();
    rows[KdsShopSettingKeyEnum::filtering] = zelmora::KdsFilteringSetting{}.toJson();
    rows[KdsShopSettingKeyEnum::transition_times] = times.toJson();
  }
  // What is completed now was done before the run; only orders paid from here on stay on the
  // board until the kitchen serves them.
  for (const auto& [id, order] : orders_)
    if (textAt(order, "status") == "completed") completedAtStart_.insert(id);
  // The sample tickets' times are set from the start of the run.
  const qint64 start = now();
  for (auto& [id, order] : orders_) {
    if (!order.contains("kitchenSeed")) continue;
    // A copy, since the erase that follows destroys the original. The field is removed so that
    // answers carrying the whole stored order, such as that of ordersByIds, do not show it.
    const Json seed = order["kitchenSeed"];
    order.erase("kitchenSeed");
    // One minute before the start, so a seeded priority sorts ahead of those given during the run:
    // the earlier time leads.
    if (seed.value("priority", false)) order["priorityTime"] = isoAt(start - 60'000);
    // A value of 15 sets createdAt 900000 milliseconds before the start, which lets a seeded
    // ticket already be past its yellow or red time.
    if (const Json ago = seed.value("createdMinutesAgo", Json()); ago.is_number())
      order["createdAt"] = isoAt(start - ago.get<qint64>() * 60'000);
    if (seed.value("recall", false)) recallOrders_[qtextAt(order, "shopId")].push_back(id);
    // The time is written to the order before the timer is set, because the timer's callback only
    // acts when it finds that same text on the order. A value of 5 ends the hold 300000
    // milliseconds after the start.
    if (const Json held = seed.value("holdMinutes", Json()); held.is_number()) {
      const qint64 until = start + held.get<qint64>() * 60'000;
      order["holdOrderTime"] = isoAt(until);
      scheduleHoldEnd(id, qtextAt(order, "shopId"), until);
    }
  }
}

// The one rule for what the kitchen board and the serving screen show: an order with units left
// that is open or was paid during the run. Paying early therefore does not take food off the
// board, while serving the last unit does.
bool SampleShop::onKitchenBoard(const QString& id, const Json& order) const {
  if (textAt(order, "orderItemType") == "gift_card") return false;
  const bool paidInRun = textAt(order, "status") == "completed" && !completedAtStart_.count(id);
  return (isOpen(order) || paidInRun) && unservedOf(order) > 0;
}

// Answers whether the shop's filter lets a line through. A shop without settings, or without a
// filter row, shows each line.
bool SampleShop::lineShown(const Json& line, const QString& shopId) const {
  const auto rows = kitchenSettings_.find(shopId);
  if (rows == kitchenSettings_.end()) return true;
  const auto value = rows->second.find(KdsShopSettingKeyEnum::filtering);
  if (value == rows->second.end()) return true;
  const auto filtering = zelmora::KdsFilteringSetting::fromJson(value->second);
  if (filtering.showAll) return true;
  const QString productId = qtextAt(line, "productId");
  // Chosen products decide alone: once the list has an entry, the chosen categories are not looked
  // at.
  if (!filtering.products.empty())
    return std::find(filtering.products.begin(), filtering.products.end(), productId) !=
           filtering.products.end();
  const SampleShopData* shop = nullptr;
  for (const SampleShopData& s : data_.shops)
    if (s.id() == shopId) shop = &s;
  if (!shop) return false;
  for (const Json& category : shop->categories) {
    // Categories that were not chosen are skipped; the line is shown as soon as one chosen
    // category lists its product in "itemIds".
    if (std::find(filtering.categories.begin(), filtering.categories.end(),
                  qtextAt(category, "id")) == filtering.categories.end())
      continue;
    const Json items = category.value("itemIds", Json::array());
    for (const Json& item : items.is_array() ? items : Json::array())
      if (item.is_string() && item.get<std::string>() == productId.toStdString()) return true;
  }
  // Reached when no chosen category holds the product, and so also when showAll is off and neither
  // products nor categories are chosen: such a filter hides each line.
  return false;
}

// Not a plain read: it writes a position into orders that have none, which is why it is not const.
// Callers get ids in display order as a list of their own, so they may serve orders while walking
// it.
std::vector<QString> SampleShop::kitchenBoard(const QString& shopId) {
  std::vector<QString> ids;
  for (const auto& [id, order] : orders_)
    if (qtextAt(order, "shopId") == shopId && onKitchenBoard(id, order)) ids.push_back(id);
  // An order takes its place on the board when it first appears there, oldest first.
  std::vector<QString> unplaced;
  for (const QString& id : ids)
    if (!orders_.at(id).value("position", Json()).is_number_integer()) unplaced.push_back(id);
  // Sorted by creation time before numbers are handed out: with the counter at 7, new orders from
  // 10:00 and 10:05 get 8 and 9. A missing time counts as 0 and goes first.
  std::stable_sort(unplaced.begin(), unplaced.end(), [&](const QString& a, const QString& b) {
    return msAt(orders_.at(a), "createdAt").value_or(0) <
           msAt(orders_.at(b), "createdAt").value_or(0);
  });
  // The number stays on the order, so later calls keep its place until kitchenPosition changes it.
  // The counter is shared by the shops; only the order of the numbers matters, not gaps between
  // them.
  for (const QString& id : unplaced) orders_.at(id)["position"] = ++positionCounter_;
  std::stable_sort(ids.begin(), ids.end(), [&](const QString& a, const QString& b) {
    const Json& x = orders_.at(a);
    const Json& y = orders_.at(b);
    const auto px = msAt(x, "priorityTime");
    const auto py = msAt(y, "priorityTime");
    // Prioritised orders come before the others, the earliest priority first. Equal priority
    // times, or none on either side, fall through to the position.
    if (px.has_value() != py.has_value()) return px.has_value();
    if (px && *px != *py) return *px < *py;
    // Reads the position unchecked, which holds because the step above gave a whole number to each
    // id in the list.
    return x["position"].get<std::int64_t>() < y["position"].get<std::int64_t>();
  });
  return ids;
}

// Compares with the clock instead of testing for the field alone, so a hold is over at its time
// even if the timer has not yet cleared the text.
bool SampleShop::isHeld(const Json& order) const {
  const auto until = msAt(order, "holdOrderTime");
  return until && *until > now();
}

// Builds the kitchen's view of an order from its stored form and leaves the store as it is. The
// recall list and the lookup by ids use it too, so it must also cope with orders that are off the
// board and have no position.
Json SampleShop::kitchenForm(const Json& order) const {
  const QString shopId = qtextAt(order, "shopId");
  Json lines = Json::array();
  std::int64_t units = 0;
  for (const Json& line : linesOf(order)) {
    if (!isKitchenLine(line)) continue;
    // Counts what the kitchen makes in total, with served units and lines hidden by the filter
    // included.
    units += kitchenQty(line);
    // deliveryQty is capped at qty: if 3 were served and 1 of them was voided later, the line
    // reads 2 of 2, not 3 of 2. A filtered line is still sent, with isShow false, rather than
    // dropped.
    lines.push_back({{"id", textOrNull(line, "id")},
                     {"productId", textOrNull(line, "productId")},
                     {"productName", textOrNull(line, "productName")},
                     {"productSizeName", textOrNull(line, "productSizeName")},
                     {"productSizeId", textOrNull(line, "productSizeId")},
                     {"qty", kitchenQty(line)},
                     {"deliveryQty", std::min(kitchenQty(line), unitsAt(line, "deliveryQty"))},
                     {"orderId", textOrNull(order, "id")},
                     {"note", textOrNull(line, "note")},
                     {"optionTypes", optionNames(line)},
                     {"linkedProducts", linkedOf(line)},
                     {"isShow", lineShown(line, shopId)}});
  }
  Json form = {{"id", textOrNull(order, "id")},
               {"note", textOrNull(order, "note")},
               {"tableId", textOrNull(order, "tableId")},
               {"tableName", textOrNull(order, "tableName")},
               {"status", textOrNull(order, "status")},
               {"shopId", textOrNull(order, "shopId")},
               {"toGo", toGoOf(order)},
               {"incrementId", order.value("incrementId", Json())},
               {"orderItems", std::move(lines)},
               {"createdAt", textOrNull(order, "createdAt")},
               {"shiftId", textOrNull(order, "shiftId")},
               {"orderType", textOrNull(order, "orderType")},
               {"itemQuantity", units},
               {"priorityTime", textOrNull(order, "priorityTime")},
               {"position", order.value("position", Json())},
               {"holdOrderTime", textOrNull(order, "holdOrderTime")}};
  // Passing through the client's model and back gives the answer the fields and forms that this
  // model declares.
  return zelmora::KdsOrder::fromJson(form).toJson();
}

// Makes the printed slip for the units one call has just served; `served` is the result of
// serveUnits, by line id. It works on a copy, so the quantities and amounts removed below stay on
// the stored order.
Json SampleShop::servedTicket(const Json& order,
                              const std::map<std::string, std::int64_t>& served) {
  Json ticket = order;
  Json lines = Json::array();
  for (const Json& line : linesOf(order)) {
    const auto units = served.find(textAt(line, "id"));
    if (units == served.end() || units->second < 1) continue;
    Json one = line;
    // The slip shows the units served now, not the line's total: one unit served of a line of 5
    // prints as 1.
    one["qty"] = units->second;
    // Amounts stay on the order: a ticket of some units would not add up to the line's.
    for (const char* key : {"price", "total", "taxAmount", "originPrice", "discountAmount"})
      one.erase(key);
    // Linked products carry amounts of their own, which must go for the same reason as the line's.
    if (one.contains("linkedProductGroups") && one["linkedProductGroups"].is_array())
      for (Json& group : one["linkedProductGroups"])
        if (group.is_object() && group.contains("linkedProducts") &&
            group["linkedProducts"].is_array())
          for (Json& linked : group["linkedProducts"])
            for (const char* key : {"price", "extraPrice", "taxAmount"}) linked.erase(key);
    lines.push_back(std::move(one));
  }
  ticket["orderItems"] = std::move(lines);
  // The order's totals and payments cover the whole order, so they are dropped from a slip that
  // may hold only part of it.
  for (const char* key : {"subTotal", "grandTotal", "taxAmount", "discountAmount", "extraFee",
                          "tipAmount", "orderTransactions"})
    ticket.erase(key);
  return zelmora::ServedOrderPrint::fromJson(printForm(std::move(ticket))).toJson();
}

// The step through which each serving handler raises deliveryQty. An empty lineId means each
// kitchen line, negative units mean all that are left. It checks nothing for the caller: an
// unknown order id makes at() throw, and telling the screens is left to the caller.
std::map<std::string, std::int64_t> SampleShop::serveUnits(const QString& orderId,
                                                           const std::string& lineId,
                                                           std::int64_t units) {
  Json& order = orders_.at(orderId);
  std::map<std::string, std::int64_t> served;
  for (Json& line : order["orderItems"]) {
    if (!isKitchenLine(line) || (!lineId.empty() && textAt(line, "id") != lineId)) continue;
    // Caps at what is left: with 4 to make, 3 served and 2 asked for, 1 is taken. Lines with
    // nothing left are skipped and do not appear in the result.
    const std::int64_t taken = std::min(unserved(line), units < 0 ? unserved(line) : units);
    if (taken < 1) continue;
    line["deliveryQty"] = unitsAt(line, "deliveryQty") + taken;
    // Adds instead of assigning, so lines that share an id are counted together.
    served[textAt(line, "id")] += taken;
  }
  order["updatedAt"] = isoAt(now());
  // Served to the end: the kitchen may still call it back.
  if (unservedOf(order) == 0) {
    auto& recalls = recallOrders_[qtextAt(order, "shopId")];
    // The old entry goes before the new one is added, so an order stands once in the list, at its
    // end. recallList reads from the end and so shows the latest served order first.
    recalls.erase(std::remove(recalls.begin(), recalls.end(), orderId), recalls.end());
    recalls.push_back(orderId);
  }
  return served;
}

// Each event carries the shop's id beside its own fields, on the channel of that shop alone. The
// store should already hold the change when this is called, as a screen may ask for the order as
// soon as it hears of it.
void SampleShop::publishKitchen(const QString& shopId, const char* event, Json data) {
  Json sent = {{"shopId", shopId.toStdString()}};
  for (auto& [key, value] : data.items()) sent[key] = std::move(value);
  publish(u"order_shop_"_s + shopId, {{"event", event}, {"data", std::move(sent)}});
}

// Covers changes to orders the screens already know: several ids in "orderIds" and isNew false,
// where announcePlacedOrder sends a single "orderId" with isNew true.
void SampleShop::announceLinesChanged(const QString& shopId, const std::vector<QString>& ids) {
  Json orderIds = Json::array();
  for (const QString& id : ids) orderIds.push_back(id.toStdString());
  publishKitchen(shopId, "item_change", {{"orderIds", std::move(orderIds)}, {"isNew", false}});
}

void SampleShop::announcePlacedOrder(const Json& order) {
  publishKitchen(qtextAt(order, "shopId"), "item_change",
                 {{"orderId", order.value("id", Json())},
                  {"incrementId", order.value("incrementId", Json())},
                  {"isNew", true}});
}

// ---- the kitchen board --------------------------------------------------------------------------

HttpResponse SampleShop::kitchenOrders(const HttpRequest&, const QString&) {
  Json listed = Json::array();
  // Held orders stay in this list with their holdOrderTime; only the summary and serving the whole
  // board pass them over.
  for (const QString& id : kitchenBoard(session_->shopId))
    listed.push_back(kitchenForm(orders_[id]));
  return ok(listed);
}

// Adds up what is still to be made per product and size over the board. With 1 of 2 units served
// on one order and 3 open on another, the row reads 4.
HttpResponse SampleShop::kitchenSummary(const HttpRequest&, const QString&) {
  zelmora::KdsSummary summary;
  for (const QString& id : kitchenBoard(session_->shopId)) {
    const Json& order = orders_.at(id);
    if (isHeld(order)) continue;
    for (const Json& line : linesOf(order)) {
      if (!isKitchenLine(line) || unserved(line) < 1) continue;
      // Units hidden by the filter are counted in one figure without naming their products, so the
      // totals still account for them.
      if (!lineShown(line, session_->shopId)) {
        summary.hiddenItems += unserved(line);
        continue;
      }
      const QString productId = qtextAt(line, "productId");
      // A line without a size keeps an empty one, which matches other lines without a size but not
      // a sized line of the same product.
      const auto sizeId = line.value("productSizeId", Json()).is_string()
                              ? std::optional<QString>(qtextAt(line, "productSizeId"))
                              : std::nullopt;
      auto row = std::find_if(summary.summaryItems.begin(), summary.summaryItems.end(),
                              [&](const zelmora::KdsSummaryItem& item) {
                                return item.productId == productId && item.productSizeId == sizeId;
                              });
      if (row == summary.summaryItems.end()) {
        zelmora::KdsSummaryItem item;
        item.productId = productId;
        item.productName = qtextAt(line, "productName");
        if (line.value("productSizeName", Json()).is_string())
          item.productSizeName = qtextAt(line, "productSizeName");
        item.productSizeId = sizeId;
        // The quantity is optional in the model, so it must hold 0 before the sum below
        // dereferences it.
        item.qty = 0;
        summary.summaryItems.push_back(item);
        // Adding to the list may move its elements, so the iterator is taken anew and must not be
        // kept from the search.
        row = summary.summaryItems.end() - 1;
      }
      *row->qty += unserved(line);
    }
  }
  return ok(summary.toJson());
}

// Serves one unit per call. The line id is searched across the orders of the user's shop, so a
// line of another shop is answered as not found.
HttpResponse SampleShop::kitchenServeUnit(const HttpRequest& request, const QString& lineId) {
  for (const auto& [id, order] : orders_) {
    if (qtextAt(order, "shopId") != session_->shopId) continue;
    for (const Json& line : linesOf(order)) {
      if (!isKitchenLine(line) || qtextAt(line, "id") != lineId) continue;
      // The first kitchen line with this id decides: once it is fully served the call is refused,
      // and the search does not go on.
      if (unserved(line) < 1) return fail(request, 400, "order_item_is_served");
      const QString orderId = id;
      const auto served = serveUnits(orderId, lineId.toStdString(), 1);
      announceLinesChanged(session_->shopId, {orderId});
      return ok(servedTicket(orders_.at(orderId), served));
    }
  }
  return fail(request, 400, "order_items_not_found");
}

// Serves a whole order for both screens, whether or not it is held, as naming the order outranks
// its hold.
HttpResponse SampleShop::kitchenServeOrder(const HttpRequest& request, const QString& orderId) {
  Json* order = findOrder(orderId);
  if (!order || textAt(*order, "orderItemType") == "gift_card")
    return fail(request, 404, "order_not_found");
  // Besides giving the client a clear answer, this keeps a finished order from going through
  // serveUnits again, which would move it to the top of the recall list.
  if (unservedOf(*order) < 1) return fail(request, 400, "order_item_is_served");
  const auto served = serveUnits(orderId, {}, -1);
  announceLinesChanged(session_->shopId, {orderId});
  return ok(servedTicket(orders_.at(orderId), served));
}

// Leaves held orders alone, unlike servingServeAll. The event names no orders and is sent even
// when nothing was left to serve.
HttpResponse SampleShop::kitchenServeAll(const HttpRequest&, const QString&) {
  for (const QString& id : kitchenBoard(session_->shopId))
    if (!isHeld(orders_.at(id))) serveUnits(id, {}, -1);
  publishKitchen(session_->shopId, "served_all", Json::object());
  return ok(true);
}

HttpResponse SampleShop::recallList(const HttpRequest&, const QString&) {
  Json listed = Json::array();
  const auto& recalls = recallOrders_[session_->shopId];
  // Walks backwards for the latest first, and skips an id whose order is no longer stored.
  for (auto id = recalls.rbegin(); id != recalls.rend(); ++id)
    if (orders_.count(*id)) listed.push_back(kitchenForm(orders_.at(*id)));
  return ok(listed);
}

// Takes served units back. The whole request is checked against the order before the first line is
// lowered.
HttpResponse SampleShop::recallServed(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  const Json items = body->value("orderItems", Json());
  // The list must not be empty, and the loop below only looks at the items when the outer shape
  // already holds.
  bool shapeOk = body->value("orderId", Json()).is_string() && items.is_array() && !items.empty();
  for (const Json& item : shapeOk ? items : Json::array())
    shapeOk = shapeOk && item.is_object() && item.value("orderItemId", Json()).is_string() &&
              item.value("qty", Json()).is_number_integer();
  if (!shapeOk)
    return fail(
        request, 400, "invalid_request",
        Json::array({{{"field", "orderItems"},
                      {"expected", "an orderId and lines of orderItemId and a whole qty"}}}));
  const QString orderId = qtextAt(*body, "orderId");
  Json* order = findOrder(orderId);
  if (!order) return fail(request, 404, "order_not_found");
  // Entries naming the same line are added up first. With 2 units served, entries of 1 and 2 for
  // one line make 3 and are refused, though each alone would pass.
  std::map<std::string, std::int64_t> lowered;
  for (const Json& item : items)
    lowered[textAt(item, "orderItemId")] += item["qty"].get<std::int64_t>();
  for (const auto& entry : lowered) {
    const std::string& lineId = entry.first;
    const std::int64_t qty = entry.second;
    const auto line =
        std::find_if(linesOf(*order).begin(), linesOf(*order).end(),
                     [&](const Json& l) { return isKitchenLine(l) && textAt(l, "id") == lineId; });
    if (line == linesOf(*order).end()) return fail(request, 400, "order_items_not_found");
    // Measured against deliveryQty, what was actually served, so the subtraction below cannot go
    // under zero.
    if (qty < 1 || qty > unitsAt(*line, "deliveryQty"))
      return fail(request, 400, "quantity_invalid");
  }
  for (Json& line : (*order)["orderItems"]) {
    const auto qty = lowered.find(textAt(line, "id"));
    if (isKitchenLine(line) && qty != lowered.end())
      line["deliveryQty"] = unitsAt(line, "deliveryQty") - qty->second;
  }
  (*order)["updatedAt"] = isoAt(now());
  // The order leaves the recall list as it has units to make again. If it is open or was paid in
  // the run, onKitchenBoard then brings it back to the board with no further step.
  auto& recalls = recallOrders_[session_->shopId];
  recalls.erase(std::remove(recalls.begin(), recalls.end(), orderId), recalls.end());
  publishKitchen(session_->shopId, "recall", {{"orderId", orderId.toStdString()}});
  return ok(true);
}

// Empties the list only; the orders and their served units stay as they are.
HttpResponse SampleShop::clearRecallList(const HttpRequest&, const QString&) {
  recallOrders_[session_->shopId].clear();
  return ok(true);
}

// Priority is stored as the time it was given, so orders prioritised earlier stay ahead. Giving it
// again replaces the time and moves the order behind the other prioritised ones.
HttpResponse SampleShop::kitchenPriority(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  if (!body->value("orderId", Json()).is_string() ||
      !body->value("isPriority", Json()).is_boolean())
    return fail(request, 400, "invalid_request",
                Json::array({{{"field", "orderId"}, {"expected", "an orderId and isPriority"}}}));
  const QString orderId = qtextAt(*body, "orderId");
  Json* order = findOrder(orderId);
  if (!order) return fail(request, 404, "order_not_found");
  if ((*body)["isPriority"].get<bool>())
    (*order)["priorityTime"] = isoAt(now());
  else
    (*order)["priorityTime"] = nullptr;
  const Json answer = {{"priorityTime", (*order)["priorityTime"]}};
  publishKitchen(session_->shopId, "priority", {{"orderId", orderId.toStdString()}});
  return ok(zelmora::KdsPriorityRes::fromJson(answer).toJson());
}

// Moves an order in one of two ways: forward and backward exchange places with the order named in
// swapToOrderId, the other keys send it to an end of the board.
HttpResponse SampleShop::kitchenPosition(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  const auto key = zelmora::fromJson<zelmora::KdsOrderPositionEnum>(textAt(*body, "positionKey"));
  // An unreadable key equals neither value, so swaps is false then and the test for a key below
  // refuses the call.
  const bool swaps = key == zelmora::KdsOrderPositionEnum::forward ||
                     key == zelmora::KdsOrderPositionEnum::backward;
  if (!body->value("orderId", Json()).is_string() || !key ||
      (swaps && textAt(*body, "swapToOrderId").empty()))
    return fail(
        request, 400, "invalid_request",
        Json::array({{{"field", "positionKey"},
                      {"expected", "an orderId, a positionKey and, to swap, swapToOrderId"}}}));
  const QString orderId = qtextAt(*body, "orderId");
  if (!findOrder(orderId)) return fail(request, 404, "order_not_found");
  // Called for its side effect as well: afterwards each order on the board has a whole-number
  // position, which the loop below reads without a check.
  const std::vector<QString> board = kitchenBoard(session_->shopId);
  Json& order = orders_.at(orderId);
  // An order that is not on the board, such as one already served, may have no position yet.
  if (!order.value("position", Json()).is_number_integer()) order["position"] = ++positionCounter_;
  if (swaps) {
    Json* other = findOrder(qtextAt(*body, "swapToOrderId"));
    if (!other) return fail(request, 404, "order_not_found");
    // A prioritised order keeps its place.
    if (msAt(*other, "priorityTime")) return ok(false);
    if (!other->value("position", Json()).is_number_integer())
      (*other)["position"] = ++positionCounter_;
    // Only these two change: positions 3 and 5 become 5 and 3, whatever lies between them.
    std::swap(order["position"], (*other)["position"]);
  } else {
    // Starts from the order's own position, so the range is valid even on an empty board. With
    // positions 2, 5 and 9, to_front gives 1 and the other end 10. Values may reach zero or below,
    // since only their order counts.
    std::int64_t low = order["position"].get<std::int64_t>(), high = low;
    for (const QString& id : board) {
      const std::int64_t p = orders_.at(id)["position"].get<std::int64_t>();
      low = std::min(low, p);
      high = std::max(high, p);
    }
    order["position"] = key == zelmora::KdsOrderPositionEnum::to_front ? low - 1 : high + 1;
  }
  publishKitchen(session_->shopId, "position", {{"orderId", orderId.toStdString()}});
  return ok(true);
}

// A time that has already passed is not an error: the answer is false and the order stays as it
// was.
HttpResponse SampleShop::kitchenHold(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  const auto until = msAt(*body, "holdDateTime");
  if (!body->value("orderId", Json()).is_string() || !until)
    return fail(request, 400, "invalid_request",
                Json::array({{{"field", "holdDateTime"}, {"expected", "an orderId and a time"}}}));
  const QString orderId = qtextAt(*body, "orderId");
  Json* order = findOrder(orderId);
  if (!order) return fail(request, 404, "order_not_found");
  if (*until <= now()) return ok(false);
  (*order)["holdOrderTime"] = isoAt(*until);
  scheduleHoldEnd(orderId, session_->shopId, *until);
  publishKitchen(session_->shopId, "hold", {{"orderId", orderId.toStdString()}});
  return ok(true);
}

// A running timer is not cancelled when the hold changes; the callback finds out by itself whether
// it still applies. If an order is held until 12:00 and then until 12:30, the first timer meets
// the 12:30 text and does nothing. An end already past fires on the next turn of the event loop.
void SampleShop::scheduleHoldEnd(const QString& orderId, const QString& shopId, qint64 until) {
  const std::string held = isoAt(until);
  // Ids and text are captured by value because the callback runs long after the request, when its
  // session is gone, and the order is looked up again for the same reason.
  auto expire = [this, orderId, shopId, held] {
    const auto found = orders_.find(orderId);
    // Released or held anew meanwhile: that call decides.
    if (found == orders_.end() || textAt(found->second, "holdOrderTime") != held) return;
    found->second["holdOrderTime"] = nullptr;
    publishKitchen(shopId, "hold_expired", {{"orderId", orderId.toStdString()}});
  };
  // On the loop's own timer: the terminal's schedule is for payments only.
  QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(0, until - now())), timers_.get(),
                     std::move(expire));
}

// Sends the same "hold" event as kitchenHold, so a listener has to read the order again to tell
// the two apart. A release of an order that is not held also answers true.
HttpResponse SampleShop::kitchenRelease(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  if (!body->value("orderId", Json()).is_string())
    return fail(request, 400, "invalid_request",
                Json::array({{{"field", "orderId"}, {"expected", "text"}}}));
  const QString orderId = qtextAt(*body, "orderId");
  Json* order = findOrder(orderId);
  if (!order) return fail(request, 404, "order_not_found");
  (*order)["holdOrderTime"] = nullptr;
  publishKitchen(session_->shopId, "hold", {{"orderId", orderId.toStdString()}});
  return ok(true);
}

// Takes its ids from a request body although it is a GET, while ordersByIds reads them from the
// query.
HttpResponse SampleShop::kitchenOrdersByIds(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  const Json ids = body->value("orderIds", Json());
  bool shapeOk = ids.is_array();
  for (const Json& id : shapeOk ? ids : Json::array()) shapeOk = shapeOk && id.is_string();
  if (!shapeOk)
    return fail(request, 400, "invalid_request",
                Json::array({{{"field", "orderIds"}, {"expected", "a list of texts"}}}));
  Json listed = Json::array();
  // Answers in the order of the ids asked for and leaves out unknown ones and gift cards. The
  // board rule does not apply, so a fully served order is found too.
  for (const Json& id : ids)
    if (const Json* order = findOrder(QString::fromStdString(id.get<std::string>())))
      if (textAt(*order, "orderItemType") != "gift_card") listed.push_back(kitchenForm(*order));
  return ok(listed);
}

HttpResponse SampleShop::kitchenSettings(const HttpRequest&, const QString&) {
  Json rows = Json::array();
  for (const KdsShopSettingKeyEnum key : kSettingKeys) {
    const auto& stored = kitchenSettings_[session_->shopId];
    const auto value = stored.find(key);
    // A key without a stored row is left out instead of being answered with a default.
    if (value == stored.end()) continue;
    zelmora::KdsShopSetting row{
        .shopId = session_->shopId, .settingKey = key, .settingValue = value->second};
    rows.push_back(row.toJson());
  }
  return ok(rows);
}

HttpResponse SampleShop::updateKitchenSetting(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  const auto key = zelmora::fromJson<KdsShopSettingKeyEnum>(textAt(*body, "settingKey"));
  // The key decides which field of the body is read. With an unknown key there is no field, and
  // value stays empty.
  const char* field = key ? settingField(*key) : nullptr;
  std::optional<Json> value;
  if (field) value = readSettingGroup(*key, body->value(field, Json()));
  // The other groups go as null: one call changes one row.
  for (const KdsShopSettingKeyEnum other : kSettingKeys)
    if (other != key && !body->value(settingField(other), Json()).is_null()) value.reset();
  // Three faults meet here: an unknown key, a group that does not read or validate, and a second
  // group that is not null.
  if (!value)
    return fail(request, 400, "invalid_request",
                Json::array({{{"field", "settingKey"},
                              {"expected", "a setting key and its group, the others null"}}}));
  // Replaces the whole group, so the request has to carry each field it wants to keep.
  kitchenSettings_[session_->shopId][*key] = *value;
  const zelmora::KdsShopSetting row{
      .shopId = session_->shopId, .settingKey = *key, .settingValue = *value};
  publishKitchen(session_->shopId, "setting",
                 {{"employeeId", session_->userId.toStdString()},
                  {"settingKey", zelmora::toJson(*key)},
                  {"settingValue", *value}});
  return ok(row.toJson());
}

// ---- the serving screen -------------------------------------------------------------------------

std::vector<QString> SampleShop::servingOrders(const QString& shopId) const {
  // The same orders as kitchenBoard, but strictly oldest first: priority and position belong to
  // the kitchen. It hands out no positions and can therefore be const.
  std::vector<QString> ids;
  for (const auto& [id, order] : orders_)
    if (qtextAt(order, "shopId") == shopId && onKitchenBoard(id, order)) ids.push_back(id);
  std::stable_sort(ids.begin(), ids.end(), [&](const QString& a, const QString& b) {
    return msAt(orders_.at(a), "createdAt").value_or(0) <
           msAt(orders_.at(b), "createdAt").value_or(0);
  });
  return ids;
}

// Past the red time of its service type; a red time of 0 is off.
bool SampleShop::isDelayed(const Json& order) const {
  // Without stored times nothing counts as delayed, and neither does an order whose creation time
  // cannot be read.
  const auto rows = kitchenSettings_.find(qtextAt(order, "shopId"));
  if (rows == kitchenSettings_.end()) return false;
  const auto value = rows->second.find(KdsShopSettingKeyEnum::transition_times);
  if (value == rows->second.end()) return false;
  const auto times = zelmora::KdsTransitionTimeSetting::fromJson(value->second);
  const std::int64_t red = toGoOf(order) ? times.toGo.turnRedAfter : times.dineIn.turnRedAfter;
  const auto created = msAt(order, "createdAt");
  // The setting is in seconds, the clock in milliseconds: with a red time of 1200, an order from
  // 10:00:00 is late from exactly 10:20:00 on.
  return red > 0 && created && now() - *created >= red * 1000;
}

namespace {

// Close to the lines of kitchenForm, but without isShow, because the kitchen's filter does not
// apply to the waiter's screen.
Json servingLine(const Json& line) {
  return {{"id", textOrNull(line, "id")},
          {"productId", textOrNull(line, "productId")},
          {"productName", textOrNull(line, "productName")},
          {"productSizeName", textOrNull(line, "productSizeName")},
          {"qty", kitchenQty(line)},
          {"deliveryQty", std::min(kitchenQty(line), unitsAt(line, "deliveryQty"))},
          {"note", textOrNull(line, "note")},
          {"optionTypes", optionNames(line)},
          {"linkedProducts", linkedOf(line)}};
}

Json servingLines(const Json& order) {
  Json lines = Json::array();
  for (const Json& line : linesOf(order))
    if (isKitchenLine(line)) lines.push_back(servingLine(line));
  return lines;
}

// Counts served units as well, where unservedOf counts only those left: 5 made with 2 served gives
// 5 here and 3 there.
std::int64_t kitchenUnits(const Json& order) {
  std::int64_t units = 0;
  for (const Json& line : linesOf(order))
    if (isKitchenLine(line)) units += kitchenQty(line);
  return units;
}

}  // namespace

// The frame shared by the three serving views: it checks the shop, counts the totals and lets
// `build` shape the same ids into the data. View names the client model that the answer is read
// through.
template <class View>
HttpResponse SampleShop::servingView(
    const HttpRequest& request, const QString& shopId,
    const std::function<Json(const std::vector<QString>&)>& build) {
  HttpResponse refusal;
  if (!sameShop(request, shopId, refusal)) return refusal;
  const std::vector<QString> ids = servingOrders(session_->shopId);
  // Both totals count units, not orders: a late order with 3 units left adds 3 to each of them.
  std::int64_t unservedUnits = 0, delayed = 0;
  for (const QString& id : ids) {
    const std::int64_t units = unservedOf(orders_.at(id));
    unservedUnits += units;
    if (isDelayed(orders_.at(id))) delayed += units;
  }
  const Json answer = {
      {"unservedItems", unservedUnits}, {"delayedItems", delayed}, {"data", build(ids)}};
  return ok(zelmora::ServingOrderRes<View>::fromJson(answer).toJson());
}

// One entry per order, oldest first. Its itemQuantity includes served units, so the entries can
// add up to more than unservedItems.
HttpResponse SampleShop::servingByOrders(const HttpRequest& request, const QString& shopId) {
  return servingView<zelmora::ServingOrder>(
      request, shopId, [this](const std::vector<QString>& ids) {
        Json data = Json::array();
        for (const QString& id : ids) {
          const Json& order = orders_.at(id);
          data.push_back({{"id", textOrNull(order, "id")},
                          {"incrementId", order.value("incrementId", Json())},
                          {"itemQuantity", kitchenUnits(order)},
                          {"orderItems", servingLines(order)},
                          {"createdAt", textOrNull(order, "createdAt")},
                          {"toGo", toGoOf(order)},
                          {"tableId", textOrNull(order, "tableId")},
                          {"tableName", textOrNull(order, "tableName")},
                          {"ticketNumber", order.value("ticketNumber", Json())},
                          {"note", textOrNull(order, "note")}});
        }
        return data;
      });
}

HttpResponse SampleShop::servingByTables(const HttpRequest& request, const QString& shopId) {
  return servingView<zelmora::ServingTable>(
      request, shopId, [this](const std::vector<QString>& ids) {
        // Tables in the order of their first order; orders without a table form one entry.
        std::vector<std::string> tables;
        // The map sorts by table id, so the separate list is what keeps the tables in the order
        // they first appeared.
        std::map<std::string, Json> entries;
        for (const QString& id : ids) {
          const Json& order = orders_.at(id);
          const std::string tableId = textAt(order, "tableId");
          if (!entries.count(tableId)) {
            tables.push_back(tableId);
            // The name and time come from the first order met, which is the table's oldest because
            // the ids arrive in that order.
            entries[tableId] = {
                {"tableId", tableId.empty() ? Json() : Json(tableId)},
                {"tableName", tableId.empty() ? Json() : textOrNull(order, "tableName")},
                {"createdAt", textOrNull(order, "createdAt")},
                {"itemQuantity", 0},
                {"orders", Json::array()}};
          }
          Json& entry = entries[tableId];
          const Json lines = servingLines(order);
          std::int64_t units = entry["itemQuantity"].get<std::int64_t>();
          for (const Json& line : lines) units += line["qty"].get<std::int64_t>();
          entry["itemQuantity"] = units;
          entry["orders"].push_back({{"id", textOrNull(order, "id")},
                                     {"incrementId", order.value("incrementId", Json())},
                                     {"toGo", toGoOf(order)},
                                     {"items", lines}});
        }
        Json data = Json::array();
        // Each table stands in the list once, so its entry is moved out only once.
        for (const std::string& table : tables) data.push_back(std::move(entries[table]));
        return data;
      });
}

HttpResponse SampleShop::servingByItems(const HttpRequest& request, const QString& shopId) {
  return servingView<zelmora::ServingItemProduct>(
      request, shopId, [this](const std::vector<QString>& ids) {
        std::vector<std::string> products;
        std::map<std::string, Json> entries;
        for (const QString& id : ids) {
          const Json& order = orders_.at(id);
          // Each line makes an entry of its own, so an order with the same product on two lines
          // appears twice under it. Served lines are listed too while their order still has units
          // left elsewhere.
          for (const Json& line : linesOf(order)) {
            if (!isKitchenLine(line)) continue;
            const std::string productId = textAt(line, "productId");
            if (!entries.count(productId)) {
              products.push_back(productId);
              entries[productId] = {{"productId", productId},
                                    {"productName", textOrNull(line, "productName")},
                                    {"orders", Json::array()}};
            }
            Json item = servingLine(line);
            // The product's id and name already stand on the entry around the line, so they are
            // taken off the line itself.
            item.erase("productId");
            item.erase("productName");
            entries[productId]["orders"].push_back(
                {{"id", textOrNull(order, "id")},
                 {"tableName", textOrNull(order, "tableName")},
                 {"incrementId", order.value("incrementId", Json())},
                 {"toGo", toGoOf(order)},
                 {"item", std::move(item)},
                 {"ticketNumber", order.value("ticketNumber", Json())}});
          }
        }
        Json data = Json::array();
        for (const std::string& product : products) data.push_back(std::move(entries[product]));
        return data;
      });
}

// Works in two passes, first finding the lines and then serving them, so one wrong id in the list
// leaves the others unserved.
HttpResponse SampleShop::servingServeItems(const HttpRequest& request, const QString&) {
  const std::vector<QString> lineIds = request.queryValues(u"orderItemIds[]"_s);
  if (lineIds.empty())
    return fail(request, 400, "invalid_request",
                Json::array({{{"field", "orderItemIds[]"}, {"expected", "order line ids"}}}));
  // Every line is found and has a unit to serve before any is served.
  std::vector<std::pair<QString, std::string>> wanted;  // order, line
  for (const QString& lineId : lineIds) {
    const Json* found = nullptr;
    QString orderId;
    for (const auto& [id, order] : orders_) {
      if (qtextAt(order, "shopId") != session_->shopId) continue;
      for (const Json& line : linesOf(order))
        if (isKitchenLine(line) && qtextAt(line, "id") == lineId) {
          found = &line;
          orderId = id;
        }
    }
    if (!found) return fail(request, 400, "order_items_not_found");
    if (unserved(*found) < 1) return fail(request, 400, "order_item_is_served");
    wanted.push_back({orderId, lineId.toStdString()});
  }
  std::vector<QString> changed;
  // Sums per order and line: a line named twice with at least 2 units left is served twice, and
  // its ticket shows 2.
  std::map<QString, std::map<std::string, std::int64_t>> served;
  for (const auto& [orderId, lineId] : wanted) {
    // One unit per named line: the waiter's screen counts one up per tap.
    for (const auto& [line, units] : serveUnits(orderId, lineId, 1)) served[orderId][line] += units;
    // Keeps each order once, in the order first named, so the front is the order of the first line
    // and the event repeats no id.
    if (std::find(changed.begin(), changed.end(), orderId) == changed.end())
      changed.push_back(orderId);
  }
  announceLinesChanged(session_->shopId, changed);
  // One ticket: the order of the first line named.
  return ok(servedTicket(orders_.at(changed.front()), served[changed.front()]));
}

// Serves the table's orders whole, held ones included, with one ticket for each. A table with
// nothing left gets an empty list, and no event is sent.
HttpResponse SampleShop::servingServeTable(const HttpRequest& request, const QString& tableId) {
  if (!findTable(tableId)) return fail(request, 404, "table_not_found");
  Json tickets = Json::array();
  std::vector<QString> changed;
  for (const QString& id : servingOrders(session_->shopId)) {
    if (qtextAt(orders_.at(id), "tableId") != tableId) continue;
    const auto served = serveUnits(id, {}, -1);
    tickets.push_back(servedTicket(orders_.at(id), served));
    changed.push_back(id);
  }
  if (!changed.empty()) announceLinesChanged(session_->shopId, changed);
  return ok(tickets);
}

// Serves held orders as well, unlike kitchenServeAll, since servingOrders does not look at holds.
HttpResponse SampleShop::servingServeAll(const HttpRequest&, const QString&) {
  for (const QString& id : servingOrders(session_->shopId)) serveUnits(id, {}, -1);
  publishKitchen(session_->shopId, "served_all", Json::object());
  return ok(true);
}

// Answers with the stored orders as they are, gift cards and amounts included, where
// kitchenOrdersByIds gives the reduced kitchen form. Unknown ids are skipped.
HttpResponse SampleShop::ordersByIds(const HttpRequest& request, const QString&) {
  Json listed = Json::array();
  for (const QString& id : request.queryValues(u"orderIds[]"_s))
    if (const Json* order = findOrder(id)) listed.push_back(*order);
  return ok(listed);
}

// ---- control commands ---------------------------------------------------------------------------

std::optional<QString> SampleShop::publishKitchenOrder(const QString& shopIdOrEmpty,
                                                       const QString& tableName, bool toGo) {
  // No shop named means the first one. An unknown shop or table, or a shop with neither product,
  // gives an empty result and stores no order.
  if (data_.shops.empty()) return std::nullopt;
  const QString shopId = shopIdOrEmpty.isEmpty() ? data_.shops.front().id() : shopIdOrEmpty;
  const SampleShopData* shop = data_.findShop(shopId);
  if (!shop) return std::nullopt;
  const std::string prefix = shopId == u"shop-sf"_s ? "sf" : "hcm";
  // No table named: to go, so that no table's walk finds an order it did not expect.
  if (tableName.isEmpty()) toGo = true;
  const zelmora::TableInfo* table = nullptr;
  // A table matches by name or by id. The pointer leads into the shop's own list and is read again
  // when the order is built.
  for (const auto& t : shop->tables)
    if (!toGo && (t.name == tableName || t.id == tableName)) table = &t;
  if (!toGo && !table) return std::nullopt;
  // Placed as the cashier's till would: priced by the shop and owned by the cashier.
  Session till{.userId = u"user-cashier"_s, .shopId = shopId};
  const Session* held = session_;
  // session_ now points at a local object, so each way out from here on must put the former
  // pointer back before till goes out of scope.
  session_ = &till;
  Json lines = Json::array();
  // The shop's prefix completes the product ids, such as "sf-p002". A product that is missing or
  // cannot be priced is passed over, so one line is enough for an order.
  for (const char* suffix : {"-p002", "-p017"}) {
    for (const Json& product : shop->products) {
      if (textAt(product, "id") != prefix + suffix) continue;
      auto priced = pricedLine(
          {{"productId", product["id"]}, {"qty", 1}, {"price", product.value("price", Json(0.0))}});
      if (!priced) continue;
      (*priced)["productName"] = product.value("name", Json());
      (*priced)["id"] = nextLineId();
      lines.push_back(std::move(*priced));
    }
  }
  if (lines.empty()) {
    session_ = held;
    return std::nullopt;
  }
  const QString id = u"order-%1"_s.arg(++orderCounter_);
  // The status "confirm" is what makes isOpen true, so the order appears on the board straight
  // away.
  Json order = {{"id", id.toStdString()},
                {"shopId", shopId.toStdString()},
                {"status", "confirm"},
                {"toGo", toGo},
                {"pax", 1},
                {"orderItems", std::move(lines)},
                {"orderTransactions", Json::array()}};
  if (!toGo) {
    order["tableId"] = table->id.value_or(QString()).toStdString();
    order["tableName"] = table->name.value_or(QString()).toStdString();
  }
  Json expired = Json::array();
  // Pricing and stamping both run while the cashier's session is in place, hence before the
  // pointer is put back.
  repriceOrder(order, expired);
  stampNewOrder(order, shopId);
  session_ = held;
  // Stored before it is announced, so a screen that asks for the order on hearing the event finds
  // it.
  orders_[id] = order;
  announcePlacedOrder(order);
  return id;
}

// Sends an event by itself: no order or setting is changed, so the screens hear of something the
// store does not reflect. The result is the event's name, or empty for an unknown shop or event.
std::optional<QString> SampleShop::publishKitchenEvent(const QString& shopIdOrEmpty,
                                                       const QString& event, const Json& fields) {
  if (data_.shops.empty()) return std::nullopt;
  const QString shopId = shopIdOrEmpty.isEmpty() ? data_.shops.front().id() : shopIdOrEmpty;
  if (!data_.findShop(shopId)) return std::nullopt;
  static const std::set<QString> events = {u"item_change"_s, u"recall"_s,       u"served_all"_s,
                                           u"hold"_s,        u"hold_expired"_s, u"priority"_s,
                                           u"position"_s,    u"setting"_s};
  if (!events.count(event)) return std::nullopt;
  Json data = Json::object();
  const std::string orderId = textAt(fields, "orderId");
  if (event == u"item_change"_s) {
    // Without an order id the list is empty but still present, so the event keeps its usual form.
    data["orderIds"] = orderId.empty() ? Json::array() : Json::array({orderId});
    data["isNew"] = false;
  } else if (event == u"setting"_s) {
    data["employeeId"] = fields.value("employeeId", Json());
    data["settingKey"] = fields.value("settingKey", Json());
    data["settingValue"] = fields.value("settingValue", Json());
  } else if (event != u"served_all"_s) {
    // The remaining events name one order, or null when none was given; "served_all" passes by all
    // branches and carries the shop alone.
    data["orderId"] = orderId.empty() ? Json() : Json(orderId);
  }
  publishKitchen(shopId, event.toStdString().c_str(), std::move(data));
  return event;
}

}  // namespace sample_backend
