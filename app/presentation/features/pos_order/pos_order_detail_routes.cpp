/*
 * Registers the page builder for the order detail route. Each time the route is built, the deps
 * function supplies a holder, the view is made over it, and a small child object ties the holder's
 * closing to the page's lifetime. Missing arguments or a missing holder yield no page.
 */
#include "app/presentation/features/pos_order/pos_order_detail_routes.h"

#include "app/common/di/service_locator.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/routes/routes.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Closes the page's own holder when the page goes.
class DetailHolderCloser final : public QObject {
 public:
  DetailHolderCloser(std::shared_ptr<PosOrderDetailBloc> bloc, QObject* page)
      : QObject(page), bloc_(std::move(bloc)) {}
  // Runs when the page deletes its children, which is after PosOrderDetailView's own destructor
  // body.
  ~DetailHolderCloser() override { bloc_->close(); }

 private:
  std::shared_ptr<PosOrderDetailBloc> bloc_;
};

}  // namespace

void registerPosOrderDetailRoutes(RouteTable& table, PosOrderDetailPageDeps makeDeps) {
  if (!makeDeps)
    makeDeps = [] {
      // Looked up when a page is built, not at registration, so each page asks for its own holder.
      auto bloc = ServiceLocator::instance().tryGet<PosOrderDetailBloc>();
      return bloc ? PosOrderDetailViewDeps::fromLocator(bloc) : PosOrderDetailViewDeps{};
    };
  table.setPage(RouteName::posOrderDetail, [makeDeps](const RouteSettings& settings) -> QWidget* {
    const auto* args = routeArgument<PosOrderDetailNestedArgs>(settings);
    if (!args) return nullptr;
    PosOrderDetailViewDeps deps = makeDeps();
    if (!deps.bloc) return nullptr;
    // Copied before deps is moved into the view; the closer still needs it afterwards.
    auto bloc = deps.bloc;
    auto* page = new PosOrderDetailView(args->orderId, args->orderNumber, std::move(deps));
    // A QWidget subclass needs this attribute to paint a background set by a style sheet.
    page->setAttribute(Qt::WA_StyledBackground);
    new DetailHolderCloser(std::move(bloc), page);
    return page;
  });
}

}  // namespace zelmora
