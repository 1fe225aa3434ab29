/*
 * Builds the price session afresh on each call from the stored shop, then overwrites its tax flag
 * and currency with values read from the same DataManager; nothing is cached here.
 */
#include "app/presentation/common/cart/cart_sources.h"

#include "app/data/datasources/local/data_manager.h"

namespace zelmora {

DataManagerCartSettings::DataManagerCartSettings(std::shared_ptr<DataManager> data)
    : data_(std::move(data)) {}

PriceSession DataManagerCartSettings::priceSession() {
  PriceSession session = PriceSession::of(data_->getShop());
  session.isPriceIncludedTax = data_->getPriceIncludedTax();
  session.currency = data_->preferences().getCurrency();
  return session;
}

Currency DataManagerCartSettings::currency() {
  return data_->preferences().getCurrency();
}

}  // namespace zelmora
