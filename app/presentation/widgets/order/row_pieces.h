#pragma once

// Small pieces of the cart rows, list entries and cards: a tappable area that also works by
// keyboard, a label whose face the theme's roles do not cover (struck, italic, another size),
// and the few colours the rows need beyond the theme's roles.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "app/presentation/kit/elided_label.h"

namespace zelmora {

// Colours the theme has no role for yet. The value blue reads at 4.5:1 on white and on the
// light grey faces (the theme's info blue does not); muted texts use AppColors::disabledLabel
// for the same reason.
namespace row_colors {
inline constexpr QRgb valueBlue = 0xFF0B63B6;    // amounts and percentages of the list entries
inline constexpr QRgb stepperFace = 0xFFF4F5F5;  // the quantity buttons
}  // namespace row_colors

// A tappable area: a click, Return, Enter or Space runs the tap. It takes focus by Tab and
// shows a two-tone ring while focused, so it is seen on light and on dark faces. Disabled, it
// takes neither focus nor taps; `passThrough` lets its taps reach the widget underneath.
class FocusTapTarget : public QWidget {
 public:
  struct Options {
    std::optional<QColor> fill;  // painted face; none: transparent
    double radius = 8;           // .r
    std::optional<QColor> border;
  };

  FocusTapTarget(std::function<void()> onTap, Options options, QWidget* parent = nullptr);
  explicit FocusTapTarget(std::function<void()> onTap, QWidget* parent = nullptr)
      : FocusTapTarget(std::move(onTap), Options{}, parent) {}

  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
  // Off: no focus, no taps; with `passThrough` the pointer events go on to the parent.
  void setTapEnabled(bool enabled, bool passThrough = false);
  bool tapEnabled() const { return enabled_; }
  void setFill(std::optional<QColor> fill);
  void setBorder(std::optional<QColor> border);
  std::optional<QColor> fill() const { return options_.fill; }
  // Runs the tap as a click would (when enabled).
  void tap();
  // The focus ring is drawn (only while the keyboard focus is here).
  bool ringShown() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<void()> onTap_;
  Options options_;
  bool enabled_ = true;
  bool passThrough_ = false;
  bool pressed_ = false;
  QWidget* ring_;
};

// A themed, elided label that keeps a face its role does not give: struck through, italic or
// another design size. Plain text only: it shows names and notes as typed.
class RowLabel : public ElidedLabel {
 public:
  struct Face {
    bool struck = false;
    bool italic = false;
    std::optional<double> size;  // .sp; none: the role's
    std::optional<bool> bold;
  };

  RowLabel(const QString& text, TextRole role, QColor color, Face face, int maxLines = 1,
           QWidget* parent = nullptr);
  RowLabel(const QString& text, TextRole role, QColor color, QWidget* parent = nullptr)
      : RowLabel(text, role, color, Face{}, 1, parent) {}

  QColor textColor() const { return color_; }
  void setColor(QColor color);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyFace();
  Face face_;
  QColor color_;
};

}  // namespace zelmora
