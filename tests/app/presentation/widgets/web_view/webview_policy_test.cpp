// Which addresses the host loads, which leave the application, whose pages count as the
// portal's, what of an address is logged and where the browser keeps its data.
#include <gtest/gtest.h>

#include "app/presentation/widgets/web_view/webview_policy.h"

using namespace zelmora::webview;
using D = NavigationDecision;

namespace {

// Lets a failed comparison print the decision as a word instead of a number. The switch has no
// default, so a compiler can warn about an enumerator that is not handled; the "?" covers values
// outside the enumeration.
const char* name(D d) {
  switch (d) {
    case D::navigate:
      return "navigate";
    case D::openOutside:
      return "openOutside";
    case D::openSystem:
      return "openSystem";
    case D::refuse:
      return "refuse";
  }
  return "?";
}

TEST(NavigationDecision, MainFrameAddresses) {
  struct Case {
    const char* url;
    D expected;
    // Rows that end early take these defaults: an opener that can open everything, and no
    // redirect. A row that sets the redirect has to spell out the opener as well.
    bool openerCan = true;
    bool redirect = false;
  };
  const Case cases[] = {
      {"https://shop.portal.example/invoice?token=t", D::navigate},
      {"about:blank", D::navigate},
      {"https://other.example/page", D::navigate},  // shown, but without the channel
      // Documents leave the application, capitals and queries included.
      {"https://shop.portal.example/files/Report.PDF", D::openOutside},
      {"https://shop.portal.example/export?format=.csv", D::openOutside},
      {"https://shop.portal.example/a.xlsx", D::openOutside},
      {"https://cdn.example/files/download/7", D::openOutside},
      {"https://shop.portal.example/download/7", D::navigate},    // not the content host
      {"https://shop.portal.example/a.pdf", D::navigate, false},  // the opener cannot
      // Foreign schemes go to the system, unless a redirect asks for them.
      {"mailto:shop@example.com", D::openSystem},
      {"tel:+84123456", D::openSystem},
      {"tel:+84123456", D::refuse, true, true},
      {"zoommtg://join", D::refuse, false},
      // Only https is loaded.
      {"http://shop.portal.example/invoice", D::refuse},
      {"http://127.0.0.1:8080/invoice", D::refuse},
      {"file:///etc/passwd", D::refuse},
      {"file:///home/a.pdf", D::refuse},
      {"data:text/html,<b>x</b>", D::refuse},
      {"chrome://settings", D::refuse},
      {"blob:https://shop.portal.example/1", D::refuse},
      {"ftp://example.com/x", D::openSystem},
  };
  for (const auto& c : cases) {
    // The callback refers to the current row, and the rules do not outlive that pass of the loop.
    const NavigationRules rules{.resourceUrl = "https://cdn.example",
                                .canOpen = [&](const QUrl&) { return c.openerCan; }};
    const auto decision = decideNavigation(
        {.url = QUrl(c.url), .isMainFrame = true, .isRedirect = c.redirect}, rules);
    EXPECT_STREQ(name(decision), name(c.expected)) << c.url;
  }
}

TEST(NavigationDecision, PlainHttpToThisMachineOnlyWhenAllowed) {
  const struct {
    const char* url;
    bool allowed;
    D expected;
  } cases[] = {
      {"http://127.0.0.1:18480/portal/invoice?token=t", true, D::navigate},
      {"http://127.0.0.1:18480/portal/invoice?token=t", false, D::refuse},
      {"http://127.8.9.1/portal", true, D::navigate},
      {"http://localhost:8080/portal", true, D::navigate},
      {"http://[::1]:8080/portal", true, D::navigate},
      {"http://192.168.1.10/portal", true, D::refuse},
      {"http://127.0.0.1.evil.example/portal", true, D::refuse},
      {"http://shop.portal.example/invoice", true, D::refuse},
      {"file:///etc/passwd", true, D::refuse},
      {"https://shop.portal.example/invoice", true, D::navigate},
  };
  for (const auto& c : cases) {
    const auto decision =
        decideNavigation({.url = QUrl(c.url), .isMainFrame = true},
                         {.canOpen = [](const QUrl&) { return true; }, .loopbackHttp = c.allowed});
    EXPECT_STREQ(name(decision), name(c.expected)) << c.url << " allowed " << c.allowed;
  }
}

TEST(NavigationDecision, ContentHostNeedsAResourceUrlAndSubFramesStayInside) {
  // Fixes an opener that can open everything, so the result depends only on the address, the
  // resource URL and the kind of frame.
  const auto decide = [](const char* url, const char* resourceUrl, bool mainFrame) {
    return decideNavigation(
        {.url = QUrl(url), .isMainFrame = mainFrame},
        {.resourceUrl = resourceUrl, .canOpen = [](const QUrl&) { return true; }});
  };
  EXPECT_EQ(decide("https://cdn.example/download/1", "", true), D::navigate);
  // A text that yields no host must count as no content host; it must not match other addresses.
  EXPECT_EQ(decide("https://cdn.example/download/1", "not a url with a host", true), D::navigate);
  // In the main frame a ".pdf" address would be handed to the opener; in a sub-frame it is loaded
  // in place.
  EXPECT_EQ(decide("https://shop.example/frame.pdf", "", false), D::navigate);
  // Refused in the main frame but allowed here, since the content stays within the page that
  // embeds it.
  EXPECT_EQ(decide("data:text/html,x", "", false), D::navigate);
  EXPECT_EQ(decide("http://shop.example/frame", "", false), D::refuse);
  // A sub-frame may not start a system program, even though the opener could handle the scheme.
  EXPECT_EQ(decide("mailto:a@b.c", "", false), D::refuse);
}

TEST(SameOrigin, SchemeHostAndEffectivePort) {
  const QUrl portal("https://Shop.Portal.example/invoice?token=1");
  // Host names compare without case, and the written port 443 equals the default that https
  // implies.
  EXPECT_TRUE(isSameOrigin(portal, QUrl("https://shop.portal.example:443/other")));
  EXPECT_FALSE(isSameOrigin(portal, QUrl("http://shop.portal.example/invoice")));
  EXPECT_FALSE(isSameOrigin(portal, QUrl("https://shop.portal.example:8443/invoice")));
  // The portal's name as the beginning of a longer host, and in the next line inside a query, must
  // not count as its host.
  EXPECT_FALSE(isSameOrigin(portal, QUrl("https://shop.portal.example.evil.example/")));
  EXPECT_FALSE(isSameOrigin(portal, QUrl("https://evil.example/?shop.portal.example")));
  // An address without a host has no origin to share, so it does not match even itself.
  EXPECT_FALSE(isSameOrigin(QUrl("about:blank"), QUrl("about:blank")));
  EXPECT_FALSE(isSameOrigin(QUrl(), QUrl()));
}

TEST(LoggableUrl, DropsQueryFragmentAndCredentials) {
  // The port and the path stay, which is enough to tell pages apart in a log; the user, the
  // password, the query and the fragment go.
  EXPECT_EQ(loggableUrl(QUrl("https://user:pw@shop.example:8443/a/b?token=SECRET&x=1#frag")),
            "https://shop.example:8443/a/b");
  EXPECT_EQ(loggableUrl(QUrl("about:blank")), "about:blank");
}

TEST(UserDataFolder, ProjectNameCleanedUnderTheLocalDataFolder) {
  struct Case {
    const char* project;
    const char* localAppData;
    const char* expected;
  };
  // Each character other than a letter, digit, hyphen or underscore becomes one underscore: in "my
  // shop/../x" the space gives one and "/../" gives four, so no path step survives. The count goes
  // by characters and not by bytes, so the two-byte "é" gives a single underscore. An empty
  // project name is replaced by "pos_app".
  const Case cases[] = {
      {"zelmora", "/home/u/.local/share", "/home/u/.local/share/zelmora/Webview2"},
      {"", "/data", "/data/pos_app/Webview2"},
      {"my shop/../x", "/data", "/data/my_shop____x/Webview2"},
      {"a-b_c9", "", "/tmp/fallback/a-b_c9/Webview2"},  // no LOCALAPPDATA
      {"caf\u00e9", "/data", "/data/caf_/Webview2"},
  };
  for (const auto& c : cases) {
    // The last argument is the base folder used when the local data folder is empty, as in the
    // "a-b_c9" row; the other rows ignore it.
    EXPECT_EQ(userDataFolder(QString::fromUtf8(c.project), c.localAppData, "/tmp/fallback"),
              c.expected)
        << c.project;
  }
}

}  // namespace
