#pragma once

// The refund sheet's own navigator: step 1 "/refundItem" (what to refund) and step 2
// "/refundTransaction" (where the money goes). Every other name is an empty white page, which
// also lies beneath the first step. Pages fade in. At most one refund sheet is shown over the
// root navigator at a time: the one RefundView::shownOver() finds.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"

namespace zelmora {

class AnalyticsService;
class Navigator;
class PosOrderDetailBloc;
class Route;
class RouteObserver;
class SettingCubit;
struct RouteSettings;

struct RefundViewDeps {
  std::shared_ptr<PosOrderDetailBloc> bloc;     // the opener's, neither made nor closed here
  std::shared_ptr<SettingCubit> setting;        // currency, refund reasons, payment methods
  std::shared_ptr<AnalyticsService> analytics;  // may be null: no observers
  // Asked again before a retry; none: the retry carries no approval.
  RefundApproval approve;
};

class RefundView : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kRefundItem = QStringLiteral("/refundItem");
  static inline const QString kRefundTransaction = QStringLiteral("/refundTransaction");

  RefundView(RefundViewDeps deps, bool isFullRefundOrder = false, QWidget* parent = nullptr);
  ~RefundView() override;

  // The refund sheet shown over the root navigator of `context`; none without one.
  static RefundView* shownOver(const QWidget* context);
  // The refund view around `widget`; none outside one.
  static RefundView* of(const QWidget* widget);

  Navigator* navigator() const { return navigator_; }
  const RefundViewDeps& deps() const { return deps_; }
  bool isFullRefundOrder() const { return isFullRefundOrder_; }
  // Pushes the page of `name`.
  void pushNamed(const QString& name);

  // The step shown: a sheet sized by its content (a phone's) gives the step its room.
  QSize sizeHint() const override;

 private:
  std::unique_ptr<Route> pageRoute(const RouteSettings& settings);
  QWidget* generateRoute(const QString& name);

  RefundViewDeps deps_;
  bool isFullRefundOrder_;
  std::vector<std::shared_ptr<RouteObserver>> observers_;
  std::unique_ptr<RouteObserver> measure_;  // a new step asks the sheet for its room
  Navigator* navigator_;
};

}  // namespace zelmora
