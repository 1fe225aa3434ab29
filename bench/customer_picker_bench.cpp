// The sale's customer picker over 5,000 generated customers under 27 initials, offscreen:
// - one page of 20 merged into 4,980 held: the grouping with its repeats and key order, the
//   picker's rows and the model's update, against appending 20 names to a copy of a plain
//   vector of 4,980;
// - the picker's list over 5,000 with its model and painting delegate: first paint and one
//   page-down step, with a QListView over a QStringListModel and Qt's default delegate beside;
// - the figures holder asked for 5,000 phones it has all asked for before.
// Targets: merge under 2 ms, first paint under 50 ms, a step under 16 ms, the figures call
// under 1 ms; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <memory>
#include <vector>

#include "app/data/datasources/remote/crm_api.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_bottom_sheet.h"
#include "bench/support/list_steps.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"
#include "tests/app/data/repositories/crm_fake_apis.h"

namespace {

using namespace zelmora;

constexpr int kCustomers = 5'000;
constexpr int kPage = 20;

// Built on the first call and shared by reference afterwards, so only the first caller pays for
// the generation. Everything is derived from the index, which makes each run work on the same
// customers.
const std::vector<Customer>& generated() {
  static const std::vector<Customer> customers = [] {
    std::vector<Customer> out;
    out.reserve(kCustomers);
    for (int i = 0; i < kCustomers; ++i) {
      Customer c;
      c.id = QStringLiteral("cus-%1").arg(i);
      // 26 letters and "#" (no first name).
      const int initial = i % 27;
      // Customer 1 becomes "Blex 1" and customer 27 starts over with "Alex 27"; customer 26 has
      // initial 26, so its first name stays unset.
      if (initial < 26)
        c.firstName = QString(QChar(u'A' + initial)) + QStringLiteral("lex %1").arg(i);
      c.lastName = QStringLiteral("Nguyen");
      c.phoneNumber = QStringLiteral("+1415%1").arg(1000000 + i);
      c.email = QStringLiteral("c%1@example.test").arg(i);
      c.tierName = i % 3 ? QStringLiteral("Gold") : QStringLiteral("VIP");
      c.pointsBalance = i;
      out.push_back(std::move(c));
    }
    return out;
  }();
  return customers;
}

// Groups the first count customers, starting from an empty list of groups. The count must lie
// between 0 and 5,000, since it is used directly as an iterator offset.
CustomerGroups heldGroups(int count) {
  const auto& all = generated();
  return CustomerBloc::convertCustomersToMap(
      std::vector<Customer>(all.begin(), all.begin() + count),
      std::make_shared<const std::vector<CustomerGroup>>());
}

CustomerPickerModel* newModel(QObject* parent) {
  return new CustomerPickerModel(
      [](const CustomerPickerRow&, int) { return QVariant(); },
      [](const CustomerPickerRow& row) {
        // Joins the group, its number of cards and the first card's id: group "A" with three cards
        // led by cus-0 gives "A3cus-0". Rows that differ only in later cards give the same string.
        return row.group + QString::number(row.cards.size()) +
               (row.cards.empty() ? QString() : row.cards[0]->id.value_or(QString()));
      },
      parent);
}

void BM_MergePage_Picker(benchmark::State& state) {
  const auto& all = generated();
  // Customers 4,980 to 4,999 have the initials 12 to 25, then 26, then 0 to 4, so the 20 newcomers
  // all differ in initial and the merge is spread over many groups.
  const std::vector<Customer> page(all.end() - kPage, all.end());
  const CustomerGroups held = heldGroups(kCustomers - kPage);
  QObject owner;
  CustomerPickerModel* model = newModel(&owner);
  for (auto _ : state) {
    state.PauseTiming();
    // Puts the model back to 4,980 customers outside the time. Without it, every pass after the
    // first would hand the model the merged rows it already holds.
    model->setRows(customerPickerRows(held));
    state.ResumeTiming();
    const CustomerGroups merged = CustomerBloc::convertCustomersToMap(page, held);
    model->setRows(customerPickerRows(merged));
    benchmark::DoNotOptimize(model->rowCount());
  }
}
BENCHMARK(BM_MergePage_Picker)->Unit(benchmark::kMillisecond);

void BM_MergePage_PlainVector(benchmark::State& state) {
  QStringList names;
  for (const Customer& c : generated()) names << c.name();
  const QStringList held = names.mid(0, kCustomers - kPage);
  for (auto _ : state) {
    // The list is implicitly shared, so this line copies no strings; the first append below
    // detaches it, and that copy of 4,980 entries falls inside the measured time.
    QStringList next = held;
    for (int i = kCustomers - kPage; i < kCustomers; ++i) next << names[i];
    benchmark::DoNotOptimize(next.data());
  }
}
BENCHMARK(BM_MergePage_PlainVector)->Unit(benchmark::kMillisecond);

// The view is parent to both the model and the delegate, so the pointer handed back through the
// reference is valid only while the returned view lives. The model comes first because the
// delegate is built on it.
std::unique_ptr<QListView> pickerView(CustomerPickerModel*& model) {
  auto view = std::make_unique<QListView>();
  model = newModel(view.get());
  auto* delegate = new CustomerCardDelegate(model, view.get());
  delegate->setCrmExtras(true);
  delegate->setEditable(true);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->resize(1280, 800);
  view->setItemDelegate(delegate);
  view->setModel(model);
  // Filled last, with the model already attached to the view. The customers are grouped anew on
  // each call, so a caller pays for the grouping as well as for the rows.
  model->setRows(customerPickerRows(heldGroups(kCustomers)));
  return view;
}

// No part of the loop is paused: the time covers grouping the customers, building the view,
// showing and painting it, and destroying it at the end of the pass.
void BM_FirstPaint_Picker(benchmark::State& state) {
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    CustomerPickerModel* model = nullptr;
    auto view = pickerView(model);
    view->show();
    view->viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_FirstPaint_Picker)->Unit(benchmark::kMillisecond);

QStringList plainRows() {
  QStringList rows;
  for (const Customer& c : generated()) rows << c.name();
  return rows;
}

void BM_FirstPaint_Plain(benchmark::State& state) {
  zelmora_bench::plainFirstPaint(state, plainRows());
}
BENCHMARK(BM_FirstPaint_Plain)->Unit(benchmark::kMillisecond);

// The view is built once, ahead of the steps, and goes through the same helper as the plain list,
// so both are driven alike.
void BM_ScrollStep_Picker(benchmark::State& state) {
  CustomerPickerModel* model = nullptr;
  auto view = pickerView(model);
  zelmora_bench::pageDownSteps(state, *view);
}
BENCHMARK(BM_ScrollStep_Picker)->Unit(benchmark::kMillisecond);

void BM_ScrollStep_Plain(benchmark::State& state) {
  // Declared before the view so that it is destroyed after it; the view does not own the model it
  // is given.
  QStringListModel model(plainRows());
  QListView view;
  view.resize(1280, 800);
  view.setModel(&model);
  zelmora_bench::pageDownSteps(state, view);
}
BENCHMARK(BM_ScrollStep_Plain)->Unit(benchmark::kMillisecond);

void BM_LoadFor_AllAskedBefore(benchmark::State& state) {
  std::vector<std::optional<QString>> phones;
  for (const Customer& c : generated()) phones.push_back(c.phoneNumber);
  zelmora_test::CallLog log;
  auto figures = std::make_shared<zelmora_test::FakeFigures>(log);
  // Gives every phone asked for an answer, so none is left without figures after the first call.
  figures->metricsFor = [](const std::vector<QString>& asked) {  // every phone at once
    std::vector<Customer360MetricsDto> answer;
    for (const QString& phone : asked) answer.push_back({.phone = phone, .points = 1});
    return answer;
  };
  auto cubit = std::make_shared<CustomerMetricsCubit>(figures, [] { return true; });
  auto first = cubit->loadFor(phones);  // every phone asked and answered before the runs
  // Up to 200 rounds of the event loop let the first call's pending work finish before the timing
  // starts.
  for (int i = 0; i < 200; ++i) QCoreApplication::processEvents();
  for (auto _ : state) {
    // Nothing waits on the result, so the time is that of the call itself up to its return.
    auto again = cubit->loadFor(phones);
    benchmark::DoNotOptimize(&again);
  }
  cubit->close();
}
BENCHMARK(BM_LoadFor_AllAskedBefore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  // A failed run ends with exit code 1 before any ratio is printed.
  if (!bench.run(reporter)) return 1;
  // These names must match the registered ones exactly. Giving a benchmark a fixed count with
  // Iterations(10) would add "/iterations:10" to its reported name, and the string here would have
  // to follow.
  reporter.printLine("merge a page of 20 into 4,980 customers", "BM_MergePage_Picker",
                     "BM_MergePage_PlainVector", 2);
  reporter.printLine("first paint of 5,000 customers", "BM_FirstPaint_Picker",
                     "BM_FirstPaint_Plain", 50);
  reporter.printLine("one page-down step", "BM_ScrollStep_Picker", "BM_ScrollStep_Plain", 16);
  // There is no plain counterpart to this call, hence the null name; the figure stands against its
  // 1 ms target alone.
  reporter.printLine("figures for 5,000 phones asked before", "BM_LoadFor_AllAskedBefore", nullptr,
                     1);
  benchmark::Shutdown();
  return 0;
}
