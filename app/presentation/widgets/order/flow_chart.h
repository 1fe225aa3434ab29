#pragma once

// The view of a floor-plan model: fills the room it is given, tells the model its size (which
// rescales the elements), and draws each scaled element at its place and size, turned clockwise
// about its centre. An element is a widget (in a proxy) or, where many are drawn, a graphics
// item painted directly. The free plan ignores taps. Only the changed element is rebuilt.

#include <QtCore/QHash>
#include <QtWidgets/QGraphicsView>

#include <functional>

#include "app/data/models/floor_plan.h"

class QGraphicsWidget;

namespace zelmora {

class FlowChart : public QGraphicsView {
  Q_OBJECT

 public:
  // The widget drawn inside an element; owned by the view from then on.
  using Builder = std::function<QWidget*(const FlowElement&)>;
  // The item drawn for an element, sized and placed by the view; owned by it from then on.
  using ItemBuilder = std::function<QGraphicsWidget*(const FlowElement&)>;

  FlowChart(Dashboard& dashboard, Builder builder, QWidget* parent = nullptr);
  FlowChart(Dashboard& dashboard, ItemBuilder builder, QWidget* parent = nullptr);
  ~FlowChart() override;

  // The widget drawn for an element, or none (also for an item).
  QWidget* widgetFor(const QString& id) const;
  QGraphicsWidget* itemFor(const QString& id) const;
  // Where an element is drawn before its rotation, in view coordinates.
  QRectF placeOf(const QString& id) const;
  double rotationOf(const QString& id) const;
  // A point of an element in view coordinates, rotation included.
  QPoint mapFromElement(const QString& id, QPointF point) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setUp();
  void changed(Dashboard::Change change, const QString& id);
  void build(const FlowElement& element);
  void place(const QString& id);
  void drop(const QString& id);

  Dashboard& dashboard_;
  Builder builder_;
  ItemBuilder itemBuilder_;
  int listener_ = 0;
  QHash<QString, QGraphicsWidget*> items_;
};

}  // namespace zelmora
