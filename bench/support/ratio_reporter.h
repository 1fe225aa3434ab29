#pragma once

// The console reporter of the benchmarks that print ratios: it keeps each benchmark's time per
// iteration (in the benchmark's unit) so that main can compare runs of the same process.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace zelmora_bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // -1 when the benchmark did not run (filtered out).
  double ms(const std::string& name) const {
    auto found = times_.find(name);
    return found == times_.end() ? -1 : found->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace zelmora_bench
