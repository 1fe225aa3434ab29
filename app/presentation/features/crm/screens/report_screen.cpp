/*
 * Shows a web page under a header with a refresh control. The constructor builds the header and a
 * stack holding a blank widget, then starts a coroutine that asks for the address and puts the web
 * host on top once a non-empty one arrives. The host reports its handler through a callback, and
 * reloading and disposal go through that handler. The route's factory at the end supplies the
 * address from the session and the web options from the environment.
 */
#include "app/presentation/features/crm/screens/report_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/env/env.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/web_view/webview_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ReportScreen::ReportScreen(ReportScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"reportScreen"_s);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(p);

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // One header is built per device class, so just one of phoneRefresh_ and refresh_ is set and the
  // other stays null.
  if (AppHandler::instance().isSmallDevice()) {
    phoneRefresh_ = new AppBarIconButton(
        {.icon = u"assets/icons/ic_refresh.svg"_s, .onTap = [this] { onReload(); }});
    phoneRefresh_->setObjectName(u"reportRefresh"_s);
    phoneRefresh_->setAccessibleName(kitText("common.refresh"));
    column->addWidget(new MainAppBar(kitText("common.report"), {.trailing = phoneRefresh_}, page));
  } else {
    const RefreshingAppBar top =
        newRefreshingAppBar(kitText("common.report"), u"reportRefresh"_s, [this] { onReload(); });
    refresh_ = top.refresh;
    column->addWidget(top.bar);
  }

  auto* body = new QWidget;
  body_ = new QStackedLayout(body);
  auto* blank = new QWidget;
  blank->setObjectName(u"reportBlank"_s);
  // The first widget added to a stacked layout becomes the current one, so the blank shows until
  // the host replaces it.
  body_->addWidget(blank);
  column->addWidget(body, 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new AutoHideKeyboard(page));

  // Last, because the coroutine runs at once up to its first suspension and may use body_ right
  // away.
  run(onGetReportUrl(), u"reportScreen"_s);
}

ReportScreen::~ReportScreen() {
  // The host and its handler go with the children, after this.
  if (handler_) handler_->dispose();
}

QCoro::Task<> ReportScreen::onGetReportUrl() {
  // The screen may be closed while the address is awaited. After the wait no member may be touched
  // until this pointer has been checked.
  QPointer<ReportScreen> self(this);
  // A copy in the coroutine's frame, so the callable outlives a screen destroyed during the wait.
  auto fetch = deps_.reportUrl;
  QString url;
  if (fetch) url = co_await fetch();
  if (!self) co_return;
  url_ = url;
  if (url_.isEmpty()) co_return;
  const QUrl address(url_, QUrl::StrictMode);
  auto onCreated = [this](webview::WebviewHandler* handler) { handler_ = handler; };
  host_ = deps_.makeHost ? deps_.makeHost(address, onCreated)
                         : new webview::WebviewWidget(address, onCreated, deps_.webOptions);
  host_->setObjectName(u"reportHost"_s);
  body_->addWidget(host_);
  body_->setCurrentWidget(host_);
}

void ReportScreen::onReload() {
  // Until the host has reported its handler, a tap does nothing.
  if (handler_) handler_->reload();
}

void registerReportRoute(RouteTable& table) {
  table.setPage(RouteName::report, [](const RouteSettings&) -> QWidget* {
    ReportScreenDeps deps;
    // Without a user cubit the callback stays empty, and the screen keeps its blank page.
    if (auto user = ServiceLocator::instance().tryGet<UserCubit>())
      deps.reportUrl = [weak = std::weak_ptr<UserCubit>(user)]() -> QCoro::Task<QString> {
        // The weak pointer alone would not keep the cubit alive. This shared one holds it across
        // the wait below.
        auto held = weak.lock();
        if (!held) co_return QString();
        QString url = co_await held->getReportUrl();
        co_return url;
      };
    deps.webOptions.resourceUrl = builtInEnv().resourceUrl;
    // The local flavour's portal is the sample shop on this machine, over plain HTTP.
    deps.webOptions.loopbackHttp = builtInEnv().environment == u"local"_s;
    return new ReportScreen(std::move(deps));
  });
}

}  // namespace zelmora
