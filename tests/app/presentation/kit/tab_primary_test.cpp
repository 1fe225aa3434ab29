/*
 * Drives the desktop and mobile tab bars with real clicks and reads back which tabs look selected
 * and what the callback was told. A tap runs the callback and moves the highlight, while a change
 * made in code moves the highlight alone. Tab widgets are compared by pointer to show that a
 * selection change restyles them and does not rebuild them.
 */
#include "app/presentation/kit/tab_primary.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "tests/app/presentation/kit/kit_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Joins the ids of the tabs drawn as selected, with the four characters of "tab_" cut off the
// object name. No highlight gives an empty string and two would give "bill,items", so one
// comparison also proves that the highlight is single.
QString selectedTabs(const TabBarBase& bar) {
  QStringList ids;
  for (auto* tab : bar.tabs())
    if (tab->isSelectedLook()) ids << tab->objectName().mid(4);
  return ids.join(u',');
}

void tapTab(TabBarBase& bar, const QString& id) {
  auto* tab = bar.findChild<TabPrimaryItemWidget*>(u"tab_"_s + id);
  ASSERT_NE(tab, nullptr) << id.toStdString();
  QTest::mouseClick(tab, Qt::LeftButton);
  QCoreApplication::processEvents();  // the bar redraws its tabs on the next turn
}

TEST(TabPrimaryTest, TapReportsBeforeSelectingAndNewItemsKeepTheSelection) {
  zelmora_test::ScopedDesignScale scale;
  QStringList reported;
  // The callback reads the bar it is passed to, which does not exist yet, so it goes through this
  // pointer. It must be set before the first tap, or the callback would dereference null.
  TabPrimaryWidget* barPtr = nullptr;
  TabPrimaryWidget bar({{u"bill"_s, u"Bills"_s}, {u"items"_s, u"Sold items"_s}},
                       [&](const QString& id) { reported << id + u"<"_s + barPtr->selectedId(); });
  barPtr = &bar;
  bar.resize(400, 60);
  bar.show();
  EXPECT_EQ(selectedTabs(bar), u"bill"_s);
  const auto before = bar.tabs();
  tapTab(bar, u"items"_s);
  tapTab(bar, u"items"_s);  // the selected tab reports again
  // Each entry is the tapped id, then the selection as it stood during the callback: "items<bill"
  // shows that the report came before the selection moved.
  EXPECT_EQ(reported, (QStringList{u"items<bill"_s, u"items<items"_s}));
  EXPECT_EQ(selectedTabs(bar), u"items"_s);
  EXPECT_EQ(bar.tabs(), before) << "a tap restyles the tabs in place";
  // Counts the children as well, since a replaced tab left in the widget tree would not show in
  // tabs().
  EXPECT_EQ(bar.findChildren<TabPrimaryItemWidget*>().size(), before.size());
  EXPECT_EQ(before[1]->face(), color(TabPrimaryWidget::kSelectedColor));
  EXPECT_EQ(before[0]->face(), QColor(Qt::white));

  // A switch made in code moves the highlight and reports nothing.
  bar.setSelectedId(u"bill"_s);
  EXPECT_EQ(selectedTabs(bar), u"bill"_s);
  EXPECT_EQ(before[0]->face(), color(TabPrimaryWidget::kSelectedColor));
  EXPECT_EQ(reported.size(), 2);
  EXPECT_EQ(bar.tabs(), before);
  tapTab(bar, u"items"_s);
  EXPECT_EQ(reported.last(), u"items<bill"_s);

  bar.setItems({{u"bill"_s, u"Bills"_s}, {u"refund"_s, u"Refunds"_s}});
  EXPECT_EQ(bar.selectedId(), u"items"_s) << "the screen cannot change it";
  EXPECT_EQ(selectedTabs(bar), QString()) << "no tab carries it any more";
}

TEST(TabPrimaryTest, MobileBarFollowsTheScreensSelectionAndIgnoresDisabledTabs) {
  zelmora_test::ScopedDesignScale scale;
  QStringList reported;
  std::vector<TabPrimaryMobileItem> items{{u"dine"_s, u"Dine in"_s, false},
                                          {u"take"_s, u"Take away"_s, false},
                                          {u"ship"_s, u"Delivery"_s, true}};
  TabPrimaryMobileWidget bar(
      items, 40, [&](const QString& id) { reported << id; }, u"take"_s);
  bar.resize(400, 40);
  bar.show();
  EXPECT_EQ(selectedTabs(bar), u"take"_s);
  EXPECT_EQ(bar.findChild<TabPrimaryItemWidget*>(u"tab_ship"_s)->face(),
            color(TabPrimaryMobileWidget::kDisabledColor));

  tapTab(bar, u"ship"_s);
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_EQ(selectedTabs(bar), u"take"_s);

  const auto before = bar.tabs();
  tapTab(bar, u"dine"_s);
  EXPECT_EQ(reported, QStringList{u"dine"_s});
  EXPECT_EQ(bar.tabs(), before) << "a tap restyles the tabs in place";
  bar.setItems(items);  // without a selection: the last tap stays
  EXPECT_EQ(selectedTabs(bar), u"dine"_s);

  // An id passed with the items wins over the last tap, even that of the disabled "ship", which a
  // tap cannot select. An empty id is not the same as leaving the argument out: it clears the
  // highlight, where the call above kept "dine".
  struct Case {
    QString selectedId;
    QString shown;
  } cases[] = {{u"ship"_s, u"ship"_s}, {u"gone"_s, QString()}, {QString(), QString()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selectedId.toStdString());
    bar.setItems(items, c.selectedId);
    EXPECT_EQ(selectedTabs(bar), c.shown);
  }
}

TEST(TabPrimaryTest, ManyTabsScrollInOneRow) {
  zelmora_test::ScopedDesignScale scale;
  std::vector<TabPrimaryItem> items;
  for (int i = 0; i < 20; ++i) items.push_back({QString::number(i), u"Order number %1"_s.arg(i)});
  TabPrimaryWidget bar(items, {});
  bar.resize(300, 60);
  bar.show();
  QCoreApplication::processEvents();
  const auto tabs = bar.tabs();
  // Equal y for the first and last tab means that the row did not wrap; a last tab starting past
  // 300, the bar's width, means that it overflows.
  EXPECT_EQ(tabs.front()->y(), tabs.back()->y());
  EXPECT_GT(tabs.back()->x(), 300);
}

}  // namespace
}  // namespace zelmora
