/*
 * Keeps floating pieces at the bottom of a host widget and shortens the viewport of the list
 * beneath, so that its last rows can scroll clear of them. The bar frame and the round add button
 * work alike: each filters the events of host and list, moves itself in place(), measures how far
 * it covers the list and passes that to its ListEndGap. The bar also fades and slides in, with
 * place() called on each animation step. Whoever hides a piece must bring its gap back to 0, or
 * the list keeps an empty strip. FloatingBarButton is a tappable face with icon, badge, two lines
 * and an amount.
 */
#include "app/presentation/kit/floating_bars.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

int px(double units) {
  return Scale::px(Scale::w(units));
}

// The viewport margins are the scroll area's own business in Qt; a floating piece sets only
// their bottom.
struct ViewportMargins : QAbstractScrollArea {
  // The margin functions are protected in QAbstractScrollArea. Naming them through this derived
  // struct satisfies the access check, yet the pointer's type belongs to the base class, so it can
  // be applied to any scroll area without a cast. No ViewportMargins object is ever made.
  static QMargins of(QAbstractScrollArea* area) {
    return (area->*&ViewportMargins::viewportMargins)();
  }
  static void set(QAbstractScrollArea* area, const QMargins& margins) {
    // The setter is overloaded, so the typed pointer is what picks the version taking QMargins.
    void (QAbstractScrollArea::*setter)(const QMargins&) = &ViewportMargins::setViewportMargins;
    (area->*setter)(margins);
  }
};

// How far the part of `list` from the top of `cover` down lies under it, in pixels.
int overlap(QAbstractScrollArea* list, QWidget* host, int coverTop) {
  // Without a list or host there is nothing to cover. Global coordinates are used because the two
  // may sit at different depths of the widget tree. A list ending at 800 under a cover starting at
  // 720 gives 80; a list ending at 700 gives -20, returned as 0.
  if (!list || !host) return 0;
  const int listBottom = list->mapToGlobal(QPoint(0, list->height())).y();
  const int top = host->mapToGlobal(QPoint(0, coverTop)).y();
  return std::max(0, listBottom - top);
}

}  // namespace

// ---- the list's end --------------------------------------------------------------------------

void ListEndGap::setList(QAbstractScrollArea* list) {
  // The old list must get its own margin back before the pointer changes; afterwards it could no
  // longer be reached.
  setGap(0);
  list_ = list;
}

// Adds the gap to the bottom margin the list had before. With a margin of 10, setGap(80) makes it
// 90, setGap(60) makes it 70 and setGap(0) restores 10.
void ListEndGap::setGap(int gap) {
  gap = std::max(0, gap);
  if (!list_ || gap == gap_) {
    // With no list the gap stays 0, so the next list's first gap reads that list's own margin.
    gap_ = list_ ? gap : 0;
    return;
  }
  QMargins margins = ViewportMargins::of(list_);
  // Read only when leaving 0. Later the margin already contains a gap, and reading it again would
  // count that gap twice: 90 + 60 instead of 10 + 60.
  if (gap_ == 0) base_ = margins.bottom();
  margins.setBottom(base_ + gap);
  // Stored before the margins are set, so that a call arriving here again because of the new
  // layout finds the gap unchanged and stops.
  gap_ = gap;
  ViewportMargins::set(list_, margins);
}

// ---- the bar ---------------------------------------------------------------------------------

FloatingBarFrame::FloatingBarFrame(QWidget* content, QWidget* host, QAbstractScrollArea* list,
                                   std::shared_ptr<TimerScheduler> timers)
    : QWidget(host),
      host_(host),
      list_(list),
      listObject_(list),
      content_(content),
      animation_(new TimedAnimation(kEnter, std::move(timers), this)) {
  setObjectName(u"floatingBar"_s);
  auto* layout = new QVBoxLayout(this);
  const int side = px(16);
  // The widget is taller than its visible face: the top kShadow pixels hold only the shadow, so
  // the content starts below them.
  layout->setContentsMargins(side, kShadow + px(12), side, px(12));
  layout->addWidget(content_);
  gap_.setList(list);
  hide();
  host_->installEventFilter(this);
  if (list_) list_->installEventFilter(this);
  connect(animation_, &TimedAnimation::valueChanged, this, [this](double value) {
    if (fade_) fade_->setOpacity(value);
    place();
  });
  connect(animation_, &TimedAnimation::finished, this, [this] {
    // In place it is drawn as if it had never faded.
    setGraphicsEffect(nullptr);
    // setGraphicsEffect deletes the previous effect, so the pointer must be cleared with it; the
    // value handler and opacity() both test it.
    fade_ = nullptr;
    place();
  });
}

void FloatingBarFrame::setShown(bool shown) {
  if (shown == shown_) return;
  // Set before the widget is shown or hidden, because place() does nothing while it is false.
  // Events that arrive after hiding therefore cannot take the gap again.
  shown_ = shown;
  animation_->settle(false);
  if (!shown) {
    setGraphicsEffect(nullptr);
    fade_ = nullptr;
    hide();
    gap_.setGap(0);
    return;
  }
  fade_ = new QGraphicsOpacityEffect(this);
  // Transparent and placed at its starting offset before the animation runs, so the bar does not
  // flash at full strength first. Hiding has no such transition.
  fade_->setOpacity(0);
  setGraphicsEffect(fade_);
  show();
  place();
  animation_->forward();
}

double FloatingBarFrame::progress() const {
  return shown_ ? animation_->value() : 0;
}

double FloatingBarFrame::opacity() const {
  if (!shown_) return 0;
  return fade_ ? fade_->opacity() : 1;
}

// The bar starts half its face height too low and rises into place. For a face of 80 the offset is
// 40 at progress 0, 20 at 0.5 and 0 at 1.
int FloatingBarFrame::slideOffset() const {
  const int face = sizeHint().height() - kShadow;
  return int(std::lround((1 - progress()) * face / 2.0));
}

void FloatingBarFrame::place() {
  if (!shown_) return;
  const int height = sizeHint().height();
  setGeometry(0, host_->height() - height + slideOffset(), host_->width(), height);
  raise();
  // Measured from the resting position, without the slide, so the list's margin does not change on
  // every animation step. The shadow strip is not counted as cover.
  gap_.setGap(overlap(list_, host_, host_->height() - height + kShadow));
}

// The host's size decides where the bar sits, the list's geometry how much is covered, so both are
// watched. The events are passed on, not consumed.
bool FloatingBarFrame::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == host_ || watched == listObject_) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
       event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest))
    place();
  return QWidget::eventFilter(watched, event);
}

void FloatingBarFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient shadow(0, 0, 0, kShadow);
  shadow.setColorAt(0, QColor(0, 0, 0, 0));
  shadow.setColorAt(1, QColor(0, 0, 0, 28));
  p.fillRect(QRect(0, 0, width(), kShadow), shadow);
  p.fillRect(QRect(0, kShadow, width(), height() - kShadow), color(AppColors::surface));
}

// ---- the bar's button ------------------------------------------------------------------------

FloatingBarButton::FloatingBarButton(const QString& icon, std::function<void()> onTap,
                                     std::function<void()> onLongPress, QWidget* parent)
    : QWidget(parent), onLongPress_(std::move(onLongPress)) {
  setObjectName(u"floatingBarButton"_s);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* face = new RoundedFace(color(AppColors::primary), 12);
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(px(12), px(10), px(16), px(10));
  row->setSpacing(px(12));

  iconBox_ = new RoundedFace(color(AppColors::surface), 8);
  const int side = px(36);
  iconBox_->setFixedSize(side, side);
  auto* iconRow = new QHBoxLayout(iconBox_);
  iconRow->setContentsMargins(0, 0, 0, 0);
  iconRow->addWidget(
      new SvgIcon(icon, {.width = 20, .height = 20, .tint = color(AppColors::primary)}), 0,
      Qt::AlignCenter);
  row->addWidget(iconBox_);

  auto* lines = new QVBoxLayout;
  lines->setSpacing(0);
  title_ = new ElidedLabel({}, TextRole::labelMedium, color(AppColors::surface), 1);
  title_->setObjectName(u"floatingBarTitle"_s);
  subtitle_ = new ElidedLabel({}, TextRole::headlineSmall, color(AppColors::surface), 1);
  subtitle_->setObjectName(u"floatingBarSubtitle"_s);
  lines->addWidget(title_);
  lines->addWidget(subtitle_);
  // The lines take all spare width. An ElidedLabel ignores its width hint and has a minimum width
  // of 0, so in a narrow bar these two are cut while the amount keeps its room.
  row->addLayout(lines, 1);

  // The amount is never cut: the lines give way first.
  amount_ = new ThemedLabel({}, TextRole::headlineMedium, color(AppColors::surface));
  amount_->setObjectName(u"floatingBarAmount"_s);
  amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(amount_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The long press is wrapped only if there is one: a lambda around an empty function would itself
  // count as set. The member keeps the action for the keyboard path in eventFilter.
  tap_ = new InkwellWidget(face, std::move(onTap),
                           onLongPress_ ? [this] { onLongPress_(); } : std::function<void()>{},
                           Scale::r(12));
  tap_->setObjectName(u"floatingBarTap"_s);
  layout->addWidget(tap_);
  tap_->installEventFilter(this);

  // A child of the whole button and not of the icon square, which would clip the part that sticks
  // out.
  badge_ = new CountBadge(0, this);
  badge_->hide();
  iconBox_->installEventFilter(this);
}

void FloatingBarButton::setTitle(const QString& title) {
  title_->setFullText(title);
}

void FloatingBarButton::setSubtitle(const QString& subtitle) {
  subtitle_->setFullText(subtitle);
}

void FloatingBarButton::setAmount(const QString& amount) {
  amount_->setText(amount);
}

void FloatingBarButton::setBadgeCount(int count) {
  badge_->setCount(count);
  badge_->setVisible(count > 0);
  // Placed after setCount, so that any change of the badge's width is taken into account.
  placeBadge();
}

// The full text as set, not the shortened one on screen; subtitleText() does the same.
QString FloatingBarButton::titleText() const {
  return title_->fullText();
}

QString FloatingBarButton::subtitleText() const {
  return subtitle_->fullText();
}

QString FloatingBarButton::amountText() const {
  return amount_->text();
}

// Repeats the colour given to the face in the constructor; change both together.
QColor FloatingBarButton::faceColor() const {
  return color(AppColors::primary);
}

void FloatingBarButton::placeBadge() {
  // Centred on the icon square's top end corner.
  const QPoint corner = iconBox_->mapTo(this, QPoint(iconBox_->width(), 0));
  // With the square's corner at (48, 10), a 16 by 16 badge goes to (40, 2). A 24 high one would
  // start at -2 and is held at 0, so its top is not clipped.
  badge_->move(std::max(0, corner.x() - badge_->width() / 2),
               std::max(0, corner.y() - badge_->height() / 2));
  badge_->raise();
}

bool FloatingBarButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched == iconBox_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    placeBadge();
  if (watched == tap_ && event->type() == QEvent::KeyPress && onLongPress_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keyboard's way to the long press. Modifiers are compared exactly for F10, so
    // Ctrl+Shift+F10 passes through. Returning true keeps the key from the tap widget.
    if (key->key() == Qt::Key_Menu ||
        (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
      onLongPress_();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the round add button --------------------------------------------------------------------

FloatingAddButton::FloatingAddButton(QWidget* host, QAbstractScrollArea* list)
    : QAbstractButton(host), host_(host), list_(list), listObject_(list) {
  setObjectName(u"floatingAddButton"_s);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // The scaled size may fall below a comfortable target on small screens, so the minimum touch
  // size is the floor.
  const int side = std::max(Theme::kMinTouchTarget, px(kSize));
  setFixedSize(side, side);
  gap_.setList(list);
  host_->installEventFilter(this);
  if (list_) list_->installEventFilter(this);
  place();
}

void FloatingAddButton::place() {
  const int margin = px(kMargin);
  // In a 400 by 800 host, a button of 56 with a margin of 16 goes to (328, 728). With 8 pixels of
  // air above it, a list reaching the host's bottom gets a gap of 80.
  move(host_->width() - width() - margin, host_->height() - height() - margin);
  raise();
  // The last row ends a little above the button.
  gap_.setGap(isHidden() ? 0 : overlap(list_, host_, y() - px(8)));
}

bool FloatingAddButton::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == host_ || watched == listObject_) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
       event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest))
    place();
  return QAbstractButton::eventFilter(watched, event);
}

void FloatingAddButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color(AppColors::primary));
  // Inset by 2 to leave room for the focus ring: a 2 pixel pen centred on an inset of 1 fills
  // exactly that border.
  painter.drawEllipse(rect().adjusted(2, 2, -2, -2));
  const int icon = width() / 2;
  painter.drawImage(
      QPoint((width() - icon) / 2, (height() - icon) / 2),
      SvgIcon::render(u"assets/icons/ic_add.svg"_s, QSize(icon, icon), color(AppColors::surface)));
  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color(AppColors::focusFrame), 2));
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
  }
}

void FloatingAddButton::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  place();
}

void FloatingAddButton::hideEvent(QHideEvent* event) {
  QAbstractButton::hideEvent(event);
  // A hide event also comes when an ancestor is hidden. isHidden() is true only if the button
  // itself was, so the list keeps its gap while the whole screen is away.
  if (isHidden()) gap_.setGap(0);
}

void FloatingAddButton::keyPressEvent(QKeyEvent* event) {
  // QAbstractButton handles Space by itself; Return and Enter are added here. Returning without
  // the base call leaves the event accepted, so it does not travel on to a parent.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace zelmora
