// The phone kitchen list's rules without widgets: chip counts after the quick filters, the phone
// filter and the sort (an order without a creation time counts as created now), the card's age
// and progress figures, its badges, and what a tap on a line does.

#include <gtest/gtest.h>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_mobile_rules.h"
#include "app/presentation/features/kds/widgets/kds_mobile_order_card.h"
#include "app/presentation/theme/theme.h"
#include "kds_test_time.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using namespace zelmora;

// The language for a block; English after it.
struct ScopedLocale {
  explicit ScopedLocale(const QString& code) {
    runTask(LocaleSettings::instance().setLocaleRaw(code));
  }
  ~ScopedLocale() { runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s)); }
};

KdsOrder phoneOrder(const char* id, std::optional<bool> toGo, std::optional<qint64> agoMs,
                    std::optional<QString> table = u"T1"_s) {
  KdsOrder o;
  o.id = QString::fromLatin1(id);
  o.toGo = toGo;
  o.tableName = std::move(table);
  if (agoMs) o.createdAt = kdsAt(-*agoMs);
  return o;
}

QStringList ids(const std::vector<KdsOrder>& orders) {
  QStringList out;
  for (const KdsOrder& o : orders) out << o.id.value_or(QString());
  return out;
}

std::vector<KdsOrder> board() {
  // a: dine in 10 min, b: to go 30 min, c: no toGo (dine in) 20 min, d: to go, no time.
  return {phoneOrder("a", false, 600'000), phoneOrder("b", true, 1'800'000, u"ToGo"_s),
          phoneOrder("c", std::nullopt, 1'200'000), phoneOrder("d", true, std::nullopt)};
}

TEST(KdsMobileListTest, ChipCountsFollowTheQuickFiltersAndTheHoldAndHistoryCountsAreUnfiltered) {
  KdsConfigState config;
  KdsMobileOrderList list =
      kdsMobileOrderList(board(), config, nullptr, kdsAt(0), KdsMobileFilterType::all,
                         KdsMobileSortType::oldest, 7, 3);
  EXPECT_EQ(list.counts,
            (KdsMobileChipCounts{.all = 4, .dineIn = 2, .toGo = 2, .holds = 7, .history = 3}));
  // The quick filter "to go" leaves two; the phone's dine-in filter then leaves none, but the
  // chips still count what the quick filters kept.
  config.serviceTypeFilter = KdsServiceTypeFilter::toGo;
  list = kdsMobileOrderList(board(), config, nullptr, kdsAt(0), KdsMobileFilterType::dineIn,
                            KdsMobileSortType::oldest, 7, 3);
  EXPECT_EQ(list.counts,
            (KdsMobileChipCounts{.all = 2, .dineIn = 0, .toGo = 2, .holds = 7, .history = 3}));
  EXPECT_TRUE(list.orders.empty());
  // The table filter "ToGo" keeps exactly the to-go orders.
  config = {};
  config.selectedTableFilter = QString::fromLatin1(kKdsToGoTableFilter);
  list = kdsMobileOrderList(board(), config, nullptr, kdsAt(0), KdsMobileFilterType::all,
                            KdsMobileSortType::oldest, 0, 0);
  EXPECT_EQ(ids(list.orders), (QStringList{u"b"_s, u"d"_s}));
}

TEST(KdsMobileListTest, ThePhoneFilterAndTheSort) {
  struct Case {
    KdsMobileFilterType filter;
    KdsMobileSortType sort;
    QStringList expected;
  };
  // d has no creation time: it sorts as created now, first when newest first.
  const Case cases[] = {
      {KdsMobileFilterType::all, KdsMobileSortType::oldest, {u"b"_s, u"c"_s, u"a"_s, u"d"_s}},
      {KdsMobileFilterType::all, KdsMobileSortType::newest, {u"d"_s, u"a"_s, u"c"_s, u"b"_s}},
      {KdsMobileFilterType::all, KdsMobileSortType::fastest, {u"d"_s, u"a"_s, u"c"_s, u"b"_s}},
      {KdsMobileFilterType::dineIn, KdsMobileSortType::oldest, {u"c"_s, u"a"_s}},
      {KdsMobileFilterType::takeaway, KdsMobileSortType::newest, {u"d"_s, u"b"_s}},
      {KdsMobileFilterType::hold, KdsMobileSortType::oldest, {u"b"_s, u"c"_s, u"a"_s, u"d"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.filter) * 10 + static_cast<int>(c.sort));
    const KdsMobileOrderList list =
        kdsMobileOrderList(board(), {}, nullptr, kdsAt(0), c.filter, c.sort, 0, 0);
    EXPECT_EQ(ids(list.orders), c.expected);
  }
}

TEST(KdsMobileCardTest, AgeTexts) {
  ScopedLocale english(u"en"_s);
  struct Case {
    std::optional<qint64> agoMs;
    QString pill, relative;
  };
  const Case cases[] = {
      {45 * 60'000, u"45 phút"_s, u"45m ago"_s},
      {(3 * 60 + 20) * 60'000, u"200 phút"_s, u"3h ago"_s},
      {20 * 3'600'000LL, u"999 phút"_s, u"20h ago"_s},
      {-5 * 60'000, u"0 phút"_s, u"0m ago"_s},  // placed in the future
      {std::nullopt, u"0 phút"_s, u"0m ago"_s},
      {59'999, u"0 phút"_s, u"0m ago"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pill.toStdString());
    const KdsMobileAge age = kdsMobileAge(phoneOrder("o", false, c.agoMs), kdsAt(0));
    EXPECT_EQ(kdsMobileAgePillText(age), c.pill);
    EXPECT_EQ(kdsMobileRelativeAgeText(age), c.relative);
  }
  EXPECT_EQ(kdsMobileCreatedText(phoneOrder("o", false, std::nullopt)), QString());
  ScopedLocale vietnamese(u"vi"_s);
  EXPECT_EQ(kdsMobileRelativeAgeText(kdsMobileAge(phoneOrder("o", false, 45 * 60'000), kdsAt(0))),
            u"45 phút trước"_s);
}

KdsOrderItem line(const char* id, std::int64_t qty, std::int64_t served, bool shown = true) {
  KdsOrderItem item;
  if (id) item.id = QString::fromLatin1(id);
  item.qty = qty;
  item.deliveryQty = served;
  item.isShow = shown;
  return item;
}

TEST(KdsMobileCardTest, ProgressCountsShownLinesAndAtMostTheirQuantity) {
  struct Case {
    std::vector<KdsOrderItem> items;
    KdsMobileProgress expected;
  };
  const Case cases[] = {
      {{line("1", 2, 1), line("2", 1, 0)}, {3, 1, 1.0 / 3, 33}},
      {{line("1", 2, 2), line("2", 1, 1)}, {3, 3, 1, 100}},
      {{}, {0, 0, 0, 0}},
      {{line("1", 2, 3)}, {2, 2, 1, 100}},                           // 3/2 counts 2
      {{line("1", 2, 1), line("2", 5, 5, false)}, {2, 1, 0.5, 50}},  // a hidden line is left out
  };
  for (const Case& c : cases) {
    KdsOrder order = phoneOrder("o", false, 0);
    order.orderItems = c.items;
    EXPECT_EQ(kdsMobileProgress(kdsMobileShownLines(order)), c.expected);
  }
  // The colours: green from 0.7, orange above 0, grey at 0; every text reads at 4.5:1.
  EXPECT_EQ(kdsMobileProgressLook(0.7).bar, 0xFF48C70Cu);
  EXPECT_EQ(kdsMobileProgressLook(0.69).bar, 0xFFFB7331u);
  EXPECT_EQ(kdsMobileProgressLook(0).bar, 0xFFD3D6D9u);
  // The total quantity counts every line, shown or not.
  KdsOrder order = phoneOrder("o", false, 0);
  order.orderItems = std::vector{line("1", 2, 0), line("2", 3, 0, false)};
  EXPECT_EQ(kdsMobileTotalQty(order), 5);
}

TEST(KdsMobileCardTest, TitleBadgesAndLineActions) {
  KdsOrder order = phoneOrder("o9", std::nullopt, 0);
  EXPECT_EQ(kdsMobileTitleText(order), u"#o9 • T1"_s);
  order.incrementId = 12;
  order.tableName = QString();
  EXPECT_EQ(kdsMobileTitleText(order), u"#12"_s);

  ScopedLocale english(u"en"_s);
  const auto texts = [](const std::vector<KdsMobileBadge>& badges) {
    QStringList out;
    for (const auto& b : badges) out << b.text;
    return out;
  };
  EXPECT_EQ(texts(kdsMobileBadges(order, kdsAt(0))), QStringList{u"Dine in"_s});
  order.priorityTime = kdsAt(-1000);
  order.holdOrderTime = kdsAt(60'000);
  EXPECT_EQ(texts(kdsMobileBadges(order, kdsAt(0))), (QStringList{u"⚡ Priority"_s, u"Holds"_s}));
  // A hold that has passed shows the service type again.
  order.toGo = true;
  EXPECT_EQ(texts(kdsMobileBadges(order, kdsAt(120'000))),
            (QStringList{u"⚡ Priority"_s, u"To-Go / Delivery"_s}));

  EXPECT_EQ(kdsMobileLineAction(order, line("1", 2, 1)), KdsMobileLineAction::serveOne);
  EXPECT_EQ(kdsMobileLineAction(order, line("1", 2, 2)), KdsMobileLineAction::recallAll);
  EXPECT_EQ(kdsMobileLineAction(order, line(nullptr, 2, 0)), KdsMobileLineAction::none);
  order.id.reset();
  EXPECT_EQ(kdsMobileLineAction(order, line("1", 2, 2)), KdsMobileLineAction::none);
}

TEST(KdsMobileCardTest, EveryTextTheCardsPaintReadsAtFourAndAHalfToOne) {
  for (const ContrastPair& pair : kdsMobileCardContrastPairs())
    EXPECT_GE(contrastRatio(pair.foreground, pair.background), 4.5)
        << pair.name << " " << std::hex << pair.foreground << " on " << pair.background;
}

}  // namespace
}  // namespace zelmora_test
