#include "app/data/datasources/local/app_secure.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>

#include "app/common/utils/application_end.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/secret_registry.h"
#include "app/data/datasources/local/safe_shared_preferences.h"
#include "app/data/datasources/local/shared_preferences.h"

namespace zelmora {

namespace {

// The task's value, or none when `limit` passes first; the task itself runs on to its end.
template <typename T>
QCoro::Task<std::optional<T>> within(QCoro::Task<T> task, std::chrono::milliseconds limit) {
  struct State {
    std::optional<T> value;
    QTimer wake;
  };
  auto state = std::make_shared<State>();
  state->wake.setSingleShot(true);
  state->wake.start(limit);
  auto drive = [](QCoro::Task<T> inner, std::shared_ptr<State> s) -> QCoro::Task<> {
    try {
      s->value = co_await inner;
    } catch (...) {
      // a failing vault counts as one that does not answer
    }
    s->wake.start(0);
  };
  drive(std::move(task), state);
  // Ready at once if it has already fired; at the application's end the wait ends as none.
  co_await TimerOrEnd(state->wake);
  co_return std::move(state->value);
}

// The log masks the tokens this store holds, in whatever shape they are echoed.
void publish(const SessionTokens& tokens) {
  SecretRegistry::set(SecretRegistry::Slot::accessToken, tokens.accessToken);
  SecretRegistry::set(SecretRegistry::Slot::refreshToken, tokens.refreshToken);
}

}  // namespace

struct WebLocalImpl::ReadyAwaiter {
  WebLocalImpl* store;
  bool await_ready() const noexcept { return store->loaded_; }
  void await_suspend(std::coroutine_handle<> h) { store->waiting_.push_back(h); }
  void await_resume() const noexcept {}
};

WebLocalImpl::WebLocalImpl(SharedPreferences& prefs, std::unique_ptr<TokenVault> keyring,
                           QString tokenFilePath, std::chrono::milliseconds keyringWait)
    : prefs_(prefs),
      keyring_(std::move(keyring)),
      file_(std::move(tokenFilePath)),
      keyringWait_(keyringWait) {}

WebLocalImpl::~WebLocalImpl() {
  *alive_ = false;
  publish({});
}

std::unique_ptr<WebLocalImpl> WebLocalImpl::create(SharedPreferences& prefs,
                                                   const PreferencesFiles& files) {
  return std::make_unique<WebLocalImpl>(
      prefs, std::make_unique<KeyringTokenVault>(keyringService()), files.tokenFilePath());
}

WebLocalImpl::ReadyAwaiter WebLocalImpl::ready() {
  if (!loadStarted_) {
    loadStarted_ = true;
    loadOnce();
  }
  return ReadyAwaiter{this};
}

QCoro::Task<> WebLocalImpl::loadOnce() {
  auto alive = alive_;
  // A token file is left only by a run that could not use the keyring, so it is the newer word.
  const bool fileSpeaks = file_.exists();
  const SessionTokens fromFile = file_.read().value_or(SessionTokens{});
  std::optional<SessionTokens> fromKeyring;
  if (keyring_) {
    auto answer = co_await within(keyring_->load(), keyringWait_);
    if (!*alive) co_return;
    if (answer) fromKeyring = std::move(*answer);
  }
  if (fromKeyring) {
    useKeyring_ = true;
    tokens_ = fileSpeaks ? fromFile : *fromKeyring;
    dirty_ = fileSpeaks;  // the flush moves the file's word into the keyring
  } else {
    if (keyring_)
      logger().w(QStringLiteral("No keyring answered; session tokens stay in the owner-only file"));
    tokens_ = fromFile;
  }
  publish(tokens_);
  loaded_ = true;
  auto waiting = std::move(waiting_);
  for (auto h : waiting) h.resume();
  // A resumed reader may have dropped the last owner of this store.
  if (*alive && dirty_) co_await flush();
}

QCoro::Task<> WebLocalImpl::flush() {
  if (flushing_) co_return;
  flushing_ = true;
  auto alive = alive_;
  while (dirty_) {
    dirty_ = false;
    const SessionTokens snapshot = tokens_;
    if (useKeyring_) {
      const auto saved = co_await within(keyring_->save(snapshot), keyringWait_);
      if (!*alive) co_return;
      if (saved && *saved) {
        // A token file left behind would outvote the keyring at the next start.
        if (!file_.remove()) {
          useKeyring_ = false;
          dirty_ = true;
        }
        continue;
      }
      logger().w(QStringLiteral(
          "The keyring stopped answering; session tokens go to the owner-only file"));
      useKeyring_ = false;
    }
    if (!file_.write(snapshot)) logger().e(QStringLiteral("Cannot store the session tokens"));
  }
  flushing_ = false;
}

QCoro::Task<std::optional<QString>> WebLocalImpl::read(Slot slot) {
  co_await ready();
  // A named copy: QCoro 0.8 moves from any non-const lvalue given to `co_return`.
  std::optional<QString> value = slot == Slot::access ? tokens_.accessToken : tokens_.refreshToken;
  co_return value;
}

QCoro::Task<> WebLocalImpl::set(Slot slot, std::optional<QString> value) {
  co_await ready();
  (slot == Slot::access ? tokens_.accessToken : tokens_.refreshToken) = std::move(value);
  publish(tokens_);
  dirty_ = true;
  flush();  // writes behind; the caller sees the new value at once
}

QCoro::Task<> WebLocalImpl::setAll(SessionTokens tokens) {
  co_await ready();
  tokens_ = std::move(tokens);
  publish(tokens_);
  dirty_ = true;
  flush();
}

QCoro::Task<std::optional<QString>> WebLocalImpl::readAccessToken() {
  return read(Slot::access);
}
QCoro::Task<std::optional<QString>> WebLocalImpl::readRefreshToken() {
  return read(Slot::refresh);
}

QCoro::Task<> WebLocalImpl::writeAccessToken(QString token) {
  return set(Slot::access, std::move(token));
}
QCoro::Task<> WebLocalImpl::writeRefreshToken(QString token) {
  return set(Slot::refresh, std::move(token));
}

void WebLocalImpl::deleteAccessToken() {
  set(Slot::access, std::nullopt);
}
void WebLocalImpl::deleteRefreshToken() {
  set(Slot::refresh, std::nullopt);
}

void WebLocalImpl::clearAll() {
  prefs_.clear();
  setAll({});
}

}  // namespace zelmora
