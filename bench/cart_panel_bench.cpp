// The whole cart panel over a real cart holder with 200 configured lines, offscreen: a line
// added that merges into an existing one, and a switch between two carts of 200 lines, each
// timed with the panel's update, layout pass and frame. Beside it, in the same run, a QListView
// over 200 strings repaints once per iteration as the yardstick. Target: under 16 ms per update.
#include <gtest/gtest.h>  // the cart fakes' header also declares a test fixture

#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/theme/theme.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"

namespace {

using namespace zelmora;

// Lines per cart, and also the number of strings in the list used as yardstick.
constexpr int kLines = 200;
// The panel and the list get the same height, so that both paint a similar extent.
constexpr int kHeight = 900;

// Gives the same line for the same i, which is what lets BM_Panel_MergingLine hit an existing one.
// The id is set per line because all of them start from the same "tea" line.
Product configuredLine(int i) {
  Product p = cart_test::line("tea", 40000 + i);
  p.id = QStringLiteral("p%1").arg(i);
  p.name = QStringLiteral("Trà sữa trân châu %1").arg(i);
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
  // Every fifth line has a note, 40 of the 200, so the panel has lines of differing content to lay
  // out.
  if (i % 5 == 0) p.note = QStringLiteral("Less ice");
  return p;
}

struct Rig {
  std::shared_ptr<cart_test::FakeCartInteractor> interactor =
      std::make_shared<cart_test::FakeCartInteractor>();
  std::shared_ptr<cart_test::FakeDiscountInteractor> discounts =
      std::make_shared<cart_test::FakeDiscountInteractor>();
  // Its initializer uses discounts, so it must stay declared after it.
  std::shared_ptr<DiscountBloc> discountBloc = std::make_shared<DiscountBloc>(discounts);
  std::shared_ptr<CartBloc> cart;
  std::unique_ptr<CartInfoWidget> panel;
  QImage frame;

  explicit Rig(int carts) {
    // The shop has to be in place before InitCartEvent asks for it.
    interactor->shop = cart_test::shopAllowing(true, true, CartType::dineIn);
    cart = std::make_shared<CartBloc>(std::make_shared<cart_test::RecordingAnalytics>(),
                                      std::make_shared<cart_test::FakeCartSettings>(), discountBloc,
                                      interactor, std::make_shared<cart_test::FakeCatalogue>());
    cart->add(InitCartEvent{});
    for (int c = 0; c < carts; ++c) {
      // The first cart is there after the init event; only further ones are created, and the lines
      // that follow go into the newest.
      if (c > 0) cart->add(CreateNewCartEvent{});
      for (int i = 0; i < kLines; ++i) cart->add(AddItemEvent{configuredLine(i), false, {}});
    }
    // Lets work queued by the events finish before the panel is built on the cart.
    QCoreApplication::processEvents();
    panel = std::make_unique<CartInfoWidget>(CartPanelDeps{.view = {.cart = cart}});
    panel->resize(panel->width(), kHeight);
    panel->show();
    QCoreApplication::processEvents();
    // Made after showing and event processing, when the panel has its size, and reused for every
    // frame so that no allocation is timed.
    frame = QImage(panel->size(), QImage::Format_ARGB32_Premultiplied);
    // The first frame is painted here, outside the timing.
    paint();
  }
  // The panel goes first because it works on the cart; only then are the two blocs closed.
  ~Rig() {
    panel.reset();
    cart->close();
    discountBloc->close();
  }
  // Handles pending updates and layout before rendering, so the image shows the state after the
  // latest event. This is the part every timed panel update shares.
  void paint() {
    QCoreApplication::processEvents();
    panel->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
};

void BM_Panel_MergingLine(benchmark::State& state) {
  Rig rig(1);
  for (auto _ : state) {
    rig.cart->add(AddItemEvent{configuredLine(kLines - 1), false, {}});
    rig.paint();
  }
  // Shown in the results table; a value other than 200 means that the adds did not merge.
  state.counters["lines"] = static_cast<double>(rig.cart->activeCart().items->size());
}
BENCHMARK(BM_Panel_MergingLine)->Unit(benchmark::kMillisecond);

void BM_Panel_SwitchCarts(benchmark::State& state) {
  Rig rig(2);
  // The ids are copied, as the state they come from is replaced with each switch.
  const QString first = rig.cart->state().carts->front().id;
  const QString second = rig.cart->state().carts->back().id;
  // The second cart was filled last and is the active one, so starting with the first makes the
  // very first iteration a real switch.
  bool toFirst = true;
  for (auto _ : state) {
    rig.cart->add(UpdateActiveCardIdEvent{toFirst ? first : second});
    toFirst = !toFirst;
    rig.paint();
  }
}
BENCHMARK(BM_Panel_SwitchCarts)->Unit(benchmark::kMillisecond);

void BM_StringList_Repaint(benchmark::State& state) {
  QStringList rows;
  for (int i = 0; i < kLines; ++i) rows << QStringLiteral("Trà sữa trân châu %1").arg(i);
  QStringListModel model(rows);
  QListView view;
  view.setModel(&model);
  view.resize(440, kHeight);
  view.show();
  QCoreApplication::processEvents();
  QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    // The counter makes the text differ each time, so the model has a real change to report and
    // the view something to repaint.
    model.setData(model.index(2), QStringLiteral("changed %1").arg(++step));
    QCoreApplication::processEvents();
    view.viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_StringList_Repaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  // A failed run ends here, before any times are looked up.
  if (!bench.run(reporter)) return 1;
  const double merge = reporter.ms("BM_Panel_MergingLine");
  const double sw = reporter.ms("BM_Panel_SwitchCarts");
  const double list = reporter.ms("BM_StringList_Repaint");
  std::printf(
      "%d lines: merging add %.2f ms, cart switch %.2f ms (target < 16 ms each); QListView of "
      "%d strings %.2f ms\n",
      kLines, merge, sw, kLines, list);
  return 0;
}
