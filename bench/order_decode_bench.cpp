// Decoding 5,000 placed orders of 20 lines each from one JSON text, against a bare parse of the
// same text into a JSON tree, the fast parser's bare parse (the floor) and today's tree path.
// Prints the ratios and the peak resident memory at the end (run one benchmark alone with
// --benchmark_filter to see its own peak).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/order.h"
#include "bench/support/times_reporter.h"
#include "bench/support/untimed_release.h"

namespace {

using zelmora::Json;

constexpr int kOrders = 5000;
constexpr int kLines = 20;

Json orderLine(int order, int index) {
  Json line = {
      {"id", "oi-" + std::to_string(order) + "-" + std::to_string(index)},
      {"orderId", "o-" + std::to_string(order)},
      {"productId", "p-" + std::to_string(index)},
      {"productName", "Product number " + std::to_string(index)},
      {"productSizeId", "sz-1"},
      {"productSizeName", "Large"},
      {"qty", 1 + index % 3},
      {"price", 45000.0 + index},
      {"discountAmount", 0.0},
      {"total", 45000.0 * (1 + index % 3)},
      {"taxPercent", 8.0},
      {"taxAmount", 3600.0},
      {"optionTypes", Json::array({{{"id", "ot1"},
                                    {"name", "Sugar"},
                                    {"options", Json::array({{{"id", "o1"}, {"name", "50%"}}})}}})},
      {"linkedProductGroups",
       Json::array({{{"id", "g1"},
                     {"name", "Toppings"},
                     {"linkedProducts",
                      Json::array({{{"id", "lp1"},
                                    {"price", 5000.0},
                                    {"productId", "t1"},
                                    {"productName", "Pearl"},
                                    {"qty", 1},
                                    {"taxAmount", 400.0},
                                    {"isInventoryTracking", true},
                                    {"metaData", {{"price", 5000.0}, {"taxAmount", 400.0}}}}})}}})},
      {"deliveryQty", 0},
      {"note", nullptr},
      {"deletedAt", nullptr},
      {"reason", nullptr},
      {"discounts", Json::array()},
      {"qtyRefunded", 0},
      {"isInventoryTracking", false},
      {"productType", index == 0 ? "billable" : "simple"},
      {"createdAt", "2026-12-14T11:00:00.000Z"},
      {"metaData", index == 0 ? Json{{"startTime", "2026-12-14T11:00:00.000Z"},
                                     {"endTime", nullptr},
                                     {"price", 60000.0}}
                              : Json()},
      {"originPrice", 45000.0},
      {"settingPrices", Json::array()},
      {"seat", "A1"}};
  return line;
}

// Written one order at a time: the text arrives from the network, and a document of 5,000
// orders built here first would leave its freed heap for the tree path to reuse.
const zelmora::bench::PaddedText& orders() {
  static const zelmora::bench::PaddedText text([] {
    std::string out = "[";
    for (int o = 0; o < kOrders; ++o) {
      Json lines = Json::array();
      for (int i = 0; i < kLines; ++i) lines.push_back(orderLine(o, i));
      const Json order = {{"id", "o-" + std::to_string(o)},
                          {"customerName", "Guest"},
                          {"subTotal", 900000.0},
                          {"grandTotal", 972000.0},
                          {"itemCount", kLines},
                          {"taxAmount", 72000.0},
                          {"status", "processing"},
                          {"shopId", "s1"},
                          {"toGo", false},
                          {"orderItems", lines},
                          {"createdAt", "2026-12-14T11:00:00.000Z"},
                          {"updatedAt", "2026-12-14T11:05:00.000Z"},
                          {"incrementId", 1000 + o},
                          {"tableName", "T7"},
                          {"orderTransactions", Json::array({{{"id", "tx"},
                                                              {"status", "succeeded"},
                                                              {"amount", 500000.0},
                                                              {"paymentMethod", "cash"},
                                                              {"tip", 0.0}}})},
                          {"extraFeeIds", Json::array({"ef1"})},
                          {"pax", 2},
                          {"discountIds", Json::array()},
                          {"numberOfPrinted", 1},
                          {"createdBy", "emp-1"}};
      if (o > 0) out += ',';
      out += zelmora::dumpJson(order);
    }
    out += ']';
    return out;
  }());
  return text;
}

std::string_view ordersText() {
  return orders().text();
}

// What each run made is freed outside the timing. The fast runs start with the thread's parser
// already sized by one parse of the text, as after a first large answer; the "NewThread" run is
// that first answer.
using zelmora::bench::timeEachMake;

void checkOrders(benchmark::State& state, const std::vector<zelmora::Order>& orders) {
  if (orders.size() != kOrders) state.SkipWithError("wrong order count");
}

void BM_ParseOnly(benchmark::State& state) {
  const std::string_view text = ordersText();
  timeEachMake(
      state, [&] { return Json::parse(text); }, [](const Json&) {});
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// The floor: the fast parser alone over the same text.
void BM_FastParseOnly(benchmark::State& state) {
  const std::string_view text = ordersText();
  zelmora::bench::warmFastParser(orders());
  timeEachMake(
      state, [&] { return zelmora::bench::fastParse(orders()); },
      [&](const auto& document) {
        if (!document) state.SkipWithError("the fast parser refused the orders");
      });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FastParseOnly)->Unit(benchmark::kMillisecond)->Iterations(4);

// Today's path: the tree parse, then the record decode over the tree.
void BM_TreeDecodeOrders(benchmark::State& state) {
  const std::string_view text = ordersText();
  timeEachMake(
      state,
      [&] { return zelmora::decodeJson<std::vector<zelmora::Order>>(zelmora::parseJson(text)); },
      [&](const auto& orders) { checkOrders(state, orders); });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TreeDecodeOrders)->Unit(benchmark::kMillisecond);

void BM_DecodeOrders(benchmark::State& state) {
  zelmora::bench::timeListDecode<zelmora::Order>(state, orders(), kOrders,
                                                 zelmora::bench::FirstAnswer::no);
}
BENCHMARK(BM_DecodeOrders)->Unit(benchmark::kMillisecond)->Iterations(4);

// The same with the text copied into the parser's own padded buffer, as before answers kept
// room for it: the peer for the memory of reading in place.
void BM_DecodeOrdersCopiedText(benchmark::State& state) {
  zelmora::bench::timeListDecode<zelmora::Order>(
      state, orders(), kOrders, zelmora::bench::FirstAnswer::no, zelmora::bench::Room::unused);
}
BENCHMARK(BM_DecodeOrdersCopiedText)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_DecodeOrdersNewThread(benchmark::State& state) {
  zelmora::bench::timeListDecode<zelmora::Order>(state, orders(), kOrders,
                                                 zelmora::bench::FirstAnswer::yes);
}
BENCHMARK(BM_DecodeOrdersNewThread)->Unit(benchmark::kMillisecond)->Iterations(2);

class RatioReporter : public zelmora::bench::TimesReporter {
 public:
  void printRatio() const {
    const double parse = find("BM_ParseOnly");
    const double floor = find("BM_FastParseOnly");
    const double decode = find("BM_DecodeOrders");
    const double tree = find("BM_TreeDecodeOrders");
    const double first = find("BM_DecodeOrdersNewThread");
    const double copied = find("BM_DecodeOrdersCopiedText");
    if (decode > 0 && floor > 0)
      std::printf(
          "%d orders x %d lines, %.1f MB: decode %.1f ms = %.2f x the fast bare parse "
          "(%.1f ms), %.2f x the tree's bare parse\n",
          kOrders, kLines, ordersText().size() / 1e6, decode, decode / floor, floor,
          parse > 0 ? decode / parse : 0.0);
    if (decode > 0 && tree > 0)
      std::printf("today's path (tree parse + decode) %.1f ms = %.1f x the decode\n", tree,
                  tree / decode);
    if (copied > 0) std::printf("decode with the text copied by the parser %.1f ms\n", copied);
    if (first > 0) std::printf("decode on a thread's first large text %.1f ms\n", first);
    std::printf("peak RSS %.0f MiB\n", zelmora::bench::peakRssMiB());
  }
};

}  // namespace

int main(int argc, char** argv) {
  return zelmora::bench::runWithSummary<RatioReporter>(argc, argv);
}
