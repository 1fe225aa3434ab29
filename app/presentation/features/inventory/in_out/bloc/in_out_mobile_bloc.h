#pragma once

// Executed stock movements for the phone page: an endless list of pages of 10, refreshed by a
// pull down and extended by a pull up. The newest filter is what the list shows: a first load
// asked for while another runs replaces it, and a page answered after a refresh or a filter
// change is dropped (its callback ends the pull-up as completed).

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/bloc.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/utils/clock.h"
#include "app/presentation/features/inventory/in_out/bloc/in_out_bloc.h"

namespace zelmora {

class InvInOutRepository;

enum class InvInOutMobileStatus { initial, loading, success, failure };

struct InvInOutMobileState {
  static constexpr int kTake = 10;

  InvInOutMobileStatus status = InvInOutMobileStatus::initial;
  SharedList<InOutTransactionItemModel> transactions = makeSharedList<InOutTransactionItemModel>();
  int page = 1;
  int take = kTake;
  int total = 0;
  bool hasReachMax = false;
  bool isLoadingMore = false;
  bool isRefreshing = false;
  InvInOutFilter filter;

  bool operator==(const InvInOutMobileState& other) const;
};

// None on success, else the error's text.
using InOutCompletion = std::function<void(std::optional<QString> error)>;

struct LoadInitialTransactionsEvent {};
struct LoadMoreTransactionsEvent {
  InOutCompletion callback;  // always called
};
struct RefreshTransactionsEvent {
  InOutCompletion callback;  // always called
};
// Stored at once, then the first page under it.
struct SetMobileFilterEvent {
  InvInOutFilter filter;
};

class InvInOutMobileBloc final : public Bloc<InvInOutMobileState> {
 public:
  // The default filter is fixed from the clock's now at creation.
  explicit InvInOutMobileBloc(std::shared_ptr<InvInOutRepository> repository,
                              const Clock& clock = Clock::instance());

 private:
  QCoro::Task<> onLoadInitial(const LoadInitialTransactionsEvent& event,
                              Emitter<InvInOutMobileState> out);
  QCoro::Task<> onLoadMore(const LoadMoreTransactionsEvent& event,
                           Emitter<InvInOutMobileState> out);
  QCoro::Task<> onRefresh(const RefreshTransactionsEvent& event, Emitter<InvInOutMobileState> out);
  QCoro::Task<> onSetFilter(const SetMobileFilterEvent& event, Emitter<InvInOutMobileState> out);
  // The first page (replacing the rows) or the next one (after them); an answer of an older
  // generation applies nothing. The error's text, none otherwise.
  QCoro::Task<std::optional<QString>> askPage(bool append, std::uint64_t generation,
                                              Emitter<InvInOutMobileState> out, QString where);

  std::shared_ptr<InvInOutRepository> repository_;
  // Moves on at every first load, refresh and filter change: an answer of an older generation
  // belongs to a list no longer shown.
  std::uint64_t generation_ = 0;
};

}  // namespace zelmora
