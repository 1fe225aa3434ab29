/*
 * Opens a web page for invoices whose address is completed with the access token and the tenant.
 * The constructor shows a spinner and starts loadAccessToken, which waits for the token, builds
 * the address with invoicePageUrl and swaps the spinner for the page host. The host hands its
 * handler back through onCreateHandler, and reloading works from then on. registerInvoiceRoutes
 * gathers the dependencies from the service locator and the environment each time the route builds
 * its page.
 */
#include "app/presentation/features/invoice/screens/invoice_screen.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <utility>
#include <vector>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/env/env.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/web_view/webview_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// For example, the query "a=1&token=x&a=2" with the token "T k" and no tenant becomes
// "a=2&token=T%20k&mode=invoice": the second "a" overwrites the first in place, the token does the
// same, and "mode" is appended.
QUrl invoicePageUrl(const QString& invoiceUrl, const std::optional<QString>& token,
                    const std::optional<QString>& tenantId) {
  QUrl url(invoiceUrl.trimmed(), QUrl::StrictMode);
  if (invoiceUrl.trimmed().isEmpty() || !url.isValid()) return {};
  // Keys in their first place; a repeated key keeps its last value. Values stay as encoded.
  std::vector<std::pair<QString, QString>> items;
  const auto set = [&](const QString& key, const QString& value) {
    for (auto& item : items)
      if (item.first == key) {
        item.second = value;
        return;
      }
    items.emplace_back(key, value);
  };
  // Existing values are read in encoded form and written back unchanged, so they are not encoded
  // twice. The token and tenant are encoded separately, which keeps a "&" or "+" inside them from
  // being read as query syntax.
  for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded)) set(key, value);
  const auto encoded = [](const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
  };
  if (token && !token->isEmpty()) {
    set(u"token"_s, encoded(*token));
    set(u"mode"_s, u"invoice"_s);
  }
  if (tenantId && !tenantId->isEmpty()) set(u"tenantId"_s, encoded(*tenantId));
  QStringList parts;
  for (const auto& [key, value] : items) parts << key + u'=' + value;
  if (parts.isEmpty())
    url.setQuery(QString());
  else
    url.setQuery(parts.join(u'&'), QUrl::StrictMode);
  return url;
}

InvoiceScreen::InvoiceScreen(InvoiceScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"invoiceScreen"_s);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(p);

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const RefreshingAppBar top = newRefreshingAppBar(kitText("main.invoiceTitle"),
                                                   u"invoiceRefresh"_s, [this] { onReload(); });
  refresh_ = top.refresh;
  column->addWidget(top.bar);

  auto* body = new QWidget;
  body_ = new QStackedLayout(body);
  // The first widget added to a stacked layout becomes the current one, so the spinner shows until
  // the host replaces it.
  auto* waiting = new QWidget;
  waiting->setObjectName(u"invoiceLoading"_s);
  auto* waitingColumn = new QVBoxLayout(waiting);
  waitingColumn->addWidget(new CircleSpinner(color(AppColors::primary), 40, 1200), 0,
                           Qt::AlignCenter);
  body_->addWidget(waiting);
  column->addWidget(body, 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new AutoHideKeyboard(page));

  // Comes last because the task uses body_, and with no token reader it has nothing to wait for
  // before doing so.
  run(loadAccessToken(), u"invoiceScreen"_s);
}

InvoiceScreen::~InvoiceScreen() {
  // The host and its handler go with the children, after this.
  if (handler_) handler_->dispose();
}

QCoro::Task<> InvoiceScreen::loadAccessToken() {
  // The screen may be closed while the token is being read. The pointer then turns null and the
  // coroutine ends without touching a member.
  QPointer<InvoiceScreen> self(this);
  // Copied into the coroutine so that the callable outlives deps_ if the screen goes away during
  // the wait.
  auto read = deps_.readAccessToken;
  std::optional<QString> token;
  if (read) token = co_await read();
  if (!self) co_return;
  const std::optional<QString> tenant = deps_.tenantId ? deps_.tenantId() : std::nullopt;
  // Set before the host is made, since both ways of making it dereference the value. Until here
  // pageUrl() is empty, which differs from holding an empty address.
  pageUrl_ = invoicePageUrl(deps_.invoiceUrl, token, tenant);
  auto onCreated = [this](webview::WebviewHandler* handler) { onCreateHandler(handler); };
  QWidget* host = deps_.makeHost
                      ? deps_.makeHost(*pageUrl_, onCreated)
                      : new webview::WebviewWidget(*pageUrl_, onCreated, deps_.webOptions);
  host->setObjectName(u"invoiceHost"_s);
  body_->addWidget(host);
  // Adding a widget to the stack does not switch to it.
  body_->setCurrentWidget(host);
}

void InvoiceScreen::onReload() {
  // Before the host has delivered its handler, a press on the refresh button does nothing.
  if (handler_) handler_->reload();
}

void InvoiceScreen::onCreateHandler(webview::WebviewHandler* handler) {
  handler_ = handler;
}

void registerInvoiceRoutes(RouteTable& table) {
  table.setPage(RouteName::invoice, [](const RouteSettings&) -> QWidget* {
    ServiceLocator& l = ServiceLocator::instance();
    InvoiceScreenDeps deps;
    deps.invoiceUrl = builtInEnv().invoiceUrl;
    // Without a DataManager the reader stays unset, and the page opens without a token.
    if (auto data = l.tryGet<DataManager>())
      deps.readAccessToken = [data]() { return data->readAccessToken(); };
    if (auto user = l.tryGet<UserCubit>())
      deps.tenantId = [weak = std::weak_ptr<UserCubit>(user)]() -> std::optional<QString> {
        auto u = weak.lock();
        return u && u->state().user ? u->state().user->tenantId : std::nullopt;
      };
    deps.webOptions.resourceUrl = builtInEnv().resourceUrl;
    // The local flavour's portal is the sample shop on this machine, over plain HTTP.
    deps.webOptions.loopbackHttp = builtInEnv().environment == u"local"_s;
    return new InvoiceScreen(std::move(deps));
  });
}

}  // namespace zelmora
