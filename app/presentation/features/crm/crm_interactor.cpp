/*
 * Passes each request on to the CRM repository and hands back the task it returns. No state is
 * kept besides the shared repository, and no answer is inspected, cached or changed on the way.
 */
#include "app/presentation/features/crm/crm_interactor.h"

namespace zelmora {

// The interactor shares ownership of the repository, which therefore lives at least as long as the
// interactor.
CrmInteractorImpl::CrmInteractorImpl(std::shared_ptr<CrmRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> CrmInteractorImpl::getCustomers(
    CrmCustomerQuery query) {
  // The repository's task is returned directly, not awaited here, so no coroutine frame is added.
  // The query arrives by value and is moved on.
  return repository_->getCustomers(std::move(query));
}

QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> CrmInteractorImpl::getTiers() {
  return repository_->getTiers();
}

QCoro::Task<BaseResponse<CrmKpi>> CrmInteractorImpl::getSummary() {
  return repository_->getSummary();
}

QCoro::Task<BaseResponse<CrmCustomerDetail>> CrmInteractorImpl::getProfile(QString customerId) {
  return repository_->getProfile(std::move(customerId));
}

QCoro::Task<BaseResponse<CrmStats>> CrmInteractorImpl::getStats(QString customerId) {
  return repository_->getStats(std::move(customerId));
}

QCoro::Task<BaseResponse<CrmLoyalty>> CrmInteractorImpl::getLoyalty(QString customerId) {
  return repository_->getLoyalty(std::move(customerId));
}

QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> CrmInteractorImpl::getRecentOrders(
    QString customerId, int pageIndex, int pageSize) {
  // The page index and size go through unchecked; their meaning is the repository's.
  return repository_->getRecentOrders(std::move(customerId), pageIndex, pageSize);
}

QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> CrmInteractorImpl::getFavoriteProducts(
    QString customerId, int pageIndex, int pageSize) {
  return repository_->getFavoriteProducts(std::move(customerId), pageIndex, pageSize);
}

QCoro::Task<BaseResponse<std::vector<CrmNote>>> CrmInteractorImpl::getNotes(QString customerId) {
  return repository_->getNotes(std::move(customerId));
}

QCoro::Task<BaseResponse<CrmNote>> CrmInteractorImpl::addNote(QString customerId, QString content) {
  return repository_->addNote(std::move(customerId), std::move(content));
}

}  // namespace zelmora
