#pragma once

// What the web-page host lets a portal page do: which addresses it loads, which leave the
// application, whose pages may use the script channel, how an address appears in the log and
// where the browser keeps its data.

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <functional>

namespace zelmora::webview {

enum class NavigationDecision {
  navigate,     // shown in the embedded browser
  openOutside,  // a document: handed to the program for it (or the default browser)
  openSystem,   // a foreign scheme (mail, telephone, application link): the system handles it
  refuse,       // not loaded; in the main frame the host shows its error state
};

struct NavigationRequest {
  QUrl url;
  bool isMainFrame = true;
  bool isRedirect = false;
};

struct NavigationRules {
  QString resourceUrl;  // the content host ("https://cdn..."); empty: no content host
  // Whether the system's URL opener can open an address.
  std::function<bool(const QUrl&)> canOpen;
  // Plain http to this machine (127.0.0.0/8, ::1, localhost) is loaded too: a portal served on
  // the same machine for development. Off in every production use.
  bool loopbackHttp = false;
};

// The decision for one navigation:
//   - about:blank is shown;
//   - a document (".pdf", ".csv", ".xlsx" anywhere in the address, or "/download" on the
//     content host) over http(s) opens outside when the opener can open it;
//   - a scheme the browser does not serve opens through the system when the opener can, for
//     the main frame and not on a redirect (a server cannot launch programs);
//   - only https is loaded (and, with loopbackHttp, http to this machine); anything else is
//     refused. Sub-frames may also show data: and
//     blob: content of the page itself.
NavigationDecision decideNavigation(const NavigationRequest& request, const NavigationRules& rules);

// Same scheme, host and port; two empty or opaque origins never match.
bool isSameOrigin(const QUrl& a, const QUrl& b);

// An address as it may appear in a log: scheme, host, port and path, without user
// information, query or fragment (portal addresses carry their access token in the query).
QString loggableUrl(const QUrl& url);

// The folder of the browser's data (cookies, storage): "<base>/<project>/Webview2", where
// <project> is `projectName` (or "pos_app") with everything other than letters, digits, "_"
// and "-" replaced by "_", and <base> is `localAppData` when set, else `fallbackBase`.
QString userDataFolder(const QString& projectName, const QString& localAppData,
                       const QString& fallbackBase);

}  // namespace zelmora::webview
