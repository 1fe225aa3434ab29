/*
 * Keeps one downloaded package of receipt templates in the preferences and answers template and
 * shop-information lookups from it. A template lookup reads the cache first, waits a limited time
 * for a download when the package or the type is missing, and ends in built-in HTML when nothing
 * is found. Concurrent callers share a single download through the flight held in the core, and
 * each is woken by its end or by its own deadline. A download replaces the cached package only
 * after it passes the success, size and content checks, so a bad answer leaves the old templates
 * in use. The coroutines hold the core by shared pointer, so a running download can outlive the
 * manager.
 */
#include "app/data/repositories/receipt_sync_manager.h"

#include <QtCore/QCoreApplication>

#include <coroutine>
#include <map>
#include <set>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/receipt_repository.h"

namespace zelmora {

namespace {

const QString kTag = QStringLiteral("[ReceiptSyncManager] ");

QString text(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

// Trims and lower-cases, so a package key such as " Customer_Receipt" matches the accepted name
// "customer_receipt".
QString normalised(const std::string& name) {
  return QString::fromStdString(name).trimmed().toLower();
}

// Tries the keys in the given order and counts a JSON null as absent. The result points into
// `object`, so it is valid only while that object lives unchanged.
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const auto it = object.find(key);
    if (it != object.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

// The names a package may give the requested type, lower-cased.
std::set<QString> acceptedNames(const QString& type) {
  const QString wanted = type.trimmed().toLower();
  if (wanted == u"customer_receipt" || wanted == u"customerreceipt" || wanted == u"customer")
    return {QStringLiteral("customer_receipt"), QStringLiteral("customerreceipt"),
            QStringLiteral("customer"),         QStringLiteral("customer-receipt"),
            QStringLiteral("receipt_customer"), QStringLiteral("receiptcustomer"),
            QStringLiteral("receipt")};
  if (wanted == u"kitchen_receipt" || wanted == u"kitchenreceipt" || wanted == u"kitchen")
    return {QStringLiteral("kitchen_receipt"), QStringLiteral("kitchenreceipt"),
            QStringLiteral("kitchen"),         QStringLiteral("kitchen-receipt"),
            QStringLiteral("receipt_kitchen"), QStringLiteral("receiptkitchen"),
            QStringLiteral("kitchen_ticket")};
  // A type outside the two alias rows matches only its own lower-cased name.
  return {type.toLower()};
}

// One key per alias row, so "customer" and "customer_receipt" share their retry window.
QString retryKey(const QString& type) {
  const std::set<QString> names = acceptedNames(type);
  // The set is sorted, so its first element is the same for each spelling in a row:
  // "customer_receipt" and "customerreceipt" both give "customer".
  return names.size() > 1 ? *names.begin() : type.toLower();
}

// Wraps bare content in an object with empty settings, so a template given as plain HTML has the
// fields of a record.
Json templateRecord(Json content) {
  Json record = Json::object();
  record["content"] = std::move(content);
  record["metaData"] = Json{{"settings", Json::object()}};
  return record;
}

// Searches arrays by the name inside each element and objects by their keys, then goes down into
// one wrapper key. A match is returned as a copy; no match is a JSON null, which callers test with
// is_null().
Json extractFrom(const Json& value, const std::set<QString>& names) {
  if (value.is_array()) {
    for (const Json& element : value) {
      if (!element.is_object()) continue;
      // Only the first of these keys that is present is compared. An element with "type": "html"
      // and "name": "customer" is judged by "html" and passed over.
      const Json* name =
          firstPresent(element, {"type", "templateType", "key", "code", "name", "alias"});
      if (!name || !name->is_string()) continue;
      if (names.count(normalised(name->get<std::string>()))) return element;
    }
    return nullptr;
  }
  if (!value.is_object()) return nullptr;
  // Direct keys are tried before wrappers. A matching key whose value is neither an object nor a
  // non-blank string doesn't end the search.
  for (const auto& [key, entry] : value.items()) {
    if (!names.count(normalised(key))) continue;
    if (entry.is_object()) return entry;
    if (entry.is_string() && !QString::fromStdString(entry.get<std::string>()).trimmed().isEmpty())
      return templateRecord(entry);
  }
  // Only the first wrapper present is searched: when "templates" exists but lacks the type, "data"
  // is not tried. For {"data": {"templates": {"kitchen": "<p>x</p>"}}} the calls step through
  // "data" and "templates", then wrap the string as a record.
  if (const Json* nested = firstPresent(value, {"templates", "data", "items", "result"}))
    return extractFrom(*nested, names);
  return nullptr;
}

// A lookup waiting for a download, until it ends or the lookup's deadline passes.
struct Wait {
  // Stays null until the lookup really suspends; settle() takes it out, so the coroutine is
  // resumed at most once.
  std::coroutine_handle<> handle;
  bool settled = false;
  TimerHandle deadline;

  // Called by both the deadline and the end of the download; whichever comes first wins and the
  // other call does nothing. That matters because a timed-out wait stays in its flight's list
  // until the download ends.
  void settle() {
    if (settled) return;
    settled = true;
    deadline.cancel();
    // Resumed from the event loop, after the download has finished its own bookkeeping.
    if (auto h = std::exchange(handle, nullptr))
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
  }
};

// One download and the lookups waiting for it.
struct Flight {
  // Set before the waits are settled; a lookup that sees it must not register, since nobody would
  // settle its wait any more.
  bool done = false;
  std::vector<std::shared_ptr<Wait>> waits;
};

struct FlightAwaiter {
  std::shared_ptr<Flight> flight;
  std::shared_ptr<Wait> wait;
  // Skips suspension when the event has already happened, because no later call would resume the
  // coroutine.
  bool await_ready() const noexcept { return flight->done || wait->settled; }
  void await_suspend(std::coroutine_handle<> h) {
    wait->handle = h;
    flight->waits.push_back(wait);
  }
  void await_resume() const noexcept {}
};

}  // namespace

// State shared by the manager and its running coroutines. The coroutine members are static and
// take the core by value, so their frames keep it alive across suspensions without relying on the
// manager.
struct ReceiptSyncManager::Core {
  std::shared_ptr<ReceiptRepository> repository;
  std::shared_ptr<DataManager> data;
  ReceiptSyncOptions options;
  std::shared_ptr<Flight> flight;         // the download in flight, if any
  std::map<QString, qint64> lastAskedMs;  // by alias row: when a lookup last asked for it

  static QCoro::Task<> refresh(std::shared_ptr<Core> core);
  static QCoro::Task<> fly(std::shared_ptr<Core> core, std::shared_ptr<Flight> flight);
  static std::shared_ptr<Flight> startOrJoin(const std::shared_ptr<Core>& core);
  // Waits for the download, at most `bound` when given.
  static QCoro::Task<> waitFor(std::shared_ptr<Core> core,
                               std::optional<std::chrono::milliseconds> bound);
  // Whether a lookup of `type` may start a download now; notes the time when it may.
  bool mayAsk(const QString& type, bool always);
  // An empty stored string counts as no package, which sends a lookup to the download path instead
  // of the parser.
  std::optional<QString> cached() const {
    const auto package = data->preferences().getCachedReceiptPackage();
    if (!package || package->isEmpty()) return std::nullopt;
    return package;
  }
};

// Downloads, checks and stores the package. Each rejected answer returns early with the cache
// untouched, and standard exceptions are logged here rather than passed on, so fly() goes on to
// wake the waiting lookups.
QCoro::Task<> ReceiptSyncManager::Core::refresh(std::shared_ptr<Core> core) {
  logger().d(kTag + QStringLiteral("Starting async template sync from POS-API..."));
  try {
    auto repository = core->repository;
    const BaseResponse<Json> envelope = co_await repository->syncAllTemplates();
    // An answer without data ends here without a log line, even when it is also marked as a
    // failure.
    if (!envelope.data) co_return;
    if (!envelope.isSuccess) {
      logger().w(kTag + QStringLiteral("Template sync answered a failure; keeping the cached "
                                       "templates"));
      co_return;
    }
    const std::string package = dumpJson(*envelope.data);
    // Measures the serialised text in bytes, not characters; a package exactly at the limit is
    // still accepted.
    if (package.size() > core->options.maxPackageBytes) {
      logger().w(kTag + QStringLiteral("Template package of %1 bytes is over the limit of %2 "
                                       "bytes; keeping the cached templates")
                            .arg(package.size())
                            .arg(core->options.maxPackageBytes));
      co_return;
    }
    // One usable template is enough: a package with only the kitchen template is stored. With
    // neither, storing it would replace templates that still print.
    if (extractTemplate(*envelope.data, QString::fromLatin1(kCustomerReceipt)).is_null() &&
        extractTemplate(*envelope.data, QString::fromLatin1(kKitchenReceipt)).is_null()) {
      logger().w(kTag + QStringLiteral("Template package holds no receipt template; keeping "
                                       "the cached templates"));
      co_return;
    }
    auto data = core->data;
    // Awaited before the download counts as done, so lookups woken afterwards read the cache with
    // the save already completed.
    co_await data->preferences().saveCachedReceiptPackage(QString::fromStdString(package));
    logger().i(kTag +
               QStringLiteral("Successfully cached all receipt templates & metadata locally!"));
  } catch (const std::exception& error) {
    logger().w(kTag + QStringLiteral("Template sync failed or offline. Using cached templates: ") +
               text(error));
  }
}

// Runs the download, then does the bookkeeping in a fixed order: mark it done, clear the shared
// slot so the next request starts afresh, and only then wake the waiting lookups.
QCoro::Task<> ReceiptSyncManager::Core::fly(std::shared_ptr<Core> core,
                                            std::shared_ptr<Flight> flight) {
  co_await refresh(core);
  flight->done = true;
  if (core->flight == flight) core->flight.reset();
  // Taken out of the flight first, so the loop works on a list that nothing else can change.
  const std::vector<std::shared_ptr<Wait>> waits = std::move(flight->waits);
  flight->waits.clear();
  for (const auto& wait : waits) wait->settle();
}

std::shared_ptr<Flight> ReceiptSyncManager::Core::startOrJoin(const std::shared_ptr<Core>& core) {
  if (core->flight) return core->flight;
  auto flight = std::make_shared<Flight>();
  // Must be set before fly() starts. A QCoro task runs at once up to its first real suspension, so
  // a download that ends immediately clears this slot itself; setting it afterwards would leave a
  // finished flight there and block later downloads.
  core->flight = flight;
  unawaited(fly(core, flight));
  return flight;
}

// Returns when the download ends or the bound passes, without saying which, so callers read the
// cache again. Running out of time doesn't cancel the download; its result can still serve later
// lookups.
QCoro::Task<> ReceiptSyncManager::Core::waitFor(std::shared_ptr<Core> core,
                                                std::optional<std::chrono::milliseconds> bound) {
  auto flight = startOrJoin(core);
  // The download may have finished inside startOrJoin(), in which case no timer is needed.
  if (flight->done) co_return;
  auto wait = std::make_shared<Wait>();
  if (bound) {
    auto timers = core->options.timers ? core->options.timers : qtTimerScheduler();
    wait->deadline = timers->callAfter(*bound, [wait] { wait->settle(); });
  }
  // Named: g++ 12 destroys an awaiter built inside the co_await expression twice.
  FlightAwaiter awaiter{flight, wait};
  co_await awaiter;
}

// Limits how often a missing type triggers a download. `always` skips the limit but still records
// the time.
bool ReceiptSyncManager::Core::mayAsk(const QString& type, bool always) {
  const qint64 now = Clock::instance().nowMicroseconds() / 1000;
  const QString key = retryKey(type);
  const auto last = lastAskedMs.find(key);
  // With a window of 60000 ms and a last ask at 100000, a lookup at 130000 is refused (30000 <
  // 60000) and one at 160000 is allowed. A refusal leaves the recorded time alone, so frequent
  // lookups don't prolong the window.
  if (!always && last != lastAskedMs.end() && now - last->second < options.missingTypeRetry.count())
    return false;
  lastAskedMs[key] = now;
  return true;
}

ReceiptSyncManager::ReceiptSyncManager(std::shared_ptr<ReceiptRepository> repository,
                                       std::shared_ptr<DataManager> data,
                                       ReceiptSyncOptions options)
    : core_(std::make_shared<Core>()) {
  core_->repository = std::move(repository);
  core_->data = std::move(data);
  core_->options = std::move(options);
}

ReceiptSyncManager::~ReceiptSyncManager() = default;

// Joins a download already in flight instead of starting a second one, and waits without a time
// limit. Failures that refresh() handles are only logged, so normal completion doesn't prove that
// the cache changed.
QCoro::Task<> ReceiptSyncManager::syncAllTemplatesAsync() {
  auto core = core_;
  co_await Core::waitFor(core, std::nullopt);
}

// Goes through cache, download and fallback in that order. When the cached package holds the type,
// it answers without waiting for the network.
QCoro::Task<Json> ReceiptSyncManager::getCachedTemplate(QString type) {
  auto core = core_;
  const auto bound = core->options.lookupWait;
  try {
    std::optional<QString> package = core->cached();
    if (!package) {
      logger().i(kTag + QStringLiteral("No cached templates found. Fetching from POS-API now..."));
      // The result is ignored because an empty cache always warrants a download. Recording the
      // time still matters: if the new package lacks this type, the check further down finds a
      // recent ask and, within the window, goes to the fallback instead of downloading again.
      core->mayAsk(type, true);
      co_await Core::waitFor(core, bound);
      package = core->cached();
    }
    if (package) {
      Json found = extractTemplate(parseJson(package->toStdString()), type);
      if (!found.is_null()) co_return found;
      // The package exists but lacks the type, so a fresh one is fetched at most once per retry
      // window; otherwise each print of an unknown type would wait for the network.
      if (core->mayAsk(type, false)) {
        logger().i(kTag + QStringLiteral("Template ") + type +
                   QStringLiteral(" not in cache. Retrying sync from POS-API..."));
        co_await Core::waitFor(core, bound);
        package = core->cached();
        if (package) {
          found = extractTemplate(parseJson(package->toStdString()), type);
          if (!found.is_null()) co_return found;
        }
      }
    }
  } catch (const std::exception& error) {
    logger().w(kTag + QStringLiteral("Error reading cached template ") + type +
               QStringLiteral(": ") + text(error));
  }
  // Reached with no package, with a type still missing, or after a caught exception, so these
  // cases still give the caller a template record.
  co_return fallbackTemplate(type);
}

// Reads only the cache and never starts a download; a missing package or a caught exception gives
// an empty object.
QCoro::Task<Json> ReceiptSyncManager::getCachedShopInfo() {
  auto core = core_;
  try {
    const std::optional<QString> package = core->cached();
    if (package) co_return shopInfoOf(parseJson(package->toStdString()));
  } catch (const std::exception& error) {
    logger().w(kTag + QStringLiteral("Error reading cached shop info: ") + text(error));
  }
  co_return Json::object();
}

Json ReceiptSyncManager::extractTemplate(const Json& package, const QString& type) {
  return extractFrom(package, acceptedNames(type));
}

// Gives the built-in HTML the same record shape as a plain string template from a package, so
// callers handle both alike.
Json ReceiptSyncManager::fallbackTemplate(const QString& type) {
  return templateRecord(
      Json((type == QLatin1String(kKitchenReceipt) ? kitchenFallbackHtml() : customerFallbackHtml())
               .toStdString()));
}

// Flattens the package into one object, with later merges overriding earlier ones. For {"phone":
// "1", "shop": {"phone": "2"}, "settings": {"phone": "3"}} the result has "phone" "3", and the
// "shop" and "settings" entries remain beside it.
Json ReceiptSyncManager::shopInfoOf(const Json& package) {
  if (!package.is_object()) return Json::object();
  Json info = package;
  auto merge = [&info](const Json* from) {
    // Groups that are absent or not objects add nothing.
    if (!from || !from->is_object()) return;
    // The merge is shallow: a nested object replaces the earlier value whole, and a null
    // overwrites too. `from` points into `package`, not `info`, so these writes cannot invalidate
    // it.
    for (const auto& [key, value] : from->items()) info[key] = value;
  };
  // Takes just the first group present, so with both "shop" and "branch" only "shop" is merged
  // here.
  merge(
      firstPresent(package, {"shop", "shopInfo", "metadata", "branch", "shopSetting", "settings"}));
  // Merged again on their own, "settings" and then "metadata" override the group above, and
  // "metadata" wins where both define a key.
  merge(firstPresent(package, {"settings"}));
  merge(firstPresent(package, {"metadata"}));
  return info;
}

namespace {
// Leaves the span open; each place that inserts it must add the closing tag.
const char* const kSmall = R"(<span style="font-size: 0.85em; font-weight: normal;">)";
}  // namespace

// Built once on the first call and returned by reference, which stays valid until the program
// shuts down. Braces mark bound fields, and the HTML comments hold the conditions and loops, so
// each opening marker needs its matching end. An item's struck-out subtotal is conditional on the
// total being lower: 12 against 10 asks for both, 10 against 10 for the total alone.
const QString& ReceiptSyncManager::customerFallbackHtml() {
  static const QString html = QString::fromUtf8(
      std::string(
          R"(<div style="font-family: monospace; width: 100%;">)"
          R"(<!--#if Title--><h2 style="text-align: center; margin: 5px 0;">{Title}</h2><!--/if-->)"
          R"(<h3 style="text-align: center; margin: 2px 0;">{Branch_Name}</h3>)"
          R"(<!--#if Address--><p style="text-align: center;">{Address}</p><!--/if-->)"
          R"(<!--#if Phone--><p style="text-align: center;">Tel: {Phone}</p><!--/if-->)"
          R"(<hr/>)"
          R"(<p><b>Order #:</b> {Order_No}</p>)"
          R"(<p><b>Date:</b> {Date_Time}</p>)"
          R"(<!--#if Table_Name--><p><b>Table:</b> {Table_Name}</p><!--/if-->)"
          R"(<!--#if Employee_Name--><p><b>Staff:</b> {Employee_Name}</p><!--/if-->)"
          R"(<hr/>)"
          R"(<!--#if showItemList--><table style="width: 100%; border-collapse: collapse;">)"
          R"(<tr><th style="text-align: left;">Item</th><th style="text-align: center;">Qty</th>)"
          R"(<th style="text-align: right;">Amount</th></tr>)"
          R"(<!--#each Items--><tr><td>{Item_Name})"
          R"(<!--#if Product_Size_Name--><br/>)" +
          std::string(kSmall) +
          R"(({Product_Size_Name})</span><!--/if-->)"
          R"(<!--#each Modifiers--><br/>)" +
          kSmall +
          R"({Option_Name}<!--#if Option_Hidden-->: <!--/if-->{Option_Value}</span><!--/each-->)"
          R"(<!--#each Addons--><br/>)" +
          kSmall +
          R"(+ {AddOn_Qty} {AddOn_Name}</span><!--/each-->)"
          R"(<!--#if Note--><br/>)" +
          kSmall +
          R"(*{Note}</span><!--/if--></td>)"
          R"(<td style="text-align: center;">{Qty}</td>)"
          R"(<td style="text-align: right;"><!--#if (and Item_SubTotal (lt Item_Total Item_SubTotal))-->)"
          R"(<s>{Item_SubTotal}</s><br/><!--/if-->{Item_Total}</td></tr><!--/each-->)"
          R"(</table><!--/if-->)"
          R"(<hr/>)"
          R"(<!--#if showSubtotal--><p style="display: flex; justify-content: space-between;">)"
          R"(<span>Subtotal:</span><span>{Subtotal}</span></p><!--/if-->)"
          R"(<!--#if showDiscount--><p style="display: flex; justify-content: space-between;">)"
          R"(<span>Discount:</span><span>{Discount}</span></p><!--/if-->)"
          R"(<!--#if showTax--><p style="display: flex; justify-content: space-between;">)"
          R"(<span>Tax:</span><span>{Tax}</span></p><!--/if-->)"
          R"(<!--#if showTip--><p style="display: flex; justify-content: space-between;">)"
          R"(<span>Tip:</span><span>{Tip}</span></p><!--/if-->)"
          R"(<!--#if showTotal--><h3 style="display: flex; justify-content: space-between;">)"
          R"(<span>TOTAL:</span><span>{Total_With_Tip}</span></h3><!--/if-->)"
          R"(<hr/>)"
          R"(<!--#if footerText--><p style="text-align: center;">{footerText}</p><!--/if-->)"
          R"(</div>)")
          .c_str());
  return html;
}

// Lists the ticket's own items in bold, larger cells and the items of other stations in a lighter
// table below, which appears only when `OtherItems` is filled. Add-on prices depend on the root's
// `showPrice` and appear only in the first table.
const QString& ReceiptSyncManager::kitchenFallbackHtml() {
  const std::string cell =
      R"(<td style="vertical-align: top; font-weight: bold; font-size: 1.1em;">)";
  const std::string other =
      R"(<td style="vertical-align: top; font-weight: normal; font-size: 0.9em;">)";
  const std::string small = kSmall;
  // Shared by both tables, so a change to how sizes or modifiers look affects the two alike.
  const std::string details =
      R"(<!--#if Product_Size_Name--><br/>)" + small +
      R"(({Product_Size_Name})</span><!--/if-->)"
      R"(<!--#each Modifiers--><br/>)" +
      small +
      R"({Option_Name}<!--#if Option_Hidden-->: <!--/if-->{Option_Value}</span><!--/each-->)";
  // The escaped bytes stand in an ordinary literal because raw literals don't process escapes;
  // fromUtf8 then decodes them with the rest.
  static const QString html = QString::fromUtf8(
      (std::string(
           R"(<div style="font-family: monospace; width: 100%;">)"
           R"(<h2 style="text-align: center;">{Title}</h2>)"
           R"(<hr/>)"
           R"(<p><b>Order #:</b> {Order_No}</p>)"
           R"(<p><b>Time:</b> {Date_Time}</p>)"
           R"(<!--#if Table_Name--><p><b>Table:</b> {Table_Name}</p><!--/if-->)"
           R"(<!--#if isMoveTable--><p><b>Move:</b> {Old_Table_Name} )"
           "\xE2\x9E\x94"
           R"( {New_Table_Name}</p><!--/if-->)"
           R"(<!--#if Employee_Name--><p><b>Staff:</b> {Employee_Name}</p><!--/if-->)"
           R"(<hr/>)"
           R"(<table style="width: 100%;">)"
           R"(<tr><th style="text-align: center; width: 20%;">Qty</th><th style="text-align: left;">Item</th></tr>)"
           R"(<!--#each Items--><tr>)") +
       cell + "{Qty}</td>" + cell + "{Item_Name}" + details + R"(<!--#each Addons--><br/>)" +
       small +
       R"(- {AddOn_Name} <!--#if AddOn_Qty-->x{AddOn_Qty}<!--/if--> <!--#if @root.showPrice-->({AddOn_Price})<!--/if--></span><!--/each-->)"
       R"(<!--#if Note--><br/><span style="font-size: 0.85em; font-weight: normal; color: #d32f2f;">- {Note}</span><!--/if-->)"
       R"(</td></tr><!--/each--></table>)"
       R"(<!--#if OtherItems--><hr/><p><b>Other Station Items:</b></p><table style="width: 100%;">)"
       R"(<!--#each OtherItems--><tr>)" +
       other + "{Qty}</td>" + other + "{Item_Name}" + details + R"(<!--#each Addons--><br/>)" +
       small +
       R"(- {AddOn_Name} <!--#if AddOn_Qty-->x{AddOn_Qty}<!--/if--></span><!--/each-->)"
       R"(<!--#if Note--><br/>)" +
       small +
       R"(- {Note}</span><!--/if-->)"
       R"(</td></tr><!--/each--></table><!--/if-->)"
       R"(<hr/>)"
       R"(</div>)")
          .c_str());
  return html;
}

}  // namespace zelmora
