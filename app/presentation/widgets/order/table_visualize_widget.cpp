#include "app/presentation/widgets/order/table_visualize_widget.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QKeyEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/common/di/app_handler.h"
#include "app/common/utils/clock.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/choose_table_visualize_widget.h"
#include "app/presentation/widgets/order/flow_chart.h"
#include "app/presentation/widgets/order/table_card_host.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// ---- one table ------------------------------------------------------------------------------

TablePlanCard::TablePlanCard(TableInfo table, std::shared_ptr<TableCardHost> host)
    : table_(std::move(table)), host_(std::move(host)) {
  setObjectName(u"table_"_s + table_.id.value_or(QString()));
  setAcceptedMouseButtons(Qt::LeftButton);
  setCursor(Qt::PointingHandCursor);
}

const TableCardLayout& TablePlanCard::cardLayout() const {
  const DateTime at = DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds());
  const qint64 minute = at.microsecondsSinceEpoch() / 60'000'000;
  if (!layout_ || layoutSize_ != size() || layoutMinute_ != minute) {
    TableCardLayout next = TableCardPainter::layout(
        table_, {.isVisualize = true, .isMobile = AppHandler::instance().isSmallDevice()}, size(),
        at);
    if (layout_) TableCardPainter::keepShaped(next, *layout_);
    layout_ = std::move(next);
    layoutSize_ = size();
    layoutMinute_ = minute;
    ++layoutVersion_;
  }
  return *layout_;
}

namespace {

// A painter's transform without its whole-pixel offset, and that offset.
std::pair<QTransform, QPointF> splitOffset(const QTransform& world) {
  const QPointF whole(std::floor(world.dx()), std::floor(world.dy()));
  return {world * QTransform::fromTranslate(-whole.x(), -whole.y()), whole};
}

}  // namespace

bool TablePlanCard::imageStale(const QTransform& world, double ratio) const {
  cardLayout();
  return image_.isNull() || imageVersion_ != layoutVersion_ ||
         imageTransform_ != splitOffset(world).first || imageRatio_ != ratio;
}

QImage TablePlanCard::startImage(const QTransform& world, double ratio,
                                 QPainter::RenderHints hints) {
  const QTransform rest = splitOffset(world).first;
  // The antialiased edge reaches half a pixel past the frame.
  const QRect pixels = (rest * QTransform::fromScale(ratio, ratio))
                           .mapRect(QRectF(QPointF(0, 0), size()))
                           .adjusted(-1, -1, 1, 1)
                           .toAlignedRect();
  QImage before = std::exchange(
      image_, QImage(pixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied));
  image_.setDevicePixelRatio(ratio);
  imageOrigin_ = QPointF(pixels.topLeft()) / ratio;
  imageTransform_ = rest;
  imageRatio_ = ratio;
  imageHints_ = hints;
  imageVersion_ = 0;
  return before;
}

void TablePlanCard::renderShapes() {
  image_.fill(Qt::transparent);
  paintImage(TableCardPainter::Parts::shapes);
}

void TablePlanCard::renderTexts() {
  paintImage(TableCardPainter::Parts::texts);
  imageVersion_ = layoutVersion_;
}

void TablePlanCard::paintImage(TableCardPainter::Parts parts) {
  QPainter p(&image_);
  p.setRenderHints(imageHints_);
  p.setTransform(imageTransform_ * QTransform::fromTranslate(-imageOrigin_.x(), -imageOrigin_.y()));
  TableCardPainter::paint(p, QRectF(QPointF(0, 0), size()), *layout_, parts);
}

void TablePlanCard::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QTransform world = painter->worldTransform();
  const double ratio = painter->device()->devicePixelRatioF();
  if (imageStale(world, ratio)) {
    startImage(world, ratio, painter->renderHints());
    renderShapes();
    renderTexts();
  }
  painter->save();
  painter->setWorldTransform(
      QTransform::fromTranslate(splitOffset(world).second.x(), splitOffset(world).second.y()));
  painter->drawImage(imageOrigin_, image_);
  painter->restore();
}

QPainterPath TablePlanCard::shape() const {
  const TableCardLayout& l = cardLayout();
  QPainterPath path;
  if (l.round)
    path.addEllipse(l.card);
  else
    path.addRoundedRect(l.card, l.radius, l.radius);
  return path;
}

void TablePlanCard::tap() {
  if (host_) host_->open(table_);
}

void TablePlanCard::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  pressed_ = event->button() == Qt::LeftButton;
}

void TablePlanCard::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  const bool tapped = pressed_ && shape().contains(event->pos());
  pressed_ = false;
  if (tapped) tap();
}

// ---- the plan -------------------------------------------------------------------------------

TableVisualizeWidget::TableVisualizeWidget(SharedList<TableInfo> tables,
                                           std::shared_ptr<TableCardHost> host, QWidget* parent)
    : QScrollArea(parent),
      tables_(std::move(tables)),
      host_(std::move(host)),
      dashboard_(std::make_unique<Dashboard>()) {
  setObjectName(QStringLiteral("tableVisualize"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidgetResizable(false);
  setFocusPolicy(Qt::StrongFocus);
  canvas_ = new QWidget;
  canvas_->setObjectName(QStringLiteral("tablePlanCanvas"));
  canvas_->setFocusPolicy(Qt::NoFocus);
  chart_ = new FlowChart(
      *dashboard_,
      FlowChart::ItemBuilder([this](const FlowElement& e) -> QGraphicsWidget* { return build(e); }),
      canvas_);
  chart_->setFocusPolicy(Qt::NoFocus);
  // A resize moves every card, and the view's default keeps the exact union of their old and
  // new places: a region of hundreds of rectangles, grown one at a time. The bounding rectangle
  // repaints the same pixels from the kept images.
  chart_->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
  chartViewport_ = chart_->viewport();
  chart_->viewport()->installEventFilter(this);
  focusFrame_ = chart_->scene()->addPath(QPainterPath());
  focusFrame_->setZValue(1e9);
  focusFrame_->setPen(QPen(QColor::fromRgba(AppColors::focusFrame), 3));
  focusFrame_->setVisible(false);
  setWidget(canvas_);
  // The viewport under it fills the same colour: the canvas filled it again at every paint.
  canvas_->setAutoFillBackground(false);
  const auto relayout = [this](Dashboard::Change, const QString&) {
    if (focusFrame_) placeFocusFrame();
  };
  dashboard_->addListener(relayout);
  // Seat times move on the minute; one timer redraws the whole plan while it is shown.
  minute_.setInterval(60'000);
  connect(&minute_, &QTimer::timeout, this, [this] { chart_->viewport()->update(); });
}

TableVisualizeWidget::~TableVisualizeWidget() {
  focusFrame_ = nullptr;
  delete canvas_;  // the chart listens to the model, which goes next
  canvas_ = nullptr;
  chart_ = nullptr;
}

double TableVisualizeWidget::canvasHeight(const std::vector<TableInfo>& tables, double viewHeight) {
  std::optional<double> smallest;
  for (const TableInfo& table : tables)
    if (table.isVisualize && table.ratioHeight > 0.01)
      smallest = std::min(smallest.value_or(table.ratioHeight), table.ratioHeight);
  if (!smallest) return viewHeight;
  const double cap = std::max(4 * viewHeight, Scale::w(3500));
  return std::max(viewHeight, std::min(Scale::w(180) / *smallest, cap));
}

void TableVisualizeWidget::layoutCanvas() {
  const QSize view = viewport()->size();
  const int height = static_cast<int>(std::round(canvasHeight(*tables_, view.height())));
  chart_->setGeometry(0, 0, view.width(), height);
  canvas_->resize(view.width(), height + Scale::px(Scale::w(120)));
}

void TableVisualizeWidget::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  layoutCanvas();
}

void TableVisualizeWidget::hideEvent(QHideEvent* event) {
  QScrollArea::hideEvent(event);
  minute_.stop();
}

void TableVisualizeWidget::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  layoutCanvas();
  minute_.start();
  if (started_) return;
  started_ = true;
  // The first frame is an empty plan; the tables come in 50 ms later.
  QTimer::singleShot(50, this, [this] { start(); });
}

bool TableVisualizeWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chartViewport_ && event->type() == QEvent::Paint)
    renderStaleCards(static_cast<QPaintEvent*>(event)->rect());
  return QScrollArea::eventFilter(watched, event);
}

void TableVisualizeWidget::renderStaleCards(const QRect& area) {
  const QTransform view = chart_->viewportTransform();
  const double ratio = chart_->viewport()->devicePixelRatioF();
  std::vector<std::pair<TablePlanCard*, QTransform>> stale;
  for (QGraphicsItem* item : chart_->items(area, Qt::IntersectsItemBoundingRect))
    if (auto* card = qobject_cast<TablePlanCard*>(item->toGraphicsObject())) {
      const QTransform world = card->deviceTransform(view);
      if (card->imageStale(world, ratio)) stale.emplace_back(card, world);
    }
  if (stale.size() < 2) return;  // a card painted alone paints its own
  const QPainter::RenderHints hints = chart_->renderHints();
  // The images are made here: made on the pool's threads, they would grow those threads' own
  // heaps, which keep what they held. The ones they replace are freed once the new ones are
  // painted.
  std::vector<QImage> replaced;
  replaced.reserve(stale.size());
  for (auto& [card, world] : stale) replaced.push_back(card->startImage(world, ratio, hints));
  // Filled on a thread of the global pool, the raster engine fills each run of spans on that
  // thread: from this one it splits every fill of more than a few lines over the pool and waits
  // for it. A few of the pool's threads take the cards' shapes in turn instead (a resize makes
  // every image in view again), and this thread puts each card's texts over its shapes as soon
  // as they are there, with its own fonts (another thread would load its own). While the next
  // card's shapes are not there, it paints the shapes of a card none of them has taken yet.
  constexpr std::size_t kCardsPerThread = 8;
  constexpr std::size_t kThreads = 4;
  const std::size_t n = stale.size();
  const std::size_t threads = std::clamp<std::size_t>(n / kCardsPerThread, 1, kThreads);
  std::atomic<std::size_t> next{0};
  const auto shaped = std::make_unique<std::atomic<bool>[]>(n);
  QSemaphore finished;
  int started = 0;
  // False once every card is taken.
  const auto takeCard = [&] {
    const std::size_t i = next++;
    if (i >= n) return false;
    stale[i].first->renderShapes();
    shaped[i].store(true, std::memory_order_release);
    shaped[i].notify_one();
    return true;
  };
  for (std::size_t t = 0; t < threads; ++t)
    if (QThreadPool::globalInstance()->tryStart([&] {
          while (takeCard()) {
          }
          finished.release();
        }))
      ++started;
  for (std::size_t i = 0; i < n; ++i) {
    while (!shaped[i].load(std::memory_order_acquire))
      if (!takeCard()) shaped[i].wait(false, std::memory_order_acquire);
    stale[i].first->renderTexts();
  }
  finished.acquire(started);  // the threads still read `next` after the last card
}

void TableVisualizeWidget::start() {
  filled_ = true;
  // The list current now: one that came before this pass replaced the first without drawing.
  for (const TableInfo& table : *tables_)
    if (table.isVisualize) addTable(table);
}

void TableVisualizeWidget::setTables(SharedList<TableInfo> tables) {
  if (tables == tables_) return;
  const SharedList<TableInfo> before = std::exchange(tables_, std::move(tables));
  layoutCanvas();  // the smallest table may have changed
  if (!filled_) return;
  const TablePlanChanges changes = planChanges(*before, *tables_);
  for (const QString& id : changes.removed) {
    dashboard_->removeElementById(id);
    std::erase_if(drawn_, [&id](const auto& e) { return e.first == id; });
  }
  for (const TableInfo& table : changes.added) addTable(table);
  for (const TableInfo& table : changes.updated) {
    const QString id = table.id.value_or(QString());
    bool known = false;
    for (auto& entry : drawn_)
      if (entry.first == id) {
        entry.second = table;
        known = true;
      }
    FlowElement e = tableElement(table);
    // A table listed before but not placed has no element yet: it is added on top.
    if (!known || id.isEmpty() || !dashboard_->updatedElement(e)) addTable(table);
  }
  if (!focusedId_.isEmpty() && !tableOf(focusedId_)) focusedId_.clear();
  placeFocusFrame();
}

void TableVisualizeWidget::addTable(const TableInfo& table) {
  FlowElement e = tableElement(table);
  if (e.id.isEmpty()) e.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  std::erase_if(drawn_, [&e](const auto& entry) { return entry.first == e.id; });
  drawn_.emplace_back(e.id, table);
  dashboard_->addFlowElement(e);
}

QGraphicsWidget* TableVisualizeWidget::build(const FlowElement& element) {
  const TableInfo* table = tableOf(element.id);
  return table ? new TablePlanCard(*table, host_) : nullptr;
}

const TableInfo* TableVisualizeWidget::tableOf(const QString& id) const {
  for (const auto& [element, table] : drawn_)
    if (element == id) return &table;
  return nullptr;
}

TablePlanCard* TableVisualizeWidget::cardOf(const QString& tableId) const {
  return qobject_cast<TablePlanCard*>(chart_->itemFor(tableId));
}

std::vector<QString> TableVisualizeWidget::readingOrder() const {
  std::vector<std::pair<QPointF, QString>> centres;
  for (const FlowElement& e : dashboard_->elements())
    centres.emplace_back(QRectF(e.position, e.size).center(), e.id);
  std::stable_sort(centres.begin(), centres.end(), [](const auto& a, const auto& b) {
    if (a.first.y() != b.first.y()) return a.first.y() < b.first.y();
    return a.first.x() < b.first.x();
  });
  std::vector<QString> ids;
  for (const auto& [centre, id] : centres) ids.push_back(id);
  return ids;
}

void TableVisualizeWidget::moveFocus(int step) {
  const std::vector<QString> order = readingOrder();
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), focusedId_);
  if (at == order.end()) {
    focusedId_ = step > 0 ? order.front() : order.back();
  } else {
    const auto index = std::clamp<std::ptrdiff_t>((at - order.begin()) + step, 0,
                                                  static_cast<std::ptrdiff_t>(order.size()) - 1);
    focusedId_ = order[static_cast<size_t>(index)];
  }
  placeFocusFrame();
  if (const FlowElement* e = dashboard_->scaledElement(focusedId_))
    ensureVisible(static_cast<int>(e->position.x() + e->size.width() / 2),
                  static_cast<int>(e->position.y() + e->size.height() / 2),
                  static_cast<int>(e->size.width() / 2) + 8,
                  static_cast<int>(e->size.height() / 2) + 8);
}

void TableVisualizeWidget::placeFocusFrame() {
  if (!focusFrame_) return;
  const FlowElement* e = focusedId_.isEmpty() ? nullptr : dashboard_->scaledElement(focusedId_);
  if (!e || !hasFocus()) {
    focusFrame_->setVisible(false);
    return;
  }
  const QRectF box(e->position, e->size);
  QPainterPath path;
  path.addRoundedRect(box.adjusted(-4, -4, 4, 4), Scale::r(18), Scale::r(18));
  QTransform turn;
  turn.translate(box.center().x(), box.center().y());
  turn.rotate(e->rotation);
  turn.translate(-box.center().x(), -box.center().y());
  focusFrame_->setPath(turn.map(path));
  focusFrame_->setVisible(true);
}

void TableVisualizeWidget::focusInEvent(QFocusEvent* event) {
  QScrollArea::focusInEvent(event);
  if (focusedId_.isEmpty() || !tableOf(focusedId_)) {
    const std::vector<QString> order = readingOrder();
    if (!order.empty()) focusedId_ = order.front();
  }
  placeFocusFrame();
}

void TableVisualizeWidget::focusOutEvent(QFocusEvent* event) {
  QScrollArea::focusOutEvent(event);
  placeFocusFrame();
}

void TableVisualizeWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      moveFocus(1);
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      moveFocus(-1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* card = cardOf(focusedId_)) card->tap();
      return;
    default:
      QScrollArea::keyPressEvent(event);
  }
}

}  // namespace zelmora
