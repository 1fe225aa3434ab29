#pragma once

// Design units. Sizes in the design are given for a 1280 x 900 window (375 x 900 in the phone
// layout) and scale with the real one: N.w by the width ratio, N.h by the height ratio, N.sp (font
// sizes) by the width ratio, N.r (corner radii) by the smaller ratio; sw and sh are fractions of
// the window. In code: `54_w`, `16_sp`, `12_r`, or Scale::w(n) for a value that is not a literal.

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <functional>

class QWidget;

namespace zelmora {

struct ScaleFactors {
  double width = 1.0;   // window width / design width
  double height = 1.0;  // window height / design height

  double w(double n) const { return n * width; }
  double h(double n) const { return n * height; }
  double sp(double n) const { return n * width; }
  double r(double n) const { return n * (width < height ? width : height); }
};

// The factors of a window against a design size; an empty size gives 1.
ScaleFactors scaleFor(QSizeF window, QSizeF design);

class Scale : public QObject {
  Q_OBJECT

 public:
  static constexpr QSize kDesignSize{1280, 900};
  static constexpr QSize kCompactDesignSize{375, 900};

  // The design size of the layout in force (the small-device flag).
  static QSize designSize();

  // The process-wide scale, following the tracked window.
  static Scale& instance();

  // From now on the scale follows this window's size (the main window, once).
  void track(QWidget* window);
  // Sets the window size directly (tests, and the tracked window's resizes).
  void setWindowSize(QSize size);
  QSize windowSize() const { return window_; }
  const ScaleFactors& factors() const { return factors_; }

  static double w(double n) { return instance().factors_.w(n); }
  static double h(double n) { return instance().factors_.h(n); }
  static double sp(double n) { return instance().factors_.sp(n); }
  static double r(double n) { return instance().factors_.r(n); }
  static double sw(double fraction) { return fraction * instance().window_.width(); }
  static double sh(double fraction) { return fraction * instance().window_.height(); }
  // Rounded to whole logical pixels, for widget geometry.
  static int px(double value);

 signals:
  // After the factors changed; widgets sized in design units update their geometry.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Scale();
  QSize window_ = kDesignSize;
  QSize design_ = kDesignSize;
  ScaleFactors factors_;
  QWidget* tracked_ = nullptr;
};

// Keeps a widget sized in design units current: on every scale change its geometry is
// recomputed, `restyle` (fonts in sp) runs, and it repaints.
void followScale(QWidget* widget, std::function<void()> restyle = {});

namespace units {
inline double operator""_w(long double n) {
  return Scale::w(static_cast<double>(n));
}
inline double operator""_w(unsigned long long n) {
  return Scale::w(static_cast<double>(n));
}
inline double operator""_h(long double n) {
  return Scale::h(static_cast<double>(n));
}
inline double operator""_h(unsigned long long n) {
  return Scale::h(static_cast<double>(n));
}
inline double operator""_sp(long double n) {
  return Scale::sp(static_cast<double>(n));
}
inline double operator""_sp(unsigned long long n) {
  return Scale::sp(static_cast<double>(n));
}
inline double operator""_r(long double n) {
  return Scale::r(static_cast<double>(n));
}
inline double operator""_r(unsigned long long n) {
  return Scale::r(static_cast<double>(n));
}
}  // namespace units

}  // namespace zelmora
