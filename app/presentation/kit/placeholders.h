#pragma once

// What a screen shows while loading, when there is nothing or an error to show, between
// sections and at the end of a paged list.

#include <QtCore/QVariantAnimation>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

namespace zelmora {

// A box (logical pixels) with a faint band sweeping across it: one 1500 ms cycle, the band's
// position running from -3 to 10 in alignment units.
class Skeleton : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCycleMs = 1500;
  Skeleton(double height, double width, double radius, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // The gradient's start in alignment units at a point of the cycle (0..1).
  static double bandPosition(double cycle) { return -3.0 + 13.0 * cycle; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double height_, width_, radius_;
  QVariantAnimation clock_;
};

namespace basekit {

// A light grey box under a shimmer sweeping left to right every 1500 ms. Without a width it
// takes what its parent gives.
class Skeleton : public QWidget {
  Q_OBJECT

 public:
  Skeleton(double height, std::optional<double> width, double radius, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double height_;
  std::optional<double> width_;
  double radius_;
  QVariantAnimation clock_;
};

}  // namespace basekit

// The empty or error state: image 140 x 140.w, the message in grey bodyLarge, a Back button.
class EmptyWidget : public QWidget {
  Q_OBJECT

 public:
  EmptyWidget(const QString& image, const QString& message, std::function<void()> onBack = {},
              QWidget* parent = nullptr);
};

// A dashed or solid rule. Dashed: width / (2 x dash width) dashes of dash width.w x height.w,
// spread with equal gaps from edge to edge. Solid: a 1-thick line in a box of `height`.
class SeparatorWidget : public QWidget {
  Q_OBJECT

 public:
  SeparatorWidget(double height, QColor color, bool dashed = true, double dashWidth = 2,
                  QWidget* parent = nullptr);
  static int dashCount(double availableWidth, double dashWidth);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double height_;
  QColor color_;
  bool dashed_;
  double dashWidth_;
};

// The load status of a paged list.
enum class LoadStatus { idle, canLoading, loading, noMore, failed };

// The footer of every paged list, 60 high: the error text when failed, a spinner and
// "loading..." when loading or idle, nothing otherwise.
class LoadMoreFooter : public QWidget {
  Q_OBJECT

 public:
  explicit LoadMoreFooter(LoadStatus status = LoadStatus::idle, QWidget* parent = nullptr);
  void setStatus(LoadStatus status);
  LoadStatus status() const { return status_; }

 private:
  LoadStatus status_;
  QWidget* spinner_;
  QWidget* label_;
};

// A check mark and "Refresh complete", in grey.
class RefreshCompleteWidget : public QWidget {
  Q_OBJECT

 public:
  explicit RefreshCompleteWidget(QWidget* parent = nullptr);
};

}  // namespace zelmora
