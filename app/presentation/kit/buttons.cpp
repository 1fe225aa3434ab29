/*
 * Draws and drives the kit's tappable controls. In ButtonContainer a mouse click, a press key or a
 * default key from a scope ends in clicked(), which hands the action to TapThrottle; its state
 * setters store a value and call refresh(), which derives enabled state, visible content, padding
 * and size policy. InkwellWidget is a bare tap area with its own press, hold and disabled state,
 * and ActionButton and SmallButtonContainer paint a box behind one. ButtonGoBack replaces the base
 * button's click connection, while ShowMoreWidget calls its action directly, without the throttle.
 */
#include "app/presentation/kit/buttons.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QStyleHints>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/tap_throttle.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

// Auto-repeat is turned down so that holding a key down acts once, not once per repeat.
bool isPressKey(const QKeyEvent* event) {
  return !event->isAutoRepeat() && (event->key() == Qt::Key_Return ||
                                    event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space);
}

void paintBox(QPainter& p, const QRectF& rect, const QColor& fill, double radius,
              std::optional<QColor> border = std::nullopt, double borderWidth = 0) {
  p.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so the box shrinks by half the border to keep the stroke inside
  // the widget. A border of 2 on a 100 x 40 rect gives a 98 x 38 box whose outer edge still meets
  // the rect; without a border nothing shrinks.
  const double inset = border ? borderWidth / 2 : 0;
  const QRectF box = rect.adjusted(inset, inset, -inset, -inset);
  p.setPen(border ? QPen(*border, borderWidth) : Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(box, radius, radius);
}

// The keys of a widget that has no key handling of its own.
class KeyActivator : public QObject {
 public:
  // The activator is a child of the widget it serves, so it is deleted with it and needs no other
  // owner.
  KeyActivator(QWidget* widget, std::function<void()> action)
      : QObject(widget), action_(std::move(action)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && isPressKey(static_cast<QKeyEvent*>(event))) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isEnabled() && action_) action_();
      // The key is swallowed even when the widget is disabled or has no action, so it does not go
      // on to a parent that might act on it.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

}  // namespace

// Calling it again for the same widget puts a newer filter in front of the older one. As the newer
// one swallows the key, only the latest action runs.
void activateByKeyboard(QWidget* widget, std::function<void()> action) {
  if (!widget) return;
  widget->setFocusPolicy(Qt::TabFocus);
  new KeyActivator(widget, std::move(action));
}

ButtonContainer::ButtonContainer(const QString& text, std::function<void()> onTap, Options options,
                                 QWidget* parent)
    : QAbstractButton(parent), onTap_(std::move(onTap)), options_(std::move(options)) {
  // The raised-button label: white bold 16.sp, the headlineMedium style.
  auto* label = new ThemedLabel(text, TextRole::headlineMedium, Qt::white);
  label_ = label;
  // Only fills in the QAbstractButton text; paintEvent() does not draw it, the label in the row
  // shows it.
  setText(text);
  build(label, nullptr);
}

ButtonContainer::ButtonContainer(QWidget* child, std::function<void()> onTap, Options options,
                                 QWidget* leading, QWidget* parent)
    : QAbstractButton(parent), onTap_(std::move(onTap)), options_(std::move(options)) {
  // The caller's child keeps its own colours: with this flag set, refresh() does not recolour on
  // disabling.
  ownLabelColour_ = true;
  build(child, leading);
}

void ButtonContainer::build(QWidget* child, QWidget* leading) {
  setObjectName(QStringLiteral("buttonContainer"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // A button in the destructive colour is never where a dialog's focus starts (see
  // firstTabStopIn): Return alone must not end a shift or delete something.
  setProperty(kDestructiveProperty, options_.background == color(AppColors::destructive));
  child_ = child;
  leading_ = leading;
  row_ = new QHBoxLayout(this);
  row_->setSpacing(0);
  spinner_ = new CircleSpinner(Qt::white, 30, 1200, this);
  if (leading_) {
    row_->addWidget(leading_, 0, Qt::AlignVCenter);
    // The stretch pushes the leading widget to the left edge and the child to the right one.
    row_->addStretch(1);
    row_->addWidget(child_, 0, Qt::AlignVCenter);
  } else if (child_) {
    row_->addWidget(child_, 0, Qt::AlignCenter);
  }
  row_->addWidget(spinner_, 0, Qt::AlignCenter);
  for (auto* w : {child_, leading_}) {
    // Presses pass through the content to the button beneath, so the whole face is one tap area.
    if (w) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // The one place where the action is bound. Mouse, keyboard and setDefaultFor() all go through
  // clicked(), so they share the same throttle tag.
  connect(this, &QAbstractButton::clicked, this,
          [this] { TapThrottle::instance().tap(options_.throttleTag, onTap_); });
  followScale(this, [this] { refresh(); });
  // Comes last because refresh() uses row_ and spinner_, which must exist by then.
  refresh();
}

ButtonContainer* ButtonContainer::outline(std::function<void()> onTap, const QString& title,
                                          double borderRadius, double fontSize, QWidget* parent) {
  auto* label = new ThemedLabel(title, TextRole::displayMedium, color(AppColors::primary));
  label->setUnscaledSize(fontSize);
  Options options;
  // A decoration replaces the normal face. Since faceColor() and paintEvent() look at it first,
  // this button keeps its fill and border when disabled.
  options.decoration =
      BoxDecoration{color(AppColors::primaryLight), color(AppColors::primary), 1, borderRadius};
  auto* button = new ButtonContainer(label, std::move(onTap), options, nullptr, parent);
  button->setText(title);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

void ButtonContainer::setLoading(bool loading) {
  options_.loading = loading;
  refresh();
}

void ButtonContainer::setInactive(bool disabled) {
  options_.disabled = disabled;
  refresh();
}

void ButtonContainer::setDisabledReason(const QString& reason) {
  disabledReason_ = reason;
  refresh();
}

// Loading wins over disabled: a busy button tells no reason. Otherwise the reason shows only for a
// left-button release inside the face, so sliding off before letting go shows nothing.
bool ButtonContainer::event(QEvent* event) {
  // A disabled widget gets no mouse events of its own; the reason is told here, before that.
  if (event->type() == QEvent::MouseButtonRelease && options_.disabled && !options_.loading &&
      !disabledReason_.isEmpty()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && rect().contains(mouse->position().toPoint()))
      TapThrottle::instance().tap(QStringLiteral("disabledReason"),
                                  [this] { ToastContainer::showInfo(this, disabledReason_); });
    return true;
  }
  return QAbstractButton::event(event);
}

// Derives everything visible from options_, so it can be run again after any change. A button that
// is both loading and disabled shows the spinner and no tooltip.
void ButtonContainer::refresh() {
  const bool busy = options_.loading;
  setEnabled(!busy && !options_.disabled);
  setToolTip(options_.disabled && !busy ? disabledReason_ : QString());
  // Content and spinner take turns in the same row. A hidden widget takes no room in a layout, so
  // the size hint follows the one on show.
  if (child_) child_->setVisible(!busy);
  if (leading_) leading_->setVisible(!busy);
  spinner_->setVisible(busy);
  if (label_ && !ownLabelColour_) {
    label_->setTextColor(options_.disabled ? color(AppColors::secondaryText) : QColor(Qt::white));
  }
  // Padding given in the options is used as it is, in pixels. The default is 16 scaled units left
  // and right, or nothing for a compact button.
  QMargins padding = options_.padding.value_or(
      options_.compact ? QMargins()
                       : QMargins(Scale::px(Scale::w(16)), 0, Scale::px(Scale::w(16)), 0));
  row_->setContentsMargins(padding);
  setSizePolicy(options_.width ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
  updateGeometry();
  update();
}

// The filter sits on the scope, not on its children, so it sees a key only when the scope itself
// receives it.
void ButtonContainer::setDefaultFor(QWidget* scope) {
  if (scope) scope->installEventFilter(this);
}

bool ButtonContainer::eventFilter(QObject* watched, QEvent* event) {
  // Only keys that reached the scope itself: a control inside that took Return keeps it.
  if (event->type() == QEvent::KeyPress && watched != this) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A disabled or hidden button leaves the key to the scope, so a loading button cannot be
    // started a second time with Return.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat() &&
        isEnabled() && isVisible()) {
      click();
      return true;
    }
  }
  return QAbstractButton::eventFilter(watched, event);
}

void ButtonContainer::keyPressEvent(QKeyEvent* event) {
  if (isPressKey(event)) {
    // Accepted so that the key does not climb to a scope whose default button would then be
    // clicked as well.
    event->accept();
    if (isEnabled()) click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

QColor ButtonContainer::faceColor() const {
  if (options_.decoration) return options_.decoration->color;
  return options_.disabled ? options_.disabledColor : options_.background;
}

QSize ButtonContainer::sizeHint() const {
  // The row is missing until build() has run, and the size can be asked for before that.
  const QSize content = row_ ? row_->sizeHint() : QSize();
  const double standard =
      AppHandler::instance().isSmallDevice() ? Theme::kMobileButtonHeight : Theme::kButtonHeight;
  int height = Scale::px(Scale::w(options_.height.value_or(standard)));
  int width = options_.width ? Scale::px(Scale::w(*options_.width)) : content.width();
  // Content 40 wide gives a button 64 wide, or 40 when compact. A width set in the options is only
  // scaled and skips this minimum.
  if (!options_.compact && !options_.width) width = std::max(width, 64);
  // A finger needs this much at any scale.
  if (!options_.compact) height = std::max(height, Theme::kMinTouchTarget);
  return {width, height};
}

QSize ButtonContainer::minimumSizeHint() const {
  // A compact button may be squeezed to no width at all by its layout, but keeps its height.
  // Others never go below their size hint.
  return options_.compact ? QSize(0, sizeHint().height()) : sizeHint();
}

void ButtonContainer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (options_.decoration) {
    const auto& d = *options_.decoration;
    paintBox(p, rect(), d.color, Scale::r(d.radius), d.borderColor,
             d.borderColor ? Scale::w(d.borderWidth) : 0);
    return;
  }
  paintBox(p, rect(), faceColor(), Scale::r(options_.radius.value_or(Theme::kButtonRadius)));
}

// The ripple radius is painted as given, so callers pass it already scaled, as ActionButton does.
// Without a tap action the widget is no Tab stop.
InkwellWidget::InkwellWidget(QWidget* child, std::function<void()> onTap,
                             std::function<void()> onLongPress, double rippleRadius,
                             QWidget* parent)
    : QWidget(parent),
      child_(child),
      onTap_(std::move(onTap)),
      onLongPress_(std::move(onLongPress)),
      rippleRadius_(rippleRadius) {
  setObjectName(QStringLiteral("inkwell"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child_) layout->addWidget(child_);
  if (onTap_) setFocusPolicy(Qt::TabFocus);
}

void InkwellWidget::activate() {
  if (!disabled_ && onTap_) onTap_();
}

// From here on Return and Enter no longer activate this widget, but Space still does.
void InkwellWidget::markAsKey() {
  key_ = true;
  setProperty(kKeypadKeyProperty, true);
}

void InkwellWidget::keyPressEvent(QKeyEvent* event) {
  if (key_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Ignoring the key sends it on to the parent, where a default button's scope can pick it up.
    event->ignore();
    return;
  }
  if (isPressKey(event) && onTap_) {
    event->accept();
    activate();
    return;
  }
  QWidget::keyPressEvent(event);
}

void InkwellWidget::setInactive(bool disabled) {
  // A repeated call with the same value must stop here, or the filters and the focus policy would
  // be set again for nothing.
  if (disabled == disabled_) return;
  disabled_ = disabled;
  // Every pointer event aimed at anything inside stops at this filter.
  const auto children = findChildren<QWidget*>();
  // The filters go on the widgets inside at the time of the call. The inkwell itself needs none,
  // as its own handlers check disabled_.
  for (auto* w : children) {
    if (disabled)
      w->installEventFilter(this);
    else
      w->removeEventFilter(this);
  }
  // Forgets a press in progress: neither the pending hold timer nor a later release acts on it.
  pressed_ = false;
  setFocusPolicy(disabled || !onTap_ ? Qt::NoFocus : Qt::TabFocus);
  // Changing the policy does not take away a focus already held, so it is moved on by hand.
  if (disabled && hasFocus()) focusNextChild();
  update();
}

bool InkwellWidget::eventFilter(QObject* watched, QEvent* event) {
  if (disabled_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void InkwellWidget::mousePressEvent(QMouseEvent* event) {
  // Accepted even while disabled, so the press does not fall through to a parent behind it.
  event->accept();
  if (disabled_ || event->button() != Qt::LeftButton) return;
  pressed_ = true;
  longPressed_ = false;
  // Ties the hold timer to this press. If press 5 is released and press 6 begins before the timer
  // of 5 fires, pressed_ is true again but 5 no longer matches 6, so the hold does not fire early.
  const int serial = ++pressSerial_;
  if (onLongPress_) {
    QTimer::singleShot(QGuiApplication::styleHints()->mousePressAndHoldInterval(), this,
                       [this, serial] {
                         if (!pressed_ || serial != pressSerial_) return;
                         longPressed_ = true;
                         onLongPress_();
                       });
  }
  update();
}

void InkwellWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (disabled_ || !pressed_) return;
  pressed_ = false;
  update();
  // A press that already ran the long-press action is not a tap too, and letting go outside
  // cancels it. The callback comes last, when the pressed state is already cleared and a repaint
  // requested.
  if (!longPressed_ && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void InkwellWidget::paintEvent(QPaintEvent*) {
  if (!pressed_) return;
  // The pressed tint stands in for the ripple, clipped to the ripple radius.
  QPainter p(this);
  paintBox(p, rect(), QColor(0, 0, 0, 20), rippleRadius_);
}

ActionButton::ActionButton(const QString& icon, std::function<void()> onTap, QColor background,
                           QWidget* parent)
    : QWidget(parent), background_(background) {
  setObjectName(QStringLiteral("actionButton"));
  SvgIcon::Options options;
  options.width = options.height = 16;
  const int pad = Scale::px(Scale::w(12));
  options.padding = QMargins(pad, pad, pad, pad);
  options.tint = color(AppColors::text);
  // The inkwell fills the whole box, padding included, so a tap on the rim counts. The background
  // is painted by this widget, beneath the inkwell's pressed tint.
  auto* inkwell =
      new InkwellWidget(new SvgIcon(icon, options), std::move(onTap), {}, Scale::r(8), this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inkwell);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ActionButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBox(p, rect(), background_, Scale::r(8));
}

SmallButtonContainer::SmallButtonContainer(SvgIcon* icon, std::function<void()> onTap,
                                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("smallButton"));
  auto* inner = new QWidget();
  auto* innerLayout = new QHBoxLayout(inner);
  const int pad = Scale::px(Scale::w(8));
  innerLayout->setContentsMargins(pad, 0, pad, 0);
  innerLayout->addWidget(icon, 0, Qt::AlignCenter);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new InkwellWidget(inner, std::move(onTap), {}, Scale::r(8)));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  followScale(this);
}

QSize SmallButtonContainer::sizeHint() const {
  // The width comes from the layout. The scaled 24 decides the height only once it exceeds the
  // minimum touch target.
  return {QWidget::sizeHint().width(), std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(24)))};
}

void SmallButtonContainer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBox(p, rect(), color(AppColors::primary), Scale::w(8));
}

namespace {
// A function, because the base constructor needs the finished options before the body of
// ButtonGoBack's constructor runs.
ButtonContainer::Options goBackOptions() {
  ButtonContainer::Options options;
  options.height = Theme::kIconButtonSmallSize;
  options.radius = Theme::kButtonRadius;
  return options;
}
}  // namespace

ButtonGoBack::ButtonGoBack(std::function<void()> onBack, QWidget* parent)
    : ButtonContainer(new ThemedLabel(kitText("common.back"), TextRole::headlineMedium, Qt::white),
                      {}, goBackOptions(), nullptr, parent) {
  setObjectName(QStringLiteral("buttonGoBack"));
  setProperty("backControl", true);
  setText(kitText("common.back"));
  // The action is bound here: it needs `this` for the navigator lookup.
  disconnect(this, &QAbstractButton::clicked, this, nullptr);
  connect(this, &QAbstractButton::clicked, this, [this, onBack] {
    TapThrottle::instance().tap(options().throttleTag, [this, onBack] {
      if (onBack)
        onBack();
      else
        Navigator::popOf(this);
    });
  });
}

QSize ButtonGoBack::sizeHint() const {
  // The width is a fixed share of Scale::sw, whatever the label needs; the height keeps the base
  // rules, touch minimum included.
  return {Scale::px(Scale::sw(0.33)), ButtonContainer::sizeHint().height()};
}

ShowMoreWidget::ShowMoreWidget(std::function<void()> onTap, bool expanded, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), expanded_(expanded) {
  setObjectName(QStringLiteral("showMore"));
  label_ = new ThemedLabel(QString(), TextRole::labelLarge, color(AppColors::primary), this);
  SvgIcon::Options options;
  options.width = options.height = 16;
  options.tint = color(AppColors::primary);
  arrow_ = new SvgIcon(QStringLiteral("assets/icons/ic_arrow_down.svg"), options, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(Scale::px(Scale::w(12)), Scale::px(Scale::w(4)),
                             Scale::px(Scale::w(12)), Scale::px(Scale::w(4)));
  layout->addWidget(label_);
  layout->addWidget(arrow_);
  label_->setText(labelText());
  // The first state is set at once; only later changes through setExpanded() are animated.
  arrow_->setRotation(expanded ? 180 : 0);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

void ShowMoreWidget::keyPressEvent(QKeyEvent* event) {
  if (isPressKey(event)) {
    event->accept();
    if (onTap_) onTap_();
    return;
  }
  QWidget::keyPressEvent(event);
}

QString ShowMoreWidget::labelText() const {
  return kitText(expanded_ ? "common.less" : "common.more");
}

// A tap does not flip the state by itself: it only runs onTap_, and the owner calls this to change
// label and arrow.
void ShowMoreWidget::setExpanded(bool expanded) {
  // Without this check a repeated call would turn an arrow already at 180 degrees from 0 again.
  if (expanded == expanded_) return;
  expanded_ = expanded;
  label_->setText(labelText());
  auto* turn = new QVariantAnimation(this);
  turn->setDuration(200);
  // Opening turns the arrow from 0 to 180 degrees, closing turns it back. The steps are even over
  // the 200 ms, so it stands at 90 after 100 ms.
  turn->setStartValue(expanded ? 0.0 : 180.0);
  turn->setEndValue(expanded ? 180.0 : 0.0);
  connect(turn, &QVariantAnimation::valueChanged, arrow_,
          [arrow = arrow_](const QVariant& v) { arrow->setRotation(v.toDouble()); });
  // The animation deletes itself when it ends, so repeated toggling does not pile up children.
  turn->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShowMoreWidget::mousePressEvent(QMouseEvent* event) {
  // Accepting the press makes this widget the one that receives the matching release; ignored, it
  // would go to the parent.
  event->accept();
}

void ShowMoreWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Letting go outside the widget cancels the tap.
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

}  // namespace zelmora
