// The wide customer picker over the real customer list holder, a paging interactor, the real
// cart and virtual time: opening, search, the empty view, paging and refresh, the mark, create
// and detail from the picker, the figures asked per page, the keyboard and the looks.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "app/common/network/http_error.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_interactor.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_bottom_sheet.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_form_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_modal_title_widget.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/features/crm/crm_palette.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "tests/app/data/repositories/crm_fake_apis.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace zelmora;
using namespace zelmora::cart_view_test;
using zelmora_test::ManualTimerScheduler;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The last name is the same for everyone, so a search that reads only the first name decides the
// matches alone. The code comes from the id, as "K-42" for id "42", and a null first name is how
// the tests make a customer that belongs under "#".
Customer pickerCustomer(const QString& id, const QString& first, const QString& phone) {
  Customer c;
  c.id = id;
  c.code = u"K-"_s + id;
  c.firstName = first;
  c.lastName = u"Lee"_s;
  c.phoneNumber = phone;
  return c;
}

// Serves `all` in pages, filtered by a part of the first name; records every request.
class PagingInteractor final : public CustomerInteractor {
 public:
  // Served in exactly this order, so the position in the vector decides the page. Tests change it
  // directly, even while a picker is open, and the next request sees the change.
  std::vector<Customer> all;
  std::vector<QString> requests;  // "filter/page"
  // Checked on every customer list request, so a test can load pages first, set it and then watch
  // a refresh or a further page fail.
  bool fail = false;

  QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      std::optional<QString> filter, int pageSize, int pageIndex, std::optional<QString>) override {
    // A missing filter and an empty one are recorded alike, as "/1" for the first page, and both
    // match every customer because each string contains the empty one.
    const QString text = filter.value_or(QString());
    // Recorded before the failure check, so a request that fails is counted as well.
    requests.push_back(text + u'/' + QString::number(pageIndex));
    if (fail) throw std::runtime_error("offline");
    std::vector<Customer> found;
    for (const Customer& c : all)
      if (c.firstName.value_or(QString()).contains(text, Qt::CaseInsensitive)) found.push_back(c);
    std::vector<Customer> page;
    // Pages count from 1. With 25 matches and 20 a page, page 1 takes indexes 0 to 19, page 2
    // starts at 20 and gets 5, and page 3 starts at 40, past the end, and is a successful but
    // empty page. That empty page is what ends the list in the paging test.
    for (std::size_t i = static_cast<std::size_t>((pageIndex - 1) * pageSize);
         i < found.size() && page.size() < static_cast<std::size_t>(pageSize); ++i)
      page.push_back(found[i]);
    BaseResponse<PaginationResponse<Customer>> response;
    // The total is the number of matches, not the size of the page: page 1 of the full list
    // carries 20 customers and a total of 25. The phone strip's first figure is checked against
    // this number.
    response.isSuccess = true;
    response.data = PaginationResponse<Customer>{.data = page,
                                                 .total = static_cast<std::int64_t>(found.size())};
    co_return response;
  }
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<Customer>> getCustomerById(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<Customer>> createCustomer(Customer customer) override {
    // An id found nowhere in the served list, so a cart that holds "new-1" can only have got its
    // customer from this answer.
    customer.id = u"new-1"_s;
    co_return BaseResponse<Customer>{.data = customer, .errors = {}, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<Customer>> updateCustomer(UpdateCustomerRequest) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>> getCustomerAttributes()
      override {
    co_return {.data = std::vector<CustomerAttributeDefinition>{}, .errors = {}, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() override {
    co_return {.data = std::vector<DynamicSourcePreset>{}, .errors = {}, .isSuccess = true};
  }
  std::vector<CustomerAttributeDefinition> cachedAttributeDefinitions() const override {
    return {};
  }
  std::vector<DynamicSourcePreset> cachedPresets() const override { return {}; }
  void clearCaches() override {}
};

// The slot is shared: a sheet still open when its test ends answers after the test has gone.
template <typename T>
QCoro::Task<> awaitPick(QCoro::Task<std::optional<T>> shown,
                        std::shared_ptr<std::optional<std::optional<T>>> out) {
  *out = co_await std::move(shown);
}

// The stored feature switch the hub's sheets read, from a built-in document of the test's own.
void useStoredCrmSwitch(const QTemporaryDir& dir, bool on) {
  // Config is reached through static calls and so outlives a single test. It is reset here before
  // the new document is read, and again when the fixture is destroyed, so that one test's switch
  // does not carry into the next.
  Config::reset();
  const QString asset = dir.filePath(u"config.json"_s);
  QFile file(asset);
  // A failed ASSERT returns from this function only. It has to stand in a void helper such as this
  // one, since a constructor, from which the fixture calls it, cannot use ASSERT itself.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(on ? R"({"featureConfig": {"crm": true}})" : R"({"featureConfig": {"crm": false}})");
  // Closing flushes the buffered bytes to disk. Config opens the same path by name below and could
  // otherwise find the document empty.
  file.close();
  Config::Options options;
  options.assetPath = asset;
  options.env = EnvModel{};  // no address: nothing is fetched
  std::shared_ptr<SharedPreferences> prefs =
      SharedPreferences::empty(dir.filePath(u"prefs.json"_s));
  // Runs the start-up before returning, so the switch is in place when the fixture goes on to
  // build its sale and its sheets.
  zelmora_test::runTask(Config::ensureInitialized(
      [prefs]() -> QCoro::Task<std::shared_ptr<SharedPreferences>> { co_return prefs; }, options));
}

// Joins the real customer list holder to a paging server in memory and to virtual time. A test
// either mounts a picker of its own with mountPicker, which sets `picker`, or opens one through
// the hub with openHubPicker, which sets `sheetShown` and catches the answer in `result`. The hub
// reads the stored switch, while a mounted picker reads `crm`, so changing `crm` has no effect on
// the hub's sheets.
class CustomerPickerTest : public CartViewRig {
 protected:
  CustomerPickerTest() {
    useStoredCrmSwitch(configDir, true);
    signIn({UserPermissionEnum::kiosk_create_order});
    cart->add(InitCartEvent{});
    // "#" (no first name), digits, then letters; 25 in all.
    server->all.push_back(pickerCustomer(u"n0"_s, QString(), u"+14155550100"_s));
    // The first name starts with a digit, so this customer gets a section "7" of its own, between
    // "#" and the letters.
    server->all.push_back(pickerCustomer(u"d7"_s, u"7Eleven"_s, u"+14155550107"_s));
    // The initials go round A to E, so neighbours in the served list fall into different sections.
    // Page 1 holds n0, d7 and c0 to c17: A has c0, c5, c10, c15, B has c1, c6, c11, c16, C has c2,
    // c7, c12, c17, D has c3, c8, c13 and E has c4, c9, c14. Page 2 brings c18 to c22. The
    // keyboard and layout tests rely on this spread.
    for (int i = 0; i < 23; ++i) {
      const QChar initial(u'A' + i % 5);
      server->all.push_back(pickerCustomer(u"c"_s + QString::number(i),
                                           QString(initial) + u"na "_s + QString::number(i),
                                           u"+1415555"_s + QString::number(1000 + i)));
    }
    // Figures for every phone asked.
    figures->metricsFor = [](const std::vector<QString>& phones) {
      std::vector<Customer360MetricsDto> answer;
      for (const QString& phone : phones) {
        Customer360MetricsDto m;
        m.phone = phone;
        m.points = 10;
        answer.push_back(m);
      }
      // One entry for each phone asked, in the order asked, so no customer is left without
      // figures.
      return answer;
    };
    settle();
  }
  ~CustomerPickerTest() override {
    // The holders are closed here while the timers, the server and the rest of the fixture still
    // exist, since members are destroyed only after this body has run.
    customers->close();
    gcCart->close();
    Config::reset();
  }

  void settle() {
    // Several rounds, because handling one event can post another that only a later round
    // delivers. This does not wait for real time, so animations need qWaitFor or
    // waitUntilWindowSettled instead.
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
  }
  // Past the list holder's 500 ms wait, then the answer.
  void loadSettles() {
    // The virtual clock has to move before the events are drained: the request starts when the 500
    // ms wait runs out, and its answer is then carried on by the event loop. 600 ms is past that
    // wait, so one call completes one pending load.
    timers->advance(600ms);
    settle();
  }
  SaleHolders holders() {
    SaleHolders h;
    h.customers = customers;
    h.user = user;
    h.cart = cart;
    h.gcCart = gcCart;
    // Stands in for the detail sheet: it notes whose detail was asked for and at once hands back
    // `detailAnswer`, read at the time of the call. A test therefore sets the answer before
    // tapping the pencil, and leaves it unset for a detail closed without a customer.
    h.customerDetail = [this](QWidget*, Customer c) -> QCoro::Task<std::optional<Customer>> {
      detailOf.push_back(c.id.value_or(QString()));
      co_return detailAnswer;
    };
    return h;
  }
  // A picker of its own, over the fixture's holders and switch (not through the hub).
  CustomerBottomSheet* mountPicker(std::optional<QString> key = std::nullopt) {
    CustomerPickerDeps d;
    d.customers = customers;
    d.user = user;
    // Read through the fixture at each call rather than copied, so the picker and its figures see
    // the value `crm` has at that moment. Tests still set it before mounting, as the create button
    // and the figures are expected to be absent from the start.
    d.crmSwitch = [this] { return crm; };
    d.newMetrics = [this] {
      // Counting here shows that figures are made once for a sheet, and not at all while the
      // switch is off.
      ++metricsMade;
      return std::make_shared<CustomerMetricsCubit>(figures, [this] { return crm; });
    };
    d.createCustomer = [this](QWidget*) -> QCoro::Task<std::optional<Customer>> {
      ++createOpened;
      co_return std::nullopt;
    };
    d.showDetail = holders().customerDetail;
    d.timers = timers;
    picker = mount(new CustomerBottomSheet(std::move(d), std::move(key)));
    picker->resize(1000, 640);
    settle();
    return picker;
  }
  // The hub's sheet, its result caught in `result`.
  CustomerBottomSheet* openHubPicker(std::optional<QString> key = std::nullopt) {
    // Empties the slot in place. Afterwards an empty outer optional means the sheet is still open,
    // a filled one holding nothing means it closed without a customer, and a filled one holding a
    // customer means a pick.
    result.reset();
    if (!page->isVisible()) mount(new QWidget);  // shows the window
    auto shown = MainModal::showCustomerModal(page, holders(), std::move(key));
    runReporting(awaitPick(std::move(shown), resultSlot), u"test"_s);
    // Cleared so that the wait below cannot succeed on the sheet of an earlier opening. If no
    // sheet appears within 3 seconds this stays null, which callers check with ASSERT_NE.
    sheetShown = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          // Takes a visible picker found under the root, so a sheet that is still closing would be
          // found too. Tests that open a second picker first wait, through a QPointer, until the
          // old one is deleted.
          for (auto* sheet : root->findChildren<CustomerBottomSheet*>())
            if (sheet->isVisible()) sheetShown = sheet;
          return sheetShown != nullptr;
        },
        3000);
    // The opening animation runs in real time and the list's wait in virtual time, so both are
    // waited for, one after the other. Until the window rests, card positions and clicks could
    // miss.
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    settle();
    loadSettles();
    return sheetShown;
  }
  QStringList cardNames() const {
    // Reads `picker`, not `sheetShown`. A test that opened its sheet through the hub has to assign
    // the one to the other before calling this.
    QStringList names;
    for (const CustomerPickerRow& row : *picker->model()->rows())
      for (const Customer* c : row.cards) names << c->name();
    return names;
  }
  QStringList groups() const {
    QStringList keys;
    for (const CustomerPickerRow& row : *picker->model()->rows())
      if (row.isHeader) keys << row.group;
    return keys;
  }
  void tapCard(CustomerBottomSheet* sheet, const QString& id, const QString& control) {
    // A failed ASSERT in here leaves only this helper, so the calling test goes on and fails at
    // its own checks on the result.
    const auto at = sheet->positionOf(id);
    ASSERT_TRUE(at) << id.toStdString();
    // controlRect answers in viewport coordinates, so the row is scrolled into view and settled
    // before its rectangle is asked for. Taken the other way round, the click would land where the
    // card was before.
    sheet->list()->scrollTo(sheet->model()->index(at->first));
    settle();
    const QRect box = sheet->controlRect(at->first, at->second, control);
    ASSERT_FALSE(box.isEmpty()) << control.toStdString();
    // Puts taps made in one test at least a second apart on the throttle's clock, which does not
    // move with the picker's own timers.
    throttle.clock->advance(1s);
    // The cards are painted by a delegate and are not widgets, so the click goes to the viewport
    // at the control's centre and the sheet works out which control it hit.
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, box.center());
    settle();
  }
  // The face painted inside a card, just within its top left corner.
  QColor cardFace(const QString& id) {
    const auto at = picker->positionOf(id);
    // A customer that is not listed gives an invalid colour, which equals none of the theme
    // colours, so the comparison in the test fails rather than passing by chance.
    if (!at) return {};
    picker->list()->scrollTo(picker->model()->index(at->first));
    settle();
    const QRect box = picker->controlRect(at->first, at->second, u"card"_s);
    const QImage image = picker->list()->viewport()->grab().toImage();
    // The rectangle is in logical units and is used directly as image pixels, which needs a device
    // pixel ratio of 1. Six units in from both edges keeps the sample off the border and the
    // rounded corner.
    return image.pixelColor(box.topLeft() + QPoint(6, 6));
  }

  QTemporaryDir configDir;
  // Declared before `customers`, like `server` below, because members are initialised in order of
  // declaration and the list holder takes both in its initialiser.
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<PagingInteractor> server = std::make_shared<PagingInteractor>();
  std::shared_ptr<CustomerBloc> customers = std::make_shared<CustomerBloc>(
      server, [] { return std::optional<Shop>(); }, timers);
  std::shared_ptr<GCCartBloc> gcCart = std::make_shared<GCCartBloc>(auth, nullptr);
  zelmora_test::CallLog figureLog;
  // Writes to `figureLog`, so the log has to be declared first and to outlive it.
  std::shared_ptr<zelmora_test::FakeFigures> figures =
      std::make_shared<zelmora_test::FakeFigures>(figureLog);
  CustomerBottomSheet* picker = nullptr;
  CustomerBottomSheet* sheetShown = nullptr;
  std::shared_ptr<std::optional<std::optional<Customer>>> resultSlot =
      std::make_shared<std::optional<std::optional<Customer>>>();
  // A short name for the value inside the shared slot, which must be declared before it. It stays
  // bound to that one object, so the slot is emptied with reset() on the value; giving
  // `resultSlot` a new object would leave this reference behind.
  std::optional<std::optional<Customer>>& result = *resultSlot;
  std::vector<QString> detailOf;
  std::optional<Customer> detailAnswer;
  int metricsMade = 0;
  int createOpened = 0;
  bool crm = true;
};

TEST(CustomerPickerRules, TheMarkFollowsIdThenPhoneThenCode) {
  Customer c = pickerCustomer(u"42"_s, u"Jordan"_s, u"+14155550123"_s);
  struct Case {
    std::optional<QString> key;
    bool marked;
  };
  // Each of the three fields is enough on its own, but only as a whole: "4" is a part of the id
  // "42" and "4155550123" is the phone without its "+1", and neither marks the card.
  const Case cases[] = {{u"42"_s, true},         {u"+14155550123"_s, true}, {u"K-42"_s, true},
                        {u"4"_s, false},         {QString(), false},        {std::nullopt, false},
                        {u"4155550123"_s, false}};
  for (const Case& k : cases)
    EXPECT_EQ(isCustomerSelected(c, k.key), k.marked) << k.key.value_or(u"(none)"_s).toStdString();
  // A customer without id, phone or code must not be marked by an empty key, as would happen if
  // absent fields were read as empty strings and compared.
  Customer bare;
  EXPECT_FALSE(isCustomerSelected(bare, u""_s));
  EXPECT_FALSE(isCustomerSelected(bare, u"x"_s));

  c.email = u"j@example.test"_s;
  // Only the end is checked, so the test does not depend on how the phone number is written.
  // Without a phone, below, the separator has to go as well and the address stands alone.
  EXPECT_EQ(customerContactLine(c).endsWith(u" · j@example.test"_s), true);
  c.phoneNumber.reset();
  EXPECT_EQ(customerContactLine(c), u"j@example.test"_s);
}

TEST(CustomerPickerRules, RowsAreAHeaderThenPairsPerNonEmptyGroup) {
  const auto groups = std::make_shared<const std::vector<CustomerGroup>>(std::vector<CustomerGroup>{
      {u"#"_s, {pickerCustomer(u"a"_s, QString(), {})}},
      {u"B"_s, {}},
      {u"C"_s,
       {pickerCustomer(u"c1"_s, u"Cy"_s, {}), pickerCustomer(u"c2"_s, u"Cu"_s, {}),
        pickerCustomer(u"c3"_s, u"Ca"_s, {})}}});
  const auto rows = customerPickerRows(groups);
  // Group "#" gives a header and one row, the empty "B" gives nothing, not even a header, and "C"
  // with three customers gives a header, a pair and a single: 2 + 0 + 3 = 5. It is an ASSERT
  // because the rows are indexed next.
  ASSERT_EQ(rows->size(), 5u);
  EXPECT_TRUE((*rows)[0].isHeader);
  EXPECT_EQ((*rows)[1].cards.size(), 1u);
  EXPECT_EQ((*rows)[2].group, u"C"_s);
  EXPECT_EQ((*rows)[3].cards.size(), 2u);
  EXPECT_EQ((*rows)[4].cards.size(), 1u);
  // Compares addresses, not contents: the rows hold pointers, so the groups have to stay alive and
  // unchanged for as long as the rows are in use.
  EXPECT_EQ((*rows)[4].cards[0], &(*groups)[2].second[2]) << "the cards point into the groups";
}

// The delegate keeps the painted faces, initials tiles and badges: a row painted after other
// customers' rows must come out as the same row painted by a delegate that kept nothing.
TEST(CustomerPickerRules, ARowPaintedFromKeptImagesIsTheRowPaintedFresh) {
  const auto tiered = [](Customer c, const QString& tier) {
    c.tierName = tier;
    return c;
  };
  // Tiles of one colour with other initials, badges of one colour with other labels.
  QString sameColour = u"b0"_s;
  // Tries the ids b0, b1, b2 and so on until one gets the same avatar colour as a1. Two tiles then
  // differ only in their initials, which shows up a kept tile that is looked up by colour alone.
  for (int i = 1; CrmPalette::avatarIndex(sameColour) != CrmPalette::avatarIndex(u"a1"_s); ++i)
    sameColour = u"b"_s + QString::number(i);
  const auto groups = std::make_shared<const std::vector<CustomerGroup>>(std::vector<CustomerGroup>{
      {u"A"_s,
       {tiered(pickerCustomer(u"a1"_s, u"Ann"_s, u"+14155550101"_s), u"Regular"_s),
        tiered(pickerCustomer(u"a2"_s, u"Abe"_s, u"+14155550102"_s), u"VIP"_s)}},
      {u"B"_s,
       {tiered(pickerCustomer(sameColour, u"Bo"_s, u"+14155550103"_s), u"Frequent"_s),
        pickerCustomer(u"b2"_s, u"Bea"_s, u"+14155550104"_s)}}});
  CustomerPickerModel model([](const CustomerPickerRow&, int) { return QVariant(); },
                            [](const CustomerPickerRow& row) { return row.group; });
  model.setRows(customerPickerRows(groups));
  // Two groups of two customers give header, pair, header, pair, so the card rows painted below
  // are 1 and 3.
  ASSERT_EQ(model.rowCount(), 4);
  const auto paintRows = [&](std::initializer_list<int> rows) {
    // A new delegate for each call, so painting {3} starts with nothing kept, while {1, 3} reaches
    // row 3 with the images of row 1 already held.
    CustomerCardDelegate delegate(&model);
    delegate.setCrmExtras(true);
    delegate.setEditable(true);
    delegate.setSelectedKey(u"b2"_s);
    QImage image(640, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    for (int row : rows) {
      // Wipes the previous row, so the returned image shows only the last row in the list and any
      // difference must come from what the delegate kept.
      image.fill(Qt::white);
      // Half a pixel in, so the kept images are drawn at a pixel phase too.
      option.rect = QRect(3, 5, 601, 104);
      // One painter serves all the rows. Without the reset the half pixel shifts would add up, and
      // the second row would be painted a whole pixel in.
      painter.resetTransform();
      painter.translate(0.5, 0.5);
      delegate.paint(&painter, option, model.index(row));
    }
    // Ends the painting before the image is handed out, as the painter is still alive at the
    // return statement.
    painter.end();
    return image;
  };
  // Both orders are tried, since a stale image would show only in the row that is painted second.
  EXPECT_TRUE(paintRows({1, 3}) == paintRows({3})) << "the B row after the A row";
  EXPECT_TRUE(paintRows({3, 1}) == paintRows({1})) << "the A row after the B row";
}

TEST(CustomerPickerRules, ATapIsALeftPressAndReleaseThatDidNotDrag) {
  // A move event names no button as its cause but carries the held one in the buttons state, which
  // is why the move events below pass NoButton and still count as moves with the left button down.
  const auto mouse = [](QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    return QMouseEvent(type, QPointF(at), QPointF(at), button,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                       Qt::NoModifier);
  };
  ViewportTap tap;
  auto press = mouse(QEvent::MouseButtonPress, {10, 10});
  // One unit short of the drag slop, so this is the longest sideways move that still leaves a tap.
  // The drag further down moves by exactly the slop and already cancels it.
  auto nudge = mouse(QEvent::MouseMove, {10 + PullToRefresh::kDragSlop - 1, 10}, Qt::NoButton);
  auto release = mouse(QEvent::MouseButtonRelease, {12, 11});
  EXPECT_FALSE(tap.take(&press));
  EXPECT_FALSE(tap.take(&nudge));
  const auto taken = tap.take(&release);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->pressedAt, QPoint(10, 10));
  EXPECT_EQ(taken->releasedAt, QPoint(12, 11));
  // The first release used up the press, so a second one has nothing to pair with.
  EXPECT_FALSE(tap.take(&release)) << "one release, one tap";

  auto drag = mouse(QEvent::MouseMove, {10, 10 + PullToRefresh::kDragSlop}, Qt::NoButton);
  EXPECT_FALSE(tap.take(&press));
  EXPECT_FALSE(tap.take(&drag));
  // Once the slop has been reached the press is lost for good: the release at (12, 11) lies close
  // to where the press was and still does not count.
  EXPECT_FALSE(tap.take(&release)) << "a drag is no tap";

  auto right = mouse(QEvent::MouseButtonPress, {10, 10}, Qt::RightButton);
  auto rightRelease = mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton);
  EXPECT_FALSE(tap.take(&right));
  EXPECT_FALSE(tap.take(&rightRelease)) << "only the left button taps";
}

TEST_F(CustomerPickerTest, OpeningAsksForPageOneOnlyWhileNothingIsHeldAndKeepsTheSearch) {
  ASSERT_NE(openHubPicker(), nullptr);
  EXPECT_EQ(server->requests, std::vector<QString>{u"/1"_s}) << "an empty holder is asked";
  QTest::keyClicks(sheetShown->search()->input(), u"na 1"_s);
  loadSettles();
  // Four keys typed, one request with the whole text. The space and the digit matter: "na 1" finds
  // "Bna 1" and "Ana 10" to "Ena 19", 11 customers, so the holder is left with something to show
  // on the second opening.
  EXPECT_EQ(server->requests.back(), u"na 1/1"_s);
  QTest::keyClick(sheetShown->search()->input(), Qt::Key_Escape);
  settle();
  ASSERT_TRUE(result);
  // The outer optional is filled because the sheet has closed, and the inner one is empty because
  // nobody was picked.
  EXPECT_FALSE(*result);
  QPointer<CustomerBottomSheet> gone = sheetShown;
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 3000));

  const std::size_t asked = server->requests.size();
  ASSERT_NE(openHubPicker(), nullptr);
  // The search belongs to the list holder, which outlives the sheet, so a new sheet has to show
  // the text its list was filtered by.
  EXPECT_EQ(sheetShown->search()->controller().text(), u"na 1"_s);
  EXPECT_EQ(server->requests.size(), asked) << "customers held: nothing asked again";
  EXPECT_FALSE(sheetShown->model()->rows()->empty());
}

TEST_F(CustomerPickerTest, SectionsComeInTheHoldersOrderWithTheMarkedCard) {
  mountPicker(u"c3"_s);
  loadSettles();
  // c0 to c17 already reach all five letters, so page 1 shows every section, and page 2 only adds
  // cards to sections that exist.
  EXPECT_EQ(groups(), (QStringList{u"#"_s, u"7"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
  EXPECT_EQ(cardNames().size(), 20);
  // The marked card wears the accent face, the others the neutral one.
  EXPECT_EQ(cardFace(u"c3"_s), color(AppColors::primaryLight));
  EXPECT_EQ(cardFace(u"c1"_s), color(AppColors::surface));
  // Two cards a row, 96 units high, 8 apart; a later section 14 below the last row.
  const auto first = picker->positionOf(u"c0"_s);
  const auto second = picker->positionOf(u"c5"_s);
  ASSERT_TRUE(first && second);
  // c0 and c5 are the first two customers of section A in the order served, so they share its
  // first row, as slots 0 and 1.
  EXPECT_EQ(first->first, second->first);
  const QRect left = picker->controlRect(first->first, 0, u"card"_s);
  const QRect right = picker->controlRect(first->first, 1, u"card"_s);
  EXPECT_EQ(left.height(), Scale::px(Scale::w(96)));
  // QRect::right() is the last pixel inside the rectangle, left + width - 1, so the gap needs the
  // extra 1 taken off. The tolerance of 1.5 covers the rounding of scaled sizes to whole pixels.
  EXPECT_NEAR(right.left() - left.right() - 1, Scale::w(8), 1.5);
  EXPECT_NEAR(right.right(), picker->list()->viewport()->width() - 1, 1.5);
  // Attached before the second page is loaded, so it checks the model's signals while rows change,
  // and stops the run at the first broken rule.
  QAbstractItemModelTester tester(picker->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  picker->loadMore();
  loadSettles();
  EXPECT_EQ(cardNames().size(), 25);
}

TEST_F(CustomerPickerTest, ASearchThatFindsNobodyShowsNoDataAndAddCustomer) {
  mountPicker();
  loadSettles();
  EXPECT_NE(picker->currentPage(), picker->emptyView());
  QTest::keyClicks(picker->search()->input(), u"zz"_s);
  loadSettles();
  EXPECT_EQ(server->requests.back(), u"zz/1"_s);
  // The first load and one for "zz". The two keys came within the holder's wait, so no request for
  // a single "z" was sent.
  EXPECT_EQ(server->requests.size(), 2u) << "typing waits for one request";
  EXPECT_EQ(picker->currentPage(), picker->emptyView());
  ASSERT_NE(picker->addButton(), nullptr);
  EXPECT_TRUE(picker->addButton()->isVisible());
  click(picker->addButton());
  settle();
  EXPECT_EQ(createOpened, 1);

  // The clear button empties the search and lists everyone again.
  click(picker->search()->clearButton());
  loadSettles();
  EXPECT_EQ(server->requests.back(), u"/1"_s);
  EXPECT_NE(picker->currentPage(), picker->emptyView());

  // An empty shop with no search: no data, nothing to add.
  server->all.clear();
  picker->refresh();
  loadSettles();
  EXPECT_EQ(picker->currentPage(), picker->emptyView());
  EXPECT_FALSE(picker->addButton()->isVisible());
}

TEST_F(CustomerPickerTest, WithTheSwitchOffNothingOffersCreatingAndNoFiguresShow) {
  // Set before mounting. With the switch off the buttons are not merely hidden but never made, so
  // the tests look for null pointers.
  crm = false;
  mountPicker();
  loadSettles();
  EXPECT_EQ(picker->createButton(), nullptr);
  EXPECT_EQ(picker->addButton(), nullptr);
  EXPECT_EQ(metricsMade, 0);
  EXPECT_TRUE(figureLog.metricPhones.empty());
  QTest::keyClicks(picker->search()->input(), u"zz"_s);
  loadSettles();
  EXPECT_EQ(picker->currentPage(), picker->emptyView());
  EXPECT_EQ(picker->addButton(), nullptr);
}

TEST_F(CustomerPickerTest, EachPageAsksFiguresOnlyForItsNewPhones) {
  mountPicker();
  loadSettles();
  ASSERT_EQ(metricsMade, 1);
  ASSERT_EQ(figureLog.metricPhones.size(), 1u);
  // All 25 customers have a phone and no two share one, so the counts match the cards: 20 for the
  // first page and then only the 5 new ones.
  EXPECT_EQ(figureLog.metricPhones[0].size(), 20u);
  picker->loadMore();
  loadSettles();
  ASSERT_EQ(figureLog.metricPhones.size(), 2u);
  EXPECT_EQ(figureLog.metricPhones[1].size(), 5u);
  // A refresh brings the same phones: nothing asked.
  picker->refresh();
  loadSettles();
  EXPECT_EQ(figureLog.metricPhones.size(), 2u);
  EXPECT_EQ(metricsMade, 1);
  // The test keeps its own reference, so the figures outlive the sheet. Being closed afterwards
  // therefore shows that the sheet closes them itself and does not just let go of them.
  const std::shared_ptr<CustomerMetricsCubit> metrics = picker->metrics();
  delete picker;
  EXPECT_TRUE(metrics->isClosed()) << "the figures end with the sheet";
}

TEST_F(CustomerPickerTest, PullingDownAfterTheEndReloadsAndPagingWorksAgain) {
  mountPicker();
  loadSettles();
  picker->loadMore();
  loadSettles();
  // Page 2 was short with 5 customers, but the list ends only when page 3 comes back empty. From
  // then on loadMore must not reach the server until a refresh.
  picker->loadMore();  // the empty third page ends the list
  loadSettles();
  ASSERT_TRUE(picker->noMoreData());
  EXPECT_EQ(picker->footer()->status(), LoadStatus::noMore);
  const std::size_t asked = server->requests.size();
  picker->loadMore();
  loadSettles();
  EXPECT_EQ(server->requests.size(), asked) << "nothing more after the end";

  picker->list()->verticalScrollBar()->setValue(0);
  // Pulls 40 units past the threshold, so the release is well inside the range that starts a
  // refresh.
  drag(picker->list()->viewport(), QPoint(100, 10),
       QPoint(100, 10 + PullToRefresh::kThreshold + 40));
  loadSettles();
  EXPECT_EQ(server->requests.back(), u"/1"_s);
  EXPECT_EQ(picker->refresher()->controller()->status(), RefreshController::Status::completed);
  EXPECT_FALSE(picker->noMoreData());
  picker->loadMore();
  loadSettles();
  // The refresh put the page count back to 1 along with the end mark. If only the mark were
  // cleared, this request would ask for a later page and skip customers.
  EXPECT_EQ(server->requests.back(), u"/2"_s);

  // A refresh replaced by a search before it ran ends quietly: the search brings the list.
  picker->refresher()->controller()->reset();
  picker->refresher()->controller()->requestRefresh();
  picker->refresh();
  // Sent while the refresh is still inside the holder's 500 ms wait, so the search takes its place
  // and the refresh gets no answer of its own. The pull indicator must still finish and not keep
  // spinning.
  customers->add(SetCustomerFilterEvent{u"na"_s});
  loadSettles();
  EXPECT_EQ(picker->refresher()->controller()->status(), RefreshController::Status::completed);
  // Goes back to the full list, so that the count kept below is that of an unfiltered first page.
  customers->add(SetCustomerFilterEvent{QString()});
  loadSettles();

  // A failed refresh says so and keeps the cards.
  const qsizetype shown = cardNames().size();
  server->fail = true;
  picker->refresher()->controller()->reset();
  picker->refresher()->controller()->requestRefresh();
  picker->refresh();
  loadSettles();
  EXPECT_EQ(picker->refresher()->controller()->status(), RefreshController::Status::failed);
  EXPECT_EQ(cardNames().size(), shown);
  picker->loadMore();
  loadSettles();
  // A failed page has a status of its own. Shown as the end of the list, it would tell the user
  // that there are no more customers.
  EXPECT_EQ(picker->footer()->status(), LoadStatus::failed);
}

TEST_F(CustomerPickerTest, ACardTapClosesWithItsCustomerAndTheDetailsCustomerToo) {
  ASSERT_NE(openHubPicker(u"c2"_s), nullptr);
  tapCard(sheetShown, u"c4"_s, u"card"_s);
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->id, u"c4"_s);

  // The pencil opens the detail; what it hands back closes the picker with it.
  QPointer<CustomerBottomSheet> gone = sheetShown;
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 3000));
  detailAnswer = pickerCustomer(u"c1"_s, u"Bna 1"_s, u"+14155551001"_s);
  // The served c1 has no note, so finding "edited" in the result proves that the picker passes on
  // the detail's customer and not its own copy of the same id.
  detailAnswer->note = u"edited"_s;
  ASSERT_NE(openHubPicker(), nullptr);
  tapCard(sheetShown, u"c1"_s, u"edit"_s);
  EXPECT_EQ(detailOf, std::vector<QString>{u"c1"_s});
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->note, u"edited"_s);

  // A detail closed without a customer leaves the picker open.
  gone = sheetShown;
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 3000));
  detailAnswer.reset();
  ASSERT_NE(openHubPicker(), nullptr);
  tapCard(sheetShown, u"c1"_s, u"edit"_s);
  // The outer optional is still empty from openHubPicker, which means the sheet has not answered
  // at all; a sheet closed without a pick would have filled it.
  EXPECT_FALSE(result);
  EXPECT_TRUE(sheetShown->isVisible());
}

// On phones the hub hands over to the phone picker: full screen titled "Customer", over the
// caller's customer list, without the keyboard's inset, closing with the customer picked.
TEST_F(CustomerPickerTest, OnPhonesThePickerOpensFullScreenTitledCustomer) {
  // In force until the end of the test and set before the sheet is opened, since the hub chooses
  // between the wide and the phone picker by the layout.
  zelmora_test::ScopedCompactLayout compact;
  zelmora_test::useWindowSize(root, {390, 844});
  ASSERT_NE(openHubPicker(u"c2"_s), nullptr);
  BaseBottomSheet* frame = nullptr;
  // The picker sits somewhere inside its frame, so the search climbs the parents, beginning with
  // the sheet itself, and stops at the nearest frame.
  for (QWidget* up = sheetShown; up && !frame; up = up->parentWidget())
    frame = qobject_cast<BaseBottomSheet*>(up);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->box()->geometry(), root->rect()) << "full screen";
  ASSERT_NE(frame->titleRow(), nullptr);
  EXPECT_EQ(frame->findChild<CustomerModalTitleWidget*>(), nullptr);
  QStringList titles;
  for (auto* label : frame->titleRow()->findChildren<ThemedLabel*>()) titles << label->text();
  // Compares the whole list, so a second label in the title row would fail the test as well as a
  // wrong text.
  EXPECT_EQ(titles, QStringList{u"Customer"_s});
  EXPECT_EQ(frame->box()->layout()->contentsMargins().bottom(), Scale::px(Scale::w(16)))
      << "no keyboard inset";
  // cardNames reads `picker`, which only the mounting helpers set.
  picker = sheetShown;
  EXPECT_FALSE(cardNames().isEmpty()) << "the caller's list holder fills it";
  tapCard(sheetShown, u"c4"_s, u"card"_s);
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->id, u"c4"_s);
}

// The phone chips' own customer action goes through the hub: the phone picker puts its pick on
// the sale cart, and a picker closed by Escape leaves the cart's customer as it is.
TEST_F(CustomerPickerTest, ThePhoneChipsOwnPickerPutsThePickOnTheSaleCart) {
  zelmora_test::ScopedCompactLayout compact;
  zelmora_test::useWindowSize(root, {390, 844});
  auto* chips = mount(new FloatButtonGroupInfoMobileWidget(
      {.cart = cart, .sheets = MainModal::chipSheets(holders())}, {}));
  settle();
  const auto openPicker = [&]() -> CustomerBottomSheet* {
    click(chips->customerChip());
    // The sheet slides in over real time, which the manual timers do not drive, so this waits for
    // the enter animation and a margin before the virtual wait of the list is run.
    QTest::qWait(ModalRoute::kSheetEnterMs + 100);
    settle();
    loadSettles();
    return root->findChild<CustomerBottomSheet*>();
  };
  QPointer<CustomerBottomSheet> sheet = openPicker();
  ASSERT_TRUE(sheet);
  tapCard(sheet, u"c4"_s, u"card"_s);
  // The pick reaches the cart after the sheet has answered, through the event loop, so the cart is
  // polled for up to 3 seconds and not read at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->customer().has_value(); }, 3000));
  EXPECT_EQ(cart->customer()->id, u"c4"_s);
  EXPECT_EQ(chips->customerText(), cart->customer()->info());

  // The next opening finds its sheet with findChild, which would return the old one while it is
  // still closing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 3000));
  sheet = openPicker();
  ASSERT_TRUE(sheet);
  QTest::keyClick(sheet->list(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 3000));
  ASSERT_TRUE(cart->customer());
  // The cart must tell a picker closed without a customer from a request to remove the customer;
  // here the first must change nothing.
  EXPECT_EQ(cart->customer()->id, u"c4"_s);
}

// Through the cart footer: a customer created from the picker is attached by the form and stays
// attached (not toggled off by the footer), and dismissing the picker leaves the cart as it is.
TEST_F(CustomerPickerTest, CreatedFromThePickerTheCustomerStaysOnTheCart) {
  CartViewDeps d = deps();
  d.modals = MainModal::forCart(holders());
  auto* footer = mount(new BottomInfoWidget(d, [] {}));
  settle();
  click(footer->panel()->customerChip());
  loadSettles();
  auto* sheet = root->findChild<CustomerBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->createButton(), nullptr);
  click(sheet->createButton());
  settle();
  auto* form = root->findChild<CustomerFormWidget*>();
  ASSERT_NE(form, nullptr);
  // Sets the form's values through the field state, without key presses. The form is confirmed
  // with only a phone and a first name filled in.
  form->phoneField()->state().didChange(u"+14155559999"_s);
  form->firstNameField()->state().didChange(u"Mai"_s);
  click(form->confirmButton());
  settle();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return root->findChild<CustomerBottomSheet*>() == nullptr; }, 3000))
      << "both sheets close";
  ASSERT_TRUE(cart->activeCart().customer);
  // The id comes from the server's answer to createCustomer, so the customer on the cart is the
  // stored one and not the unsaved form data, which has no id.
  EXPECT_EQ(cart->activeCart().customer->id, u"new-1"_s);

  // Dismissed: the attached customer stays.
  click(footer->panel()->customerChip());
  loadSettles();
  sheet = root->findChild<CustomerBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  QTest::keyClick(sheet->search()->input(), Qt::Key_Escape);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return root->findChild<CustomerBottomSheet*>() == nullptr; }, 3000));
  ASSERT_TRUE(cart->activeCart().customer);
  EXPECT_EQ(cart->activeCart().customer->id, u"new-1"_s);
}

TEST_F(CustomerPickerTest, TheKeyboardWalksSearchCreateAndTheCards) {
  // c0 is the marked customer, but the keyboard cursor still starts at the first card, n0: the
  // mark and the cursor are separate.
  ASSERT_NE(openHubPicker(u"c0"_s), nullptr);
  CustomerBottomSheet* sheet = sheetShown;
  QWidget* searchInput = sheet->search()->input();
  EXPECT_EQ(QApplication::focusWidget(), searchInput);
  installFocusFrame(*qApp);
  QTest::keyClick(searchInput, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), sheet->createButton());
  EXPECT_NE(currentFocusFrame(), nullptr) << "focus shows on Create";
  QTest::keyClick(sheet->createButton(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), sheet->list())
      << QApplication::focusWidget()->metaObject()->className() << " "
      << QApplication::focusWidget()->objectName().toStdString();
  // The first card ("#"), then right, down across sections, left and up.
  const auto idAt = [&] {
    const auto [row, slot] = sheet->cursor();
    const Customer* c = sheet->customerAt(row, slot);
    return c ? c->id.value_or(QString()) : QString();
  };
  EXPECT_EQ(idAt(), u"n0"_s);
  // "#" and "7" have a single card each, so Right finds no neighbour in the row and goes on to the
  // next section, and Down from there enters A at its first column.
  QTest::keyClick(sheet->list(), Qt::Key_Right);
  EXPECT_EQ(idAt(), u"d7"_s) << "the next section's card";
  QTest::keyClick(sheet->list(), Qt::Key_Down);
  EXPECT_EQ(idAt(), u"c0"_s);
  QTest::keyClick(sheet->list(), Qt::Key_Right);
  EXPECT_EQ(idAt(), u"c5"_s);
  QTest::keyClick(sheet->list(), Qt::Key_Down);
  // Section A on page 1 is laid out as c0 c5 over c10 c15. Down keeps the right column within the
  // section, and again on the way into B, whose first row is c1 c6.
  EXPECT_EQ(idAt(), u"c15"_s);
  QTest::keyClick(sheet->list(), Qt::Key_Down);
  EXPECT_EQ(idAt(), u"c6"_s) << "into section B, in the same column";
  QTest::keyClick(sheet->list(), Qt::Key_Left);
  EXPECT_EQ(idAt(), u"c1"_s);
  QTest::keyClick(sheet->list(), Qt::Key_Up);
  // Up from B's first row goes to the last row of A and not to its first, and keeps the left
  // column.
  EXPECT_EQ(idAt(), u"c10"_s);
  // The focused card wears the focus frame.
  const auto [row, slot] = sheet->cursor();
  const QRect box = sheet->controlRect(row, slot, u"card"_s);
  const QImage shot = sheet->list()->viewport()->grab().toImage();
  // Samples one pixel below the card's top edge, halfway across, where the frame runs straight and
  // no text is painted.
  EXPECT_EQ(shot.pixelColor(box.center().x(), box.top() + 1), color(AppColors::focusFrame));

  QTest::keyClick(sheet->list(), Qt::Key_F2);
  settle();
  // No detail answer is set in this test, so the detail hands back nothing and the picker stays
  // open for the Return key that follows.
  EXPECT_EQ(detailOf, std::vector<QString>{u"c10"_s});
  QTest::keyClick(sheet->list(), Qt::Key_Return);
  settle();
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->id, u"c10"_s);

  QPointer<CustomerBottomSheet> gone = sheet;
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 3000));
  ASSERT_NE(openHubPicker(), nullptr);
  EXPECT_TRUE(lowContrastTexts(sheetShown->window()).isEmpty())
      << lowContrastTexts(sheetShown->window()).join(u"; "_s).toStdString();
  QTest::keyClick(sheetShown->list(), Qt::Key_Escape);
  settle();
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result) << "Escape closes without a customer";
}

TEST_F(CustomerPickerTest, Screenshots) {
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  // Set before any picker is mounted, as the figures are asked with the first page. The values
  // differ from card to card: the first gets Gold, 1250 and 0 points, the second VIP, 2500 and 10,
  // the third Silver, 3750 and 20, and the fourth Gold again.
  figures->metricsFor = [](const std::vector<QString>& phones) {
    std::vector<Customer360MetricsDto> answer;
    for (std::size_t i = 0; i < phones.size(); ++i) {
      Customer360MetricsDto m;
      m.phone = phones[i];
      m.revenue = 1250.0 * static_cast<double>(i + 1);
      m.points = static_cast<std::int64_t>(10 * i);
      m.tierName = i % 3 == 0 ? u"Gold"_s : (i % 3 == 1 ? u"VIP"_s : u"Silver"_s);
      answer.push_back(m);
    }
    return answer;
  };
  // Index 3 is c1, after n0, d7 and c0, and c1 is also the customer marked below. One card thus
  // shows the mark, an e-mail address and a birthday together.
  server->all[3].email = u"ana.lee@example.test"_s;
  server->all[3].dob = DateTime::local(1990, 7, 9, 0, 0);
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    const QString suffix = u"_"_s + QString::number(size.width()) + u"x"_s +
                           QString::number(size.height()) + u".png"_s;
    for (const bool on : {true, false}) {
      crm = on;
      mountPicker(u"c1"_s);
      picker->resize(size);
      loadSettles();
      EXPECT_TRUE(zelmora_test::writePng(
          picker->grab(),
          folder + (on ? u"/customer_picker"_s : u"/customer_picker_switch_off"_s) + suffix));
      EXPECT_TRUE(lowContrastTexts(picker).isEmpty())
          << lowContrastTexts(picker).join(u"; "_s).toStdString();
      if (on) {
        QTest::keyClicks(picker->search()->input(), u"zz"_s);
        loadSettles();
        EXPECT_TRUE(
            zelmora_test::writePng(picker->grab(), folder + u"/customer_picker_empty"_s + suffix));
        EXPECT_TRUE(lowContrastTexts(picker).isEmpty())
            << lowContrastTexts(picker).join(u"; "_s).toStdString();
        // The list holder is shared by all the pickers of this test and keeps its search, so
        // without this the next picker would open on "zz" and show no cards.
        customers->add(SetCustomerFilterEvent{QString()});
        loadSettles();
      }
      // The next mount only overwrites the pointer, so each picker is deleted before another is
      // built. Each size leaves three pictures: switch on, empty search and switch off.
      delete picker;
    }
  }
}

}  // namespace

namespace {

// The phone sheet's totals: only the summary answers; it counts the calls.
class PhonePickerSummary final : public CrmInteractor {
 public:
  // Left unset, the summary request fails with an error and does not answer zeros, which lets a
  // test tell how the strip treats a missing summary.
  std::optional<CrmKpi> summary;
  int asked = 0;

  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override {
    // Counted before the outcome is known, so failed requests are included.
    ++asked;
    if (!summary) co_return BaseResponse<CrmKpi>{.errors = Json("down"), .isSuccess = false};
    co_return BaseResponse<CrmKpi>{.data = summary, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override { co_return {}; }
  QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<CrmStats>> getStats(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(QString, int,
                                                                          int) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(QString, int,
                                                                                 int) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<CrmNote>> addNote(QString, QString) override { co_return {}; }
  bool supportsNotes() const override { return false; }
};

// Takes over the wide fixture with its server, holders and virtual time, and adds the compact
// layout and the summary. openHubPicker works here too and opens the phone sheet, but without the
// summary of this class, which only mountPhonePicker passes on.
class CustomerPhonePickerTest : public CustomerPickerTest {
 protected:
  // The phone sheet over the fixture's holders, filling a phone window.
  CustomerBottomSheet* mountPhonePicker(std::optional<QString> key = std::nullopt,
                                        QSize size = zelmora_test::kPhoneWindowSizes[0]) {
    // The window gets its phone size before the sheet is built, so the first layout is already
    // made for that width.
    zelmora_test::useWindowSize(root, size);
    CustomerPickerDeps d;
    d.customers = customers;
    d.user = user;
    d.crmSwitch = [this] { return crm; };
    d.newMetrics = [this] {
      ++metricsMade;
      return std::make_shared<CustomerMetricsCubit>(figures, [this] { return crm; });
    };
    d.createCustomer = [this](QWidget*) -> QCoro::Task<std::optional<Customer>> {
      ++createOpened;
      co_return std::nullopt;
    };
    d.showDetail = holders().customerDetail;
    d.timers = timers;
    d.interactor = summary;
    picker = mount(new CustomerMobileBottomSheet(std::move(d), std::move(key)));
    picker->resize(size);
    settle();
    return picker;
  }
  QStringList kpiValues() const {
    QStringList out;
    // A sheet without a strip gives an empty list, which no expected row of four figures equals.
    if (!picker->kpiStrip()) return out;
    for (CrmKpiCard* card : picker->kpiStrip()->cards()) out << card->valueLabel()->text();
    return out;
  }
  QRect cardOf(const QString& id) const {
    // Gives the place at the current scroll position and does not scroll, unlike tapCard. Gaps
    // between two cards can be compared because both are read without scrolling in between; a
    // customer that is not loaded gives an empty rectangle.
    const auto at = picker->positionOf(id);
    return at ? picker->controlRect(at->first, at->second, u"card"_s) : QRect();
  }

  // Being a member of the derived class, it starts after the wide fixture has been built and ends
  // before that fixture is taken down, so it covers the whole test body.
  zelmora_test::ScopedCompactLayout compact;
  std::shared_ptr<PhonePickerSummary> summary = std::make_shared<PhonePickerSummary>();
};

// One customer a row, 8 apart, under a grey heading; a later section 16 below the last row;
// the marked row in the accent face, the others light grey.
TEST_F(CustomerPhonePickerTest, OneCustomerARowUnderItsInitialWithTheMarkedRowInTheAccent) {
  mountPhonePicker(u"c5"_s);
  loadSettles();
  ASSERT_TRUE(picker->isPhoneForm());
  EXPECT_EQ(groups(), (QStringList{u"#"_s, u"7"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
  EXPECT_EQ(cardNames().size(), 20);
  // Headers carry no card and the other rows exactly one, hence at most one. With one card a row
  // the slot is 0 everywhere.
  for (const CustomerPickerRow& row : *picker->model()->rows()) EXPECT_LE(row.cards.size(), 1u);
  const QRect c0 = cardOf(u"c0"_s);
  const QRect c5 = cardOf(u"c5"_s);
  const QRect c15 = cardOf(u"c15"_s);  // the last of section A on page 1
  const QRect c1 = cardOf(u"c1"_s);    // the first of section B
  ASSERT_FALSE(c0.isEmpty() || c5.isEmpty() || c15.isEmpty() || c1.isEmpty());
  EXPECT_NEAR(c0.width(), picker->list()->viewport()->width(), 1.5) << "the whole width";
  EXPECT_NEAR(c5.top() - c0.bottom() - 1, Scale::w(8), 1.5);
  const double heading = QFontMetricsF(Theme::font(14, true)).height();
  // The space between the last row of A and the first of B is the 16 before a later section, the
  // heading's own text height and the 8 below it. c20 also belongs to A but comes with page 2, so
  // c15 is the last one here.
  EXPECT_NEAR(c1.top() - c15.bottom() - 1, Scale::w(16) + heading + Scale::w(8), 1.5);
  EXPECT_EQ(cardFace(u"c5"_s), color(AppColors::primaryLight));
  EXPECT_EQ(cardFace(u"c0"_s), color(AppColors::fieldFill));
  QAbstractItemModelTester tester(picker->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  picker->loadMore();
  loadSettles();
  EXPECT_EQ(cardNames().size(), 25);
}

// The strip: the list's total before the summary's, the summary's other counts, zeros without
// one; a pull-down asks the summary again.
TEST_F(CustomerPhonePickerTest, TheTotalsStripTakesTheListsCountAndTheSummarysOtherFigures) {
  // The total of 5400 is far from the 25 served, so each check shows which of the two sources the
  // first card is using.
  summary->summary =
      CrmKpi{.totalCustomers = 5400, .vipCount = 12, .todayCount = 3, .birthdayCount = 2};
  mountPhonePicker();
  ASSERT_NE(picker->kpiStrip(), nullptr);
  EXPECT_EQ(summary->asked, 1);
  EXPECT_EQ(kpiValues(), (QStringList{u"5400"_s, u"12"_s, u"3"_s, u"2"_s}))
      << "nothing listed yet: the summary's total";
  loadSettles();
  // 25 is the total the server reports with page 1, not the 20 cards loaded so far. The other
  // three figures have no counterpart in the list and stay with the summary.
  EXPECT_EQ(kpiValues(), (QStringList{u"25"_s, u"12"_s, u"3"_s, u"2"_s}));
  // One row of 152-unit cards, 56 high and 8 apart, wider than the phone: it scrolls sideways.
  const auto& cards = picker->kpiStrip()->cards();
  EXPECT_EQ(picker->kpiStrip()->height(), Scale::px(Scale::w(CrmKpiStrip::kPhoneHeight)));
  for (CrmKpiCard* card : cards) {
    EXPECT_EQ(card->width(), Scale::px(Scale::w(CrmKpiStrip::kPhoneCardWidth)));
    EXPECT_EQ(card->y(), cards.front()->y());
  }
  EXPECT_EQ(cards[1]->x() - cards[0]->x() - cards[0]->width(),
            Scale::px(Scale::w(CrmKpiStrip::kPhoneGap)));
  // The last card ends beyond the strip's right edge, which shows that the cards keep their width
  // and are not squeezed to fit.
  EXPECT_GT(cards.back()->x() + cards.back()->width(), picker->kpiStrip()->width());
  picker->refresh();
  loadSettles();
  EXPECT_EQ(summary->asked, 2) << "a refresh reloads the summary";
  delete picker;

  // Changed between two sheets, so the new one never sees a good summary. The list holder still
  // has its count, so the first figure is 25 while the others fall back to zero.
  summary->summary.reset();  // the summary fails
  mountPhonePicker();
  loadSettles();
  EXPECT_EQ(kpiValues(), (QStringList{u"25"_s, u"0"_s, u"0"_s, u"0"_s}));
  EXPECT_GE(summary->asked, 3);
}

TEST_F(CustomerPhonePickerTest, WithTheSwitchOffNoStripNoCreateAndNoFigures) {
  crm = false;
  // A summary is at hand, so the strip is missing because of the switch and not for want of
  // figures.
  summary->summary = CrmKpi{.totalCustomers = 5400};
  mountPhonePicker();
  loadSettles();
  EXPECT_EQ(picker->kpiStrip(), nullptr);
  EXPECT_EQ(summary->asked, 0);
  EXPECT_EQ(picker->createButton(), nullptr);
  EXPECT_EQ(metricsMade, 0);
  QTest::keyClicks(picker->search()->input(), u"zz"_s);
  loadSettles();
  EXPECT_EQ(picker->currentPage(), picker->emptyView());
  EXPECT_EQ(picker->addButton(), nullptr) << "no \"Add customer\" either";
  // Rows without the extras are shorter: no badge line kept.
  customers->add(SetCustomerFilterEvent{QString()});
  loadSettles();
  // Kept as a number, because this sheet is deleted before the one with the extras is built for
  // comparison.
  const int without = cardOf(u"c0"_s).height();
  crm = true;
  delete picker;
  mountPhonePicker();
  loadSettles();
  EXPECT_GT(cardOf(u"c0"_s).height(), without);
}

// Through the hub: the row's corner pencil opens the detail and what it hands back closes the
// picker with it; a tap on the row picks.
TEST_F(CustomerPhonePickerTest, TheCornerPencilOpensTheDetailAndARowTapPicks) {
  zelmora_test::useWindowSize(root, zelmora_test::kPhoneWindowSizes[1]);
  detailAnswer = pickerCustomer(u"c1"_s, u"Bna 1"_s, u"+14155551001"_s);
  detailAnswer->note = u"edited"_s;
  ASSERT_NE(openHubPicker(), nullptr);
  ASSERT_NE(qobject_cast<CustomerMobileBottomSheet*>(sheetShown), nullptr);
  const auto at = sheetShown->positionOf(u"c1"_s);
  ASSERT_TRUE(at);
  const QRect edit = sheetShown->controlRect(at->first, at->second, u"edit"_s);
  const QRect card = sheetShown->controlRect(at->first, at->second, u"card"_s);
  // The pencil's area lies inside the card's, so a tap on it hits both rectangles. The tap below
  // must open the detail, which means the pencil has to be tested before the card.
  EXPECT_EQ(edit.topRight(), card.topRight()) << "in the top right corner";
  EXPECT_GE(edit.width(), Theme::kMinTouchTarget);
  tapCard(sheetShown, u"c1"_s, u"edit"_s);
  EXPECT_EQ(detailOf, std::vector<QString>{u"c1"_s});
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->note, u"edited"_s);

  QPointer<CustomerBottomSheet> gone = sheetShown;
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 3000));
  ASSERT_NE(openHubPicker(), nullptr);
  tapCard(sheetShown, u"c4"_s, u"card"_s);
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->id, u"c4"_s);
}

TEST_F(CustomerPhonePickerTest, TheKeyboardWalksSearchCreateAndTheRows) {
  mountPhonePicker(u"c0"_s);
  loadSettles();
  // This sheet is mounted directly and not opened through the hub, so the test gives the search
  // field the focus itself. The Tab reason makes it count as keyboard focus.
  picker->search()->editor()->setFocus(Qt::TabFocusReason);
  installFocusFrame(*qApp);
  QTest::keyClick(picker->search()->editor(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), picker->createButton());
  QTest::keyClick(picker->createButton(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), picker->list());
  const auto idAt = [&] {
    const auto [row, slot] = picker->cursor();
    const Customer* c = picker->customerAt(row, slot);
    return c ? c->id.value_or(QString()) : QString();
  };
  EXPECT_EQ(idAt(), u"n0"_s);
  QTest::keyClick(picker->list(), Qt::Key_Down);
  EXPECT_EQ(idAt(), u"d7"_s) << "down is the next customer, across sections";
  QTest::keyClick(picker->list(), Qt::Key_Down);
  QTest::keyClick(picker->list(), Qt::Key_Down);
  // From d7 the two steps go to c0 and c5, the first two rows of section A; headings are passed
  // over and never hold the cursor.
  EXPECT_EQ(idAt(), u"c5"_s);
  QTest::keyClick(picker->list(), Qt::Key_Up);
  EXPECT_EQ(idAt(), u"c0"_s);
  const auto [row, slot] = picker->cursor();
  const QRect box = picker->controlRect(row, slot, u"card"_s);
  const QImage shot = picker->list()->viewport()->grab().toImage();
  // The pixel lies just inside the top edge at mid-width. c0 is the marked customer as well, so
  // the focus frame has to show on the accent face too.
  EXPECT_EQ(shot.pixelColor(box.center().x(), box.top() + 1), color(AppColors::focusFrame));
  QTest::keyClick(picker->list(), Qt::Key_F2);
  settle();
  EXPECT_EQ(detailOf, std::vector<QString>{u"c0"_s});
  EXPECT_TRUE(lowContrastTexts(picker).isEmpty())
      << lowContrastTexts(picker).join(u"; "_s).toStdString();
}

TEST_F(CustomerPhonePickerTest, Screenshots) {
  figures->metricsFor = [](const std::vector<QString>& phones) {
    std::vector<Customer360MetricsDto> answer;
    for (std::size_t i = 0; i < phones.size(); ++i) {
      Customer360MetricsDto m;
      m.phone = phones[i];
      m.revenue = 1250.0 * static_cast<double>(i + 1);
      m.points = static_cast<std::int64_t>(10 * i);
      m.tierName = i % 3 == 0 ? u"Gold"_s : (i % 3 == 1 ? u"VIP"_s : u"Silver"_s);
      answer.push_back(m);
    }
    return answer;
  };
  // Given before the sheet is mounted, as it asks for the summary at once. In the pictures the
  // first figure is still the list's 25, since the list has loaded by then.
  summary->summary =
      CrmKpi{.totalCustomers = 5400, .vipCount = 120, .todayCount = 3, .birthdayCount = 14};
  server->all[3].email = u"ana.lee@example.test"_s;
  server->all[3].dob = DateTime::local(1990, 7, 9, 0, 0);
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    for (const bool on : {true, false}) {
      crm = on;
      mountPhonePicker(u"c1"_s, size);
      loadSettles();
      // Narrow windows are where text runs out of room, so every size is checked for cut texts,
      // both with the extras and without.
      EXPECT_EQ(zelmora_test::cutTexts(picker), QStringList()) << size.width();
      EXPECT_TRUE(lowContrastTexts(picker).isEmpty())
          << lowContrastTexts(picker).join(u"; "_s).toStdString();
      zelmora_test::saveShot(
          picker,
          zelmora_test::sizedShotName(
              on ? u"customer_picker_phone"_s : u"customer_picker_phone_switch_off"_s, size));
      // Deleted before `crm` changes for the next round, so each picture shows a sheet built
      // entirely under one setting.
      delete picker;
    }
  }
}

}  // namespace
