// The cart panel's lines are widgets (they carry inline controls and the billable-time editor),
// not a model and a delegate. This checks that choice on a cart of 200 configured lines in a
// scroll area, offscreen: one quantity change handed to its row by line id (setLine), the
// layout pass it causes and the frame of the visible rows. Beside it, in the same run, the same
// 200 lines in a QListView with the kit's model and ListRowDelegate take the same change
// (setRows, dataChanged, frame). Targets: under 16 ms, within 4 x the delegate list.
#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/cart/widgets/cart_item_widget.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/theme/theme.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using namespace zelmora;

constexpr int kLines = 200;
constexpr int kWidth = 440;
constexpr int kHeight = 900;

std::vector<Product> cartLines() {
  std::vector<Product> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    Product p;
    p.id = QStringLiteral("p%1").arg(i % 40);
    p.uuid = QStringLiteral("line-%1").arg(i);
    p.name = QStringLiteral("Trà sữa trân châu %1").arg(i);
    p.price = 45000;
    p.totalPrice = 40000 + i;
    p.priceWithoutDiscount = i % 3 == 0 ? 50000 : p.totalPrice;
    p.quantity = 1 + i % 4;
    ProductSize size;
    size.size = QStringLiteral("L");
    size.isSelected = true;
    p.productSizes = {size};
    ProductOption sugar;
    sugar.name = QStringLiteral("50% sugar");
    sugar.isSelected = true;
    ProductOptionType type;
    type.name = QStringLiteral("Sugar");
    type.productOptions = std::vector<ProductOption>{sugar};
    p.productOptionTypes = {type};
    if (i % 5 == 0) p.note = QStringLiteral("Less ice");
    lines.push_back(std::move(p));
  }
  return lines;
}

// The row the change goes to, in the visible part of the list.
constexpr int kChanged = 2;

void BM_QuantityChange_WidgetRows(benchmark::State& state) {
  std::vector<Product> lines = cartLines();
  QScrollArea area;
  area.setWidgetResizable(true);
  area.resize(kWidth, kHeight);
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(8);
  QHash<QString, CartItemWidget*> rows;  // by line id, as the panel keeps them
  for (const Product& p : lines) {
    auto* row = new CartItemWidget(CartViewDeps{}, p);
    layout->addWidget(row);
    rows.insert(*p.uuid, row);
  }
  area.setWidget(column);
  area.show();
  QCoreApplication::sendPostedEvents();
  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  area.viewport()->render(&frame);
  std::int64_t step = 0;
  for (auto _ : state) {
    Product& changed = lines[kChanged];
    changed.quantity = 1 + (++step % 9);
    rows.value(*changed.uuid)->setLine(changed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    area.viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_QuantityChange_WidgetRows)->Unit(benchmark::kMillisecond);

void BM_QuantityChange_DelegateList(benchmark::State& state) {
  using Rows = std::shared_ptr<const std::vector<Product>>;
  RecordListModel<Product> model(
      [](const Product& p, int role) -> QVariant {
        switch (role) {
          case TitleRole:
            return p.name.value_or(QString());
          case SubtitleRole:
            return QStringLiteral("x%1").arg(p.quantity);
          case TrailingRole:
            return formatCurrency(p.totalPrice * static_cast<double>(p.quantity));
          default:
            return {};
        }
      },
      [](const Product& p) { return p.uuid.value_or(QString()); });
  std::vector<Product> lines = cartLines();
  model.setRows(std::make_shared<const std::vector<Product>>(lines));
  QListView view;
  view.setUniformItemSizes(true);
  view.resize(kWidth, kHeight);
  view.setItemDelegate(new ListRowDelegate(&view));
  view.setModel(&model);
  view.show();
  QCoreApplication::sendPostedEvents();
  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  view.viewport()->render(&frame);
  std::int64_t step = 0;
  for (auto _ : state) {
    lines[kChanged].quantity = 1 + (++step % 9);
    Rows next = std::make_shared<const std::vector<Product>>(lines);
    model.setRows(std::move(next));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view.viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_QuantityChange_DelegateList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double rows = reporter.ms("BM_QuantityChange_WidgetRows");
  const double list = reporter.ms("BM_QuantityChange_DelegateList");
  if (rows > 0 && list > 0) {
    std::printf(
        "%d lines, one quantity change through setLine: %.2f ms (target < 16 ms), %.2f x the "
        "delegate list's %.2f ms (target within 4 x)\n",
        kLines, rows, rows / list, list);
  }
  return 0;
}
