#pragma once

// The yardstick of the painted-list benchmarks: a QListView over a QStringListModel of the same
// names with Qt's default delegate, offscreen at 1280x800, its first paint and its page-down
// steps; and the page-down loop itself for any view.

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

namespace zelmora_bench {

// Each step scrolls by a page (back to the top at the end) and paints the viewport.
inline void pageDownSteps(benchmark::State& state, QAbstractItemView* view) {
  QImage canvas(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = view->verticalScrollBar();
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    QPainter painter(&canvas);
    view->viewport()->render(&painter);
  }
}

inline void plainListFirstPaint(benchmark::State& state, const QStringList& names) {
  QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QStringListModel model(names);
    QListView view;
    view.setModel(&model);
    view.resize(1280, 800);
    view.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QPainter painter(&canvas);
    view.render(&painter);
  }
}

inline void plainListPageDown(benchmark::State& state, const QStringList& names) {
  QStringListModel model(names);
  QListView view;
  view.setModel(&model);
  view.resize(1280, 800);
  view.show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  pageDownSteps(state, &view);
}

}  // namespace zelmora_bench
