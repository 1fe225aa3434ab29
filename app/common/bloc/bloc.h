#pragma once

// Event-driven state holders. A Bloc registers one coroutine handler per event type, each
// with a handling policy:
//   concurrent   every event starts its handler at once (the default);
//   sequential   one run at a time, in arrival order;
//   droppable    an event that arrives while a run is in progress is dropped;
//   restartable  a new event supersedes the run in progress (latest wins);
//   debounce(d)  an event waits until d passes without a newer one, then latest wins;
//   throttle(d)  the first event of a burst passes at once and opens a window of d; the last
//                event inside the window passes when it closes (opening a new window), then
//                latest wins.
// QCoro tasks cannot be cancelled, so a superseded run keeps running but its Emitter is done:
// it can no longer publish. The same holds for every run once the bloc is closed. A handler
// that touches the bloc after an await should first check `out.isDone()`. Dropped and
// superseded-while-waiting events never reach their handler, so their completions are never
// called.

#include <QCoro/QCoroTask>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/stream.h"
#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

struct EventPolicy {
  enum class Kind { concurrent, sequential, droppable, restartable, debounce, throttle };
  Kind kind = Kind::concurrent;
  std::chrono::milliseconds window{0};

  static EventPolicy concurrent() { return {Kind::concurrent, {}}; }
  static EventPolicy sequential() { return {Kind::sequential, {}}; }
  static EventPolicy droppable() { return {Kind::droppable, {}}; }
  static EventPolicy restartable() { return {Kind::restartable, {}}; }
  static EventPolicy debounce(std::chrono::milliseconds d) { return {Kind::debounce, d}; }
  static EventPolicy throttle(std::chrono::milliseconds d) { return {Kind::throttle, d}; }
};

namespace detail {

struct RunToken {
  bool active = true;
};

// Non-template helpers (bloc_runtime.cpp).
QString typeName(const std::type_info& type);
void logHandlerFailure(const std::type_info& event, const QString& error);
void logUnhandledEvent(const std::type_info& event);

}  // namespace detail

// What a handler publishes through. Cheap to copy; done once its run is superseded, finished
// or the bloc closed.
template <typename S>
class Emitter {
 public:
  Emitter(std::weak_ptr<detail::CubitCore<S>> core, std::shared_ptr<detail::RunToken> token)
      : core_(std::move(core)), token_(std::move(token)) {}

  void operator()(S next) const {
    if (isDone()) return;
    if (auto core = core_.lock()) core->publish(std::move(next));
  }

  bool isDone() const {
    if (!token_->active) return true;
    auto core = core_.lock();
    return !core || core->closed();
  }

 private:
  std::weak_ptr<detail::CubitCore<S>> core_;
  std::shared_ptr<detail::RunToken> token_;
};

// Publishes `toState(item)` for every item of `stream` until it ends or `out` is done. An
// error of the stream propagates to the caller.
template <typename S, typename T, typename F>
QCoro::Task<> emitEach(Emitter<S> out, Stream<T> stream, F toState) {
  auto it = co_await stream.begin();
  while (it != stream.end()) {
    if (out.isDone()) co_return;
    out(toState(*it));
    co_await ++it;
  }
}

template <typename S>
class Bloc : public Cubit<S> {
 public:
  template <typename E>
  using Handler = std::function<QCoro::Task<>(const E&, Emitter<S>)>;

  explicit Bloc(S initial, std::shared_ptr<TimerScheduler> timers = nullptr)
      : Cubit<S>(std::move(initial)), timers_(timers ? std::move(timers) : qtTimerScheduler()) {}
  ~Bloc() override { closeChannels(); }

  // Hands an event to the handler of its type, under that type's policy. Events added after
  // close() are ignored.
  template <typename E>
  void add(E event) {
    if (this->isClosed()) return;
    const auto found = channels_.find(std::type_index(typeid(E)));
    if (found == channels_.end()) {
      detail::logUnhandledEvent(typeid(E));
      return;
    }
    std::static_pointer_cast<Channel<E>>(found->second)->add(std::move(event));
  }

  void close() override {
    closeChannels();
    Cubit<S>::close();
  }

 protected:
  // Registers the handler of one event type (once per type, in the constructor).
  template <typename E>
  void on(Handler<E> handler, EventPolicy policy = EventPolicy::concurrent()) {
    const std::type_index key(typeid(E));
    if (channels_.count(key)) throw std::logic_error("handler registered twice");
    channels_.emplace(
        key, std::make_shared<Channel<E>>(this->core(), std::move(handler), policy, timers_,
                                          [this] { return this->keepAlive(); }));
  }

  template <typename E, typename B>
  void on(QCoro::Task<> (B::*member)(const E&, Emitter<S>),
          EventPolicy policy = EventPolicy::concurrent()) {
    B* self = static_cast<B*>(this);
    on<E>([self, member](const E& event, Emitter<S> out) { return (self->*member)(event, out); },
          policy);
  }

 private:
  struct ChannelBase {
    virtual ~ChannelBase() = default;
    virtual void close() = 0;
  };

  template <typename E>
  class Channel final : public ChannelBase, public std::enable_shared_from_this<Channel<E>> {
   public:
    // `owner` is called only while the channel is open, that is while the bloc lives.
    Channel(std::weak_ptr<detail::CubitCore<S>> core, Handler<E> handler, EventPolicy policy,
            std::shared_ptr<TimerScheduler> timers,
            std::function<std::shared_ptr<const void>()> owner)
        : core_(std::move(core)),
          handler_(std::move(handler)),
          policy_(policy),
          timers_(std::move(timers)),
          owner_(std::move(owner)) {}

    void add(E event) {
      if (closed_) return;
      using Kind = EventPolicy::Kind;
      switch (policy_.kind) {
        case Kind::concurrent:
          start(std::move(event));
          break;
        case Kind::sequential:
          queue_.push_back(std::move(event));
          drain();
          break;
        case Kind::droppable:
          if (running_ == 0) start(std::move(event));
          break;
        case Kind::restartable:
          startLatest(std::move(event));
          break;
        case Kind::debounce:
          held_ = std::move(event);
          timer_.cancel();
          timer_ = schedule([](Channel& c) {
            if (auto e = std::exchange(c.held_, std::nullopt)) c.startLatest(std::move(*e));
          });
          break;
        case Kind::throttle:
          if (windowOpen_) {
            held_ = std::move(event);
          } else {
            // The window opens first so that an event the handler adds is held, not passed.
            openWindow();
            startLatest(std::move(event));
          }
          break;
      }
    }

    void close() override {
      closed_ = true;
      queue_.clear();
      held_.reset();
      timer_.cancel();
      if (latest_) latest_->active = false;
    }

   private:
    template <typename F>
    TimerHandle schedule(F onFire) {
      std::weak_ptr<Channel> weak = this->shared_from_this();
      return timers_->callAfter(policy_.window, [weak, onFire] {
        if (auto c = weak.lock(); c && !c->closed_) onFire(*c);
      });
    }

    void openWindow() {
      windowOpen_ = true;
      timer_ = schedule([](Channel& c) {
        c.windowOpen_ = false;
        if (auto e = std::exchange(c.held_, std::nullopt)) {
          c.openWindow();
          c.startLatest(std::move(*e));
        }
      });
    }

    // The new run is the latest before its handler starts: an event the handler adds before
    // its first await must supersede it.
    void startLatest(E event) {
      if (latest_) latest_->active = false;
      latest_ = std::make_shared<detail::RunToken>();
      start(std::move(event), latest_);
    }

    void drain() {
      if (draining_) return;
      draining_ = true;
      while (!closed_ && running_ == 0 && !queue_.empty()) {
        E next = std::move(queue_.front());
        queue_.pop_front();
        start(std::move(next));
      }
      draining_ = false;
    }

    void start(E event,
               std::shared_ptr<detail::RunToken> token = std::make_shared<detail::RunToken>()) {
      ++running_;
      run(this->shared_from_this(), std::move(event), std::move(token), owner_());
    }

    void finished(const std::shared_ptr<detail::RunToken>& token) {
      token->active = false;
      --running_;
      if (policy_.kind == EventPolicy::Kind::sequential) drain();
    }

    // Owns the event and keeps the channel, and the bloc when it is shared, alive for the whole
    // run. The bloc may be destroyed when `keep` goes at the end; the channel outlives it.
    static QCoro::Task<> run(std::shared_ptr<Channel> self, E event,
                             std::shared_ptr<detail::RunToken> token,
                             std::shared_ptr<const void> keep) {
      static_cast<void>(keep);
      try {
        co_await self->handler_(event, Emitter<S>(self->core_, token));
      } catch (const std::exception& error) {
        detail::logHandlerFailure(typeid(E), QString::fromUtf8(error.what()));
      } catch (...) {
        detail::logHandlerFailure(typeid(E), QStringLiteral("unknown error"));
      }
      self->finished(token);
    }

    std::weak_ptr<detail::CubitCore<S>> core_;
    Handler<E> handler_;
    EventPolicy policy_;
    std::shared_ptr<TimerScheduler> timers_;
    std::function<std::shared_ptr<const void>()> owner_;
    bool closed_ = false;
    bool draining_ = false;
    bool windowOpen_ = false;
    int running_ = 0;
    std::deque<E> queue_;
    std::optional<E> held_;
    std::shared_ptr<detail::RunToken> latest_;
    TimerHandle timer_;
  };

  void closeChannels() {
    for (auto& [key, channel] : channels_) channel->close();
  }

  std::shared_ptr<TimerScheduler> timers_;
  std::unordered_map<std::type_index, std::shared_ptr<ChannelBase>> channels_;
};

}  // namespace zelmora
