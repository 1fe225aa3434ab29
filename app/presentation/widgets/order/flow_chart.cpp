#include "app/presentation/widgets/order/flow_chart.h"

#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>

namespace zelmora {

FlowChart::FlowChart(Dashboard& dashboard, Builder builder, QWidget* parent)
    : QGraphicsView(parent), dashboard_(dashboard), builder_(std::move(builder)) {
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
  for (const FlowElement& e : dashboard_.scaledElements()) build(e);
}

FlowChart::~FlowChart() {
  dashboard_.removeListener(listener_);
}

void FlowChart::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  const QSize room = viewport()->size();
  scene()->setSceneRect(0, 0, room.width(), room.height());
  dashboard_.setPlanSize(QSizeF(room));
}

void FlowChart::changed(Dashboard::Change change, const QString& id) {
  switch (change) {
    case Dashboard::Change::added:
    case Dashboard::Change::updated:
      drop(id);
      if (const FlowElement* e = dashboard_.scaledElement(id)) build(*e);
      break;
    case Dashboard::Change::removed:
      drop(id);
      break;
    case Dashboard::Change::rescaled:
      for (auto it = proxies_.cbegin(); it != proxies_.cend(); ++it) place(it.key());
      break;
  }
}

void FlowChart::build(const FlowElement& element) {
  QWidget* widget = builder_ ? builder_(element) : nullptr;
  if (!widget) return;
  widget->setMinimumSize(0, 0);
  auto* proxy = scene()->addWidget(widget);
  // The item takes Tab as its widget does (a proxy takes every kind of focus of its own).
  proxy->setFocusPolicy(widget->focusPolicy());
  proxies_.insert(element.id, proxy);
  place(element.id);
}

void FlowChart::place(const QString& id) {
  auto* proxy = proxies_.value(id);
  const FlowElement* e = dashboard_.scaledElement(id);
  if (!proxy || !e) return;
  proxy->setRotation(0);
  proxy->setPos(e->position);
  proxy->resize(e->size);
  proxy->setTransformOriginPoint(e->size.width() / 2, e->size.height() / 2);
  proxy->setRotation(e->rotation);
}

void FlowChart::drop(const QString& id) {
  if (auto* proxy = proxies_.take(id)) {
    scene()->removeItem(proxy);
    proxy->deleteLater();  // the widget may be reporting the tap that led here
  }
}

QWidget* FlowChart::widgetFor(const QString& id) const {
  auto* proxy = proxies_.value(id);
  return proxy ? proxy->widget() : nullptr;
}

QRectF FlowChart::placeOf(const QString& id) const {
  auto* proxy = proxies_.value(id);
  return proxy ? QRectF(proxy->pos(), proxy->size()) : QRectF();
}

double FlowChart::rotationOf(const QString& id) const {
  auto* proxy = proxies_.value(id);
  return proxy ? proxy->rotation() : 0;
}

QPoint FlowChart::mapFromElement(const QString& id, QPointF point) const {
  auto* proxy = proxies_.value(id);
  if (!proxy) return {};
  return mapFromScene(proxy->mapToScene(point));
}

}  // namespace zelmora
