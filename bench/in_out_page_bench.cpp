// A page change of the movements page: 100 movement cards replaced by the next 100 (the model's
// update, the list's layout and the first paint of the cards in view, offscreen, 1280 x 800).
// A QListView over a QStringListModel of 100 rows with Qt's own delegate is measured beside it.
// The phone list: 50 pages of 10 movements appended to the grouped list one by one, then a
// refresh back to page 1 (390 x 844), beside the desktop cards taking a page of 10.
#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>

#include <cstdio>
#include <vector>

#include "app/presentation/features/inventory/in_out/widgets/in_out_groups.h"
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_widget.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

constexpr int kPageRows = 100;

const char* const kTypes[] = {
    "import_from_vendors_to_warehouses",      "transfer_from_warehouses_to_vendors",
    "transfer_from_warehouses_to_warehouses", "transfer_from_warehouses_to_lost",
    "transfer_from_warehouses_to_order",      "transfer_from_lost_to_destruction"};

// Each field depends only on n, so runs are repeatable and pages with different ranges hold
// different rows. For n = 10 the type is kTypes[4], the code OrderNo-1010, the ingredient m-10 and
// the quantity 5.5.
std::vector<zelmora::InOutTransactionItemModel> movements(int first, int count) {
  std::vector<zelmora::InOutTransactionItemModel> rows;
  for (int n = first; n < first + count; ++n) {
    zelmora::InOutTransactionItemModel item;
    item.transactionId = QStringLiteral("tx-%1").arg(n);
    item.ingredientId = QStringLiteral("m-%1").arg(n % 40);
    item.transactionType = QString::fromLatin1(kTypes[n % 6]);
    // Remainder 4 is the position of the order transfer in kTypes; reordering that array means
    // changing this test too.
    item.code = n % 6 == 4 ? QStringLiteral("OrderNo-%1").arg(1000 + n)
                           : QStringLiteral("NHAP-%1").arg(1000 + n);
    item.ingredientName = QStringLiteral("Nguyên liệu số %1").arg(n);
    item.sourceName = QStringLiteral("Kho Trung Tâm");
    item.destinationName = QStringLiteral("Nhà cung cấp %1").arg(n % 9);
    item.requestQuantity = 2.5 + n % 7;
    item.measureUnitCode = QStringLiteral("kg");
    item.unitCost = 2'500'000;
    item.total = 6'250'000;
    // Movements are one minute apart. The product is computed as int, which is ample for the 500
    // movements used here but would overflow a 32-bit int from n = 35,792.
    item.createdAt =
        zelmora::DateTime::fromMillisecondsSinceEpoch(1'765'000'000'000 + n * 60'000, true);
    rows.push_back(item);
  }
  return rows;
}

// Pages count from zero: page 1 holds movements 100 to 199.
zelmora::SharedList<zelmora::InOutTransactionItemModel> movementPage(int page) {
  return zelmora::makeSharedList(movements(page * kPageRows, kPageRows));
}

// Both pages are built before the loop, so only the swap, layout and painting are timed.
void BM_MovementPageChange(benchmark::State& state) {
  zelmora::TransactionItemWidget cards;
  cards.resize(1280, 800);
  cards.show();
  const auto pages = std::vector{movementPage(1), movementPage(2)};
  QListView* view = cards.view();
  QImage canvas(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  int page = 0;
  for (auto _ : state) {
    // Alternating 1, 0, 1 makes every iteration replace all the rows; setting the same page again
    // could measure less work.
    page = 1 - page;
    cards.setRows(pages[static_cast<std::size_t>(page)], page * kPageRows + 1);
    // No event loop runs between iterations, so posted layout requests are delivered by hand,
    // inside the timed span and before painting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The painter is local to the iteration, so it ends before the next one opens on the same
    // image; an image takes one active painter at a time.
    QPainter painter(&canvas);
    view->viewport()->render(&painter);
  }
  if (view->model()->rowCount() != kPageRows) state.SkipWithError("a page is not 100 cards");
}
// The fixed count is added to the reported name as "/iterations:60", which main uses to find the
// result.
BENCHMARK(BM_MovementPageChange)->Unit(benchmark::kMillisecond)->Iterations(60);

// The baseline keeps the window size, row count, layout step and painting of the card case, so the
// ratio reflects the cards themselves.
void BM_PlainListPageChange(benchmark::State& state) {
  QStringList pages[2];
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kPageRows; ++i)
      pages[p] << QStringLiteral("Nguyên liệu số %1").arg(p * kPageRows + i);
  QStringListModel model;
  QListView view;
  view.setModel(&model);
  view.resize(1280, 800);
  view.show();
  QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  int page = 0;
  for (auto _ : state) {
    page = 1 - page;
    model.setStringList(pages[page]);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QPainter painter(&canvas);
    view.viewport()->render(&painter);
  }
}
BENCHMARK(BM_PlainListPageChange)->Unit(benchmark::kMillisecond)->Iterations(60);

constexpr int kPhonePages = 50;

// One iteration makes 51 model updates, 50 growing lists and one refresh, with layout requests
// delivered after each. Nothing is painted explicitly.
void BM_PhoneAppendsFiftyPagesAndRefreshes(benchmark::State& state) {
  QListView view;
  zelmora::InOutGroupModel model;
  view.setModel(&model);
  // The view does not take ownership of a delegate, so making it the parent is what frees it.
  view.setItemDelegate(new zelmora::InOutGroupDelegate(&view));
  view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view.resize(390, 844);
  view.show();
  // The list after each page, as the holder hands it: the rows so far, then ten more. Four in
  // ten movements share a code with the one before, so pages join groups already shown.
  std::vector<zelmora::SharedList<zelmora::InOutTransactionItemModel>> lists;
  std::vector<zelmora::InOutTransactionItemModel> rows;
  for (int p = 0; p < kPhonePages; ++p) {
    auto page = movements(p * 10, 10);
    // Rows 0, 3, 6 and 9 of a page get one common code: NHAP-10 on page 2. The other rows keep
    // codes numbered from 1000, so the two ranges do not meet.
    for (int i = 0; i < 10; i += 3)
      page[static_cast<std::size_t>(i)].code = QStringLiteral("NHAP-%1").arg(p * 5);
    rows.insert(rows.end(), page.begin(), page.end());
    // List p holds (p + 1) * 10 rows, from 10 up to 500. Building them here keeps that work out of
    // the timing.
    lists.push_back(zelmora::makeSharedList(rows));
  }
  const auto refreshed = zelmora::makeSharedList(movements(0, 10));
  for (auto _ : state) {
    for (const auto& list : lists) {
      model.setTransactions(list);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Drops from 500 movements to 10, and leaves a short list for the next iteration to start
    // from.
    model.setTransactions(refreshed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  if (model.rowCount() == 0) state.SkipWithError("the refreshed list is empty");
}
BENCHMARK(BM_PhoneAppendsFiftyPagesAndRefreshes)->Unit(benchmark::kMillisecond)->Iterations(10);

// Like the phone case, this times the update and layout requests without a render call, so main
// can compare the two.
void BM_DesktopPageOfTen(benchmark::State& state) {
  zelmora::TransactionItemWidget cards;
  cards.resize(1280, 800);
  cards.show();
  const auto pages = std::vector{zelmora::makeSharedList(movements(0, 10)),
                                 zelmora::makeSharedList(movements(10, 10))};
  int page = 0;
  for (auto _ : state) {
    page = 1 - page;
    cards.setRows(pages[static_cast<std::size_t>(page)], page * 10 + 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
}
BENCHMARK(BM_DesktopPageOfTen)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double cards = reporter.ms("BM_MovementPageChange/iterations:60");
  const double plain = reporter.ms("BM_PlainListPageChange/iterations:60");
  if (cards > 0 && plain > 0)
    std::printf(
        "a page change of 100 movement cards: %.2f ms (under 16), %.1fx a plain list of 100 "
        "rows (%.2f ms)\n",
        cards, cards / plain, plain);
  const double phone = reporter.ms("BM_PhoneAppendsFiftyPagesAndRefreshes/iterations:10");
  const double ten = reporter.ms("BM_DesktopPageOfTen/iterations:200");
  if (phone > 0 && ten > 0) {
    // Averages over the 50 appends and the refresh: 102 ms per iteration would give 2 ms each.
    // Early short lists and late long ones weigh the same.
    const double append = phone / (kPhonePages + 1);
    std::printf(
        "a phone page of 10 joining the grouped list (to 500 cards): %.3f ms each (under 5), "
        "%.1fx the desktop cards taking a page of 10 (%.3f ms)\n",
        append, append / ten, ten);
  }
  return 0;
}
