#pragma once

// The loading indicators: the folding cube of the loading overlay and the splash, the circle
// spinner of loading buttons and list footers, and the pouring hourglass of a payment being
// awaited. All animate only while visible.

#include <QtCore/QVariantAnimation>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace zelmora {

class FoldingCube : public QWidget {
  Q_OBJECT

 public:
  // `size` in design units (.w); one cycle every 2400 ms.
  explicit FoldingCube(QColor color, double size = 24, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  double size_;
  QVariantAnimation clock_;
};

class CircleSpinner : public QWidget {
  Q_OBJECT

 public:
  // `size` in design units (.w); one turn every `cycleMs`.
  CircleSpinner(QColor color, double size, int cycleMs = 1200, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  double size_;
  QVariantAnimation clock_;
};

class HourglassIndicator : public QWidget {
  Q_OBJECT

 public:
  // `size` in design units (.w). Sand pours from the top bulb to the bottom one, then the glass
  // turns over; one cycle every `cycleMs`.
  HourglassIndicator(QColor color, double size, int cycleMs = 2400, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  int cycleMs() const { return clock_.duration(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  double size_;
  QVariantAnimation clock_;
};

}  // namespace zelmora
