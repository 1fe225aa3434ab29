// The vendors page over the shared holder and a scripted shop: the device search with its
// summary and empty states, the painted rows, the form sheet with its checks and what it sends,
// the delete and the form with their reloads, the last load winning, keyboard, contrast and
// pictures.
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include <deque>

#include "app/data/repositories/inventory/inventory_read_error.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/data/repositories/inventory/vendor_repository.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/vendor/bloc/vendor_detail_cubit.h"
#include "app/presentation/features/inventory/vendor/screens/inventory_vendor_screen.h"
#include "app/presentation/features/inventory/vendor/widgets/vendor_form_widget.h"
#include "app/presentation/features/inventory/vendor/widgets/vendor_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/snack_bar.h"
#include "tests/app/presentation/features/inventory/inventory_page_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace vendor_screen_test {

// The shop's vendors: every load answers the list as it is when the load starts (a gate holds
// the answer); saves and deletes are recorded, a delete takes the vendor away when accepted.
class ShopVendors final : public InventoryRepository, public VendorRepository {
 public:
  // Plays the server's list: tests change it directly, and the page sees the change with its next
  // load.
  std::vector<VendorModel> vendors;
  // One gate per load, taken from the front; a load that finds the queue empty answers without
  // waiting. The gates are borrowed and must outlive the loads that wait on them.
  std::deque<zelmora_test::CoroGate*> gates;
  int loads = 0;
  std::vector<VendorModel> creates;
  std::vector<VendorModel> updates;
  QStringList deletes;
  // Read after the save gate opens, so the value at that moment decides a held save.
  bool accept = true;
  bool deleteAnswer = true;
  zelmora_test::CoroGate* saveGate = nullptr;
  bool failLoads = false;  // a load raises as the repository does for a failed read

  // Nothing to list here, but the shared cubit takes the whole repository, and the delete test
  // loads the units to change a part of the state that is not the vendors.
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override { co_return {}; }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override { co_return {}; }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override {
    // Counted before the failure and before any gate, so failed and held loads count as well.
    ++loads;
    if (failLoads) throw InventoryReadError("permission_denied");
    zelmora_test::CoroGate* gate = nullptr;
    if (!gates.empty()) {
      gate = gates.front();
      gates.pop_front();
    }
    // Copied before the wait: a held load later answers with the old list even when a vendor was
    // deleted in the meantime. The test of the last load winning depends on this.
    std::vector<VendorModel> now = vendors;
    if (gate) co_await gate->wait();
    co_return now;
  }
  QCoro::Task<bool> createVendor(VendorModel vendor) override {
    // Recorded before the gate, so a save shows up in the list while it is still running.
    creates.push_back(vendor);
    if (saveGate) co_await saveGate->wait();
    co_return accept;
  }
  QCoro::Task<bool> updateVendor(VendorModel vendor) override {
    updates.push_back(vendor);
    if (saveGate) co_await saveGate->wait();
    co_return accept;
  }
  QCoro::Task<bool> deleteVendor(QString id) override {
    deletes << id;
    // A refused delete leaves the list alone, so a reload would bring the vendor back.
    if (deleteAnswer) std::erase_if(vendors, [&](const VendorModel& v) { return v.id == id; });
    co_return deleteAnswer;
  }
};

// Sets both parts even for empty texts, so level("", "") gives parts that are present but blank.
LocationDataModel level(const char* name, const char* value) {
  return {.name = QString::fromUtf8(name), .value = QString::fromUtf8(value)};
}

// A null argument leaves its field unset, while "" sets an empty text; the row must treat both as
// nothing to show.
VendorModel vendorOf(const char* id, const char* name, const char* code, const char* phone,
                     std::optional<LocationModel> location = std::nullopt) {
  VendorModel v;
  v.id = QString::fromLatin1(id);
  if (name) v.name = QString::fromUtf8(name);
  if (code) v.code = QString::fromUtf8(code);
  if (phone) v.phoneNumber = QString::fromUtf8(phone);
  v.location = std::move(location);
  return v;
}

// Four vendors with different gaps: v1 has everything, v2 no location, v3 no code and only an
// address line, v4 no name or phone, an empty code and blank parts. Tests use them by position and
// by id and count on there being four, so keep the order when changing them.
std::vector<VendorModel> sampleVendors() {
  LocationModel full{.country = level("Việt Nam", "VN"),
                     .city = level("Hồ Chí Minh", "79"),
                     .ward = level("Bến Nghé", "26734"),
                     .address = u"12 Lê Lợi"_s,
                     .postalCode = u"700000"_s};
  // Only empty parts: nothing to show.
  LocationModel blank{.country = level("", ""), .address = QString()};
  return {vendorOf("v1", "Công ty Cà phê Tây Nguyên", "NCC-001", "0283823456", full),
          vendorOf("v2", "Sữa Đà Lạt", "NCC-002", "0263382222"),
          vendorOf("v3", "Chợ Bến Thành", nullptr, "0909111222",
                   LocationModel{.address = u"Chợ Bến Thành, Quận 1"_s}),
          vendorOf("v4", nullptr, "", nullptr, blank)};
}

// Joins the page, its shared cubit and the scripted shop. The list is filled in the constructor,
// so a test can still change it before open() starts the first load.
class VendorRig : public inventory_page_test::InventoryPageRig {
 public:
  VendorRig() : InventoryPageRig(Currency::vnd) { shop->vendors = sampleVendors(); }
  // The order matters: a held save is let go first, so it ends while its form and cubit still
  // exist; then up to three sheets are popped until the page named "payment" is on top; the cubit
  // closes last.
  ~VendorRig() {
    if (saveGate.hasWaiters()) saveGate.open();
    for (int i = 0; i < 3 && root->top() && root->top()->settings().name != u"payment"_s; ++i) {
      root->pop();
      flush();
    }
    cubit->close();
  }
  // The factory gives a new detail cubit on each call, all over the one shop. It captures the rig,
  // so the rig must outlive the page. The rig's own timers let wait() move the search delay.
  InventoryVendorScreen* open() {
    return screen = openPage(new InventoryVendorScreen(
               {.cubit = cubit,
                .makeDetail = [this] { return std::make_shared<VendorDetailCubit>(shop); },
                .timers = timers}));
  }
  // Gives the ids in the order shown; empty while the model has no rows yet, and an empty text for
  // a vendor without an id.
  QStringList shownIds() const {
    QStringList ids;
    const auto& rows = screen->list()->rowsModel()->rows();
    if (rows)
      for (const VendorModel& v : *rows) ids << v.id.value_or(QString());
    return ids;
  }
  // Gives -1 when the vendor is not listed, so ask only for ids that are shown.
  int rowOf(const char* id) const { return int(shownIds().indexOf(QString::fromLatin1(id))); }
  void search(const QString& text) { InventoryPageRig::search(screen, text); }
  void tapControl(int row, const QString& control) {
    InventoryPageRig::tapControl(screen->list(), row, control);
  }
  // Null when no form is under the root; tests use this to tell that a form has closed, after a
  // flush.
  VendorFormWidget* form() const { return root->findChild<VendorFormWidget*>(); }
  // The form from "Add Vendor" (none) or from the row of `id`.
  VendorFormWidget* openForm(const char* id = nullptr) {
    if (id)
      tapControl(rowOf(id), VendorRowControl::edit);
    else
      click(screen->addButton());
    return sheet<VendorFormWidget>();
  }

  // Serves as both repositories: what the detail cubit saves or deletes and what the shared cubit
  // loads meet in one object.
  std::shared_ptr<ShopVendors> shop = std::make_shared<ShopVendors>();
  // Its initializer reads shop, so it has to stay declared after it.
  std::shared_ptr<InventoryCubit> cubit =
      std::make_shared<InventoryCubit>(shop, std::make_shared<inventory_page_test::NoMaterials>());
  InventoryVendorScreen* screen = nullptr;
  // Takes effect only once a test points shop->saveGate at it.
  zelmora_test::CoroGate saveGate;
};

TEST(VendorScreenTest, AFailedLoadShowsTheErrorViewAndRetryLoadsAgain) {
  VendorRig rig;
  // Set before open(), since opening the page starts the first load.
  rig.shop->failLoads = true;
  rig.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.screen->loadErrorView()->isVisible(); }, 2000));
  EXPECT_EQ(rig.screen->loadErrorView()->objectName(), u"vendorLoadError"_s);
  EXPECT_FALSE(rig.screen->emptyState()->isVisible()) << "a failure is not a shop without vendors";
  EXPECT_FALSE(rig.screen->summary()->isVisible()) << "no count of vendors that were not read";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.screenshot(u"vendor_page_load_error.png"_s);
  // By keyboard: Tab reaches the retry past the hidden list, Return presses it.
  const QStringList walk =
      payment_test::WidgetRig::tabWalk(rig.screen->search()->field()->input(), 2);
  // The walk lists its starting field too, so two Tabs give three names, with the retry last.
  ASSERT_EQ(walk.size(), 3);
  EXPECT_EQ(walk.back(), u"vendorRetry"_s) << walk.join(u", "_s).toStdString();
  // Lifted before the key press, because the retry starts its load from that press.
  rig.shop->failLoads = false;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.shownIds().size() == 4; }, 2000));
  EXPECT_FALSE(rig.screen->loadErrorView()->isVisible());
  EXPECT_EQ(rig.screen->summaryCount()->text(), u"4"_s);
}

// The typed text is matched against the vendors already loaded, so the number of loads stays at 1
// through all searches until loadData() is called.
TEST(VendorScreenTest, TheSearchFiltersOnTheDeviceWithItsCountAndEmptyStates) {
  VendorRig rig;
  rig.open();
  EXPECT_EQ(rig.shop->loads, 1);
  EXPECT_EQ(rig.shownIds(), (QStringList{u"v1"_s, u"v2"_s, u"v3"_s, u"v4"_s}));
  EXPECT_EQ(rig.screen->summaryCount()->text(), u"4"_s);
  // A null title means that rows are shown; summary and empty state are expected to swap, never to
  // show together.
  struct Case {
    QString search;
    QStringList ids;
    const char* empty;  // the title, none while rows show
    const char* hint;
  };
  for (const Case& c : std::vector<Case>{
           {u"NCC"_s, {u"v1"_s, u"v2"_s}, nullptr, nullptr},
           {u"SỮA ĐÀ"_s, {u"v2"_s}, nullptr, nullptr},
           {u"chợ"_s, {u"v3"_s}, nullptr, nullptr},
           {u"ncc-00"_s, {u"v1"_s, u"v2"_s}, nullptr, nullptr},
           {u"zzz"_s, {}, "No vendors found", "Search by name or code"},
       }) {
    SCOPED_TRACE(c.search.toStdString());
    rig.search(c.search);
    // The screen holds the search in lower case: "SỮA ĐÀ" is kept as "sữa đà" and finds "Sữa Đà
    // Lạt".
    EXPECT_EQ(rig.screen->searchText(), c.search.toLower());
    EXPECT_EQ(rig.shownIds(), c.ids);
    EXPECT_EQ(rig.screen->emptyState()->isVisible(), c.empty != nullptr);
    EXPECT_EQ(rig.screen->summary()->isVisible(), c.empty == nullptr);
    if (c.empty) {
      EXPECT_EQ(rig.screen->emptyText()->text(), QString::fromUtf8(c.empty));
      EXPECT_EQ(rig.screen->emptyHint()->text(), QString::fromUtf8(c.hint));
    } else {
      // The summary counts only the vendors that match.
      EXPECT_EQ(rig.screen->summaryCount()->text(), QString::number(c.ids.size()));
    }
  }
  // It waits 300 ms after the last change and sends nothing to the server.
  QLineEdit* input = rig.screen->search()->field()->input();
  // The last case left "zzz" in the field; selecting it makes the typed "s" replace it. After 299
  // ms the old search still holds, and one more millisecond brings in the new one.
  input->selectAll();
  QTest::keyClicks(input, u"s"_s);
  rig.wait(299);
  EXPECT_EQ(rig.screen->searchText(), u"zzz"_s);
  rig.wait(1);
  EXPECT_EQ(rig.screen->searchText(), u"s"_s);
  EXPECT_EQ(rig.shop->loads, 1);
  // A deleted vendor is neither listed nor counted; with only deleted ones there are none.
  rig.search(QString());
  // Marks v2, v3 and v4 as deleted in the shop; the page learns of it only by the loadData() that
  // follows.
  for (VendorModel& v : rig.shop->vendors)
    if (v.id != u"v1"_s) v.deletedAt = u"2026-01-02T03:04:05.000Z"_s;
  rig.screen->loadData();
  EXPECT_EQ(rig.shownIds(), (QStringList{u"v1"_s}));
  EXPECT_EQ(rig.screen->summaryCount()->text(), u"1"_s);
  // Removes v1, the one vendor not marked deleted. Three entries still arrive, yet with no search
  // set the title must be the one for a shop without vendors, not the one for a search without
  // matches.
  rig.shop->vendors.erase(rig.shop->vendors.begin());
  rig.screen->loadData();
  EXPECT_TRUE(rig.screen->emptyState()->isVisible());
  EXPECT_EQ(rig.screen->emptyText()->text(), u"No vendors yet"_s);
  EXPECT_EQ(rig.screen->emptyHint()->text(), u"Add Vendor"_s);
}

TEST(VendorScreenTest, RowLinesChipAndControls) {
  // The layout function is called directly with a plain box, so these checks need no page or
  // window.
  const QRect box(0, 0, 900, 0);
  const std::vector<VendorModel> vendors = sampleVendors();
  struct Case {
    const char* name;
    VendorModel vendor;
    bool phone, address, chip;
  };
  // The third vendor has an address text and no other parts, and still gets its line. The fourth
  // has a location and a code that are present but blank, and must get neither line nor chip.
  for (const Case& c : std::vector<Case>{
           {"everything", vendors[0], true, true, true},
           {"no address", vendors[1], true, false, true},
           {"no code", vendors[2], true, true, false},
           {"no phone, empty parts, empty code", vendors[3], false, false, false},
       }) {
    SCOPED_TRACE(c.name);
    const VendorRowGeometry g = layoutVendorRow(c.vendor, box);
    EXPECT_EQ(!g.phoneLine.isEmpty(), c.phone);
    EXPECT_EQ(!g.addressLine.isEmpty(), c.address);
    EXPECT_EQ(!g.codeChip.isEmpty(), c.chip);
    ASSERT_EQ(g.controls.size(), 2u);
    EXPECT_TRUE(g.controls[0].active && g.controls[1].active) << "always active";
    EXPECT_GE(g.controls[0].rect.width(), Theme::kMinTouchTarget);
    EXPECT_FALSE(g.controls[0].rect.intersects(g.name));
  }
  // Goes from the street up to the country; the postal code 700000 is stored but not shown.
  EXPECT_EQ(vendorAddressText(vendors[0]), u"12 Lê Lợi, Bến Nghé, Hồ Chí Minh, Việt Nam"_s);

  VendorRig rig;
  rig.open();
  // A tap on the row edits; the pencil edits; "Add Vendor" creates; each close reloads.
  const int loads = rig.shop->loads;
  // Both controls must open the same filled form; it is popped each time without a save.
  for (const QString& control : {VendorRowControl::row, VendorRowControl::edit}) {
    rig.tapControl(rig.rowOf("v2"), control);
    VendorFormWidget* form = rig.sheet<VendorFormWidget>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isEditing());
    EXPECT_EQ(form->nameField()->input()->text(), u"Sữa Đà Lạt"_s);
    rig.root->pop();
    rig.flush();
  }
  VendorFormWidget* form = rig.openForm();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->isEditing());
  rig.root->pop();
  rig.flush();
  // Two edits and one new form were closed, which makes three reloads although nothing was saved:
  // closing reloads whatever the outcome.
  EXPECT_EQ(rig.shop->loads, loads + 3);
  EXPECT_TRUE(rig.shop->creates.empty() && rig.shop->updates.empty()) << "dismissed unsaved";
}

TEST(VendorScreenTest, TheFormChecksOnSubmitAndSendsTrimmedFields) {
  // With sent set, the case expects one save and a closed form; without it, no save and the three
  // error texts. Codes over the limit have their own test below.
  struct Case {
    const char* name;
    const char* stored;  // the row edited, none: "Add Vendor"
    QString typedName, typedCode, typedPhone, typedAddress;
    QString nameError, codeError, phoneError;
    std::optional<VendorModel> sent;
  };
  // The location of v1 with only the address changed. The whole model is compared, so a lost ward
  // or postal code fails the case.
  LocationModel moved{.country = level("Việt Nam", "VN"),
                      .city = level("Hồ Chí Minh", "79"),
                      .ward = level("Bến Nghé", "26734"),
                      .address = u"9 Hàm Nghi"_s,
                      .postalCode = u"700000"_s};
  // Trimming touches only the ends: " (028) 3823-4567 " keeps its brackets, inner space and dash.
  // A code of exactly 25 characters is still accepted. A new vendor without an address is sent
  // with no location at all, not with an empty one.
  const std::vector<Case> cases = {
      {"name and phone of spaces",
       nullptr,
       u"   "_s,
       u""_s,
       u"  "_s,
       u""_s,
       u"Name is required"_s,
       {},
       u"Phone number is required"_s,
       std::nullopt},
      {"spaces removed, a code of spaces is none, no address: no location",
       nullptr,
       u"  Công ty Sữa Miền Nam "_s,
       u"   "_s,
       u" (028) 3823-4567 "_s,
       u"   "_s,
       {},
       {},
       {},
       VendorModel{.name = u"Công ty Sữa Miền Nam"_s, .phoneNumber = u"(028) 3823-4567"_s}},
      {"exactly 25 characters",
       nullptr,
       u"Rau"_s,
       QString(25, u'A'),
       u"1"_s,
       u" Chợ Bến Thành "_s,
       {},
       {},
       {},
       VendorModel{.name = u"Rau"_s,
                   .code = QString(25, u'A'),
                   .phoneNumber = u"1"_s,
                   .location = LocationModel{.address = u"Chợ Bến Thành"_s}}},
      {"an edit keeps the stored parts with the new address",
       "v1",
       u"Công ty Cà phê Tây Nguyên"_s,
       u" NCC-009 "_s,
       u"0283823456"_s,
       u"  9 Hàm Nghi"_s,
       {},
       {},
       {},
       VendorModel{.id = u"v1"_s,
                   .name = u"Công ty Cà phê Tây Nguyên"_s,
                   .code = u"NCC-009"_s,
                   .phoneNumber = u"0283823456"_s,
                   .location = moved}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig per case, so the lists of recorded saves start empty.
    VendorRig rig;
    rig.open();
    VendorFormWidget* form = rig.openForm(c.stored);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title()->text(), c.stored ? u"Edit Vendor"_s : u"Create Vendor"_s);
    EXPECT_EQ(form->saveButton()->label()->text(), c.stored ? u"Update"_s : u"Create"_s);
    VendorRig::typeCommitted(form->nameField(), c.typedName);
    VendorRig::typeCommitted(form->codeField(), c.typedCode);
    VendorRig::typeCommitted(form->phoneField(), c.typedPhone);
    VendorRig::typeCommitted(form->addressField(), c.typedAddress);
    // Nothing is checked while typing.
    EXPECT_EQ(VendorRig::errorOf(form->nameField()), QString());
    rig.click(form->saveButton());
    rig.flush();
    // A stored row must end in an update, a new vendor in a create.
    const std::vector<VendorModel>& saves = c.stored ? rig.shop->updates : rig.shop->creates;
    if (c.sent) {
      ASSERT_EQ(saves.size(), 1u);
      EXPECT_EQ(saves[0], *c.sent);
      EXPECT_EQ(rig.form(), nullptr) << "closed when accepted";
      // The form is gone by now, so the checks below, which read its fields, must not run.
      continue;
    }
    EXPECT_TRUE(rig.shop->creates.empty() && rig.shop->updates.empty());
    EXPECT_EQ(VendorRig::errorOf(form->nameField()), c.nameError);
    EXPECT_EQ(VendorRig::errorOf(form->codeField()), c.codeError);
    EXPECT_EQ(VendorRig::errorOf(form->phoneField()), c.phoneError);
  }
}

TEST(VendorScreenTest, ALongStoredCodeOneSaveAtATimeAndARefusal) {
  VendorRig rig;
  // Changed before open(), as a load copies the list when it starts. 26 is one character over the
  // limit.
  rig.shop->vendors[1].code = QString(26, u'B');
  rig.open();
  VendorFormWidget* form = rig.openForm("v2");
  ASSERT_NE(form, nullptr);
  // The stored 26 characters show with their count and must be shortened.
  EXPECT_EQ(form->codeField()->input()->text(), QString(26, u'B'));
  EXPECT_EQ(form->codeCounter()->text(), u"26/25"_s);
  // End puts the cursor after the last character, so the "C" is refused because the field is full.
  // The 26 stored characters must not be cut to 25 either.
  QTest::keyClick(form->codeField()->input(), Qt::Key_End);
  QTest::keyClicks(form->codeField()->input(), u"C"_s);
  EXPECT_EQ(form->codeField()->input()->text(), QString(26, u'B')) << "typing stops";
  rig.click(form->saveButton());
  EXPECT_EQ(VendorRig::errorOf(form->codeField()), u"Code must be 25 characters or less"_s);
  EXPECT_TRUE(rig.shop->updates.empty());
  // One character less brings the code to 25, and the same button now saves.
  QTest::keyClick(form->codeField()->input(), Qt::Key_Backspace);
  EXPECT_EQ(form->codeCounter()->text(), u"25/25"_s);
  // Refused: the spinner while it runs, a second tap starts nothing, then the snack bar, the
  // text kept and the button again.
  rig.shop->accept = false;
  // Holds the coming save inside the repository, which keeps the form in its saving state long
  // enough to be looked at.
  rig.shop->saveGate = &rig.saveGate;
  rig.click(form->saveButton());
  EXPECT_TRUE(form->isSaving());
  EXPECT_TRUE(form->saveButton()->isLoading());
  // Saves are recorded before they wait, so a second one started by this tap would make the count
  // 2.
  rig.click(form->saveButton());
  EXPECT_EQ(rig.shop->updates.size(), 1u);
  // The held save now reads accept as false and comes back refused.
  rig.saveGate.open();
  EXPECT_FALSE(form->isSaving());
  EXPECT_FALSE(form->saveButton()->isLoading());
  ASSERT_NE(SnackBar::current(form), nullptr);
  EXPECT_EQ(SnackBar::current(form)->textLabel()->fullText(), u"Failed to save vendor"_s);
  EXPECT_EQ(form->codeField()->input()->text(), QString(25, u'B'));
  EXPECT_EQ(rig.form(), form);
  // The gate is taken away as well, so the third tap runs through. It brings the count to 2: the
  // refused save and this one.
  rig.shop->accept = true;
  rig.shop->saveGate = nullptr;
  rig.click(form->saveButton());
  rig.flush();
  EXPECT_EQ(rig.shop->updates.size(), 2u);
  EXPECT_EQ(rig.form(), nullptr);
}

// A delete has three outcomes here: cancelled in the dialog, refused by the shop, and accepted.
// Only the last may load the list again.
TEST(VendorScreenTest, DeleteReloadsOnlyWhenAcceptedAndTheLastLoadWins) {
  VendorRig rig;
  rig.open();
  rig.tapControl(rig.rowOf("v3"), VendorRowControl::remove);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.dialogShown(); }, 3000));
  EXPECT_NE(rig.root->findChild<QWidget*>(u"confirmTitleIcon"_s), nullptr);
  rig.answerDialog(false);
  EXPECT_TRUE(rig.shop->deletes.isEmpty());
  // Taken after the cancelled dialog, as the base for the two load counts below.
  const int loads = rig.shop->loads;
  // Refused: the snack bar, no reload, the list as it was.
  rig.shop->deleteAnswer = false;
  rig.tapControl(rig.rowOf("v3"), VendorRowControl::remove);
  rig.answerDialog(true);
  EXPECT_EQ(rig.shop->deletes, QStringList{u"v3"_s});
  EXPECT_EQ(rig.shop->loads, loads);
  ASSERT_NE(SnackBar::current(rig.screen), nullptr);
  EXPECT_EQ(SnackBar::current(rig.screen)->textLabel()->fullText(), u"Failed to delete vendor"_s);
  EXPECT_EQ(rig.shownIds().size(), 4);
  // Accepted: no message, reloaded without the vendor, though an older load that still held it
  // answers after the reload.
  rig.wait(10000);
  // The ten seconds before this let the refusal's snack bar go, so the later check for no message
  // sees only what the accepted delete shows.
  rig.shop->deleteAnswer = true;
  zelmora_test::CoroGate older;
  // A single gate: the next loadData() takes it and is held, while the reload after the delete
  // finds the queue empty and answers first.
  rig.shop->gates = {&older};
  rig.screen->loadData();
  rig.tapControl(rig.rowOf("v3"), VendorRowControl::remove);
  rig.answerDialog(true);
  // The two are the held load and the reload after the delete.
  EXPECT_EQ(rig.shop->loads, loads + 2);
  EXPECT_EQ(rig.shownIds(), (QStringList{u"v1"_s, u"v2"_s, u"v4"_s}));
  // The held answer was copied before the delete and still contains v3; the page must drop it
  // because a newer load has already answered.
  older.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.shownIds(), (QStringList{u"v1"_s, u"v2"_s, u"v4"_s}));
  EXPECT_EQ(SnackBar::current(rig.screen), nullptr);
  // Another part of the shared state changes: the rows stay the same list.
  const auto* before = rig.screen->list()->rowsModel()->rows().get();
  {
    // The units belong to the same shared state, so this reaches the page's listener without
    // touching the vendors. The rows are compared by address: equal contents in a new list would
    // fail, as the model would have been given new rows for nothing.
    auto pending = rig.cubit->getAllUnits();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(rig.screen->list()->rowsModel()->rows().get(), before);
}

// Runs the whole keyboard path at both window sizes, each with a new rig, and takes its pictures
// along the way, so every step starts from the focus the previous one left.
TEST(VendorScreenTest, KeyboardModelContrastAndPictures) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    const QString suffix = u"%1x%2.png"_s.arg(size.width()).arg(size.height());
    VendorRig rig;
    rig.root->resize(size);
    rig.open();
    // Watches the model for the rest of the loop and aborts the run on a broken model rule, which
    // also covers the reloads after each closed form.
    QAbstractItemModelTester tester(rig.screen->list()->rowsModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    rig.settle();
    QLineEdit* search = rig.screen->search()->field()->input();
    EXPECT_EQ(payment_test::WidgetRig::tabWalk(search, 2),
              (QStringList{u"vendorSearch"_s, u"addVendor"_s, u"vendorList"_s}));
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    // Rows: Down takes the first, Right walks edit then delete with a drawn frame.
    VendorListView* list = rig.screen->list();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    // The third Right has nowhere further to go and must stay on remove, not wrap round to edit.
    for (const QString& control :
         {VendorRowControl::edit, VendorRowControl::remove, VendorRowControl::remove}) {
      QTest::keyClick(list, Qt::Key_Right);
      EXPECT_EQ(list->rowDelegate()->focusedControl(), control);
    }
    rig.screenshot(u"vendor_page_"_s + suffix);
    // Delete asks; Escape closes the dialog.
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_NE(rig.sheet<ConfirmationButtonGroupWidget>(), nullptr);
    EXPECT_EQ(inventory_page_test::InventoryPageRig::lowContrastOnSheet(
                  rig.onTop<ConfirmationButtonGroupWidget>()),
              QStringList());
    // Sent to the widget that has the focus inside the dialog, as a user's key would be; Escape
    // must count as a no, so nothing is deleted.
    QTest::keyClick(rig.focusInTop(), Qt::Key_Escape);
    rig.flush();
    EXPECT_FALSE(rig.dialogShown());
    EXPECT_TRUE(rig.shop->deletes.isEmpty());
    // Return on the row opens the form: Tab walks its fields, Return submits, Escape closes.
    list->setFocus();
    // Two Lefts go back from remove over edit to the row itself; without them Return would act on
    // the focused control, not on the row.
    QTest::keyClick(list, Qt::Key_Left);
    QTest::keyClick(list, Qt::Key_Left);
    QTest::keyClick(list, Qt::Key_Return);
    VendorFormWidget* form = rig.sheet<VendorFormWidget>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->nameField()->input()->hasFocus());
    // The name field has the focus from the start, so the list begins with the field after it. The
    // address is a multi-line input, where Tab must move on and not type a tab.
    const std::vector<QWidget*> order = {form->codeField()->input(), form->phoneField()->input(),
                                         form->addressField()->multiLineInput(),
                                         form->saveButton()};
    for (std::size_t i = 0; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
    EXPECT_EQ(inventory_page_test::InventoryPageRig::lowContrastOnSheet(form), QStringList());
    rig.screenshot(u"vendor_form_edit_"_s + suffix);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    rig.flush();
    EXPECT_EQ(rig.form(), nullptr);
    form = rig.openForm();
    ASSERT_NE(form, nullptr);
    // Return in the name field submits the untouched new form, which brings up its errors.
    QTest::keyClick(form->nameField()->input(), Qt::Key_Return);
    EXPECT_EQ(VendorRig::errorOf(form->nameField()), u"Name is required"_s);
    rig.settle();
    EXPECT_EQ(inventory_page_test::InventoryPageRig::lowContrastOnSheet(form), QStringList());
    rig.screenshot(u"vendor_form_errors_"_s + suffix);
    VendorRig::typeCommitted(form->nameField(), u"Rau"_s);
    VendorRig::typeCommitted(form->phoneField(), u"0909"_s);
    // Moves the rig's throttle clock on by 300 ms, so this second submit is not taken for a repeat
    // of the one that brought up the errors.
    rig.throttle.clock->advance(std::chrono::milliseconds(300));
    QTest::keyClick(form->phoneField()->input(), Qt::Key_Return);
    rig.flush();
    EXPECT_EQ(rig.shop->creates.size(), 1u);
    EXPECT_EQ(rig.form(), nullptr);

    // A second page with its own shop, as the first one's list is already filled.
    VendorRig empty;
    empty.shop->vendors.clear();
    empty.root->resize(size);
    empty.open();
    empty.settle();
    EXPECT_EQ(empty.screen->emptyText()->text(), u"No vendors yet"_s);
    EXPECT_EQ(payment_test::lowContrastTexts(empty.root), QStringList());
    empty.screenshot(u"vendor_page_empty_"_s + suffix);
    // No sample vendor has an "x" in its name or code. The search stays set over the reload, so
    // once the shop has vendors the title changes from "No vendors yet" to "No vendors found".
    empty.search(u"x"_s);
    empty.shop->vendors = sampleVendors();
    empty.screen->loadData();
    EXPECT_EQ(empty.screen->emptyText()->text(), u"No vendors found"_s);
    empty.settle();
    EXPECT_EQ(payment_test::lowContrastTexts(empty.root), QStringList());
    empty.screenshot(u"vendor_page_none_found_"_s + suffix);
  }
}

class VendorPhoneTest : public ::testing::TestWithParam<QSize> {
 protected:
  // A member of the fixture, so the compact layout is on before the test builds its rig and stays
  // on until the rig is gone.
  zelmora_test::ScopedCompactLayout compact;
};

TEST_P(VendorPhoneTest, EveryCardSwipesToDeleteAndThePullReadsTheVendorsAgain) {
  VendorRig rig;
  // Sized before the page opens, so it is laid out for the phone from the start.
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.open();
  rig.flush();
  rig.settle();
  EXPECT_FALSE(rig.screen->addButton()->isVisible());
  ASSERT_NE(rig.screen->phoneAddButton(), nullptr);
  EXPECT_FALSE(rig.screen->list()->controlRect(0, VendorRowControl::edit).isValid())
      << "the cards have no buttons";
  // Swiped in order, so the last pane opened belongs to v4; that is why the delete further down
  // expects v4.
  for (const char* id : {"v1", "v2", "v3", "v4"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(inventory_page_test::InventoryPageRig::swipe(rig.screen->list(), rig.rowOf(id)),
              QStringList{u"vendorSwipeDelete"_s});
  }
  RowActionPane* pane = rig.screen->list()->swipePane();
  const QRect card = rig.screen->list()->visualRect(pane->row());
  // On a card 360 wide the pane would be 72, give or take 2 for rounding.
  EXPECT_NEAR(pane->width(), card.width() * 0.2, 2) << "a fifth of the card";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_vendors_phone_swipe"_s);
  // The delete asks first; "Delete" takes the vendor away.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  rig.flush();
  // The Return went to the focused widget, the delete button of the open pane, and it may only
  // ask: the shop hears of it after the dialog's answer.
  ASSERT_TRUE(rig.dialogShown());
  rig.answerDialog(true);
  EXPECT_EQ(rig.shop->deletes, QStringList{u"v4"_s});
  // The pull reads the vendors again.
  const int loads = rig.shop->loads;
  // The count was taken after the delete and its own reload, so the one extra load comes from the
  // pull.
  inventory_page_test::InventoryPageRig::pullDown(rig.screen->list());
  rig.flush();
  EXPECT_EQ(rig.shop->loads, loads + 1);
  // The round button opens the form, a tap on a card too.
  rig.click(rig.screen->phoneAddButton());
  rig.flush();
  EXPECT_NE(rig.form(), nullptr);
}

TEST_P(VendorPhoneTest, AnEmptyShopShowsItsEmptyState) {
  VendorRig rig;
  // Emptied before the page opens, so the first load already answers with no vendors.
  rig.shop->vendors.clear();
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.open();
  rig.flush();
  rig.settle();
  EXPECT_TRUE(rig.screen->emptyState()->isVisible());
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_vendors_phone_empty"_s);
}

// Runs both phone tests once for each window size, with the size in the test's name.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, VendorPhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace vendor_screen_test
}  // namespace zelmora
