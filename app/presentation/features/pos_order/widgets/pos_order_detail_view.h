#pragma once

// The order detail sheet's own navigator: every route name, "/" included, shows the detail page
// of the view's order, fading in. At most one detail view is shown over the root navigator at a
// time: the one PosOrderDetailView::shownOver() finds.
//
// The order history provides what its sheets work with on its screen (PosOrderDetailScope), so
// that an opener given only a widget of that screen finds the history's own holder.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "app/presentation/features/pos_order/widgets/pos_order_detail_widget.h"
#include "app/presentation/kit/navigator.h"

namespace zelmora {

class PosOrderDetailScope : public QObject {
  Q_OBJECT

 public:
  // Makes `deps` what widgets inside `host` (and sheets opened from them) find.
  static void provide(QWidget* host, PosOrderDetailViewDeps deps);
  // The deps of the nearest host around `widget`; none outside one.
  static const PosOrderDetailViewDeps* of(const QWidget* widget);

  const PosOrderDetailViewDeps& deps() const { return deps_; }

 private:
  PosOrderDetailScope(QWidget* host, PosOrderDetailViewDeps deps);
  PosOrderDetailViewDeps deps_;
};

class PosOrderDetailView : public QWidget, public SystemBackGuard {
  Q_OBJECT

 public:
  static inline const QString kScope = QStringLiteral("pos_order_detail");

  PosOrderDetailView(QString orderId, QString orderNumber, PosOrderDetailViewDeps deps,
                     QWidget* parent = nullptr);
  ~PosOrderDetailView() override;

  // The detail view (a sheet or the "/posOrderDetail" page) shown over the root navigator of
  // `context`; none without one.
  static PosOrderDetailView* shownOver(const QWidget* context);

  Navigator* navigator() const { return navigator_; }
  const QString& orderId() const { return orderId_; }
  const QString& orderNumber() const { return orderNumber_; }
  // Most of the window's height, so the lines and the summary have room.
  QSize sizeHint() const override;
  // Pushes the page of `name`: the same detail.
  void pushNamed(const QString& name);
  // The detail page on top.
  PosOrderDetailWidget* page() const;
  // Back pops the view's own pages first.
  bool interceptSystemBack() override;

 protected:
  // Tab and Backtab go round the sheet's controls and never leave it for the page beneath.
  bool focusNextPrevChild(bool next) override;

 private:
  std::unique_ptr<Route> pageRoute(const RouteSettings& settings);

  QString orderId_;
  QString orderNumber_;
  PosOrderDetailViewDeps deps_;
  std::vector<std::shared_ptr<RouteObserver>> observers_;
  Navigator* navigator_;
};

}  // namespace zelmora
