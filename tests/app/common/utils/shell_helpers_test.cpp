/*
 * Covers small helpers of the application shell: sorting payment QR text into image or link, retry
 * delays, the report of a missing shop id, the catalogue refresh schedule and the default context.
 * Tests that need logs or error tracking create a fake context, which takes the place of the
 * current one until it goes out of scope.
 */
#include <gtest/gtest.h>

#include "app/common/constants/app_constants.h"
#include "app/common/json/date_time.h"
#include "app/common/utils/payment_qr_payload.h"
#include "app/common/utils/retry_options.h"
#include "app/common/utils/shop_guard.h"
#include "app/common/utils/touch_keyboard.h"
#include "fake_utils_context.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;

// Only a complete image data URI with valid base64 becomes an image. Dropping the final "=" leaves
// 11 characters, not a multiple of four, and the text becomes a link. Null and empty text set
// neither field.
TEST(PaymentQRPayload, ImagesAndLinks) {
  const QString image = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
  const struct {
    std::optional<QString> text;
    PaymentQRPayload payload;
  } cases[] = {
      {std::nullopt, {}},
      {QString(), {}},
      {image, {.imageUrl = image}},
      {QStringLiteral("data:image/png;base64,iVBORw0KGgo"),
       {.link = QStringLiteral("data:image/png;base64,iVBORw0KGgo")}},
      {QStringLiteral("data:image/png;base64,not base64!"),
       {.link = QStringLiteral("data:image/png;base64,not base64!")}},
      {QStringLiteral("data:image/;base64,AAAA"),
       {.link = QStringLiteral("data:image/;base64,AAAA")}},
      {QStringLiteral("data:image/png;base64,"),
       {.link = QStringLiteral("data:image/png;base64,")}},
      {QStringLiteral("00020101021238570010A000000727"),
       {.link = QStringLiteral("00020101021238570010A000000727")}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PaymentQRPayload::from(c.text), c.payload) << c.text.value_or("<none>").toStdString();
}

TEST(RetryOptions, BackOffDoublesWithJitterAndCap) {
  const RetryOptions& options = kPrinterRetryOptions;
  EXPECT_EQ(options.baseDelay, 400ms);
  EXPECT_EQ(options.jitterFactor, 0.25);
  EXPECT_EQ(options.maxDelay, 120s);
  // The delay is baseDelay * 2^attempt, scaled by 1 + jitterFactor * (2r - 1) and then capped.
  // Attempt 1 with r = 0.75 gives 800 ms * 1.125 = 900 ms; attempt 9 with r = 0 gives 153.6 s, cut
  // to 120 s. Attempts of zero or less do not wait.
  const struct {
    int attempt;
    double r;
    std::chrono::microseconds delay;
  } cases[] = {
      {0, 0.5, 0us},      {-3, 0.5, 0us}, {1, 0.0, 600ms}, {1, 0.5, 800ms},  {2, 0.0, 1200ms},
      {8, 0.5, 102400ms}, {9, 0.0, 120s}, {40, 0.0, 120s}, {1, 0.75, 900ms},
  };
  for (const auto& c : cases)
    EXPECT_EQ(options.delay(c.attempt, c.r), c.delay) << c.attempt << " " << c.r;
  EXPECT_EQ(options.delay(0), 0us);
  EXPECT_EQ(options.delay(40), 120s);
  for (int i = 0; i < 200; ++i) {
    const auto d = options.delay(2);
    // Attempt 2 is centred on 1600 ms, so a quarter either way bounds the random delay.
    ASSERT_GE(d, 1200ms);
    ASSERT_LT(d, 2000ms);
  }
}

TEST(ShopGuard, ReportsOnlyAMissingShopId) {
  FakeUtilsContext context;
  EXPECT_FALSE(reportMissingShopId(QStringLiteral("shop-1"), QStringLiteral("getCategories")));
  EXPECT_TRUE(context.logs_.isEmpty());
  EXPECT_TRUE(context.captured_.isEmpty());

  EXPECT_TRUE(reportMissingShopId(QString(), QStringLiteral("getCategories")));
  EXPECT_EQ(context.logs_, QStringList{"[Shop] getCategories ran without a shop id"});
  EXPECT_EQ(context.captured_, QStringList{"[Shop] getCategories ran without a shop id"});

  context.logs_.clear();
  // A failing tracking service adds a second log line but neither hides the first nor changes the
  // result.
  context.trackingFails_ = true;
  EXPECT_TRUE(reportMissingShopId(QString(), QStringLiteral("getTables")));
  EXPECT_EQ(
      context.logs_,
      (QStringList{"[Shop] getTables ran without a shop id",
                   "[Shop] Resolve tracking service error: tracking service is not registered"}));
}

TEST(AppConstants, CatalogueRefreshRunsAtFixedMinutes) {
  const CronSchedule& schedule = AppConstants::refreshProductSchedule;
  EXPECT_EQ(schedule.toCronString(), "0,1,15,16,30,31,45,46 * * * *");
  std::vector<int> matching;
  for (int minute = 0; minute < 60; ++minute)
    if (schedule.matches(DateTime::utc(2024, 3, 1, 13, minute))) matching.push_back(minute);
  EXPECT_EQ(matching, (std::vector<int>{0, 1, 15, 16, 30, 31, 45, 46}));
  // Seconds are ignored: 23:46:59 still falls in minute 46.
  EXPECT_TRUE(schedule.matches(DateTime::utc(2024, 12, 31, 23, 46, 59)));

  // Fields left unset match any value, so hour 8 passes; weekday 0 is Sunday.
  const CronSchedule weekdays{.minutes = std::set<int>{0}, .weekdays = std::set<int>{0}};
  EXPECT_TRUE(weekdays.matches(DateTime::utc(2024, 3, 3, 8, 0)));   // a Sunday
  EXPECT_FALSE(weekdays.matches(DateTime::utc(2024, 3, 4, 8, 0)));  // a Monday
}

TEST(ShellHelpers, NoTouchKeyboardWindowOnThisPlatformAndDefaultContext) {
  EXPECT_EQ(findWindowW(), 0);
  EXPECT_EQ(UtilsContext::current().currency(), Currency::usd);
  EXPECT_EQ(UtilsContext::current().languageCode(), "vi");
  {
    FakeUtilsContext context;
    EXPECT_EQ(&UtilsContext::current(), &context);
  }
  EXPECT_EQ(UtilsContext::current().languageCode(), "vi");
}

}  // namespace
}  // namespace zelmora
