#pragma once

// The minus / value / plus stepper of returned quantities. The value box cannot be typed into;
// a button reports the box's number (1 when it does not parse) plus or minus one, and the owner
// decides what to keep: the stepper applies no bounds and shows whatever it is given.

#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;

namespace zelmora {

class ActionButton;

class RefundQuantityInput : public QWidget {
  Q_OBJECT

 public:
  enum class Look {
    refund,     // 160.w wide, grey outline with 8.r corners
    fullWidth,  // the width of its place, 12.r corners (the confirm-remove sheet)
  };

  RefundQuantityInput(int value, std::function<void(int)> onChanged, Look look = Look::refund,
                      QWidget* parent = nullptr);

  void setValue(int value);
  QString text() const;
  QLineEdit* box() const { return box_; }
  ActionButton* minus() const { return minus_; }
  ActionButton* plus() const { return plus_; }

 private:
  void step(int delta);

  std::function<void(int)> onChanged_;
  QLineEdit* box_;
  ActionButton* minus_;
  ActionButton* plus_;
};

}  // namespace zelmora
