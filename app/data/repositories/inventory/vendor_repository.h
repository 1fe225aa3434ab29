/*
 * Separates the vendor writes callers depend on from the implementation that sends them through a
 * shared GraphQL client, so a caller can hold the abstract type and be given another
 * implementation.
 */
#pragma once

// The vendor writes. Each answers the server's Boolean (false for a failure too) and never
// throws.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>

#include "app/data/models/inventory/vendor_model.h"

namespace zelmora {

// A forward declaration is enough, because a shared_ptr to an incomplete type can be stored,
// copied and destroyed.
class GqlClient;

class VendorRepository {
 public:
  virtual ~VendorRepository() = default;
  virtual QCoro::Task<bool> createVendor(VendorModel vendor) = 0;
  virtual QCoro::Task<bool> updateVendor(VendorModel vendor) = 0;
  virtual QCoro::Task<bool> deleteVendor(QString id) = 0;
};

class VendorRepositoryImpl final : public VendorRepository {
 public:
  explicit VendorRepositoryImpl(std::shared_ptr<GqlClient> client) : client_(std::move(client)) {}

  QCoro::Task<bool> createVendor(VendorModel vendor) override;
  QCoro::Task<bool> updateVendor(VendorModel vendor) override;
  QCoro::Task<bool> deleteVendor(QString id) override;

  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

}  // namespace zelmora
