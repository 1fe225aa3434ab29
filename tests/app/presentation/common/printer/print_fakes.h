/*
 * Keeps what printing code reports or asks for in public vectors, in call order, so that a test
 * can run the code and then compare. Flags and preset answers choose between success and failure
 * and are set by the test beforehand. Operations the tested code should not need throw, so an
 * unexpected call shows up as an error. The vectors have no locking, so calls and checks belong on
 * one thread.
 */
#pragma once

// Recording stand-ins for what the print dispatcher reports to.

#include <QtCore/QString>

#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/common/printer/follow_up_station_printer.h"
#include "app/presentation/common/printer/print_job_sinks.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "tests/support/coro_gate.h"

namespace zelmora_test {

class RecordingProgress final : public zelmora::PrintProgressSink {
 public:
  void report(const zelmora::PrintDeviceProgress& report) override { reports.push_back(report); }
  void dismiss(const QString& id) override { dismissed.push_back(id); }

  // The last report of `id`, or none.
  std::optional<zelmora::PrintDeviceProgress> last(const QString& id) const {
    // Searches from the newest report backwards, so of several reports with the same id the latest
    // wins. The result is a copy and stays valid when more reports arrive.
    for (auto it = reports.rbegin(); it != reports.rend(); ++it)
      if (it->id == id) return *it;
    return std::nullopt;
  }

  std::vector<zelmora::PrintDeviceProgress> reports;
  std::vector<QString> dismissed;
};

// One recorded failure, with the station reduced to its id. Item ids that were not given (nullopt)
// stay distinct from an empty list.
struct FailureRecord {
  QString stationId;
  QString error;
  std::optional<std::vector<QString>> itemIds;
  QString orderId;
  zelmora::PrintJobType type;
  std::optional<zelmora::PrintReprintContent> reprint;
};

class RecordingFailures final : public zelmora::PrintFailureStore {
 public:
  void recordPrintFailure(const zelmora::POSPrinterDevice& station, const QString& error,
                          const std::optional<std::vector<QString>>& itemIds,
                          const QString& orderId, zelmora::PrintJobType type,
                          const std::optional<zelmora::PrintReprintContent>& reprint) override {
    // Filled by position, so this order must follow the fields of FailureRecord. Station id and
    // error are both QString, and swapping them would still compile.
    recorded.push_back({station.id, error, itemIds, orderId, type, reprint});
  }
  void clearPrintFailure(const QString& orderId, const std::optional<QString>& deviceId) override {
    cleared.push_back(orderId + QStringLiteral("/") + deviceId.value_or(QStringLiteral("*")));
  }
  std::vector<FailureRecord> recorded;
  std::vector<QString> cleared;
};

class RecordingAnalytics final : public zelmora::AnalyticsService {
 public:
  void logEvent(const zelmora::AnalyticsEvent& event) override { events.push_back(event); }
  std::shared_ptr<zelmora::AnalyticsRouteObserver> observer(const QString&) override {
    // No observer is offered, so route changes leave no trace in events.
    return nullptr;
  }
  std::vector<zelmora::AnalyticsEvent> events;
};

// Keeps the print-log records; fails every call when `failLog` is set.
class RecordingReceipts final : public zelmora::ReceiptRepository {
 public:
  using Receipt = zelmora::BaseResponse<zelmora::CustomerReceiptImageRes>;
  // Without a co_return or co_await this is a plain function, so the exception leaves the call
  // itself and not the awaited task. The other one-line overrides behave the same way.
  QCoro::Task<zelmora::BaseResponse<zelmora::Json>> syncAllTemplates() override { throw unused(); }
  QCoro::Task<std::vector<QString>> getReceiptPrinterTypesInPrinters() override { throw unused(); }
  QCoro::Task<Receipt> getTransactionReceipt(QString) override { throw unused(); }
  QCoro::Task<Receipt> getTransactionDeclineReceipt(QString) override { throw unused(); }
  QCoro::Task<Receipt> getShiftStaffBankReceipt(std::optional<QString>) override { throw unused(); }
  QCoro::Task<Receipt> getShiftManagerWithdrawalReceipt() override { throw unused(); }
  QCoro::Task<Receipt> getShiftIngredientReceipt(std::optional<QString>) override {
    throw unused();
  }
  QCoro::Task<Receipt> getShiftProductReceipt(std::optional<QString>) override { throw unused(); }
  QCoro::Task<Receipt> getShiftTotalReceipt(std::optional<QString>) override { throw unused(); }
  QCoro::Task<Receipt> getKitchenReceipt(zelmora::KitchenReceiptRequest) override {
    throw unused();
  }
  // Answers `customer`; records the order, device and cashier names asked with.
  QCoro::Task<Receipt> getCustomerReceipt(QString orderId, QString device,
                                          QString cashier) override {
    // Noted before the check below, so a request is visible even when no answer was prepared.
    customerAsked.push_back({orderId, device, cashier});
    // This function is a coroutine, so here the exception is kept in the task and comes out when
    // the caller awaits it.
    if (!customer) throw unused();
    Receipt answer = *customer;  // a copy: co_return of the member itself moves from it
    co_return answer;
  }
  QCoro::Task<zelmora::BaseResponse<bool>> logPrint(zelmora::PrintLogRequest record) override {
    // The record is kept first, then the gate is awaited, then the failure is thrown. A test can
    // thus see a record whose logging is still pending or has failed, and failLog may still be
    // changed while the call waits.
    logged.push_back(record);
    if (holdLog) co_await holdLog->wait();
    if (failLog) throw std::runtime_error("log server down");
    co_return zelmora::BaseResponse<bool>{};
  }

  std::vector<zelmora::PrintLogRequest> logged;
  bool failLog = false;
  // Not owned: the gate has to outlive every call that waits on it.
  zelmora_test::CoroGate* holdLog = nullptr;  // while set, a record waits for the gate
  std::optional<Receipt> customer;
  std::vector<std::array<QString, 3>> customerAsked;

 private:
  // A logic_error, unlike the runtime_error of a failed log call, so a handler that catches only
  // runtime_error does not swallow it.
  static std::logic_error unused() { return std::logic_error("not used by the dispatcher"); }
};

// The order as printed; answers `order`, or a failure envelope when `fail` is set.
class PrintOrderSource final : public zelmora::AppInteractor {
 public:
  QCoro::Task<zelmora::BaseResponse<zelmora::GeneralSetting>> getGeneralSetting() override {
    throw unused();
  }
  QCoro::Task<zelmora::BaseResponse<zelmora::PaymentSetting>> getPaymentSetting() override {
    throw unused();
  }
  QCoro::Task<zelmora::BaseListResponse<zelmora::RefundSetting>> getRefundSetting() override {
    throw unused();
  }
  QCoro::Task<bool> isZuzu() override { throw unused(); }
  QCoro::Task<zelmora::BaseListResponse<zelmora::PrinterProfile>> getPrinterProfiles() override {
    throw unused();
  }
  QCoro::Task<zelmora::BaseResponse<zelmora::UserPayout>> getUserPayouts() override {
    throw unused();
  }
  QCoro::Task<zelmora::BaseResponse<zelmora::OrderPrint>> getOrderPrint(QString orderId) override {
    // Counted before the outcome is chosen, so failed requests are listed as well.
    asked.push_back(orderId);
    zelmora::BaseResponse<zelmora::OrderPrint> response;
    if (fail) {
      // Failure comes back as a response with an error code and without data, not as an exception;
      // the caller has to look at the response.
      response.errors = zelmora::Json::array({"order_not_found"});
      co_return response;
    }
    response.isSuccess = true;
    response.data = order;
    // The prepared order is copied and given the requested id, so one order can answer for any id
    // and the member itself stays unchanged.
    response.data->id = orderId;
    co_return response;
  }

  zelmora::OrderPrint order;
  bool fail = false;
  std::vector<QString> asked;

 private:
  // Same idea as in the receipts above: a setting the print handlers are not expected to read ends
  // the call with an exception.
  static std::logic_error unused() { return std::logic_error("not used by the print handlers"); }
};

// A station on a loopback printer; a receipt station prints kitchen tickets.
inline zelmora::POSPrinterDevice loopbackStation(
    const char* id, int port,
    zelmora::DevicePrinterMode mode = zelmora::DevicePrinterMode::receipt) {
  zelmora::POSPrinterDevice d;
  d.id = QString::fromUtf8(id);
  d.name = d.id;
  d.ip = QStringLiteral("127.0.0.1");
  d.port = port;
  d.mode = mode;
  // Any other mode keeps the default bill types, so a label station, for one, is not marked for
  // kitchen tickets.
  if (mode == zelmora::DevicePrinterMode::receipt)
    d.billTypes = {zelmora::BillType::food_service_counter_receipt};
  return d;
}

// One follow-up station operation as it was asked for.
struct FollowUpCall {
  QString kind;  // "label", "void", "move" or "served"
  QString stationId;
  std::vector<QString> lineIds;
  // Runs parallel to lineIds: entry i of both lists describes the same line.
  std::vector<std::int64_t> quantities;
  QString deviceName;
  // From here on a field is filled only by the operations that have such a value. A "served" call,
  // for example, leaves force false and both table names unset.
  bool isCancel = false;
  bool force = false;
  bool prepared = false;
  QString oldTable;
  QString newTable;
};

// Records each follow-up operation; answers failed for the stations in `failing`.
class RecordingFollowUps final : public zelmora::FollowUpStationPrinter {
 public:
  QCoro::Task<zelmora::PrintExecutionResult> printLabel(
      zelmora::POSPrinterDevice station, zelmora::OrderPrint order, zelmora::PrintActionTypeEnum,
      std::optional<zelmora::PreparedKitchenPrint> prepared, bool force,
      zelmora::PrintCancellation) override {
    // The action type and the cancellation handle are not kept, so a test cannot check them here.
    FollowUpCall call = of(QStringLiteral("label"), station, order.orderItems);
    call.force = force;
    // Notes just whether prepared content was passed, not what it holds.
    call.prepared = prepared.has_value();
    co_return record(std::move(call));
  }
  QCoro::Task<zelmora::PrintExecutionResult> printVoidKitchenReceipt(
      zelmora::POSPrinterDevice station, zelmora::OrderPrint order, QString deviceName,
      bool isCancel, std::optional<zelmora::PreparedKitchenPrint> prepared,
      zelmora::PrintCancellation) override {
    FollowUpCall call = of(QStringLiteral("void"), station, order.orderItems);
    call.deviceName = deviceName;
    call.isCancel = isCancel;
    call.prepared = prepared.has_value();
    co_return record(std::move(call));
  }
  QCoro::Task<zelmora::PrintExecutionResult> printMoveTableReceipt(
      zelmora::POSPrinterDevice station, QString deviceName, QString newTableName,
      QString oldTableName, zelmora::OrderPrint order, zelmora::PrintCancellation) override {
    FollowUpCall call = of(QStringLiteral("move"), station, order.orderItems);
    call.deviceName = deviceName;
    // The interface passes the new table before the old one, while the record lists the old one
    // first. Both are plain strings, so a mix-up would compile.
    call.oldTable = oldTableName;
    call.newTable = newTableName;
    co_return record(std::move(call));
  }
  QCoro::Task<zelmora::PrintExecutionResult> printServedItem(zelmora::POSPrinterDevice station,
                                                             zelmora::ServedOrderPrint order,
                                                             QString deviceName,
                                                             zelmora::PrintCancellation) override {
    FollowUpCall call = of(QStringLiteral("served"), station, order.orderItems);
    call.deviceName = deviceName;
    co_return record(std::move(call));
  }

  // Returns copies in call order, so the result is unaffected by later operations. An unknown kind
  // gives an empty list.
  std::vector<FollowUpCall> calls(const char* kind) const {
    std::vector<FollowUpCall> chosen;
    for (const auto& c : all)
      if (c.kind == QString::fromUtf8(kind)) chosen.push_back(c);
    return chosen;
  }

  // Holds station ids. A listed station fails for every kind of operation, and the call is
  // recorded all the same.
  std::set<QString> failing;
  std::vector<FollowUpCall> all;

 private:
  static FollowUpCall of(const QString& kind, const zelmora::POSPrinterDevice& station,
                         const std::vector<zelmora::OrderItemPrint>& lines) {
    FollowUpCall call;
    call.kind = kind;
    call.stationId = station.id;
    for (const auto& line : lines) {
      // A line without an id is entered as an empty string and not skipped, which keeps ids and
      // quantities aligned.
      call.lineIds.push_back(line.id.value_or(QString()));
      call.quantities.push_back(line.qty);
    }
    return call;
  }
  zelmora::PrintExecutionResult record(FollowUpCall call) {
    // Looked up before the next line moves the call away; afterwards its stationId could no longer
    // be relied on.
    const bool fails = failing.count(call.stationId) > 0;
    all.push_back(std::move(call));
    return fails ? zelmora::PrintExecutionResult::failedResult()
                 : zelmora::PrintExecutionResult::printed();
  }
};

}  // namespace zelmora_test
