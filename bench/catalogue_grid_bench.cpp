// The wide catalogue grid with the sample shop's 50,000 generated products, offscreen at
// 1280x800: the first paint of a new grid, the update after a state whose list keeps the same
// ids (a category-search keystroke: the product list is derived again, no row changes), and
// one page of scrolling; beside them, in the same run, a QListView over a QStringListModel of
// as many names with the default delegate. Targets: first paint under 100 ms, update under
// 10 ms, a scroll step under 16 ms. The phone list (one painted row per product under its
// pinned header) takes the same three steps over the same catalogue at 390x844; target: each
// within 1.5 x of the grid's figure (one column paints fewer tiles). The phone's menu layout
// shows a selected category's items in its two-column grid at 390x844: its first paint and
// same-ids update beside the wide menu grid's at 1280x800 over the same selection; target within
// 1.5 x (run with ZELMORA_BENCH_PRODUCTS=20000 for a 20,000-item catalogue with about
// 2,500 in the category).
#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"
#include "app/presentation/features/catalogue/widgets/menu/mobile_menu_views.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/theme/theme.h"
#include "bench/support/generated_catalogue.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using namespace zelmora;

using bench::catalogue;
using bench::kProducts;

// The first pair sizes the wide grids and the string list, the second the phone widgets. Each
// benchmark uses its pair twice, for the widget and for the image it is painted into, so the two
// have to stay equal for the whole viewport to fit in the frame.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kPhoneWidth = 390;
constexpr int kPhoneHeight = 844;

// The catalogue as the server would send it, from memory.
class MemoryCatalogue final : public bench::CatalogueStreams {
 public:
  // Yields a single answer and then ends, and the flag is ignored. There is no storage or network
  // behind it, so a holder fed from here loads from the generated catalogue alone.
  Stream<BaseResponse<std::vector<Product>>> getProducts(std::optional<bool>) override {
    auto answer = bench::productsAnswer(catalogue().products);
    co_yield std::move(answer);
  }
  // The shop id is ignored too: the generated catalogue has one shop, the one newLoadedBloc saves
  // and names in its InitProductEvent.
  Stream<BaseListResponse<Category>> getCategories(QString) override {
    auto answer = bench::categoriesAnswer(catalogue().categories);
    co_yield std::move(answer);
  }
};

// Opens a data facade in the folder, saves the shop, and starts a holder whose catalogue comes
// from MemoryCatalogue. It returns only once the state reports success, so callers can read the
// lists at once. The folder has to outlive the holder.
std::shared_ptr<ProductBloc> newLoadedBloc(const QString& folder) {
  std::shared_ptr<DataManager> data = zelmora::bench::openFacade(folder);
  Shop shop;
  shop.shopId = catalogue().shopId;
  // Waited for, so that the shop is stored before the InitProductEvent below names the same id.
  QCoro::waitFor(data->saveShop(shop));
  auto products = std::make_shared<ProductBloc>(data, std::make_shared<MemoryCatalogue>(), nullptr,
                                                [] { return false; });
  // The event's outcome is seen by polling the state. The loop below runs Qt events in slices of
  // at most 10 ms, because no other event loop is running at this point.
  products->add(InitProductEvent{catalogue().shopId});
  while (products->state().status != ProductStatus::success)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return products;
}

// One holder for the grid and phone list benchmarks, built on the first call and returned by later
// ones. Its state carries over between them: a filter set by an update benchmark is still set when
// the next one starts.
std::shared_ptr<ProductBloc> loadedBloc() {
  // Declared before the holder because statics are destroyed in reverse order: the folder is
  // removed only after this function's pointer to the holder is released.
  static QTemporaryDir dir;
  static std::shared_ptr<ProductBloc> bloc = [] {
    auto products = newLoadedBloc(dir.path());
    // The state's lists are derived once, by the first view that reads them (the catalogue
    // holder's own benchmark times that); the grid is timed on a derived state.
    ProductStateExt::filterProducts(products->state(), products->priceSession());
    return products;
  }();
  return bloc;
}

// Posted events go first, so layout requests and other queued work are done, and counted in the
// time, before the frame is drawn. Without that the image could show the widget as it was before
// the change. DoNotOptimize keeps the pixels observable to the compiler.
void render(QWidget* viewport, QImage& frame) {
  QCoreApplication::sendPostedEvents();
  viewport->render(&frame);
  benchmark::DoNotOptimize(frame.bits());
}

// Sized before it is shown, so the first layout is already at the final width and no second one is
// timed. The widget has no parent; the returned pointer owns it.
std::unique_ptr<ProductListWidget> shownGrid() {
  auto grid = std::make_unique<ProductListWidget>(CatalogueViewDeps{.products = loadedBloc()});
  grid->resize(kWidth, kHeight);
  grid->show();
  return grid;
}

void BM_FirstPaint_Grid(benchmark::State& state) {
  // Called for its side effect: the first call loads the whole catalogue, which must not fall into
  // the first timed iteration.
  loadedBloc();
  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // Construction, resize, show and the first frame are all timed; only the teardown below is
    // left out.
    auto grid = shownGrid();
    render(grid->grid()->viewport(), frame);
    // This is the model's row count, not the number of tiles painted. It shows that the timed grid
    // really had the full list behind it.
    state.counters["tiles"] = grid->model()->rowCount();
    // The grid is destroyed here by hand, with the clock stopped. Left to the end of the scope,
    // its destruction would be counted in the first paint.
    state.PauseTiming();
    grid.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPaint_Grid)->Unit(benchmark::kMillisecond);

void BM_SameIdsUpdate_Grid(benchmark::State& state) {
  // The grid is built and painted once before the loop, so the iterations measure updates of a
  // grid that is already on screen.
  auto grid = shownGrid();
  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  render(grid->grid()->viewport(), frame);
  // The filter runs through "1" to "6", then "0", then "1" again: step 6 gives "6", step 7 gives
  // "0". Two iterations in a row therefore never send the same value, and each asks for a changed
  // state.
  int step = 0;
  for (auto _ : state) {
    // A new state whose product list is derived again with the same ids.
    loadedBloc()->add(SetCategoryFilterEvent{QString::number(++step % 7)});
    render(grid->grid()->viewport(), frame);
  }
}
BENCHMARK(BM_SameIdsUpdate_Grid)->Unit(benchmark::kMillisecond);

void BM_ScrollStep_Grid(benchmark::State& state) {
  auto grid = shownGrid();
  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  render(grid->grid()->viewport(), frame);
  QScrollBar* bar = grid->grid()->verticalScrollBar();
  for (auto _ : state) {
    // Moves down a page and returns to the top once the next page would reach the end. With a page
    // step of 800 and a maximum of 10000, the bar goes from 8400 to 9200, and then to 0, since
    // 9200 + 800 is not below 10000. The loop can so run for any number of iterations without
    // sticking at the bottom, where no scrolling would be left to time.
    bar->setValue(
        bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
    render(grid->grid()->viewport(), frame);
  }
}
BENCHMARK(BM_ScrollStep_Grid)->Unit(benchmark::kMillisecond);

// Reads the same holder as shownGrid, so the phone list and the grid show the same catalogue in
// the same state. The header is an empty widget and adds no content of its own to the frame.
std::unique_ptr<MobileProductListWidget> shownPhoneList() {
  auto* header = new QWidget;
  auto list = std::make_unique<MobileProductListWidget>(
      MobileProductListDeps{.products = loadedBloc()}, header, 64);
  list->resize(kPhoneWidth, kPhoneHeight);
  list->show();
  return list;
}

// Timed between the same points as BM_FirstPaint_Grid, with loading before the loop and teardown
// outside the clock. The summary divides one figure by the other, so a change to either loop
// belongs in both.
void BM_FirstPaint_PhoneList(benchmark::State& state) {
  loadedBloc();
  QImage frame(kPhoneWidth, kPhoneHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    auto list = shownPhoneList();
    render(list->view()->viewport(), frame);
    state.counters["rows"] = list->model()->rowCount();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPaint_PhoneList)->Unit(benchmark::kMillisecond);

// Sends the same sequence of filter values to the same holder as the grid's update benchmark, so
// the state's share of the work is alike and the ratio compares the views.
void BM_SameIdsUpdate_PhoneList(benchmark::State& state) {
  auto list = shownPhoneList();
  QImage frame(kPhoneWidth, kPhoneHeight, QImage::Format_ARGB32_Premultiplied);
  render(list->view()->viewport(), frame);
  int step = 0;
  for (auto _ : state) {
    loadedBloc()->add(SetCategoryFilterEvent{QString::number(++step % 7)});
    render(list->view()->viewport(), frame);
  }
}
BENCHMARK(BM_SameIdsUpdate_PhoneList)->Unit(benchmark::kMillisecond);

void BM_ScrollStep_PhoneList(benchmark::State& state) {
  auto list = shownPhoneList();
  QImage frame(kPhoneWidth, kPhoneHeight, QImage::Format_ARGB32_Premultiplied);
  render(list->view()->viewport(), frame);
  QScrollBar* bar = list->view()->verticalScrollBar();
  for (auto _ : state) {
    // The grid's wrap rule, with the phone list's own page step and maximum.
    bar->setValue(
        bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
    render(list->view()->viewport(), frame);
  }
}
BENCHMARK(BM_ScrollStep_PhoneList)->Unit(benchmark::kMillisecond);

// A holder of its own with the largest category selected, as the menu layout's item level has it.
std::shared_ptr<ProductBloc> categoryBloc() {
  // A folder and a holder apart from loadedBloc's. Selecting a category in the shared holder would
  // change the list that the whole-catalogue benchmarks show.
  static QTemporaryDir dir;
  static std::shared_ptr<ProductBloc> bloc = [] {
    auto products = newLoadedBloc(dir.path());
    const auto& categories = *products->state().categories;
    // Compares by the number of item ids, and the first of equals wins: sizes 3, 9, 9 give the
    // second category. The list must hold at least one category, because the result is
    // dereferenced below.
    const auto largest = std::max_element(
        categories.begin(), categories.end(),
        [](const auto& a, const auto& b) { return a.itemIds.size() < b.itemIds.size(); });
    // The selection is awaited like the load, by running events until the state has a category.
    products->add(SetProductCategoryEvent{*largest});
    while (!products->state().category) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Has to come after the wait: derived earlier, the lists would be those of a state without the
    // category, and the first timed grid would pay for the selection's own.
    ProductStateExt::filterProducts(products->state(), products->priceSession());
    return products;
  }();
  return bloc;
}

// Builds either menu grid over categoryBloc(), so the phone and the wide one show the same
// selection.
template <typename Grid>
std::unique_ptr<Grid> shownCategoryGrid(int width, int height) {
  std::unique_ptr<Grid> grid;
  // The two widgets take different dependency structs. With if constexpr only the matching
  // construction is compiled for a given Grid; a plain if would need both to compile. A Grid other
  // than the phone's takes the second branch.
  if constexpr (std::is_same_v<Grid, MobileProductGridWidget>)
    grid = std::make_unique<Grid>(MobileMenuViewDeps{.catalogue = {.products = categoryBloc()}});
  else
    grid = std::make_unique<Grid>(CatalogueViewDeps{.products = categoryBloc()});
  grid->resize(width, height);
  grid->show();
  return grid;
}

// The body shared by the wide and the phone menu grid, so their ratio comes from identical steps.
// The size given here has to suit the Grid, as it sets both the widget and the frame.
template <typename Grid>
void firstPaintOfCategory(benchmark::State& state, int width, int height) {
  categoryBloc();
  QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    auto grid = shownCategoryGrid<Grid>(width, height);
    render(grid->grid()->viewport(), frame);
    state.counters["tiles"] = grid->model()->rowCount();
    state.PauseTiming();
    grid.reset();
    state.ResumeTiming();
  }
}

template <typename Grid>
void sameIdsUpdateOfCategory(benchmark::State& state, int width, int height) {
  auto grid = shownCategoryGrid<Grid>(width, height);
  QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
  render(grid->grid()->viewport(), frame);
  int step = 0;
  for (auto _ : state) {
    // Sent to categoryBloc(), the holder these grids read. An event to loadedBloc() would leave
    // them unchanged and time an idle repaint.
    categoryBloc()->add(SetCategoryFilterEvent{QString::number(++step % 7)});
    render(grid->grid()->viewport(), frame);
  }
}

void BM_FirstPaint_MenuGrid(benchmark::State& state) {
  firstPaintOfCategory<MainProductListWidgetV2>(state, kWidth, kHeight);
}
BENCHMARK(BM_FirstPaint_MenuGrid)->Unit(benchmark::kMillisecond);

void BM_SameIdsUpdate_MenuGrid(benchmark::State& state) {
  sameIdsUpdateOfCategory<MainProductListWidgetV2>(state, kWidth, kHeight);
}
BENCHMARK(BM_SameIdsUpdate_MenuGrid)->Unit(benchmark::kMillisecond);

void BM_FirstPaint_PhoneMenuGrid(benchmark::State& state) {
  firstPaintOfCategory<MobileProductGridWidget>(state, kPhoneWidth, kPhoneHeight);
}
BENCHMARK(BM_FirstPaint_PhoneMenuGrid)->Unit(benchmark::kMillisecond);

void BM_SameIdsUpdate_PhoneMenuGrid(benchmark::State& state) {
  sameIdsUpdateOfCategory<MobileProductGridWidget>(state, kPhoneWidth, kPhoneHeight);
}
BENCHMARK(BM_SameIdsUpdate_PhoneMenuGrid)->Unit(benchmark::kMillisecond);

// A product without a name still adds an empty string, so the string list has as many rows as
// there are products.
QStringList names() {
  QStringList out;
  for (const Product& p : catalogue().products) out << p.name.value_or(QString());
  return out;
}

void BM_FirstPaint_StringList(benchmark::State& state) {
  const QStringList all = names();
  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // The model is built inside the timing, as the grid's is, while the names were collected
    // before the loop. QStringList is implicitly shared, so passing them in does not copy 50,000
    // strings.
    auto model = std::make_unique<QStringListModel>(all);
    auto view = std::make_unique<QListView>();
    // Lets the view take one item's size for all of them instead of measuring each row, which
    // keeps the baseline a fast one.
    view->setUniformItemSizes(true);
    view->setModel(model.get());
    view->resize(kWidth, kHeight);
    view->show();
    render(view->viewport(), frame);
    state.PauseTiming();
    // The view goes before the model it points to, so it never outlives it.
    view.reset();
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPaint_StringList)->Unit(benchmark::kMillisecond);

void BM_ScrollStep_StringList(benchmark::State& state) {
  // Declared before the view, so it is destroyed after it.
  QStringListModel model(names());
  QListView view;
  view.setUniformItemSizes(true);
  view.setModel(&model);
  view.resize(kWidth, kHeight);
  view.show();
  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  render(view.viewport(), frame);
  QScrollBar* bar = view.verticalScrollBar();
  for (auto _ : state) {
    bar->setValue(
        bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
    render(view.viewport(), frame);
  }
}
BENCHMARK(BM_ScrollStep_StringList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double first = reporter.ms("BM_FirstPaint_Grid");
  const double update = reporter.ms("BM_SameIdsUpdate_Grid");
  const double scroll = reporter.ms("BM_ScrollStep_Grid");
  const double listFirst = reporter.ms("BM_FirstPaint_StringList");
  const double listScroll = reporter.ms("BM_ScrollStep_StringList");
  // Each line is printed only if its figures are above zero, which also keeps the divisions valid.
  // With a benchmark filter, a ratio needs both of its benchmarks in the run.
  if (first > 0 && listFirst > 0)
    std::printf(
        "%d tiles, first paint: %.2f ms (target < 100 ms), %.2f x the string list's %.2f ms\n",
        kProducts, first, first / listFirst, listFirst);
  if (update > 0)
    std::printf("update after a state with the same ids: %.2f ms (target < 10 ms)\n", update);
  if (scroll > 0 && listScroll > 0)
    std::printf(
        "one page scroll step: %.2f ms (target < 16 ms), %.2f x the string list's %.2f ms\n",
        scroll, scroll / listScroll, listScroll);
  // Pairs each grid figure with the phone list's for the same step. A grid at 20 ms and a phone
  // list at 30 ms print 1.50 x, just at the target.
  const struct {
    const char* step;
    double grid;
    double phone;
  } phone[] = {{"first paint", first, reporter.ms("BM_FirstPaint_PhoneList")},
               {"same-ids update", update, reporter.ms("BM_SameIdsUpdate_PhoneList")},
               {"scroll step", scroll, reporter.ms("BM_ScrollStep_PhoneList")}};
  for (const auto& row : phone)
    if (row.grid > 0 && row.phone > 0)
      std::printf("phone list %s at %dx%d: %.2f ms, %.2f x the grid's %.2f ms (target <= 1.5 x)\n",
                  row.step, kPhoneWidth, kPhoneHeight, row.phone, row.phone / row.grid, row.grid);
  const struct {
    const char* step;
    double wide;
    double phone;
  } menu[] = {{"first paint", reporter.ms("BM_FirstPaint_MenuGrid"),
               reporter.ms("BM_FirstPaint_PhoneMenuGrid")},
              {"same-ids update", reporter.ms("BM_SameIdsUpdate_MenuGrid"),
               reporter.ms("BM_SameIdsUpdate_PhoneMenuGrid")}};
  for (const auto& row : menu)
    if (row.wide > 0 && row.phone > 0)
      std::printf(
          "phone menu grid %s of a category at %dx%d: %.2f ms, %.2f x the wide menu grid's %.2f ms "
          "(target <= 1.5 x)\n",
          row.step, kPhoneWidth, kPhoneHeight, row.phone, row.phone / row.wide, row.wide);
  // The targets are only printed beside the figures. A missed one does not change the exit code;
  // only a run that fails does.
  return 0;
}
