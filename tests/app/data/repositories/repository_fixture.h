// Shared set-up of the repository tests: the API classes on the rig (127.0.0.1), the storage
// facade over a temporary folder, and a stream collector.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/bloc/stream.h"
#include "app/data/datasources/local/data_manager.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {

// What a consumer saw of a stream: the items in order, and the error that ended it.
template <class T>
struct Collected {
  std::vector<T> items;
  std::optional<std::string> error;
};

// Reads up to `limit` items and then drops the stream (a consumer that stops early).
template <class T>
QCoro::Task<Collected<T>> collect(zelmora::Stream<T> stream, size_t limit = 100) {
  Collected<T> seen;
  try {
    auto it = co_await stream.begin();
    while (it != stream.end()) {
      seen.items.push_back(*it);
      if (seen.items.size() >= limit) break;
      auto next = ++it;
      co_await std::move(next);
    }
  } catch (const std::exception& e) {
    seen.error = e.what();
  }
  co_return seen;
}

// The store opens in the constructor, so that members declared after it (the repositories
// under test) can take it.
class RepositoryFixture : public NetworkFixture {
 protected:
  RepositoryFixture() { tokens->access = QStringLiteral("access-A"); }
  ~RepositoryFixture() override {
    data.reset();
    zelmora::SharedPreferences::releaseAll();
  }

  static std::shared_ptr<zelmora::DataManager> openStore(const QTemporaryDir& folder) {
    if (!folder.isValid()) throw std::runtime_error("no temporary folder");
    zelmora::SharedPreferences::releaseAll();
    std::shared_ptr<zelmora::DataManager> store = runTask(zelmora::DataManagerImpl::create(
        zelmora::PreferencesFiles{folder.path()}, folder.path() + QStringLiteral("/boxes"),
        QStringLiteral("en"), false));
    runTask(store->init());
    return store;
  }

  QTemporaryDir dir;
  std::shared_ptr<zelmora::DataManager> data = openStore(dir);
  std::shared_ptr<zelmora::HttpClient> client = pos();
};

}  // namespace zelmora_test
