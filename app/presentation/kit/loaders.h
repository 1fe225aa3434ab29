#pragma once

// The loading indicators: the folding cube of the loading overlay and the splash, the circle
// spinner of loading buttons and list footers, and the pouring hourglass of a payment being
// awaited. All animate only while visible.

#include <QtCore/QVariantAnimation>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace zelmora {

// A widget that repaints on a clock going from 0 to 1 once per cycle, over and over, while it
// is visible. Mouse events pass through it.
class LoopingPainter : public QWidget {
  Q_OBJECT

 public:
  explicit LoopingPainter(int cycleMs, QWidget* parent = nullptr);
  int cycleMs() const { return clock_.duration(); }
  bool running() const { return clock_.state() == QAbstractAnimation::Running; }

 protected:
  double phase() const { return clock_.currentValue().toDouble(); }
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QVariantAnimation clock_;
};

// An indicator of one colour in a square of `size` design units (.w).
class LoadingIndicator : public LoopingPainter {
  Q_OBJECT

 public:
  LoadingIndicator(QColor color, double size, int cycleMs, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  QColor color_;
  double size_;
};

class FoldingCube : public LoadingIndicator {
  Q_OBJECT

 public:
  // One cycle every 2400 ms.
  explicit FoldingCube(QColor color, double size = 24, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CircleSpinner : public LoadingIndicator {
  Q_OBJECT

 public:
  // One turn every `cycleMs`.
  CircleSpinner(QColor color, double size, int cycleMs = 1200, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class HourglassIndicator : public LoadingIndicator {
  Q_OBJECT

 public:
  // Sand pours from the top bulb to the bottom one, then the glass turns over; one cycle every
  // `cycleMs`.
  HourglassIndicator(QColor color, double size, int cycleMs = 2400, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelmora
