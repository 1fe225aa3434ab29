// The customer relationship list on a phone end to end: the program started with "--compact"
// against the sample shop with its customer service, the manager signed in by the program's own
// buttons. The side menu's "Customers" opens the phone list: the shop's totals strip and one card
// a customer, all 28 once paged to the end; "Gold" narrows them to 4; Minh Anh Phạm's card opens
// her page: the hero's points, Overview's four sections and Notes, "See all" on her orders
// grouped by date and back; back, then Escape, return to the phone sale screen.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/crm/screens/crm_customer_detail_screen.h"
#include "app/presentation/features/crm/screens/crm_customer_screen.h"
#include "app/presentation/features/crm/screens/crm_detail_list_screen.h"
#include "app/presentation/features/crm/screens/crm_detail_mobile_layout.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_hero.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace phone_crm_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhoneCrmEndToEndTest : public ::testing::Test {};

TEST_F(PhoneCrmEndToEndTest, TheManagerWalksTheCustomerCardsOnAPhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone customer list walk";
  ShopProgram shop({u"--crm"_s});
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(runOnDesktopDisplay("PhoneCrmEndToEndTest", "PhoneCrmStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

QStringList cardNames(zelmora::CrmCustomerScreen* screen) {
  QStringList names;
  for (int i = 0; i < screen->model()->rowCount(); ++i)
    names << screen->model()->index(i, 0).data(zelmora::TitleRole).toString();
  return names;
}

void scrollToEnd(zelmora::CrmCustomerScreen* screen) {
  QScrollBar* bar = screen->table()->verticalScrollBar();
  bar->setValue(bar->maximum());
}

TEST_F(PhoneCrmEndToEndTest, PhoneCrmStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone customer list walk";
  using namespace zelmora;
  ProgramWindow program(QSize(390, 844), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;

  // "Customers" from the phone side menu.
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_NE(sale, nullptr) << program.topRoute().toStdString();
  tap(throttle, sale->appBar()->menuButton()->tapArea());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sale->scaffold()->isDrawerOpen(); }, 5000));
  QWidget* entry = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        entry = sale->scaffold()->drawer()->findChild<QWidget*>(u"entryCustomers"_s);
        return entry && entry->isVisible();
      },
      10000))
      << [&] {
           QStringList names;
           for (QWidget* w : sale->scaffold()->drawer()->findChildren<QWidget*>())
             if (w->objectName().startsWith(u"entry"_s)) names << w->objectName();
           return names.join(u", "_s).toStdString();
         }();
  tap(throttle, entry);
  ASSERT_TRUE(program.waitForRoute(RouteName::crm, 10000)) << program.topRoute().toStdString();
  QPointer<CrmCustomerScreen> list = program.window().findChild<CrmCustomerScreen*>();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isPhone());
  EXPECT_EQ(list->sidebar(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->body() == u"rows"_s; }, 15000))
      << list->body().toStdString();
  EXPECT_TRUE(routesSettle());

  // The shop's totals strip, then every card once paged to the end.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list->kpiStrip()->cards()[0]->valueLabel()->text() == u"28"_s; }, 10000));
  EXPECT_EQ(list->model()->rowCount(), 20);
  scrollToEnd(list);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 28; }, 10000));
  scrollToEnd(list);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list->footer()->status() == LoadStatus::noMore; }, 10000));

  // "Gold" narrows the cards to 4, "All" brings the first page back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->chips().size() > 1; }, 10000));
  QWidget* gold = nullptr;
  for (QWidget* chip : list->chips())
    if (chip->accessibleName() == u"Gold"_s) gold = chip;
  ASSERT_TRUE(gold);
  tap(throttle, gold);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 4; }, 10000))
      << cardNames(list).join(u", "_s).toStdString();
  tap(throttle, list->chips().front());
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 20; }, 10000));

  // Minh Anh Phạm's card opens her page.
  scrollToEnd(list);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cardNames(list).contains(u"Minh Anh Phạm"_s); }, 10000))
      << cardNames(list).join(u", "_s).toStdString();
  const int anh = static_cast<int>(cardNames(list).indexOf(u"Minh Anh Phạm"_s));
  QListView* cards = list->table();
  cards->scrollTo(list->model()->index(anh, 0));
  QApplication::processEvents();
  const QRect card = cards->visualRect(list->model()->index(anh, 0));
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                    QPoint(card.left() + 60, card.top() + 20));
  ASSERT_TRUE(program.waitForRoute(RouteName::crmDetail, 10000))
      << program.topRoute().toStdString();
  QPointer<CrmCustomerDetailScreen> detail = program.window().findChild<CrmCustomerDetailScreen*>();
  ASSERT_TRUE(detail);
  EXPECT_TRUE(routesSettle());

  // Her page: the hero and two tabs; Overview stacks four sections, Notes holds the fifth.
  const QStringList overview{u"stats"_s, u"quickTiles"_s, u"favorites"_s, u"orders"_s};
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (detail->body() != u"content"_s || !detail->phoneLayout()) return false;
        for (const QString& name : overview) {
          CrmSection* section = detail->section(name);
          if (!section || section->shown() != u"content"_s) return false;
        }
        return true;
      },
      15000))
      << detail->body().toStdString();
  CrmDetailMobileLayout* phone = detail->phoneLayout();
  EXPECT_EQ(detail->appBar()->titleLabel()->fullText(), u"Minh Anh Phạm"_s);
  EXPECT_EQ(phone->hero()->findChild<CrmPointsPanel*>()->figure()->figure()->text(), u"320"_s);
  EXPECT_EQ(phone->tab(), CrmDetailMobileLayout::Tab::overview);
  for (const QString& name : overview)
    EXPECT_TRUE(
        phone->page(CrmDetailMobileLayout::Tab::overview)->isAncestorOf(detail->section(name)))
        << name.toStdString();
  tap(throttle, phone->tabButton(CrmDetailMobileLayout::Tab::notes));
  ASSERT_EQ(phone->tab(), CrmDetailMobileLayout::Tab::notes);
  auto* notes = phone->page(CrmDetailMobileLayout::Tab::notes)->findChild<CrmNotesTab*>();
  ASSERT_TRUE(notes && notes->isVisible());
  ASSERT_TRUE(notes->unavailable());
  EXPECT_EQ(notes->unavailable()->text(), kitText("crm.notesUnavailable"));
  // Ctrl+Tab back to Overview.
  QTest::keyClick(phone->tabButton(CrmDetailMobileLayout::Tab::notes), Qt::Key_Tab,
                  Qt::ControlModifier);
  ASSERT_EQ(phone->tab(), CrmDetailMobileLayout::Tab::overview);

  // Her orders under their date captions, no totals; "See all" opens all of them, grouped.
  auto* recent = detail->section(u"orders"_s)->findChild<CrmRecentOrders*>();
  ASSERT_TRUE(recent && recent->card()->action()) << "six recent orders give See all";
  EXPECT_EQ(recent->footer(), nullptr);
  EXPECT_FALSE(recent->findChildren<ThemedLabel*>(u"orderCaption"_s).isEmpty());
  phone->scroller()->ensureWidgetVisible(recent->card()->action());
  tap(throttle, recent->card()->action());
  ASSERT_TRUE(program.waitForRoute(RouteName::crmDetailList, 10000))
      << program.topRoute().toStdString();
  QPointer<CrmDetailListScreen> orders = program.window().findChild<CrmDetailListScreen*>();
  ASSERT_TRUE(orders);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return orders->body() == u"content"_s && orders->allLoaded()->isVisible(); }, 15000));
  QStringList titles;
  for (int i = 0; i < orders->model()->rowCount(); ++i)
    titles << orders->model()->index(i, 0).data(TitleRole).toString();
  ASSERT_FALSE(titles.isEmpty());
  EXPECT_FALSE(titles.front().startsWith(u"#"_s))
      << "grouped under captions: " << titles.join(u", "_s).toStdString();
  EXPECT_GT(titles.filter(u"#"_s).size(), 5) << titles.join(u", "_s).toStdString();
  tap(throttle, orders->appBar()->backButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::crmDetail, 10000))
      << program.topRoute().toStdString();
  EXPECT_TRUE(routesSettle());

  // Back twice: the list, then the sale screen.
  tap(throttle, detail->appBar()->backButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::crm, 10000)) << program.topRoute().toStdString();
  EXPECT_TRUE(routesSettle());
  // The second by keyboard: Escape from the cards leaves the list.
  list->table()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(list->table(), Qt::Key_Escape);
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
  EXPECT_NE(shownPhoneSaleScreen(program), nullptr);
}

}  // namespace
}  // namespace phone_crm_walk
