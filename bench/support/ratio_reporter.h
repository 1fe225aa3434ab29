#pragma once

// The console reporter of the benchmarks that print ratios: it keeps each benchmark's time per
// iteration (in the benchmark's unit) so that main can compare runs of the same process.

#include <benchmark/benchmark.h>

#include <cstdio>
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
  // Prints "what: <ours> ms (target < <target> ms)" and, when `plain` ran, how many times the
  // plain one's time that is; nothing when `ours` did not run.
  void printLine(const char* what, const char* ours, const char* plain, double target) const {
    const double a = ms(ours);
    const double b = plain ? ms(plain) : -1;
    if (a <= 0) return;
    if (b > 0)
      std::printf("%s: %.3f ms (target < %.0f ms), %.2f x the plain one\n", what, a, target, a / b);
    else
      std::printf("%s: %.3f ms (target < %.0f ms)\n", what, a, target);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace zelmora_bench
