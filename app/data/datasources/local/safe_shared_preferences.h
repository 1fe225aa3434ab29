#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include "app/data/datasources/local/shared_preferences.h"

namespace zelmora {

// The files of the preferences store, all in one folder.
struct PreferencesFiles {
  QString folder;

  static constexpr const char* kMainName = "shared_preferences.json";
  static constexpr const char* kBackupName = "shared_preferences_backup.json";
  static constexpr const char* kTokenFileName = "session_tokens.json";

  // The application support directory of this user.
  static PreferencesFiles standard();

  QString mainPath() const;
  QString backupPath() const;
  QString tokenFilePath() const;
};

// Opens the process-wide preferences store of `files`, restoring a damaged file from its backup:
// - a good file refreshes the backup (a byte copy of it) and is returned;
// - a file that cannot be read is replaced by the backup when the backup looks like JSON text,
//   else removed, and opened again;
// - when neither can be read the store starts empty and the fact is logged as an error.
// Session tokens found in an old file are moved to the owner-only token file first and removed
// from the preferences file and its backup.
QCoro::Task<std::shared_ptr<SharedPreferences>> safeSharedPreferences(
    PreferencesFiles files = PreferencesFiles::standard());

}  // namespace zelmora
