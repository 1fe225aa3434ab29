/*
 * Checks the bodies the kitchen screen sends and the answers it reads back. Bodies are built from
 * positional braces and compared as exact text, so key order counts. A card move is first worked
 * out by KdsPositionOrderRequest::forMove from the ids in display order; it yields either a body
 * or no value when the move is refused. Answers are decoded with fromJson, where absent fields
 * give defaults and wrong ones fail with their key path.
 */
#include <gtest/gtest.h>

#include "app/data/models/kds_request.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

TEST(KdsRequestTest, BodiesInTheirKeyOrder) {
  EXPECT_EQ(dumpJson(KdsReleaseOrderRequest{qs("o-1")}.toJson()), R"({"orderId":"o-1"})");
  EXPECT_EQ(dumpJson(KdsPriorityRequest{true, qs("o-1")}.toJson()),
            R"({"isPriority":true,"orderId":"o-1"})");
  // The outer braces build the request, the inner ones its list of ids.
  EXPECT_EQ(dumpJson(KdsOrderByIdRequest{{qs("a"), qs("b")}}.toJson()),
            R"({"orderIds":["a","b"]})");

  const KdsRecallOrderRequest recall{qs("o-1"), {{qs("i-1"), 2}, {qs("i-2"), 1}}};
  EXPECT_EQ(dumpJson(recall.toJson()),
            R"({"orderId":"o-1","orderItems":[{"orderItemId":"i-1","qty":2},)"
            R"({"orderItemId":"i-2","qty":1}]})");
  // The given list replaces the old one as a whole and is not merged with it; the order id is
  // kept.
  EXPECT_EQ(recall.copyWith(std::vector<KdsRecallOrderItem>{{qs("i-2"), 1}}),
            (KdsRecallOrderRequest{qs("o-1"), {{qs("i-2"), 1}}}));
  EXPECT_EQ(recall.copyWith(std::nullopt), recall);

  for (const auto& [position, wire] : {std::pair{KdsOrderPositionEnum::backward, "backward"},
                                       std::pair{KdsOrderPositionEnum::forward, "forward"},
                                       std::pair{KdsOrderPositionEnum::to_back, "to_back"},
                                       std::pair{KdsOrderPositionEnum::to_front, "to_front"}})
    EXPECT_EQ(toJson(position), wire);
}

TEST(KdsRequestTest, HoldIsSentInUtc) {
  // Set before DateTime::local is called, so 19:30 is read seven hours ahead of UTC and must be
  // sent as 12:30Z.
  const zelmora_test::ScopedTimeZone zone("ICT-7");
  const KdsHoldOrderRequest hold{qs("o-1"), DateTime::local(2026, 12, 15, 19, 30)};
  EXPECT_EQ(dumpJson(hold.toJson()),
            R"({"orderId":"o-1","holdDateTime":"2026-12-15T12:30:00.000Z"})");
}

TEST(KdsRequestTest, CardMovesSwapWithTheirDisplayedNeighbour) {
  const std::vector<QString> shown{qs("a"), qs("b"), qs("c")};
  // Forward swaps with the card before and backward with the one after, so with a, b, c shown, b
  // trades with a or c. The first card cannot go forward nor the last backward. Moves to either
  // end need no neighbour and send a null swap id, but an id not on display is refused even then.
  const struct {
    const char* order;
    KdsOrderPositionEnum move;
    const char* body;  // nullptr: refused, nothing is sent
  } cases[] = {
      {"b", KdsOrderPositionEnum::forward,
       R"({"orderId":"b","positionKey":"forward","swapToOrderId":"a"})"},
      {"b", KdsOrderPositionEnum::backward,
       R"({"orderId":"b","positionKey":"backward","swapToOrderId":"c"})"},
      {"a", KdsOrderPositionEnum::forward, nullptr},
      {"c", KdsOrderPositionEnum::backward, nullptr},
      {"a", KdsOrderPositionEnum::to_back,
       R"({"orderId":"a","positionKey":"to_back","swapToOrderId":null})"},
      {"c", KdsOrderPositionEnum::to_front,
       R"({"orderId":"c","positionKey":"to_front","swapToOrderId":null})"},
      {"x", KdsOrderPositionEnum::to_front, nullptr},
  };
  for (const auto& c : cases) {
    const auto request = KdsPositionOrderRequest::forMove(shown, qs(c.order), c.move);
    if (!c.body) {
      EXPECT_EQ(request, std::nullopt) << c.order << " " << toJson(c.move);
      // A refused move has no body, so the dereference below must not be reached.
      continue;
    }
    ASSERT_TRUE(request) << c.order << " " << toJson(c.move);
    EXPECT_EQ(dumpJson(request->toJson()), c.body);
  }
  // A lone card has no neighbour to swap with.
  EXPECT_EQ(KdsPositionOrderRequest::forMove({qs("a")}, qs("a"), KdsOrderPositionEnum::forward),
            std::nullopt);
}

TEST(KdsRequestTest, PriorityAnswerAndSummary) {
  EXPECT_EQ(KdsPriorityRes::fromJson(parseJson("{}")).priorityTime, std::nullopt);
  // The input has no fraction of a second, yet the output carries three digits: times are written
  // in one fixed form.
  const auto res =
      KdsPriorityRes::fromJson(parseJson(R"({"priorityTime":"2026-12-15T08:00:00Z"})"));
  EXPECT_EQ(res.priorityTime, DateTime::utc(2026, 12, 15, 8));
  EXPECT_EQ(dumpJson(res.toJson()), R"({"priorityTime":"2026-12-15T08:00:00.000Z"})");
  EXPECT_EQ(
      decodeFailure([] { KdsPriorityRes::fromJson(parseJson(R"({"priorityTime":"soon"})")); }),
      "format at priorityTime");

  const KdsSummary empty = KdsSummary::fromJson(parseJson("{}"));
  EXPECT_TRUE(empty.summaryItems.empty());
  EXPECT_EQ(empty.hiddenItems, 0);

  // The second item has a null name, size and quantity. They must come back as null, and a null
  // quantity must not turn into 0.
  const char* text =
      R"({"summaryItems":[{"productId":"p","productName":"Pho","productSizeName":"L",)"
      R"("productSizeId":"ps","qty":3},{"productId":"q","productName":null,)"
      R"("productSizeName":null,"productSizeId":null,"qty":null}],"hiddenItems":2})";
  const KdsSummary summary = KdsSummary::fromJson(parseJson(text));
  ASSERT_EQ(summary.summaryItems.size(), 2u);
  EXPECT_EQ(summary.summaryItems[0].qty, 3);
  EXPECT_EQ(summary.summaryItems[1].qty, std::nullopt);
  EXPECT_EQ(summary.hiddenItems, 2);
  EXPECT_EQ(dumpJson(summary.toJson()), text);
  EXPECT_EQ(
      decodeFailure([] { KdsSummary::fromJson(parseJson(R"({"summaryItems":[{"qty":"3"}]})")); }),
      "type at summaryItems[0].qty");
}

}  // namespace
}  // namespace zelmora
