/*
 * Holds floor-plan elements twice, as fractions of the plan and as copies scaled to its current
 * size. Additions, updates and removals touch both lists, while a new size rebuilds the scaled one
 * from the fractions, so rounding does not build up. Listeners are told after the lists have
 * changed and can read the new state at once.
 */
#include "app/data/models/floor_plan.h"

#include <QtCore/QUuid>

#include <algorithm>

namespace zelmora {

namespace {

QString idOrNew(const QString& id) {
  return id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id;
}

}  // namespace

FlowElement FlowElement::scaledTo(const QSizeF& plan) const {
  FlowElement copy = *this;
  // A position of (0.5, 0.25) on an 800 by 600 plan becomes (400, 150).
  copy.position = {position.x() * plan.width(), position.y() * plan.height()};
  copy.size = {size.width() * plan.width(), size.height() * plan.height()};
  return copy;
}

QString Dashboard::addFlowElement(FlowElement element) {
  element.id = idOrNew(element.id);
  elements_.push_back(element);
  scaled_.push_back(element.scaledTo(size_));
  notify(Change::added, element.id);
  return element.id;
}

bool Dashboard::updatedElement(FlowElement element) {
  element.id = idOrNew(element.id);
  for (FlowElement& kept : elements_) {
    if (kept.id == element.id) kept = element;
  }
  bool found = false;
  for (FlowElement& scaled : scaled_) {
    if (scaled.id != element.id) continue;
    scaled = element.scaledTo(size_);
    found = true;
  }
  notify(Change::updated, element.id);
  return found;
}

void Dashboard::removeElementById(const QString& id) {
  const auto same = [&id](const FlowElement& e) { return e.id == id; };
  std::erase_if(elements_, same);
  std::erase_if(scaled_, same);
  notify(Change::removed, id);
}

void Dashboard::setDashboardSize(const QSizeF& size) {
  // QSizeF compares with a small tolerance, so a negligible difference causes no rescale and no
  // notification.
  if (size == size_) return;
  size_ = size;
  scaled_.clear();
  for (const FlowElement& e : elements_) scaled_.push_back(e.scaledTo(size_));
  notify(Change::rescaled, QString());
}

// The pointer refers into the scaled list: adding, removing or rescaling elements can invalidate
// it, so it should not be kept. Null means no such id.
const FlowElement* Dashboard::scaledElement(const QString& id) const {
  auto found = std::find_if(scaled_.begin(), scaled_.end(),
                            [&id](const FlowElement& e) { return e.id == id; });
  return found == scaled_.end() ? nullptr : &*found;
}

int Dashboard::addListener(Listener listener) {
  listeners_.emplace_back(nextHandle_, std::move(listener));
  // Handles only count upwards, so a removed listener's handle is not given to a later one.
  return nextHandle_++;
}

void Dashboard::removeListener(int handle) {
  std::erase_if(listeners_, [handle](const auto& entry) { return entry.first == handle; });
}

void Dashboard::notify(Change change, const QString& id) {
  // A listener may remove itself or others while being told.
  const auto listeners = listeners_;
  for (const auto& [handle, listener] : listeners) {
    if (listener) listener(change, id);
  }
}

}  // namespace zelmora
