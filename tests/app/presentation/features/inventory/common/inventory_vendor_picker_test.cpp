// The warehouse/vendor picker: its entries and search without widgets, the sections and empty
// result of its sheet, picks and disabled entries, keyboard, contrast and pictures over the
// sample shop's vendors and warehouses.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>

#include "app/basekit/form_state.h"
#include "app/common/json/json_codec.h"
#include "app/presentation/features/inventory/common/widgets/select_warehouse_vendor_widget.h"
#include "app/presentation/features/inventory/common/widgets/vendor_warehouse_dropdown.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/inventory/inventory_picker_rig.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace inventory_vendor_picker_test {

using Rig = inventory_test::PickerRig<SelectVendorAndWarehouseBottomContent>;

// A null `phone` or `address` leaves that member at its default instead of storing an empty text,
// which is how `v2` below gets a name and nothing more to search.
VendorModel vendor(const char* id, const char* name, const char* phone = nullptr,
                   const char* address = nullptr) {
  VendorModel v{.id = QString::fromUtf8(id), .name = QString::fromUtf8(name)};
  if (phone) v.phoneNumber = QString::fromUtf8(phone);
  if (address) v.location = LocationModel{.address = QString::fromUtf8(address)};
  return v;
}

WarehouseModel warehouse(const char* id, const char* name, const char* code = nullptr) {
  WarehouseModel w{.id = QString::fromUtf8(id), .name = QString::fromUtf8(name)};
  if (code) w.code = QString::fromUtf8(code);
  return w;
}

// The order here fixes the row numbers used by the sheet tests. With the section titles counted,
// row 0 is "Vendor", 1 is `v1`, 2 is `v2`, 3 is "Warehouse" and 4 is `w1`.
const std::vector<VendorModel> kVendors = {
    vendor("v1", "An Phát", "0903 111 222", "12 Lê Lợi"),
    vendor("v2", "Bình Minh"),
};
const std::vector<WarehouseModel> kWarehouses = {warehouse("w1", "Central", "KHO-01")};

// Runs the same two steps on plain data, building the entries and then filtering them, and keeps
// the labels in entry order so that a case also checks the sorting.
QStringList labelsFor(const QString& query) {
  QStringList labels;
  for (const auto& e :
       filterVendorWarehouseEntries(vendorWarehouseEntries(kVendors, kWarehouses), query))
    labels << e.label;
  return labels;
}

TEST(InventoryVendorPickerTest, TheSearchReadsWhatACardShowsButNeverTheId) {
  struct Case {
    const char* query;
    QStringList labels;
  };
  // Blank queries keep the whole list. "kho-01" finds "KHO-01", so case is ignored, while "binh"
  // does not find "Bình", so accents count. "phát 0903" matches across the end of the name and the
  // start of the phone.
  const std::vector<Case> cases = {
      {"", {u"An Phát"_s, u"Bình Minh"_s, u"Central"_s}},
      {"   ", {u"An Phát"_s, u"Bình Minh"_s, u"Central"_s}},
      {"0903 111", {u"An Phát"_s}},   // the phone
      {" lê lợi ", {u"An Phát"_s}},   // a word of the address, trimmed
      {"kho-01", {u"Central"_s}},     // the code
      {"v1", {}},                     // the id is not searched
      {"binh", {}},                   // accents as typed
      {"phát 0903", {u"An Phát"_s}},  // the parts are joined by spaces
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(labelsFor(QString::fromUtf8(c.query)), c.labels);
  }
  // A vendor and a warehouse sharing an id: the vendor's name; a vendor without a name: the
  // warehouse's.
  const std::vector<WarehouseModel> shared = {warehouse("v2", "Shared store")};
  EXPECT_EQ(vendorWarehouseLabel(kVendors, shared, u"v2"_s), u"Bình Minh"_s);
  EXPECT_EQ(vendorWarehouseLabel({VendorModel{.id = u"v2"_s}}, shared, u"v2"_s), u"Shared store"_s);
  // An unknown id and a missing id both give `nullopt` rather than an empty label, so a caller can
  // tell "nothing to show" from a name.
  EXPECT_EQ(vendorWarehouseLabel(kVendors, shared, u"x"_s), std::nullopt);
  EXPECT_EQ(vendorWarehouseLabel(kVendors, shared, std::nullopt), std::nullopt);
}

TEST(InventoryVendorPickerTest, SectionsFollowTheKindsAndAnEmptySearchSaysWhy) {
  Rig rig;
  std::vector<std::pair<std::optional<QString>, std::optional<bool>>> changes;
  auto* field = rig.mount(new SelectWarehouseVendorWidget(
      {.vendors = kVendors,
       .warehouses = kWarehouses,
       .onChanged = [&](const std::optional<QString>& id, std::optional<bool> isVendor) {
         changes.emplace_back(id, isVendor);
       }}));
  EXPECT_EQ(field->text()->text(), u"Select warehouse or vendor"_s);
  // With nothing selected the clear button does not exist at all; it is null, not merely hidden.
  EXPECT_EQ(field->clearButton(), nullptr);
  rig.click(field->field());
  auto* sheet = rig.waitForSheet();
  ASSERT_NE(sheet, nullptr);
  // Attached before the first search, so the model's resets and row changes during the filtering
  // below are checked too. In `Fatal` mode a breach of the model contract aborts the run at the
  // spot.
  QAbstractItemModelTester tester(sheet->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(QApplication::focusWidget(), sheet->search()->input());
  EXPECT_EQ(rig.shownLabels(),
            (QStringList{u"Vendor"_s, u"An Phát"_s, u"Bình Minh"_s, u"Warehouse"_s, u"Central"_s}));
  // "kho" occurs only in the warehouse's code. The "Vendor" title goes together with its last
  // entry, so a section is never shown empty here.
  QTest::keyClicks(sheet->search()->input(), u"kho"_s);
  EXPECT_EQ(rig.shownLabels(), (QStringList{u"Warehouse"_s, u"Central"_s}));
  EXPECT_TRUE(sheet->search()->clearButton()->isVisible());
  rig.type(sheet->search()->input(), u" nowhere "_s);
  EXPECT_FALSE(sheet->list()->isVisible());
  EXPECT_EQ(sheet->emptyTitle()->text(), u"No result found"_s);
  // The query is repeated trimmed, without the spaces typed around it.
  EXPECT_EQ(sheet->emptyQuery()->text(), u"nowhere"_s);
  // The label repeats what the user typed. As plain text, characters such as `<` are shown as they
  // are and not read as markup.
  EXPECT_EQ(sheet->emptyQuery()->textFormat(), Qt::PlainText);
  rig.click(sheet->search()->clearButton());
  // Clearing the search brings back two titles and three entries.
  EXPECT_EQ(rig.shownLabels().size(), 5);
  // Down walks into the list over the title; Down, Down to the warehouse; Return picks it.
  QTest::keyClick(sheet->search()->input(), Qt::Key_Down);
  // Row 0 is the "Vendor" title, which cannot be current, so the first Down lands on row 1.
  EXPECT_EQ(sheet->list()->currentIndex().row(), 1);
  QTest::keyClick(sheet->list(), Qt::Key_Down);
  QTest::keyClick(sheet->list(), Qt::Key_Down);
  // From row 1 the two keys go to row 2 and then to row 4, stepping over the "Warehouse" title in
  // row 3.
  EXPECT_EQ(sheet->list()->currentIndex().row(), 4);
  QTest::keyClick(sheet->list(), Qt::Key_Return);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, u"w1"_s);
  // The flag tells the two kinds apart: `false` is a warehouse. The owner needs it because a
  // vendor and a warehouse may share an id.
  EXPECT_EQ(changes[0].second, false);
  rig.flush();
  EXPECT_EQ(rig.sheet(), nullptr);
}

TEST(InventoryVendorPickerTest, TheChosenEntryOnlyClosesAndADisabledOneStaysInert) {
  Rig rig;
  int changes = 0;
  auto* field = rig.mount(new SelectWarehouseVendorWidget(
      {.vendors = kVendors,
       .warehouses = kWarehouses,
       .selectedId = u"v1"_s,
       .onChanged = [&](const std::optional<QString>& id, std::optional<bool> isVendor) {
         ++changes;
         // In this part only the clear button may call back, and it reports no id and no kind. A
         // pick of the chosen entry that called back would fail here as well as in the count.
         EXPECT_EQ(id, std::nullopt);
         EXPECT_EQ(isVendor, std::nullopt);
       }}));
  EXPECT_EQ(field->text()->text(), u"An Phát"_s);
  ASSERT_NE(field->clearButton(), nullptr);
  rig.click(field->clearButton());
  EXPECT_EQ(changes, 1);
  rig.click(field->field());
  auto* sheet = rig.waitForSheet();
  ASSERT_NE(sheet, nullptr);
  // Clearing only reported to the owner, and the widget kept the `selectedId` it was built with.
  // Row 1 is therefore still the chosen entry, and picking it closes the sheet without a second
  // change.
  sheet->choose(1);  // the chosen one
  rig.flush();
  EXPECT_EQ(rig.sheet(), nullptr);
  EXPECT_EQ(changes, 1);

  // A sheet with a disabled entry, as the request editor opens it.
  std::vector<QString> picked;
  // Opens the sheet's content directly, without the field, because the disabled ids are an option
  // of the content.
  rig.root->open(BaseBottomSheet::route(
      new SelectVendorAndWarehouseBottomContent(
          {.vendors = kVendors,
           .warehouses = kWarehouses,
           .disabledIds = {u"v2"_s},
           .onChanged = [&](const std::optional<QString>& id,
                            std::optional<bool>) { picked.push_back(id.value_or(u"-"_s)); }}),
      {}));
  sheet = rig.waitForSheet();
  ASSERT_NE(sheet, nullptr);
  // Row 2 is `v2`, the disabled entry. The click goes to the viewport because that is the widget
  // of an item view that receives the mouse.
  const QRect disabled = sheet->list()->visualRect(sheet->model()->index(2));
  QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, disabled.center());
  sheet->choose(0);  // a section title
  // Nothing is expected to happen, so there is no event to wait for; the pause gives a wrongly
  // started close time to show.
  QTest::qWait(50);
  EXPECT_TRUE(rig.sheet() && rig.sheet()->isVisible());
  EXPECT_TRUE(picked.empty());
  const QRect first = sheet->list()->visualRect(sheet->model()->index(1));
  QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, first.center());
  // The same kind of click on an enabled row does pick, which shows that the earlier one was
  // refused and did not simply miss the list.
  EXPECT_EQ(picked, (std::vector<QString>{u"v1"_s}));
  rig.flush();
}

TEST(InventoryVendorPickerTest, TheFormDropdownOpensTheSheetAndTakesANewIdAsAUserChange) {
  // The forms outlive the fields attached to them.
  FormState form;
  // Locals are destroyed in reverse order, so both forms have to be declared above the rig. Each
  // field gets its own form, because the first stays invalid and would keep a shared `validate()`
  // false.
  FormState filled;
  Rig rig;
  std::vector<QString> changes;
  auto* empty = rig.mount(new VendorWarehouseDropdown({.form = &form,
                                                       .fieldName = u"sourceId"_s,
                                                       .label = u"Source"_s,
                                                       .sheetTitle = u"Choose source"_s}));
  rig.click(empty->dropdown()->button());
  QTest::qWait(50);
  // With neither vendors nor warehouses there is nothing to choose, and the button opens no sheet.
  EXPECT_EQ(rig.sheet(), nullptr);
  EXPECT_FALSE(form.validate());
  // Validating also puts the error on the dropdown itself, not only in the returned result.
  EXPECT_TRUE(empty->dropdown()->state().hasError());

  auto* field = rig.mount(new VendorWarehouseDropdown(
      {.form = &filled,
       .fieldName = u"destinationId"_s,
       .label = u"Destination"_s,
       .sheetTitle = u"Choose destination"_s,
       .vendors = kVendors,
       .warehouses = kWarehouses,
       .disabledIds = {u"v1"_s},
       .onChanged = [&](const QString& id) { changes.push_back(id); }}));
  // Invalid before the pick and valid after it: the verdict follows the value that the sheet
  // writes into the form.
  EXPECT_FALSE(filled.validate());
  field->dropdown()->button()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(field->dropdown()->button(), Qt::Key_Space);
  auto* sheet = rig.waitForSheet();
  ASSERT_NE(sheet, nullptr);
  // The refused pick leaves the sheet open, so the next line can go on using the same pointer.
  sheet->choose(1);  // v1 is disabled
  sheet->choose(4);  // the warehouse
  rig.flush();
  EXPECT_EQ(changes, (std::vector<QString>{u"w1"_s}));
  // The form holds the id while the button shows the label found for it.
  EXPECT_EQ(field->currentValue(), u"w1"_s);
  EXPECT_EQ(field->dropdown()->shownText(), u"Central"_s);
  EXPECT_TRUE(filled.validate());
  // Without this check for an unchanged id, setting a value again from outside would be reported
  // as if the user had changed it.
  field->apply(u"w1"_s);  // the same id again: nothing
  EXPECT_EQ(changes.size(), 1u);
}

// The dong shop's vendors or warehouses of the sample shop, read as the server sends them.
template <typename Record>
std::vector<Record> sampleRecords(const char* list) {
  // A file that cannot be opened gives an empty list, which the caller's `ASSERT_FALSE(...
  // .empty())` turns into a failure instead of a test over nothing.
  QFile f(zelmora_test::sourcePath(u"sample_backend/data/inventory.json"_s));
  std::vector<Record> out;
  if (!f.open(QIODevice::ReadOnly)) return out;
  const Json json = Json::parse(f.readAll().toStdString());
  for (const Json& item : json.at("shops").at("shop-hcm").at(list))
    out.push_back(Record::fromJson(item));
  return out;
}

TEST(InventoryVendorPickerTest, KeyboardContrastAndPicturesOverTheSampleShop) {
  const auto vendors = sampleRecords<VendorModel>("vendors");
  const auto warehouses = sampleRecords<WarehouseModel>("warehouses");
  ASSERT_FALSE(vendors.empty());
  ASSERT_FALSE(warehouses.empty());
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    // A new rig per size, so that no sheet, focus or layout of the first size carries over into
    // the second.
    Rig rig;
    rig.root->resize(size);
    auto* field = rig.mount(new SelectWarehouseVendorWidget(
        {.vendors = vendors,
         .warehouses = warehouses,
         .selectedId = warehouses.front().id,
         .onChanged = [](const std::optional<QString>&, std::optional<bool>) {}}));
    rig.settle();
    // The walk has two stops only because an id is selected; without one there is no clear button
    // to reach.
    EXPECT_EQ(payment_test::WidgetRig::tabWalk(field->field(), 1),
              (QStringList{u"vendorWarehouseField"_s, u"vendorWarehouseClear"_s}));
    field->field()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field->field(), Qt::Key_Return);
    ASSERT_NE(rig.waitForSheet(), nullptr);
    // The cast relies on the sheet being the top route, which is why its arrival is asserted
    // first. An empty list means that no text fell below the required contrast.
    EXPECT_EQ(
        payment_test::lowContrastTexts(static_cast<ModalFrame*>(rig.root->top()->widget())->box()),
        QStringList());
    rig.screenshot(u"inventory_vendor_sheet_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    // Sent to whichever widget holds the focus, so Escape must also work from inside the sheet and
    // not just on its frame.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    rig.flush();
    EXPECT_EQ(rig.sheet(), nullptr);
  }
}

}  // namespace inventory_vendor_picker_test
}  // namespace zelmora
