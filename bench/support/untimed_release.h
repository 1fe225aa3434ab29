#pragma once

// Runs `make` once per iteration and frees what it returns with the timing paused: the decode
// benchmarks measure text to records, and releasing 50,000 records (or a parsed tree) is not
// part of that.

#include <benchmark/benchmark.h>

#include <thread>
#include <utility>

namespace zelmora::bench {

template <class Make, class Check>
void timeEachMake(benchmark::State& state, Make&& make, Check&& check) {
  for (auto _ : state) {
    auto made = make();
    benchmark::DoNotOptimize(made);
    state.PauseTiming();
    check(made);
    { auto released = std::move(made); }
    state.ResumeTiming();
  }
}

// The same, each make on a new thread: its first fast parse there allocates the parser's
// buffers afresh, as the first large answer of a process does.
template <class Make, class Check>
void timeEachMakeOnNewThread(benchmark::State& state, Make&& make, Check&& check) {
  timeEachMake(
      state,
      [&] {
        decltype(make()) made{};
        std::thread([&] { made = make(); }).join();
        return made;
      },
      check);
}

}  // namespace zelmora::bench
