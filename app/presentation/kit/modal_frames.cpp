/*
 * Builds the modal layer: a frame that paints a barrier, a centred popup and a bottom sheet based
 * on it, and the route that animates them. The static route() functions wrap content in a
 * ModalRoute whose builder makes the frame; enter shows, focuses and fades it in, and leave plays
 * the way out and then calls done. The frame handles outside taps, Escape and Tab, and calls
 * layoutBox when it is resized or when the watched box asks for a new layout. Closing pops the
 * route through the Navigator instead of hiding the widget.
 */
#include "app/presentation/kit/modal_frames.h"

#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QScrollArea>
#include <algorithm>
#include <cmath>

#include "app/common/di/app_handler.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

constexpr QRgb kCloseGrey = 0xFFF4F5F5;

// Clamps a wanted length to its limits and then to the room, so the room wins over a minimum: want
// 300 with limits 400 to 500 in a room of 350 gives 350. std::clamp is undefined when the upper
// bound is below the lower one, hence max(lo, hi), which lets the lower limit win.
int clampDim(double want, double lo, double hi, int room) {
  double v = std::clamp(want, lo, std::max(lo, hi));
  // An infinite limit stands for all the room there is. This must come before lround, whose result
  // is unspecified for infinity.
  if (std::isinf(v)) v = room;
  return std::min(room, static_cast<int>(std::lround(v)));
}

void paintRounded(QPainter& p, const QRectF& r, QColor fill, double topRadius,
                  double bottomRadius) {
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Radii are capped at half of each side so that opposite corners cannot cross on a small
  // rectangle. The drag handle's bar uses half its height on purpose and becomes a pill.
  const double t = std::min({topRadius, r.width() / 2, r.height() / 2});
  const double b = std::min({bottomRadius, r.width() / 2, r.height() / 2});
  path.moveTo(r.left() + t, r.top());
  path.lineTo(r.right() - t, r.top());
  // The corner point itself is the control point, so the rounding is close to a circle's arc but
  // not exactly one. With a radius of 0 the curve shrinks to a point and the corner is square.
  path.quadTo(r.right(), r.top(), r.right(), r.top() + t);
  path.lineTo(r.right(), r.bottom() - b);
  path.quadTo(r.right(), r.bottom(), r.right() - b, r.bottom());
  path.lineTo(r.left() + b, r.bottom());
  path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - b);
  path.lineTo(r.left(), r.top() + t);
  path.quadTo(r.left(), r.top(), r.left() + t, r.top());
  p.fillPath(path, fill);
}

// A white surface with rounded corners holding the frame's content.
class Surface : public QWidget {
 public:
  Surface(double topRadius, double bottomRadius, QWidget* parent)
      : QWidget(parent), top_(topRadius), bottom_(bottomRadius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintRounded(p, rect(), Qt::white, top_, bottom_);
  }

 private:
  double top_;
  double bottom_;
};

// A phone sheet's content: as tall as it wants, scrolling where the sheet's bound stops it.
class SheetScroll : public QScrollArea {
 public:
  explicit SheetScroll(QWidget* content) {
    setObjectName(QStringLiteral("sheetScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
  }
  // QScrollArea caps its own hint; passing on the content's hint lets the sheet grow with the
  // content up to its bound.
  QSize sizeHint() const override { return widget()->sizeHint(); }
  // A zero minimum lets the layout make this smaller than the content, which is when it scrolls.
  QSize minimumSizeHint() const override { return {0, 0}; }
};

// The bar at the top of a phone sheet that tells it can be dragged down.
class DragHandle : public QWidget {
 public:
  DragHandle() {
    setObjectName(QStringLiteral("sheetDragHandle"));
    setFixedHeight(Scale::px(Scale::w(20)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QSizeF bar(Scale::w(40), Scale::w(4));
    const QRectF r(QPointF((width() - bar.width()) / 2, (height() - bar.height()) / 2), bar);
    paintRounded(p, r, color(AppColors::disabled), bar.height() / 2, bar.height() / 2);
  }
};

// A rounded square of `fill` around an icon, tappable.
class IconSquare : public QWidget {
 public:
  // Padding and radius arrive already scaled to pixels from both callers, while iconSize is handed
  // to SvgIcon as it is.
  IconSquare(const QString& icon, double iconSize, double padding, double radius, QColor fill,
             std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), radius_(radius), fill_(fill) {
    SvgIcon::Options options;
    options.width = options.height = iconSize;
    const int pad = Scale::px(padding);
    // The padding goes to the icon inside the inkwell and not to this widget's layout, so it
    // belongs to the tappable part.
    options.padding = QMargins(pad, pad, pad, pad);
    inkwell_ = new InkwellWidget(new SvgIcon(icon, options), std::move(onTap), {}, radius, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inkwell_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  InkwellWidget* inkwell() const { return inkwell_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintRounded(p, rect(), fill_, radius_, radius_);
  }

 private:
  double radius_;
  QColor fill_;
  InkwellWidget* inkwell_;
};

}  // namespace

bool kitIsSmallDevice() {
  return AppHandler::instance().isSmallDevice();
}

// Walks the whole parent chain, starting with the widget itself, and keeps overwriting root, so
// the outermost Navigator wins over nested ones. Gives null when widget is null or no Navigator is
// found.
Navigator* rootNavigatorOf(const QWidget* widget) {
  Navigator* root = nullptr;
  for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
    if (auto* navigator = dynamic_cast<Navigator*>(w)) root = navigator;
  }
  return root;
}

// Width and height are limited independently, with no aspect ratio kept.
QSize BoxConstraints::constrain(QSize want, QSize room) const {
  return {clampDim(want.width(), minWidth, maxWidth, room.width()),
          clampDim(want.height(), minHeight, maxHeight, room.height())};
}

CloseModalButton::CloseModalButton(std::function<void()> onTap, QString icon, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("closeModalButton"));
  if (icon.isEmpty()) icon = QStringLiteral("assets/icons/ic_close.svg");
  icon_ = icon;
  // An empty onTap means leaving the route this button sits in. The sheet's title row relies on
  // that and passes an empty one.
  auto action = [this, onTap = std::move(onTap)] {
    if (onTap)
      onTap();
    else
      Navigator::popOf(this);
  };
  const double padding = kitIsSmallDevice() ? 8 : 12;
  auto* square =
      new IconSquare(icon, 16, Scale::w(padding), Scale::w(12), kCloseGrey, action, this);
  tapTarget_ = square->inkwell();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(square);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Nothing to draw here: the grey face belongs to the IconSquare inside.
void CloseModalButton::paintEvent(QPaintEvent*) {}

ModalFrame::ModalFrame(bool isDismissible, QWidget* parent)
    : QWidget(parent), dismissible_(isDismissible) {
  // Neither by a click (a tap on a key or a button inside would hand the focus up to the
  // frame, and the focused field would lose it) nor by Tab (the barrier draws no focus frame);
  // it still holds the focus given to it, so Escape reaches it.
  setFocusPolicy(Qt::NoFocus);
  setProperty("focusFrame", false);
  // Keeps Qt from filling a background first; paintEvent lays the barrier colour straight over
  // what is below.
  setAttribute(Qt::WA_NoSystemBackground);
}

// Outside taps, Escape and a sheet dragged far enough all end here. The check is what makes them
// harmless on a frame that must stay, so the tap handler calls this without one of its own.
void ModalFrame::dismiss() {
  if (dismissible_) Navigator::popOf(this);
}

void ModalFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(kBarrierColor));
}

void ModalFrame::mousePressEvent(QMouseEvent* event) {
  // An ignored press would travel on to the parent widget, so presses of all buttons are accepted
  // before the left one is singled out.
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  // A press on the box also arrives here when its children leave it unhandled; it must not close
  // the frame.
  if (!box()->geometry().contains(event->position().toPoint())) dismiss();
}

void ModalFrame::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Taken either way: a frame that is not dismissible must not let it reach the page below.
    // Such a frame leaves by its own back control when it has one (a close cross).
    event->accept();
    if (dismissible_)
      dismiss();
    else
      triggerBackControl(this);
    return;
  }
  QWidget::keyPressEvent(event);
}

bool ModalFrame::focusNextPrevChild(bool next) {
  // Tab first moves within this frame's ring; Qt's own order applies when the ring reports false.
  return focusNextInRing(this, next) || QWidget::focusNextPrevChild(next);
}

void ModalFrame::resizeEvent(QResizeEvent*) {
  layoutBox();
}

// The popup and the sheet call this at the end of their constructors, because box() is a child
// they create and it does not exist yet while this base class is being constructed.
void ModalFrame::watchBox() {
  box()->installEventFilter(this);
}

bool ModalFrame::eventFilter(QObject* watched, QEvent* event) {
  // The content changed size: the box follows it within its limits.
  if (watched == box() && event->type() == QEvent::LayoutRequest) layoutBox();
  // Not consumed, so the box's own layout still gets the event.
  return QWidget::eventFilter(watched, event);
}

ModalRoute::ModalRoute(RouteSettings settings, std::function<QWidget*()> build, Motion motion)
    : Route(std::move(settings), std::move(build), Kind::overlay), motion_(motion) {}

namespace {

// The owner becomes the animation's parent, so a widget destroyed halfway takes the running
// animation with it. The callers start it with DeleteWhenStopped, which frees it otherwise.
QPropertyAnimation* animate(QObject* target, const QByteArray& property, QVariant from, QVariant to,
                            int ms, QEasingCurve curve, QObject* owner) {
  auto* animation = new QPropertyAnimation(target, property, owner);
  animation->setDuration(ms);
  animation->setStartValue(from);
  animation->setEndValue(to);
  animation->setEasingCurve(curve);
  return animation;
}

}  // namespace

void ModalRoute::enter(QWidget* widget) {
  // Comes before the slide reads the box position: a hidden widget's resize event is held back
  // until it is shown, and layoutBox runs from that event.
  widget->show();
  widget->setFocus(Qt::OtherFocusReason);
  // Once the content has set its own first focus (its screens do so a turn after showing): a
  // frame left holding the focus itself hands it to its first control, so the focus is seen
  // and Return acts.
  QTimer::singleShot(0, widget, [frame = QPointer<QWidget>(widget)] {
    // A turn of the event loop has passed, so the frame may already be gone or hidden.
    if (!frame || !frame->isVisible()) return;
    QWidget* now = QApplication::focusWidget();
    // Focus that the content placed inside the frame stays; focus on the frame itself, elsewhere
    // or nowhere moves to the first tab stop.
    if (now && now != frame && frame->isAncestorOf(now)) return;
    if (QWidget* first = firstTabStopIn(frame)) first->setFocus(Qt::TabFocusReason);
  });
  auto* effect = new QGraphicsOpacityEffect(widget);
  widget->setGraphicsEffect(effect);
  auto* fade =
      animate(effect, "opacity", 0.0, 1.0, motion_ == Motion::fade ? kPopupEnterMs : kSheetEnterMs,
              QEasingCurve::OutCubic, widget);
  // Once fully opaque the effect is dropped, since it makes Qt render the frame and its children
  // through an offscreen pixmap. Setting null also deletes it.
  QObject::connect(fade, &QAbstractAnimation::finished, widget,
                   [widget] { widget->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
  if (motion_ == Motion::slideUp) {
    if (auto* frame = dynamic_cast<ModalFrame*>(widget)) {
      QWidget* box = frame->box();
      const QPoint end = box->pos();
      // The box starts with its top at the frame's bottom edge, just out of view, and ends where
      // layoutBox put it. The barrier does not move, it only fades.
      auto* slide = animate(box, "pos", QPoint(end.x(), widget->height()), end, kSheetEnterMs,
                            QEasingCurve::OutCubic, box);
      // The slide ends where the box stood when it began: content that grew meanwhile (a
      // keypad taking its room) would reach below the window. Laid out again at its end.
      QObject::connect(slide, &QAbstractAnimation::finished, box, [box] {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(box, &request);
      });
      slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
  }
}

void ModalRoute::leave(QWidget* widget, std::function<void()> done) {
  // From here on neither the frame nor its children take mouse events, so a second tap cannot
  // dismiss it again during the fade.
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  const int ms = motion_ == Motion::fade ? kPopupEnterMs : kSheetExitMs;
  auto* effect = new QGraphicsOpacityEffect(widget);
  // Setting the new effect deletes the one from enter if that fade has not finished yet.
  widget->setGraphicsEffect(effect);
  auto* fade = animate(effect, "opacity", 1.0, 0.0, ms, QEasingCurve::InCubic, widget);
  // done hangs on the fade, which both motions have. With the widget as context and owner, it is
  // not called if the widget is destroyed first.
  QObject::connect(fade, &QAbstractAnimation::finished, widget, [done] { done(); });
  if (motion_ == Motion::slideUp) {
    if (auto* frame = dynamic_cast<ModalFrame*>(widget)) {
      QWidget* box = frame->box();
      // Starts from the current position, so a sheet let go halfway down continues from there.
      animate(box, "pos", box->pos(), QPoint(box->x(), widget->height()), ms, QEasingCurve::InCubic,
              box)
          ->start(QAbstractAnimation::DeleteWhenStopped);
    }
  }
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

BoxConstraints BasePopup::defaultConstraints() {
  if (kitIsSmallDevice()) return {Scale::sw(1), Scale::sw(1), 0, Scale::sh(1)};
  // Equal minimum and maximum fix the width, while the zero minimum height lets the popup shrink
  // to its content.
  const double width = std::max(Scale::sw(0.4), Scale::w(400));
  return {width, width, 0, Scale::sh(1)};
}

QMargins BasePopup::defaultPadding() {
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  return {pad, pad, pad, pad};
}

BasePopup::BasePopup(QWidget* content, PopupOptions options, QWidget* parent)
    : ModalFrame(options.isDismissible, parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("basePopup"));
  const double radius = Scale::r(options_.radius);
  dialog_ = new Surface(radius, radius, this);
  dialog_->setObjectName(QStringLiteral("popupDialog"));
  auto* layout = new QVBoxLayout(dialog_);
  layout->setContentsMargins(options_.padding.value_or(defaultPadding()));
  layout->addWidget(new AutoHideKeyboard(content));
  // The cross pops the route directly, past the check in dismiss(), so it may exist only on a
  // dismissible popup.
  if (options_.isDismissible && options_.hasIconClose) {
    const bool small = kitIsSmallDevice();
    const double r = small ? radius : Scale::r(8);
    // Not clipped by the dialog: on large screens it sits beside it, so it is the frame's child.
    close_ = new IconSquare(
        QStringLiteral("assets/icons/bottom_sheet_close.svg"), 24, Scale::w(12), r, Qt::white,
        [this] { Navigator::popOf(this); }, this);
    close_->setObjectName(QStringLiteral("popupClose"));
  }
  watchBox();
}

std::unique_ptr<Route> BasePopup::route(QWidget* content, PopupOptions options) {
  // The content already exists and its pointer is captured, so the builder serves one popup; a
  // second run would put the same widget into another frame.
  return std::make_unique<ModalRoute>(
      RouteSettings{QStringLiteral("popup")},
      [content, options] { return new BasePopup(content, options); }, ModalRoute::Motion::fade);
}

void BasePopup::layoutBox() {
  const int h = Scale::px(Scale::w(options_.isExtendHorizontal ? 16 : 40));
  const int v = Scale::px(Scale::w(24));
  // constrain() never exceeds this room, so even a maximum height of the whole screen leaves the
  // margins free.
  const QRect room = rect().adjusted(h, v, -h, -v);
  const BoxConstraints limits = options_.boxConstraints.value_or(defaultConstraints());
  const QMargins pad = dialog_->layout()->contentsMargins();
  // The constraints hold for the content box, the padding sits inside it.
  QLayout* layout = dialog_->layout();
  // Width is settled first because the height of wrapped text depends on it. With a fixed width of
  // 400 in a room of 1000 by 700, a text that wants 900 by 40 gets 400, is then asked for its
  // height at 400, and that height is capped at 700.
  QSize want = layout->sizeHint();
  const int width = limits.constrain(want, room.size()).width();
  if (layout->hasHeightForWidth()) want.setHeight(layout->heightForWidth(width));
  want.setHeight(std::max(want.height(), pad.top() + pad.bottom()));
  const QSize box = limits.constrain(QSize(width, want.height()), room.size());
  dialog_->setGeometry(QRect(QPoint(room.x() + (room.width() - box.width()) / 2,
                                    room.y() + (room.height() - box.height()) / 2),
                             box));
  if (close_) {
    close_->adjustSize();
    const QRect d = dialog_->geometry();
    // QRect::right() is one less than left + width, hence the + 1. For a dialog ending at 800, a
    // cross of 48 px and a scale of 1, x is 752 on a small device, inside the corner, and 812
    // elsewhere, 12 px beside the dialog.
    const int x = kitIsSmallDevice() ? d.right() + 1 - close_->width()
                                     : d.right() + 1 + Scale::px(Scale::w(60)) - close_->width();
    close_->move(x, d.top());
    close_->raise();
  }
}

// The width is fixed to the screen's. The upTo heights let the content choose between half the
// screen and the named share: on a screen 800 high, upTo70 allows 400 to 560.
BoxConstraints phoneSheetBounds(PhoneSheetHeight height) {
  const double width = Scale::sw(1);
  const auto upTo = [width](double top) {
    return BoxConstraints{width, width, Scale::sh(0.5), Scale::sh(top)};
  };
  switch (height) {
    case PhoneSheetHeight::upTo70:
      return upTo(0.7);
    case PhoneSheetHeight::upTo75:
      return upTo(0.75);
    case PhoneSheetHeight::upTo80:
      return upTo(0.8);
    case PhoneSheetHeight::upTo85:
      return upTo(0.85);
    case PhoneSheetHeight::upTo90:
      return upTo(0.9);
    case PhoneSheetHeight::upTo95:
      return upTo(0.95);
    case PhoneSheetHeight::fixed40:
      return BoxConstraints::tight(width, Scale::sh(0.4));
    case PhoneSheetHeight::fullScreen:
      break;
  }
  return BoxConstraints::tight(width, Scale::sh(1));
}

// The first match wins: the phone height on a small device, then explicit constraints, then full
// screen, then the default. On a small device the last three are adjusted afterwards, which
// replaces even an explicit width and minimum height.
BoxConstraints BaseBottomSheet::constraintsFor(const SheetOptions& options) {
  if (kitIsSmallDevice() && options.phoneHeight) return phoneSheetBounds(*options.phoneHeight);
  BoxConstraints c;
  if (options.boxConstraints) {
    c = *options.boxConstraints;
  } else if (options.isFullScreen) {
    c = BoxConstraints::tight(Scale::sw(1), Scale::sh(1));
  } else {
    const double width = std::max(Scale::sw(0.6), Scale::w(800));
    // An infinite minimum height asks for the full room: clampDim turns it into the room's height
    // and layoutBox tests for it.
    c = {width, width, BoxConstraints::kInfinity, BoxConstraints::kInfinity};
  }
  if (kitIsSmallDevice()) {
    c.minWidth = c.maxWidth = Scale::sw(1);
    // Replaces the default's infinite minimum, so on a small device such a sheet follows its
    // content from half the screen upwards.
    c.minHeight = Scale::sh(options.isFullScreen ? 1 : 0.5);
    if (options.isFullScreen) c.maxHeight = Scale::sh(1);
  }
  return c;
}

BaseBottomSheet::BaseBottomSheet(QWidget* content, SheetOptions options, QWidget* parent)
    : ModalFrame(options.isDismissible, parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("baseBottomSheet"));
  // The limits are worked out once; later resizes apply the same ones to the new room.
  constraints_ = constraintsFor(options_);
  const bool small = kitIsSmallDevice();
  // layoutBox derives the same condition again, and the two must agree: here it shapes the column,
  // there it decides whether the sheet fills the height.
  const bool compact = small && !options_.isFullScreen;
  // The default sheet shape has square corners; compact sheets round their top.
  sheet_ = new Surface(compact ? Scale::r(24) : 0, 0, this);
  sheet_->setObjectName(QStringLiteral("sheet"));
  auto* outer = new QVBoxLayout(sheet_);
  // The inset is the on-screen keyboard's height at the moment the sheet is built, 0 when none is
  // open.
  const int bottom =
      options_.allowBottomInset
          ? static_cast<int>(QGuiApplication::inputMethod()->keyboardRectangle().height())
          : Scale::px(Scale::w(16));
  outer->setContentsMargins(0, 0, 0, bottom);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (options_.title || options_.titleWidget) {
    titleRow_ = new QWidget;
    titleRow_->setObjectName(QStringLiteral("sheetTitleRow"));
    auto* row = new QHBoxLayout(titleRow_);
    if (small)
      row->setContentsMargins(Scale::px(Scale::w(16)), Scale::px(Scale::w(12)),
                              Scale::px(Scale::w(16)), Scale::px(Scale::w(12)));
    else if (options_.isFullScreen)
      row->setContentsMargins(Scale::px(Scale::w(24)), Scale::px(Scale::w(16)),
                              Scale::px(Scale::w(24)), Scale::px(Scale::w(12)));
    else
      row->setContentsMargins(Scale::px(Scale::w(26)), Scale::px(Scale::w(26)),
                              Scale::px(Scale::w(26)), Scale::px(Scale::w(26)));
    row->setSpacing(0);
    // This button pops without asking dismiss(), so a sheet that must stay does not get one.
    if (options_.isDismissible) {
      close_ = new CloseModalButton({}, {}, titleRow_);
      row->addWidget(close_);
      row->addSpacing(Scale::px(Scale::w(20)));
    }
    // A title widget wins over the title text. The text is read only without a widget, and the
    // outer condition guarantees that it is set then.
    QWidget* title = options_.titleWidget;
    if (!title) {
      title = new ElidedLabel(*options_.title, TextRole::displaySmall);
      title->setObjectName(QStringLiteral("sheetTitle"));
    }
    // Adding it to the row hands the widget to titleRow_; clearing the option leaves no second
    // pointer behind.
    options_.titleWidget = nullptr;
    row->addWidget(title, 1);
    column->addWidget(titleRow_);
  }
  // The title row is already in the column, so the handle is inserted at 0 to sit above it. Sheets
  // that cannot be dismissed get none, as dragStart ignores them.
  if (compact && options_.isDismissible) column->insertWidget(0, new DragHandle);
  if (small && options_.phoneHeight) content = new SheetScroll(content);
  // A compact sheet may be taller than its content because of its minimum height; the spacer added
  // below then takes the rest, unless the content asks to expand. In other sheets the stretch of 1
  // makes the content fill the height.
  column->addWidget(content, compact ? 0 : 1);
  if (compact) column->addStretch(0);
  // Presses on the content end at AutoHideKeyboard; it is watched so they can start a drag.
  dragArea_ = new AutoHideKeyboard(body);
  dragArea_->installEventFilter(this);
  outer->addWidget(dragArea_);
  watchBox();
}

std::unique_ptr<Route> BaseBottomSheet::route(QWidget* content, SheetOptions options) {
  // Copied before options is moved into the shared copy below.
  RouteSettings settings = options.routeSettings;
  if (settings.name.isEmpty()) settings.name = QStringLiteral("bottomSheet");
  // The lambda is const, so it could not move out of options captured by value; through the
  // pointer it can. The options are spent after that, so the builder makes one sheet.
  auto shared = std::make_shared<SheetOptions>(std::move(options));
  return std::make_unique<ModalRoute>(
      std::move(settings),
      [content, shared] { return new BaseBottomSheet(content, std::move(*shared)); },
      ModalRoute::Motion::slideUp);
}

void BaseBottomSheet::layoutBox() {
  const QSize room = size();
  const bool compact = kitIsSmallDevice() && !options_.isFullScreen;
  QSize want = sheet_->layout()->sizeHint();
  // Outside the compact layout the column fills the sheet: unbounded limits take the room.
  if (!compact && std::isinf(constraints_.minHeight)) want.setHeight(room.height());
  const QSize box = constraints_.constrain(want, room);
  // Centred and resting on the bottom edge. The drag shifts the sheet without resizing it: a room
  // of 800, a box of 500 and a drag of 120 put its top at 420.
  sheet_->setGeometry((room.width() - box.width()) / 2, room.height() - box.height() + dragOffset_,
                      box.width(), box.height());
}

// Drags begin in two places: presses on the sheet that reach the frame come here, those that end
// at dragArea_ come through eventFilter. Both feed dragStart, dragMove and dragEnd.
void BaseBottomSheet::mousePressEvent(QMouseEvent* event) {
  if (sheet_->geometry().contains(event->position().toPoint())) {
    event->accept();
    if (event->button() == Qt::LeftButton) dragStart(qRound(event->globalPosition().y()));
    return;
  }
  ModalFrame::mousePressEvent(event);
}

void BaseBottomSheet::mouseMoveEvent(QMouseEvent* event) {
  dragMove(qRound(event->globalPosition().y()));
}

void BaseBottomSheet::mouseReleaseEvent(QMouseEvent*) {
  dragEnd();
}

bool BaseBottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dragArea_) {
    // Global coordinates are needed because dragArea_ moves along with the sheet; a local position
    // would shift under the pointer.
    const auto globalY = [event] {
      return qRound(static_cast<QMouseEvent*>(event)->globalPosition().y());
    };
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) dragStart(globalY());
        break;
      case QEvent::MouseMove:
        dragMove(globalY());
        break;
      case QEvent::MouseButtonRelease:
        dragEnd();
        break;
      default:
        break;
    }
  }
  // The drag only watches, so the content still gets these events. The base call also has to stay,
  // since it handles the layout requests of the box.
  return ModalFrame::eventFilter(watched, event);
}

void BaseBottomSheet::dragStart(int globalY) {
  // An empty dragFrom_ means no drag is running, and dragMove and dragEnd then do nothing. On a
  // sheet that is not dismissible it is never set.
  if (isDismissible()) dragFrom_ = globalY;
}

void BaseBottomSheet::dragMove(int globalY) {
  if (!dragFrom_) return;
  // The sheet follows downwards only: pressed at 500, a move to 620 gives 120 and a move to 450
  // gives 0.
  dragOffset_ = std::max(0, globalY - *dragFrom_);
  layoutBox();
}

void BaseBottomSheet::dragEnd() {
  if (!dragFrom_) return;
  // Past half its height the sheet closes; short of that it springs back.
  const bool farEnough = dragOffset_ > sheet_->height() / 2;
  dragFrom_.reset();
  // dragOffset_ is kept when closing, so leave slides on from where the sheet was let go. A sheet
  // 500 high closes from 251 px on.
  if (farEnough) {
    dismiss();
    return;
  }
  dragOffset_ = 0;
  layoutBox();
}

}  // namespace zelmora
