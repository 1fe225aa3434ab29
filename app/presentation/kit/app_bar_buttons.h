#pragma once

// The icon buttons of the phone app bars and the bottom bar, their count badge and the thin
// separator between neighbours. Every button is a Tab stop with the theme's focus frame;
// Return, Enter and Space press it as a tap does.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

namespace zelmora {

class ElidedLabel;
class InkwellWidget;
class SvgIcon;

// The design's orange-red 0xFFEE6227 for a highlighted icon, deepened to 4.5:1 on white and on
// the bottom bar's pill.
inline constexpr QRgb kAppBarHighlight = 0xFFBF430F;
// The pill behind a bottom-bar icon.
inline constexpr QRgb kAppBarPill = 0xFFF1F2F3;
// The badge's orange-red, deep enough for white text at 4.5:1.
inline constexpr QRgb kCountBadgeFace = 0xFFB93A0B;

// A count as white bold text on an orange-red face with a 1.5-unit white border; at least
// 16 x 16 units and wider with the text.
class CountBadge : public QWidget {
  Q_OBJECT

 public:
  explicit CountBadge(int count = 0, QWidget* parent = nullptr);
  void setCount(int count);
  int count() const { return count_; }
  QString text() const { return QString::number(count_); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int count_;
};

// A short thin grey vertical line with a margin on either side.
class SkeletonWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SkeletonWidget(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class AppBarIconButton : public QWidget {
  Q_OBJECT

 public:
  enum class Look {
    classic,     // filled: the icon on an orange square; plain: highlight and badge
    menuLayout,  // always the orange square
    bottomBar,   // the icon on a grey pill with highlight and badge, the label under it
  };
  struct Params {
    Look look = Look::classic;
    QString icon;
    std::function<void()> onTap;
    bool filled = false;  // classic only
    bool highlighted = false;
    int badge = 0;  // shown above 0 (never on an orange square)
    QString label;  // bottom bar only
  };

  explicit AppBarIconButton(Params params, QWidget* parent = nullptr);

  void setHighlighted(bool highlighted);
  void setBadge(int count);
  void setLabel(const QString& label);

  Look look() const { return params_.look; }
  // The icon sits on the orange square.
  bool onSquare() const;
  // The face behind the icon: orange, the grey pill, or none.
  QColor faceColor() const;
  // The icon's tint; invalid: the icon's own colours.
  QColor iconTint() const;
  CountBadge* badge() const { return badge_; }
  ElidedLabel* label() const { return label_; }
  InkwellWidget* tapArea() const { return tap_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void placeBadge();

  Params params_;
  InkwellWidget* tap_;
  QWidget* face_;
  SvgIcon* icon_;
  CountBadge* badge_;
  ElidedLabel* label_ = nullptr;
};

}  // namespace zelmora
