// The request editor's material search over 2,000 candidates with Vietnamese names: one
// keystroke through the picker's index (keys without diacritics made once per candidate list),
// beside a plain `QString::contains` over names lower-cased in advance (no diacritics removal,
// so "ca phe" would not find "Cà phê"). Target: a keystroke under 2 ms.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <vector>

#include "app/presentation/features/inventory/inbound/bloc/request_material_picker_rules.h"
#include "bench/support/ratio_reporter.h"

namespace {

using namespace zelmora;
using namespace Qt::Literals::StringLiterals;

// Times three things over one shared candidate list: a search through a ready index, a substring
// scan over names lower-cased beforehand, and the making of the index itself. The two search
// benchmarks step through the same list of growing queries, so their times per iteration can be
// compared, and each reports its average row count per key. Once all runs are over, main reads the
// two search times back from the reporter by benchmark name and prints their ratio.
constexpr int kCandidates = 2000;

const SharedList<IngredientModel>& candidates() {
  static const SharedList<IngredientModel> list = [] {
    const QStringList words = {u"Cà phê"_s,    u"Sữa tươi"_s, u"Trà xanh"_s, u"Đường nâu"_s,
                               u"Bột mì"_s,    u"Bơ lạt"_s,   u"Kem béo"_s,  u"Hạt điều"_s,
                               u"Trân châu"_s, u"Mứt dâu"_s};
    std::vector<IngredientModel> out;
    out.reserve(kCandidates);
    // The ten words repeat and the number keeps names apart: i = 12 gives "Trà xanh loại 12" with
    // sku "NL-0012".
    for (int i = 0; i < kCandidates; ++i)
      out.push_back({.id = QStringLiteral("m%1").arg(i),
                     .name = words[i % words.size()] + QStringLiteral(" loại %1").arg(i),
                     .sku = QStringLiteral("NL-%1").arg(i, 4, 10, QLatin1Char('0')),
                     .active = true});
    return makeSharedList(std::move(out));
  }();
  return list;
}

// What staff type, one keystroke at a time.
const std::vector<QString>& keystrokes() {
  static const std::vector<QString> typed = [] {
    std::vector<QString> out;
    const QString words = QStringLiteral("ca phe loai 12");
    // Starting at 1 leaves out the empty query; the 14 entries run from "c" to "ca phe loai 12".
    for (qsizetype n = 1; n <= words.size(); ++n) out.push_back(words.left(n));
    return out;
  }();
  return typed;
}

void BM_PickerKeystroke(benchmark::State& state) {
  const request_form::MaterialPickerIndex index(candidates());
  std::size_t at = 0;
  long shown = 0;
  for (auto _ : state) {
    // The counter wraps after the last prefix, so short queries with many hits and long ones with
    // few are averaged together.
    const auto rows = index.search(keystrokes()[at++ % keystrokes().size()]);
    shown += static_cast<long>(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows_per_key"] = static_cast<double>(shown) / state.iterations();
}
BENCHMARK(BM_PickerKeystroke)->Unit(benchmark::kMillisecond);

void BM_PlainContainsKeystroke(benchmark::State& state) {
  std::vector<QString> lowered;
  lowered.reserve(kCandidates);
  // Lower-casing happens before the loop, so only the query's own preparation and the scan are
  // timed.
  for (const IngredientModel& m : *candidates()) lowered.push_back(m.name->toLower());
  std::size_t at = 0;
  long shown = 0;
  for (auto _ : state) {
    // Trimming turns the prefix "ca " into "ca". Accents still count here: "c" finds the 400 Cà
    // phê and Trân châu names, while "ca" finds none, so rows_per_key need not match the picker's.
    const QString query = keystrokes()[at++ % keystrokes().size()].trimmed().toLower();
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(lowered.size()); ++i)
      if (lowered[static_cast<std::size_t>(i)].contains(query)) rows.push_back(i);
    shown += static_cast<long>(rows.size());
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows_per_key"] = static_cast<double>(shown) / state.iterations();
}
BENCHMARK(BM_PlainContainsKeystroke)->Unit(benchmark::kMillisecond);

void BM_IndexBuilt(benchmark::State& state) {
  for (auto _ : state) {
    // The index is also destroyed inside the loop, so its release is part of the measured time.
    const request_form::MaterialPickerIndex index(candidates());
    benchmark::DoNotOptimize(&index);
  }
}
BENCHMARK(BM_IndexBuilt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  zelmora_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double picker = reporter.ms("BM_PickerKeystroke");
  const double plain = reporter.ms("BM_PlainContainsKeystroke");
  // Requiring both times to be positive keeps the division valid and prints no ratio when either
  // is lacking.
  if (picker > 0 && plain > 0)
    std::printf("a picker keystroke takes %.2fx a plain contains over lower-cased names\n",
                picker / plain);
  return 0;
}
