/*
 * Runs the events of one type under its policy: add() starts, queues, holds or drops an event, and
 * start() launches a coroutine that calls the handler and reports back through finished(). A
 * superseded run is not stopped; its token is marked inactive, which its Emitter checks before
 * publishing. Debounce and throttle share held_ and the one timer, and close() drops whatever
 * still waits.
 */
#include <cxxabi.h>

#include <cstdlib>

#include "app/common/bloc/bloc.h"
#include "app/common/utils/logger.h"

namespace zelmora::detail {

QString typeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
  std::free(demangled);
  return name;
}

void logHandlerFailure(const std::type_info& event, const QString& error) {
  logger().e(QStringLiteral("[BLOC] handler of %1 failed").arg(typeName(event)), error);
}

void logUnhandledEvent(const std::type_info& event) {
  logger().e(QStringLiteral("[BLOC] no handler registered for %1").arg(typeName(event)));
}

Channel::Channel(const std::type_info& type, Invoke invoke, EventPolicy policy,
                 std::shared_ptr<TimerScheduler> timers,
                 std::function<std::shared_ptr<const void>()> owner)
    : type_(&type),
      invoke_(std::move(invoke)),
      policy_(policy),
      timers_(std::move(timers)),
      owner_(std::move(owner)) {}

void Channel::add(Event event) {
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
      timer_ = schedule(&Channel::fireDebounce);
      break;
    case Kind::throttle:
      if (windowOpen_) {
        // Overwrites an event already held. With a window of 100 ms and events at 0, 30 and 60,
        // the first runs at once, the second is lost, and the third runs at 100 and opens a window
        // until 200.
        held_ = std::move(event);
      } else {
        // The window opens first so that an event the handler adds is held, not passed.
        openWindow();
        startLatest(std::move(event));
      }
      break;
  }
}

void Channel::close() {
  closed_ = true;
  queue_.clear();
  held_.reset();
  timer_.cancel();
  // Covers the latest-wins kinds, which are the ones that set latest_; other runs see the closed
  // core in Emitter::isDone().
  if (latest_) latest_->active = false;
}

TimerHandle Channel::schedule(void (*onFire)(Channel&)) {
  // Weak, so that a pending timer does not keep the channel alive.
  std::weak_ptr<Channel> weak = shared_from_this();
  return timers_->callAfter(policy_.window, [weak, onFire] {
    if (auto c = weak.lock(); c && !c->closed_) onFire(*c);
  });
}

void Channel::fireDebounce(Channel& c) {
  if (auto e = std::exchange(c.held_, nullptr)) c.startLatest(std::move(e));
}

void Channel::fireThrottle(Channel& c) {
  c.windowOpen_ = false;
  if (auto e = std::exchange(c.held_, nullptr)) {
    c.openWindow();
    c.startLatest(std::move(e));
  }
}

void Channel::openWindow() {
  windowOpen_ = true;
  timer_ = schedule(&Channel::fireThrottle);
}

// The new run is the latest before its handler starts: an event the handler adds before its
// first await must supersede it.
void Channel::startLatest(Event event) {
  if (latest_) latest_->active = false;
  latest_ = std::make_shared<RunToken>();
  start(std::move(event), latest_);
}

void Channel::drain() {
  // A handler that ends without suspending gets here again through finished(), inside start()
  // below. Returning leaves the next event to the outer loop, so a long queue does not deepen the
  // stack.
  if (draining_) return;
  draining_ = true;
  while (!closed_ && running_ == 0 && !queue_.empty()) {
    Event next = std::move(queue_.front());
    queue_.pop_front();
    start(std::move(next));
  }
  draining_ = false;
}

void Channel::start(Event event, std::shared_ptr<RunToken> token) {
  // Counted before run(), because the coroutine starts at once and may already have finished when
  // the call returns.
  ++running_;
  run(shared_from_this(), std::move(event), std::move(token), owner_());
}

void Channel::finished(const std::shared_ptr<RunToken>& token) {
  token->active = false;
  --running_;
  if (policy_.kind == EventPolicy::Kind::sequential) drain();
}

// Owns the event and keeps the channel, and the bloc when it is shared, alive for the whole
// run. The bloc may be destroyed when `keep` goes at the end; the channel outlives it.
QCoro::Task<> Channel::run(std::shared_ptr<Channel> self, Event event,
                           std::shared_ptr<RunToken> token, std::shared_ptr<const void> keep) {
  static_cast<void>(keep);
  // Exceptions end here, so finished() is reached after a failure too. Otherwise running_ would
  // stay above zero, and a droppable type would drop every later event while a sequential queue
  // stood still.
  try {
    auto handled = self->invoke_(event.get(), token);
    co_await std::move(handled);
  } catch (const std::exception& error) {
    logHandlerFailure(*self->type_, QString::fromUtf8(error.what()));
  } catch (...) {
    logHandlerFailure(*self->type_, QStringLiteral("unknown error"));
  }
  self->finished(token);
}

}  // namespace zelmora::detail
