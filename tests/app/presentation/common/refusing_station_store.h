#pragma once

// A real store over a folder whose station writes can be refused, as a full disk would refuse
// them, and held at a gate first when one is given.

#include <QtCore/QString>

#include <memory>
#include <utility>
#include <vector>

#include "app/data/datasources/local/app_hive_impl.h"
#include "app/data/datasources/local/app_preferences.h"
#include "app/data/datasources/local/app_secure.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/safe_shared_preferences.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {

class RefusingStationStore final : public zelmora::DataManagerImpl {
 public:
  using DataManagerImpl::DataManagerImpl;
  bool refuse = false;
  std::shared_ptr<CoroGate> gate;
  int writes = 0;  // station-list writes asked for, refused ones included

  QCoro::Task<bool> savePrinters(std::vector<zelmora::POSPrinterDevice> devices) override {
    ++writes;
    if (auto held = gate) co_await held->wait();
    if (refuse) co_return false;
    co_return co_await DataManagerImpl::savePrinters(std::move(devices));
  }

  static std::shared_ptr<RefusingStationStore> open(const QString& dir) {
    using namespace zelmora;
    const PreferencesFiles files{dir};
    const std::shared_ptr<SharedPreferences> prefs = runTask(safeSharedPreferences(files));
    auto store = std::make_shared<RefusingStationStore>(
        std::make_unique<AppPreferencesImpl>(*prefs, QStringLiteral("vi")),
        std::make_unique<WebLocalImpl>(*prefs, nullptr, files.tokenFilePath()),
        std::make_unique<AppHiveImpl>(
            DataManagerImpl::hiveOptions(dir + QStringLiteral("/boxes"))));
    runTask(store->init());
    return store;
  }
};

}  // namespace zelmora_test
