/*
 * Hosts the refund steps in a nested Navigator and turns route names into pages. Each open goes
 * through pageRoute, whose route calls generateRoute to build the widget. The StepMeasure observer
 * invalidates the view's geometry on route changes, so that layouts ask sizeHint again, which
 * answers with the hint of the topmost page.
 */
#include "app/presentation/features/pos_order/widgets/refund_view.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/pos_order/widgets/refund_bottom_sheet.h"
#include "app/presentation/features/pos_order/widgets/refund_transaction_bottom_sheet.h"
#include "app/presentation/kit/analytics_navigator_observers.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The view's size follows the step it shows.
class StepMeasure final : public RouteObserver {
 public:
  explicit StepMeasure(QWidget* view) : view_(view) {}
  void didPush(const Route&, const Route*) override { view_->updateGeometry(); }
  void didPop(const Route&, const Route*) override { view_->updateGeometry(); }
  void didReplace(const Route&, const Route*) override { view_->updateGeometry(); }

 private:
  QWidget* view_;
};

}  // namespace

RefundView::RefundView(RefundViewDeps deps, bool isFullRefundOrder, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      isFullRefundOrder_(isFullRefundOrder),
      navigator_(new Navigator(this)) {
  setObjectName(u"refundView"_s);
  navigator_->setObjectName(u"refundNavigator"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
  observers_ = analyticsNavigatorObservers(deps_.analytics, u"refund"_s);
  // Observers are attached before the first open, so that the two opening routes reach them as
  // well.
  for (const auto& observer : observers_) navigator_->addObserver(observer.get());
  measure_ = std::make_unique<StepMeasure>(this);
  navigator_->addObserver(measure_.get());
  // The first step lies over the empty "/" page, as a named first route does.
  navigator_->open(pageRoute(RouteSettings{u"/"_s}));
  navigator_->open(pageRoute(RouteSettings{isFullRefundOrder_ ? kRefundTransaction : kRefundItem}));
}

// Falls back to the plain widget hint while no route is on top or the top one has no widget.
QSize RefundView::sizeHint() const {
  const Route* top = navigator_->top();
  return top && top->widget() ? top->widget()->sizeHint() : QWidget::sizeHint();
}

// Left to Qt, navigator_ would be deleted as a child in the QWidget destructor, after observers_
// and measure_ are destroyed.
RefundView::~RefundView() {
  // The pages go before the observers they report to.
  delete navigator_;
}

RefundView* RefundView::shownOver(const QWidget* context) {
  Navigator* root = rootNavigatorOf(context);
  return root ? root->findChild<RefundView*>() : nullptr;
}

// The walk starts at the widget itself, so a RefundView passed in is its own answer; null gives
// null.
RefundView* RefundView::of(const QWidget* widget) {
  for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget())
    if (auto* view = qobject_cast<RefundView*>(w)) return view;
  return nullptr;
}

void RefundView::pushNamed(const QString& name) {
  navigator_->open(pageRoute(RouteSettings{name}));
}

// The name is copied into the closure because settings is a reference that may not live until the
// page is built.
std::unique_ptr<Route> RefundView::pageRoute(const RouteSettings& settings) {
  const QString name = settings.name;
  return std::make_unique<FadedTransitionRoute>(settings,
                                                [this, name] { return generateRoute(name); });
}

QWidget* RefundView::generateRoute(const QString& name) {
  if (name == kRefundItem) return new RefundBottomSheet(deps_);
  // A full refund opens directly on this step, so the flag doubles as the sheet's isFirstPage.
  if (name == kRefundTransaction)
    return new RefundTransactionBottomSheet(deps_, isFullRefundOrder_);
  auto* empty = new QWidget;
  empty->setObjectName(u"refundEmptyPage"_s);
  empty->setAutoFillBackground(true);
  QPalette palette = empty->palette();
  palette.setColor(QPalette::Window, color(AppColors::surface));
  empty->setPalette(palette);
  return empty;
}

}  // namespace zelmora
