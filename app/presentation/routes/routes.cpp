#include "app/presentation/routes/routes.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The text takes all the stretch, so the bar keeps its own height and the message is centred in
// what is left.
QWidget* pageWithBar(ScreenBase* screen, QLabel* text) {
  auto* layout = new QVBoxLayout(screen);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new MainAppBar(QString(), {}, screen));
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text, 1);
  return screen;
}

}  // namespace

ErrorScreen::ErrorScreen(QWidget* parent) : ScreenBase(parent) {
  setObjectName(u"errorScreen"_s);
  // A QWidget subclass does not paint a style sheet's background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  text_ = new ThemedLabel(QString(), TextRole::bodyLarge, this);
  text_->setObjectName(u"errorText"_s);
  pageWithBar(this, text_);
  // The label starts empty and gets its words here, so text_ has to exist before this call. Inside
  // a constructor the call resolves to this class's own retranslate.
  retranslate();
}

void ErrorScreen::retranslate() {
  text_->setText(kitText("common.pageNotFound"));
}

NotAvailableScreen::NotAvailableScreen(QString routeName, QWidget* parent)
    : ScreenBase(parent), routeName_(std::move(routeName)) {
  setObjectName(u"notAvailableScreen"_s);
  setAttribute(Qt::WA_StyledBackground);
  text_ = new ThemedLabel(QString(), TextRole::titleMedium, this);
  text_->setObjectName(u"notAvailableText"_s);
  pageWithBar(this, text_);
  retranslate();
}

void NotAvailableScreen::retranslate() {
  // The route's name is the program's own, not a shop owner's word.
  text_->setText(t().common().routeNotAvailable());
}

SlideTransitionRoute::SlideTransitionRoute(RouteSettings settings, std::function<QWidget*()> build)
    : Route(std::move(settings), std::move(build), Kind::page) {}

namespace {

// Moves the page between its place and one page height below it.
void slide(QWidget* widget, bool in, int durationMs, std::function<void()> done) {
  // The distance is the parent's height, so the page ends fully outside it; a page without a
  // parent uses its own height. With a parent 900 high the page travels between y = 0 and y = 900.
  QWidget* parent = widget->parentWidget();
  const int height = parent ? parent->height() : widget->height();
  const QPoint home(0, 0);
  const QPoint below(0, height);
  auto* animation = new QPropertyAnimation(widget, "pos", widget);
  animation->setDuration(durationMs);
  animation->setStartValue(in ? below : home);
  animation->setEndValue(in ? home : below);
  // The standard ease: cubic (0.25, 0.1, 0.25, 1.0); closing plays it backwards.
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
  if (in) {
    animation->setEasingCurve(curve);
  } else {
    QEasingCurve reversed(QEasingCurve::BezierSpline);
    reversed.addCubicBezierSegment(QPointF(0.0, 0.75), QPointF(0.75, 0.9), QPointF(1.0, 1.0));
    animation->setEasingCurve(reversed);
  }
  // The animation is a child of the page. If the page is destroyed halfway, the animation goes
  // with it and `done` is not called.
  QObject::connect(animation, &QAbstractAnimation::finished, widget, [done] {
    if (done) done();
  });
  widget->move(in ? below : home);
  // Each call makes its own animation, which deletes itself once it stops.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

void SlideTransitionRoute::enter(QWidget* widget) {
  widget->show();
  slide(widget, true, kOpenMs, nullptr);
}

// The page is neither hidden nor deleted here; that is left to `done`, which runs after the page
// has reached the bottom.
void SlideTransitionRoute::leave(QWidget* widget, std::function<void()> done) {
  slide(widget, false, kCloseMs, std::move(done));
}

RouteTable::RouteTable() {
  for (const QString& name : RouteName::namedTable()) {
    real_.insert(name, false);
    builders_.insert(
        name, [name](const RouteSettings&) -> QWidget* { return new NotAvailableScreen(name); });
  }
  // "/" is a bare empty page and "/config" always the error page.
  setPage(RouteName::root, [](const RouteSettings&) -> QWidget* { return new QWidget; });
  // A builder that returns null still counts as a real page, so this name is not listed among the
  // placeholders.
  setPage(RouteName::config, [](const RouteSettings&) -> QWidget* { return nullptr; });
  // The slide routes are not in the named table but take builders the same way.
  for (const QString& name : {RouteName::product, RouteName::posOrderDetail}) {
    real_.insert(name, false);
    builders_.insert(
        name, [name](const RouteSettings&) -> QWidget* { return new NotAvailableScreen(name); });
  }
}

// Built on the first call and shared by all later ones.
RouteTable& RouteTable::app() {
  static RouteTable table;
  return table;
}

// Only replaces an existing entry, and a later call for the same name wins. An empty builder is
// refused like an unknown name, so every stored builder can be called without a check.
bool RouteTable::setPage(const QString& name, PageBuilder builder) {
  if (!builders_.contains(name) || !builder) {
    logger().e(u"[ROUTES] no route named %1"_s.arg(name));
    return false;
  }
  builders_.insert(name, std::move(builder));
  real_.insert(name, true);
  return true;
}

// The first test is needed because real_ also yields false for a name it does not hold; an unknown
// name is not a placeholder.
bool RouteTable::isPlaceholder(const QString& name) const {
  return builders_.contains(name) && !real_.value(name);
}

// Walks the list of names rather than the hash, whose order is not defined.
QStringList RouteTable::placeholders() const {
  QStringList names;
  for (const QString& name : RouteName::all()) {
    if (isPlaceholder(name)) names << name;
  }
  return names;
}

bool RouteTable::compactLayout() const {
  return AppHandler::instance().isSmallDevice();
}

// The table order slides only when the layout is compact and the argument is a TableOrderArgs.
// Otherwise it still uses its registered builder, but in a plain route.
bool RouteTable::isSlide(const RouteSettings& settings) const {
  const QString& name = settings.name;
  return name == RouteName::product || name == RouteName::posOrderDetail ||
         (name == RouteName::tableOrder && compactLayout() &&
          routeArgument<TableOrderArgs>(settings) != nullptr);
}

// Never gives an empty function: an unknown name gets a builder that returns null, which both
// callers turn into the error page.
PageBuilder RouteTable::builderFor(const RouteSettings& settings) const {
  // The slide-only routes are not in the named table.
  const bool slideOnly =
      settings.name == RouteName::product || settings.name == RouteName::posOrderDetail;
  if ((slideOnly && !isSlide(settings)) || !builders_.contains(settings.name)) {
    return [](const RouteSettings&) -> QWidget* { return nullptr; };
  }
  return builders_.value(settings.name);
}

// Builds the page at once, without a route, and hands it to the caller.
QWidget* RouteTable::buildPage(const RouteSettings& settings) const {
  QWidget* page = builderFor(settings)(settings);
  return page ? page : new ErrorScreen;
}

std::unique_ptr<Route> RouteTable::generateRoute(const RouteSettings& settings) const {
  // The builder is copied so the route does not depend on the table living on.
  auto build = [builder = builderFor(settings), settings]() -> QWidget* {
    QWidget* page = builder(settings);
    return page ? page : new ErrorScreen;
  };
  // The kind of route is settled now, so a later change of the small-device flag does not alter a
  // route already made.
  if (isSlide(settings)) return std::make_unique<SlideTransitionRoute>(settings, build);
  return std::make_unique<Route>(settings, build);
}

}  // namespace zelmora
