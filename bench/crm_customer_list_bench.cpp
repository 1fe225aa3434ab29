// The customer relationship list "/crm" over 2,000 generated customers (100 pages of 20),
// offscreen at 1280x800:
// - one page of 20 appended to 1,980 held: the list holder's load, its state and emit, and the
//   screen's table model update, beside appending the same 20 records to a plain vector of
//   1,980;
// - the screen's table over 2,000 rows: its first paint (the rows arriving on a screen still
//   loading, then the table painted) and one page-down step, beside a QListView over a
//   QStringListModel of the same names with Qt's default delegate.
// - the phone's card list (the small-device flag, 390x844) beside the wide table over the same
//   holder and model: the first page of 20 arriving on a list holding all 2,000 (a model reset,
//   its frame painted), and 20 pages appended one after another to that first page, each frame
//   painted.
// Targets: append under 2 ms, first paint under 50 ms, a step under 16 ms, the cards within
// 1.5 x the table; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QtCore/QAbstractItemModel>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/di/app_handler.h"
#include "app/common/utils/background_release.h"
#include "app/presentation/features/crm/bloc/crm_customer_list_bloc.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/features/crm/screens/crm_customer_screen.h"
#include "app/presentation/theme/scale.h"
#include "bench/support/plain_list_bench.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"
#include "tests/support/manual_timer_scheduler.h"

namespace {

using namespace zelmora;
using namespace std::chrono_literals;

constexpr int kCustomers = 2000;
constexpr int kPage = CrmCustomerListState::kPageSize;

const std::vector<CrmCustomer>& generated() {
  static const std::vector<CrmCustomer> customers = [] {
    std::vector<CrmCustomer> out;
    out.reserve(kCustomers);
    const std::int64_t now = DateTime::parse("2026-05-20T08:00:00Z").microsecondsSinceEpoch();
    static const char* const tiers[] = {"Bronze", "Silver", "Gold", "new_sign"};
    for (int i = 0; i < kCustomers; ++i) {
      CrmCustomer c;
      c.id = QStringLiteral("c-%1").arg(i);
      c.name = QStringLiteral("Nguyễn Văn Khách %1").arg(i);
      c.phoneNumber = QStringLiteral("09%1").arg(10000000 + i);
      if (i % 3) c.email = QStringLiteral("khach%1@example.test").arg(i);
      c.tierName = QString::fromLatin1(tiers[i % 4]);
      c.points = i * 7 % 5000;
      c.totalSpent = 150000.0 + i * 1234;
      c.lastVisitAt =
          DateTime::fromMicrosecondsSinceEpoch(now - std::int64_t{i} * 3600 * 1000000, true);
      out.push_back(std::move(c));
    }
    return out;
  }();
  return customers;
}

template <class T>
BaseResponse<T> benchRefused() {
  return BaseResponse<T>{.errors = Json("not in the benchmark"), .isSuccess = false};
}

// Page 1 answers the first `first` customers at once, later pages 20 each after them; nothing
// suspends, so a load ends within the call that starts it.
class BenchCrm final : public CrmInteractor {
 public:
  int first = kCustomers - kPage;

  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery query) override {
    const auto& all = generated();
    std::size_t from = 0;
    std::size_t count = static_cast<std::size_t>(first);
    if (query.page > 1) {
      from = static_cast<std::size_t>(first + (query.page - 2) * kPage);
      count = kPage;
    }
    from = std::min(from, all.size());
    const std::size_t to = std::min(all.size(), from + count);
    co_return BaseResponse<PaginationResponse<CrmCustomer>>{
        .data = PaginationResponse<CrmCustomer>{.data = std::vector<CrmCustomer>(
                                                    all.begin() + static_cast<std::ptrdiff_t>(from),
                                                    all.begin() + static_cast<std::ptrdiff_t>(to)),
                                                .total = kCustomers},
        .isSuccess = true};
  }
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override {
    co_return benchRefused<std::vector<CrmTierInfo>>();
  }
  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override { co_return benchRefused<CrmKpi>(); }
  QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString) override {
    co_return benchRefused<CrmCustomerDetail>();
  }
  QCoro::Task<BaseResponse<CrmStats>> getStats(QString) override {
    co_return benchRefused<CrmStats>();
  }
  QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString) override {
    co_return benchRefused<CrmLoyalty>();
  }
  QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(QString, int,
                                                                          int) override {
    co_return benchRefused<std::vector<CrmOrderSummary>>();
  }
  QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(QString, int,
                                                                                 int) override {
    co_return benchRefused<std::vector<CrmFavoriteProduct>>();
  }
  QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString) override {
    co_return benchRefused<std::vector<CrmNote>>();
  }
  QCoro::Task<BaseResponse<CrmNote>> addNote(QString, QString) override {
    co_return benchRefused<CrmNote>();
  }
  bool supportsNotes() const override { return false; }
};

constexpr QSize kWideWindow{1280, 800};
constexpr QSize kPhoneWindow{390, 844};

// The phone layout (the small-device flag and the phone window's scale) while it lives.
struct LayoutScope {
  explicit LayoutScope(bool phone) {
    if (!phone) return;
    flag.emplace(true);
    Scale::instance().setWindowSize(kPhoneWindow);
  }
  ~LayoutScope() {
    if (!flag) return;
    flag.reset();
    Scale::instance().setWindowSize(Scale::kDesignSize);
  }
  std::optional<AppHandler::ScopedSmallDevice> flag;
};

// A list holder on a virtual clock and its screen at 1280x800 (a phone's cards at 390x844),
// shown offscreen.
struct CrmBenchList {
  explicit CrmBenchList(int first, bool phone = false) : layout(phone) {
    crm->first = first;
    screen = std::make_unique<CrmCustomerScreen>(
        bloc, CrmCustomerScreenDeps{.openCustomer = [](const QString&) {}});
    screen->resize(phone ? kPhoneWindow : kWideWindow);
    screen->show();
    QCoreApplication::processEvents();
  }
  ~CrmBenchList() {
    screen.reset();
    bloc->close();
  }

  // A load (none: the next page) through the holder's 300 ms wait: the answer never suspends,
  // so once the wait has run out the state is emitted and the screen's model updated.
  void request(std::optional<int> page) {
    bloc->add(LoadCrmCustomersEvent{page, {}});
    QCoreApplication::processEvents();
    timers->advance(300ms);
  }
  // The same, and the frame that follows it painted.
  void load(std::optional<int> page) {
    request(page);
    QCoreApplication::processEvents();
  }
  int rows() const { return screen->model()->rowCount(); }

  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<BenchCrm> crm = std::make_shared<BenchCrm>();
  LayoutScope layout;
  std::shared_ptr<CrmCustomerListBloc> bloc = std::make_shared<CrmCustomerListBloc>(crm, timers);
  std::unique_ptr<CrmCustomerScreen> screen;
};

double msSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// Timed: the load, its state and emit, and the screen's model update. The frame painted after it
// is measured apart ("frame_ms", the table's viewport: the page-down figure covers its cost), and
// what the screen handed to the release worker is freed outside the time (on one core the worker
// would otherwise run inside it), shown as "worker_ms".
void BM_AppendPage_CrmList(benchmark::State& state) {
  CrmBenchList list(kCustomers - kPage);
  double frames = 0;
  double waited = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto from = std::chrono::steady_clock::now();
    background_release::flush();
    waited += msSince(from);
    list.load(1);
    if (list.rows() != kCustomers - kPage) state.SkipWithError("page 1 not held");
    background_release::flush();
    state.ResumeTiming();
    list.request(std::nullopt);
    state.PauseTiming();
    if (list.rows() != kCustomers) state.SkipWithError("the page was not appended");
    from = std::chrono::steady_clock::now();
    // The view lays itself out on a zero timer and then asks for its frame: a few rounds.
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    frames += msSince(from);
    state.ResumeTiming();
  }
  state.counters["frame_ms"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["worker_ms"] = benchmark::Counter(waited, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AppendPage_CrmList)->Unit(benchmark::kMillisecond);

void BM_AppendPage_PlainVector(benchmark::State& state) {
  const auto& all = generated();
  const std::vector<CrmCustomer> held(all.begin(), all.end() - kPage);
  std::vector<CrmCustomer> next;
  for (auto _ : state) {
    // The copy, and freeing the last one, stay out of the time.
    state.PauseTiming();
    next = held;
    next.reserve(kCustomers);
    state.ResumeTiming();
    for (auto it = all.end() - kPage; it != all.end(); ++it) next.push_back(*it);
    benchmark::DoNotOptimize(next.data());
  }
}
BENCHMARK(BM_AppendPage_PlainVector)->Unit(benchmark::kMillisecond);

void paintTable(QListView* table, QImage& canvas) {
  QPainter painter(&canvas);
  table->viewport()->render(&painter);
}

// From a screen still loading, its placeholder painted: the 2,000 rows arrive and the table's
// first frame is painted.
void BM_FirstPaint_CrmTable(benchmark::State& state) {
  QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<CrmBenchList>(kCustomers);
    static_cast<QWidget*>(list->screen.get())->render(&canvas);
    state.ResumeTiming();
    list->load(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    paintTable(list->screen->table(), canvas);
    state.PauseTiming();
    if (list->rows() != kCustomers || list->screen->body() != QStringLiteral("rows"))
      state.SkipWithError("rows not shown");
    list.reset();
    background_release::flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPaint_CrmTable)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PageDown_CrmTable(benchmark::State& state) {
  CrmBenchList list(kCustomers);
  list.load(1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (list.rows() != kCustomers) state.SkipWithError("rows not shown");
  zelmora_bench::pageDownSteps(state, list.screen->table());
}
BENCHMARK(BM_PageDown_CrmTable)->Unit(benchmark::kMillisecond)->Iterations(100);

// The frame after a load: the view's layout on its zero timer, then its viewport painted.
void paintFrame(CrmBenchList& list, QImage& canvas) {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  paintTable(list.screen->table(), canvas);
}

// Timed: the first page of 20 arriving on a list of all 2,000 and its frame; the 2,000 loaded
// again, and what the reset handed to the release worker freed, outside the time.
void BM_FirstPageReset(benchmark::State& state, bool phone) {
  CrmBenchList list(kCustomers, phone);
  if (list.screen->isPhone() != phone) state.SkipWithError("not the layout asked for");
  QImage canvas(list.screen->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    list.crm->first = kCustomers;
    list.load(1);
    if (list.rows() != kCustomers) state.SkipWithError("all customers not held");
    paintFrame(list, canvas);
    background_release::flush();
    list.crm->first = kPage;
    state.ResumeTiming();
    list.request(1);
    paintFrame(list, canvas);
    state.PauseTiming();
    if (list.rows() != kPage) state.SkipWithError("the first page was not shown alone");
    state.ResumeTiming();
  }
}

// Timed: 20 pages appended one by one to the first page, each frame painted.
void BM_TwentyPages(benchmark::State& state, bool phone) {
  constexpr int kPages = 20;
  CrmBenchList list(kPage, phone);
  if (list.screen->isPhone() != phone) state.SkipWithError("not the layout asked for");
  QImage canvas(list.screen->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    list.load(1);
    if (list.rows() != kPage) state.SkipWithError("page 1 not held");
    background_release::flush();
    state.ResumeTiming();
    for (int page = 0; page < kPages; ++page) {
      list.request(std::nullopt);
      paintFrame(list, canvas);
    }
    state.PauseTiming();
    if (list.rows() != kPage * (kPages + 1)) state.SkipWithError("the pages were not appended");
    state.ResumeTiming();
  }
}

BENCHMARK_CAPTURE(BM_FirstPageReset, CrmTable, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_FirstPageReset, CrmCards, true)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_TwentyPages, CrmTable, false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_TwentyPages, CrmCards, true)->Unit(benchmark::kMillisecond)->Iterations(10);

QStringList names() {
  QStringList out;
  for (const CrmCustomer& c : generated()) out << *c.name;
  return out;
}

void BM_PlainListFirstPaint(benchmark::State& state) {
  zelmora_bench::plainListFirstPaint(state, names());
}
BENCHMARK(BM_PlainListFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlainListPageDown(benchmark::State& state) {
  zelmora_bench::plainListPageDown(state, names());
}
BENCHMARK(BM_PlainListPageDown)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const auto line = [&](const char* what, const char* ours, const char* plain, double target) {
    const double a = reporter.ms(ours);
    const double b = reporter.ms(plain);
    if (a > 0 && b > 0)
      std::printf("%s: %.3f ms (target < %.0f ms), %.1f x the plain one\n", what, a, target, a / b);
  };
  line("append a page of 20 to 1,980 customers", "BM_AppendPage_CrmList",
       "BM_AppendPage_PlainVector", 2);
  line("first paint of the table over 2,000 rows", "BM_FirstPaint_CrmTable/iterations:10",
       "BM_PlainListFirstPaint/iterations:10", 50);
  line("one page-down step", "BM_PageDown_CrmTable/iterations:100",
       "BM_PlainListPageDown/iterations:100", 16);
  const auto phone = [&](const char* what, const char* cards, const char* table) {
    const double a = reporter.ms(cards);
    const double b = reporter.ms(table);
    if (a > 0 && b > 0)
      std::printf("%s: cards %.3f ms, table %.3f ms, %.2f x the table (target < 1.5 x)\n", what, a,
                  b, a / b);
  };
  phone("the first page over 2,000 customers", "BM_FirstPageReset/CrmCards/iterations:20",
        "BM_FirstPageReset/CrmTable/iterations:20");
  phone("20 pages appended to the first", "BM_TwentyPages/CrmCards/iterations:10",
        "BM_TwentyPages/CrmTable/iterations:10");
  benchmark::Shutdown();
  return 0;
}
