#pragma once

#include <QtCore/QString>
#include <chrono>
#include <optional>

#include <QCoro/QCoroTask>

namespace zelmora {

// The signed-in session's two tokens.
struct SessionTokens {
  std::optional<QString> accessToken;
  std::optional<QString> refreshToken;

  bool isEmpty() const { return !accessToken && !refreshToken; }
  bool operator==(const SessionTokens&) const = default;
};

// Where the session tokens rest between runs.
class TokenVault {
 public:
  virtual ~TokenVault() = default;
  // The stored tokens, or none when the vault does not answer.
  virtual QCoro::Task<std::optional<SessionTokens>> load() = 0;
  // Stores the tokens that are set and removes those that are not; false when it did not work.
  virtual QCoro::Task<bool> save(SessionTokens tokens) = 0;
};

// The keyring service name of this application: the session tokens and the other slots share it.
QString keyringService();

// The system keyring (Secret Service, Windows credentials, macOS keychain) under one service name.
// Each keyring call is bounded by `callTimeout`: a keyring that does not answer in time counts as
// absent.
class KeyringTokenVault : public TokenVault {
 public:
  explicit KeyringTokenVault(QString service,
                             std::chrono::milliseconds callTimeout = std::chrono::seconds(2));
  QCoro::Task<std::optional<SessionTokens>> load() override;
  QCoro::Task<bool> save(SessionTokens tokens) override;

 private:
  QString service_;
  std::chrono::milliseconds callTimeout_;
};

// Named secrets that outlive the session (sign-out leaves them alone), one slot each. A read tells
// a slot that holds nothing from a store that did not answer, so a caller never takes the one for
// the other.
class SecretSlots {
 public:
  enum class Status { found, absent, failed };
  struct Read {
    Status status = Status::failed;
    QString text;
  };
  virtual ~SecretSlots() = default;
  virtual QCoro::Task<Read> read(QString slot) = 0;
  // Stores `text`, or removes the slot when there is none; false when it did not work.
  virtual QCoro::Task<bool> write(QString slot, std::optional<QString> text) = 0;
};

// Slots in the system keyring, under the service name the session tokens use.
class KeyringSecretSlots : public SecretSlots {
 public:
  explicit KeyringSecretSlots(QString service,
                              std::chrono::milliseconds callTimeout = std::chrono::seconds(2));
  QCoro::Task<Read> read(QString slot) override;
  QCoro::Task<bool> write(QString slot, std::optional<QString> text) override;

 private:
  QString service_;
  std::chrono::milliseconds callTimeout_;
};

// A JSON file that only its owner can read and write (0600), replaced atomically on every save.
// An empty session is written as an empty object, not removed: while the file exists it is the
// latest word on the session, also over a keyring that holds older tokens.
class FileTokenVault : public TokenVault {
 public:
  explicit FileTokenVault(QString path) : path_(std::move(path)) {}
  QCoro::Task<std::optional<SessionTokens>> load() override;
  QCoro::Task<bool> save(SessionTokens tokens) override;

  const QString& path() const { return path_; }
  // Synchronous forms: a missing file reads as no tokens, an unreadable one as none.
  std::optional<SessionTokens> read() const;
  bool write(const SessionTokens& tokens) const;
  bool exists() const;
  bool remove() const;

 private:
  QString path_;
};

}  // namespace zelmora
