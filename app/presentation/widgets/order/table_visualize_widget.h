#pragma once

// The floor plan of the table screen: the group's placed tables at their stored places, sizes
// and angles, each painted as its table card in floor-plan form (graphics items through the
// card painter: a plan of a few hundred widget proxies could not keep up); a tap opens the
// table. Seat times redraw on one minute timer for the whole plan. The canvas
// is as wide as the view and tall enough for the smallest table to read (within a cap), in a
// vertical scroll. The tables come in 50 ms after the first frame; later lists are brought in
// table by table, and the same list object changes nothing.
//
// Keyboard: the plan is one Tab stop; the arrows move the focus frame between tables in reading
// order of their centres, and Return opens the focused one.

#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsWidget>
#include <QtWidgets/QScrollArea>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/floor_plan.h"
#include "app/data/models/table_info.h"
#include "app/presentation/widgets/order/table_card_painter.h"

class QGraphicsPathItem;

namespace zelmora {

class FlowChart;
class TableCardHost;

// One table on the plan: the card painted at the item's size, a tap target of the card's shape.
class TablePlanCard : public QGraphicsWidget {
  Q_OBJECT

 public:
  TablePlanCard(TableInfo table, std::shared_ptr<TableCardHost> host);

  const TableInfo& table() const { return table_; }
  bool isRound() const { return table_.shape == TableShapeEnum::circle; }
  const TableCardLayout& cardLayout() const;
  void tap();

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
  QPainterPath shape() const override;
  // Whether the kept image is stale for a paint under `world` at `ratio` (the layout brought
  // up to date first). `startImage` makes a new one and gives back the one it replaces;
  // `renderShapes` clears it and paints the card's shapes, which may be done on another thread
  // while this card's thread waits; `renderTexts` completes it.
  bool imageStale(const QTransform& world, double ratio) const;
  QImage startImage(const QTransform& world, double ratio, QPainter::RenderHints hints);
  void renderShapes();
  void renderTexts();

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  void paintImage(TableCardPainter::Parts parts);
  TableInfo table_;
  std::shared_ptr<TableCardHost> host_;
  bool pressed_ = false;
  mutable std::optional<TableCardLayout> layout_;
  mutable QSizeF layoutSize_;
  mutable qint64 layoutMinute_ = 0;
  mutable quint64 layoutVersion_ = 0;
  // The card painted once at the device's scale and angle; later paints blit it. The
  // transform is the painter's without its whole-pixel offset, so a scroll keeps the image.
  QImage image_;
  QTransform imageTransform_;
  QPointF imageOrigin_;
  double imageRatio_ = 0;
  QPainter::RenderHints imageHints_;
  quint64 imageVersion_ = 0;  // the layout's once its texts are in; 0 before
};

class TableVisualizeWidget : public QScrollArea {
  Q_OBJECT

 public:
  TableVisualizeWidget(SharedList<TableInfo> tables, std::shared_ptr<TableCardHost> host,
                       QWidget* parent = nullptr);
  ~TableVisualizeWidget() override;

  void setTables(SharedList<TableInfo> tables);

  // The canvas height for a view of `width` x `viewHeight` (r: the smallest table height
  // ratio above 0.01 among the placed tables).
  static double canvasHeight(const std::vector<TableInfo>& tables, double viewHeight);

  const Dashboard& dashboard() const { return *dashboard_; }
  FlowChart* chart() const { return chart_; }
  QWidget* canvas() const { return canvas_; }
  TablePlanCard* cardOf(const QString& tableId) const;
  // The table the focus frame is on; empty without one.
  const QString& focusedId() const { return focusedId_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Paints the stale images of the cards in `area` of the chart's viewport before it paints.
  void renderStaleCards(const QRect& area);
  void start();
  void addTable(const TableInfo& table);
  QGraphicsWidget* build(const FlowElement& element);
  void layoutCanvas();
  void moveFocus(int step);
  void placeFocusFrame();
  std::vector<QString> readingOrder() const;
  const TableInfo* tableOf(const QString& id) const;

  SharedList<TableInfo> tables_;
  std::shared_ptr<TableCardHost> host_;
  std::unique_ptr<Dashboard> dashboard_;
  QWidget* canvas_;
  FlowChart* chart_;
  // The chart's viewport as its events name it: matched by address, as the chart may be half
  // destroyed when the last ones come.
  const QObject* chartViewport_ = nullptr;
  QGraphicsPathItem* focusFrame_ = nullptr;
  std::vector<std::pair<QString, TableInfo>> drawn_;  // element id (the table's id), table
  QString focusedId_;
  QTimer minute_;
  bool started_ = false;
  bool filled_ = false;
};

}  // namespace zelmora
