/*
 * Shows one order's detail page inside a navigator of its own and hands down the dependencies its
 * sheets need. The scope object hangs as a direct child of a host widget, and a lookup climbs the
 * parent chain until it meets one. The view provides its own deps to itself, attaches the
 * analytics observers and then opens "/", so the first page is already reported to them. Pages
 * pushed later are built from the same order id, number and deps.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/presentation/kit/analytics_navigator_observers.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

PosOrderDetailScope::PosOrderDetailScope(QWidget* host, PosOrderDetailViewDeps deps)
    : QObject(host), deps_(std::move(deps)) {
  setObjectName(u"posOrderDetailScope"_s);
}

void PosOrderDetailScope::provide(QWidget* host, PosOrderDetailViewDeps deps) {
  if (!host) return;
  // An older scope is deleted at once, so a lookup on this host finds just the new one. The new
  // scope is owned by the host. Pointers got from of() into the old scope end here.
  for (auto* old : host->findChildren<PosOrderDetailScope*>(Qt::FindDirectChildrenOnly)) delete old;
  new PosOrderDetailScope(host, std::move(deps));
}

// The nearest ancestor wins, the widget itself included. The result points into the scope, so it
// holds until that host is destroyed or provided again.
const PosOrderDetailViewDeps* PosOrderDetailScope::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* scope = w->findChild<PosOrderDetailScope*>(QString(), Qt::FindDirectChildrenOnly))
      return &scope->deps_;
  return nullptr;
}

PosOrderDetailView::PosOrderDetailView(QString orderId, QString orderNumber,
                                       PosOrderDetailViewDeps deps, QWidget* parent)
    : QWidget(parent),
      orderId_(std::move(orderId)),
      orderNumber_(std::move(orderNumber)),
      deps_(std::move(deps)),
      navigator_(new Navigator(this)) {
  setObjectName(u"posOrderDetailView"_s);
  navigator_->setObjectName(u"posOrderDetailNavigator"_s);
  // Sheets opened from the detail (the refund sheet) find the same holder.
  PosOrderDetailScope::provide(this, deps_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
  // The navigator gets bare pointers, so observers_ must keep the shared ones for as long as the
  // navigator lives.
  observers_ = analyticsNavigatorObservers(deps_.analytics, kScope);
  for (const auto& observer : observers_) navigator_->addObserver(observer.get());
  navigator_->open(pageRoute(RouteSettings{u"/"_s}));
}

// Left to the QWidget destructor, the navigator would go after observers_ had already been
// destroyed.
PosOrderDetailView::~PosOrderDetailView() {
  // The pages go before the observers they report to.
  delete navigator_;
}

PosOrderDetailView* PosOrderDetailView::shownOver(const QWidget* context) {
  Navigator* root = rootNavigatorOf(context);
  return root ? root->findChild<PosOrderDetailView*>() : nullptr;
}

QSize PosOrderDetailView::sizeHint() const {
  return QSize(Scale::px(Scale::w(900)), Scale::px(Scale::sh(0.88)));
}

void PosOrderDetailView::pushNamed(const QString& name) {
  navigator_->open(pageRoute(RouteSettings{name}));
}

PosOrderDetailWidget* PosOrderDetailView::page() const {
  const Route* top = navigator_->top();
  return top ? qobject_cast<PosOrderDetailWidget*>(top->widget()) : nullptr;
}

bool PosOrderDetailView::interceptSystemBack() {
  return navigator_->pop();
}

bool PosOrderDetailView::focusNextPrevChild(bool next) {
  return focusNextInRing(this, next) || QWidget::focusNextPrevChild(next);
}

std::unique_ptr<Route> PosOrderDetailView::pageRoute(const RouteSettings& settings) {
  // The builder ignores the route's name, which is why any name shows the same order.
  return std::make_unique<FadedTransitionRoute>(settings, [this]() -> QWidget* {
    return new PosOrderDetailWidget(orderId_, orderNumber_, deps_);
  });
}

}  // namespace zelmora
