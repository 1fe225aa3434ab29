#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>

#include "app/presentation/theme/theme.h"

namespace zelmora {

// Both show the value their caller set; a tap reports the new value and leaves the showing to
// the caller (setValue), like every kit control.

struct CheckBoxOptions {
  QColor activeColor = color(AppColors::primary);
  QColor inactiveColor = Qt::white;
  double size = 24;
  double radius = 4;
};

// A square of `size` (.w) filled active or inactive, a white check mark when set, a 1.w
// border in 0xFFA7ADB2, corners of `radius` (.r).
class CheckBoxWidget : public QWidget {
  Q_OBJECT

 public:
  using Options = CheckBoxOptions;
  CheckBoxWidget(bool value, std::function<void(bool)> onChanged, Options options = {},
                 QWidget* parent = nullptr);
  CheckBoxWidget(bool value, std::function<void(bool)> onChanged, QWidget* parent)
      : CheckBoxWidget(value, std::move(onChanged), Options{}, parent) {}

  bool value() const { return value_; }
  void setValue(bool value);
  QColor fillColor() const;
  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool value_;
  std::function<void(bool)> onChanged_;
  Options options_;
};

// A switch at 75 % of the standard size: white thumb, brand-orange track when on, light grey
// 0xFFD3D6D9 when off, no outline.
class SwitchWidget : public QWidget {
  Q_OBJECT

 public:
  SwitchWidget(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
  bool value() const { return value_; }
  void setValue(bool value);
  QColor trackColor() const;
  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool value_;
  std::function<void(bool)> onChanged_;
};

}  // namespace zelmora
