#pragma once

// The two loading indicators: the folding cube of the loading overlay and the splash, and the
// circle spinner of loading buttons and list footers. Both animate only while visible.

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

}  // namespace zelmora
