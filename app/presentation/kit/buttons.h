#pragma once

// The buttons of every screen. ButtonContainer taps pass the shared throttle (TapThrottle):
// after one runs, every ButtonContainer ignores taps for 300 ms. InkwellWidget and the small
// buttons built on it do not throttle. All are stateless towards their caller: a toggle such
// as ShowMoreWidget shows what the caller set, and a tap only reports.
// Keyboard: all of them are Tab stops (a pointer tap never moves the focus, so tapping a
// button or a keypad key leaves the focused field as it is); Return, Enter and Space press the
// focused one, and the theme draws the focus frame.

#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

#include "app/presentation/theme/theme.h"

class QHBoxLayout;

namespace zelmora {

class CircleSpinner;
class SvgIcon;
class ThemedLabel;

// Makes a tappable widget of the kit a Tab stop (never focused by a pointer tap) whose
// Return, Enter and Space run `action` as a tap would; the theme draws its focus frame.
void activateByKeyboard(QWidget* widget, std::function<void()> action);

// Replaces a face entirely: fill, border and corners (design units; radius .r, border .w).
struct BoxDecoration {
  QColor color = Qt::transparent;
  std::optional<QColor> borderColor;
  double borderWidth = 1;
  double radius = 12;
};

// The fields of a ButtonContainer (defaults as the design gives them).
struct ButtonOptions {
  std::optional<double> height;  // .w; none: 54, 44 in the phone layout
  std::optional<double> width;   // .w; none: sized by the parent
  QColor background = color(AppColors::primary);
  QColor disabledColor = color(AppColors::disabled);
  bool loading = false;
  bool disabled = false;
  QString throttleTag = QStringLiteral("buttonContainer");
  std::optional<double> radius;  // .r; none: 12
  bool compact = false;          // no minimum size, no padding unless given
  std::optional<BoxDecoration> decoration;
  std::optional<QMargins> padding;
};

class ButtonContainer : public QAbstractButton {
  Q_OBJECT

 public:
  using Options = ButtonOptions;

  // A button labelled `text` (white bold 16.sp).
  ButtonContainer(const QString& text, std::function<void()> onTap, Options options = {},
                  QWidget* parent = nullptr);
  // A button showing `child` (owned), with an optional `leading` at the left edge.
  ButtonContainer(QWidget* child, std::function<void()> onTap, Options options = {},
                  QWidget* leading = nullptr, QWidget* parent = nullptr);

  // The full-width outline button: light orange face, 1.w orange border, orange title.
  static ButtonContainer* outline(std::function<void()> onTap, const QString& title,
                                  double borderRadius = 8, double fontSize = 20,
                                  QWidget* parent = nullptr);

  void setLoading(bool loading);
  void setInactive(bool disabled);  // the "disabled" field (QWidget::setDisabled is Qt's)
  // Why the button is disabled now: its tooltip while disabled, and a tap on it shows it in a
  // toast (the tap still runs nothing). Empty: a disabled button says nothing.
  void setDisabledReason(const QString& reason);
  const QString& disabledReason() const { return disabledReason_; }
  // Return or Enter that no control inside `scope` took presses this button (a form's or a
  // popup's default action).
  void setDefaultFor(QWidget* scope);
  bool isLoading() const { return options_.loading; }
  const Options& options() const { return options_; }
  // The face colour painted now (decoration, disabled colour or background).
  QColor faceColor() const;
  ThemedLabel* label() const { return label_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void build(QWidget* child, QWidget* leading);
  void refresh();

  std::function<void()> onTap_;
  Options options_;
  QHBoxLayout* row_ = nullptr;
  QWidget* child_ = nullptr;
  QWidget* leading_ = nullptr;
  ThemedLabel* label_ = nullptr;  // set when the button made its own label
  bool ownLabelColour_ = false;
  CircleSpinner* spinner_ = nullptr;
  QString disabledReason_;
};

// A tappable wrapper. Disabled, it absorbs every pointer event for itself and its child.
class InkwellWidget : public QWidget {
  Q_OBJECT

 public:
  InkwellWidget(QWidget* child, std::function<void()> onTap, std::function<void()> onLongPress = {},
                double rippleRadius = 0, QWidget* parent = nullptr);
  void setInactive(bool disabled);
  bool isInactive() const { return disabled_; }
  QWidget* child() const { return child_; }
  // Runs the tap action as a tap would (keys, Escape on a back control).
  void activate();
  // A keypad key or a quick value: Space presses it; Return and Enter go on to the screen's
  // default button; it is never a screen's first focus.
  void markAsKey();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* child_;
  std::function<void()> onTap_;
  std::function<void()> onLongPress_;
  double rippleRadius_;
  bool disabled_ = false;
  bool pressed_ = false;
  bool longPressed_ = false;
  bool key_ = false;
  int pressSerial_ = 0;
};

// The plus/minus of quantity steppers: a 16.w icon tinted dark slate, 12.w padding, on a box
// of `background` with 8.r corners.
class ActionButton : public QWidget {
  Q_OBJECT

 public:
  ActionButton(const QString& icon, std::function<void()> onTap,
               QColor background = color(AppColors::disabled), QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor background_;
};

// A small orange icon button, 24.w high, 8.w corners.
class SmallButtonContainer : public QWidget {
  Q_OBJECT

 public:
  SmallButtonContainer(SvgIcon* icon, std::function<void()> onTap, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// "Back" on an orange button a third of the window wide; without an action it closes the top
// route of the nearest navigator.
class ButtonGoBack : public ButtonContainer {
  Q_OBJECT

 public:
  explicit ButtonGoBack(std::function<void()> onBack = {}, QWidget* parent = nullptr);
  QSize sizeHint() const override;
};

// "More" / "Less" with an arrow turned half a turn when expanded (200 ms). The caller owns the
// expanded state: a tap only runs the action.
class ShowMoreWidget : public QWidget {
  Q_OBJECT

 public:
  ShowMoreWidget(std::function<void()> onTap, bool expanded, QWidget* parent = nullptr);
  void setExpanded(bool expanded);
  bool expanded() const { return expanded_; }
  QString labelText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  bool expanded_;
  ThemedLabel* label_;
  SvgIcon* arrow_;
};

}  // namespace zelmora
