#pragma once

// The full, paged list of one customer's orders or favourite products, twenty to a page. A
// generation counter drops the answers of a load that a newer one (or closing) replaced, and
// the in-flight marker keeps a next page from being asked beside a load.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/data/models/crm_enums.h"
#include "app/data/models/crm_records.h"

namespace zelmora {

class CrmInteractor;

struct CrmDetailListState {
  CrmDetailListStatus status = CrmDetailListStatus::initial;
  std::optional<QString> customerId;
  std::optional<CrmDetailListKind> kind;
  std::vector<CrmFavoriteProduct> favorites;
  std::vector<CrmOrderSummary> orders;
  int pageIndex = 0;  // the last page loaded
  bool hasMore = true;
  bool loadingMore = false;
  bool appendFailed = false;

  bool operator==(const CrmDetailListState&) const = default;

  // `loadingMore` is always set (false unless given); an absent other field keeps its value.
  struct Change {
    std::optional<CrmDetailListStatus> status;
    std::optional<QString> customerId;
    std::optional<CrmDetailListKind> kind;
    std::optional<std::vector<CrmFavoriteProduct>> favorites;
    std::optional<std::vector<CrmOrderSummary>> orders;
    std::optional<int> pageIndex;
    std::optional<bool> hasMore;
    bool loadingMore = false;
    std::optional<bool> appendFailed;
  };
  CrmDetailListState copyWith(Change change) const;

  // The list of the kind shown is empty (true without a kind).
  bool isEmpty() const;
};

class CrmDetailListCubit final : public Cubit<CrmDetailListState> {
 public:
  static constexpr int kPageSize = 20;

  explicit CrmDetailListCubit(std::shared_ptr<CrmInteractor> interactor);

  QCoro::Task<> load(QString customerId, CrmDetailListKind kind, bool showLoading = true);
  QCoro::Task<> loadMore();
  QCoro::Task<> refresh();
  void close() override;

 private:
  struct Page {
    std::vector<CrmFavoriteProduct> favorites;
    std::vector<CrmOrderSummary> orders;
    std::size_t size() const { return favorites.size() + orders.size(); }
  };
  QCoro::Task<Page> fetchPage(QString customerId, CrmDetailListKind kind, int page);
  CrmDetailListState loadedState(CrmDetailListKind kind, Page page, int pageIndex,
                                 bool replace) const;
  bool canEmit(std::uint64_t token) const { return !isClosed() && generation_ == token; }

  std::shared_ptr<CrmInteractor> interactor_;
  std::uint64_t generation_ = 0;
  std::optional<std::uint64_t> inFlight_;
};

}  // namespace zelmora
