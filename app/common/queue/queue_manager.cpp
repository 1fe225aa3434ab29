#include "app/common/queue/queue_manager.h"

#include <QtCore/QTimer>

#include <stdexcept>
#include <utility>

#include "app/common/utils/application_end.h"

namespace zelmora {

QueueManager& QueueManager::instance() {
  static QueueManager manager;
  return manager;
}

int QueueManager::pendingFor(const QString& name) const {
  const auto it = queues_.constFind(name);
  if (it == queues_.constEnd()) return 0;
  const Queue& queue = **it;
  return static_cast<int>(queue.waiting.size()) + (queue.running ? 1 : 0);
}

void QueueManager::enqueue(const QString& name, Job job) {
  if (!endId_)
    endId_ = application_end::add([this] {
      endId_ = 0;
      dropWaiting();
    });
  auto& slot = queues_[name];
  if (!slot) slot = std::make_shared<Queue>();
  slot->waiting.push_back(std::move(job));
  if (!slot->active) {
    slot->active = true;
    drain(slot.get());  // runs on its own; queues live for the whole process
  }
}

QCoro::Task<> QueueManager::drain(Queue* queue) {
  while (!queue->waiting.empty()) {
    // Also a task added some time after the last one ended waits out the rest of the gap.
    if (queue->sinceLastEnd.isValid()) co_await pauseAfter(queue->sinceLastEnd);
    if (queue->waiting.empty()) break;  // dropped at the application's end during the pause
    Job job = std::move(queue->waiting.front());
    queue->waiting.pop_front();
    queue->running = true;
    co_await job.run();
    queue->running = false;
    queue->sinceLastEnd.start();
    job.deliver(nullptr);
  }
  queue->active = false;  // an idle queue keeps no timer and no suspended loop
}

void QueueManager::dropWaiting() {
  for (const std::shared_ptr<Queue>& queue : std::as_const(queues_)) {
    std::deque<Job> dropped = std::move(queue->waiting);
    queue->waiting.clear();
    for (Job& job : dropped)
      job.deliver(std::make_exception_ptr(
          std::runtime_error("the application ended before the queued task started")));
  }
}

QCoro::Task<> QueueManager::pauseAfter(QElapsedTimer sinceLastEnd) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  // A timer may wake a little early; never start the next task before the full gap has passed.
  for (qint64 left = kTaskGap.count() - sinceLastEnd.elapsed(); left > 0;
       left = kTaskGap.count() - sinceLastEnd.elapsed()) {
    timer.start(static_cast<int>(left));
    // No event loop runs after the application's end: the loop goes on at once then (the
    // tasks still waiting were dropped).
    TimerOrEnd wait(timer);
    co_await wait;
    if (wait.ended()) co_return;
  }
}

}  // namespace zelmora
