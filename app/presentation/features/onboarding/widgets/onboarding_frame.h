#pragma once

// The frame of the sign-in and start-of-shift screens: the onboarding picture over the whole
// screen (cover) and a white panel anchored at the bottom centre, as wide as the larger of 34%
// of the window and 500 design units and a given fraction of the window high.

#include <QtGui/QPixmap>

class QPainter;
#include <QtWidgets/QWidget>

namespace zelmora {

// The application logo of the onboarding panels.
QWidget* makeAppLogo(QWidget* parent = nullptr);

// A white face with rounded top corners.
class OnboardingPanel : public QWidget {
  Q_OBJECT

 public:
  explicit OnboardingPanel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class OnboardingFrame : public QWidget {
  Q_OBJECT

 public:
  explicit OnboardingFrame(QWidget* parent = nullptr);

  // Puts `panel` (owned from now on; none: no panel) at the bottom centre, `heightFraction`
  // of the window high. The previous panel is deleted.
  void setPanel(QWidget* panel, double heightFraction);
  QWidget* panel() const { return panel_; }
  // A widget kept in the bottom-right corner (the version line); owned.
  void setCorner(QWidget* corner);

  static int panelWidth();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  void paintCornerTag(QPainter& painter);

  QPixmap background_;
  QWidget* panel_ = nullptr;
  QWidget* corner_ = nullptr;
  double heightFraction_ = 0.8;
};

}  // namespace zelmora
