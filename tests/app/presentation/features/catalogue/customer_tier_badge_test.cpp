// The sale's tier badges and metrics column: what each shows, in which colours, and the
// widgets following the metrics holder.
#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtWidgets/QApplication>

#include "app/data/datasources/remote/crm_api.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_interactor.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_modal_title_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/tier_badge.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/task_runner.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

// Three functions build a badge, and they treat the same name differently. The row takes its own
// name before the metrics' and shows the tier's display label, so " gold " becomes "Gold". The
// detail header trims but keeps the wording, so it shows "gold". The card matches the raw text, so
// "vip " finds no tier and gets the colours of no tier, although its label is trimmed.
TEST(CustomerTierBadges, LabelsAndColours) {
  const CustomerMetrics vipMetrics{.tierName = u"vip"_s};
  // `shown` is worked out while the table is being built, so every label in it is in the locale in
  // force at that moment. The switch to Vietnamese must stay below the table.
  struct Case {
    const char* what;
    std::optional<TierBadgeLook> shown;
    // Empty means that no badge may be shown at all, which differs from a badge with an empty
    // label, as the card gives for blanks.
    std::optional<TierBadgeLook> expected;
  };
  const Case cases[] = {
      {"no tier name, the metrics say vip", rowTierBadge(std::nullopt, vipMetrics),
       TierBadgeLook{u"VIP"_s, CrmPalette::tier(CrmTier::vip)}},
      {"the row's own name first", rowTierBadge(u" gold "_s, vipMetrics),
       TierBadgeLook{u"Gold"_s, CrmPalette::tier(CrmTier::gold)}},
      {"new_sign", rowTierBadge(u"new_sign"_s, std::nullopt),
       TierBadgeLook{u"New"_s, CrmPalette::tier(CrmTier::silver)}},
      {"a word of no tier", rowTierBadge(u"  Kim cương "_s, std::nullopt),
       TierBadgeLook{u"Kim cương"_s, CrmPalette::tier(std::nullopt)}},
      {"blanks only", rowTierBadge(u"   "_s, std::nullopt), std::nullopt},
      {"nothing at all", rowTierBadge(std::nullopt, std::nullopt), std::nullopt},
      {"detail header", detailTierBadge(u" gold "_s),
       TierBadgeLook{u"gold"_s, CrmPalette::tier(CrmTier::gold), true}},
      {"detail header, blanks", detailTierBadge(u"  "_s), std::nullopt},
      {"card: untrimmed names match nothing", cardTierBadge(u"vip "_s),
       TierBadgeLook{u"vip"_s, CrmPalette::tier(std::nullopt)}},
      {"card: a matched name keeps its wording", cardTierBadge(u"VIP"_s),
       TierBadgeLook{u"VIP"_s, CrmPalette::tier(CrmTier::vip)}},
      {"card: blanks still show", cardTierBadge(u"  "_s),
       TierBadgeLook{QString(), CrmPalette::tier(std::nullopt)}},
      {"card: empty", cardTierBadge(u""_s), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected) << c.what;

  // The locale belongs to the whole process and not to this test. The label must be asked for
  // again after the switch, because a look holds finished text.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  EXPECT_EQ(rowTierBadge(u"NEW"_s, std::nullopt)->label, u"Mới"_s);
  // Later tests in this program compare English texts such as "Customer" and "3 days ago", so
  // English has to be back before this one ends.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
  // Never wider than 160 units.
  EXPECT_LE(tierBadgeSize(TierBadgeLook{QString(300, u'W'), {}}).width(), Scale::w(160) + 0.01);
}

// The row's own points win over those of the metrics: 120 is shown although the metrics say 7. The
// second text is the revenue when there is one, else the age of the last order, and the flag is
// true only in the revenue case.
TEST(CustomerMetricsTexts, PointsThenRevenueElseTheLastOrder) {
  // "3 days ago" is counted from now, so the clock is held at 10 March 14:00. The order of 7 March
  // 11:00 is then 3 days and 3 hours old.
  ScopedFixedClock clock(DateTime::local(2026, 3, 10, 14).microsecondsSinceEpoch());
  // Revenue is in cents: 150000 is $1,500.00, which the column shortens to "$1.5K".
  const CustomerMetrics spent{.revenue = 150000, .points = 7};
  EXPECT_EQ(metricsColumnTexts(120, spent), (MetricsColumnTexts{u"120 pts"_s, u"$1.5K"_s, true}));
  EXPECT_EQ(metricsColumnTexts(std::nullopt, spent).points, u"7 pts"_s);
  const CustomerMetrics visited{.lastOrderAt = DateTime::local(2026, 3, 7, 11)};
  EXPECT_EQ(metricsColumnTexts(std::nullopt, visited),
            (MetricsColumnTexts{std::nullopt, u"3 days ago"_s, false}));
  EXPECT_TRUE(metricsColumnTexts(std::nullopt, std::nullopt).isEmpty());
  // Empty texts must measure exactly zero, so a row without figures gives no width to the column.
  EXPECT_EQ(metricsColumnSize(MetricsColumnTexts{}), QSizeF(0, 0));
}

// Figures for every phone asked: vip, 9 points, $1,500.00.
class VipFigures final : public CrmCustomer360Api {
 public:
  // Walks `filters[].values[]` of the request body and adds one entry for each phone found there.
  // The answer carries the phone it was asked for, which lets the holder file the figures under
  // the right customer.
  QCoro::Task<BaseResponse<std::vector<Customer360MetricsDto>>> queryMetrics(Json body) override {
    std::vector<Customer360MetricsDto> out;
    for (const auto& filter : body["filters"])
      for (const auto& phone : filter["values"])
        out.push_back({.phone = QString::fromStdString(phone.get<std::string>()),
                       .revenue = 150000,
                       .points = 9,
                       .tierName = u"vip"_s});
    co_return BaseResponse<std::vector<Customer360MetricsDto>>{.data = out, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<Customer360SummaryDto>> getSummary(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<std::vector<Customer360OrderDto>>> getOrders(QString, int,
                                                                        int) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<Customer360FavoriteDto>>> getFavoriteProducts(QString, int,
                                                                                     int) override {
    co_return {};
  }
};

// The widgets are built before any figures exist, then a single load is run. Nothing is set on the
// widgets by hand in between, so each change seen afterwards came through the holder.
TEST(CustomerTierBadgeWidgets, FollowTheMetricsHolderAndTakeNoRoomWhenBlank) {
  auto metrics =
      std::make_shared<CustomerMetricsCubit>(std::make_shared<VipFigures>(), [] { return true; });
  // With no name of its own and no figures yet this badge has nothing to show, so its size hint is
  // zero. The same widget is checked again after the load.
  TierBadgeWrapper blank(metrics, u"0912345678"_s, std::nullopt);
  EXPECT_EQ(blank.sizeHint(), QSize(0, 0));
  TierBadgeWrapper named(metrics, u"0912345678"_s, u"gold"_s);
  EXPECT_GT(named.sizeHint().width(), 0);
  // The badge is in no layout, so it has to be given its size by hand before it is drawn into the
  // image.
  named.resize(named.sizeHint());
  const QImage shot = named.grab().toImage();
  // The pill's text is the deepened gold on the gold face.
  bool inked = false;
  // Looks for one pixel that stands out from the gold face by a contrast above 3; the face against
  // itself gives only 1. Both loops test `inked`, so the search stops at the first hit.
  for (int x = 0; x < shot.width() && !inked; ++x)
    for (int y = 0; y < shot.height() && !inked; ++y)
      inked = contrastRatio(shot.pixel(x, y), CrmPalette::tier(CrmTier::gold).background) > 3;
  EXPECT_TRUE(inked);
  // The 40 is the row's own points, so the column has a first text before any figures arrive,
  // while its detail is still missing.
  CustomerMetricsColumn column(metrics, u"0912345678"_s, 40);
  EXPECT_EQ(column.texts().points, u"40 pts"_s);
  EXPECT_FALSE(column.texts().detail);

  // The figures arrive: the blank badge shows the metrics' tier, the column their revenue.
  zelmora_test::runTask(metrics->loadFor({u"0912345678"_s}));
  ASSERT_TRUE(blank.look());
  EXPECT_EQ(blank.look()->label, u"VIP"_s);
  EXPECT_GT(blank.sizeHint().width(), 0);
  EXPECT_EQ(named.look()->label, u"Gold"_s) << "the row's own name first";
  // The points stay at 40 although the metrics bring 9. Only the detail is filled from the load:
  // 150000 cents as "$1.5K".
  EXPECT_EQ(column.texts(), (MetricsColumnTexts{u"40 pts"_s, u"$1.5K"_s, true}));
  metrics->close();
}

// Only the summary answers; it counts the calls.
class SummaryOnly final : public CrmInteractor {
 public:
  // Left empty, it makes `getSummary` fail. A test that wants an answer must set it before the
  // title is shown.
  std::optional<CrmKpi> summary;
  int asked = 0;

  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override {
    // Counted before the answer is chosen, so a failed request counts too and a test can wait for
    // it.
    ++asked;
    if (!summary) co_return BaseResponse<CrmKpi>{.errors = Json("down"), .isSuccess = false};
    co_return BaseResponse<CrmKpi>{.data = summary, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override { co_return {}; }
  QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<CrmStats>> getStats(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(QString, int,
                                                                          int) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(QString, int,
                                                                                 int) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<CrmNote>> addNote(QString, QString) override { co_return {}; }
  bool supportsNotes() const override { return false; }
};

// A list whose only page answers with the given totals.
class TotalsOnly final : public CustomerInteractor {
 public:
  // Read at the time of each call, so a test may change it between two loads.
  std::int64_t total = 0;
  // The page holds no customers, only a total. A number shown after such a load can therefore come
  // only from the total and not from counting rows.
  QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      std::optional<QString>, int, int, std::optional<QString>) override {
    co_return BaseResponse<PaginationResponse<Customer>>{
        .data = PaginationResponse<Customer>{.data = std::vector<Customer>{}, .total = total},
        .isSuccess = true};
  }
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<Customer>> getCustomerById(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<Customer>> createCustomer(Customer) override { co_return {}; }
  QCoro::Task<BaseResponse<Customer>> updateCustomer(UpdateCustomerRequest) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>> getCustomerAttributes()
      override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() override {
    co_return {};
  }
  std::vector<CustomerAttributeDefinition> cachedAttributeDefinitions() const override {
    return {};
  }
  std::vector<DynamicSourcePreset> cachedPresets() const override { return {}; }
  void clearCaches() override {}
};

// Only the customer count is ever replaced. The last argument wins when it isn't zero, then the
// middle one, then the summary's own: 5400 with 37 and 0 gives 37, and with 5 and 40 gives 40.
// Without a summary the other figures stay at their defaults.
TEST(CustomerModalTitle, FiguresFromTheSummaryAndTheListsCount) {
  const CrmKpi summary{.totalCustomers = 5400, .vipCount = 3, .todayCount = 1, .birthdayCount = 2};
  EXPECT_EQ(CustomerModalTitleWidget::figures(summary, 0, 0), summary);
  EXPECT_EQ(CustomerModalTitleWidget::figures(summary, 37, 0), summary.copyWith(37));
  EXPECT_EQ(CustomerModalTitleWidget::figures(summary, 5, 40), summary.copyWith(40));
  EXPECT_EQ(CustomerModalTitleWidget::figures(std::nullopt, 37, 0), (CrmKpi{.totalCustomers = 37}));
}

class CustomerModalTitleTest : public ::testing::Test {
 protected:
  // Runs after the members below are made. The profile must be filled in before `getUserInfo`,
  // which reads it through the same `auth` object, so the user is known before a title is built.
  CustomerModalTitleTest() {
    UserInfo info;
    info.id = u"user-1"_s;
    info.firstname = u"Lan"_s;
    auth->profile.user = info;
    zelmora_test::runTask(user->getUserInfo());
  }
  ~CustomerModalTitleTest() override { customers->close(); }

  // Builds and shows a title over the fixture's shared holders. The switch is captured by value
  // because the widget keeps the callback after this method has returned. Events are processed
  // once so that work started by showing has a chance to run.
  std::unique_ptr<CustomerModalTitleWidget> title(bool crmOn) {
    auto widget = std::make_unique<CustomerModalTitleWidget>(CustomerModalTitleWidget::Deps{
        .customers = customers, .user = user, .interactor = crm, .crmSwitch = [crmOn] {
          return crmOn;
        }});
    widget->show();
    QApplication::processEvents();
    return widget;
  }

  // The order of these members matters: `user` is built from `auth` and `customers` from `list`,
  // and members are initialised in the order they are declared.
  std::shared_ptr<cart_view_test::ProfileAuth> auth =
      std::make_shared<cart_view_test::ProfileAuth>();
  std::shared_ptr<UserCubit> user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  std::shared_ptr<SummaryOnly> crm = std::make_shared<SummaryOnly>();
  std::shared_ptr<TotalsOnly> list = std::make_shared<TotalsOnly>();
  std::shared_ptr<CustomerBloc> customers = std::make_shared<CustomerBloc>(list, nullptr);
};

TEST_F(CustomerModalTitleTest, TheSwitchOffShowsTheTextAloneAndAsksNothing) {
  auto shown = title(false);
  EXPECT_EQ(shown->title()->text(), u"Customer"_s);
  EXPECT_EQ(shown->strip(), nullptr);
  EXPECT_EQ(crm->asked, 0);
}

TEST_F(CustomerModalTitleTest, TheStripFollowsTheSummaryOnceAndTheListsTotals) {
  crm->summary = CrmKpi{.totalCustomers = 5400, .vipCount = 3};
  auto shown = title(true);
  ASSERT_NE(shown->strip(), nullptr);
  // The summary arrives asynchronously, so the cards can't be read right after `title` returns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->summary().has_value(); }, 2000));
  EXPECT_EQ(shown->strip()->cards()[0]->valueLabel()->text(), u"5400"_s);
  EXPECT_EQ(shown->strip()->cards()[1]->valueLabel()->text(), u"3"_s);
  // The same widget is hidden and shown again, which must not send a second request.
  shown->hide();
  shown->show();
  EXPECT_EQ(crm->asked, 1) << "once per appearance";

  list->total = 37;
  bool loaded = false;
  // The load is debounced on real timers here, so the test waits for the callback. The total of 37
  // then takes the place of the summary's 5400 in the first card.
  customers->add(GetCustomersEvent{1, [&](std::optional<QString>) { loaded = true; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 3000));
  EXPECT_EQ(shown->strip()->cards()[0]->valueLabel()->text(), u"37"_s);
}

TEST_F(CustomerModalTitleTest, AFailingSummaryShowsTheCountAndZeros) {
  auto shown = title(true);
  // `asked` goes up before the failure is handed back, so events are processed once more to let
  // the widget take it in.
  EXPECT_TRUE(QTest::qWaitFor([&] { return crm->asked == 1; }, 2000));
  QApplication::processEvents();
  EXPECT_FALSE(shown->summary());
  // No summary and no loaded list leaves `figures` with nothing but zeros, and the strip still
  // shows all four cards.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(shown->strip()->cards()[i]->valueLabel()->text(), u"0"_s) << i;
}

}  // namespace
}  // namespace zelmora
