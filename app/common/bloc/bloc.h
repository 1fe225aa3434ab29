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

// The queue and policy of one event type, compiled once for every bloc and event type: the
// event travels type-erased, and only the call of the handler is built per event type. (A
// template channel per event type cost a third of the code of a large bloc's unit.)
class Channel final : public std::enable_shared_from_this<Channel> {
 public:
  using Event = std::shared_ptr<const void>;
  // Starts the handler on the event; the run holds `event` and `token` until it ends.
  using Invoke = std::function<QCoro::Task<>(const void* event, std::shared_ptr<RunToken> token)>;

  // `owner` is called only while the channel is open, that is while the bloc lives.
  Channel(const std::type_info& type, Invoke invoke, EventPolicy policy,
          std::shared_ptr<TimerScheduler> timers,
          std::function<std::shared_ptr<const void>()> owner);

  void add(Event event);
  void close();
  // No run of its own and none waiting for its turn or its timer.
  bool idle() const { return running_ == 0 && queue_.empty() && !held_; }

 private:
  TimerHandle schedule(void (*onFire)(Channel&));
  static void fireDebounce(Channel& channel);
  static void fireThrottle(Channel& channel);
  void openWindow();
  void startLatest(Event event);
  void drain();
  void start(Event event, std::shared_ptr<RunToken> token = std::make_shared<RunToken>());
  void finished(const std::shared_ptr<RunToken>& token);
  static QCoro::Task<> run(std::shared_ptr<Channel> self, Event event,
                           std::shared_ptr<RunToken> token, std::shared_ptr<const void> keep);

  const std::type_info* type_;
  Invoke invoke_;
  EventPolicy policy_;
  std::shared_ptr<TimerScheduler> timers_;
  std::function<std::shared_ptr<const void>()> owner_;
  bool closed_ = false;
  bool draining_ = false;
  bool windowOpen_ = false;
  int running_ = 0;
  std::deque<Event> queue_;
  Event held_;
  std::shared_ptr<RunToken> latest_;
  TimerHandle timer_;
};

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
    found->second->add(std::make_shared<const E>(std::move(event)));
  }

  void close() override {
    closeChannels();
    Cubit<S>::close();
  }

  // No handler runs and no event waits for its turn or its timer: what the events so far asked
  // for is done (a screen's rig waits for it rather than for a time).
  bool isIdle() const {
    for (const auto& [key, channel] : channels_)
      if (!channel->idle()) return false;
    return true;
  }

 protected:
  // Registers the handler of one event type (once per type, in the constructor).
  template <typename E>
  void on(Handler<E> handler, EventPolicy policy = EventPolicy::concurrent()) {
    onEvent<E>(std::move(handler), policy);
  }

  template <typename E, typename B>
  void on(QCoro::Task<> (B::*member)(const E&, Emitter<S>),
          EventPolicy policy = EventPolicy::concurrent()) {
    B* self = static_cast<B*>(this);
    onEvent<E>([self, member](const E& event,
                              Emitter<S> out) { return (self->*member)(event, std::move(out)); },
               policy);
  }

 private:
  // The one piece built per event type: the type-erased event back to `E` and its emitter.
  template <typename E, typename F>
  void onEvent(F call, EventPolicy policy) {
    std::weak_ptr<detail::CubitCore<S>> core = this->core();
    addChannel(
        typeid(E),
        [call = std::move(call), core](const void* event, std::shared_ptr<detail::RunToken> token) {
          return call(*static_cast<const E*>(event), Emitter<S>(core, std::move(token)));
        },
        policy);
  }

  void addChannel(const std::type_info& type, detail::Channel::Invoke invoke, EventPolicy policy) {
    const std::type_index key(type);
    if (channels_.count(key)) throw std::logic_error("handler registered twice");
    channels_.emplace(key,
                      std::make_shared<detail::Channel>(type, std::move(invoke), policy, timers_,
                                                        [this] { return this->keepAlive(); }));
  }

  void closeChannels() {
    for (auto& [key, channel] : channels_) channel->close();
  }

  std::shared_ptr<TimerScheduler> timers_;
  std::unordered_map<std::type_index, std::shared_ptr<detail::Channel>> channels_;
};

}  // namespace zelmora
