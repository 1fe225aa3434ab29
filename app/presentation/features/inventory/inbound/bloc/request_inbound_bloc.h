#pragma once

// The request list: pages of ten requests, newest first, under a search text, a type, a status
// and a vendor or warehouse; the removal of a request and the address of its report.
//
// Page loads wait 500 ms for the next one. Loads asked for during the wait join the load that
// follows, so every callback is answered: the joined load reads page 1 when any of them asked
// for it (a refresh never turns into a load-more), else the page asked last or the next one;
// it shows loading when any asked; each joined callback gets its outcome. A load replaced while
// it runs hands its callbacks to the one that replaced it, and its rows are never applied. A
// page that could not be read fails the load as a thrown one does: the rows stay, the status is
// `failure`.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/request_transaction_model.h"

namespace zelmora {

class RequestInboundRepository;

enum class RequestInboundStatus { initial, loading, success, failure };

struct RequestInboundStateChanges {
  std::optional<SharedList<RequestTransactionModel>> requestTransactions;
  std::optional<int> page;
  std::optional<bool> hasReachMax;
  std::optional<QString> filter;
  std::optional<QString> selectedVendorOrWarehouseId;
  std::optional<inventory::TransactionTypeEnum> selectedTransactionType;
  std::optional<inventory::RequestTransactionStatusEnum> selectedTransactionStatus;
};

// A given outer optional replaces its field, an inner none clearing it.
struct RequestInboundStateNullableChanges {
  std::optional<std::optional<QString>> filter;
  std::optional<std::optional<QString>> selectedVendorOrWarehouseId;
  std::optional<std::optional<inventory::TransactionTypeEnum>> selectedTransactionType;
  std::optional<std::optional<inventory::RequestTransactionStatusEnum>> selectedTransactionStatus;
};

struct RequestInboundState {
  static constexpr int kPageSize = 10;

  RequestInboundStatus status = RequestInboundStatus::initial;
  SharedList<RequestTransactionModel> requestTransactions =
      makeSharedList<RequestTransactionModel>();
  int page = 1;  // the last page loaded
  int pageSize = kPageSize;
  bool hasReachMax = false;
  std::optional<QString> filter;
  std::optional<QString> selectedVendorOrWarehouseId;
  std::optional<inventory::TransactionTypeEnum> selectedTransactionType;
  std::optional<inventory::RequestTransactionStatusEnum> selectedTransactionStatus;

  bool operator==(const RequestInboundState& other) const;

  // Cannot clear a filter.
  RequestInboundState copyWith(RequestInboundStatus nextStatus,
                               RequestInboundStateChanges changes = {}) const;
  // Only the four filters; status, rows, page and the end mark stay.
  RequestInboundState copyWithNullable(const RequestInboundStateNullableChanges& changes) const;
};

struct GetRequestTransactionEvent {
  bool isLoading = false;
  std::optional<int> page;  // none: the page after the last one loaded
  Completion callback;
};
struct SetRequestTransactionFilterEvent {
  QString filter;
};
struct SetRequestTransactionTypeEvent {
  std::optional<inventory::TransactionTypeEnum> type;
};
struct SetRequestTransactionStatusEvent {
  std::optional<inventory::RequestTransactionStatusEnum> status;
};
struct SetRequestVendorOrWarehouseIdEvent {
  std::optional<QString> id;
};
struct DeleteRequestInboundEvent {
  QString id;
  Completion callback;
};
// Either the report's address or the error that came instead.
struct ReportPathOutcome {
  std::optional<QString> url;
  std::optional<QString> error;
};
struct GetReportPathEvent {
  QString id;
  std::function<void(const ReportPathOutcome&)> callback;
};

class RequestInboundBloc final : public Bloc<RequestInboundState> {
 public:
  static constexpr std::chrono::milliseconds kLoadDelay{500};
  static constexpr char kReportType[] = "request_transaction_items";

  explicit RequestInboundBloc(std::shared_ptr<RequestInboundRepository> repository,
                              std::shared_ptr<TimerScheduler> timers = nullptr);
  ~RequestInboundBloc() override;
  void close() override;

 private:
  struct Load;
  struct Joined;
  QCoro::Task<> onGetRequestTransaction(const GetRequestTransactionEvent& event,
                                        Emitter<RequestInboundState> out);
  QCoro::Task<> onLoad(const Load& load, Emitter<RequestInboundState> out);
  QCoro::Task<> onSetFilter(const SetRequestTransactionFilterEvent& event,
                            Emitter<RequestInboundState> out);
  QCoro::Task<> onSetType(const SetRequestTransactionTypeEvent& event,
                          Emitter<RequestInboundState> out);
  QCoro::Task<> onSetStatus(const SetRequestTransactionStatusEvent& event,
                            Emitter<RequestInboundState> out);
  QCoro::Task<> onSetVendorOrWarehouse(const SetRequestVendorOrWarehouseIdEvent& event,
                                       Emitter<RequestInboundState> out);
  QCoro::Task<> onDelete(const DeleteRequestInboundEvent& event, Emitter<RequestInboundState> out);
  QCoro::Task<> onGetReportPath(const GetReportPathEvent& event, Emitter<RequestInboundState> out);
  void setFilters(const RequestInboundStateNullableChanges& changes,
                  Emitter<RequestInboundState>& out);
  // The wait is over: the joined events become one load.
  void startJoined();
  // Answers the callbacks of load `id` if it is still the latest.
  void answer(std::uint64_t id, const std::optional<QString>& outcome);

  std::shared_ptr<RequestInboundRepository> repository_;
  std::shared_ptr<TimerScheduler> timers_;
  std::unique_ptr<Joined> waiting_;
  TimerHandle waitTimer_;
  std::uint64_t nextLoad_ = 0;
  std::uint64_t runningLoad_ = 0;
  std::vector<Completion> runningCallbacks_;
};

}  // namespace zelmora
