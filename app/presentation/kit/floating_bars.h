#pragma once

// What floats over the bottom of a list: the full-width bar (the cart, order-edit and gift-card
// bars are one frame with their own texts and amounts) and the round add button at the bottom
// end. Each keeps the end of the list it covers clear: while it shows, the list's viewport
// ends above it (the list's own margins kept), so the last row can always be scrolled into
// view and a row reached by keyboard is never under it.

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"

class QAbstractScrollArea;
class QGraphicsOpacityEffect;

namespace zelmora {

class CountBadge;
class ElidedLabel;
class InkwellWidget;
class ThemedLabel;
class TimedAnimation;

// Keeps `gap` pixels at the end of a scroll area's viewport clear; 0 gives it back as it was.
class ListEndGap {
 public:
  void setList(QAbstractScrollArea* list);
  void setGap(int gap);
  int gap() const { return gap_; }

 private:
  QPointer<QAbstractScrollArea> list_;
  int base_ = 0;  // the list's own bottom margin
  int gap_ = 0;
};

// A bar laid over the bottom edge of `host` at its full width: a white face with a soft shadow
// above it around one content. It enters with a 300 ms fade while sliding up from half its
// height, and leaves at once. `list` (optional) is the list it covers.
class FloatingBarFrame : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kEnter{300};
  static constexpr int kShadow = 8;  // logical pixels of shadow above the face

  // Takes `content`; becomes a child of `host`. `timers` none: Qt timers.
  FloatingBarFrame(QWidget* content, QWidget* host, QAbstractScrollArea* list = nullptr,
                   std::shared_ptr<TimerScheduler> timers = {});

  void setShown(bool shown);
  bool isShownTarget() const { return shown_; }
  // 0 before the entrance, 1 once in place.
  double progress() const;
  // How far below its place the bar is drawn now (half its height at the start).
  int slideOffset() const;
  double opacity() const;
  QWidget* content() const { return content_; }
  // The pixels kept clear at the end of the list now.
  int listGap() const { return gap_.gap(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  QWidget* host_;
  QPointer<QAbstractScrollArea> list_;
  // The list as its events name it: compared, never cast (it may be half destroyed).
  const QObject* listObject_;
  QWidget* content_;
  TimedAnimation* animation_;
  QGraphicsOpacityEffect* fade_ = nullptr;
  ListEndGap gap_;
  bool shown_ = false;
};

// The orange button of a floating bar: a bag icon in a small white square (with a count badge
// over its top end corner when given), a title over a subtitle, and the amount at the end,
// all in white on the theme's deepened orange. A tap runs `onTap`; a press held, or the menu
// key (Shift+F10) on the focused button, runs `onLongPress`.
class FloatingBarButton : public QWidget {
  Q_OBJECT

 public:
  FloatingBarButton(const QString& icon, std::function<void()> onTap,
                    std::function<void()> onLongPress = {}, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setSubtitle(const QString& subtitle);
  void setAmount(const QString& amount);
  // 0 hides the badge.
  void setBadgeCount(int count);

  QString titleText() const;
  QString subtitleText() const;
  QString amountText() const;
  QColor faceColor() const;
  CountBadge* badge() const { return badge_; }
  ThemedLabel* amountLabel() const { return amount_; }
  InkwellWidget* tapArea() const { return tap_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeBadge();

  std::function<void()> onLongPress_;
  InkwellWidget* tap_;
  QWidget* iconBox_;
  CountBadge* badge_;
  ElidedLabel* title_;
  ElidedLabel* subtitle_;
  ThemedLabel* amount_;
};

// The round add button at the bottom end of `host`, over `list` (optional): a white plus on the
// theme's deepened orange, 56 units across, 24 units from the edges. A Tab stop; Return, Enter
// and Space press it.
class FloatingAddButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double kSize = 56;  // .w
  static constexpr double kMargin = 24;

  explicit FloatingAddButton(QWidget* host, QAbstractScrollArea* list = nullptr);
  int listGap() const { return gap_.gap(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QWidget* host_;
  QPointer<QAbstractScrollArea> list_;
  // The list as its events name it: compared, never cast (it may be half destroyed).
  const QObject* listObject_;
  ListEndGap gap_;
};

}  // namespace zelmora
