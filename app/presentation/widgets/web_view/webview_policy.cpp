/*
 * Sorts each requested address into shown, handed outside, handed to the system or refused, and
 * derives the origin match, the log form and the data folder that go with it. decideNavigation
 * applies its tests in order and the first match settles the result, so moving one changes the
 * policy. The functions open nothing themselves: they ask the callback in the rules whether an
 * address can be opened, and leave acting on the decision to the caller.
 */
#include "app/presentation/widgets/web_view/webview_policy.h"

#include <QtCore/QDir>
#include <QtNetwork/QHostAddress>

using namespace Qt::Literals::StringLiterals;

namespace zelmora::webview {

namespace {

// Expects a lower-case scheme. Being listed keeps an address from the system opener but does not
// get it loaded: file: in the main frame still ends at refuse.
bool isBrowserScheme(const QString& scheme) {
  static const QStringList schemes{u"http"_s, u"https"_s,      u"file"_s,  u"chrome"_s,
                                   u"data"_s, u"javascript"_s, u"about"_s, u"blob"_s};
  return schemes.contains(scheme);
}

bool isOnContentHost(const QString& lowerAddress, const QString& resourceUrl) {
  if (resourceUrl.isEmpty()) return false;
  const QUrl resource(resourceUrl);
  if (!resource.isValid()) return false;
  const QString host = resource.host().toLower();
  return !host.isEmpty() && lowerAddress.contains(host);
}

bool isLoopbackHost(const QUrl& url) {
  const QString host = url.host().toLower();
  if (host == "localhost"_L1) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool canOpen(const NavigationRules& rules, const QUrl& url) {
  return rules.canOpen && rules.canOpen(url);
}

}  // namespace

NavigationDecision decideNavigation(const NavigationRequest& request,
                                    const NavigationRules& rules) {
  const QUrl& url = request.url;
  const QString scheme = url.scheme().toLower();
  if (scheme == "about"_L1 && url.path() == "blank"_L1) return NavigationDecision::navigate;
  if (!request.isMainFrame) {
    const bool allowed = scheme == "https"_L1 || scheme == "data"_L1 || scheme == "blob"_L1;
    return allowed ? NavigationDecision::navigate : NavigationDecision::refuse;
  }
  // Substring tests on the whole address: a query naming ".csv" counts too.
  const QString lower = url.toString().toLower();
  const bool document =
      lower.contains(".pdf"_L1) || lower.contains(".csv"_L1) || lower.contains(".xlsx"_L1) ||
      (isOnContentHost(lower, rules.resourceUrl) && lower.contains("/download"_L1));
  // If the opener declines, the tests below still apply: an https PDF is then shown in the
  // browser.
  if (document && (scheme == "https"_L1 || scheme == "http"_L1) && canOpen(rules, url)) {
    return NavigationDecision::openOutside;
  }
  if (!isBrowserScheme(scheme) && !scheme.isEmpty()) {
    if (!request.isRedirect && canOpen(rules, url)) return NavigationDecision::openSystem;
    return NavigationDecision::refuse;
  }
  if (scheme == "https"_L1) return NavigationDecision::navigate;
  if (scheme == "http"_L1 && rules.loopbackHttp && isLoopbackHost(url))
    return NavigationDecision::navigate;
  return NavigationDecision::refuse;
}

bool isSameOrigin(const QUrl& a, const QUrl& b) {
  if (!a.isValid() || !b.isValid() || a.host().isEmpty() || b.host().isEmpty()) return false;
  const QString scheme = a.scheme().toLower();
  if (scheme != b.scheme().toLower()) return false;
  const int defaultPort = scheme == "https"_L1 ? 443 : scheme == "http"_L1 ? 80 : -1;
  return a.host().toLower() == b.host().toLower() && a.port(defaultPort) == b.port(defaultPort);
}

QString loggableUrl(const QUrl& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString userDataFolder(const QString& projectName, const QString& localAppData,
                       const QString& fallbackBase) {
  QString name = projectName.isEmpty() ? u"pos_app"_s : projectName;
  // Replaces per UTF-16 unit and keeps ASCII letters and digits only: "Café 2" becomes "Caf__2".
  for (QChar& c : name) {
    const bool kept = (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == u'_' || c == u'-';
    if (!kept) c = u'_';
  }
  const QString base = localAppData.isEmpty() ? fallbackBase : localAppData;
  return QDir::cleanPath(base + u'/' + name + u"/Webview2"_s);
}

}  // namespace zelmora::webview
