// The vendors page against the sample shop: the manager of the dong shop opens the section from
// the side menu and "Vendors" from its sidebar, reads the sample vendors, searches, creates
// "Công ty Sữa Miền Nam" with a phone and an address, types a new address for the vendor stored
// with country, city and ward, and deletes the new vendor. What the shop holds is read back
// through the program's own repository.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "app/common/di/service_locator.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/vendor/screens/inventory_vendor_screen.h"
#include "app/presentation/features/inventory/vendor/widgets/vendor_form_widget.h"
#include "app/presentation/features/inventory/vendor/widgets/vendor_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "tests/end_to_end/inventory_walk_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace zelmora_e2e {
namespace {

// Walks the vendors page in two processes: the parent test starts the sample shop and runs the
// step test as a program of its own, and the step drives the real window by keys and clicks. The
// step checks each change twice, once in the list on screen and once through the repository, since
// the two are updated at different moments. The parent then judges the same walk from the shop's
// side by the calls in its output. The steps build on one another: the rows, the created vendor
// and the cleared search are all needed by later steps.
class VendorsEndToEndTest : public ::testing::Test {};

// The shop's vendor named `name`, none when it holds none.
std::optional<zelmora::VendorModel> shopVendor(const QString& name) {
  using namespace zelmora;
  auto repository = ServiceLocator::instance().get<InventoryRepository>();
  // Each call reads the vendors from the repository again, so it can be polled. Deleted vendors
  // have to be in this list as well, because the end of the walk looks for one with `deletedAt`
  // set. A vendor without a name never matches.
  for (const VendorModel& v : zelmora_test::runTask(repository->getAllVendors()))
    if (v.name == name) return v;
  return std::nullopt;
}

// Names in row order. A vendor without a name still adds an empty string, so that an index found
// here is also the row number in the list; the clicks on row controls depend on that. Rows not yet
// there give an empty list.
QStringList shownVendorNames(zelmora::InventoryVendorScreen* screen) {
  QStringList names;
  const auto& rows = screen->list()->rowsModel()->rows();
  if (rows)
    for (const zelmora::VendorModel& v : *rows) names << v.name.value_or(QString());
  return names;
}

TEST_F(VendorsEndToEndTest, TheManagerWalksTheVendorsPage) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the vendors walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Expected rather than asserted, so that after a failed step the refused calls and the writes
  // are still reported.
  EXPECT_TRUE(runStep(home.path(), "VendorsEndToEndTest", "VendorsWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
  const auto writes = [&] { return inventoryWrites(shop.output()); };
  // The whole sequence is compared, so a repeated, extra or reordered write fails as surely as a
  // missing one.
  const QStringList expected = {QStringLiteral("CreateVendor"), QStringLiteral("UpdateVendor"),
                                QStringLiteral("DeleteVendor")};
  EXPECT_TRUE(QTest::qWaitFor([&] { return writes() == expected; }, 5000))
      << writes().join(u", ").toStdString();
}

TEST_F(VendorsEndToEndTest, VendorsWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the vendors walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, QStringLiteral("Zel Café Nguyễn Huệ"));
  // A fatal assertion inside a helper leaves only that helper, so the walk has to stop itself
  // here.
  if (HasFatalFailure()) return;
  openInventoryPage(program, throttle, "inventoryMenu_vendors");
  if (HasFatalFailure()) return;
  InventoryVendorScreen* screen = nullptr;
  // The condition also fills `screen`: it is looked up on each poll, and the wait succeeds only
  // with the screen found and at least one row loaded.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = qobject_cast<InventoryVendorScreen*>(
            shownWidget(QStringLiteral("inventoryVendorScreen")));
        return screen && screen->list()->rowsModel()->rowCount() > 0;
      },
      10000));
  VendorListView* list = screen->list();
  const QString coffee = QStringLiteral("Công ty Cà phê Tây Nguyên");
  // Only the first four are fixed. Rows 0 and 2 are read by number below, so this order must hold
  // before going on.
  ASSERT_EQ(shownVendorNames(screen).mid(0, 4),
            (QStringList{coffee, QStringLiteral("Sữa Đà Lạt"), QStringLiteral("Chợ Bến Thành"),
                         QStringLiteral("Đường Biên Hòa")}));
  // The first shows its phone, address and code; the market has no code.
  const auto rowGeometry = [&](int row) {
    // Lays the row out afresh from its record and its present place in the list, so a part the
    // vendor lacks shows as an empty rectangle.
    return layoutVendorRow((*list->rowsModel()->rows())[std::size_t(row)],
                           list->visualRect(list->rowsModel()->index(row)));
  };
  EXPECT_FALSE(rowGeometry(0).phoneLine.isEmpty());
  EXPECT_FALSE(rowGeometry(0).addressLine.isEmpty());
  EXPECT_FALSE(rowGeometry(0).codeChip.isEmpty());
  EXPECT_TRUE(rowGeometry(2).codeChip.isEmpty());
  EXPECT_EQ(vendorAddressText((*list->rowsModel()->rows())[0]),
            QStringLiteral("12 Lê Lợi, Bến Nghé, Hồ Chí Minh, Việt Nam"));

  // A search by code, then cleared.
  QLineEdit* search = screen->search()->field()->input();
  typeKeys(search, QStringLiteral("ncc-00"));
  // The market has no code, so a search by code must drop it; its absence is the sign that the
  // filter has been applied.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !shownVendorNames(screen).contains(QStringLiteral("Chợ Bến Thành")); }, 3000));
  // The count follows the search: it is compared with the rows left, not with all vendors.
  EXPECT_EQ(screen->summaryCount()->text(), QString::number(list->rowsModel()->rowCount()));
  search->selectAll();
  QTest::keyClick(search, Qt::Key_Backspace);
  // Asserted because the later steps find their vendors by name in the unfiltered list.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return shownVendorNames(screen).contains(QStringLiteral("Chợ Bến Thành")); }, 3000));

  // A new vendor with a phone and an address: the shop holds the address and an empty country.
  const QString milk = QStringLiteral("Công ty Sữa Miền Nam");
  tap(throttle, screen->addButton());
  VendorFormWidget* form = slidInWidget<VendorFormWidget>();
  ASSERT_NE(form, nullptr);
  typeKeys(form->nameField()->input(), milk);
  typeKeys(form->phoneField()->input(), QStringLiteral("0909123456"));
  typeKeys(form->addressField()->multiLineInput(), QStringLiteral("15 Nguyễn Huệ"));
  tap(throttle, form->saveButton());
  // The closed form is the sign that the save has ended; reading the shop sooner could miss the
  // vendor.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("vendorForm")); }, 10000))
      << "the form stayed open";
  std::optional<VendorModel> created = shopVendor(milk);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->phoneNumber, QStringLiteral("0909123456"));
  // A code left blank is stored as no code at all, not as an empty string.
  EXPECT_EQ(created->code, std::nullopt);
  ASSERT_TRUE(created->location);
  EXPECT_EQ(created->location->address, QStringLiteral("15 Nguyễn Huệ"));
  // The two blanks differ: the country is present with an empty value, while the city is absent.
  // The assertions come first because the lines after them dereference the optionals.
  ASSERT_TRUE(created->location->country);
  EXPECT_EQ(created->location->country->value, QString());
  EXPECT_FALSE(created->location->city);
  // The shop having the vendor does not mean the page has reloaded, so its row is awaited
  // separately.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownVendorNames(screen).contains(milk); }, 5000));

  // A new address for the vendor stored with country, city and ward: the shop keeps them.
  const QRect edit =
      list->controlRect(int(shownVendorNames(screen).indexOf(coffee)), VendorRowControl::edit);
  ASSERT_TRUE(edit.isValid());
  // This click does not go through `tap`, which is handed the throttle, so the clock is moved on
  // by hand; otherwise the click could be dropped as following too soon on the last one.
  throttle.clock->advance(std::chrono::seconds(1));
  // The button is an area of the row and not a widget, so the click goes to the viewport at the
  // centre of its rectangle.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, edit.center());
  form = slidInWidget<VendorFormWidget>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isEditing());
  QPlainTextEdit* address = form->addressField()->multiLineInput();
  // The form holds only the street part, whereas the row joins it with ward, city and country.
  EXPECT_EQ(address->toPlainText(), QStringLiteral("12 Lê Lợi"));
  address->setFocus();
  // Emptied first, or the new address would be added to the old one.
  address->selectAll();
  QTest::keyClick(address, Qt::Key_Backspace);
  typeKeys(address, QStringLiteral("99 Đồng Khởi"));
  tap(throttle, form->saveButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("vendorForm")); }, 10000));
  const std::optional<VendorModel> moved = shopVendor(coffee);
  ASSERT_TRUE(moved && moved->location);
  EXPECT_EQ(moved->location->address, QStringLiteral("99 Đồng Khởi"));
  // Name and value are both compared, for the form was given only a new street: an update that
  // sent the address alone would lose country, city and ward.
  EXPECT_EQ(moved->location->country,
            (LocationDataModel{.name = QStringLiteral("Việt Nam"), .value = QStringLiteral("VN")}));
  EXPECT_EQ(moved->location->city, (LocationDataModel{.name = QStringLiteral("Hồ Chí Minh"),
                                                      .value = QStringLiteral("79")}));
  EXPECT_EQ(moved->location->ward, (LocationDataModel{.name = QStringLiteral("Bến Nghé"),
                                                      .value = QStringLiteral("26734")}));
  EXPECT_EQ(moved->code, QStringLiteral("NCC-001"));

  // The new vendor deleted after the confirmation.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Waits until the row shows the new address, so that the next rectangle is taken from the
        // reloaded list. The check on `r` comes first, as -1 turned into `std::size_t` would index
        // far past the end.
        const int r = int(shownVendorNames(screen).indexOf(coffee));
        return r >= 0 && (*list->rowsModel()->rows())[std::size_t(r)].location->address ==
                             QStringLiteral("99 Đồng Khởi");
      },
      5000));
  const QRect bin =
      list->controlRect(int(shownVendorNames(screen).indexOf(milk)), VendorRowControl::remove);
  ASSERT_TRUE(bin.isValid());
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bin.center());
  // The click on the bin only brings up the question; the delete is sent after the confirm button
  // is tapped.
  ConfirmationButtonGroupWidget* buttons = slidInWidget<ConfirmationButtonGroupWidget>();
  ASSERT_NE(buttons, nullptr);
  tap(throttle, buttons->confirmButton());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The vendor must still be found, now with `deletedAt` set; a vendor missing altogether
        // would not pass. Each poll asks the shop again.
        const std::optional<VendorModel> gone = shopVendor(milk);
        return gone && gone->deletedAt;
      },
      10000))
      << "the shop marks the vendor deleted";
}

}  // namespace
}  // namespace zelmora_e2e
