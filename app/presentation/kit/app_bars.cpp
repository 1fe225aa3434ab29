/*
 * Lays out the app bars: a back control, an elided title and optional extra widgets in one row, on
 * a white ground that each bar paints itself. A press on the back control reaches the bar's
 * back(), where an `onBack` callback replaces navigation altogether; without one the bar pops a
 * route. The tablet bar picks the navigator to pop itself, while the other two leave that to
 * Navigator::popOf(). A helper at the end puts a tablet bar together with a refresh button and
 * sets their Tab order.
 */
#include "app/presentation/kit/app_bars.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <algorithm>

#include "app/common/di/app_handler.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

constexpr QRgb kBackGrey = 0xFFF4F5F5;

// A square of `fill` with rounded corners around a tappable icon.
class BackSquare : public QWidget {
 public:
  // The callers pass `side`, `padding` and `radius` already scaled, but `iconSize` in plain design
  // units, as it goes straight into the icon's options.
  BackSquare(const QString& icon, double side, double iconSize, double padding, double radius,
             std::function<void()> onTap, QWidget* parent = nullptr)
      : QWidget(parent), radius_(radius) {
    SvgIcon::Options options;
    options.width = options.height = iconSize;
    const int pad = Scale::px(padding);
    options.padding = QMargins(pad, pad, pad, pad);
    auto* inkwell = new InkwellWidget(new SvgIcon(icon, options), std::move(onTap), {}, radius);
    inkwell->setObjectName(QStringLiteral("backTap"));
    inkwell->setProperty("backControl", true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inkwell);
    // The painted square grows along with the touch target: a side that scales to less than the
    // minimum is drawn at the minimum.
    const int shown = std::max(Scale::px(side), Theme::kMinTouchTarget);
    setFixedSize(shown, shown);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), radius_, radius_);
    p.fillPath(path, QColor::fromRgba(kBackGrey));
  }

 private:
  double radius_;
};

// Opens a painter on the widget, so it may only be called from that widget's paintEvent(). A
// radius of 0 or less takes the plain rectangle.
void paintWhite(QWidget* widget, double bottomRadius) {
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = widget->rect();
  if (bottomRadius <= 0) {
    p.fillRect(r, Qt::white);
    return;
  }
  QPainterPath path;
  path.moveTo(r.topLeft());
  path.lineTo(r.topRight());
  path.lineTo(r.right(), r.bottom() - bottomRadius);
  // The corner itself is the control point of the curve. For a bar 400 x 100 with radius 24 it
  // runs from (400, 76) to (376, 100), and the left side mirrors it.
  path.quadTo(r.bottomRight(), QPointF(r.right() - bottomRadius, r.bottom()));
  path.lineTo(r.left() + bottomRadius, r.bottom());
  path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bottomRadius));
  path.closeSubpath();
  p.fillPath(path, Qt::white);
}

}  // namespace

MainAppBar::MainAppBar(const QString& title, Options options, QWidget* parent)
    : QWidget(parent), onBack_(std::move(options.onBack)) {
  setObjectName(QStringLiteral("mainAppBar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(Scale::px(Scale::w(16)), 0, Scale::px(Scale::w(16)), 0);
  row->setSpacing(0);
  SvgIcon::Options icon;
  const int pad = Scale::px(Scale::w(4));
  icon.padding = QMargins(pad, pad, pad, pad);
  back_ = new InkwellWidget(
      new SvgIcon(options.closeIcon ? QStringLiteral("assets/icons/app_bar_close.svg")
                                    : QStringLiteral("assets/icons/ic_app_bar_arrow_back_left.svg"),
                  icon),
      [this] { back(); });
  back_->setObjectName(QStringLiteral("appBarBack"));
  back_->setProperty("backControl", true);
  // The icon with its padding may come out smaller than a finger needs, so the minimum applies to
  // the tappable widget.
  back_->setMinimumSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  row->addWidget(back_);
  row->addSpacing(Scale::px(Scale::w(8)));
  title_ = new ElidedLabel(title, TextRole::displaySmall, options.titleLines);
  title_->setDesignSize(20);
  title_->setObjectName(QStringLiteral("appBarTitle"));
  // The shared-element transition is the navigator's to run; the tag marks the title for it.
  if (options.heroTag) title_->setProperty("heroTag", *options.heroTag);
  // The title takes all spare width, which pushes the trailing widget to the right edge.
  row->addWidget(title_, 1);
  if (options.trailing) row->addWidget(options.trailing);
  // The bar's height is fixed below, so a `bottom` widget does not make it taller: the row gets
  // what is left over.
  column->addLayout(row, 1);
  if (options.bottom) column->addWidget(options.bottom);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kPreferredHeight);
}

QSize MainAppBar::sizeHint() const {
  return {QWidget::sizeHint().width(), kPreferredHeight};
}

void MainAppBar::back() {
  // The callback has the press to itself: no route is popped after it, so it must close the page
  // if that is wanted.
  if (onBack_) {
    onBack_();
    return;
  }
  // A route that cannot close (the first one) stays, unless its navigator is a phone flow's
  // own: then its first page leaves the enclosing route.
  Navigator::popOf(this);
}

void MainAppBar::paintEvent(QPaintEvent*) {
  paintWhite(this, 0);
}

namespace {

// Design units, scaled where they are used, except `iconSize`, which is handed on as it is.
// `iconPad` serves twice, as the padding around the back icon and as the corner radius of its
// square.
struct TabletMeasures {
  double hPad, vPad, radius, backGap, titleHeight;
  TextRole titleRole;
  double trailingGap, backSize, iconSize, iconPad;
};

TabletMeasures measures(bool compact) {
  // The values are matched to the fields by position, so a field moved or added in TabletMeasures
  // needs the same change in both rows. In the regular row the padding and the back square add up
  // to 26 + 48 + 26 = 100, the height that sizeHint() gives.
  if (compact) return {20, 14, 16, 16, 32, TextRole::displaySmall, 12, 40, 20, 10};
  return {32, 26, 24, 24, 44, TextRole::displayMedium, 24, 48, 24, 12};
}

}  // namespace

TabletAppBar::TabletAppBar(const QString& title, Options options, QWidget* parent)
    : QWidget(parent), onBack_(std::move(options.onBack)), compact_(options.compact) {
  setObjectName(QStringLiteral("tabletAppBar"));
  const TabletMeasures m = measures(compact_);
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(Scale::px(Scale::w(m.hPad)), Scale::px(Scale::w(m.vPad)),
                          Scale::px(Scale::w(m.hPad)), Scale::px(Scale::w(m.vPad)));
  row->setSpacing(0);
  if (options.leading) {
    row->addWidget(options.leading);
    row->addSpacing(Scale::px(Scale::w(12)));
  }
  if (options.showBack) {
    back_ = new BackSquare(QStringLiteral("assets/icons/app_bar_arrow_back_16.svg"),
                           Scale::w(m.backSize), m.iconSize, Scale::w(m.iconPad),
                           Scale::r(m.iconPad), [this] { back(); });
    back_->setObjectName(QStringLiteral("appBarBack"));
    row->addWidget(back_);
    row->addSpacing(Scale::px(Scale::w(m.backGap)));
  } else if (options.leading) {
    // Without a back button the title follows the leading widget after 12 + 4 = 16 units.
    row->addSpacing(Scale::px(Scale::w(4)));
  }
  title_ = new ElidedLabel(title, m.titleRole, 1);
  title_->setObjectName(QStringLiteral("appBarTitle"));
  title_->setFixedHeight(Scale::px(Scale::w(m.titleHeight)));
  title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(title_, 1);
  if (options.trailing) {
    row->addSpacing(Scale::px(Scale::w(m.trailingGap)));
    row->addWidget(options.trailing);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new AutoHideKeyboard(inner));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // `compact_` is set in the initialiser list, so sizeHint() already picks the right height here:
  // 72 units for compact, 100 otherwise.
  setFixedHeight(sizeHint().height());
}

QSize TabletAppBar::sizeHint() const {
  return {QWidget::sizeHint().width(), Scale::px(Scale::w(compact_ ? 72 : 100))};
}

// Finds the widget that takes keyboard focus for the back button. The back square has no focus
// policy of its own, so the search goes on to the inkwell inside it. A null bar, or one without a
// back button, gives null.
QWidget* backFocusOf(const TabletAppBar* bar) {
  QWidget* back = bar ? bar->backButton() : nullptr;
  if (back && back->focusPolicy() == Qt::NoFocus)
    if (auto* tap = back->findChild<InkwellWidget*>()) return tap;
  return back;
}

void TabletAppBar::back() {
  if (onBack_) {
    onBack_();
    return;
  }
  // The nearest navigator is used only if it has a page to go back to; on its first page the press
  // goes on to the root navigator below.
  if (auto* nearest = Navigator::of(this); nearest && nearest->canPop()) {
    nearest->pop();
    return;
  }
  // The first page of a nested area leaves it through the root navigator.
  if (auto* root = rootNavigatorOf(this)) root->pop();
}

void TabletAppBar::paintEvent(QPaintEvent*) {
  paintWhite(this, Scale::r(measures(compact_).radius));
}

SimpleAppBarWidget::SimpleAppBarWidget(const QString& title, Options options, QWidget* parent)
    : QWidget(parent), onBack_(std::move(options.onBack)) {
  setObjectName(QStringLiteral("simpleAppBar"));
  // A phone's header: the phone bar's measures, a long title over two lines.
  const bool phone = AppHandler::instance().isSmallDevice();
  auto* row = new QHBoxLayout(this);
  // `phone` is read once, during construction, so the measures stay as they are if the device
  // class changes later.
  const int pad = Scale::px(Scale::w(phone ? 16 : 26));
  // A phone gets 16 units at the sides and 8 above and below, a tablet 26 all round.
  const int padY = phone ? Scale::px(Scale::w(8)) : pad;
  row->setContentsMargins(pad, padY, pad, padY);
  row->setSpacing(0);
  back_ =
      new BackSquare(options.closeIcon ? QStringLiteral("assets/icons/bottom_sheet_close.svg")
                                       : QStringLiteral("assets/icons/app_bar_arrow_back_16.svg"),
                     Scale::w(phone ? 40 : 48), phone ? 20 : 24, Scale::w(phone ? 10 : 12),
                     Scale::r(phone ? 8 : 12), [this] { back(); });
  back_->setObjectName(QStringLiteral("appBarBack"));
  back_->setProperty("backControl", true);
  back_->setMinimumSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  row->addWidget(back_);
  row->addSpacing(Scale::px(Scale::w(phone ? 12 : 20)));
  title_ = new ElidedLabel(title, phone ? TextRole::displaySmall : TextRole::headlineMedium,
                           phone ? 2 : 1);
  title_->setDesignSize(phone ? 20 : 28);
  title_->setObjectName(QStringLiteral("appBarTitle"));
  if (options.trailing && phone) {
    // The title first: the phone's trailing controls are icons.
    row->addWidget(title_, 1);
    row->addSpacing(Scale::px(Scale::w(8)));
    row->addWidget(options.trailing);
  } else if (options.trailing) {
    // On a tablet the stretch goes to the trailing widget instead: the title keeps to about the
    // width of its text and the trailing widget fills the rest of the row.
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(title_);
    row->addSpacing(Scale::px(Scale::w(20)));
    row->addWidget(options.trailing, 1);
  } else {
    row->addWidget(title_, 1);
  }
  // A minimum, not a fixed height, so that a title over two lines can make the header taller.
  if (phone) setMinimumHeight(MainAppBar::kPreferredHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SimpleAppBarWidget::back() {
  if (onBack_) {
    onBack_();
    return;
  }
  Navigator::popOf(this);
}

void SimpleAppBarWidget::paintEvent(QPaintEvent*) {
  paintWhite(this, 0);
}

// The bar is made without a parent, so the caller has to place it in a widget or delete it. The
// refresh button belongs to the bar's row and is returned only for access. `tag` is both its
// object name and its throttle tag.
RefreshingAppBar newRefreshingAppBar(const QString& title, const QString& tag,
                                     std::function<void()> onReload) {
  ButtonOptions face;
  face.width = Theme::kIconButtonSize;
  face.height = Theme::kIconButtonSize;
  face.radius = 12;
  face.compact = true;
  face.background = color(AppColors::disabled);
  face.throttleTag = tag;
  auto* refresh = new ButtonContainer(
      new SvgIcon(assetPath(QStringLiteral("assets/icons/ic_refresh.svg")),
                  SvgIcon::Options{.width = 24, .height = 24, .tint = color(AppColors::text)}),
      std::move(onReload), face);
  refresh->setObjectName(tag);
  refresh->setAccessibleName(kitText("common.retry"));
  auto* bar = new TabletAppBar(title, {.trailing = refresh});
  // Back, then refresh, as they read (the refresh tile was made first).
  if (QWidget* back = bar->backButton()) {
    auto* tap = back->findChild<InkwellWidget*>();
    // Qt orders two widgets only within one window, so this waits until the bar has taken in the
    // refresh button. The stop is the inkwell inside the back square, or the square itself if
    // there is none.
    QWidget::setTabOrder(tap ? static_cast<QWidget*>(tap) : back, refresh);
  }
  return {bar, refresh};
}

}  // namespace zelmora
