/*
 * Hosts a Navigator inside a widget and fills it from the page's own table of names and builders.
 * The constructor attaches the analytics observer and the back handler before it opens the first
 * pages, so both are in place for those pushes. routeFor makes the routes for these pages and for
 * later requests from outside. Focus moves try focusNextInRing first and fall back to QWidget.
 */
#include "app/presentation/routes/nested_navigator_page.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QVBoxLayout>

#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/routes.h"

namespace zelmora {

namespace {

const QString kMenuName = QStringLiteral("/");

// What an unknown name shows: a blank white page, without a word in the log.
QWidget* blankPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("nestedBlankPage"));
  // A plain child widget does not paint its Window colour unless this is on.
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, Qt::white);
  page->setPalette(palette);
  return page;
}

}  // namespace

// Reports the page that comes to the top to the analytics scope.
class NestedNavigatorPage::ScreenViews final : public RouteObserver {
 public:
  explicit ScreenViews(std::shared_ptr<AnalyticsRouteObserver> observer)
      : observer_(std::move(observer)) {}
  void didPush(const Route& route, const Route*) override { show(&route); }
  // The popped route's kind is not looked at: closing a non-page route over a page reports that
  // page again.
  void didPop(const Route&, const Route* previous) override { show(previous); }
  void didReplace(const Route& route, const Route*) override { show(&route); }

 private:
  void show(const Route* route) {
    // observer_ is used unchecked, so it must not be null; the page creates this object only after
    // testing it.
    if (route && route->kind() == Route::Kind::page) observer_->didShow(route->settings().name);
  }
  std::shared_ptr<AnalyticsRouteObserver> observer_;
};

NestedNavigatorPage::NestedNavigatorPage(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), navigator_(new Navigator(this)) {
  setObjectName(QStringLiteral("nestedNavigatorPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
  if (options_.analytics) {
    if (auto observer = options_.analytics->observer(options_.analyticsScope)) {
      views_ = std::make_unique<ScreenViews>(std::move(observer));
      navigator_->addObserver(views_.get());
    }
  }
  // At the first page, back leaves the route this page is in.
  navigator_->setFirstPageBack([this] {
    // The outer navigator is looked up at the moment of going back, because the page may not have
    // been placed in one when it was constructed.
    if (Navigator* outer = Navigator::of(this)) outer->pop();
  });
  // With "/printers" as the initial name, "/" is opened first and "/printers" over it; with "/"
  // itself only the one page is opened.
  if (options_.initialName != kMenuName && options_.menuBelowInitial)
    navigator_->open(routeFor({kMenuName, {}}));
  navigator_->open(routeFor({options_.initialName, options_.initialArguments}));
}

NestedNavigatorPage::~NestedNavigatorPage() {
  // views_ dies with this class's members, while the navigator, a child widget, is deleted later
  // by the QWidget destructor. Without this line it would keep a pointer to a dead observer.
  if (views_) navigator_->removeObserver(views_.get());
}

std::unique_ptr<Route> NestedNavigatorPage::routeFor(const RouteSettings& settings) const {
  auto found = options_.routes.constFind(settings.name);
  Builder builder = found != options_.routes.constEnd() ? *found : Builder();
  // The lambda holds its own copies of the builder and settings, so the route does not reach back
  // into this page's table.
  auto build = [builder = std::move(builder), settings]() -> QWidget* {
    QWidget* page = builder ? builder(settings) : nullptr;
    return page ? page : blankPage();
  };
  if (slides(settings.name)) return std::make_unique<SlideTransitionRoute>(settings, build);
  return std::make_unique<Route>(settings, build);
}

bool NestedNavigatorPage::focusNextPrevChild(bool next) {
  return focusNextInRing(this, next) || QWidget::focusNextPrevChild(next);
}

void NestedNavigatorPage::keyPressEvent(QKeyEvent* event) {
  // Arrows that no control took move the focus like Tab, inside this page.
  switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Left: {
      const bool next = event->key() == Qt::Key_Down || event->key() == Qt::Key_Right;
      if (focusNextInRing(this, next)) {
        // Accepting stops the key from travelling on to the parent widget.
        event->accept();
        return;
      }
      break;
    }
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zelmora
