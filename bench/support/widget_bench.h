#pragma once

// The start of a widget benchmark: the offscreen platform unless the caller set another, one
// application with the program's theme, then the benchmarks asked for through `reporter`.
//
//   int main(int argc, char** argv) {
//     zelmora_bench::WidgetBench bench(argc, argv);
//     zelmora_bench::RatioReporter reporter;
//     if (!bench.run(reporter)) return 1;
//     ... print ratios from reporter.ms(...)
//   }

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

#include <cstdlib>

#include "app/presentation/theme/theme.h"

namespace zelmora_bench {

class WidgetBench {
 public:
  WidgetBench(int& argc, char** argv)
      : argc_(argc), argv_(argv), platform_(offscreenUnlessSet()), app_(argc, argv) {
    zelmora::Theme::apply(app_);
    benchmark::Initialize(&argc_, argv_);
  }

  // False when the command line holds arguments no benchmark option takes.
  bool run(benchmark::BenchmarkReporter& reporter) {
    if (benchmark::ReportUnrecognizedArguments(argc_, argv_)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
  }

 private:
  static bool offscreenUnlessSet() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
  }

  int& argc_;
  char** argv_;
  bool platform_;  // set before the application reads it
  QApplication app_;
};

}  // namespace zelmora_bench
