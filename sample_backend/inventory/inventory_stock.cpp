// The stock side of the sample inventory: warehouse stock, requests through their statuses,
// movements, lost goods and make-ups, stock takes with balancing, and the stock reports. Stock
// is kept in each material's base unit; a quantity in a measure of ratio r counts quantity ÷ r.
// Every write checks everything before it changes anything, so a refusal leaves the shop as it
// was, and stock never goes below zero. Amounts are integer cents.

#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <set>

#include "app/common/json/date_time.h"
#include "app/common/json/json_codec.h"
#include "app/common/json/number_text.h"
#include "sample_backend/inventory/inventory_shop.h"

namespace sample_backend::inventory {

namespace {

// The prefixes of these names carry meaning: effectOf reads "import_" as goods coming in and
// "transfer_from_warehouses_" as goods leaving. A new type must keep one of them, or the stock
// report counts it as no movement at all.
constexpr const char* kImportFromVendors = "import_from_vendors_to_warehouses";
constexpr const char* kImportFromLost = "import_from_lost_to_warehouses";
constexpr const char* kImportFromBalance = "import_from_balance_to_warehouses";
constexpr const char* kToVendors = "transfer_from_warehouses_to_vendors";
constexpr const char* kToWarehouses = "transfer_from_warehouses_to_warehouses";
constexpr const char* kToDestruction = "transfer_from_warehouses_to_destruction";
constexpr const char* kToLost = "transfer_from_warehouses_to_lost";
constexpr const char* kToBalance = "transfer_from_warehouses_to_balance";

std::string isoAt(qint64 ms) {
  return zelmora::DateTime::fromMillisecondsSinceEpoch(ms, true).toIso8601String();
}

std::int64_t cents(double value) {
  return std::llround(value);  // half away from zero
}

// Missing, null and empty text count as not given, while 0 and false count as given. The filters
// rely on this to ignore blank arguments, and the confirmation relies on it to tell a confirmed
// zero from no confirmation.
bool given(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && !it->is_null() &&
         !(it->is_string() && it->get<std::string>().empty());
}

// The quantity a movement or a line moved: the confirmed one, else the requested one.
double movedQuantity(const Json& line) {
  // A confirmed 0 counts as given, so a line confirmed at zero moved nothing; it does not fall
  // back to the requested quantity.
  return given(line, "actualQuantity") ? number(line, "actualQuantity")
                                       : number(line, "requestQuantity");
}

// Quantity × unit cost less the discount (an amount in cents or a percentage), in whole cents.
std::int64_t lineTotal(const Json& line, double quantity) {
  // An amount is taken off once per line, not per unit. For 3 at 1000 cents, a discount of 10
  // percent gives 3000 × 0.9 = 2700, and a discount amount of 500 gives 2500.
  const double gross = quantity * number(line, "unitCost");
  const double discount = number(line, "discountAmount");
  return cents(line.value("isPercentageDiscount", false) ? gross * (1 - discount / 100)
                                                         : gross - discount);
}

// A range of two date-time texts, ends included; a text without zone is local time.
std::optional<std::pair<qint64, qint64>> dateRange(const Json& arguments) {
  // No range, null, or an empty list gives nullopt, which inRange takes as "no limit". A list with
  // any other length than two is refused, as is a text that does not parse.
  const auto it = arguments.find("dateRange");
  if (it == arguments.end() || !it->is_array() || it->empty()) return std::nullopt;
  if (it->size() != 2) throw Refusal("invalid_date_range");
  const auto from = zelmora::DateTime::tryParse((*it)[0].get<std::string>());
  const auto to = zelmora::DateTime::tryParse((*it)[1].get<std::string>());
  if (!from || !to) throw Refusal("invalid_date_range");
  return std::pair{from->millisecondsSinceEpoch(), to->millisecondsSinceEpoch()};
}

// Both ends belong to the range, and a missing range holds every time, so callers need no separate
// case for it.
bool inRange(const std::optional<std::pair<qint64, qint64>>& range, qint64 at) {
  return !range || (at >= range->first && at <= range->second);
}

// Newest first; of records made at the same time, the one added last. `rows` are in the
// order they were added.
void newestFirst(std::vector<const Json*>& rows) {
  // The reversal decides ties: the stable sort keeps the order it finds among equal times. Rows
  // A(5), B(5), C(7) become C, B, A, with B ahead of A because it was added later.
  std::reverse(rows.begin(), rows.end());
  std::stable_sort(rows.begin(), rows.end(), [](const Json* a, const Json* b) {
    return (*a)["atMs"].get<qint64>() > (*b)["atMs"].get<qint64>();
  });
}

// Views are built for all rows and the page is cut afterwards, so the cost grows with the number
// of matches, not with the page size. The pointers must still be valid here, so the shop's lists
// must not change between collecting the rows and this call.
Json pageOf(const std::vector<const Json*>& rows, const Json& arguments,
            const std::function<Json(const Json&)>& view, std::int64_t defaultLimit = 10) {
  Json all = Json::array();
  for (const Json* row : rows) all.push_back(view(*row));
  return page(all, arguments, defaultLimit);
}

// Quotes a field only when a comma, quote or line break would upset the row, and doubles the
// quotes inside it: a,"b" becomes "a,""b""".
std::string csvField(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string out = "\"";
  for (const char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + '"';
}

// A whole number is written as an integer, so 2.0 gives 2 while 2.5 keeps its fraction. The bound
// of 1e15 keeps the cast to a 64-bit integer within range.
std::string numberText(double value) {
  return zelmora::dumpJson(Json(value == std::floor(value) && std::abs(value) < 1e15
                                    ? Json(std::int64_t(value))
                                    : Json(value)));
}

// A movement's change of stock seen from a set of warehouses.
struct Effect {
  // The three amounts are in the base unit and not negative for positive quantities; the direction
  // lies in the field, and net() puts the signs on.
  double imported = 0, lost = 0, exported = 0;
  double net() const { return imported - lost - exported; }
};

Effect effectOf(const Json& movement, const std::function<bool(const Json&)>& inScope) {
  Effect e;
  const std::string type = text(movement, "transactionType");
  // Dividing by the ratio brings the quantity to the base unit, so movements entered in different
  // measures can be added: 500 g at ratio 1000 count as 0.5 kg.
  const double q = movedQuantity(movement) / number(movement, "ratio", 1);
  const bool toScope = inScope(movement.value("destinationId", Json()));
  const bool fromScope = inScope(movement.value("sourceId", Json()));
  // A transfer between warehouses can count on both sides. Moving 5 from A to B is an export of 5
  // seen from A, an import of 5 seen from B, and both at once seen from all warehouses, where the
  // net is 0.
  if ((type.rfind("import_", 0) == 0 || type == kToWarehouses) && toScope) e.imported = q;
  // Lost goods are tested first because their type also starts with "transfer_from_warehouses_";
  // in the other order they would be counted as exported.
  if (type == kToLost && fromScope)
    e.lost = q;
  else if (type.rfind("transfer_from_warehouses_", 0) == 0 && fromScope)
    e.exported = q;
  return e;
}

// Holds the rules and the views behind the GraphQL fields that add() registers. It keeps no stock
// of its own: all state is in the shop, which the resolvers read and change in place.
class Stock {
 public:
  Stock(InventoryShop& shop, const StockContext& context) : s_(shop), c_(context) {}

  // Fills the resolver maps with lambdas that capture this object's address, so the object has to
  // outlive them; addStockResolvers sees to that.
  void add(graphql::Resolvers& r);

 private:
  // ---- views
  Json requestView(const Json& request, bool withLines) const;
  Json stockView(const Json& row) const;
  Json movementView(const Json& movement) const;
  Json lostView(const Json& report) const;
  Json auditView(const Json& audit) const;
  Json warehouseRef(const std::string& id) const;
  // The base quantity goes in and one entry per measure comes out; asText writes the values as
  // strings in place of numbers.
  Json unitMap(const Json& material, double base, bool asText) const;
  Json unitNames(const Json& material) const;

  // ---- checks and writes
  const Json& material(const Json& line, const char* key = "ingredientId") const;
  double ratioOf(const Json& material, const Json& line) const;
  void checkParties(const Json& request) const;
  void checkLines(const Json& request) const;
  std::string newCode(const std::string& type) const;
  void move(Json movement);
  Json* request(const std::string& id);
  Json* audit(const std::string& id);
  double lostLeft(const std::string& warehouseId, const std::string& ingredientId) const;
  double requested(const std::string& warehouseId, const std::string& ingredientId) const;

  // ---- reports
  std::function<bool(const Json&)> scope(const Json& arguments) const;
  double stockIn(const std::function<bool(const Json&)>& inScope,
                 const std::string& ingredientId) const;
  Json stockReportRow(const Json& material, const Json& arguments) const;
  Json warningRows(const Json& arguments) const;

  qint64 now() const { return c_.now(); }

  // Held by reference, so the shop must outlive this object and the resolvers made from it.
  InventoryShop& s_;
  const StockContext c_;
};

// Searches the list itself and returns the deletion date along with the name, so an old report or
// stock take can still show a warehouse that carries one. An unknown id gives null.
Json Stock::warehouseRef(const std::string& id) const {
  for (const Json& w : s_.warehouses)
    if (text(w, "id") == id)
      return {{"name", w["name"]}, {"deletedAt", w.value("deletedAt", Json())}};
  return nullptr;
}

Json Stock::unitNames(const Json& material) const {
  Json out = Json::object();
  for (const auto& [code, ratio] : InventoryShop::measuresOf(material)) {
    const Json* u = s_.unit(code);
    // A measure without a unit record is shown by its code, so this map has the same keys as
    // unitMap gives for the material.
    out[code] = u ? (*u)["name"] : Json(code);
  }
  return out;
}

// {"kg": 2.5, "g": 2500}: the base quantity in each of the material's measures.
Json Stock::unitMap(const Json& material, double base, bool asText) const {
  Json out = Json::object();
  for (const auto& [code, ratio] : InventoryShop::measuresOf(material)) {
    // Multiplying turns base into measure, the reverse of the division used wherever an entered
    // quantity is brought to the base unit.
    const double value = quantity(base * ratio);
    out[code] = asText ? Json(numberText(value)) : Json(value);
  }
  return out;
}

// Works on a copy, so the added names, totals and flags do not reach the stored request. The lines
// are walked even when withLines is false, because the request's total is the sum of theirs.
Json Stock::requestView(const Json& request, bool withLines) const {
  Json out = request;
  std::int64_t total = 0;
  Json lines = Json::array();
  for (const Json& line : request["ingredients"]) {
    Json view = line;
    // The total follows the requested quantity, also once a request is confirmed; the total of
    // what was really moved is stored on the movements.
    const std::int64_t lineSum = lineTotal(line, number(line, "requestQuantity"));
    total += lineSum;
    view["total"] = lineSum;
    const Json* m = s_.material(text(line, "ingredientId"));
    view["ingredientName"] = m ? (*m)["name"] : Json();
    view["active"] = m ? m->value("active", Json()) : Json();
    // When the material is no longer found, the line's own sku is used if it has one; the name and
    // the active flag become null.
    view["sku"] = m ? m->value("sku", Json()) : line.value("sku", Json());
    const Json* unit = m ? s_.unit(text(*m, "purchaseMeasureCode")) : nullptr;
    view["purchaseMeasureName"] = unit ? (*unit)["name"] : Json();
    lines.push_back(std::move(view));
  }
  out["totalAmount"] = total;
  out["ingredients"] = withLines ? lines : Json();
  out["sourceName"] = s_.partyName(request.value("sourceId", Json()));
  out["destinationName"] = s_.partyName(request.value("destinationId", Json()));
  // A request that carries this flag shows null for both deletion flags in place of the looked-up
  // values. The requests that createTransaction makes do not carry it, so they get the looked-up
  // ones.
  const bool flagsNull = request.value("deletedFlagsNull", false);
  out["deletedSource"] = flagsNull ? Json() : s_.partyDeleted(request.value("sourceId", Json()));
  out["deletedDestination"] =
      flagsNull ? Json() : s_.partyDeleted(request.value("destinationId", Json()));
  return out;
}

// Adds up what remains of the reports, not what was first lost, so each make-up lowers it.
// Remainders of 500 g at ratio 1000 and 1 kg at ratio 1 give 1.5.
double Stock::lostLeft(const std::string& warehouseId, const std::string& ingredientId) const {
  double sum = 0;
  for (const Json& report : s_.lostReports)
    if (text(report, "warehouseId") == warehouseId && text(report, "ingredientId") == ingredientId)
      sum += number(report, "remaining") / number(report, "ratio", 1);
  return quantity(sum);
}

// What approved, unconfirmed requests will take out of the warehouse.
double Stock::requested(const std::string& warehouseId, const std::string& ingredientId) const {
  double sum = 0;
  for (const Json& request : s_.requests) {
    // Requests that still wait for approval are left out, and a confirmed one drops out because
    // its goods have already left the stock. The sum is for display: the stock checks compare with
    // the stock on hand, not with the stock less this sum.
    if (text(request, "status") != "approved" || text(request, "sourceId") != warehouseId) continue;
    for (const Json& line : request["ingredients"])
      if (text(line, "ingredientId") == ingredientId)
        sum += number(line, "requestQuantity") / number(line, "ratio", 1);
  }
  return quantity(sum);
}

// The quantities are in the base unit, which is why the ratio beside them is 1. A row whose
// material is not found is shown with a null ingredient and measure.
Json Stock::stockView(const Json& row) const {
  const Json* m = s_.material(text(row, "ingredientId"));
  const std::string w = text(row, "warehouseId"), id = text(row, "ingredientId");
  return {{"inStockQty", number(row, "inStock")},
          {"lostQty", lostLeft(w, id)},
          {"defectiveQty", number(row, "defective")},
          {"requestedQty", requested(w, id)},
          {"ingredient", m ? s_.materialView(*m) : Json()},
          {"ingredientId", id},
          {"measureUnitCode", m ? (*m)["purchaseMeasureCode"] : Json()},
          {"ratio", 1}};
}

Json Stock::movementView(const Json& movement) const {
  Json out = movement;
  const Json* m = s_.material(text(movement, "ingredientId"));
  out["ingredientName"] = m ? (*m)["name"] : Json();
  out["purchaseMeasureCode"] = m ? (*m)["purchaseMeasureCode"] : Json();
  out["sourceName"] = s_.partyName(movement.value("sourceId", Json()));
  out["destinationName"] = s_.partyName(movement.value("destinationId", Json()));
  out["deletedSource"] = s_.partyDeleted(movement.value("sourceId", Json()));
  out["deletedDestination"] = s_.partyDeleted(movement.value("destinationId", Json()));
  // Movements of confirmed requests carry a stored total, and it has to be kept: the discount
  // behind it is not copied to the movement, so it could not be worked out again here. Lost goods,
  // make-ups and balancing store none and get one from quantity and unit cost.
  if (!given(movement, "total")) out["total"] = lineTotal(movement, movedQuantity(movement));
  return out;
}

Json Stock::lostView(const Json& report) const {
  Json out = report;
  // Replaces the quantity first reported with what is still missing: of 10 lost with 4 made up,
  // the view shows 6. The stored report keeps both numbers.
  out["qtyLost"] = number(report, "remaining");
  out["status"] = "lost";
  out["warehouse"] = warehouseRef(text(report, "warehouseId"));
  const Json* m = s_.material(text(report, "ingredientId"));
  out["ingredient"] =
      m ? Json{{"id", (*m)["id"]}, {"name", (*m)["name"]}, {"active", m->value("active", Json())}}
        : Json();
  const Json* u = s_.unit(text(report, "measureUnitCode"));
  out["unit"] = u ? Json{{"name", (*u)["name"]}} : Json();
  return out;
}

Json Stock::auditView(const Json& audit) const {
  Json out = audit;
  out["warehouse"] = warehouseRef(text(audit, "warehouseId"));
  return out;
}

// The refusing form of the shop's lookup: the reference it returns is to a material that exists,
// so callers need no null check. It points into the shop and is meant for use within the call.
const Json& Stock::material(const Json& line, const char* key) const {
  const Json* m = s_.material(text(line, key));
  if (!m) throw Refusal("ingredient_not_found");
  return *m;
}

// The ratio of the line's measure, which must be one of the material's with that ratio.
double Stock::ratioOf(const Json& m, const Json& line) const {
  // The ratio may be left out or null, but one that is sent must agree with the material's within
  // the tolerance. The material's own ratio is returned, so callers that store the result do not
  // depend on the sent one.
  const auto measures = InventoryShop::measuresOf(m);
  const auto it = measures.find(text(line, "measureUnitCode"));
  if (it == measures.end()) throw Refusal("invalid_measure");
  if (line.contains("ratio") && !line["ratio"].is_null() &&
      std::abs(number(line, "ratio") - it->second) > kQuantityEpsilon)
    throw Refusal("invalid_measure");
  return it->second;
}

// Only four types can be requested; the movement types for lost goods, make-ups and balancing are
// written by their own resolvers and are refused here. Run it before checkLines, which looks up
// stock under the source checked here.
void Stock::checkParties(const Json& request) const {
  const std::string type = text(request, "transactionType");
  const std::string source = text(request, "sourceId");
  const std::string destination = text(request, "destinationId");
  const bool fromVendor = type == kImportFromVendors;
  if (type != kImportFromVendors && type != kToVendors && type != kToWarehouses &&
      type != kToDestruction)
    throw Refusal("invalid_transaction_type");
  if (fromVendor ? !s_.vendor(source) : !s_.warehouse(source)) throw Refusal("invalid_source");
  if (type == kToDestruction) {
    // Goods to be destroyed go nowhere, so a destination is refused, not ignored.
    if (!destination.empty()) throw Refusal("invalid_destination");
  } else if (type == kToVendors ? !s_.vendor(destination)
                                : !s_.warehouse(destination) || destination == source) {
    // For the two types that end in a warehouse, the destination must be a known warehouse and
    // differ from the source, so goods cannot be transferred from a warehouse to itself.
    throw Refusal("invalid_destination");
  }
}

void Stock::checkLines(const Json& request) const {
  const Json& lines = request["ingredients"];
  if (!lines.is_array() || lines.empty()) throw Refusal("invalid_request");
  // What leaves is added up per material in the base unit, because lines that each fit may not fit
  // together. With 5 kg in stock, lines of 3 kg and 3000 g make 6 and are refused.
  std::map<std::string, double> leaving;
  for (const Json& line : lines) {
    const Json& m = material(line);
    const double ratio = ratioOf(m, line);
    const double q = number(line, "requestQuantity");
    // Written as "not greater than zero" so that NaN is refused too; a plain q <= 0 would let it
    // through.
    if (!(q > 0)) throw Refusal("invalid_quantity");
    // A missing cost is refused, while a cost of 0 counts as given and goes on to checkAmount.
    if (!given(line, "unitCost")) throw Refusal("invalid_amount");
    checkAmount(line, "unitCost");
    const double discount = number(line, "discountAmount");
    if (line.value("isPercentageDiscount", false)) {
      if (discount < 0 || discount > 100) throw Refusal("invalid_discount");
    } else {
      checkAmount(line, "discountAmount");
      // The discount may not exceed the line's gross, so the total cannot fall below zero. For 2
      // at 500 cents, 1000 is the highest discount accepted.
      if (discount > q * number(line, "unitCost")) throw Refusal("invalid_discount");
    }
    leaving[text(line, "ingredientId")] += q / ratio;
  }
  // Goods from a vendor leave no warehouse, and the source is then a vendor's id, so there is no
  // stock to compare with.
  if (text(request, "transactionType") == kImportFromVendors) return;
  for (const auto& [id, q] : leaving)
    if (q > s_.inStock(text(request, "sourceId"), id) + kQuantityEpsilon)
      throw Refusal("insufficient_stock");
}

// "NHAP-" for goods coming in, "LC-" between warehouses, "XUAT-" for goods going out.
std::string Stock::newCode(const std::string& type) const {
  // Transfers to vendors and to destruction share one prefix and therefore one run of numbers.
  const std::string prefix = type == kImportFromVendors ? "NHAP-"
                             : type == kToWarehouses    ? "LC-"
                                                        : "XUAT-";
  // Numbering goes on from the highest number in use with this prefix, typed codes included: after
  // "LC-1500" comes "LC-1501". With none the first is 1001. Text after the prefix that is not a
  // number reads as 0 and does not affect the result.
  int last = 1000;
  for (const Json& request : s_.requests) {
    const std::string code = text(request, "code");
    if (code.rfind(prefix, 0) == 0) last = std::max(last, std::atoi(code.c_str() + prefix.size()));
  }
  return prefix + std::to_string(last + 1);
}

// Stamps the movement and appends it to the log, and does nothing else: the caller changes the
// stock rows. The two must go together, since stockReportRow works out past stock from the present
// stock and this log.
void Stock::move(Json movement) {
  const qint64 at = now();
  movement["atMs"] = at;
  movement["createdAt"] = movement["transferDate"] = isoAt(at);
  s_.movements.push_back(std::move(movement));
}

// Refuses an unknown id, so the result is not null. It points into the shop's list: changes
// through it take effect at once, and it must not be used after requests are added or removed.
Json* Stock::request(const std::string& id) {
  Json* found = findById(s_.requests, id);
  if (!found) throw Refusal("request_not_found");
  return found;
}

Json* Stock::audit(const std::string& id) {
  Json* found = findById(s_.audits, id);
  if (!found) throw Refusal("audit_not_found");
  return found;
}

// Builds the test for which warehouses a report covers. With a warehouse id only that one passes;
// without it, any warehouse in the shop's list does, so vendor ids stay outside. A null party,
// such as the missing source of a make-up, is in no scope.
std::function<bool(const Json&)> Stock::scope(const Json& arguments) const {
  const std::string warehouseId = text(arguments, "warehouseId");
  const InventoryShop* s = &s_;
  return [warehouseId, s](const Json& id) {
    if (!id.is_string()) return false;
    if (!warehouseId.empty()) return id.get<std::string>() == warehouseId;
    return std::any_of(s->warehouses.begin(), s->warehouses.end(),
                       [&](const Json& w) { return w["id"] == id; });
  };
}

double Stock::stockIn(const std::function<bool(const Json&)>& inScope,
                      const std::string& ingredientId) const {
  double sum = 0;
  for (const Json& row : s_.stock)
    if (text(row, "ingredientId") == ingredientId && inScope(row["warehouseId"]))
      sum += number(row, "inStock");
  return quantity(sum);
}

// One material's stock over the range from its movements: end is the stock now less what moved
// after the range, begin is end less what moved in it, so begin + import − lost − export = end.
Json Stock::stockReportRow(const Json& m, const Json& arguments) const {
  const auto inScope = scope(arguments);
  const auto range = dateRange(arguments);
  const std::string id = text(m, "id");
  // The report values quantities at the material's present cost, not at the unit cost stored with
  // each movement, so changing the cost changes the amounts of past periods too.
  const double cost = number(m, "costPerUnit");
  const double current = stockIn(inScope, id);
  double after = 0;
  Effect in;
  std::int64_t amountImport = 0, amountLost = 0, amountExport = 0;
  for (const Json& movement : s_.movements) {
    if (text(movement, "ingredientId") != id) continue;
    const Effect e = effectOf(movement, inScope);
    const qint64 at = movement["atMs"].get<qint64>();
    // Movements later than the range are collected only to be taken back out of the present stock;
    // earlier ones fall through both branches and end up inside the opening stock. Without a range
    // each movement counts as inside it, so the end equals the present stock.
    if (range && at > range->second) {
      after += e.net();
    } else if (inRange(range, at)) {
      in.imported += e.imported;
      in.lost += e.lost;
      in.exported += e.exported;
      amountImport += cents(e.imported * cost);
      amountLost += cents(e.lost * cost);
      amountExport += cents(e.exported * cost);
    }
  }
  // With 12 in stock now, a net +2 after the range, and 5 imported, 1 lost and 2 exported within
  // it, end is 12 − 2 = 10 and begin is 10 − (5 − 1 − 2) = 8.
  const double end = quantity(current - after);
  const double begin = quantity(end - in.net());
  // Only the closing amount comes from a quantity. The opening amount is worked back from the
  // rounded amounts below, so the columns add up to the cent, which rounding begin × cost by
  // itself would not ensure.
  const std::int64_t amountEnd = cents(end * cost);
  // The shop's report settings can name one material whose quantities are sent as text and one
  // whose measure names are left empty. An absent setting is null and matches no text id.
  const bool asText = m["id"] == s_.stockReport.value("textMaps", Json());
  const bool withoutUnits = m["id"] == s_.stockReport.value("withoutMeasureUnits", Json());
  return {{"ingredientId", id},
          {"ingredientName", m["name"]},
          {"inStock", unitMap(m, current, asText)},
          {"inStockBegin", unitMap(m, begin, asText)},
          {"inStockImport", unitMap(m, in.imported, asText)},
          {"inStockLost", unitMap(m, in.lost, asText)},
          {"inStockExport", unitMap(m, in.exported, asText)},
          {"inStockEnd", unitMap(m, end, asText)},
          {"amountBegin", amountEnd - amountImport + amountLost + amountExport},
          {"amountImport", amountImport},
          {"amountLost", amountLost},
          {"amountExport", amountExport},
          {"amountEnd", amountEnd},
          {"measureUnits", withoutUnits ? Json::object() : unitNames(m)}};
}

// Active materials held in the scope: out of stock at or below 0, warning at or below the
// warning level, else in stock.
Json Stock::warningRows(const Json& arguments) const {
  const auto inScope = scope(arguments);
  Json rows = Json::array();
  for (const Json& m : s_.materials) {
    if (!m.value("active", true)) continue;
    const std::string id = text(m, "id");
    // A stock row in the scope is enough, even one at 0. A material never stocked there is left
    // out of the list, not reported as out of stock.
    const bool held = std::any_of(s_.stock.begin(), s_.stock.end(), [&](const Json& row) {
      return text(row, "ingredientId") == id && inScope(row["warehouseId"]);
    });
    if (!held) continue;
    const double current = stockIn(inScope, id);
    const double level = number(m, "warningStock");
    // The order matters: zero stock is also at or below the warning level, so it must be tested
    // first. At a level of 5, a stock of 0 is out, 5 is a warning and 5.5 is in stock.
    const char* status = current <= 0       ? "out_of_stock"
                         : current <= level ? "warning_stock"
                                            : "in_stock";
    rows.push_back({{"ingredientId", id},
                    {"ingredientName", m["name"]},
                    {"status", status},
                    {"inStock", unitMap(m, current, false)},
                    {"measureUnits", unitNames(m)},
                    {"warningStock", unitMap(m, level, false)}});
  }
  return rows;
}

// Registers one lambda per GraphQL field. Queries collect pointers or rows, filter, sort and page
// them; mutations look up and check first, then write to the shop and, where goods move, log the
// movement through move().
void Stock::add(graphql::Resolvers& r) {
  // ---- warehouse stock
  r.query["getIngredientQuantityByWarehouseId"] = [this](const Json& a) {
    // A blank warehouse id lists the rows of all warehouses, so a material can appear once per
    // warehouse.
    const std::string warehouseId = text(a, "warehouseId");
    const QString filter = folded(QString::fromStdString(text(a, "filter")));
    Json rows = Json::array();
    for (const Json& row : s_.stock) {
      if (!warehouseId.empty() && text(row, "warehouseId") != warehouseId) continue;
      if (a.value("onlyGetInStockItem", false) && !(number(row, "inStock") > 0)) continue;
      const Json* m = s_.material(text(row, "ingredientId"));
      if (!m ||
          (!matchesFolded(text(*m, "name"), filter) && !matchesFolded(text(*m, "sku"), filter)))
        continue;
      rows.push_back(stockView(row));
    }
    // Callers of this field get the bare list of the page, without the rest of what page()
    // returns.
    return page(rows, a)["data"];
  };

  // ---- requests
  r.query["getRequestTransactions"] = [this](const Json& a) {
    // The filter text has two uses: in exactly this form it is a date range in seconds, and
    // anything else is searched for as part of the request's code.
    static const QRegularExpression range(QStringLiteral("^execDate>=(\\d+)&execDate<=(\\d+)$"));
    const QString filter = QString::fromStdString(text(a, "filter")).trimmed();
    const auto dates = range.match(filter);
    std::vector<const Json*> rows;
    for (const Json& request : s_.requests) {
      if (dates.hasMatch()) {
        // Cut to whole seconds to match the filter's unit, so the last second counts in full: a
        // request at 1700000000999 ms still passes an upper bound of 1700000000.
        const qint64 at = request["atMs"].get<qint64>() / 1000;
        if (at < dates.captured(1).toLongLong() || at > dates.captured(2).toLongLong()) continue;
      } else if (!filter.isEmpty() && !QString::fromStdString(text(request, "code"))
                                           .contains(filter, Qt::CaseInsensitive)) {
        continue;
      }
      if (given(a, "type") && text(request, "transactionType") != text(a, "type")) continue;
      if (given(a, "status") && text(request, "status") != text(a, "status")) continue;
      // The given object may stand on either side, so one id finds both what came from a warehouse
      // or vendor and what went to it.
      if (given(a, "objectId") && text(request, "sourceId") != text(a, "objectId") &&
          text(request, "destinationId") != text(a, "objectId"))
        continue;
      rows.push_back(&request);
    }
    newestFirst(rows);
    return pageOf(rows, a, [this](const Json& x) { return requestView(x, false); });
  };
  r.query["getRequestTransaction"] = [this](const Json& a) {
    return requestView(*request(text(a, "id")), true);
  };
  // Makes a request in status "requested" and moves no goods. The stock check in checkLines
  // therefore reserves nothing, and confirming the request checks the stock again.
  r.mutation["createTransaction"] = [this](const Json& a) {
    const Json& input = a["request"];
    checkParties(input);
    checkLines(input);
    // A code of blanks counts as none and is replaced by a generated one below. Codes are compared
    // without regard to case, so "lc-1001" collides with "LC-1001".
    const std::string code = QString::fromStdString(text(input, "code")).trimmed().toStdString();
    if (!code.empty() && std::any_of(s_.requests.begin(), s_.requests.end(), [&](const Json& x) {
          return lower(text(x, "code")) == lower(code);
        }))
      throw Refusal("code_already_exists");
    const std::string id = s_.newId("request");
    Json lines = Json::array();
    int n = 0;
    for (const Json& line : input["ingredients"]) {
      const Json& m = material(line);
      // Only named fields are copied, so anything else sent with a line is dropped. The ratio
      // stored is the material's, which also fills it in when none was sent, and the null actual
      // quantity marks the line as not yet confirmed.
      lines.push_back({{"id", id + "-line-" + std::to_string(++n)},
                       {"ingredientId", line["ingredientId"]},
                       {"measureUnitCode", line["measureUnitCode"]},
                       {"ratio", ratioOf(m, line)},
                       {"requestQuantity", line["requestQuantity"]},
                       {"unitCost", line["unitCost"]},
                       {"isPercentageDiscount", line.value("isPercentageDiscount", false)},
                       {"discountAmount", number(line, "discountAmount")},
                       {"actualQuantity", nullptr}});
    }
    // No date comes with a new request: it is dated at its creation.
    const qint64 at = now();
    s_.requests.push_back(
        {{"id", id},
         {"code", code.empty() ? newCode(text(input, "transactionType")) : code},
         {"transactionType", input["transactionType"]},
         {"status", "requested"},
         {"sourceId", input["sourceId"]},
         {"destinationId", given(input, "destinationId") ? input["destinationId"] : Json()},
         {"atMs", at},
         {"execDate", isoAt(at)},
         {"createdAt", isoAt(at)},
         {"ingredients", lines}});
    return Json(true);
  };
  // Builds the edited request as a copy and puts it in place only after the checks, so a refusal
  // midway leaves the stored one whole.
  r.mutation["updateRequestTransaction"] = [this](const Json& a) {
    const Json& input = a["request"];
    Json* stored = request(text(input, "id"));
    if (text(*stored, "status") != "requested") throw Refusal("request_not_editable");
    Json updated = *stored;
    // Null leaves a field as it is, while an empty text replaces it. That is how a destination is
    // cleared when a transfer is turned into a destruction, which must have none.
    for (const char* key : {"sourceId", "destinationId", "transactionType"})
      if (input.contains(key) && !input[key].is_null()) updated[key] = input[key];
    if (given(input, "code")) {
      const std::string code = QString::fromStdString(text(input, "code")).trimmed().toStdString();
      if (std::any_of(s_.requests.begin(), s_.requests.end(), [&](const Json& x) {
            // The request itself is left out of the comparison, or sending its unchanged code back
            // would be refused.
            return text(x, "id") != text(*stored, "id") && lower(text(x, "code")) == lower(code);
          }))
        throw Refusal("code_already_exists");
      updated["code"] = code;
    }
    if (given(input, "execDate")) {
      const auto date = zelmora::DateTime::tryParse(text(input, "execDate"));
      if (!date) throw Refusal("invalid_request");
      // The sort key moves with the date, so the request also changes its place in the list and in
      // date filters.
      updated["atMs"] = date->millisecondsSinceEpoch();
      updated["execDate"] = isoAt(date->millisecondsSinceEpoch());
    }
    // The lines sent are the request's lines: one with an id rewrites that line, one without
    // is new, and a stored line not sent is removed.
    Json lines = Json::array();
    for (const Json& line : input["ingredients"]) {
      Json next = Json::object();
      if (given(line, "id")) {
        // The id is looked up among this request's own lines, so a line of another request cannot
        // be pulled in. The pointer stays good because the stored request is untouched until the
        // end.
        const Json* old = nullptr;
        for (const Json& l : (*stored)["ingredients"])
          if (l["id"] == line["id"]) old = &l;
        if (!old) throw Refusal("request_line_not_found");
        next = *old;
      } else {
        next["id"] = s_.newId("line");
        next["isPercentageDiscount"] = false;
        next["discountAmount"] = 0;
        next["actualQuantity"] = nullptr;
      }
      // Sent values go over the stored ones and null is skipped, so a line may carry its changes
      // alone. The checks run on the merged result, which is what will be stored.
      for (const char* key : {"ingredientId", "measureUnitCode", "ratio", "requestQuantity",
                              "unitCost", "isPercentageDiscount", "discountAmount"})
        if (line.contains(key) && !line[key].is_null()) next[key] = line[key];
      lines.push_back(std::move(next));
    }
    updated["ingredients"] = lines;
    checkParties(updated);
    checkLines(updated);
    // Gives a ratio to new lines that came without one. It has to follow checkLines, which has run
    // ratioOf on the same lines, so it cannot refuse here.
    for (Json& line : updated["ingredients"]) line["ratio"] = ratioOf(material(line), line);
    // Turns a destination cleared with an empty text into null, the form createTransaction stores.
    if (!given(updated, "destinationId")) updated["destinationId"] = nullptr;
    *stored = std::move(updated);
    return Json(true);
  };
  // Leads from "requested" to "approved" or "rejected" and no further; "confirmed" is set only by
  // the confirmation, because that step has to move the goods as well.
  r.mutation["updateRequestTransactionStatus"] = [this](const Json& a) {
    const Json& input = a["request"];
    Json* stored = request(text(input, "id"));
    const std::string status = text(input, "status");
    if (text(*stored, "status") != "requested" || (status != "approved" && status != "rejected"))
      throw Refusal("invalid_status");
    (*stored)["status"] = status;
    return Json(true);
  };
  r.mutation["deleteRequestTransaction"] = [this](const Json& a) {
    Json* stored = request(text(a, "id"));
    // An unknown id is refused by request(), but a known request past its first status answers
    // false and stays.
    if (text(*stored, "status") != "requested") return Json(false);
    // Copied because the stored request lies in the list being rearranged: a reference into it
    // could change while remove_if is still comparing.
    const std::string id = text(*stored, "id");
    s_.requests.erase(std::remove_if(s_.requests.begin(), s_.requests.end(),
                                     [&](const Json& x) { return text(x, "id") == id; }),
                      s_.requests.end());
    return Json(true);
  };
  // The step that really moves goods: it takes the counted quantities, checks them against the
  // stock, changes the stock rows, logs a movement per line and closes the request. Requiring
  // "approved" also keeps a request from being confirmed twice.
  r.mutation["confirmQuantityRequestTransaction"] = [this](const Json& a) {
    const Json& input = a["request"];
    Json* stored = request(text(input, "id"));
    if (text(*stored, "status") != "approved") throw Refusal("invalid_status");
    const std::string type = text(*stored, "transactionType");
    const std::string source = text(*stored, "sourceId");
    const std::string destination = text(*stored, "destinationId");
    const bool fromWarehouse = type != kImportFromVendors;
    const bool toWarehouse = type == kImportFromVendors || type == kToWarehouses;
    // Checked again although checkParties did so before, because the shop can change between the
    // request and its confirmation.
    if (fromWarehouse && !s_.warehouse(source)) throw Refusal("invalid_source");
    if (toWarehouse && !s_.warehouse(destination)) throw Refusal("invalid_destination");
    // Everything is checked on a copy; the shop changes only once all of it holds.
    Json lines = (*stored)["ingredients"];
    for (const Json& sent : input["ingredients"]) {
      Json* line = given(sent, "id") ? findById(lines, text(sent, "id")) : nullptr;
      if (!line) throw Refusal("request_line_not_found");
      // Amounts may be sent along but not altered at this point; the tolerance only absorbs
      // floating-point noise.
      for (const char* key : {"unitCost", "discountAmount"})
        if (given(sent, key) && std::abs(number(sent, key) - number(*line, key)) > 1e-9)
          throw Refusal("amount_changed");
      if (given(sent, "isPercentageDiscount") &&
          sent["isPercentageDiscount"] != line->value("isPercentageDiscount", false))
        throw Refusal("amount_changed");
      if (given(sent, "actualQuantity")) {
        // Zero is allowed and means that nothing of this line arrived or left.
        if (number(sent, "actualQuantity") < 0) throw Refusal("invalid_quantity");
        (*line)["actualQuantity"] = sent["actualQuantity"];
      }
    }
    std::map<std::string, double> moved;
    for (Json& line : lines) {
      // Lines that were not sent, or came without a count, are taken as moved in full. After this
      // loop each line has an actual quantity, which the movements below read.
      if (!given(line, "actualQuantity")) line["actualQuantity"] = line["requestQuantity"];
      moved[text(line, "ingredientId")] +=
          number(line, "actualQuantity") / number(line, "ratio", 1);
    }
    // The stock may have dropped since the request was made, so the totals per material are
    // compared again before the first row changes.
    if (fromWarehouse)
      for (const auto& [id, q] : moved)
        if (q > s_.inStock(source, id) + kQuantityEpsilon) throw Refusal("insufficient_stock");
    for (const auto& [id, q] : moved) {
      if (fromWarehouse) {
        // The check above lets a total exceed the stock by the tolerance; the floor at 0 keeps
        // that sliver from leaving a negative stock.
        Json* row = s_.stockRow(source, id, true);
        (*row)["inStock"] = std::max(0.0, quantity(number(*row, "inStock") - q));
      }
      if (toWarehouse) {
        Json* row = s_.stockRow(destination, id, true);
        (*row)["inStock"] = quantity(number(*row, "inStock") + q);
      }
    }
    // Stock changes per material, but the log gets one movement per line, all with the same
    // transaction id. The total is worked out here because the line still has its discount and the
    // movement will not.
    for (const Json& line : lines)
      move({{"transactionId", text(*stored, "id") + "-tx"},
            {"code", (*stored)["code"]},
            {"transactionType", type},
            {"sourceId", (*stored)["sourceId"]},
            {"destinationId", (*stored).value("destinationId", Json())},
            {"ingredientId", line["ingredientId"]},
            {"requestQuantity", line["requestQuantity"]},
            {"actualQuantity", line["actualQuantity"]},
            {"unitCost", line["unitCost"]},
            {"total", lineTotal(line, number(line, "actualQuantity"))},
            {"measureUnitCode", line["measureUnitCode"]},
            {"ratio", line["ratio"]},
            {"requestTransactionId", (*stored)["id"]}});
    (*stored)["ingredients"] = lines;
    (*stored)["status"] = "confirmed";
    return Json(true);
  };
  r.query["getReport"] = [this](const Json& a) {
    if (text(a, "type") != "request_transaction_items") throw Refusal("unsupported");
    const Json view = requestView(*request(text(a, "requestTransactionId")), true);
    // A request record may carry reportReady as false, and then the answer is "processing" without
    // a path; a record without the field counts as ready.
    if (!view.value("reportReady", true)) return Json{{"path", nullptr}, {"status", "processing"}};
    std::string csv =
        "code,sku,ingredientName,measureUnitCode,requestQuantity,actualQuantity,unitCostCents,"
        "discount,isPercentageDiscount,totalCents\r\n";
    // The total column comes from requestView, so it goes with the requested quantity even where
    // an actual quantity stands beside it. An unconfirmed line leaves its actual quantity empty,
    // to tell it from a confirmed 0.
    for (const Json& line : view["ingredients"]) {
      const std::vector<std::string> fields = {
          text(view, "code"),
          text(line, "sku"),
          text(line, "ingredientName"),
          text(line, "measureUnitCode"),
          numberText(number(line, "requestQuantity")),
          given(line, "actualQuantity") ? numberText(number(line, "actualQuantity")) : "",
          numberText(number(line, "unitCost")),
          numberText(number(line, "discountAmount")),
          line.value("isPercentageDiscount", false) ? "true" : "false",
          numberText(number(line, "total"))};
      for (std::size_t i = 0; i < fields.size(); ++i) csv += (i ? "," : "") + csvField(fields[i]);
      csv += "\r\n";
    }
    // Four 32-bit words from the system's generator make 128 random bits, written as 32 hex
    // digits. The file is stored under this token and the same token goes into the path.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const std::string token =
        QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex().toStdString();
    // A code is free text, so it is percent-encoded to stay a single path segment: "LC 1001" gives
    // "LC%201001.csv", and a slash cannot split the path.
    const std::string name =
        QUrl::toPercentEncoding(QString::fromStdString(text(view, "code") + ".csv")).toStdString();
    s_.reportFiles[token] = {{"name", name}, {"csv", csv}};
    return Json{{"path", (c_.base ? c_.base() : QString()).toStdString() + "/inventory/reports/" +
                             token + "/" + name},
                {"status", "done"}};
  };

  // ---- movements
  r.query["getTransactionItemsDetail"] = [this](const Json& a) {
    // Parsed once before the loop, so a malformed range is refused even when there are no
    // movements.
    const auto range = dateRange(a);
    const QString name = folded(QString::fromStdString(text(a, "ingredientName")).trimmed());
    const QString code = QString::fromStdString(text(a, "transactionCode")).trimmed();
    std::vector<const Json*> rows;
    for (const Json& movement : s_.movements) {
      const Json* m = s_.material(text(movement, "ingredientId"));
      if (given(a, "transactionType") &&
          text(movement, "transactionType") != text(a, "transactionType"))
        continue;
      // A movement whose material is no longer found is listed as long as no name is asked for,
      // since there is no name to compare.
      if (!name.isEmpty() && !(m && matchesFolded(text(*m, "name"), name))) continue;
      if (!code.isEmpty() &&
          !QString::fromStdString(text(movement, "code")).contains(code, Qt::CaseInsensitive))
        continue;
      if (given(a, "fromId") && text(movement, "sourceId") != text(a, "fromId")) continue;
      if (given(a, "toId") && text(movement, "destinationId") != text(a, "toId")) continue;
      if (given(a, "transactionId") && text(movement, "transactionId") != text(a, "transactionId"))
        continue;
      if (given(a, "requestTransactionId") &&
          text(movement, "requestTransactionId") != text(a, "requestTransactionId"))
        continue;
      if (!inRange(range, movement["atMs"].get<qint64>())) continue;
      rows.push_back(&movement);
    }
    newestFirst(rows);
    return pageOf(rows, a, [this](const Json& x) { return movementView(x); });
  };

  // ---- lost goods
  r.query["getLostReports"] = [this](const Json& a) {
    const auto range = dateRange(a);
    const QString name = folded(QString::fromStdString(text(a, "filter")).trimmed());
    std::vector<const Json*> rows;
    // Reports are not filtered by what remains, so one that was fully made up is still listed,
    // with a quantity of 0.
    for (const Json& report : s_.lostReports) {
      const Json* m = s_.material(text(report, "ingredientId"));
      if (!name.isEmpty() && !(m && matchesFolded(text(*m, "name"), name))) continue;
      if (given(a, "warehouseId") && text(report, "warehouseId") != text(a, "warehouseId"))
        continue;
      if (!inRange(range, report["atMs"].get<qint64>())) continue;
      rows.push_back(&report);
    }
    newestFirst(rows);
    return pageOf(rows, a, [this](const Json& x) { return lostView(x); });
  };
  r.query["getTransactionByLostId"] = [this](const Json& a) {
    Json out = Json::array();
    for (const Json& movement : s_.movements) {
      // Movements are linked to a report by this id. createLostReport writes it on the loss but
      // not on a make-up, which can draw on several reports at once.
      if (text(movement, "lostReportId") != text(a, "id")) continue;
      const Json* m = s_.material(text(movement, "ingredientId"));
      const Json line = {{"requestQuantity", movement["requestQuantity"]},
                         {"ingredientName", m ? (*m)["name"] : Json()}};
      // Gathers the movements of one transaction into one entry. The transaction id serves as the
      // entry's id, which is what lets findById find it again.
      Json* known = findById(out, text(movement, "transactionId"));
      if (known) {
        (*known)["ingredients"].push_back(line);
        continue;
      }
      out.push_back({{"id", movement["transactionId"]},
                     {"code", movement.value("code", Json())},
                     {"createdAt", movement["createdAt"]},
                     {"transactionType", movement["transactionType"]},
                     {"ingredients", Json::array({line})}});
    }
    return out;
  };
  // Handles two opposite operations told apart by the status: "lost" takes goods out of stock and
  // opens a report, "make_up" puts them back and lowers the open reports. Both share the checks
  // and the movement's basic fields.
  r.mutation["createLostReport"] = [this](const Json& a) {
    const Json& input = a["request"];
    const std::string status = text(input, "status");
    if (status != "lost" && status != "make_up") throw Refusal("invalid_request");
    const std::string warehouseId = text(input, "warehouseId");
    if (!s_.warehouse(warehouseId)) throw Refusal("warehouse_not_found");
    const Json& m = material(input);
    const double ratio = ratioOf(m, input);
    const double q = number(input, "qtyLost");
    if (!(q > 0)) throw Refusal("invalid_quantity");
    const double base = q / ratio;
    const std::string id = text(m, "id");
    const std::string unit = text(input, "measureUnitCode");
    // Stays in the entered measure, with the unit cost converted to match: a material at 25000
    // cents per kg costs 25000 / 1000 = 25 cents per g. Each branch adds its own type, code and
    // parties.
    Json movement = {{"ingredientId", id},  {"requestQuantity", q},
                     {"actualQuantity", q}, {"measureUnitCode", unit},
                     {"ratio", ratio},      {"unitCost", cents(number(m, "costPerUnit") / ratio)}};
    if (status == "lost") {
      if (base > s_.inStock(warehouseId, id) + kQuantityEpsilon)
        throw Refusal("insufficient_stock");
      Json* row = s_.stockRow(warehouseId, id, true);
      (*row)["inStock"] = std::max(0.0, quantity(number(*row, "inStock") - base));
      const std::string reportId = s_.newId("lost");
      const qint64 at = now();
      // Two quantities start out equal: qtyLost records the loss and stays, while remaining goes
      // down with each make-up.
      s_.lostReports.push_back({{"id", reportId},
                                {"ingredientId", id},
                                {"warehouseId", warehouseId},
                                {"qtyLost", q},
                                {"remaining", q},
                                {"measureUnitCode", unit},
                                {"ratio", ratio},
                                {"createdByName", s_.callerName},
                                {"atMs", at},
                                {"createdAt", isoAt(at)}});
      // The code counts the reports after the new one was added, so with three already there it is
      // "MAT-1004".
      movement.update({{"transactionId", reportId + "-tx"},
                       {"code", "MAT-" + std::to_string(s_.lostReports.size() + 1000)},
                       {"transactionType", kToLost},
                       {"sourceId", warehouseId},
                       {"destinationId", nullptr},
                       {"lostReportId", reportId}});
      // The outer name is this class's own move, which logs the movement; the inner std::move
      // merely hands the JSON over.
      move(std::move(movement));
      return Json(true);
    }
    // A make-up takes back what is still lost of this material, warehouse and unit, newest
    // report first.
    std::vector<Json*> reports;
    double left = 0;
    for (Json& report : s_.lostReports)
      if (text(report, "warehouseId") == warehouseId && text(report, "ingredientId") == id &&
          text(report, "measureUnitCode") == unit && number(report, "remaining") > 0) {
        reports.push_back(&report);
        left += number(report, "remaining");
      }
    if (q > left + kQuantityEpsilon) throw Refusal("invalid_make_up");
    std::stable_sort(reports.begin(), reports.end(), [](const Json* x, const Json* y) {
      return (*x)["atMs"].get<qint64>() > (*y)["atMs"].get<qint64>();
    });
    double rest = q;
    for (Json* report : reports) {
      // Each report gives at most what it has left. With 3 left on the newest, 5 on the next and 4
      // to make up, the first gives 3 and the second 1, leaving 0 and 4.
      const double take = std::min(rest, number(*report, "remaining"));
      (*report)["remaining"] = quantity(number(*report, "remaining") - take);
      rest = quantity(rest - take);
      if (rest <= 0) break;
    }
    Json* row = s_.stockRow(warehouseId, id, true);
    (*row)["inStock"] = quantity(number(*row, "inStock") + base);
    // One movement stands for the whole make-up however many reports it drew on. Its source is
    // null because the goods come from no warehouse or vendor.
    movement.update({{"transactionId", s_.newId("makeup")},
                     {"code", "BU-" + std::to_string(s_.movements.size() + 1)},
                     {"transactionType", kImportFromLost},
                     {"sourceId", nullptr},
                     {"destinationId", warehouseId}});
    move(std::move(movement));
    return Json(true);
  };

  // ---- stock takes
  r.query["getAudits"] = [this](const Json& a) {
    const QString name = folded(QString::fromStdString(text(a, "filter")).trimmed());
    std::vector<const Json*> rows;
    for (const Json& audit : s_.audits) {
      if (!matchesFolded(text(audit, "name"), name)) continue;
      if (given(a, "warehouseId") && text(audit, "warehouseId") != text(a, "warehouseId")) continue;
      if (given(a, "status") && text(audit, "status") != text(a, "status")) continue;
      rows.push_back(&audit);
    }
    newestFirst(rows);
    // Oldest first is just the other order turned round; any other sort text leaves newest first.
    if (text(a, "sort") == "createdAt:asc") std::reverse(rows.begin(), rows.end());
    // The high default limit puts the takes on one page when the caller asks for no limit.
    return pageOf(
        rows, a, [this](const Json& x) { return auditView(x); }, 1'000'000);
  };
  r.query["getInventoryAudit"] = [this](const Json& a) { return auditView(*audit(text(a, "id"))); };
  // A take's fields from its input, checked: a live warehouse, known materials in their
  // measures, and each difference the count less the stock on record.
  const auto auditFrom = [this](const Json& input, Json take) {
    if (blank(input, "name")) throw Refusal("invalid_request");
    if (!s_.warehouse(text(input, "warehouseId"))) throw Refusal("warehouse_not_found");
    const std::string status = text(input, "status");
    // "balance" cannot be set from outside; only updateBalanceAudit sets it, together with the
    // change of stock that it stands for.
    if (status != "draft" && status != "success") throw Refusal("invalid_status");
    Json items = Json::array();
    for (const Json& item : input["inventoryAuditItems"]) {
      const Json& m = material(item);
      // Called for its refusal only: the measure must be one of the material's, and the ratio
      // returned is not needed here.
      ratioOf(m, Json{{"measureUnitCode", item["measureUnitCode"]}});
      if (number(item, "actualQty") < 0) throw Refusal("invalid_quantity");
      // The sent difference must agree with the two sent quantities: a count of 8 against 10 on
      // record has to come with −2.
      if (std::abs(number(item, "differenceQty") -
                   (number(item, "actualQty") - number(item, "inStockQty"))) > kQuantityEpsilon)
        throw Refusal("invalid_difference");
      Json stored = item;
      stored["active"] = m.value("active", true);
      items.push_back(std::move(stored));
    }
    take["name"] = input["name"];
    take["warehouseId"] = input["warehouseId"];
    take["status"] = status;
    take["inventoryAuditItems"] = items;
    return take;
  };
  // auditFrom is captured by value because it is a local of add() and the resolver runs long after
  // add() has returned.
  r.mutation["createInventoryAudit"] = [this, auditFrom](const Json& a) {
    const qint64 at = now();
    s_.audits.push_back(auditFrom(a["request"], {{"id", s_.newId("audit")},
                                                 {"atMs", at},
                                                 {"createdAt", isoAt(at)},
                                                 {"balanceDate", nullptr}}));
    return Json(true);
  };
  r.mutation["updateInventoryAudit"] = [this, auditFrom](const Json& a) {
    Json* take = audit(text(a["request"], "id"));
    // A balanced take has already changed the stock and is closed to edits, since its movements
    // would no longer match it.
    if (text(*take, "status") == "balance") throw Refusal("audit_balanced");
    *take = auditFrom(a["request"], *take);
    return Json(true);
  };
  r.mutation["deleteInventoryAudit"] = [this](const Json& a) {
    Json* take = audit(text(a, "id"));
    if (text(*take, "status") == "balance") throw Refusal("audit_balanced");
    const std::string id = text(*take, "id");
    s_.audits.erase(std::remove_if(s_.audits.begin(), s_.audits.end(),
                                   [&](const Json& x) { return text(x, "id") == id; }),
                    s_.audits.end());
    return Json(true);
  };
  // Brings the stock in line with a finished take in two passes: the first only adds up and
  // checks, the second changes the rows and logs the movements.
  r.mutation["updateBalanceAudit"] = [this](const Json& a) {
    Json* take = audit(text(a["request"], "id"));
    // Answers false for a draft and for a take already balanced, so a second call does not apply
    // the differences again.
    if (text(*take, "status") != "success") return Json(false);
    const std::string warehouseId = text(*take, "warehouseId");
    if (!s_.warehouse(warehouseId)) throw Refusal("warehouse_not_found");
    // Differences are brought to the base unit and added up per material, so items of one material
    // in several measures are judged by their joint effect.
    std::map<std::string, double> change;
    for (const Json& item : (*take)["inventoryAuditItems"]) {
      const Json* m = s_.material(text(item, "ingredientId"));
      if (!m) continue;
      change[text(item, "ingredientId")] += number(item, "differenceQty") / ratioOf(*m, item);
    }
    for (const auto& [id, q] : change)
      if (s_.inStock(warehouseId, id) + q < -kQuantityEpsilon) throw Refusal("insufficient_stock");
    const std::string code = "KK-" + text(*take, "id");
    for (const Json& item : (*take)["inventoryAuditItems"]) {
      const Json* m = s_.material(text(item, "ingredientId"));
      const double difference = number(item, "differenceQty");
      // An item that matched the record moves nothing and gets no movement.
      if (!m || std::abs(difference) <= kQuantityEpsilon) continue;
      // The first pass ran ratioOf on this same item, so it cannot refuse here, in the middle of
      // the writes.
      const double ratio = ratioOf(*m, item);
      Json* row = s_.stockRow(warehouseId, text(item, "ingredientId"), true);
      (*row)["inStock"] = std::max(0.0, quantity(number(*row, "inStock") + difference / ratio));
      const bool surplus = difference > 0;
      // The quantity is logged without its sign and the type carries the direction: a difference
      // of −2 becomes 2 going from the warehouse to balance, and +2 becomes 2 coming in from
      // balance.
      move({{"transactionId", text(*take, "id") + "-tx"},
            {"code", code},
            {"transactionType", surplus ? kImportFromBalance : kToBalance},
            {"sourceId", surplus ? Json() : Json(warehouseId)},
            {"destinationId", surplus ? Json(warehouseId) : Json()},
            {"ingredientId", item["ingredientId"]},
            {"requestQuantity", std::abs(difference)},
            {"actualQuantity", std::abs(difference)},
            {"measureUnitCode", item["measureUnitCode"]},
            {"ratio", ratio},
            {"unitCost", cents(number(*m, "costPerUnit") / ratio)}});
    }
    (*take)["status"] = "balance";
    (*take)["balanceDate"] = isoAt(now());
    return Json(true);
  };

  // ---- reports
  r.query["getIngredientStock"] = [this](const Json& a) {
    // A given ingredient name takes precedence; the general filter is read only without one.
    const QString name =
        folded(QString::fromStdString(given(a, "ingredientName") ? text(a, "ingredientName")
                                                                 : text(a, "filter"))
                   .trimmed());
    Json rows = Json::array();
    for (const Json& m : s_.materials) {
      // Filters only on a real true or false, so null shows active and inactive materials alike.
      if (a.contains("isActive") && a["isActive"].is_boolean() &&
          m.value("active", true) != a["isActive"].get<bool>())
        continue;
      if (given(a, "ingredientId") && text(m, "id") != text(a, "ingredientId")) continue;
      if (!matchesFolded(text(m, "name"), name)) continue;
      rows.push_back(stockReportRow(m, a));
    }
    return page(rows, a);
  };
  r.query["getIngredientsInStockReport"] = [this](const Json&) {
    Json out = Json::array();
    for (const Json& m : s_.materials)
      if (m.value("active", true)) out.push_back({{"id", m["id"]}, {"name", m["name"]}});
    return out;
  };
  r.query["getWarehousesInStockReport"] = [this](const Json&) {
    Json out = Json::array();
    for (const Json& w : s_.warehouses)
      if (!deleted(w)) out.push_back({{"id", w["id"]}, {"name", w["name"]}});
    return out;
  };
  r.query["getSummaryWarningStock"] = [this](const Json& a) {
    std::int64_t counts[3] = {0, 0, 0};
    for (const Json& row : warningRows(a)) {
      const std::string status = text(row, "status");
      // The indexes follow the order of the answer below: in stock, warning, out of stock.
      ++counts[status == "in_stock" ? 0 : status == "warning_stock" ? 1 : 2];
    }
    return Json{{"amountInStock", counts[0]},
                {"amountWarningStock", counts[1]},
                {"amountOutOfStock", counts[2]}};
  };
  r.query["getWarningStock"] = [this](const Json& a) {
    // An empty set means no filter, so both a missing list and an empty one show all statuses.
    std::set<std::string> statuses;
    if (a.contains("status") && a["status"].is_array())
      for (const Json& status : a["status"]) statuses.insert(status.get<std::string>());
    // Names match in any case with their diacritics: "Sữa" is not "Sua".
    const QString name = QString::fromStdString(text(a, "ingredientName")).trimmed();
    Json rows = Json::array();
    for (const Json& row : warningRows(a)) {
      if (!statuses.empty() && !statuses.count(text(row, "status"))) continue;
      if (!QString::fromStdString(text(row, "ingredientName")).contains(name, Qt::CaseInsensitive))
        continue;
      rows.push_back(row);
    }
    return page(rows, a);
  };
  r.query["getWarehouseStockValues"] = [this](const Json& a) {
    Json out = Json::array();
    for (const Json& w : s_.warehouses) {
      if (deleted(w) || (given(a, "warehouseId") && w["id"] != a["warehouseId"])) continue;
      if (a.value("onlyGetActive", false) && text(w, "status") != "active") continue;
      // Rounded to cents row by row before adding, so the total is the sum of whole-cent values. A
      // warehouse with nothing in stock is still listed, with zeros.
      std::int64_t value = 0;
      int count = 0;
      for (const Json& row : s_.stock) {
        if (row["warehouseId"] != w["id"] || !(number(row, "inStock") > 0)) continue;
        const Json* m = s_.material(text(row, "ingredientId"));
        if (!m) continue;
        value += cents(number(row, "inStock") * number(*m, "costPerUnit"));
        ++count;
      }
      out.push_back({{"warehouseId", w["id"]},
                     {"warehouseName", w["name"]},
                     {"warehouseStatus", w["status"]},
                     {"totalStockValue", value},
                     {"totalIngredientCount", count}});
    }
    return out;
  };
  r.mutation["updateRecreateStockReport"] = [this](const Json& a) {
    // Only the check that the material exists is needed: stockReportRow computes its figures from
    // stock and movements on each query, so there is no stored report to rebuild.
    material(a["request"], "id");
    return Json(true);
  };
  r.query["getTopIngredientsByTransactions"] = [this](const Json& a) {
    const auto range = dateRange(a);
    // Collects each material's moved quantities in the base unit. The map orders them by id, and
    // since the later sort by count is stable, materials with equal counts stay in id order.
    std::map<std::string, std::vector<double>> quantities;
    for (const Json& movement : s_.movements)
      if (inRange(range, movement["atMs"].get<qint64>()) &&
          s_.material(text(movement, "ingredientId")))
        quantities[text(movement, "ingredientId")].push_back(
            quantity(movedQuantity(movement) / number(movement, "ratio", 1)));
    Json rows = Json::array();
    for (auto& [id, list] : quantities) {
      std::sort(list.begin(), list.end());
      const std::size_t n = list.size();
      // An even count takes the mean of the two middle values: 1, 3, 5, 10 gives 4, and 1, 3, 10
      // gives 3. The list has at least one entry, because it comes into being with its first
      // quantity.
      const double median = n % 2 ? list[n / 2] : (list[n / 2 - 1] + list[n / 2]) / 2;
      double total = 0;
      for (const double q : list) total += q;
      rows.push_back({{"ingredientId", id},
                      {"ingredientName", (*s_.material(id))["name"]},
                      {"transactionCount", n},
                      {"totalQty", quantity(total)},
                      {"medianQty", quantity(median)}});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Json& x, const Json& y) {
      return x["transactionCount"].get<std::size_t>() > y["transactionCount"].get<std::size_t>();
    });
    // A limit that is missing or not an integer becomes 10. Zero gives an empty list, and a
    // negative one leaves the list uncut.
    const std::int64_t limit =
        a.contains("limit") && a["limit"].is_number_integer() ? a["limit"].get<std::int64_t>() : 10;
    if (limit >= 0 && std::int64_t(rows.size()) > limit)
      rows.erase(rows.begin() + limit, rows.end());
    return rows;
  };
}

}  // namespace

// Adds the stock fields to a set of resolvers that may already hold others; a field of the same
// name is replaced. The shop is kept by reference and must outlive the resolvers.
void addStockResolvers(graphql::Resolvers& resolvers, InventoryShop& shop,
                       const StockContext& context) {
  auto stock = std::make_shared<Stock>(shop, context);
  // Registered in a set of their own first, so that the wrapping below touches just these
  // resolvers and not those already in the caller's set.
  graphql::Resolvers own;
  stock->add(own);
  // Each resolver keeps the state the resolvers share for as long as it lives.
  for (const auto& entry : own.query)
    resolvers.query[entry.first] = [stock, resolve = entry.second](const Json& a) {
      return resolve(a);
    };
  for (const auto& entry : own.mutation)
    resolvers.mutation[entry.first] = [stock, resolve = entry.second](const Json& a) {
      return resolve(a);
    };
}

}  // namespace sample_backend::inventory
