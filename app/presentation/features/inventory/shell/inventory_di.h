#pragma once

// The inventory section's services, registered the first time the section opens and kept for
// the process: its repositories, each a singleton over the one inventory client, and the
// shared master-data holder.

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace zelmora {

class GqlClient;
class ServiceLocator;

class InventoryDI {
 public:
  // Over the process's locator and its inventory client.
  static InventoryDI& instance();

  InventoryDI(ServiceLocator& locator, std::function<std::shared_ptr<GqlClient>()> client);
  InventoryDI(const InventoryDI&) = delete;
  InventoryDI& operator=(const InventoryDI&) = delete;

  // Registers everything once; a later call ends at once, one made while the first still runs
  // ends with it. A failure reaches every caller of that run and leaves the flag unset.
  QCoro::Task<> provides();
  QCoro::Task<> provideRepositories();
  QCoro::Task<> provideBlocs();

  bool isProvided() const { return provided_; }

 private:
  struct Run;
  ServiceLocator& locator_;
  std::function<std::shared_ptr<GqlClient>()> client_;
  bool provided_ = false;
  std::shared_ptr<Run> running_;
};

}  // namespace zelmora
