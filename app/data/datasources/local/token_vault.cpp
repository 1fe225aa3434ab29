/*
 * Stores session tokens and other secrets in the system keyring, or tokens in a JSON file limited
 * to its owner. Keyring calls pass through readKey or storeKey to runJob, which turns one
 * QKeychain job into an awaitable with a time limit. When tokens are loaded, an empty optional for
 * the whole result means the store could not be read, while an empty token inside a result means
 * that none is stored.
 */
#include "app/data/datasources/local/token_vault.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <qt6keychain/keychain.h>

#include "app/common/json/json_codec.h"
#include "app/common/utils/application_end.h"
#include "app/data/datasources/local/atomic_file.h"

namespace zelmora {

namespace {

constexpr const char* kAccessKey = "access_token";
constexpr const char* kRefreshKey = "refresh_token";

// Check `answered` first: {true, text} is a found entry, {true, nullopt} an absent one, and
// {false, nullopt} a timeout or error that says nothing about the entry.
struct KeyringRead {
  bool answered = false;
  std::optional<QString> value;
};

struct JobOutcome {
  QKeychain::Error error = QKeychain::OtherError;
  QString text;
};

// Starts the job and waits at most `limit` for it. The outcome is taken inside the finished signal,
// before the job deletes itself; a job that has not answered in time is left to finish alone.
// The wait rests on a timer of our own, so it ends even if the job goes away without a word.
QCoro::Task<std::optional<JobOutcome>> runJob(QKeychain::Job* job,
                                              std::chrono::milliseconds limit) {
  // Shared by the coroutine and the finished handler, so a job that answers after the limit still
  // writes into live memory.
  struct Wait {
    std::optional<JobOutcome> outcome;
    QTimer wake;
  };
  auto wait = std::make_shared<Wait>();
  wait->wake.setSingleShot(true);
  wait->wake.start(limit);
  QObject::connect(job, &QKeychain::Job::finished, &wait->wake, [wait](QKeychain::Job* done) {
    JobOutcome result{done->error(), {}};
    // Only a read job carries text; for write and delete jobs it stays empty.
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
      result.text = read->textData();
    wait->outcome = result;
    // Restarting the timer at zero wakes the waiter from the event loop, not from inside the job's
    // signal. An answer and an expired limit thus arrive the same way, and `outcome` tells them
    // apart.
    wait->wake.start(0);
  });
  job->setInsecureFallback(false);  // never a plain-text copy of a secret
  // Becomes null once the job has deleted itself, so the delete below cannot hit a job that is
  // already gone.
  QPointer<QKeychain::Job> pending(job);
  job->start();
  TimerOrEnd waiting(wait->wake);
  co_await waiting;
  // No event loop runs after the application's end: a job still out would never finish and
  // delete itself.
  if (waiting.ended() && pending && !wait->outcome) delete pending.data();
  co_return wait->outcome;
}

QCoro::Task<KeyringRead> readKey(QString service, QString key, std::chrono::milliseconds limit) {
  auto* job = new QKeychain::ReadPasswordJob(service);
  job->setKey(key);
  const auto outcome = co_await runJob(job, limit);
  if (!outcome) co_return KeyringRead{};
  if (outcome->error == QKeychain::NoError) co_return KeyringRead{true, outcome->text};
  // A missing entry is a real answer. Other errors fall through to unanswered, so a keyring that
  // refuses access is not mistaken for one without tokens.
  if (outcome->error == QKeychain::EntryNotFound) co_return KeyringRead{true, std::nullopt};
  co_return KeyringRead{};
}

// No value means delete the entry; an empty string is still a value and is written.
QCoro::Task<bool> storeKey(QString service, QString key, std::optional<QString> value,
                           std::chrono::milliseconds limit) {
  QKeychain::Job* job = nullptr;
  if (value) {
    auto* write = new QKeychain::WritePasswordJob(service);
    write->setKey(key);
    write->setTextData(*value);
    job = write;
  } else {
    auto* remove = new QKeychain::DeletePasswordJob(service);
    remove->setKey(key);
    job = remove;
  }
  const auto outcome = co_await runJob(job, limit);
  if (!outcome) co_return false;
  // Deleting an entry that is not there succeeds, because the wanted state already holds. For a
  // write the same error stays a failure.
  co_return outcome->error == QKeychain::NoError ||
      (!value && outcome->error == QKeychain::EntryNotFound);
}

}  // namespace

QString keyringService() {
  QString service = QCoreApplication::applicationName();
  return service.isEmpty() ? QStringLiteral("zelmora") : service;
}

KeyringTokenVault::KeyringTokenVault(QString service, std::chrono::milliseconds callTimeout)
    : service_(std::move(service)), callTimeout_(callTimeout) {}

// Both operations copy what they need before the first wait: the vault may be gone by the time
// a slow keyring answers.
QCoro::Task<std::optional<SessionTokens>> KeyringTokenVault::load() {
  const QString service = service_;
  const auto timeout = callTimeout_;
  const KeyringRead access = co_await readKey(service, QString::fromLatin1(kAccessKey), timeout);
  // Stopping here spares a second wait on a keyring that does not respond. When both reads are
  // answered, load can take up to twice callTimeout_, as each has its own limit.
  if (!access.answered) co_return std::nullopt;
  const KeyringRead refresh = co_await readKey(service, QString::fromLatin1(kRefreshKey), timeout);
  if (!refresh.answered) co_return std::nullopt;
  co_return SessionTokens{access.value, refresh.value};
}

QCoro::Task<bool> KeyringTokenVault::save(SessionTokens tokens) {
  const QString service = service_;
  const auto timeout = callTimeout_;
  const bool access =
      co_await storeKey(service, QString::fromLatin1(kAccessKey), tokens.accessToken, timeout);
  // The entries are written one by one with no rollback. False from here leaves the refresh token
  // untouched; false from the second call comes after the access token has already changed.
  if (!access) co_return false;
  co_return co_await storeKey(service, QString::fromLatin1(kRefreshKey), tokens.refreshToken,
                              timeout);
}

KeyringSecretSlots::KeyringSecretSlots(QString service, std::chrono::milliseconds callTimeout)
    : service_(std::move(service)), callTimeout_(callTimeout) {}

QCoro::Task<SecretSlots::Read> KeyringSecretSlots::read(QString slot) {
  // The members are copied into readKey's parameters and not used after the wait, so a late answer
  // does not need this object.
  const KeyringRead got = co_await readKey(service_, std::move(slot), callTimeout_);
  if (!got.answered) co_return Read{};
  if (!got.value) co_return Read{Status::absent, {}};
  co_return Read{Status::found, *got.value};
}

QCoro::Task<bool> KeyringSecretSlots::write(QString slot, std::optional<QString> text) {
  co_return co_await storeKey(service_, std::move(slot), std::move(text), callTimeout_);
}

std::optional<SessionTokens> FileTokenVault::read() const {
  // A missing file is an empty session, whereas one that cannot be read or parsed gives nullopt.
  if (!QFile::exists(path_)) return SessionTokens{};
  const auto bytes = readWholeFile(path_);
  if (!bytes) return std::nullopt;
  Json json;
  try {
    json = parseJson(std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())));
  } catch (const JsonError&) {
    return std::nullopt;
  }
  if (!json.is_object()) return std::nullopt;
  // Each token is judged alone: {"access_token": 5, "refresh_token": "r"} gives no access token
  // but keeps "r".
  auto text = [&](const char* key) -> std::optional<QString> {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
  };
  return SessionTokens{text(kAccessKey), text(kRefreshKey)};
}

// Replaces both tokens: one without a value is left out of the new file and so forgotten. To
// change just one, read first and merge, as moveTokensOut does.
bool FileTokenVault::write(const SessionTokens& tokens) const {
  Json json = Json::object();
  if (tokens.accessToken) json[kAccessKey] = tokens.accessToken->toStdString();
  if (tokens.refreshToken) json[kRefreshKey] = tokens.refreshToken->toStdString();
  // The tokens stand in this file as plain text, so access is limited to the owner.
  return writeFileAtomically(path_, QByteArray::fromStdString(json.dump()),
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool FileTokenVault::exists() const {
  return QFile::exists(path_);
}

bool FileTokenVault::remove() const {
  // A file that is already absent counts as removed, so the call can be repeated.
  return !exists() || QFile::remove(path_);
}

// Nothing is awaited here or in save: the file work is done within the call, under the same
// signatures as the keyring vault.
QCoro::Task<std::optional<SessionTokens>> FileTokenVault::load() {
  co_return read();
}

QCoro::Task<bool> FileTokenVault::save(SessionTokens tokens) {
  co_return write(tokens);
}

}  // namespace zelmora
