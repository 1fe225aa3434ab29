/*
 * Exercises how analytics events are built and handed to a service. Free-form JSON goes through a
 * sanitizer that drops unwanted keys and value types, shortens long texts and caps the number of
 * parameters, while typed factories turn enums and numbers into fixed names and values. Parameters
 * keep their order, and the tests compare that order too. The last test covers delivery, where a
 * failing service must not disturb the code that reports the event.
 */
#include "app/common/wrappers/analytics_services/analytics_event.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/common/wrappers/analytics_services/analytics_service.h"

using namespace zelmora;

namespace {

QStringList keys(const AnalyticsEvent& event) {
  QStringList out;
  // Keeps the event's own order, so comparing the result with a list checks the order as well as
  // the keys.
  for (const auto& [key, value] : event.parameters()) out << key;
  return out;
}

AnalyticsValue text(const char* t) {
  return QString::fromUtf8(t);
}

TEST(AnalyticsSanitizer, DropsNullsIdentifyingKeysAndOtherTypes) {
  // One entry for each reason to drop: a null, keys that identify a shop, order, phone or card,
  // keys that carry error text, and values that are a bool, a list or a map. Four entries remain,
  // in the order they are written here.
  const Json entries = Json::parse(R"({
      "shop_id": "s-1", "value": 12.5, "order_id": "o-9", "error": "boom", "count": 3,
      "missing": null, "flag": true, "list": [1], "map": {"a": 1}, "phone": "0901",
      "stack_trace": "#0", "card_number": "4111", "note": "ok", "big": 18446744073709551615})");
  const AnalyticsEvent event = AnalyticsEvent::make("custom", entries);
  EXPECT_EQ(keys(event), (QStringList{"value", "count", "note", "big"}));
  EXPECT_EQ(event.parameter("value"), AnalyticsValue(12.5));
  // Whole numbers and fractions are stored as different variant types, so the expected value has
  // to name qint64 explicitly to compare equal.
  EXPECT_EQ(event.parameter("count"), AnalyticsValue(qint64{3}));
  // 2^64 - 1 does not fit in a qint64, so it is kept as a double instead of wrapping to a negative
  // number.
  EXPECT_EQ(event.parameter("big"), AnalyticsValue(18446744073709551615.0));
}

TEST(AnalyticsSanitizer, CutsTextsAndCapsTheCount) {
  const QString long150(150, 'a');
  struct Case {
    const char* name;
    Json entries;
    int count;
  };
  Json thirty = Json::object();
  // Thirty acceptable entries k0 to k29. The first 25 are kept, which makes k24 the last key.
  for (int i = 0; i < 30; ++i) thirty["k" + std::to_string(i)] = i;
  // Skipped and dropped entries take no place among the 25.
  Json mixed = Json::object();
  // The growing run of underscores makes five distinct keys, shop_id to shop_id____, all null.
  // With "error" and the 24 bools below, 30 entries are rejected before the first of the 30 good
  // ones, so a cap that counted the input would leave nothing.
  for (int i = 0; i < 5; ++i) mixed["shop_id" + std::string(i, '_')] = nullptr;
  mixed["error"] = "x";
  for (int i = 0; i < 24; ++i) mixed["b" + std::to_string(i)] = true;
  for (int i = 0; i < 30; ++i) mixed["n" + std::to_string(i)] = i;
  const std::vector<Case> cases = {{"thirty", thirty, 25}, {"mixed", mixed, 25}};
  for (const auto& c : cases) {
    const AnalyticsEvent event = AnalyticsEvent::make("e", c.entries);
    EXPECT_EQ(static_cast<int>(event.parameters().size()), c.count) << c.name;
  }
  const AnalyticsEvent thirtyEvent = AnalyticsEvent::make("e", thirty);
  EXPECT_EQ(keys(thirtyEvent).last(), "k24");

  const AnalyticsEvent cut = AnalyticsEvent::make("e", Json{{"label", long150.toStdString()}});
  // 150 characters are cut to the first 100, with no ellipsis or other mark added.
  EXPECT_EQ(cut.parameter("label"), AnalyticsValue(long150.left(100)));
  const AnalyticsEvent exact =
      AnalyticsEvent::make("e", Json{{"label", QString(100, 'b').toStdString()}});
  // Exactly 100 characters is within the limit and passes whole.
  EXPECT_EQ(std::get<QString>(*exact.parameter("label")).size(), 100);
  // A character outside the basic plane is not split in half at the cut.
  const QString emoji = QString(99, 'c') + QString::fromUtf8("😀") + "tail";
  // The emoji takes two UTF-16 units, at positions 99 and 100 counted from zero. A plain cut at
  // 100 units would keep only the first half, so the whole character goes and 99 letters remain.
  const AnalyticsEvent pair = AnalyticsEvent::make("e", Json{{"label", emoji.toStdString()}});
  EXPECT_EQ(pair.parameter("label"), AnalyticsValue(QString(99, 'c')));
}

TEST(AnalyticsEvents, FactoriesBuildTheirParametersInOrder) {
  struct Case {
    AnalyticsEvent event;
    const char* name;
    std::vector<std::pair<QString, AnalyticsValue>> parameters;
  };
  // The expected names are the wire texts and can differ from the enum spelling: voidOrder becomes
  // "void_order" and delete_ becomes "delete". A failure code comes last and only when the caller
  // passes one, so the successful print has no such entry while the timed-out one does. The login
  // failure gets its "method" from the factory, not from an argument.
  const std::vector<Case> cases = {
      {AnalyticsEvent::purchase(125.5, AnalyticsCurrency::vnd, AnalyticsPaymentMethod::gift_card),
       "purchase",
       {{"value", 125.5}, {"currency", text("VND")}, {"payment_method", text("gift_card")}}},
      {AnalyticsEvent::beginCheckout(3.0, AnalyticsCurrency::usd, 2),
       "begin_checkout",
       {{"value", 3.0}, {"currency", text("USD")}, {"item_count", qint64{2}}}},
      {AnalyticsEvent::orderPlaced(9.99, AnalyticsCurrency::usd, 4, AnalyticsCartType::to_go),
       "order_placed",
       {{"value", 9.99},
        {"currency", text("USD")},
        {"item_count", qint64{4}},
        {"cart_type", text("to_go")}}},
      {AnalyticsEvent::loginFailed(LoginStage::shop_selection, LoginFailureCode::policy_rejected),
       "login_failed",
       {{"method", text("brand_code")},
        {"stage", text("shop_selection")},
        {"failure_code", text("policy_rejected")}}},
      {AnalyticsEvent::printAttemptFinished(PrintJobType::voidOrder, PrintInvocation::automatic,
                                            PrintIntent::place_order, PrintTransport::tcp,
                                            AnalyticsOutcome::success, 812),
       "print_attempt_finished",
       {{"job_type", text("void_order")},
        {"invocation", text("automatic")},
        {"intent", text("place_order")},
        {"transport", text("tcp")},
        {"outcome", text("success")},
        {"duration_ms", qint64{812}}}},
      {AnalyticsEvent::printAttemptFinished(
           PrintJobType::moveTable, PrintInvocation::manual, PrintIntent::other,
           PrintTransport::pos_proxy, AnalyticsOutcome::failure, 30000, PrintFailureCode::timeout),
       "print_attempt_finished",
       {{"job_type", text("move_table")},
        {"invocation", text("manual")},
        {"intent", text("other")},
        {"transport", text("pos_proxy")},
        {"outcome", text("failure")},
        {"duration_ms", qint64{30000}},
        {"failure_code", text("timeout")}}},
      {AnalyticsEvent::printerConfigChanged(
           PrinterConfigOperation::delete_, AnalyticsOutcome::failure, PrintTransport::usb,
           PrinterMode::label, PrinterConfigFailureCode::persist_failed),
       "printer_config_changed",
       {{"operation", text("delete")},
        {"outcome", text("failure")},
        {"transport", text("usb")},
        {"printer_mode", text("label")},
        {"failure_code", text("persist_failed")}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.event.name(), c.name);
    // Compares key, value, value type and position together; 2 as a double would not match
    // qint64{2}.
    EXPECT_EQ(c.event.parameters(), c.parameters) << c.event.toString().toStdString();
  }
  // The text form prints strings without quotes and writes 125.5 as it is, in parameter order.
  EXPECT_EQ(cases[0].event.toString(),
            "AnalyticsEvent(purchase, {value: 125.5, currency: VND, payment_method: gift_card})");
  EXPECT_EQ(AnalyticsEvent::printAttemptFinished(PrintJobType::kitchen, PrintInvocation::manual,
                                                 PrintIntent::payment, PrintTransport::usb,
                                                 AnalyticsOutcome::success, 1)
                .parameter("job_type"),
            text("kitchen"));
}

TEST(AnalyticsTracking, AServiceThatThrowsDoesNotReachTheCaller) {
  // Counts the call before throwing, so the test can tell an exception that was swallowed from a
  // service that was not called at all.
  struct Throwing final : AnalyticsService {
    int calls = 0;
    void logEvent(const AnalyticsEvent&) override {
      ++calls;
      throw std::runtime_error("back end down");
    }
    std::shared_ptr<AnalyticsRouteObserver> observer(const QString&) override { return nullptr; }
  } service;
  EXPECT_NO_THROW(track(service, AnalyticsEvent::login()));
  EXPECT_EQ(service.calls, 1);
  NoopAnalyticsService noop;
  EXPECT_NO_THROW(track(noop, AnalyticsEvent::login()));
  // The do-nothing service offers no route observer and returns null, so a caller has to check the
  // pointer before using it.
  EXPECT_EQ(noop.observer("home"), nullptr);
}

}  // namespace
