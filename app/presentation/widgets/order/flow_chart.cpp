/*
 * Keeps one graphics item per floor-plan element, keyed by element id, in step with the dashboard.
 * Changes arrive through a listener: added and updated elements are built anew, removed ones
 * dropped, and a rescale only moves the existing items. Sizes flow the other way, from the
 * viewport to the dashboard, whose scaled elements place() then reads back. The dashboard is held
 * by reference and must outlive the view.
 */
#include "app/presentation/widgets/order/flow_chart.h"

#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>

namespace zelmora {

FlowChart::FlowChart(Dashboard& dashboard, Builder builder, QWidget* parent)
    : QGraphicsView(parent), dashboard_(dashboard), builder_(std::move(builder)) {
  setUp();
}

FlowChart::FlowChart(Dashboard& dashboard, ItemBuilder builder, QWidget* parent)
    : QGraphicsView(parent), dashboard_(dashboard), itemBuilder_(std::move(builder)) {
  setUp();
}

void FlowChart::setUp() {
  setObjectName(QStringLiteral("flowChart"));
  setScene(new QGraphicsScene(this));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setRenderHint(QPainter::Antialiasing);
  setStyleSheet(QStringLiteral("background: transparent;"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  listener_ = dashboard_.addListener(
      [this](Dashboard::Change change, const QString& id) { changed(change, id); });
  for (const FlowElement& e : dashboard_.elements()) build(e);
}

// The listener captures this, so it must be gone before the view is.
FlowChart::~FlowChart() {
  dashboard_.removeListener(listener_);
}

void FlowChart::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  const QSize room = viewport()->size();
  // The scene is exactly as large as the viewport, so one scene unit is one pixel and nothing
  // scrolls: an 800 x 600 viewport gives a scene from (0, 0) to (800, 600).
  scene()->setSceneRect(0, 0, room.width(), room.height());
  dashboard_.setDashboardSize(QSizeF(room));
}

void FlowChart::changed(Dashboard::Change change, const QString& id) {
  switch (change) {
    case Dashboard::Change::added:
    case Dashboard::Change::updated:
      // Dropping first also covers an id that is already drawn, so an element never has two items.
      // If the model has no scaled element for the id, nothing is drawn.
      drop(id);
      if (const FlowElement* e = dashboard_.scaledElement(id)) build(*e);
      break;
    case Dashboard::Change::removed:
      drop(id);
      break;
    case Dashboard::Change::rescaled:
      for (auto it = items_.cbegin(); it != items_.cend(); ++it) place(it.key());
      break;
  }
}

void FlowChart::build(const FlowElement& element) {
  QGraphicsWidget* item = nullptr;
  if (itemBuilder_) {
    item = itemBuilder_(element);
    if (item) scene()->addItem(item);
  } else if (QWidget* widget = builder_ ? builder_(element) : nullptr) {
    // Without this the widget's own minimum would stop place() from shrinking the proxy to a small
    // element.
    widget->setMinimumSize(0, 0);
    auto* proxy = scene()->addWidget(widget);
    // The item takes Tab as its widget does (a proxy takes every kind of focus of its own).
    proxy->setFocusPolicy(widget->focusPolicy());
    item = proxy;
  }
  if (!item) return;
  // Must precede place(), which finds the item by its id. A builder that returns null leaves no
  // entry, and later calls for that id do nothing.
  items_.insert(element.id, item);
  place(element.id);
}

void FlowChart::place(const QString& id) {
  auto* item = items_.value(id);
  const FlowElement* e = dashboard_.scaledElement(id);
  if (!item || !e) return;
  item->setRotation(0);
  item->setPos(e->position);
  item->resize(e->size);
  // Turning about the centre keeps it fixed: an 80 x 40 element at (100, 50) has its origin at
  // (40, 20), so its centre stays at (140, 70) at any angle.
  item->setTransformOriginPoint(e->size.width() / 2, e->size.height() / 2);
  item->setRotation(e->rotation);
}

void FlowChart::drop(const QString& id) {
  if (auto* item = items_.take(id)) {
    // Removing an item from the scene hands its ownership back to the caller, so it has to be
    // deleted here.
    scene()->removeItem(item);
    item->deleteLater();  // it may be reporting the tap that led here
  }
}

QWidget* FlowChart::widgetFor(const QString& id) const {
  auto* proxy = qobject_cast<QGraphicsProxyWidget*>(items_.value(id));
  return proxy ? proxy->widget() : nullptr;
}

QGraphicsWidget* FlowChart::itemFor(const QString& id) const {
  return items_.value(id);
}

QRectF FlowChart::placeOf(const QString& id) const {
  auto* item = items_.value(id);
  return item ? QRectF(item->pos(), item->size()) : QRectF();
}

double FlowChart::rotationOf(const QString& id) const {
  auto* item = items_.value(id);
  return item ? item->rotation() : 0;
}

// An unknown id gives (0, 0), which looks the same as a real point in the top left corner.
QPoint FlowChart::mapFromElement(const QString& id, QPointF point) const {
  auto* item = items_.value(id);
  if (!item) return {};
  return mapFromScene(item->mapToScene(point));
}

}  // namespace zelmora
