// Turning a 576 x 2000-dot receipt image into ESC/POS column bit-image bytes, against a plain
// memcpy of the image's own size in the same run. Prints the ratio at the end.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "printer_bridge/src/esc_pos/generator.h"

namespace {

constexpr int kWidth = 576;
constexpr int kHeight = 2000;

// Receipt-like content: text-sized dark strokes on white with a grey logo band.
QImage receiptImage() {
  QImage img(kWidth, kHeight, QImage::Format_RGB32);
  img.fill(Qt::white);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      if (y < 120) {
        row[x] = qRgb((x * 3 + y) & 0xFF, (x + y * 2) & 0xFF, (x ^ y) & 0xFF);
      } else if ((y / 4) % 8 < 5 && ((x * 7 + y * 13) % 11) < 5) {
        row[x] = qRgb(20, 20, 20);
      }
    }
  }
  return img;
}

const QImage& sharedImage() {
  static const QImage img = receiptImage();
  return img;
}

void escPosOf(benchmark::State& state, const QImage& img) {
  printer_bridge::Generator generator(printer_bridge::PaperSize::mm80);
  for (auto _ : state) {
    generator.reset();
    QByteArray bytes = generator.image(img);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * img.sizeInBytes());
}

void memcpyOf(benchmark::State& state, const QImage& img) {
  const size_t size = static_cast<size_t>(img.sizeInBytes());
  std::vector<char> target(size);
  for (auto _ : state) {
    std::memcpy(target.data(), img.constBits(), size);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void BM_ReceiptImageToEscPos(benchmark::State& state) {
  escPosOf(state, sharedImage());
}
BENCHMARK(BM_ReceiptImageToEscPos)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfTheImage(benchmark::State& state) {
  memcpyOf(state, sharedImage());
}
BENCHMARK(BM_MemcpyOfTheImage)->Unit(benchmark::kMicrosecond);

// The café receipt as the HTML renderer drew it (576 x its height), saved by the renderer's
// tests; skipped when they have not run.
const QImage& renderedImage() {
  static const QImage img = QImage(QString::fromUtf8(ZELMORA_RENDERED_RECEIPT));
  return img;
}

void BM_RenderedReceiptToEscPos(benchmark::State& state) {
  if (renderedImage().isNull()) {
    state.SkipWithError("no rendered receipt: run app_web_view_tests first");
    return;
  }
  escPosOf(state, renderedImage());
}
BENCHMARK(BM_RenderedReceiptToEscPos)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfTheRenderedReceipt(benchmark::State& state) {
  memcpyOf(state, renderedImage());
}
BENCHMARK(BM_MemcpyOfTheRenderedReceipt)->Unit(benchmark::kMicrosecond);

// Keeps the console output and remembers each benchmark's time per iteration.
using zelmora_bench::RatioReporter;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double image = reporter.ms("BM_ReceiptImageToEscPos");
  const double copy = reporter.ms("BM_MemcpyOfTheImage");
  if (image > 0 && copy > 0) {
    std::printf("ESC/POS image conversion of %dx%d dots: %.1f x the memcpy of its %lld bytes\n",
                kWidth, kHeight, image / copy, static_cast<long long>(sharedImage().sizeInBytes()));
  }
  const double rendered = reporter.ms("BM_RenderedReceiptToEscPos");
  const double renderedCopy = reporter.ms("BM_MemcpyOfTheRenderedReceipt");
  if (rendered > 0 && renderedCopy > 0) {
    std::printf(
        "ESC/POS conversion of the rendered receipt (%dx%d): %.1f x its memcpy "
        "(target < 10)\n",
        renderedImage().width(), renderedImage().height(), rendered / renderedCopy);
  }
  benchmark::Shutdown();
  return 0;
}
