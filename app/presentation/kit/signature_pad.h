#pragma once

// A pad the customer signs on with a mouse, a pen or a finger. It keeps the strokes as lists
// of points in logical units, draws them in black, 4 wide, with round caps and joins on a
// transparent face, undoes the last stroke, and exports the strokes as a PNG cropped to their
// bounds with a margin of 4 on every side.

#include <QtCore/QByteArray>
#include <QtCore/QPointF>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <vector>

namespace zelmora {

class SignaturePad : public QWidget {
  Q_OBJECT

 public:
  using Stroke = std::vector<QPointF>;
  static constexpr double kPenWidth = 4;
  static constexpr double kMargin = 4;

  explicit SignaturePad(QWidget* parent = nullptr);

  bool isEmpty() const { return strokes_.empty(); }
  const std::vector<Stroke>& strokes() const { return strokes_; }
  // Removes the last stroke; nothing when there is none.
  void undo();
  void clear();
  // A stroke made in code (pointer input goes through the same path).
  void addStroke(Stroke stroke);

  // The strokes on a transparent image of their bounds plus the margin, one pixel per unit;
  // a null image without points.
  QImage toImage() const;
  // toImage as PNG bytes; empty without points.
  QByteArray toPng() const;

 signals:
  void changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void tabletEvent(QTabletEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void begin(QPointF at);
  void extend(QPointF at);
  void end();

  std::vector<Stroke> strokes_;
  bool drawing_ = false;
};

}  // namespace zelmora
