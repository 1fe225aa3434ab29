/*
 * Checks which page and which kind of transition a route name leads to, and which route the
 * program starts with. The route tests each fill a RouteTable of their own, let generateRoute()
 * make the route, and look either at its page, through pageOf(), or at its class. A known name
 * without a builder gives a placeholder; an unknown name, or a builder that returns nullptr, gives
 * the error page. Where the layout matters, a ScopedSmallDevice is set up before the table. The
 * choice of the first screen needs no table: it maps facts about the session to a route name and
 * its argument.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <optional>

#include "app/common/di/app_handler.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/first_screen.h"
#include "app/presentation/routes/routes.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Builds the page of a route the way the navigator does.
QWidget* pageOf(const RouteTable& table, const QString& name, std::any args = {}) {
  // The navigator lives only as long as this call; the page it built is handed to the caller, who
  // has to delete it.
  Navigator navigator;
  navigator.open(table.generateRoute({name, std::move(args)}));
  QWidget* page = const_cast<QWidget*>(navigator.top()->widget());
  // Takes the page out of the navigator, whose destructor would otherwise delete it along with its
  // other children.
  page->setParent(nullptr);
  return page;
}

TEST(RouteTableTest, EveryNameResolvesAndUnknownNamesAreRefused) {
  RouteTable table;
  // Adding or removing a route name has to change this number as well.
  ASSERT_EQ(RouteName::namedTable().size(), 29);
  for (const QString& name : RouteName::all()) {
    std::unique_ptr<QWidget> page(pageOf(table, name));
    if (name == RouteName::config) {
      EXPECT_TRUE(qobject_cast<ErrorScreen*>(page.get())) << "/config is always the error page";
    } else if (name == RouteName::root) {
      EXPECT_FALSE(qobject_cast<ScreenBase*>(page.get())) << "/ is a bare page";
    } else {
      // Nothing has been registered in this table, so all the remaining names must give the
      // placeholder, and it must know its route.
      auto* placeholder = qobject_cast<NotAvailableScreen*>(page.get());
      ASSERT_TRUE(placeholder) << name.toStdString();
      EXPECT_EQ(placeholder->routeName(), name);
      auto* text = page->findChild<QLabel*>(u"notAvailableText"_s);
      ASSERT_TRUE(text);
      EXPECT_EQ(text->text(), u"This page is not available yet"_s);
      // The user must not see the internal name; mid(1) drops the leading slash, so "/home" is
      // searched for as "home".
      EXPECT_FALSE(text->text().contains(name.mid(1), Qt::CaseInsensitive)) << name.toStdString();
    }
  }
  // A path nobody defined, an empty name, and a name lacking its slash: names have to match
  // exactly.
  for (const QString& unknown : {u"/nowhere"_s, QString(), u"home"_s}) {
    std::unique_ptr<QWidget> page(pageOf(table, unknown));
    ASSERT_TRUE(qobject_cast<ErrorScreen*>(page.get())) << unknown.toStdString();
    EXPECT_EQ(page->findChild<QLabel*>(u"errorText"_s)->text(), u"Page not found"_s);
    // Registering is refused too, so a misspelt name cannot quietly add a route.
    EXPECT_FALSE(table.setPage(unknown, [](const RouteSettings&) { return new QWidget; }));
  }
  EXPECT_FALSE(table.isPlaceholder(RouteName::root));
  EXPECT_TRUE(table.placeholders().contains(RouteName::onboarding));
}

TEST(RouteTableTest, EveryRouteOfTheProgramHasItsScreenOnThePhoneAsOnTheDesktop) {
  // The program's own table, in both layouts: no name is left to the "not available" page.
  for (const bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    // The optional lets the small-device flag exist in the phone pass only, and keeps it until the
    // end of that pass, while the table is built and filled.
    std::optional<AppHandler::ScopedSmallDevice> small;
    if (phone) small.emplace(true);
    RouteTable table;
    registerFeatureRoutes(table);
    // "init" is the program entry's own page, registered where the program starts.
    EXPECT_EQ(table.placeholders(), QStringList{RouteName::init});
  }
}

TEST(RouteTableTest, RegisteredBuildersReadTheirArgumentAndMayRefuseIt) {
  RouteTable table;
  // A builder that needs a PaymentArgs returns nullptr for anything else: the error page.
  ASSERT_TRUE(table.setPage(RouteName::payment, [](const RouteSettings& s) -> QWidget* {
    const auto* args = routeArgument<PaymentArgs>(s);
    // The argument pointer is null for a wrong type as well as for a missing argument, so one
    // check covers both.
    if (!args) return nullptr;
    auto* page = new QWidget;
    page->setObjectName(args->orderId);
    return page;
  }));
  EXPECT_FALSE(table.isPlaceholder(RouteName::payment));
  std::unique_ptr<QWidget> good(pageOf(table, RouteName::payment, PaymentArgs{u"o-7"_s, false}));
  EXPECT_EQ(good->objectName(), u"o-7"_s);
  // No argument, the argument of another route, and the right id as a bare string: the type
  // decides, not the content.
  for (std::any wrong : {std::any(), std::any(HomeArgs{}), std::any(u"o-7"_s)}) {
    std::unique_ptr<QWidget> page(pageOf(table, RouteName::payment, wrong));
    EXPECT_TRUE(qobject_cast<ErrorScreen*>(page.get()));
  }
}

TEST(RouteTableTest, SlideTransitionOnlyWhereTheTableSaysSo) {
  struct Case {
    QString name;
    std::any args;
    bool compact;
    bool slide;
  };
  // The product and order detail pages slide in both layouts the table can have as far as the rows
  // go, even with a wrong argument for the product. The table order slides only if the layout is
  // compact and the argument is a TableOrderArgs, so either one alone is not enough. Home stays
  // without a slide even when compact.
  const std::vector<Case> cases = {
      {RouteName::product, ProductDetailArgs{}, false, true},
      {RouteName::product, std::any(3), false, true},  // wrong argument still slides
      {RouteName::posOrderDetail, PosOrderDetailNestedArgs{}, false, true},
      {RouteName::tableOrder, TableOrderArgs{}, false, false},
      {RouteName::tableOrder, TableOrderArgs{}, true, true},
      {RouteName::tableOrder, std::any(), true, false},
      {RouteName::tableOrder, std::any(3), true, false},
      {RouteName::home, HomeArgs{}, true, false},
  };
  for (const auto& c : cases) {
    // Set before the table is built, so the table finds the layout of this case.
    const AppHandler::ScopedSmallDevice flag(c.compact);
    RouteTable table;
    EXPECT_EQ(table.compactLayout(), c.compact);
    auto route = table.generateRoute({c.name, c.args});
    EXPECT_EQ(dynamic_cast<SlideTransitionRoute*>(route.get()) != nullptr, c.slide)
        << c.name.toStdString() << " compact " << c.compact;
    EXPECT_EQ(route->settings().name, c.name);
  }
}

TEST(FirstScreenTest, ChoiceTable) {
  UserInfo user;
  Shop shop;
  Shift shift;
  struct Case {
    const char* what;
    FirstScreenFacts facts;
    QString route;
  };
  // The facts are the user, the shop, the shift, then kitchen-only and kds on. A missing user or
  // shop outweighs a shift that is present. The shift comes next, ahead of the kitchen flags:
  // {user, shop, nullopt, true, true} leads to startShift, not kds. Only with all three present do
  // the flags choose the screen.
  const std::vector<Case> cases = {
      {"signed out", {}, RouteName::onboarding},
      {"signed in without shop", {user, std::nullopt, shift}, RouteName::onboarding},
      {"shop without user", {std::nullopt, shop, shift}, RouteName::onboarding},
      {"without shift", {user, shop, std::nullopt}, RouteName::startShift},
      {"kitchen-only without shift", {user, shop, std::nullopt, true, true}, RouteName::startShift},
      {"with shift", {user, shop, shift}, RouteName::home},
      {"kitchen-only, kds on", {user, shop, shift, true, true}, RouteName::kds},
      {"kitchen-only, kds off", {user, shop, shift, true, false}, RouteName::servingOrder},
  };
  for (const auto& c : cases) {
    const RouteSettings next = chooseFirstScreen(c.facts);
    EXPECT_EQ(next.name, c.route) << c.what;
    if (next.name == RouteName::home) {
      // Has to stop here if the argument is missing, since the next line dereferences it.
      ASSERT_TRUE(routeArgument<HomeArgs>(next)) << c.what;
      EXPECT_TRUE(routeArgument<HomeArgs>(next)->isFirstOpen);
    }
    // Both kitchen screens are the bottom of the stack when the program starts with them, and
    // their argument has to say so.
    if (next.name == RouteName::kds || next.name == RouteName::servingOrder) {
      ASSERT_TRUE(routeArgument<ServingOrderArgs>(next)) << c.what;
      EXPECT_TRUE(routeArgument<ServingOrderArgs>(next)->isRootScreen);
    }
  }
}

}  // namespace
}  // namespace zelmora
