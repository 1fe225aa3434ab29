// Encoding and decoding a printBytes call with 64 KiB of data.
#include <benchmark/benchmark.h>

#include "platform/standard_codec.h"

using namespace platform;

// Each byte is i * 31 cut to eight bits, so index 9 gives 279 - 256 = 23, and every run gets the
// same 65,536 bytes.
static MethodCall printCall() {
  std::vector<uint8_t> data(64 * 1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31);
  return {"printBytes",
          EncodableValue(EncodableMap{{EncodableValue("name"), EncodableValue("POS-80")},
                                      {EncodableValue("bytes"), EncodableValue(data)}})};
}

static void BM_EncodePrintBytes(benchmark::State& state) {
  const MethodCall call = printCall();
  for (auto _ : state) benchmark::DoNotOptimize(StandardMethodCodec::encodeMethodCall(call));
  // Only the 64 KiB of data counts towards throughput; the method name and the map's other entries
  // are left out.
  state.SetBytesProcessed(state.iterations() * 64 * 1024);
}
BENCHMARK(BM_EncodePrintBytes);

static void BM_DecodePrintBytes(benchmark::State& state) {
  // Encoded once ahead of the loop, so the time covers decoding alone.
  const Bytes bytes = StandardMethodCodec::encodeMethodCall(printCall());
  for (auto _ : state) benchmark::DoNotOptimize(StandardMethodCodec::decodeMethodCall(bytes));
  state.SetBytesProcessed(state.iterations() * 64 * 1024);
}
BENCHMARK(BM_DecodePrintBytes);

BENCHMARK_MAIN();
