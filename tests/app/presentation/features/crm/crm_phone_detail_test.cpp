// The customer-360 page on a phone, over the real detail holder and a scripted service: the
// hero with the points panel, the pinned Overview and Notes tabs, the stacked sections with the
// two-column figures and the orders under their date captions, what outlives the holder's
// states, the keyboard, contrast and pictures at both phone sizes.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/features/crm/screens/crm_customer_detail_screen.h"
#include "app/presentation/features/crm/screens/crm_detail_mobile_layout.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/features/crm/widgets/crm_hero.h"
#include "app/presentation/features/crm/widgets/crm_rows.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/scale.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/app/named_pages.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/crm/crm_detail_script.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using Tab = CrmDetailMobileLayout::Tab;

int units(double value) {
  return Scale::px(Scale::w(value));
}

class CrmPhoneDetailTest : public ::testing::TestWithParam<QSize> {
 protected:
  CrmPhoneDetailTest() {
    CrmCustomer& profile = script->profile.profile;
    profile.name = u"Phạm Minh Anh"_s;
    profile.phoneNumber = u"0912345678"_s;
    profile.email = u"minhanh.pham@example.com"_s;
    profile.tierName = u"Gold"_s;
    script->profile.memberSince = DateTime::local(2025, 3, 10, 12, 0);
    script->loyalty = CrmLoyalty{.currentPoints = 850, .tierName = u"Gold"_s};
    script->stats = CrmStats{.totalSpent = 4530000,
                             .orderCount = 12,
                             .avgOrderValue = 377500,
                             .lastPurchaseAt = DateTime::local(2026, 5, 20, 9, 5)};
    // Today, yesterday, 3 and 10 days ago, one in April, and one without a date: six, so "See
    // all" is offered and the preview shows the first five.
    script->orderCount = 6;
    script->orderDates = {DateTime::local(2026, 5, 20, 9, 5), DateTime::local(2026, 5, 19, 18, 30),
                          DateTime::local(2026, 5, 17, 12, 0), DateTime::local(2026, 5, 10, 8, 0),
                          DateTime::local(2026, 4, 10, 8, 0)};
    script->favoriteCounts = {5, 4, 3, 2, 1, 1};
  }
  ~CrmPhoneDetailTest() override {
    delete screen;
    if (bloc) bloc->close();
  }

  // The page at the parameter's size over a holder loaded for "c1".
  CrmCustomerDetailScreen* open() {
    delete screen;
    if (bloc) bloc->close();
    bloc = std::make_shared<CrmCustomerDetailBloc>(script);
    screen = new CrmCustomerDetailScreen(
        bloc, {.editCustomer = {},
               .openList = [this](const CrmDetailListArgs& a) { lists.push_back(a); }});
    screen->resize(GetParam());
    screen->show();
    QApplication::setActiveWindow(screen);
    bloc->add(LoadCrmDetailEvent{u"c1"_s});
    settle();
    return screen;
  }
  static void settle() {
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  }
  CrmDetailMobileLayout* layout() const { return screen->phoneLayout(); }
  QScrollBar* scrollBar() const { return layout()->scroller()->verticalScrollBar(); }
  // The overview's sections by name, top to bottom.
  QStringList overviewSections() const {
    auto sections = layout()->page(Tab::overview)->findChildren<CrmSection*>();
    std::sort(sections.begin(), sections.end(),
              [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QStringList names;
    for (CrmSection* s : sections)
      if (s->isVisibleTo(screen)) names << s->objectName();
    return names;
  }

  zelmora_test::ScopedCompactLayout compact;
  zelmora_test::ScopedWindowScale scale{GetParam()};
  FakeUtilsContext utils;
  zelmora_test::ScopedThrottleClock throttle;
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 15, 0).microsecondsSinceEpoch()};
  std::shared_ptr<DetailScript> script = std::make_shared<DetailScript>();
  std::shared_ptr<CrmCustomerDetailBloc> bloc;
  CrmCustomerDetailScreen* screen = nullptr;
  std::vector<CrmDetailListArgs> lists;
};

TEST_P(CrmPhoneDetailTest, TheHeroTheTabsAndTheStackedSections) {
  open();
  ASSERT_EQ(screen->body(), u"content"_s);
  ASSERT_NE(layout(), nullptr);
  EXPECT_EQ(screen->content(), layout());

  // The hero: avatar 64, the name with the profile's tier chip, contacts stacked, the points.
  QWidget* hero = layout()->hero();
  auto* avatar = hero->findChild<CrmAvatar*>();
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(avatar->width(), units(64));
  EXPECT_EQ(avatar->initials(), u"PA"_s);
  auto* name = hero->findChild<ElidedLabel*>(u"heroName"_s);
  EXPECT_EQ(name->fullText(), u"Phạm Minh Anh"_s);
  auto* chip = hero->findChild<CrmChip*>(u"heroTierChip"_s);
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->label()->text(), u"Gold"_s);
  EXPECT_NEAR(chip->y() + chip->height() / 2, name->y() + name->height() / 2, 1)
      << "on the name's line";
  const auto contacts = hero->findChildren<QWidget*>(u"heroContact"_s);
  ASSERT_EQ(contacts.size(), 2);
  EXPECT_EQ(contacts[0]->x(), contacts[1]->x());
  EXPECT_GT(contacts[1]->y(), contacts[0]->y()) << "stacked";
  EXPECT_EQ(hero->findChild<ElidedLabel*>(u"heroMemberSince"_s)->fullText(),
            u"Member since 10/03/25"_s);
  auto* panel = hero->findChild<CrmPointsPanel*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->figure()->figure()->text(), u"850"_s);
  ASSERT_NE(panel->figure()->suffix(), nullptr);
  EXPECT_EQ(panel->figure()->suffix()->text(), u"pts current"_s);
  EXPECT_GT(panel->y(), avatar->geometry().bottom()) << "the panel under the identity row";

  // The bar: 48 high, its two tabs at the start, Overview chosen.
  EXPECT_EQ(layout()->tabBar()->height(), units(48));
  EXPECT_EQ(layout()->tabBar()->y(), hero->height()) << "right under the hero at first";
  EXPECT_EQ(layout()->tabButton(Tab::overview)->label()->text(), u"Overview"_s);
  EXPECT_EQ(layout()->tabButton(Tab::notes)->label()->text(), u"Notes"_s);
  EXPECT_EQ(layout()->tabButton(Tab::overview)->x(), 0);
  EXPECT_TRUE(layout()->tabButton(Tab::overview)->isSelected());
  EXPECT_EQ(layout()->tab(), Tab::overview);

  // Overview: the sections inset 16 and 16 apart, no notes card (no note content here).
  EXPECT_EQ(overviewSections(),
            (QStringList{u"stats"_s, u"quickTiles"_s, u"favorites"_s, u"orders"_s}));
  QWidget* page = layout()->page(Tab::overview);
  CrmSection* stats = screen->section(u"stats"_s);
  CrmSection* tiles = screen->section(u"quickTiles"_s);
  EXPECT_EQ(stats->x(), units(16));
  EXPECT_EQ(stats->width(), page->width() - 2 * units(16));
  EXPECT_EQ(tiles->y() - stats->geometry().bottom() - 1, units(16));
  EXPECT_EQ(page->width(), layout()->scroller()->viewport()->width());

  // The figures two by two, each (width − 10) / 2.
  auto* strip = stats->findChild<CrmStatsStrip*>();
  ASSERT_EQ(strip->cells().size(), 4u);
  const int cell = (strip->width() - units(10)) / 2;
  for (QWidget* c : strip->cells()) EXPECT_NEAR(c->width(), cell, 1);
  EXPECT_EQ(strip->cells()[1]->y(), strip->cells()[0]->y());
  EXPECT_GT(strip->cells()[2]->y(), strip->cells()[0]->y());
  QStringList values;
  for (auto* label : strip->findChildren<ElidedLabel*>(u"statValue"_s)) values << label->fullText();
  EXPECT_EQ(values, (QStringList{formatCurrencyShort(4530000), u"12"_s, formatCurrencyShort(377500),
                                 u"Today"_s}))
      << "compact amounts";

  // Orders grouped by date, no totals; the rows under Today and Yesterday show only the time.
  auto* recent = screen->section(u"orders"_s)->findChild<CrmRecentOrders*>();
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(recent->footer(), nullptr);
  QStringList captions;
  for (auto* label : recent->findChildren<ThemedLabel*>(u"orderCaption"_s))
    captions << label->text();
  EXPECT_EQ(captions, (QStringList{u"Today"_s, u"Yesterday"_s, u"This week"_s, u"This month"_s,
                                   u"04/2026"_s}));
  const auto rows = recent->findChildren<CrmOrderRow*>();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_TRUE(rows[0]->phoneForm());
  const auto& dates = script->orderDates;
  EXPECT_EQ(rows[0]->metaLabel()->text(), CrmFormat::timeOfDay(dates[0])) << "under Today";
  EXPECT_EQ(rows[1]->metaLabel()->text(), CrmFormat::timeOfDay(dates[1])) << "under Yesterday";
  EXPECT_EQ(rows[2]->metaLabel()->text(),
            CrmFormat::shortDate(dates[2]) + u" · "_s + CrmFormat::timeOfDay(dates[2]));
  auto* favorites = screen->section(u"favorites"_s)->findChild<CrmFavoriteProducts*>();
  EXPECT_EQ(favorites->footer(), nullptr) << "no balanced preview on the phone";
  ASSERT_NE(recent->card()->action(), nullptr);
  QTest::mouseClick(recent->card()->action(), Qt::LeftButton);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], (CrmDetailListArgs{u"c1"_s, CrmDetailListKind::orders}));

  // Notes: the notes tab alone, saying that notes are not available.
  QTest::mouseClick(layout()->tabButton(Tab::notes), Qt::LeftButton);
  EXPECT_EQ(layout()->tab(), Tab::notes);
  EXPECT_TRUE(layout()->tabButton(Tab::notes)->isSelected());
  EXPECT_FALSE(layout()->tabButton(Tab::overview)->isSelected());
  EXPECT_FALSE(layout()->page(Tab::overview)->isVisible());
  auto* notes = layout()->page(Tab::notes)->findChild<CrmNotesTab*>();
  ASSERT_TRUE(notes && notes->isVisible());
  ASSERT_NE(notes->unavailable(), nullptr);
  EXPECT_EQ(notes->unavailable()->text(), u"Notes are not available yet"_s);
}

TEST_P(CrmPhoneDetailTest, PointsTierAndTheRecencyBarAsTheFiguresGiveThem) {
  struct Case {
    const char* name;
    CrmLoyalty loyalty;
    std::optional<QString> profileTier;
    std::optional<DateTime> lastPurchase;
    bool tile;
    QString figure;
    std::optional<double> bar;  // none: an empty slot
  };
  const Case cases[] = {
      {"points, bought today", CrmLoyalty{.currentPoints = 850}, u"Gold"_s,
       DateTime::local(2026, 5, 20, 9, 5), true, u"850"_s, 1.0},
      {"no points, 45 days ago", CrmLoyalty{}, u"Gold"_s, DateTime::local(2026, 4, 5, 9, 5), false,
       u"0"_s, 0.5},
      {"no tier, 90 days ago", CrmLoyalty{.currentPoints = 0}, std::nullopt,
       DateTime::local(2026, 2, 19, 9, 5), true, u"0"_s, 0.0},
      {"a date to come", CrmLoyalty{.currentPoints = 5}, u"Gold"_s,
       DateTime::local(2026, 6, 1, 9, 5), true, u"5"_s, std::nullopt},
  };
  for (const Case& c : cases) {
    script->loyalty = c.loyalty;
    script->profile.profile.tierName = c.profileTier;
    script->stats.lastPurchaseAt = c.lastPurchase;
    open();
    ASSERT_NE(layout(), nullptr) << c.name;
    EXPECT_EQ(screen->section(u"quickTiles"_s) != nullptr, c.tile) << c.name;
    EXPECT_EQ(layout()->hero()->findChild<CrmPointsPanel*>()->figure()->figure()->text(), c.figure)
        << c.name;
    EXPECT_EQ(layout()->hero()->findChild<CrmChip*>(u"heroTierChip"_s) != nullptr,
              c.profileTier.has_value())
        << c.name;
    auto* strip = screen->section(u"stats"_s)->findChild<CrmStatsStrip*>();
    auto* bar = strip->findChild<QWidget*>(u"statBar"_s);
    EXPECT_EQ(bar != nullptr, c.bar.has_value()) << c.name;
    if (bar && c.bar) EXPECT_NEAR(bar->property("fraction").toDouble(), *c.bar, 1e-9) << c.name;
    EXPECT_EQ(strip->cells()[2]->height(), strip->cells()[3]->height())
        << c.name << ": the grid's rows line up with or without a bar";
  }
}

TEST_P(CrmPhoneDetailTest, TheBarPinsAtTheTopAndTheTabAndScrollOutlastTheHoldersStates) {
  zelmora_test::CoroGate figures;
  script->statsGate = &figures;
  open();
  ASSERT_EQ(screen->body(), u"content"_s);
  ASSERT_EQ(screen->section(u"stats"_s)->shown(), u"placeholder"_s);
  QPointer<CrmDetailMobileLayout> first = layout();
  const int heroHeight = layout()->hero()->height();
  ASSERT_GT(scrollBar()->maximum(), heroHeight + units(48)) << "a page that scrolls";

  // Scrolled past the hero the bar stays at the top; part way it follows the hero.
  scrollBar()->setValue(heroHeight / 2);
  EXPECT_EQ(layout()->tabBar()->y(), heroHeight - heroHeight / 2);
  scrollBar()->setValue(heroHeight + units(100));
  EXPECT_EQ(layout()->tabBar()->y(), 0);
  EXPECT_TRUE(layout()->tabBar()->isVisible());
  // A wheel over the pinned bar scrolls the page under it.
  const int before = scrollBar()->value();
  QWheelEvent wheel(QPointF(20, 20), layout()->tabBar()->mapToGlobal(QPointF(20, 20)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(layout()->tabBar(), &wheel);
  EXPECT_GT(scrollBar()->value(), before);
  EXPECT_EQ(layout()->tabBar()->y(), 0);
  const int scrolled = scrollBar()->value();

  // The figures arrive: the same layout, still scrolled, the figures in place.
  figures.open();
  settle();
  EXPECT_EQ(screen->section(u"stats"_s)->shown(), u"content"_s);
  EXPECT_EQ(layout(), first.data());
  EXPECT_EQ(scrollBar()->value(), scrolled);
  EXPECT_EQ(layout()->tabBar()->y(), 0);

  // Notes chosen while pinned: the bar stays pinned over the top of the notes.
  layout()->selectTab(Tab::notes);
  EXPECT_EQ(scrollBar()->value(), std::min(heroHeight, scrollBar()->maximum()));
  EXPECT_EQ(layout()->tabBar()->y(), heroHeight - scrollBar()->value());
  script->statsGate = nullptr;

  // A section reloaded in place keeps the tab.
  bloc->add(LoadCrmSectionEvent{CrmDetailSection::stats});
  settle();
  EXPECT_EQ(layout(), first.data());
  EXPECT_EQ(layout()->tab(), Tab::notes);
  EXPECT_TRUE(layout()->page(Tab::notes)->isVisible());

  // A reload of the customer shows the progress instead of the layout; the page comes back
  // as a new layout on Overview.
  bloc->add(LoadCrmDetailEvent{u"c1"_s});
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(screen->body(), u"content"_s);
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(layout(), nullptr);
  EXPECT_EQ(layout()->tab(), Tab::overview);
}

TEST_P(CrmPhoneDetailTest, TheKeyboardWalksTheTabsAndEscapeLeaves) {
  Navigator navigator;
  navigator.resize(GetParam());
  navigator.show();
  QApplication::setActiveWindow(&navigator);
  bloc = std::make_shared<CrmCustomerDetailBloc>(script);
  RouteTable table = zelmora_test::namedPages();
  navigator.open(table.generateRoute({RouteName::home, {}}));
  auto shown = navigator.push<bool>(
      std::make_unique<Route>(RouteSettings{RouteName::crmDetail, {}}, [this]() -> QWidget* {
        return new CrmCustomerDetailScreen(
            bloc, {.editCustomer = {},
                   .openList = [this](const CrmDetailListArgs& a) { lists.push_back(a); }});
      }));
  bloc->add(LoadCrmDetailEvent{u"c1"_s});
  ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.depth() == 2; }, 2000));
  settle();
  auto* page = navigator.findChildren<CrmCustomerDetailScreen*>().back();
  CrmDetailMobileLayout* phone = page->phoneLayout();
  ASSERT_NE(phone, nullptr);

  // Tab: back, "Edit", the two tabs, then the sections' "See all".
  page->appBar()->backButton()->setFocus(Qt::TabFocusReason);
  QStringList walked;
  for (int i = 0; i < 6; ++i) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    EXPECT_TRUE(showsFocusFrame(at)) << at->objectName().toStdString();
    walked << (at->objectName() == u"crmDetailTab"_s ? at->accessibleName() : at->objectName());
    if (i < 5) QTest::keyClick(at, Qt::Key_Tab);
  }
  EXPECT_EQ(walked.mid(1), (QStringList{u"crmDetailEdit"_s, u"Overview"_s, u"Notes"_s,
                                        u"crmSectionAction"_s, u"crmSectionAction"_s}))
      << walked.join(u", "_s).toStdString();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(lists.size(), 1u) << "Return opens a See all";

  // Return on Notes chooses it; Ctrl+Tab and Ctrl+Shift+Tab switch from anywhere on the page.
  phone->tabButton(Tab::notes)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(phone->tabButton(Tab::notes), Qt::Key_Return);
  EXPECT_EQ(phone->tab(), Tab::notes);
  page->appBar()->backButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(page->appBar()->backButton(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(phone->tab(), Tab::overview);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                  Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(phone->tab(), Tab::notes);
  EXPECT_EQ(navigator.depth(), 2) << "the switches leave nothing";

  // A tab switched while the focus was in the list it hides takes the focus to its tab.
  phone->selectTab(Tab::overview);
  auto* seeAll = phone->page(Tab::overview)->findChild<CrmSectionAction*>();
  seeAll->setFocus(Qt::TabFocusReason);
  QTest::keyClick(seeAll, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(phone->tab(), Tab::notes);
  EXPECT_EQ(QApplication::focusWidget(), phone->tabButton(Tab::notes));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.depth() == 1; }, 2000)) << "Escape leaves";
  bloc->close();
  bloc.reset();
}

TEST_P(CrmPhoneDetailTest, ScreenshotsReadWellAndNothingIsCut) {
  open();
  ASSERT_NE(layout(), nullptr);
  struct Shot {
    const char* name;
    Tab tab;
    bool pinned;
  };
  for (const Shot shot :
       {Shot{"overview", Tab::overview, false}, Shot{"overview_pinned", Tab::overview, true},
        Shot{"notes", Tab::notes, false}}) {
    layout()->selectTab(shot.tab);
    settle();
    scrollBar()->setValue(shot.pinned ? layout()->hero()->height() + units(120) : 0);
    settle();
    // Scrolled, the texts above the viewport would be read against the app bar's pixels; the
    // same texts are read unscrolled.
    if (!shot.pinned)
      EXPECT_EQ(cart_view_test::lowContrastTexts(screen), QStringList()) << shot.name;
    zelmora_test::edgeShot(screen, u"phone_crm_detail_"_s + QString::fromLatin1(shot.name));
    // As pictured, the hero and the bar span the page whether the scroll bar came or went.
    EXPECT_EQ(layout()->hero()->width(), layout()->scroller()->viewport()->width()) << shot.name;
    EXPECT_EQ(layout()->tabBar()->width(), layout()->scroller()->viewport()->width()) << shot.name;
  }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, CrmPhoneDetailTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora
