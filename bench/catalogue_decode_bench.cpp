// Decoding a shop's catalogue of 50,000 products (3 sizes, 2 option types each) against bare
// parses of the same text and today's tree path in the same run; prints the ratios and the peak
// resident memory (run one benchmark alone with --benchmark_filter to see its own peak).
#include <benchmark/benchmark.h>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/product.h"
#include "bench/support/times_reporter.h"
#include "bench/support/untimed_release.h"

using zelmora::Json;

static const zelmora::bench::PaddedText& catalogue() {
  // Written one product at a time: the text arrives from the network, and a 50,000-product
  // document built here first would leave the heap fragmented for every measurement.
  static const zelmora::bench::PaddedText text([] {
    std::string out = "[";
    for (int i = 0; i < 50'000; ++i) {
      const std::string id = "p" + std::to_string(i);
      Json p = Json::object();
      p["id"] = id;
      p["name"] = "Product " + std::to_string(i);
      p["price"] = 25000.0 + i;
      p["photo"] = "https://img.test/" + id + ".png";
      p["visibility"] = "visible";
      p["tax"] = 8.0;
      p["type"] = "configurable";
      p["isInventoryTracking"] = true;
      p["skuCode"] = "SKU-" + std::to_string(i);
      Json sizes = Json::array();
      for (const char* size : {"S", "M", "L"}) {
        sizes.push_back({{"id", id + "-" + size},
                         {"productId", id},
                         {"size", size},
                         {"price", 25000.0},
                         {"sizeDescription", "o1_o4"},
                         {"visibility", "visible"},
                         {"discounts", Json::array()}});
      }
      p["productSizes"] = sizes;
      Json types = Json::array();
      for (int t = 0; t < 2; ++t) {
        const std::string typeId = id + "-t" + std::to_string(t);
        Json options = Json::array();
        for (int o = 3; o >= 1; --o)
          options.push_back({{"id", typeId + "-o" + std::to_string(o)},
                             {"productOptionTypeId", typeId},
                             {"optionId", "o" + std::to_string(o)},
                             {"name", std::to_string(o * 25) + "%"}});
        types.push_back({{"id", typeId},
                         {"productId", id},
                         {"optionTypeId", "t" + std::to_string(t)},
                         {"name", t == 0 ? "Sugar" : "Ice"},
                         {"isMultiChoice", t == 1},
                         {"productOptions", options},
                         {"maximum", 2}});
      }
      p["productOptionTypes"] = types;
      p["priority"] = Json::array({{{"shopId", "s1"}, {"channel", "pos"}, {"priority", i}}});
      if (i > 0) out += ',';
      out += zelmora::dumpJson(p);
    }
    out += ']';
    return out;
  }());
  return text;
}

static std::string_view catalogueText() {
  return catalogue().text();
}

// The peers, measured in the same run: the tree parser alone (today's first step), the fast
// parser alone (the floor: no decode can be faster), and today's whole path (tree parse, then
// the record decode over the tree). The fast runs start with the thread's parser already sized
// by one parse of the text, as after a first large answer; the "NewThread" runs are that first
// answer (each on a thread that has not parsed before). What each run made is freed outside the
// timing.
using zelmora::bench::timeEachMake;

static void checkDocument(benchmark::State& state,
                          const std::unique_ptr<zelmora::FastJsonDocument>& document) {
  if (!document) state.SkipWithError("the fast parser refused the catalogue");
}
static void checkProducts(benchmark::State& state, const std::vector<zelmora::Product>& products) {
  if (products.size() != 50'000) state.SkipWithError("wrong product count");
}

static void BM_TreeBareParse(benchmark::State& state) {
  const std::string_view text = catalogueText();
  timeEachMake(
      state, [&] { return Json::parse(text); }, [](const Json&) {});
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TreeBareParse)->Unit(benchmark::kMillisecond)->Iterations(4);

static void BM_FastBareParse(benchmark::State& state) {
  const std::string_view text = catalogueText();
  zelmora::bench::warmFastParser(catalogue());
  timeEachMake(
      state, [&] { return zelmora::bench::fastParse(catalogue()); },
      [&](const auto& document) { checkDocument(state, document); });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FastBareParse)->Unit(benchmark::kMillisecond)->Iterations(8);

static void BM_FastBareParseNewThread(benchmark::State& state) {
  const std::string_view text = catalogueText();
  zelmora::bench::timeEachMakeOnNewThread(
      state, [&] { return zelmora::bench::fastParse(catalogue()); },
      [&](const auto& document) { checkDocument(state, document); });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FastBareParseNewThread)->Unit(benchmark::kMillisecond)->Iterations(4);

static void BM_TreeDecodeProducts(benchmark::State& state) {
  const std::string_view text = catalogueText();
  timeEachMake(
      state,
      [&] { return zelmora::decodeJson<std::vector<zelmora::Product>>(zelmora::parseJson(text)); },
      [&](const auto& products) { checkProducts(state, products); });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TreeDecodeProducts)->Unit(benchmark::kMillisecond)->Iterations(4);

// The path answers take: the text through the parser rule (the fast one at this size).
static void BM_DecodeProducts(benchmark::State& state) {
  zelmora::bench::timeListDecode<zelmora::Product>(state, catalogue(), 50'000,
                                                   zelmora::bench::FirstAnswer::no);
}
BENCHMARK(BM_DecodeProducts)->Unit(benchmark::kMillisecond)->Iterations(8);

static void BM_DecodeProductsNewThread(benchmark::State& state) {
  zelmora::bench::timeListDecode<zelmora::Product>(state, catalogue(), 50'000,
                                                   zelmora::bench::FirstAnswer::yes);
}
BENCHMARK(BM_DecodeProductsNewThread)->Unit(benchmark::kMillisecond)->Iterations(2);

// The record decode alone, from an already parsed tree.
static void BM_DecodeParsedProducts(benchmark::State& state) {
  const Json document = Json::parse(catalogueText());
  timeEachMake(
      state, [&] { return zelmora::decodeJson<std::vector<zelmora::Product>>(document); },
      [&](const auto& products) { checkProducts(state, products); });
}
BENCHMARK(BM_DecodeParsedProducts)->Unit(benchmark::kMillisecond)->Iterations(4);

namespace {

class RatioReporter : public zelmora::bench::TimesReporter {
 public:
  void printRatio() const {
    const double decode = find("BM_DecodeProducts");
    const double floor = find("BM_FastBareParse");
    const double tree = find("BM_TreeDecodeProducts");
    const double treeParse = find("BM_TreeBareParse");
    const double firstParse = find("BM_FastBareParseNewThread");
    const double firstDecode = find("BM_DecodeProductsNewThread");
    if (decode > 0 && floor > 0)
      std::printf(
          "50,000 products, %.1f MB: decode %.1f ms = %.2f x the fast bare parse (%.1f ms)\n",
          catalogueText().size() / 1e6, decode, decode / floor, floor);
    if (firstParse > 0 && firstDecode > 0)
      std::printf("on a thread's first large text: parse %.1f ms, decode %.1f ms\n", firstParse,
                  firstDecode);
    if (decode > 0 && tree > 0)
      std::printf("today's path (tree parse %.1f ms + decode) %.1f ms = %.1f x the decode\n",
                  treeParse, tree, tree / decode);
    std::printf("peak RSS %.0f MiB\n", zelmora::bench::peakRssMiB());
  }
};

}  // namespace

int main(int argc, char** argv) {
  return zelmora::bench::runWithSummary<RatioReporter>(argc, argv);
}
