#include "app/data/datasources/local/safe_shared_preferences.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include "app/common/utils/logger.h"
#include "app/data/datasources/local/atomic_file.h"
#include "app/data/datasources/local/token_vault.h"

namespace zelmora {

namespace {

const QString kPrefsAccessKey = QStringLiteral("access_token");
const QString kPrefsRefreshKey = QStringLiteral("refresh_token");

std::shared_ptr<SharedPreferences> tryOpen(const QString& path, QString* error) {
  try {
    return SharedPreferences::getInstance(path);
  } catch (const PreferencesOpenError& e) {
    *error = QString::fromStdString(e.what());
    return nullptr;
  }
}

// The backup becomes a byte copy of the main file; without a main file there is no backup.
void refreshBackup(const PreferencesFiles& files) {
  const auto bytes = readWholeFile(files.mainPath());
  if (!bytes) {
    QFile::remove(files.backupPath());
    return;
  }
  writeFileAtomically(files.backupPath(), *bytes);
}

// A backup is used only when it looks like JSON text: a double quote and a letter at least.
bool looksUsable(const QByteArray& text) {
  const bool quote = text.contains('"');
  const bool letter =
      std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'z'; });
  return quote && letter;
}

// Returns whether the backup was put in place of the main file.
bool restoreFromBackup(const PreferencesFiles& files) {
  const auto backup = readWholeFile(files.backupPath());
  // Replacing in one step leaves no moment without a main file.
  if (backup && looksUsable(*backup) && writeFileAtomically(files.mainPath(), *backup)) return true;
  QFile::remove(files.mainPath());
  return false;
}

// Moves tokens that an old version kept in the preferences into the owner-only token file.
// Returns whether any were found and moved.
bool moveTokensOut(SharedPreferences& prefs, const PreferencesFiles& files) {
  const auto access = prefs.getString(kPrefsAccessKey);
  const auto refresh = prefs.getString(kPrefsRefreshKey);
  if (!prefs.containsKey(kPrefsAccessKey) && !prefs.containsKey(kPrefsRefreshKey)) return false;
  FileTokenVault vault(files.tokenFilePath());
  SessionTokens tokens = vault.read().value_or(SessionTokens{});
  if (access) tokens.accessToken = access;
  if (refresh) tokens.refreshToken = refresh;
  if (!vault.write(tokens)) {
    logger().e(QStringLiteral("Cannot move the session tokens out of the preferences file"));
    return false;
  }
  prefs.remove(kPrefsAccessKey);
  prefs.remove(kPrefsRefreshKey);
  return true;
}

}  // namespace

PreferencesFiles PreferencesFiles::standard() {
  return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
}

QString PreferencesFiles::mainPath() const {
  return QDir(folder).filePath(QString::fromLatin1(kMainName));
}
QString PreferencesFiles::backupPath() const {
  return QDir(folder).filePath(QString::fromLatin1(kBackupName));
}
QString PreferencesFiles::tokenFilePath() const {
  return QDir(folder).filePath(QString::fromLatin1(kTokenFileName));
}

QCoro::Task<std::shared_ptr<SharedPreferences>> safeSharedPreferences(PreferencesFiles files) {
  QDir().mkpath(files.folder);
  QString error;
  if (std::shared_ptr<SharedPreferences> prefs = tryOpen(files.mainPath(), &error)) {
    moveTokensOut(*prefs, files);
    refreshBackup(files);
    co_return prefs;
  }
  const QString mainError = error;
  if (restoreFromBackup(files)) {
    if (std::shared_ptr<SharedPreferences> prefs = tryOpen(files.mainPath(), &error)) {
      // The backup held what was restored; after a move it must lose the tokens too.
      if (moveTokensOut(*prefs, files)) refreshBackup(files);
      co_return prefs;
    }
    QFile::remove(files.mainPath());
  }
  logger().e(QStringLiteral("Preferences file and its backup are unreadable; starting with empty "
                            "preferences"),
             mainError);
  co_return SharedPreferences::adopt(SharedPreferences::empty(files.mainPath()));
}

}  // namespace zelmora
