/*
 * Shows the payout account, or the onboarding page when there is none. The route builds a cubit
 * and the page; the page asks for the account after its first layout, and render picks the visible
 * widget from each state. The form fetches its address, hosts the web page and watches its
 * addresses; a success address asks the cubit again, which brings the flow back to render.
 */
#include "app/presentation/features/payout/screens/payout_screen.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/error_routing.h"
#include "app/env/env.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/payout/bloc/payout_cubit.h"
#include "app/presentation/features/payout/widgets/payout_info_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/web_view/webview_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The path is not compared, so any page of the same origin can report success. An address that
// spells out its port does not match one that leaves it out, as QUrl gives -1 for a missing port.
// "status=successful" fails, because the whole value must match.
bool isPayoutSuccessAddress(const QUrl& onboarding, const QString& changed) {
  const QUrl url(changed, QUrl::StrictMode);
  if (!url.isValid() || !onboarding.isValid()) return false;
  if (url.scheme() != onboarding.scheme() || url.host() != onboarding.host() ||
      url.port() != onboarding.port())
    return false;
  const QUrlQuery query(url);
  return query.hasQueryItem(u"status"_s) &&
         query.queryItemValue(u"status"_s, QUrl::FullyDecoded) == u"success"_s;
}

// ---- the onboarding page -------------------------------------------------------------------

PayoutFormWidget::PayoutFormWidget(const PayoutScreenDeps& deps, std::function<void()> onCreated,
                                   QWidget* parent)
    : QWidget(parent), onCreated_(std::move(onCreated)) {
  setObjectName(u"payoutForm"_s);
  new QVBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  // Started last, because load puts the host into the layout made above.
  unawaited(load(deps));
}

PayoutFormWidget::~PayoutFormWidget() {
  if (handler_) handler_->dispose();
}

// Takes deps by value so that the copy lives in the coroutine's frame. The onboardUrl function
// must outlive the co_await it started, and the constructor's reference may not.
QCoro::Task<> PayoutFormWidget::load(PayoutScreenDeps deps) {
  QPointer<PayoutFormWidget> self(this);
  const QString address = deps.onboardUrl ? co_await deps.onboardUrl() : QString();
  // The form may have been destroyed during the wait, so self is tested before any member is used.
  // An empty address leaves the form blank.
  if (!self || address.isEmpty()) co_return;
  // Set before the host is made, since onAddress compares each reported address with it.
  onboarding_ = QUrl(address);
  auto onHandler = [self](webview::WebviewHandler* handler) {
    if (!self) return;
    self->handler_ = handler;
    handler->url().listen([self](const QString& changed) {
      if (self) self->onAddress(changed);
    });
  };
  host_ = deps.makeHost ? deps.makeHost(onboarding_, onHandler)
                        : new webview::WebviewWidget(onboarding_, onHandler, deps.webOptions);
  host_->setObjectName(u"payoutHost"_s);
  layout()->addWidget(host_);
}

void PayoutFormWidget::onAddress(const QString& address) {
  // Called for each address the handler reports; those that are not a success are ignored.
  if (!isPayoutSuccessAddress(onboarding_, address)) return;
  ToastContainer::showSuccess(this, t().payout().createPayoutSuccessfully(),
                              t().common().notification());
  if (onCreated_) onCreated_();
}

// ---- the page --------------------------------------------------------------------------------

PayoutScreen::PayoutScreen(PayoutScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"payoutScreen"_s);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // A phone has the plain app bar with its back.
  if (AppHandler::instance().isSmallDevice())
    column->addWidget(new MainAppBar(t().common().payout()));
  else
    column->addWidget(new TabletAppBar(t().common().payout(), {}));
  auto* body = new QWidget;
  body_ = new QStackedLayout(body);
  // The first widget added to a stacked layout is the current one, so this blank page shows until
  // render picks another.
  nothing_ = new QWidget;
  nothing_->setObjectName(u"payoutNothing"_s);
  loading_ = new QWidget;
  loading_->setObjectName(u"payoutLoading"_s);
  auto* waiting = new QVBoxLayout(loading_);
  waiting->addWidget(new CircleSpinner(color(AppColors::primary), 40, 1200), 0, Qt::AlignCenter);
  body_->addWidget(nothing_);
  body_->addWidget(loading_);
  column->addWidget(body, 1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new AutoHideKeyboard(page));
  // Without a cubit the page keeps its header and the blank body.
  if (!deps_.cubit) return;
  deps_.cubit->listen(this, [this](const PayoutState&) { render(); });
  // Draws the state the cubit already has; the listener takes care of later ones.
  render();
  zelmora::afterFirstLayout(this, [this] { run(deps_.cubit->getPayout(), u"payout"_s); });
}

PayoutScreen::~PayoutScreen() {
  // The page closes the cubit it was given, so that cubit must not be shared with another page.
  if (deps_.cubit) deps_.cubit->close();
}

QString PayoutScreen::shown() const {
  return shown_;
}

// A failure counts as answered: with an account kept from an earlier load it shows "info", without
// one "form". During loading content_ stays in the stack, hidden, and contentKind_ keeps its kind,
// which is how the next answer can tell that the form is already there. The account panel is
// rebuilt on each answer, as its data may have changed.
void PayoutScreen::render() {
  const PayoutState& s = deps_.cubit->state();
  QString next;
  if (s.status == PayoutStatus::loading)
    next = u"loading"_s;
  else if (s.status == PayoutStatus::initial)
    next = u"initial"_s;
  else
    next = s.payout ? u"info"_s : u"form"_s;
  if (next == u"loading"_s) {
    body_->setCurrentWidget(loading_);
    shown_ = next;
    return;
  }
  if (next == u"initial"_s) {
    body_->setCurrentWidget(nothing_);
    shown_ = next;
    return;
  }
  // The form (and its page) stays through the reload after a success that finds no account.
  if (next == contentKind_ && next == u"form"_s && content_) {
    body_->setCurrentWidget(content_);
    shown_ = next;
    return;
  }
  if (content_) {
    body_->removeWidget(content_);
    // Deletion is deferred because the form itself may have started this reload, and its own code
    // could still be running further up the call stack.
    content_->deleteLater();
  }
  if (next == u"info"_s) {
    content_ = new PayoutInfoWidget(*s.payout);
  } else {
    // The callback holds the cubit weakly, so it does not prolong the cubit's life, and does
    // nothing once the cubit is gone.
    content_ = new PayoutFormWidget(deps_, [cubit = std::weak_ptr<PayoutCubit>(deps_.cubit), this] {
      if (auto c = cubit.lock()) run(c->getPayout(), u"payout"_s);
    });
  }
  body_->addWidget(content_);
  body_->setCurrentWidget(content_);
  shown_ = contentKind_ = next;
}

void registerPayoutRoutes(RouteTable& table) {
  table.setPage(RouteName::payout, [](const RouteSettings&) -> QWidget* {
    ServiceLocator& l = ServiceLocator::instance();
    auto app = l.tryGet<AppInteractor>();
    // No page can be built without the interactor, so the route yields null.
    if (!app) return nullptr;
    PayoutScreenDeps deps;
    // Each opening of the route gets its own cubit, which the page closes when it is destroyed.
    deps.cubit = std::make_shared<PayoutCubit>(app);
    // Without a user cubit onboardUrl stays unset, and the form then has no address to load.
    if (auto user = l.tryGet<UserCubit>())
      deps.onboardUrl = [weak = std::weak_ptr<UserCubit>(user)]() -> QCoro::Task<QString> {
        // The strong pointer keeps the user cubit alive during the request; if it is already gone,
        // the address is empty.
        auto u = weak.lock();
        if (!u) co_return QString();
        co_return co_await u->getOnboardPayoutUrl();
      };
    deps.webOptions.resourceUrl = builtInEnv().resourceUrl;
    // The local flavour's portal is the sample shop on this machine, over plain HTTP.
    deps.webOptions.loopbackHttp = builtInEnv().environment == u"local"_s;
    return new PayoutScreen(std::move(deps));
  });
}

}  // namespace zelmora
