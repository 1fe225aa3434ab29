#include "host/host_window.h"

HostWindow::HostWindow(EngineProject project) : project_(std::move(project)) {
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("applicationContent"));
  setCentralWidget(content_);
}

void HostWindow::create(const QString& title, const QPoint& origin, const QSize& size) {
  setWindowTitle(title);
  resize(size);
  move(origin);
}
