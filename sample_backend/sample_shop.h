#pragma once

// The sample shop's REST operations: sign-in with expiring tokens and their refresh, shops and
// settings, catalogue, tables and shifts, answered in the envelopes and error bodies the
// client decodes. It checks what the client sends as the operator's services would: a wrong
// PIN is refused, an expired or unknown token gets 401, a body of the wrong shape gets 400
// with the error body. Data changes that the server announces over MQTT (a help request at a
// table, a catalogue change) go out through the publisher.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/data/models/kds_setting.h"
#include "app/data/models/product_ext.h"
#include "sample_backend/http_message.h"
#include "sample_backend/sample_data.h"

namespace sample_backend {

class InventoryStore;

class SampleShop {
 public:
  // Cash leaving the drawer (pay out, manager withdrawal, purchase payout) or going into or
  // out of the cash safe. `order` ranks the moves and counts of one shift.
  struct CashMove {
    enum class Kind { payOut, managerWithdrawal, purchasePayout, safeDeposit, safeWithdrawal };
    Kind kind = Kind::payOut;
    std::int64_t amount = 0;  // cents
    QString id;
    QString reason;
    QString createdBy;  // user id
    qint64 at = 0;
    int order = 0;
    bool ofManagerWithdrawal = false;  // a safe move of a manager withdrawal's cash
  };
  struct CashCount {
    std::int64_t amount = 0;  // cents
    QString id;
    std::optional<QString> reason;
    qint64 at = 0;
    int order = 0;
    std::int64_t netCashThen = 0;  // the net cash at the count
  };
  struct Options {
    std::chrono::seconds accessTokenLifetime{15 * 60};
    // How long after its issue a token may still be exchanged for a new one.
    std::chrono::seconds refreshWindow{24 * 60 * 60};
    // Milliseconds since the epoch; the system clock when empty.
    std::function<qint64()> now;
    // One line per event worth telling (a print log record: its type and status); none: quiet.
    std::function<void(const QString&)> log;
    // Where the sample printer profiles point on 127.0.0.1: the receipt, kitchen and label
    // stations.
    std::array<int, 3> printerPorts{9100, 9101, 9102};
    // How the simulated card terminal settles a card payment of a terminal provider, after
    // `terminalDelay`: in `terminalShop` only (empty: every shop; the others approve).
    enum class TerminalOutcome { approve, decline, timeout };
    TerminalOutcome terminalOutcome = TerminalOutcome::approve;
    QString terminalShop;
    std::chrono::milliseconds terminalDelay{1500};
    // Runs `settle` after the delay; a Qt timer when empty.
    std::function<void(std::chrono::milliseconds, std::function<void()>)> schedule;
    // The order history: 0 seeds the sample orders of the last three days in each shop; a
    // number above 0 generates that many orders per shop over the last 30 days instead.
    int historyOrders = 0;
  };
  // How the template package is answered: as the shop's package, as a failure envelope, as an
  // empty body, or not at all.
  enum class TemplateAnswer { normal, failure, empty, hang };
  using Publisher = std::function<void(const QString& topic, const QByteArray& payload)>;
  // The path of a QR payment's link on the shop's host, followed by the transaction id.
  static inline const QString kPayLinkPath = QStringLiteral("/_sample/pay/");

  SampleShop(SampleData data, Options options);
  explicit SampleShop(SampleData data) : SampleShop(std::move(data), Options{}) {}
  ~SampleShop();

  void setPublisher(Publisher publisher) { publish_ = std::move(publisher); }
  // Turns the realtime endpoint off (clients dropped, none taken) or on again; false when it
  // cannot, or when there is none.
  using RealtimeSwitch = std::function<bool(bool on)>;
  void setRealtimeSwitch(RealtimeSwitch toggle) { realtimeSwitch_ = std::move(toggle); }
  bool switchRealtime(bool on) { return realtimeSwitch_ && realtimeSwitch_(on); }

  HttpResponse handle(const HttpRequest& request);
  // The inventory operation the last request ran, for the log line; empty for any other.
  const QString& lastOperation() const { return lastOperation_; }
  // Replaces every shop's materials with `count` generated ones (benchmarks).
  void generateInventoryMaterials(int count);
  // Restores the shop's inventory (every shop's when empty) to its seed; false for an unknown
  // shop.
  bool resetInventory(const QString& shopId);
  // Report files of the inventory's requests, fetched without sign-in: the path after it is
  // "<random>/<code>.csv".
  static inline const QString kReportPath = QStringLiteral("/inventory/reports/");
  // The customer service's host: its own listener, the same tokens and refusals.
  HttpResponse handleCrm(const HttpRequest& request);

  // A guest at the table (its id or name, in the shop) asks for staff: the table's help flag
  // is set and "table_shop_<shopId>" hears of it. Empty shop id: the first shop. Returns the
  // table id, or none when there is no such table.
  std::optional<QString> requestTableHelp(const QString& shopId, const QString& table);
  // The product (id or name) changes: a new price in cents when given, else as it is;
  // "product_shop_<shopId>" hears of it. Returns the product id, or none.
  // Marks a stored order completed, as a payment would (so that a recall can be walked); its
  // id, none when no order has it.
  std::optional<QString> completeOrder(const QString& orderId);
  // Settles a waiting transaction with `status` ("succeeded", "failed", "canceled") and publishes
  // the outcome, as the terminal or the wallet would; `forge` publishes the message only. The
  // transaction's id when it was found (and, settling, still waiting).
  std::optional<QString> publishPaymentResult(const QString& transactionId, const QString& status,
                                              const QString& failureMessage, bool forge);
  std::optional<QString> changeProduct(const QString& shopId, const QString& product,
                                       std::optional<double> price = std::nullopt);
  // Staff change a printer profile on the server: its first station's "showPrice" flips.
  // `profile` is an id or a name; empty shop id: the first shop. The profile's id, or none.
  std::optional<QString> changePrinterProfile(const QString& shopId, const QString& profile);
  // A customer places an online order: it waits for the shop's confirmation, and
  // "order_shop_<shopId>" hears the "waiting" event. Empty shop id: the first shop. The order's
  // id, none when there is no such shop.
  std::optional<QString> publishOnlineOrder(const QString& shopId);
  // Another till places two dishes at the table (its name or id) or, without one, to go;
  // "order_shop_<shopId>" hears "item_change" as for a placed order. The order's id, none
  // when there is no such shop or table.
  std::optional<QString> publishKitchenOrder(const QString& shopId, const QString& table,
                                             bool toGo);
  // Publishes the kitchen event only ("orderId", and for "setting" "employeeId", "settingKey",
  // "settingValue" from `fields`); the store stays as it is. The event, none when unknown.
  std::optional<QString> publishKitchenEvent(const QString& shopId, const QString& event,
                                             const Json& fields);

  const SampleData& data() const { return data_; }

  // Opens the cashier's shift in the shop (id or name) just before today's first seeded order,
  // with its starting cash, a pay out and a purchase payout. False when there is no such shop
  // or a shift is open there.
  bool openSampleShift(const QString& shop);
  // Turns the shop's cash safe on or off; empty shop id: every shop. False for an unknown shop.
  bool setCashSafe(const QString& shopId, bool active);

  // The content host's address ("http://127.0.0.1:<port>"), put in front of the template
  // package's logo path; empty: the path alone.
  void setContentBaseUrl(QString url) { contentBaseUrl_ = std::move(url); }
  void setTemplateAnswer(TemplateAnswer answer) { templateAnswer_ = answer; }
  // While refused, the printer-profile list answers a server error, as an outage would.
  void setPrinterProfilesRefused(bool refused) { printerProfilesRefused_ = refused; }
  // The print log records received, oldest first: {"shopId", "record"}.
  const Json& printLogs() const { return printLogs_; }
  // The placed orders in the server's form, by id: one store for every shop.
  const std::map<QString, Json>& orders() const { return orders_; }

 private:
  struct Session {
    QString userId;
    QString shopId;
    qint64 issuedAt = 0;
  };
  struct OpenShift {
    QString id;
    QString employeeId;
    qint64 checkInAt = 0;
    double startingCash = 0;
    QString shopId;
    std::int64_t incrementId = 0;
    std::optional<qint64> checkOutAt;
    std::vector<CashMove> moves;
    std::optional<CashCount> count;  // the last one
    Json tipSharing = Json::array();
    std::int64_t tipsPaidOut = 0;  // at the last batch close
    int lastOrder = 0;
  };
  struct ShiftFigures;
  using Handler = HttpResponse (SampleShop::*)(const HttpRequest&, const QString& arg);

  qint64 now() const;
  QByteArray newToken();
  // A JWT-shaped access token: base64url of {"alg":"none","typ":"JWT"}, of the claims ("sub",
  // "tenantId", "shopId", "iat", "exp") and of 32 random bytes; looked up like any other.
  QByteArray newAccessToken(const QString& userId, const QString& shopId);
  // The session of the request's bearer token; none with the 401 answer in `refusal`.
  const Session* sessionOf(const HttpRequest& request, HttpResponse& refusal) const;
  const SampleUser* findUser(const QString& userId) const;
  std::optional<Json> bodyObject(const HttpRequest& request, HttpResponse& refusal) const;

  HttpResponse ok(const Json& data) const;
  HttpResponse fail(const HttpRequest& request, int status, const char* key,
                    Json detail = nullptr) const;

  // Sign-in
  HttpResponse login(const HttpRequest&, const QString&);
  HttpResponse selectShop(const HttpRequest&, const QString&);
  HttpResponse refreshToken(const HttpRequest&, const QString&);
  HttpResponse switchAccount(const HttpRequest&, const QString&);
  HttpResponse verifyManager(const HttpRequest&, const QString&);
  HttpResponse verifyPassword(const HttpRequest&, const QString&);
  HttpResponse profile(const HttpRequest&, const QString&);
  // Shop management
  HttpResponse generalSetting(const HttpRequest&, const QString&);
  HttpResponse paymentSettings(const HttpRequest&, const QString&);
  HttpResponse refundSetting(const HttpRequest&, const QString&);
  HttpResponse extraFees(const HttpRequest&, const QString&);
  HttpResponse printerProfiles(const HttpRequest&, const QString&);
  HttpResponse paymentTerminals(const HttpRequest&, const QString&);
  HttpResponse publicIp(const HttpRequest&, const QString&);
  // Catalogue
  HttpResponse products(const HttpRequest&, const QString&);
  HttpResponse product(const HttpRequest&, const QString&);
  HttpResponse productsByIds(const HttpRequest&, const QString&);
  HttpResponse createProduct(const HttpRequest&, const QString&);
  HttpResponse productVisibility(const HttpRequest&, const QString&);
  HttpResponse productRecipes(const HttpRequest&, const QString&);
  HttpResponse categories(const HttpRequest&, const QString&);
  HttpResponse menus(const HttpRequest&, const QString&);
  // Tables
  HttpResponse tables(const HttpRequest&, const QString&);
  HttpResponse tableGroups(const HttpRequest&, const QString&);
  HttpResponse tableCounts(const HttpRequest&, const QString&);
  HttpResponse clearAllTables(const HttpRequest&, const QString&);
  HttpResponse clearTable(const HttpRequest&, const QString& tableId);
  HttpResponse solveTable(const HttpRequest&, const QString& tableId);
  // The dining room (dining_room.cpp): the orders of a table, their moves, merges and splits.
  void addDiningRoomRoutes();
  // The inventory GraphQL endpoint (inventory_endpoint.cpp).
  void addInventoryRoutes();
  HttpResponse inventoryGraphql(const HttpRequest&, const QString&);
  HttpResponse inventoryReport(const HttpRequest&);
  // Every table starts cleared, but one seeded "done" keeps the completed orders of
  // `seededIds` (orders.json's) it waits to be cleaned of; a table's own status is then only
  // its booking.
  void seedDiningRoom(const std::set<QString>& seededIds);
  // The ids of the shop's open orders at the table and its completed ones not yet cleared,
  // oldest first.
  std::vector<QString> ordersAtTable(const QString& shopId, const QString& tableId) const;
  // The table with the status, guests, seat time, amount and item counts its orders give it.
  zelmora::TableInfo tableWithOrders(const zelmora::TableInfo& table, const QString& shopId) const;
  // The session shop's table of that id; null when none.
  zelmora::TableInfo* findTable(const QString& tableId);
  // The table's completed orders leave its list; its help request ends.
  void clearCompletedOrders(zelmora::TableInfo& table);
  HttpResponse ordersOfTable(const HttpRequest&, const QString& tableId);
  HttpResponse moveOrder(const HttpRequest&, const QString&);
  HttpResponse mergeTable(const HttpRequest&, const QString&);
  HttpResponse mergeOrder(const HttpRequest&, const QString&);
  HttpResponse splitOrder(const HttpRequest&, const QString&);
  // The kitchen and the serving screen (kitchen.cpp): one served count per line.
  void addKitchenRoutes();
  // The kitchen settings rows of each shop; what is completed at start stays off the board.
  void seedKitchenSettings();
  // Open, or paid during the run, with a kitchen line still to serve; never a gift-card order.
  bool onKitchenBoard(const QString& id, const Json& order) const;
  // The line is shown to the kitchen under the shop's filtering setting.
  bool lineShown(const Json& line, const QString& shopId) const;
  // The shop's board: prioritised first (earliest), then by position; new orders are placed.
  std::vector<QString> kitchenBoard(const QString& shopId);
  // The shop's orders with a kitchen line to serve, oldest first.
  std::vector<QString> servingOrders(const QString& shopId) const;
  bool isHeld(const Json& order) const;
  bool isDelayed(const Json& order) const;
  Json kitchenForm(const Json& order) const;
  // The served-items ticket of the units of each line id in `served`.
  Json servedTicket(const Json& order, const std::map<std::string, std::int64_t>& served);
  // Serves up to `units` (all when below 0) of the line (every kitchen line when empty); an
  // order served to the end joins the recall list. The units served per line.
  std::map<std::string, std::int64_t> serveUnits(const QString& orderId, const std::string& lineId,
                                                 std::int64_t units);
  // Ends the hold at `until` with "hold_expired", unless it was released or held anew.
  void scheduleHoldEnd(const QString& orderId, const QString& shopId, qint64 until);
  void publishKitchen(const QString& shopId, const char* event, Json data);
  void announceLinesChanged(const QString& shopId, const std::vector<QString>& orderIds);
  void announcePlacedOrder(const Json& order);
  HttpResponse kitchenOrders(const HttpRequest&, const QString&);
  HttpResponse kitchenSummary(const HttpRequest&, const QString&);
  HttpResponse kitchenServeUnit(const HttpRequest&, const QString& orderItemId);
  HttpResponse kitchenServeOrder(const HttpRequest&, const QString& orderId);
  HttpResponse kitchenServeAll(const HttpRequest&, const QString&);
  HttpResponse recallList(const HttpRequest&, const QString&);
  HttpResponse recallServed(const HttpRequest&, const QString&);
  HttpResponse clearRecallList(const HttpRequest&, const QString&);
  HttpResponse kitchenPriority(const HttpRequest&, const QString&);
  HttpResponse kitchenPosition(const HttpRequest&, const QString&);
  HttpResponse kitchenHold(const HttpRequest&, const QString&);
  HttpResponse kitchenRelease(const HttpRequest&, const QString&);
  HttpResponse kitchenOrdersByIds(const HttpRequest&, const QString&);
  HttpResponse kitchenSettings(const HttpRequest&, const QString&);
  HttpResponse updateKitchenSetting(const HttpRequest&, const QString&);
  template <class View>
  HttpResponse servingView(const HttpRequest& request, const QString& shopId,
                           const std::function<Json(const std::vector<QString>&)>& build);
  HttpResponse servingByOrders(const HttpRequest&, const QString& shopId);
  HttpResponse servingByTables(const HttpRequest&, const QString& shopId);
  HttpResponse servingByItems(const HttpRequest&, const QString& shopId);
  HttpResponse servingServeItems(const HttpRequest&, const QString&);
  HttpResponse servingServeTable(const HttpRequest&, const QString& tableId);
  HttpResponse servingServeAll(const HttpRequest&, const QString&);
  HttpResponse ordersByIds(const HttpRequest&, const QString&);
  // Shifts (shifts.cpp)
  void addShiftRoutes();
  // The closed shifts of shifts.json, relative to the start.
  void seedShifts();
  // A shift's orders (the shop's of its employee since its check-in, until its check-out).
  std::vector<const Json*> ordersOfShift(const OpenShift& shift) const;
  ShiftFigures shiftFigures(const OpenShift& shift) const;
  Json shiftModelJson(const OpenShift& shift) const;
  // The session shop's open shift, or null with 400 "shift_not_found" in `refusal`.
  OpenShift* openShiftOf(const HttpRequest& request, HttpResponse& refusal);
  // A body's approver: present, else 400 "approval_required"; a manager of the shop, else 400
  // "user_not_manager".
  bool approverValid(const HttpRequest& request, const Json& body, HttpResponse& refusal) const;
  void recordMove(OpenShift& shift, CashMove move);
  std::int64_t nextShiftNumber(const QString& shopId);
  HttpResponse shiftSummary(const HttpRequest&, const QString&);
  HttpResponse shiftReport(const HttpRequest&, const QString& shopId);
  HttpResponse shiftReportV2(const HttpRequest&, const QString& shopId);
  HttpResponse addPayOut(const HttpRequest&, const QString&);
  HttpResponse addManagerWithdrawal(const HttpRequest&, const QString&);
  HttpResponse addCashCount(const HttpRequest&, const QString&);
  HttpResponse cashSafeSetting(const HttpRequest&, const QString&);
  HttpResponse addCashSafe(const HttpRequest&, const QString&);
  // The session shop's succeeded terminal card payments not yet closed, of that terminal (any
  // when none).
  std::vector<Json*> openBatch(const std::optional<QString>& terminal);
  HttpResponse closeBatchData(const HttpRequest&, const QString&);
  HttpResponse batchClose(const HttpRequest&, const QString&);
  // The closed shifts and the open ones of a shop, oldest first.
  std::vector<const OpenShift*> shiftsOf(const QString& shopId) const;
  HttpResponse employeeShifts(const HttpRequest&, const QString&);
  HttpResponse clockInOutHistory(const HttpRequest&, const QString&);
  HttpResponse clockInOutDetail(const HttpRequest&, const QString& shiftId);
  // The summary figures of a shift of the signed-in shop as its receipt prints them ("Net Sale:
  // $125.00"); none for a shift it does not know.
  QStringList shiftSummaryLines(const QString& shiftId);
  HttpResponse employeePayouts(const HttpRequest&, const QString&);
  // The payout onboarding stand-in: GET checks the token, POST takes the page's one-time code.
  HttpResponse payoutPortal(const HttpRequest&, const QString&);
  HttpResponse reportPortal(const HttpRequest&, const QString&);
  void dropExpiredPayoutCodes();
  HttpResponse shiftEmployees(const HttpRequest&, const QString&);
  HttpResponse checkIn(const HttpRequest&, const QString&);
  HttpResponse checkOut(const HttpRequest&, const QString&);
  HttpResponse countOnlineOrders(const HttpRequest&, const QString&);
  // Discounts, coupons and the order's discount pricing
  HttpResponse discounts(const HttpRequest&, const QString&);
  HttpResponse createDiscount(const HttpRequest&, const QString&);
  HttpResponse updateDiscount(const HttpRequest&, const QString&);
  HttpResponse deleteDiscount(const HttpRequest&, const QString& discountId);
  HttpResponse customerCoupons(const HttpRequest&, const QString&);
  HttpResponse couponByCode(const HttpRequest&, const QString& code);
  HttpResponse applyDiscount(const HttpRequest&, const QString&);
  HttpResponse discountItem(const HttpRequest&, const QString&);
  // A placed order re-priced with the given discount ids and coupon, and with its fees.
  HttpResponse handleCartRule(const HttpRequest&, const QString&);
  HttpResponse updateOrderExtraFees(const HttpRequest&, const QString&);
  // Sets the order's discountAmount, extraFee and grandTotal from its subtotal, its
  // discountIds, its coupon and its extraFeeIds; what no longer applies goes to `expired`.
  void repriceOrder(Json& order, Json& expired);
  // A percentage of `base` in whole cents (whole dong in the dong shop), half away from zero.
  // The current shop's price rules as the client applies them.
  zelmora::PriceSession priceSession();
  const Json* catalogueProduct(const QString& productId);
  std::optional<Json> pricedLine(const Json& item);
  // Orders
  HttpResponse placeOrder(const HttpRequest&, const QString&);
  HttpResponse placeGiftCardOrder(const HttpRequest&, const Json& body);
  HttpResponse uniqueTicket(const HttpRequest&, const QString&);
  HttpResponse order(const HttpRequest&, const QString& orderId);
  HttpResponse orderPrint(const HttpRequest&, const QString& orderId);
  HttpResponse applyItemDiscountQty(const HttpRequest&, const QString&);
  HttpResponse voidOrder(const HttpRequest&, const QString&);
  HttpResponse recallOrder(const HttpRequest&, const QString&);
  HttpResponse updatePax(const HttpRequest&, const QString&);
  // Payments
  HttpResponse payOrder(const HttpRequest&, const QString&);
  // A gift-card sale: as payOrder, once the buyer has a name and an e-mail.
  HttpResponse payGiftCardOrder(const HttpRequest&, const QString&);
  // Gift cards and customers
  HttpResponse giftCardCode(const HttpRequest&, const QString& code);
  HttpResponse customerByCode(const HttpRequest&, const QString& code);
  // Customers (customers.cpp): the customer service's operations on its host, and the
  // customers, their figures by phone and the gift-card catalogue on the main host.
  void addCustomerRoutes();
  // Customers get their "createdAt" (and the birthday one its "dob") from the start; the past
  // purchases their dates.
  void seedCustomers();
  // The session shop's customer of that id; null when none.
  Json* findCustomer(const QString& id);
  // The session shop's completed orders (and past purchases) of exactly that phone, newest
  // first.
  std::vector<const Json*> soldOrdersOf(const QString& phone) const;
  HttpResponse customerList(const HttpRequest&, const QString&);
  HttpResponse customerByIdOrCode(const HttpRequest&, const QString& key);
  HttpResponse customerById(const HttpRequest&, const QString& id);
  // The body of a create or an update, read as a customer; none with the refusal.
  std::optional<Json> customerBody(const HttpRequest& request, HttpResponse& refusal) const;
  HttpResponse createCustomer(const HttpRequest&, const QString&);
  HttpResponse updateCustomer(const HttpRequest&, const QString&);
  HttpResponse customerTiers(const HttpRequest&, const QString&);
  HttpResponse customerTotals(const HttpRequest&, const QString&);
  HttpResponse customerAttributes(const HttpRequest&, const QString&);
  HttpResponse attributePresets(const HttpRequest&, const QString&);
  HttpResponse customerMetrics(const HttpRequest&, const QString&);
  HttpResponse customerStatistics(const HttpRequest&, const QString&);
  HttpResponse customerOrders(const HttpRequest&, const QString&);
  HttpResponse customerFavorites(const HttpRequest&, const QString&);
  HttpResponse giftCardList(const HttpRequest&, const QString&);
  // The shop's card of that id, or null.
  Json* findGiftCard(SampleShopData& shop, const std::string& id);
  // A card past its expiry pays nothing.
  bool expired(const Json& card) const;
  // The gift-card groups of a payment body, each checked against its card and all together
  // against `due`; false when one does not read or does not fit.
  bool readGiftCardGroups(const Json& body, double due, double announced, Json& groups);
  // Takes the groups off their cards and records them as one gift-card transaction.
  void spendGiftCards(Json& order, const Json& groups);
  HttpResponse splitPayment(const HttpRequest&, const QString&);
  // What every payment body names: the order, the method and its provider, the terminal.
  struct PaymentBody {
    Json json;
    QString orderId;
    QString methodText;
    std::optional<QString> terminalId;
    std::optional<zelmora::PaymentProvider> provider;
  };
  // None, with `refusal` set, when the body or one of those fields does not read.
  std::optional<PaymentBody> paymentBody(const HttpRequest& request, HttpResponse& refusal) const;
  // Records a "succeeded" transaction, or a "draft" for an online method; its id.
  QString recordPayment(Json& order, const PaymentBody& paying,
                        const zelmora::PaymentMethodModel& method, double amount, double tip,
                        double proceeds);
  // The shop's offered method that the body names, or null.
  const zelmora::PaymentMethodModel* offeredMethod(const PaymentBody& body);
  // Whether an integrated-terminal payment names one of the shop's terminals.
  bool knowsTerminal(const std::optional<QString>& terminalId);
  HttpResponse orderTransaction(const HttpRequest&, const QString& transactionId);
  HttpResponse cancelProcessingPayment(const HttpRequest&, const QString&);
  HttpResponse signTransaction(const HttpRequest&, const QString& transactionId);
  HttpResponse completeTimeOrder(const HttpRequest&, const QString& orderId);
  // The session shop's order of that id; null when none.
  Json* findOrder(const QString& orderId);
  // The session shop's transaction of that id (inside its order); null when none.
  Json* findTransaction(const QString& transactionId);
  // An open order of the shop other than `exceptId` holds the ticket number.
  bool ticketTaken(const QString& shopId, qint64 ticket, const QString& exceptId) const;
  std::string nextLineId();
  // The shop's discount or manual discount of that id; null when none.
  Json findDiscount(const QString& id);
  // The coupon of that code the phone may use; null when none.
  Json findCoupon(const QString& code, const std::optional<QString>& phone);
  // Order history and after-sale operations (order_history.cpp)
  void addOrderHistoryRoutes();
  // The sample history (or Options::historyOrders generated ones) joins the store, and the
  // seeded orders get the number, time and owner a listed order has.
  void seedOrderHistory();
  // A newly stored order's number, time, owner and shift.
  void stampNewOrder(Json& order, const QString& shopId);
  // A payment that leaves nothing to pay completes the order.
  static void completeWhenPaid(Json& order);
  HttpResponse posOrders(const HttpRequest&, const QString&);
  HttpResponse posOrderDetail(const HttpRequest&, const QString& orderId);
  HttpResponse confirmOrder(const HttpRequest&, const QString& orderId);
  HttpResponse rejectOrder(const HttpRequest&, const QString& orderId);
  HttpResponse cancelOrder(const HttpRequest&, const QString&);
  HttpResponse refundItems(const HttpRequest&, const QString& orderId);
  HttpResponse refundGiftCards(const HttpRequest&, const QString& orderId);
  HttpResponse refundTransactions(const HttpRequest&, const QString&);
  HttpResponse refundByItems(const HttpRequest&, const QString&);
  HttpResponse refundByItemsInCash(const HttpRequest&, const QString&);
  HttpResponse refundWholeOrder(const HttpRequest&, const QString&);
  HttpResponse changePaymentMethod(const HttpRequest&, const QString&);
  HttpResponse transferOrder(const HttpRequest&, const QString&);
  // The stored order of that id: 404 "order_not_found" for none, 403 for another shop's.
  Json* historyOrder(const HttpRequest& request, const QString& orderId, HttpResponse& refusal);
  // An "approvedById" that is not empty names a manager of the shop; 400 "user_not_manager".
  bool approvalValid(const HttpRequest& request, const Json& body, HttpResponse& refusal) const;
  HttpResponse refundLines(const HttpRequest& request, bool inCash);
  // Content host
  HttpResponse featureConfig(const HttpRequest&, const QString&);
  HttpResponse updateFeed(const HttpRequest&, const QString&);
  HttpResponse logo(const HttpRequest&, const QString&);
  HttpResponse invoicePortal(const HttpRequest& request, const QString&);
  // Receipts
  HttpResponse receiptTemplates(const HttpRequest&, const QString&);
  HttpResponse printLog(const HttpRequest&, const QString&);
  HttpResponse transactionReceipt(const HttpRequest&, const QString& transactionId);
  HttpResponse declinedTransactionReceipt(const HttpRequest&, const QString& transactionId);
  HttpResponse staffBankReceipt(const HttpRequest&, const QString&);
  HttpResponse managerWithdrawalReceipt(const HttpRequest&, const QString&);
  HttpResponse shiftIngredientReceipt(const HttpRequest&, const QString&);
  HttpResponse shiftProductReceipt(const HttpRequest&, const QString&);
  HttpResponse shiftTotalReceipt(const HttpRequest&, const QString&);
  // A receipt in the forms "types[]" asks for: HTML, and small ESC/POS byte lists per width.
  HttpResponse renderedReceipt(const HttpRequest& request, const QString& title,
                               const QStringList& lines);

  SampleShopData& currentShop();
  const SampleUser& currentUser() const;
  // The shop a query or body names, which must be the session's shop; none with the refusal.
  bool sameShop(const HttpRequest& request, const std::optional<QString>& shopId,
                HttpResponse& refusal) const;
  Json shiftJson(const SampleShopData& shop, const OpenShift& shift) const;
  Json productMessage(const SampleShopData& shop, const Json& product) const;
  void publish(const QString& topic, const Json& message);
  // The simulated terminal's answer to a draft card payment, scheduled.
  void settleOnTerminal(const QString& shopId, const QString& orderId,
                        const QString& transactionId);
  // What a paying online method answers as "clientSecret": the pay link or its code's image.
  std::optional<QString> payLinkSecret(const zelmora::PaymentMethodModel& method,
                                       const QString& transactionId) const;
  // A draft transaction takes its final status and "payment_shop_<shopId>" hears of it; a
  // transaction no longer draft (cancelled meanwhile) stays as it is.
  void publishPaymentMessage(const Json& order, const Json& transaction, const QString& orderId,
                             const QString& transactionId, const char* status,
                             const QString& failureMessage);
  void settleTransaction(const QString& orderId, const QString& transactionId, const char* status,
                         const QString& failureMessage);

  SampleData data_;
  Options options_;
  Publisher publish_;
  RealtimeSwitch realtimeSwitch_;
  std::map<QByteArray, Session> sessions_;       // access tokens
  std::map<QByteArray, Session> refreshTokens_;  // refresh tokens
  const Session* session_ = nullptr;             // of the request being handled
  std::unique_ptr<InventoryStore> inventory_;
  QString lastOperation_;
  QByteArray sessionToken_;
  std::map<QString, OpenShift> shifts_;              // by shop id
  std::vector<OpenShift> closedShifts_;              // oldest first
  std::map<QString, std::int64_t> lastShiftNumber_;  // by shop id
  std::map<QString, bool> cashSafeActive_;           // by shop id
  std::set<std::string> closedBatch_;                // transaction ids
  std::map<QString, Json> payoutAccounts_;           // by user id
  // The onboarding page's one-time codes: the user and shop each was issued for, and when.
  struct PayoutCode {
    QString userId;
    QString shopId;
    qint64 issuedAt = 0;
  };
  std::map<QString, PayoutCode> payoutCodes_;
  // The answer of the product list by shop id, made once per catalogue change: a large
  // generated catalogue takes seconds to write out.
  std::map<QString, HttpResponse> productListAnswers_;
  int shiftCounter_ = 0;
  QString contentBaseUrl_;
  TemplateAnswer templateAnswer_ = TemplateAnswer::normal;
  bool printerProfilesRefused_ = false;
  Json printLogs_ = Json::array();
  std::map<QString, std::pair<QString, Json>> manualDiscounts_;  // by id: shop id, discount
  std::map<QString, double> itemDiscounts_;  // line discounts by id: the price they give
  int discountCounter_ = 0;
  int quickProductCounter_ = 0;
  std::map<QString, Json> orders_;
  // Completed orders no longer listed at their table: it was cleared since.
  std::set<QString> clearedOrders_;
  // Card payments whose first refund the provider does not settle: it stays to do.
  std::set<QString> refundFailsOnce_;
  // Payments whose card cannot be refunded: their orders are refunded in cash only.
  std::set<QString> cashRefundOnly_;
  std::map<QString, std::int64_t> lastIncrementId_;  // by shop id
  // The kitchen: orders served to the end by shop (oldest first), the settings rows by shop,
  // the orders completed before the run.
  std::map<QString, std::vector<QString>> recallOrders_;
  std::map<QString, std::map<zelmora::KdsShopSettingKeyEnum, Json>> kitchenSettings_;
  std::set<QString> completedAtStart_;
  std::int64_t positionCounter_ = 0;
  int onlineCounter_ = 0;
  int refundCounter_ = 0;
  int orderCounter_ = 0;
  int lineCounter_ = 0;
  int transactionCounter_ = 0;
  // The terminal's pending answers go with the shop.
  std::unique_ptr<QObject> timers_ = std::make_unique<QObject>();
  std::map<std::pair<QByteArray, QByteArray>, std::pair<Handler, bool>> routes_;  // bool: signed in
  struct PrefixRoute {
    QByteArray method;
    QByteArray prefix;
    Handler handler;
  };
  std::vector<PrefixRoute> prefixRoutes_;
  // The customer service's host.
  std::map<std::pair<QByteArray, QByteArray>, std::pair<Handler, bool>> crmRoutes_;
  std::vector<PrefixRoute> crmPrefixRoutes_;
  // The shops' past purchases by shop id, dated at start.
  std::map<QString, std::vector<Json>> pastOrders_;
  int customerCounter_ = 0;
  using RouteTable = std::map<std::pair<QByteArray, QByteArray>, std::pair<Handler, bool>>;
  HttpResponse dispatch(const HttpRequest& request, const RouteTable& routes,
                        const std::vector<PrefixRoute>& prefixes);
};

// A stored order in the form of the print record: what receipts and tickets read of it.
Json printForm(Json order);

// The QR code of a text as a PNG image; empty when it does not fit a code.
QByteArray qrCodePng(const QString& text);

// The shop's card method on a terminal (credit through "finix" or "smart_pay"), if any.
const zelmora::PaymentMethodModel* terminalCardMethod(const SampleShopData& shop);

}  // namespace sample_backend
