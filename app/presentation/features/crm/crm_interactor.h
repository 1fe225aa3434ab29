/*
 * Puts an abstract class between the CRM state holders and the repository, so that a holder
 * depends on the operations and not on where the data comes from. Requests return tasks that the
 * caller awaits, and the implementation below forwards them to the repository it shares.
 */
#pragma once

// What the customer relationship holders ask for: the repository's operations, forwarded.
// Every call answers with an envelope and never throws.

#include <memory>

#include "app/data/repositories/crm_repository.h"

namespace zelmora {

// Text and query arguments are taken by value, because a task may still be running after the
// caller's own variables are gone.
class CrmInteractor {
 public:
  // Lets an implementation be destroyed correctly through a pointer to this base.
  virtual ~CrmInteractor() = default;
  virtual QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery query) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() = 0;
  virtual QCoro::Task<BaseResponse<CrmKpi>> getSummary() = 0;
  virtual QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString customerId) = 0;
  virtual QCoro::Task<BaseResponse<CrmStats>> getStats(QString customerId) = 0;
  virtual QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString customerId) = 0;
  // Orders and favourites are asked for in pages; the other calls for one customer take no page.
  virtual QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(
      QString customerId, int pageIndex, int pageSize) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(
      QString customerId, int pageIndex, int pageSize) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString customerId) = 0;
  virtual QCoro::Task<BaseResponse<CrmNote>> addNote(QString customerId, QString content) = 0;
  // The service keeps no notes yet.
  virtual bool supportsNotes() const = 0;
};

// Holds no state of its own between calls, so two instances over the same repository behave alike.
class CrmInteractorImpl final : public CrmInteractor {
 public:
  explicit CrmInteractorImpl(std::shared_ptr<CrmRepository> repository);

  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery query) override;
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override;
  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override;
  QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString customerId) override;
  QCoro::Task<BaseResponse<CrmStats>> getStats(QString customerId) override;
  QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString customerId) override;
  QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(QString customerId,
                                                                          int pageIndex,
                                                                          int pageSize) override;
  QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(
      QString customerId, int pageIndex, int pageSize) override;
  QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString customerId) override;
  QCoro::Task<BaseResponse<CrmNote>> addNote(QString customerId, QString content) override;
  // A fixed answer that a caller can ask for before offering notes; getNotes and addNote forward
  // whatever it says.
  bool supportsNotes() const override { return false; }

 private:
  // Used without a null check on every request, so the constructor must be given a repository.
  std::shared_ptr<CrmRepository> repository_;
};

}  // namespace zelmora
