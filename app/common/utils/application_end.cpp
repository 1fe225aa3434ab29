/*
 * Keeps a table of callbacks that run as the Qt application object is destroyed, and an awaiter
 * that finishes on its timer or on such a callback. Ids count up, so the ordered map runs the
 * callbacks in the order they were added.
 */
#include "app/common/utils/application_end.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <map>
#include <utility>

namespace zelmora {

namespace {

struct Ends {
  std::map<int, std::function<void()>> ends;
  int next = 0;
  bool registered = false;
};

Ends& ends() {
  static Ends e;
  return e;
}

void endAll() {
  auto& e = ends();
  e.registered = false;
  // Each callback leaves the map before it runs, and the first entry is looked up anew, because a
  // callback may add or remove entries.
  while (!e.ends.empty()) {
    auto end = std::move(e.ends.begin()->second);
    e.ends.erase(e.ends.begin());
    end();
  }
}

}  // namespace

namespace application_end {

int add(std::function<void()> end) {
  if (!QCoreApplication::instance()) return 0;
  auto& e = ends();
  if (!e.registered) {
    // Post routines run once per application object; the next one registers again.
    qAddPostRoutine(&endAll);
    e.registered = true;
  }
  const int id = ++e.next;
  e.ends.emplace(id, std::move(end));
  return id;
}

void remove(int id) {
  if (id) ends().ends.erase(id);
}

}  // namespace application_end

TimerOrEnd::TimerOrEnd(QTimer& timer) : timer_(timer) {}

TimerOrEnd::~TimerOrEnd() {
  application_end::remove(endId_);
}

bool TimerOrEnd::await_ready() const {
  return !timer_.isActive();
}

void TimerOrEnd::await_suspend(std::coroutine_handle<> handle) {
  handle_ = handle;
  context_ = std::make_unique<QObject>();
  QObject::connect(&timer_, &QTimer::timeout, context_.get(), [this] { finish(); });
  endId_ = application_end::add([this] {
    ended_ = true;
    finish();
  });
}

void TimerOrEnd::finish() {
  // Taking the handle first lets only one of timer and end resume the coroutine. The resume stays
  // last, as it may destroy this awaiter.
  auto handle = std::exchange(handle_, nullptr);
  if (!handle) return;
  application_end::remove(std::exchange(endId_, 0));
  context_.reset();
  handle.resume();
}

}  // namespace zelmora
