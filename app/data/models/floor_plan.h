#pragma once

// The floor-plan model: elements kept in plan fractions, and a copy scaled to the plan's size
// (which starts empty). Every change is told to the listeners with what changed, so a view can
// rebuild one element instead of the whole plan.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <functional>
#include <vector>

namespace zelmora {

struct FlowElement {
  QString id;
  QPointF position;  // top-left corner
  QSizeF size;
  double rotation = 0;  // degrees, clockwise about the centre

  bool operator==(const FlowElement&) const = default;

  // Position and size multiplied by the plan's width and height; rotation kept.
  FlowElement scaledTo(const QSizeF& plan) const;
};

class Dashboard {
 public:
  enum class Change { added, updated, removed, rescaled };
  // `id` names the element for added, updated and removed; it is empty for rescaled.
  using Listener = std::function<void(Change change, const QString& id)>;

  // Keeps the element as given and adds its scaled copy; an empty id becomes a random UUID.
  // Returns the id the element got.
  QString addFlowElement(FlowElement element);
  // Replaces the kept and the scaled element with the element's id; false (and nothing added)
  // when no scaled element has that id. An empty id becomes a random UUID first.
  bool updatedElement(FlowElement element);
  // Removes every kept and scaled element with `id`.
  void removeElementById(const QString& id);
  // The plan's size as its view measured it; a different size rescales every element.
  void setDashboardSize(const QSizeF& size);

  // The elements scaled to the plan, in drawing order (later ones on top).
  const std::vector<FlowElement>& elements() const { return scaled_; }
  // The same elements in plan fractions, as given.
  const std::vector<FlowElement>& ratioElements() const { return elements_; }
  const FlowElement* scaledElement(const QString& id) const;
  QSizeF dashboardSize() const { return size_; }

  // Returns a handle for removeListener.
  int addListener(Listener listener);
  void removeListener(int handle);

 private:
  void notify(Change change, const QString& id);

  std::vector<FlowElement> elements_;
  std::vector<FlowElement> scaled_;
  QSizeF size_{0, 0};
  std::vector<std::pair<int, Listener>> listeners_;
  int nextHandle_ = 1;
};

}  // namespace zelmora
