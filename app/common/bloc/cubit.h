#pragma once

// State holders: a Cubit holds one immutable state and publishes every change to its
// listeners. Bloc (bloc.h) adds typed events with a handling policy per event type.
//
// Publishing is called emitState here because `emit` is a Qt keyword macro.

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zelmora {

// The outcome of an action, carried in its event: none means success, otherwise an error key
// or message.
using Completion = std::function<void(std::optional<QString>)>;

// A state type without operator== is "declared without equality": every emit publishes it.
template <typename S>
inline constexpr bool kStateHasEquality = std::equality_comparable<S>;

// Ends one listening when cancelled or destroyed. Move-only.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { cancel(); }
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void cancel() {
    if (auto c = std::exchange(cancel_, nullptr)) c();
  }

 private:
  std::function<void()> cancel_;
};

namespace detail {

// The state and listeners of one holder. Shared so that emitters and subscriptions that
// outlive the holder find it closed instead of dangling.
template <typename S>
class CubitCore {
 public:
  using Listener = std::function<void(const S&)>;

  explicit CubitCore(S initial) : state_(std::move(initial)) {}

  const S& state() const { return state_; }
  bool closed() const { return closed_; }

  void publish(S next) {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    if (closed_) return;
    if constexpr (kStateHasEquality<S>) {
      if (next == state_) return;
    }
    state_ = std::move(next);
    notify();
  }

  std::uint64_t addListener(Listener listener) {
    if (closed_) return 0;
    const auto id = nextId_++;
    listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
  }
  void removeListener(std::uint64_t id) { listeners_.erase(id); }

  void close() {
    closed_ = true;
    listeners_.clear();
    pending_.clear();
  }

 private:
  // Listeners see every published state in order, also when one of them emits again while
  // being notified: that state is delivered after the current round.
  void notify() {
    pending_.push_back(state_);
    if (notifying_) return;
    notifying_ = true;
    while (!pending_.empty() && !closed_) {
      const S current = std::move(pending_.front());
      pending_.pop_front();
      std::vector<std::pair<std::uint64_t, std::shared_ptr<Listener>>> round(listeners_.begin(),
                                                                             listeners_.end());
      for (const auto& [id, listener] : round) {
        if (closed_) break;
        if (listeners_.count(id)) (*listener)(current);
      }
    }
    notifying_ = false;
  }

  S state_;
  bool closed_ = false;
  bool notifying_ = false;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::shared_ptr<Listener>> listeners_;
  std::deque<S> pending_;
};

}  // namespace detail

// A state holder driven by method calls. Everything runs on the UI thread, so listeners are
// called there, synchronously, in the order they subscribed.
//
// Holders that screens use are owned through std::shared_ptr (make_shared): a handler run then
// keeps its holder alive until it ends, so a screen that closes while a handler awaits cannot
// make it resume into freed memory. Bloc handlers get this by themselves; a Cubit coroutine
// takes `auto self = keepAlive();` before its first await.
template <typename S>
class Cubit : public std::enable_shared_from_this<Cubit<S>> {
 public:
  using State = S;

  explicit Cubit(S initial) : core_(std::make_shared<detail::CubitCore<S>>(std::move(initial))) {}
  virtual ~Cubit() { core_->close(); }
  Cubit(const Cubit&) = delete;
  Cubit& operator=(const Cubit&) = delete;

  const S& state() const { return core_->state(); }
  bool isClosed() const { return core_->closed(); }

  // Calls the listener with every state published from now on, until the subscription ends
  // or the holder closes.
  [[nodiscard]] Subscription listen(std::function<void(const S&)> listener) {
    const auto id = core_->addListener(std::move(listener));
    std::weak_ptr<detail::CubitCore<S>> weak = core_;
    return Subscription([weak, id] {
      if (auto core = weak.lock()) core->removeListener(id);
    });
  }

  // Listens for as long as `context` lives (a widget listening to its holder).
  void listen(QObject* context, std::function<void(const S&)> listener) {
    QPointer<QObject> guard(context);
    const auto id = core_->addListener([guard, listener = std::move(listener)](const S& s) {
      if (guard) listener(s);
    });
    std::weak_ptr<detail::CubitCore<S>> weak = core_;
    QObject::connect(context, &QObject::destroyed, [weak, id] {
      if (auto core = weak.lock()) core->removeListener(id);
    });
  }

  // Stops everything: no further state is published and the listeners are dropped.
  virtual void close() { core_->close(); }

 protected:
  // Publishes `next` unless the holder is closed or `next` equals the current state.
  void emitState(S next) { core_->publish(std::move(next)); }

  const std::shared_ptr<detail::CubitCore<S>>& core() const { return core_; }

  // Shared ownership of this holder for the length of a run; empty when nothing owns the
  // holder through a shared_ptr.
  std::shared_ptr<const void> keepAlive() { return this->weak_from_this().lock(); }

 private:
  std::shared_ptr<detail::CubitCore<S>> core_;
};

}  // namespace zelmora
