#pragma once

// A real storage facade over a temporary folder, for holders that read and write preferences.

#include <QtCore/QTemporaryDir>

#include <memory>

#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {

class TempDataManager {
 public:
  TempDataManager() {
    zelmora::SharedPreferences::releaseAll();
    data = zelmora_test::runTask(zelmora::DataManagerImpl::create(
        zelmora::PreferencesFiles{dir.path()}, dir.path() + QStringLiteral("/boxes"),
        QStringLiteral("vi"), false));
    zelmora_test::runTask(data->init());
  }
  ~TempDataManager() {
    data.reset();
    zelmora::SharedPreferences::releaseAll();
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
};

}  // namespace zelmora_test
