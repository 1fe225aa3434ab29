#pragma once

// Steps shared by the list benchmarks: a list settled before timing, page-down steps with their
// frames, and the plain list (a QListView over a QStringListModel) painted for the first time.

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace zelmora_bench {

// Paints `view` and lets every pending layout batch run, so the list is settled before a step.
inline void settleList(QListView& view, QImage& frame) {
  view.viewport()->render(&frame);
  for (int i = 0; i < 200; ++i) QCoreApplication::processEvents();
  view.viewport()->render(&frame);
}

// One iteration is one page down and its frame; at the bottom it starts again from the top.
inline void pageDownSteps(benchmark::State& state, QListView& view) {
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  view.show();
  settleList(view, frame);
  QScrollBar* bar = view.verticalScrollBar();
  for (auto _ : state) {
    if (bar->value() >= bar->maximum()) bar->setValue(0);
    bar->setValue(bar->value() + bar->pageStep());
    view.viewport()->render(&frame);
  }
  state.counters["pages"] = static_cast<double>(bar->maximum() / std::max(1, bar->pageStep()));
}

// One iteration is a plain 1280x800 list made over `rows`, shown and painted once.
inline void plainFirstPaint(benchmark::State& state, const QStringList& rows) {
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QStringListModel model(rows);
    QListView view;
    view.resize(1280, 800);
    view.setModel(&model);
    view.show();
    view.viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}

}  // namespace zelmora_bench
