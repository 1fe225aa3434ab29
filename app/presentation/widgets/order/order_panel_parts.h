#pragma once

// Pieces the order panels share: the white card with rounded upper corners, the white pill of the
// chips, the bag icon box of the main buttons and the bordered boxes of the note views.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace zelmora {

class ButtonContainer;
class SvgIcon;

// The content of a button fills it instead of sitting centred at its own size.
void fillButton(ButtonContainer* button, QWidget* content);

// Fills its rectangle; corners rounded by `radius` (.r), the lower ones only when `allCorners`.
// With a border colour it draws a `borderWidth` (.w) outline instead of a fill of that colour.
class RoundedBox : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    QColor fill = Qt::white;
    double radius = 16;
    bool allCorners = true;
    std::optional<QColor> border;
    double borderWidth = 1;
  };

  explicit RoundedBox(Look look, QWidget* parent = nullptr);
  const Look& look() const { return look_; }
  void setFill(QColor fill);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
};

// A white pill (radius 20, 40.w high, 12 x 8 inside) that is tappable as a whole; a child that
// takes its own taps (the customer chip's close icon) keeps them.
class ChipWidget : public RoundedBox {
  Q_OBJECT

 public:
  explicit ChipWidget(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  bool pressed_ = false;
};

// The square with the bag icon at the left of a main button: white with an orange bag, or the
// disabled greys.
class BagIconBox : public RoundedBox {
  Q_OBJECT

 public:
  BagIconBox(double size, bool disabled, QWidget* parent = nullptr);
  SvgIcon* icon() const { return icon_; }

 private:
  SvgIcon* icon_;
};

}  // namespace zelmora
