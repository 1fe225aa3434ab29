#pragma once

#include <QtCore/QString>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/data/datasources/local/token_vault.h"

namespace zelmora {

class SharedPreferences;
struct PreferencesFiles;

// The token store of the signed-in session.
class AppSecure {
 public:
  virtual ~AppSecure() = default;
  virtual QCoro::Task<std::optional<QString>> readAccessToken() = 0;
  virtual QCoro::Task<> writeAccessToken(QString token) = 0;
  virtual void deleteAccessToken() = 0;
  virtual QCoro::Task<std::optional<QString>> readRefreshToken() = 0;
  virtual QCoro::Task<> writeRefreshToken(QString token) = 0;
  virtual void deleteRefreshToken() = 0;
  // Clears the whole preferences store, tokens included.
  virtual void clearAll() = 0;
};

// The desktop token store. The tokens never go into the preferences file: they live in the system
// keyring when it answers within `keyringWait`, otherwise in the owner-only token file beside the
// preferences. Tokens left in that file from a run without keyring move into the keyring once it
// answers. Reads and writes see memory at once; the vault is written behind them, in order.
class WebLocalImpl : public AppSecure {
 public:
  // `keyring` may be null (no keyring on this system).
  WebLocalImpl(SharedPreferences& prefs, std::unique_ptr<TokenVault> keyring, QString tokenFilePath,
               std::chrono::milliseconds keyringWait = std::chrono::seconds(3));
  ~WebLocalImpl() override;

  // The store over the standard keyring and the token file of `files`.
  static std::unique_ptr<WebLocalImpl> create(SharedPreferences& prefs,
                                              const PreferencesFiles& files);

  QCoro::Task<std::optional<QString>> readAccessToken() override;
  QCoro::Task<> writeAccessToken(QString token) override;
  void deleteAccessToken() override;
  QCoro::Task<std::optional<QString>> readRefreshToken() override;
  QCoro::Task<> writeRefreshToken(QString token) override;
  void deleteRefreshToken() override;
  void clearAll() override;

  // Whether the tokens currently rest in the keyring (after the first operation has settled).
  bool usesKeyring() const { return useKeyring_; }

 private:
  enum class Slot { access, refresh };
  struct ReadyAwaiter;

  ReadyAwaiter ready();
  QCoro::Task<> loadOnce();
  QCoro::Task<std::optional<QString>> read(Slot slot);
  QCoro::Task<> set(Slot slot, std::optional<QString> value);
  QCoro::Task<> setAll(SessionTokens tokens);
  QCoro::Task<> flush();

  SharedPreferences& prefs_;
  std::unique_ptr<TokenVault> keyring_;
  FileTokenVault file_;
  std::chrono::milliseconds keyringWait_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  bool loadStarted_ = false;
  bool loaded_ = false;
  std::vector<std::coroutine_handle<>> waiting_;
  bool useKeyring_ = false;
  SessionTokens tokens_;
  bool dirty_ = false;
  bool flushing_ = false;
};

}  // namespace zelmora
