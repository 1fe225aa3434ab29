// The reprint widgets of the order history over a recording print holder: the print controls,
// the receipt-or-kitchen sheet, the kitchen reprint options and the print-failure banner, by
// pointer and keyboard, with their contrast.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/common/utils/logger.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/order_print_failure_banner.h"
#include "app/presentation/features/pos_order/widgets/print_controls.h"
#include "app/presentation/features/pos_order/widgets/print_receipt_type_bottom_sheet.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/pos_order/pos_order_print_fakes.h"
#include "tests/app/presentation/features/pos_order/pos_order_refund_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

namespace zelmora::reprint_widgets_test {

using print_test::qs;
using print_test::RecordingPrinter;
using print_test::station;

// Builds one order line. Omitting `qty` gives 1, while passing std::nullopt leaves the quantity
// unset, which the selection test uses to check that such a row still reads "x1".
OrderItem kitchenLine(const char* id, const char* product, const char* name,
                      std::optional<std::int64_t> qty = 1) {
  OrderItem item;
  item.id = qs(id);
  item.productId = qs(product);
  item.productName = qs(name);
  item.qty = qty;
  return item;
}

// Builds a completed order around the given lines. An empty `id` leaves order.id unset instead of
// storing an empty string, which is how the "no id" case gets an order that cannot be fetched.
// `id` is dereferenced, so it must not be null.
PosOrder orderWith(const char* id, std::vector<OrderItem> items) {
  PosOrder order;
  if (*id) order.id = qs(id);
  order.incrementId = 42;
  order.status = OrderStatusEnum::completed;
  order.orderItems = std::move(items);
  return order;
}

// Focuses `w` as Tab would and presses `key` on it.
void pressKey(zelmora_test::ScopedThrottleClock& throttle, QWidget* w, Qt::Key key) {
  // A null widget fails the test and returns from this helper alone; the calling test runs on to
  // its own checks.
  ASSERT_NE(w, nullptr);
  w->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w, key);
  // The throttle reads a clock moved by hand, so two presses in a row count as 300 ms apart
  // without the test sleeping.
  throttle.clock->advance(std::chrono::milliseconds(300));
}

// A page at 1280 x 800 whose root navigator the sheets open over.
struct SheetRig : payment_test::WidgetRig {
  // The empty widget is the navigator's base page. Depth 1 therefore means that no sheet is open,
  // which the tests rely on to check closing.
  SheetRig() { mount(new QWidget); }

  // Looks the sheet up afresh on each call, so it turns null as soon as the sheet is popped. It is
  // also null when the top route is something other than a BaseBottomSheet.
  BaseBottomSheet* frame() const {
    return root->depth() > 1 && root->top() ? dynamic_cast<BaseBottomSheet*>(root->top()->widget())
                                            : nullptr;
  }
  // Null means either that no sheet is open or that the open sheet has no child of that type and
  // name.
  template <class W = QWidget>
  W* find(const QString& name) const {
    return frame() ? frame()->findChild<W*>(name) : nullptr;
  }
  // A sheet counts as shown once its frame carries no graphics effect; after that the whole window
  // must settle too. Sizes, contrast and screenshots are only meaningful after this wait.
  void waitShown() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame() && !frame()->graphicsEffect(); }, 3000));
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(root));
  }
  // Joins the texts of the title row's labels with '|', so an unexpected second label changes the
  // result and fails the comparison. A sheet must be open, as frame() is dereferenced directly.
  QString title() const {
    QStringList titles;
    for (auto* l : frame()->titleRow()->findChildren<QLabel*>()) titles << l->text();
    return titles.join(u'|');
  }
  void press(QWidget* w, Qt::Key key = Qt::Key_Space) { pressKey(throttle, w, key); }
};

// ---- print controls ------------------------------------------------------------------------

TEST(PrintControls, DetailButtonLabelColourAndIconFollowThePrintedCount) {
  payment_test::WidgetRig rig;
  // Shared by the buttons of all three cases, so each case compares with the count it started
  // from, not with a fixed number.
  int taps = 0;
  // A count of 0 gives the plain "Print" in the text colour; above 0 the count goes into the label
  // and the ink turns primary. The last row shows that a button without an icon follows the same
  // rule.
  const struct {
    std::int64_t printed;
    bool icon;
    const char* label;
    QRgb ink;
  } cases[] = {{0, true, "Print", AppColors::text},
               {2, true, "Re - Print (2)", AppColors::primary},
               {1, false, "Re - Print (1)", AppColors::primary}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto* button = rig.mount(new PrintReceiptButton([&] { ++taps; }, c.printed, c.icon));
    EXPECT_EQ(button->title()->text(), qs(c.label));
    EXPECT_EQ(button->title()->palette().color(QPalette::WindowText), color(c.ink));
    EXPECT_EQ(button->icon() != nullptr, c.icon);
    if (button->icon()) EXPECT_EQ(button->icon()->asset(), qs("assets/icons/ic_print.svg"));
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    const int before = taps;
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    rig.throttle.clock->advance(std::chrono::milliseconds(300));
    EXPECT_EQ(taps, before + 1) << "Return presses it";
    // Takes the button out of the page so that the next case's contrast check over rig.root sees
    // only its own button.
    delete button;
  }
  // Never mounted and given an empty callback: this one is only asked whether setPrinted rewrites
  // the label of an existing button, here from 0 to 3.
  PrintReceiptButton reloaded({}, 0, false);
  reloaded.setPrinted(3);
  EXPECT_EQ(reloaded.title()->text(), qs("Re - Print (3)")) << "follows the reloaded order";
}

// The highlight needs a print holder, a non-empty order id and a recorded failure for that same
// id. Each false expectation takes away one of these; the "o2" one shows that a failure of "o1"
// does not leak to other orders.
TEST(PrintControls, RowIconIsHighlightedOnlyWhileTheOrderHasFailures) {
  auto printer = std::make_shared<RecordingPrinter>();
  const POSPrinterDevice bar = station("bar", "Bar", "127.0.0.1");
  EXPECT_FALSE(printActionHighlighted(nullptr, qs("o1"))) << "no print holder: plain";
  EXPECT_FALSE(printActionHighlighted(printer.get(), qs("o1")));
  printer->fail("o1", bar, "Connection refused");
  EXPECT_TRUE(printActionHighlighted(printer.get(), qs("o1")));
  EXPECT_FALSE(printActionHighlighted(printer.get(), qs(""))) << "no order id: plain";
  EXPECT_FALSE(printActionHighlighted(printer.get(), qs("o2")));

  // Painted: the highlighted face carries the red border and badge, the plain one none.
  auto redPixels = [](bool highlighted) {
    // The 40 x 40 button sits 10 pixels inside a white 60 x 60 image, which leaves room for a
    // badge that reaches past the button's edge.
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPrintActionButton(painter, QRect(10, 10, 40, 40), highlighted);
    // Painting has to be finished before the pixels are read back below.
    painter.end();
    int red = 0;
    // Counts exact matches of the border colour only. Pixels blended by smoothing at an edge do
    // not match, so the highlighted face is checked against a lower bound and not an exact number.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == color(PrintWarningColors::border).rgb()) ++red;
    return red;
  };
  EXPECT_GT(redPixels(true), 20);
  EXPECT_EQ(redPixels(false), 0);
}

// ---- receipt-or-kitchen sheet --------------------------------------------------------------

TEST(PrintReceiptTypeSheet, EachTileClosesTheSheetBeforeItsAction) {
  // Runs both tiles by pointer and by keyboard, four runs in all, each with a fresh rig because
  // choosing a tile closes the sheet.
  for (const bool byKeyboard : {false, true}) {
    for (const char* tile : {"printCustomerReceipt", "printKitchenTicket"}) {
      SCOPED_TRACE(std::string(tile) + (byKeyboard ? " by keyboard" : " by pointer"));
      SheetRig rig;
      // Each entry holds the action's name and the navigator depth at the moment it ran. The depth
      // is what proves the order: 2 would mean the sheet was still open, 1 that only the page was
      // left.
      std::vector<std::pair<std::string, int>> ran;
      // The modal is a task that lasts as long as the sheet. `done` is kept so that the end of the
      // test can check that the task finished as well.
      auto done = zelmora_test::start(PosOrderModal::showPrintReceiptTypeModal(
          rig.page, [&] { ran.emplace_back("customer", rig.root->depth()); },
          [&] { ran.emplace_back("kitchen", rig.root->depth()); }));
      ASSERT_NE(rig.frame(), nullptr);
      rig.waitShown();
      EXPECT_EQ(rig.title(), qs("Print"));
      QWidget* box = rig.frame()->box();
      EXPECT_GE(box->width(), 400);
      EXPECT_LE(box->width(), 600);
      auto* customer = rig.find<InkwellWidget>(qs("printCustomerReceipt"));
      auto* kitchen = rig.find<InkwellWidget>(qs("printKitchenTicket"));
      ASSERT_TRUE(customer && kitchen);
      EXPECT_EQ(customer->findChild<ElidedLabel*>()->fullText(), qs("Customer receipt"));
      EXPECT_EQ(kitchen->findChild<ElidedLabel*>()->fullText(), qs("Kitchen ticket"));
      // Both tiles must be the same size although their labels differ in length.
      EXPECT_EQ(customer->width(), kitchen->width());
      EXPECT_EQ(customer->height(), kitchen->height());
      // One of the four runs is enough for the contrast check and the screenshot. Comparing
      // through std::string compares the characters; two bare const char* would compare addresses.
      if (!byKeyboard && tile == std::string("printCustomerReceipt")) {
        EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
        rig.screenshot(qs("print_receipt_type_sheet.png"));
      }
      auto* target = rig.find<InkwellWidget>(qs(tile));
      if (byKeyboard)
        rig.press(target);
      else
        rig.click(target);
      // Exactly one entry: the other tile's action did not run and the chosen one did not run
      // twice.
      ASSERT_EQ(ran.size(), 1u);
      EXPECT_EQ(ran[0].first, tile == std::string("printCustomerReceipt") ? "customer" : "kitchen");
      EXPECT_EQ(ran[0].second, 1) << "the sheet is closed when the action runs";
      EXPECT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
    }
  }
}

// ---- kitchen reprint options ---------------------------------------------------------------

struct KitchenRig : SheetRig {
  // Shared with the open sheet, so a failure recorded or cleared here by a test reaches the sheet
  // while it is showing.
  std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
  std::shared_ptr<refund_test::FakeRefundInteractor> interactor =
      std::make_shared<refund_test::FakeRefundInteractor>();
  // The callbacks' log in call order, as "all", "device <id>", "items", "clear <id>" or "clear
  // all". Comparing the whole vector also proves that nothing else was called.
  std::vector<std::string> calls;
  std::vector<std::pair<std::vector<QString>, bool>> selections;  // ids, stations given
  std::shared_ptr<zelmora_test::TaskOutcome<void>> done;
  QStringList logged;
  // Declared before `log` on purpose: members are destroyed in reverse order, so the logger goes
  // before the directory it was given is removed.
  QTemporaryDir logDir;
  std::unique_ptr<Logger> log;

  KitchenRig() {
    Logger::Options options;
    // Collects the logger's console output in `logged` so a test can search it. The lambda holds
    // `this`, so the rig has to stay where it was built.
    options.console = [this](const QByteArray& bytes) { logged << QString::fromUtf8(bytes); };
    options.file.supportDir = logDir.path();
    log = std::make_unique<Logger>(options);
  }

  // Opens the sheet as the order actions do; `withHolder` false: no print holder.
  KitchenPrintOptionsBottomSheet* open(PosOrder order, std::vector<POSPrinterDevice> devices,
                                       bool withHolder = true) {
    // Copied before `order` is moved into the modal. The clear callbacks and the failure lookup
    // below use this copy, which is an empty string for an order without an id.
    const QString id = order.id.value_or(QString());
    // The print callbacks only record the call. The two clear callbacks also remove the failure
    // from `printer`, so the test can check the holder's state after a clear.
    KitchenPrintActions actions{
        .onPrintAll = [this] { calls.push_back("all"); },
        .onPrintDevice =
            [this](const POSPrinterDevice& d) { calls.push_back("device " + d.id.toStdString()); },
        .onPrintSelectedItems =
            [this](std::vector<QString> ids, std::optional<std::vector<POSPrinterDevice>> s) {
              // Notes only whether a station list came with the ids, not what it contained.
              calls.push_back("items");
              selections.emplace_back(std::move(ids), s.has_value());
            },
        .onClearDeviceFailure =
            [this, id](const POSPrinterDevice& d) {
              calls.push_back("clear " + d.id.toStdString());
              printer->clearPrintFailure(id, d.id);
            },
        .onClearAllFailures =
            [this, id] {
              calls.push_back("clear all");
              printer->clearPrintFailure(id);
            },
    };
    // Failures reach the sheet in two ways: as a list taken at this moment, and through the holder
    // for later changes. Without a holder only the list is left, and the sheet has to keep its
    // warnings right by itself.
    done = zelmora_test::start(PosOrderModal::showKitchenPrintOptionsModal(
        page, std::move(order), std::move(devices), printer->getFailuresForOrder(id),
        std::move(actions),
        {.printer = withHolder ? printer : nullptr, .interactor = interactor, .log = log.get()}));
    waitShown();
    return sheet();
  }
  KitchenPrintOptionsBottomSheet* sheet() const {
    return find<KitchenPrintOptionsBottomSheet>(qs("kitchenPrintOptions"));
  }
  InkwellWidget* tile(const char* name) const { return find<InkwellWidget>(qs(name)); }
  // Gives "(none)" both for a missing label and for one hidden within the tile, so a test can
  // expect absence as plain text. For an elided label it takes the full text, since the painted
  // one may be cut to the tile's width.
  static QString tileText(InkwellWidget* tile, const char* label) {
    auto* l = tile->findChild<ThemedLabel*>(qs(label));
    if (!l || !l->isVisibleTo(tile)) return qs("(none)");
    if (auto* e = qobject_cast<ElidedLabel*>(l)) return e->fullText();
    return l->text();
  }
  // A tile is in warning when its clear chip is shown. The chip must exist in the tile even when
  // hidden, as it is dereferenced without a check.
  static bool warning(InkwellWidget* tile) {
    return tile->findChild<InkwellWidget*>(qs("tileClear"))->isVisibleTo(tile);
  }
  // Walks kitchenItem_0, kitchenItem_1 and so on until an index is missing, so the rows must be
  // numbered without gaps. Returns the names of those whose failure mark is shown, in row order.
  QStringList markedItems() const {
    QStringList marked;
    for (int i = 0;; ++i) {
      auto* row = find<InkwellWidget>(qs("kitchenItem_") + QString::number(i));
      if (!row) break;
      if (row->findChild<ThemedLabel*>(qs("itemFailed"))->isVisibleTo(row))
        marked << row->findChild<ElidedLabel*>(qs("itemName"))->fullText();
    }
    return marked;
  }
  QString counter() const { return find<ThemedLabel>(qs("kitchenItemCounter"))->text(); }
  // "(hidden)" covers both an empty-state label that does not exist and one that is not shown.
  QString emptyText() const {
    auto* empty = find<ThemedLabel>(qs("kitchenItemsEmpty"));
    return empty && empty->isVisibleTo(frame()) ? empty->text() : qs("(hidden)");
  }
};

TEST(KitchenPrintOptions, ItemsComeFromTheOrderElseFromOneFetch) {
  OrderItem deleted = kitchenLine("l9", "p9", "Gone");
  // Any value marks the line as deleted; a default DateTime is enough.
  deleted.deletedAt = DateTime{};
  OrderItem billable = kitchenLine("l8", "p8", "Pool hour");
  billable.productType = ProductType::billable;
  // Deleted and billable lines do not count as kitchen items. In "own lines" one of two lines
  // remains, hence 1/1 and no fetch. In the second case none remains, so one fetch brings two
  // lines and the counter reads 2/2. Without an id there is nothing to ask for, so 0 fetches and
  // the empty text.
  const struct {
    const char* name;
    PosOrder order;
    std::optional<PosOrder> server;  // none: the fetch fails
    size_t fetches;
    const char* counter;  // none: the empty text
  } cases[] = {
      {"own lines", orderWith("o1", {kitchenLine("l1", "p1", "Pho"), deleted}), std::nullopt, 0,
       "1/1 món được chọn"},
      {"deleted or billable only", orderWith("o1", {deleted, billable}),
       orderWith("o1", {kitchenLine("l1", "p1", "Pho"), kitchenLine("l2", "p2", "Tea")}), 1,
       "2/2 món được chọn"},
      {"none on the server either", orderWith("o1", {}), orderWith("o1", {billable}), 1, nullptr},
      {"no id", orderWith("", {}), std::nullopt, 0, nullptr},
      {"fetch fails", orderWith("o1", {}), std::nullopt, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KitchenRig rig;
    // Cases without a server order get an answer that throws. "own lines" and "no id" must never
    // reach it, which their fetch count of 0 confirms.
    if (c.server)
      rig.interactor->orders[qs("o1")] = *c.server;
    else
      rig.interactor->detail.answer = [](const QString&) -> BaseResponse<PosOrder> {
        throw std::runtime_error("Connection refused");
      };
    auto* sheet = rig.open(c.order, {});
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(rig.title(), qs("Kitchen ticket"));
    // The fetch is asynchronous, so the item list and the number of calls are read only once
    // loading has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->loading(); }, 2000));
    sheet->setMode(KitchenPrintMode::byItem);
    // Checked after the switch to item mode, so a second fetch caused by changing the mode would
    // show up here too.
    EXPECT_EQ(rig.interactor->detail.calls.size(), c.fetches);
    if (c.counter) {
      EXPECT_EQ(rig.counter(), qs(c.counter));
      EXPECT_EQ(rig.emptyText(), qs("(hidden)"));
    } else {
      EXPECT_EQ(rig.emptyText(), qs("No matching product found"));
    }
    // Only a fetch that throws is logged. An order that is simply empty, or has no id, shows the
    // same empty text without a log entry.
    const bool failed = c.name == std::string("fetch fails");
    EXPECT_EQ(
        rig.logged.join(QString()).contains(qs("Failed to load order items for kitchen print")),
        failed);
    // Still usable by kitchen.
    sheet->setMode(KitchenPrintMode::byProfile);
    rig.click(rig.tile("printAllKitchens"));
    EXPECT_EQ(rig.calls, std::vector<std::string>{"all"});
  }
}

TEST(KitchenPrintOptions, StationTilesTitlesSubtitlesAndWarnings) {
  {
    // The block ends this rig, and with it the open sheet, before the second one is built.
    KitchenRig rig;
    rig.open(orderWith("o1", {kitchenLine("l1", "p1", "Pho")}), {});
    auto* all = rig.tile("printAllKitchens");
    EXPECT_EQ(KitchenRig::tileText(all, "tileTitle"), qs("All kitchens"));
    EXPECT_EQ(KitchenRig::tileText(all, "tileSubtitle"), qs("0 máy in bếp"));
    EXPECT_FALSE(KitchenRig::warning(all));
    rig.click(all);
    EXPECT_EQ(rig.calls, std::vector<std::string>{"all"}) << "no stations: still prints all";
  }
  KitchenRig rig;
  const POSPrinterDevice grill = station("grill", "Grill", "127.0.0.2");
  const POSPrinterDevice bar = station("bar", std::nullopt, "127.0.0.3");
  const POSPrinterDevice bare = station("bare", std::nullopt, std::nullopt);
  // Recorded before the sheet opens, so these arrive in its initial list. The failure of "bare"
  // belongs to order "o2", so that tile must stay plain in this sheet for "o1".
  rig.printer->fail("o1", grill, "Connection refused");
  rig.printer->fail("o1", bar, "out of paper");
  rig.printer->fail("o2", bare, "Connection refused");
  rig.open(orderWith("o1", {kitchenLine("l1", "p1", "Pho")}), {grill, bar, bare});
  // Covers the title fallbacks: the name if there is one, else the address, else the fixed "Máy In
  // Bếp", which also has no subtitle. The raw failure reason is turned into readable text, for
  // example "out of paper" into "Printer is out of paper".
  const struct {
    const char* tile;
    const char* title;
    const char* subtitle;
    const char* error;
  } rows[] = {
      {"printStation_0", "Grill", "IP: 127.0.0.2",
       "\u26A0\uFE0F Lỗi in: Cannot connect to printer"},
      {"printStation_1", "127.0.0.3", "IP: 127.0.0.3",
       "\u26A0\uFE0F Lỗi in: Printer is out of paper"},
      {"printStation_2", "Máy In Bếp", "(none)", "(none)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tile);
    auto* tile = rig.tile(row.tile);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(KitchenRig::tileText(tile, "tileTitle"), qs(row.title));
    EXPECT_EQ(KitchenRig::tileText(tile, "tileSubtitle"), qs(row.subtitle));
    EXPECT_EQ(KitchenRig::tileText(tile, "tileError"), qs(row.error));
    EXPECT_EQ(KitchenRig::warning(tile), row.error != std::string("(none)"));
  }
  EXPECT_TRUE(KitchenRig::warning(rig.tile("printAllKitchens")));
  // The subtitle counts the stations given, failing or not: three here, with two in warning.
  EXPECT_EQ(KitchenRig::tileText(rig.tile("printAllKitchens"), "tileSubtitle"), qs("3 máy in bếp"));
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.screenshot(qs("kitchen_print_options_by_kitchen.png"));
  // A station in warning can still be printed to, and its tile calls for that station alone.
  rig.click(rig.tile("printStation_1"));
  EXPECT_EQ(rig.calls, std::vector<std::string>{"device bar"});
}

// The print sheets built in the smallest and the largest window, at that window's scale:
// nothing cut.
TEST(KitchenPrintOptions, TheSheetsAtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    {
      SheetRig rig;
      // Sized before the modal is started, because the sheet takes its scale while it is being
      // built.
      zelmora_test::useWindowSize(rig.root, size);
      auto done = zelmora_test::start(PosOrderModal::showPrintReceiptTypeModal(
          rig.page, [] {}, [] {}));
      ASSERT_NE(rig.frame(), nullptr);
      rig.waitShown();
      zelmora_test::edgeShot(rig.root, qs("print_receipt_type_sheet"));
      // Closes the sheet and waits for its task to end, so that nothing of it is still running
      // when the rig goes out of scope.
      rig.root->pop();
      ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
    }
    KitchenRig rig;
    zelmora_test::useWindowSize(rig.root, size);
    // One failing named station and one plain nameless one put a warning tile and an ordinary tile
    // in the same picture.
    const POSPrinterDevice grill = station("grill", "Grill", "127.0.0.2");
    rig.printer->fail("o1", grill, "Connection refused");
    ASSERT_NE(rig.open(orderWith("o1", {kitchenLine("l1", "p1", "Pho")}),
                       {grill, station("bar", std::nullopt, "127.0.0.3")}),
              nullptr);
    zelmora_test::edgeShot(rig.root, qs("kitchen_print_options_by_kitchen"));
    rig.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.done->done; }, 2000));
  }
}

TEST(KitchenPrintOptions, ClearOneLeavesTheOtherStationsInWarningWithOrWithoutAHolder) {
  // Without a holder no change notice can reach the sheet, so the warnings must vanish through the
  // sheet's own handling of the clear.
  for (const bool withHolder : {true, false}) {
    SCOPED_TRACE(withHolder ? "holder" : "no holder");
    KitchenRig rig;
    const POSPrinterDevice grill = station("grill", "Grill", "127.0.0.2");
    const POSPrinterDevice bar = station("bar", "Bar", "127.0.0.3");
    rig.printer->fail("o1", grill, "Connection refused");
    rig.printer->fail("o1", bar, "Connection refused");
    rig.open(orderWith("o1", {kitchenLine("l1", "p1", "Pho")}), {grill, bar}, withHolder);
    auto* chip = rig.tile("printStation_0")->findChild<InkwellWidget*>(qs("tileClear"));
    EXPECT_EQ(chip->toolTip(), qs("Clear warning"));
    EXPECT_EQ(chip->findChild<ThemedLabel*>()->text(), qs("Clear"));
    rig.click(chip);
    // The chip lies inside a tile that prints when clicked. If the click also reached the tile,
    // "device grill" would be in the list.
    EXPECT_EQ(rig.calls, std::vector<std::string>{"clear grill"}) << "the chip does not print";
    EXPECT_FALSE(KitchenRig::warning(rig.tile("printStation_0")));
    EXPECT_TRUE(KitchenRig::warning(rig.tile("printStation_1")));
    // The all-kitchens tile stays in warning as long as at least one station does; here "bar" is
    // left.
    EXPECT_TRUE(KitchenRig::warning(rig.tile("printAllKitchens")));
    // Clear all, by keyboard.
    rig.press(rig.tile("printAllKitchens")->findChild<InkwellWidget*>(qs("tileClear")),
              Qt::Key_Return);
    EXPECT_EQ(rig.calls.back(), "clear all");
    EXPECT_FALSE(KitchenRig::warning(rig.tile("printStation_1")));
    EXPECT_FALSE(KitchenRig::warning(rig.tile("printAllKitchens")));
    EXPECT_TRUE(rig.printer->getFailuresForOrder(qs("o1")).empty());
  }
}

TEST(KitchenPrintOptions, SelectionToggleCounterAndPrintButton) {
  KitchenRig rig;
  auto* sheet = rig.open(orderWith("o1", {kitchenLine("l1", "p1", "Pho", 2),
                                          kitchenLine("l2", "p2", "Tea", std::nullopt)}),
                         {});
  rig.click(rig.find<InkwellWidget>(qs("modeByItem")));
  EXPECT_EQ(sheet->mode(), KitchenPrintMode::byItem);
  // Lines start out selected, so the toggle first offers to deselect.
  EXPECT_EQ(rig.counter(), qs("2/2 món được chọn"));
  EXPECT_EQ(
      rig.find<InkwellWidget>(qs("kitchenItem_1"))->findChild<ThemedLabel*>(qs("itemQty"))->text(),
      qs("x1"))
      << "no quantity reads 1";
  auto* toggle = rig.find<InkwellWidget>(qs("kitchenItemsToggleAll"));
  auto* print = rig.find<ButtonContainer>(qs("printSelectedItems"));
  EXPECT_EQ(toggle->findChild<ThemedLabel*>()->text(), qs("Deselect all"));
  EXPECT_FALSE(rig.find<InkwellWidget>(qs("kitchenItemsClearAll"))->isVisibleTo(sheet))
      << "no failures: no clear";
  rig.click(toggle);
  EXPECT_EQ(rig.counter(), qs("0/2 món được chọn"));
  EXPECT_EQ(print->label()->text(), qs("Print selected items (0)"));
  // The button is disabled at zero, and the click after it confirms that the callback is not
  // reached either.
  EXPECT_TRUE(print->options().disabled);
  rig.click(print);
  EXPECT_TRUE(rig.calls.empty()) << "nothing selected prints nothing";
  EXPECT_EQ(toggle->findChild<ThemedLabel*>()->text(), qs("Select all"));
  // A row toggles by pointer and by keyboard; its checkbox sets.
  rig.press(rig.find<InkwellWidget>(qs("kitchenItem_1")));
  rig.click(rig.find<InkwellWidget>(qs("kitchenItem_0")));
  // From an empty selection, row 1 and then row 0 were chosen, so the ids are l2, l1: the order of
  // selecting, not that of the rows. Clicking row 0 again removes l1, and its checkbox then
  // appends it once more, which gives the l2, l1 that is printed below.
  EXPECT_EQ(sheet->selectedIds(), (std::vector<QString>{qs("l2"), qs("l1")}));
  rig.click(rig.find<InkwellWidget>(qs("kitchenItem_0")));
  EXPECT_EQ(sheet->selectedIds(), std::vector<QString>{qs("l2")});
  rig.click(rig.find<InkwellWidget>(qs("kitchenItem_0"))->findChild<CheckBoxWidget*>());
  EXPECT_EQ(print->label()->text(), qs("Print selected items (2)"));
  rig.press(print, Qt::Key_Return);
  ASSERT_EQ(rig.selections.size(), 1u);
  EXPECT_EQ(rig.selections[0].first, (std::vector<QString>{qs("l2"), qs("l1")}))
      << "in selection order";
  EXPECT_FALSE(rig.selections[0].second) << "no station list";
  // The selection survives mode changes.
  rig.press(rig.find<InkwellWidget>(qs("modeByProfile")));
  EXPECT_EQ(sheet->mode(), KitchenPrintMode::byProfile);
  rig.press(rig.find<InkwellWidget>(qs("modeByItem")), Qt::Key_Return);
  EXPECT_EQ(rig.counter(), qs("2/2 món được chọn"));
}

TEST(KitchenPrintOptions, FailuresMarkTheirLinesAndFollowTheHolderWhileOpen) {
  KitchenRig rig;
  POSPrinterDevice drinks = station("drinks", "Drinks", "127.0.0.4");
  // Drinks now prints only product p2. Grill, with the same flag off and no products listed,
  // matches no product, so a line can be marked for it only through explicit line ids.
  drinks.setting.applyAllCategories = false;
  drinks.setting.productIds = {qs("p2")};
  POSPrinterDevice grill = station("grill", "Grill", "127.0.0.2");
  grill.setting.applyAllCategories = false;
  auto* sheet =
      rig.open(orderWith("o1", {kitchenLine("l1", "p1", "Pho"), kitchenLine("l2", "p2", "Tea"),
                                kitchenLine("l3", "p2", "Iced tea")}),
               {grill, drinks});
  sheet->setMode(KitchenPrintMode::byItem);
  EXPECT_EQ(rig.markedItems(), QStringList());
  // Recorded while open: the tile and the lines turn to warning without reopening.
  rig.printer->fail("o1", grill, "timed out", std::vector<QString>{qs("l1")});
  EXPECT_EQ(rig.markedItems(), QStringList{qs("Pho")}) << "by its line ids only";
  EXPECT_TRUE(KitchenRig::warning(rig.tile("printStation_0")));
  EXPECT_FALSE(KitchenRig::warning(rig.tile("printStation_1")));
  EXPECT_TRUE(rig.find<InkwellWidget>(qs("kitchenItemsClearAll"))->isVisibleTo(sheet));
  // Given without line ids, so the station's products decide: p2 covers both l2 and l3. Pho stays
  // marked from grill's failure, which makes three lines.
  rig.printer->fail("o1", drinks, "Connection refused");
  EXPECT_EQ(rig.markedItems(), (QStringList{qs("Pho"), qs("Tea"), qs("Iced tea")}))
      << "no line ids: the products its station prints";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.screenshot(qs("kitchen_print_options_by_item.png"));
  // Cleared on the holder directly, not through the sheet. Only the marks from drinks go; Pho
  // keeps the one from grill.
  rig.printer->clearPrintFailure(qs("o1"), qs("drinks"));
  EXPECT_EQ(rig.markedItems(), QStringList{qs("Pho")});
  // Another order's failure changes nothing here.
  rig.printer->fail("o2", drinks, "Connection refused");
  EXPECT_EQ(rig.markedItems(), QStringList{qs("Pho")});
  rig.click(rig.find<InkwellWidget>(qs("kitchenItemsClearAll")));
  EXPECT_EQ(rig.calls, std::vector<std::string>{"clear all"});
  EXPECT_EQ(rig.markedItems(), QStringList());
}

TEST(KitchenPrintOptions, KeyboardWalksModesAndTilesAndEscapeCloses) {
  KitchenRig rig;
  rig.open(orderWith("o1", {kitchenLine("l1", "p1", "Pho")}),
           {station("grill", "Grill", "127.0.0.2")});
  QWidget* first = rig.find(qs("modeByProfile"));
  ASSERT_NE(first, nullptr);
  // Keyboard focus needs an active window; without this QApplication::focusWidget() could be null
  // and the Tab walk would have no start.
  rig.root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(rig.root));
  first->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), first);
  QStringList walk{first->objectName()};
  // Three Tabs from the first mode button give four names. The loop stops early if focus is lost,
  // so no key is sent to a null widget and the comparison below reports the shorter walk.
  for (int i = 0; i < 3 && QApplication::focusWidget(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk << payment_test::WidgetRig::focusName();
  }
  EXPECT_EQ(walk, (QStringList{qs("modeByProfile"), qs("modeByItem"), qs("printAllKitchens"),
                               qs("printStation_0")}));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  // Focus ended on printStation_0, so Return prints to grill. The sheet stays open afterwards,
  // which lets the next key test Escape.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(rig.calls, std::vector<std::string>{"device grill"});
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(rig.root->depth(), 1) << "Escape closes the sheet";
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.done->done; }, 2000));
  EXPECT_EQ(rig.calls.size(), 1u) << "closing sends nothing";
}

// ---- print-failure banner ------------------------------------------------------------------

struct BannerRig : payment_test::WidgetRig {
  std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
  OrderPrintFailureSection* section = nullptr;

  BannerRig() {
    // The section is mounted for "o1" before any failure exists, so each banner in these tests
    // appears through the holder's change notice.
    section = mount(new OrderPrintFailureSection(printer, qs("o1")));
    column->addStretch();
  }
  // Null while the section is hidden, which is how the tests read "no banner". Pending deletions
  // are carried out first, so the widgets returned are the current ones.
  OrderPrintFailureBanner* banner() const {
    settle();
    return section->isVisible() ? section->banner() : nullptr;
  }
  // Widgets released with deleteLater stay children until the event loop deletes them. Running
  // these deletions now keeps findChildren from returning rows that have already been replaced.
  void settle() const { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  void press(QWidget* w, Qt::Key key = Qt::Key_Space) { pressKey(throttle, w, key); }
  // "head|detail" per row, in order.
  QStringList rows() const {
    QStringList out;
    if (!banner()) return out;
    // Pairs each head with the failure text under the same parent. The list follows the order in
    // which the rows are children of the banner, which the order checks depend on.
    for (auto* head : banner()->findChildren<ThemedLabel*>(qs("failureHead")))
      out << head->text() + u'|' +
                 head->parentWidget()->findChild<ElidedLabel*>(qs("failureText"))->fullText();
    return out;
  }
  // The row is the parent of its head label, and its reprint and clear buttons are looked up
  // inside it. `i` must be below the number of rows shown, and the banner must be visible.
  QWidget* rowWidget(int i) const {
    const auto heads = banner()->findChildren<ThemedLabel*>(qs("failureHead"));
    return heads.at(i)->parentWidget();
  }
};

TEST(OrderPrintFailureBanner, OneFailureIsOneRowAndItsCrossClearsItAtOnce) {
  BannerRig rig;
  EXPECT_EQ(rig.banner(), nullptr) << "no failure: nothing";
  rig.printer->fail("o1", station("bar", "Bar", "127.0.0.3"), "Connection refused");
  ASSERT_NE(rig.banner(), nullptr);
  // A single failure puts title and station in one line, and there is no separate button to
  // reprint all, since it would do the same as the row's own.
  EXPECT_EQ(rig.rows(), QStringList{qs("Kitchen print failed (Bar): |Cannot connect to printer")});
  EXPECT_EQ(rig.banner()->findChild<ButtonContainer*>(qs("reprintAllStations")), nullptr);
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.screenshot(qs("print_failure_banner_one.png"));
  rig.click(rig.banner()->findChild<ButtonContainer*>(qs("reprintStation")));
  ASSERT_EQ(rig.printer->reprints.size(), 1u);
  EXPECT_EQ(rig.printer->reprints[0].orderId, qs("o1"));
  EXPECT_EQ(rig.printer->reprints[0].deviceId, qs("bar"));
  EXPECT_TRUE(rig.printer->kitchens.empty()) << "not the whole kitchen ticket";
  rig.press(rig.banner()->findChild<InkwellWidget*>(qs("clearStation")));
  EXPECT_EQ(rig.banner(), nullptr) << "gone at once";
  EXPECT_TRUE(rig.printer->getFailuresForOrder(qs("o1")).empty());
}

TEST(OrderPrintFailureBanner, ANamelessStationShowsItsAddress) {
  BannerRig rig;
  rig.printer->fail("o1", station("s1", std::nullopt, "127.0.0.9"), "printerBusy");
  EXPECT_EQ(rig.rows(), QStringList{qs("Kitchen print failed (127.0.0.9): |Print queue is full — "
                                       "check paper and connection")});
  // With neither a name nor an address the label is empty; the "Máy In Bếp" fallback of the
  // sheet's tiles is not applied here.
  EXPECT_EQ(failureStationLabel(station("s2", std::nullopt, std::nullopt)), QString());
}

TEST(OrderPrintFailureBanner, SeveralFailuresReprintInListOrderAndClosingOneLeavesOneRow) {
  BannerRig rig;
  rig.printer->fail("o1", station("a", "A", "127.0.0.2"), "Connection refused");
  rig.printer->fail("o1", station("b", "B", "127.0.0.3"), "cover open");
  ASSERT_NE(rig.banner(), nullptr);
  // From two failures on, the rows carry only a bullet and the station, and the title moves to a
  // label of its own.
  EXPECT_EQ(rig.rows(), (QStringList{qs("• A: |Cannot connect to printer"),
                                     qs("• B: |Printer cover is open")}));
  auto* all = rig.banner()->findChild<ButtonContainer*>(qs("reprintAllStations"));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->label()->text(), qs("Reprint failed items"));
  EXPECT_EQ(rig.banner()->findChild<ThemedLabel*>(qs("failureTitle"))->text(),
            qs("Kitchen print failed"));
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.screenshot(qs("print_failure_banner_two.png"));
  rig.press(all, Qt::Key_Return);
  // One reprint per failed station, in row order. The counts below build on this: 2 after
  // reprinting all, 3 after B's own button.
  ASSERT_EQ(rig.printer->reprints.size(), 2u);
  EXPECT_EQ(rig.printer->reprints[0].deviceId, qs("a"));
  EXPECT_EQ(rig.printer->reprints[1].deviceId, qs("b"));
  rig.click(rig.rowWidget(1)->findChild<ButtonContainer*>(qs("reprintStation")));
  ASSERT_EQ(rig.printer->reprints.size(), 3u);
  EXPECT_EQ(rig.printer->reprints[2].deviceId, qs("b"));
  rig.click(rig.rowWidget(1)->findChild<InkwellWidget*>(qs("clearStation")));
  // With B gone the banner returns to the form for one failure, with the title inside the row and
  // no bullet.
  EXPECT_EQ(rig.rows(), QStringList{qs("Kitchen print failed (A): |Cannot connect to printer")});
  EXPECT_TRUE(rig.printer->kitchens.empty());
}

TEST(OrderPrintFailureBanner, AFailedVoidReprintsItsStoredLinesNotTheKitchenTicket) {
  payment_test::WidgetRig rig;
  // Uses a real bloc behind the printer instead of the recording one, so the path from a stored
  // failure to the handler of its job type is exercised.
  auto bloc = std::make_shared<PrinterDeviceBloc>(PrinterDeviceBlocDeps{});
  auto printer = std::make_shared<PrinterDeviceBlocPrinter>(bloc);
  PreparedKitchenPrint voided;
  voided.orderPrint.id = qs("o1");
  OrderItemPrint line;
  line.id = qs("l1");
  line.productName = qs("Phở bò");
  line.qty = 2;
  voided.orderPrint.orderItems = {line};
  // The content saved with the failed job. The reprint must hand back these lines and the cancel
  // flag, not build a new ticket from the order.
  PrintReprintContent content;
  content.prepared = voided;
  content.isCancel = true;
  PrintJobOptions options;
  options.orderId = qs("o1");
  options.itemIds = std::vector<QString>{qs("l1")};
  options.reprint = content;
  // Records the failure directly, as if a void had failed at the bar station, so no real print is
  // attempted.
  bloc->dispatcher().failJob(PrintDispatcher::buildMapDevice({station("bar", "Bar", "127.0.0.3")}),
                             PrintJobType::voidOrder,
                             std::make_exception_ptr(std::runtime_error("Connection refused")), {},
                             options);
  std::vector<PrintReprintJob> voids;
  std::vector<PrintReprintJob> kitchens;
  // A handler for each of the two job types, so a reprint sent down the wrong path lands in
  // `kitchens` and is noticed. The job is taken by value because a coroutine must own what it uses
  // after it is started.
  bloc->setReprintHandler(PrintJobType::voidOrder,
                          [&](PrinterDeviceBloc&, PrintReprintJob job) -> QCoro::Task<> {
                            voids.push_back(job);
                            co_return;
                          });
  bloc->setReprintHandler(PrintJobType::kitchen,
                          [&](PrinterDeviceBloc&, PrintReprintJob job) -> QCoro::Task<> {
                            kitchens.push_back(job);
                            co_return;
                          });
  auto* section = rig.mount(new OrderPrintFailureSection(printer, qs("o1")));
  ASSERT_NE(section->banner(), nullptr);
  rig.click(section->banner()->findChild<ButtonContainer*>(qs("reprintStation")));
  // The click only starts the reprint; the handler may run later from the event loop, so the test
  // waits before checking that the kitchen list is empty.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !voids.empty(); }, 3000));
  EXPECT_TRUE(kitchens.empty());
  EXPECT_EQ(voids[0].station.id, qs("bar"));
  EXPECT_EQ(voids[0].itemIds, std::vector<QString>{qs("l1")});
  ASSERT_TRUE(voids[0].content && voids[0].content->prepared);
  EXPECT_EQ(voids[0].content->prepared->orderPrint.orderItems.at(0).productName, qs("Phở bò"));
  EXPECT_TRUE(voids[0].content->isCancel);
  // The section goes first because it still holds the printer that works on this bloc; the bloc is
  // closed after nothing on the page uses it.
  delete section;
  bloc->close();
}

}  // namespace zelmora::reprint_widgets_test
