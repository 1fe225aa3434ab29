#include "app/common/queue/queue_manager.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <QCoro/QCoroSignal>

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
    Job job = std::move(queue->waiting.front());
    queue->waiting.pop_front();
    queue->running = true;
    co_await job.run();
    queue->running = false;
    job.deliver();
    // Tasks added during the pause wait for it too, so the gap holds whenever the next one comes.
    co_await pause();
  }
  queue->active = false;
}

QCoro::Task<> QueueManager::pause() {
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  // A timer may wake a little early; never start the next task before the full gap has passed.
  for (qint64 left = kTaskGap.count(); left > 0; left = kTaskGap.count() - elapsed.elapsed()) {
    timer.start(static_cast<int>(left));
    co_await qCoro(&timer, &QTimer::timeout);
  }
}

}  // namespace zelmora
