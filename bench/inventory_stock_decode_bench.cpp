// A stock report answer of 10,000 materials (six quantity maps of three units each) through the
// client's whole path: the fast parse of the body, the strict check of the operation's
// selection, and the rows to records read from the checked answer in place. Measured beside the
// bare fast parse of the same bytes (the floor) and a plain tree parse; 20,000 rows check that the
// path stays linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "bench/support/times_reporter.h"
#include "bench/support/untimed_release.h"

namespace {

using zelmora::Json;
namespace gql = zelmora::inventory_gql;

Json unitMap(double kg) {
  return Json{{"kg", kg}, {"g", kg * 1000}, {"bao", kg / 25}};
}

std::string stockAnswer(int rows) {
  std::string out = R"({"data":{"getIngredientStock":{"data":[)";
  for (int i = 0; i < rows; ++i) {
    const double end = 10 + i % 50;
    const Json row = {{"ingredientId", "m-" + std::to_string(i)},
                      {"ingredientName", "Nguyên liệu số " + std::to_string(i)},
                      {"inStock", unitMap(end)},
                      {"inStockBegin", unitMap(end - 2)},
                      {"inStockImport", unitMap(4)},
                      {"inStockLost", unitMap(0.5)},
                      {"inStockExport", unitMap(1.5)},
                      {"inStockEnd", unitMap(end)},
                      {"amountBegin", (end - 2) * 2'500'000},
                      {"amountImport", 10'000'000},
                      {"amountLost", 1'250'000},
                      {"amountExport", 3'750'000},
                      {"amountEnd", end * 2'500'000},
                      {"measureUnits", {{"kg", "Kilogram"}, {"g", "Gram"}, {"bao", "Bao 25 kg"}}},
                      {"__typename", "IngredientStock"}};
    if (i > 0) out += ',';
    out += zelmora::dumpJson(row);
  }
  out += R"(],"total":)" + std::to_string(rows) +
         R"(,"__typename":"IngredientStockPage"},"__typename":"Query"}})";
  return out;
}

// Each case runs five times and is summed up by its median and its fastest run: on a shared
// machine a neighbour's burst lands on one case and not the other, and a ratio of two single
// runs moved by half either way.
void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("min",
                          [](const std::vector<double>& runs) {
                            return *std::min_element(runs.begin(), runs.end());
                          })
      ->Unit(benchmark::kMillisecond);
}

const QByteArray& answer(int rows) {
  static const QByteArray small = QByteArray::fromStdString(stockAnswer(10'000));
  static const QByteArray large = QByteArray::fromStdString(stockAnswer(20'000));
  return rows == 10'000 ? small : large;
}

std::string_view textOf(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void BM_TreeParse(benchmark::State& state) {
  const std::string_view text = textOf(answer(static_cast<int>(state.range(0))));
  zelmora::bench::timeEachMake(
      state, [&] { return Json::parse(text); }, [](const Json&) {});
}
BENCHMARK(BM_TreeParse)->Arg(10'000)->Apply(repeated);

// The floor: the fast parse as the client makes it (its own padded copy of the body).
void BM_FastParse(benchmark::State& state) {
  const std::string_view text = textOf(answer(static_cast<int>(state.range(0))));
  (void)zelmora::FastJsonDocument::parse(text);
  zelmora::bench::timeEachMake(
      state, [&] { return zelmora::FastJsonDocument::parse(text); },
      [&](const auto& document) {
        if (!document) state.SkipWithError("the fast parser refused the answer");
      });
}
BENCHMARK(BM_FastParse)->Arg(10'000)->Arg(20'000)->Apply(repeated);

// The whole client path: the body read as the client reads an answer, checked and decoded.
zelmora::IngredientStockListModel clientPath(const QByteArray& body) {
  const gql::GqlOperationResult result(gql::GetIngredientStock::operation(),
                                       zelmora::GqlClient::readAnswer(body));
  return zelmora::inv_report::ingredientStockAnswer(result);
}

void BM_StockPage(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const QByteArray& body = answer(rows);
  (void)zelmora::FastJsonDocument::parse(textOf(body));
  zelmora::bench::timeEachMake(
      state, [&] { return clientPath(body); },
      [&](const zelmora::IngredientStockListModel& page) {
        if (static_cast<int>(page.data.size()) != rows) state.SkipWithError("wrong row count");
      });
}
BENCHMARK(BM_StockPage)->Arg(10'000)->Arg(20'000)->Apply(repeated);

// The bound measured in pairs: each iteration times the bare parse and then the client path of
// the same bytes, back to back, and keeps their ratio; the median of those ratios. A burst of
// a neighbour on the shared machine then falls on both sides of a pair, or on one pair of many.
void BM_PairedRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const QByteArray& body = answer(10'000);
  const std::string_view text = textOf(body);
  (void)zelmora::FastJsonDocument::parse(text);
  std::vector<double> ratios;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto document = zelmora::FastJsonDocument::parse(text);
    benchmark::DoNotOptimize(document);
    const auto parsed = Clock::now();
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
    const auto again = Clock::now();
    auto page = clientPath(body);
    benchmark::DoNotOptimize(page);
    const auto done = Clock::now();
    state.PauseTiming();
    if (page.data.size() != 10'000) state.SkipWithError("wrong row count");
    { auto released = std::move(page); }
    ratios.push_back(std::chrono::duration<double>(done - again).count() /
                     std::chrono::duration<double>(parsed - start).count());
    state.ResumeTiming();
  }
  std::sort(ratios.begin(), ratios.end());
  if (!ratios.empty()) state.counters["ratio"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_PairedRatio)->MinTime(3)->Unit(benchmark::kMillisecond);

// The split of the client path: the parse and the strict check alone, and the records from
// the checked answer.
void BM_CheckOnly(benchmark::State& state) {
  const QByteArray& body = answer(10'000);
  (void)zelmora::FastJsonDocument::parse(textOf(body));
  zelmora::bench::timeEachMake(
      state,
      [&] {
        auto result = std::make_unique<gql::GqlOperationResult>(
            gql::GetIngredientStock::operation(), zelmora::GqlClient::readAnswer(body));
        (void)result->checkedData();
        return result;
      },
      [](const auto&) {});
}
BENCHMARK(BM_CheckOnly)->Apply(repeated);

void BM_RecordsOnly(benchmark::State& state) {
  const gql::GqlOperationResult result(gql::GetIngredientStock::operation(),
                                       zelmora::GqlClient::readAnswer(answer(10'000)));
  const zelmora::JsonView root = *result.checkedData()->member("getIngredientStock");
  zelmora::bench::timeEachMake(
      state, [&] { return zelmora::inv_report::ingredientStockPage(root); },
      [](const zelmora::IngredientStockListModel&) {});
}
BENCHMARK(BM_RecordsOnly)->Apply(repeated);

class StockRatioReporter : public zelmora::bench::TimesReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.benchmark_name().rfind("BM_PairedRatio", 0) == 0 && r.counters.count("ratio"))
        paired_ = r.counters.at("ratio").value;
    TimesReporter::ReportRuns(runs);
  }

  void printRatio() const {
    if (paired_ > 0)
      std::printf(
          "paired, back to back: the client path is %.2f x the fast bare parse (median "
          "of the pairs; at most 3)\n",
          paired_);
    for (const char* statistic : {"median", "min"}) {
      const auto time = [&](const std::string& name) {
        return find(name + "/repeats:5_" + statistic);
      };
      std::printf("by the %s of five runs:\n", statistic);
      const double floor = time("BM_FastParse/10000");
      const double tree = time("BM_TreeParse/10000");
      const double page = time("BM_StockPage/10000");
      const double page2 = time("BM_StockPage/20000");
      if (floor > 0 && page > 0)
        std::printf(
            "  10,000 rows, %.1f MB: client path %.1f ms = %.2f x the fast bare parse "
            "(%.1f ms, at most 3), %.2f x a tree parse (%.1f ms)\n",
            answer(10'000).size() / 1e6, page, page / floor, floor, tree > 0 ? page / tree : 0.0,
            tree);
      const double check = time("BM_CheckOnly");
      const double records = time("BM_RecordsOnly");
      if (check > 0 && records > 0)
        std::printf("  of it: parse and check %.1f ms, records %.1f ms\n", check, records);
      if (page > 0 && page2 > 0)
        std::printf("  20,000 rows: %.1f ms = %.2f x 10,000 (at most 2.2)\n", page2, page2 / page);
    }
  }

 private:
  double paired_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  return zelmora::bench::runWithSummary<StockRatioReporter>(argc, argv);
}
