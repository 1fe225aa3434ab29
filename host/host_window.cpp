/*
 * Builds the main window around one empty content widget, signals when a close goes through, and
 * paints the program's icon in code.
 */
#include "host/host_window.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

HostWindow::HostWindow(EngineProject project) : project_(std::move(project)) {
  // The window owns this widget, yet main deletes it earlier; a destroyed child leaves its parent,
  // so it is not freed twice.
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("applicationContent"));
  setCentralWidget(content_);
  setWindowIcon(applicationIcon());
}

void HostWindow::create(const QString& title, const QPoint& origin, const QSize& size) {
  setWindowTitle(title);
  resize(size);
  move(origin);
}

void HostWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  // Checked after the base class has handled the event; a refused close emits nothing, so main's
  // queued quit does not run.
  if (event->isAccepted()) emit closed();
}

QIcon HostWindow::applicationIcon() {
  // A white "Z" on a rounded teal tile, drawn per size so small sizes stay crisp.
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
    painter.fillPath(tile, QColor(0x0f, 0x76, 0x6e));
    // The stroke grows with the tile: 1.92 px at size 16, 30.72 px at 256.
    QPen pen(Qt::white, qMax<qreal>(1.5, s * 0.12), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    const QPointF z[] = {
        {s * 0.28, s * 0.28}, {s * 0.72, s * 0.28}, {s * 0.28, s * 0.72}, {s * 0.72, s * 0.72}};
    painter.drawPolyline(z, 4);
    // Painting must finish before the pixmap is handed to the icon.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
