#pragma once

// A real storage facade over a temporary folder, for holders that read and write preferences.

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {

class TempDataManager {
 public:
  TempDataManager() { open(); }
  ~TempDataManager() {
    data.reset();
    zelmora::SharedPreferences::releaseAll();
  }

  // The store closed and opened again from its files, as after a restart. False when something
  // still holds the old one once pending deletions have run.
  [[nodiscard]] bool reopen() {
    const std::weak_ptr<zelmora::DataManagerImpl> previous = data;
    data.reset();
    if (!QTest::qWaitFor([&] { return previous.expired(); }, 2000)) return false;
    open();
    return true;
  }

  // The bytes of every preferences file (main and backup).
  QByteArray preferenceBytes() const {
    QByteArray all;
    for (const auto& path : {zelmora::PreferencesFiles{dir.path()}.mainPath(),
                             zelmora::PreferencesFiles{dir.path()}.backupPath()}) {
      QFile file(path);
      if (file.open(QIODevice::ReadOnly)) all += file.readAll();
    }
    return all;
  }

  QTemporaryDir dir;
  std::shared_ptr<zelmora::DataManagerImpl> data;

 private:
  void open() {
    zelmora::SharedPreferences::releaseAll();
    data = zelmora_test::runTask(zelmora::DataManagerImpl::create(
        zelmora::PreferencesFiles{dir.path()}, dir.path() + QStringLiteral("/boxes"),
        QStringLiteral("vi"), false));
    zelmora_test::runTask(data->init());
  }
};

}  // namespace zelmora_test
