// The shop's own customer attributes as form fields over a form: the sample shop's definitions,
// their names, rows, checks shown once touched, a read-only form, Tab order, what goes back on
// the wire, and screens for review.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "app/basekit/form_state.h"
#include "app/common/json/json_codec.h"
#include "app/common/utils/utils_context.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/customer_dynamic_attributes_form.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/png_file.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_paths.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

struct SampleSchema {
  std::vector<CustomerAttributeDefinition> definitions;
  std::vector<DynamicSourcePreset> presets;
};

// Reads the definitions from the sample backend's own data, so a change there can break these
// tests. The open check uses EXPECT because ASSERT cannot be used in a function that returns a
// value; a failure is noted and the code runs on.
SampleSchema sampleSchema() {
  QFile file(zelmora_test::sourcePath(u"sample_backend/data/customers.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const Json data = Json::parse(file.readAll().toStdString());
  SampleSchema schema;
  for (const auto& d : data["attributes"])
    schema.definitions.push_back(CustomerAttributeDefinition::fromJson(d));
  for (const auto& p : data["presets"]) schema.presets.push_back(DynamicSourcePreset::fromJson(p));
  return schema;
}

// Values as a stored customer may hold them: bare choice values without labels, a time without its
// leading zero, and one for the hidden internal_ref. second_phone and home_location are left out,
// so those fields start empty.
Customer filledCustomer() {
  Customer customer;
  customer.attributes = Json::parse(R"({
    "nickname": "Lan", "allergy_notes": "Peanuts", "work_email": "lan@shop.vn",
    "spend_limit": 2500, "newsletter": true, "favourite_seat": "bar",
    "favourite_category": "tea", "diet": ["vegan", "halal"], "anniversary": "2020-02-14",
    "pickup_time": "7:05", "callback_at": "2026-05-21T09:00:00", "internal_ref": "X-1"})");
  return customer;
}

// Relies on the field being there: findChild gives null for an unknown name, and the result is
// used unchecked.
QWidget* nickname(QWidget* page) {
  return page->findChild<SingleTextField*>(u"attr_nickname"_s)->input();
}

class DynamicAttributesFormTest : public ::testing::Test {
 protected:
  FakeUtilsContext shop;
  zelmora_test::ScopedTimeZone zone{"UTC0"};
  // Must stay below zone: DateTime::local reads 10:30 in the zone in force, and members are
  // initialised in declaration order.
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 10, 30).microsecondsSinceEpoch()};
  // Loaded anew for each test, so a test may add definitions without changing what the others see.
  SampleSchema schema = sampleSchema();
  // Outlives the page, since a test's locals are destroyed before the fixture's members; the page
  // holds a pointer to it.
  FormState form;

  // Uses the schema as it stands at the call, so a definition added by a test has to be pushed
  // before this.
  std::unique_ptr<CustomerDynamicAttributesForm> make(std::optional<Customer> customer,
                                                      bool enabled = true) {
    return std::make_unique<CustomerDynamicAttributesForm>(
        CustomerDynamicAttributesForm::Options{.definitions = schema.definitions,
                                               .presets = schema.presets,
                                               .customer = std::move(customer),
                                               .form = &form,
                                               .enabled = enabled});
  }
};

TEST_F(DynamicAttributesFormTest, ShownFieldsByNameInRowsAndBackOnTheWire) {
  auto page = make(filledCustomer());
  // Wide enough for two fields in a row. The positions compared below are real only after the page
  // is shown and its events have run.
  page->resize(900, 1200);
  page->show();
  QApplication::processEvents();
  // Hidden by type, switched off: no field.
  EXPECT_EQ(form.field(u"attr_internal_ref"_s), nullptr);
  EXPECT_EQ(form.field(u"attr_old_member_no"_s), nullptr);
  // second_phone and home_location have no value in the customer; a field is shown for them all
  // the same.
  for (const char* code : {"nickname", "allergy_notes", "work_email", "second_phone", "spend_limit",
                           "newsletter", "favourite_seat", "favourite_category", "diet",
                           "anniversary", "pickup_time", "callback_at", "home_location"})
    EXPECT_NE(form.field(u"attr_"_s + QString::fromUtf8(code)), nullptr) << code;

  // newsletter (2) and nickname (3) share a row; the notes take a whole one.
  const QWidget* left = page->fieldWidget(u"newsletter"_s);
  const QWidget* right = page->fieldWidget(u"nickname"_s);
  const QWidget* notes = page->fieldWidget(u"allergy_notes"_s);
  // The same y means the same row, and the next check measures the gap from the right edge of one
  // field to the left edge of the other.
  EXPECT_EQ(left->y(), right->y());
  EXPECT_GE(right->x() - (left->x() + left->width()), 12);
  EXPECT_GE(notes->width(), left->width() * 2);
  // A half alone before a whole row keeps the half's width.
  EXPECT_EQ(page->fieldWidget(u"favourite_category"_s)->width(), left->width());

  // Text, numbers and yes/no values go back as they came. Choices, dates and times go back as a
  // value with its label, although the customer held bare values.
  const Json sent = page->attributes();
  EXPECT_EQ(sent["nickname"], Json("Lan"));
  EXPECT_EQ(sent["spend_limit"], Json(2500));
  EXPECT_EQ(sent["newsletter"], Json(true));
  EXPECT_EQ(sent["favourite_seat"], Json::parse(R"({"value":"bar","label":"Quầy bar"})"));
  EXPECT_EQ(sent["favourite_category"], Json::parse(R"({"value":"tea","label":"Trà"})"));
  EXPECT_EQ(sent["diet"].size(), 2u);
  // The stored "7:05" is read as a time, not passed through: the value gains a leading zero and
  // seconds, and the label shows hours and minutes.
  EXPECT_EQ(sent["pickup_time"], Json::parse(R"({"value":"07:05:00","label":"07:05"})"));
  EXPECT_EQ(sent["anniversary"], Json::parse(R"({"value":"2020-02-14","label":"14/02/2020"})"));
  // The customer holds "X-1" for this one, but a value without a field is not part of the answer.
  // An empty field is left out as well, not sent as null.
  EXPECT_FALSE(sent.contains("internal_ref"));
  EXPECT_FALSE(sent.contains("second_phone"));
  // The shop's store list has no sample options and no static ones: nothing to choose.
  EXPECT_FALSE(form.field(u"attr_visited_stores"_s)->isEnabled());
}

TEST_F(DynamicAttributesFormTest, ChecksShowOnceTouchedAndAReadOnlyFormTakesNothing) {
  auto page = make(std::nullopt);
  page->show();
  auto* limit = static_cast<SingleTextField*>(page->fieldWidget(u"spend_limit"_s));
  // Nothing has been typed yet, so no error may show, whatever the checks would say about an empty
  // field.
  EXPECT_FALSE(limit->state().hasError());
  // The comma makes the text not numeric; it is not taken as a thousands separator.
  limit->state().didChange(u"1,234"_s);
  EXPECT_EQ(limit->state().errorText(), u"Value must be numeric."_s);
  // A valid number this time, so the range check speaks. The limit is quoted with its fraction,
  // 100000.5.
  limit->state().didChange(u"200000"_s);
  EXPECT_EQ(limit->state().errorText(), u"Value must be less than or equal to 100000.5."_s);
  auto* email = static_cast<SingleTextField*>(page->fieldWidget(u"work_email"_s));
  email->state().didChange(u"no address"_s);
  EXPECT_EQ(email->state().errorText(), u"E-mail không hợp lệ"_s);

  // A form of its own, because the first page is still alive and has registered the same field
  // names with the fixture's form.
  FormState lockedForm;
  CustomerDynamicAttributesForm locked({.definitions = schema.definitions,
                                        .presets = schema.presets,
                                        .customer = filledCustomer(),
                                        .form = &lockedForm,
                                        .enabled = false});
  for (FormFieldStateBase* field : lockedForm.fields())
    EXPECT_FALSE(field->isEnabled()) << field->name().toStdString();
  auto* nickname = static_cast<SingleTextField*>(locked.fieldWidget(u"nickname"_s));
  ASSERT_NE(nickname->input(), nullptr);
  // Either way of refusing input is accepted, so the field may change from one to the other
  // without breaking this.
  EXPECT_TRUE(nickname->input()->isReadOnly() || !nickname->input()->isEnabled());
}

TEST_F(DynamicAttributesFormTest, TabWalksRowByRowAndSpaceSetsBoxChipAndList) {
  auto page = make(std::nullopt);
  page->resize(900, 1200);
  page->show();
  // Keyboard focus goes to widgets of the active window, and the key clicks below are sent to
  // whichever widget has it.
  QApplication::setActiveWindow(page.get());
  auto* nickname = static_cast<SingleTextField*>(page->fieldWidget(u"nickname"_s));
  auto* seat = page->fieldWidget(u"favourite_seat"_s);
  auto* limit = static_cast<SingleTextField*>(page->fieldWidget(u"spend_limit"_s));
  nickname->input()->setFocus();
  QApplication::processEvents();
  std::vector<QWidget*> reached;
  // Six steps are more than the two fields need, as a field in between may take a stop of its own.
  // Each stop is recorded and searched afterwards.
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached.push_back(QApplication::focusWidget());
  }
  // nickname (row 1, right) → favourite_seat (row 2, left) → spend_limit (row 2, right).
  auto index = [&](QWidget* target) {
    // Focus usually lands on a widget inside the field, so a stop counts when it is the field or
    // anything within it. The first match is returned, and -1 means Tab never got there.
    for (std::size_t i = 0; i < reached.size(); ++i)
      if (reached[i] == target || target->isAncestorOf(reached[i])) return static_cast<int>(i);
    return -1;
  };
  const int atSeat = index(seat);
  const int atLimit = index(limit);
  ASSERT_GE(atSeat, 0);
  ASSERT_GE(atLimit, 0);
  // Only the order is checked, not how many stops lie between the two.
  EXPECT_LT(atSeat, atLimit);

  // The first field, the newsletter box, is reached by Tab and set by Space; a chip likewise.
  auto* newsletter = page->fieldWidget(u"newsletter"_s)->findChild<QWidget*>(u"attr_newsletter"_s);
  ASSERT_NE(newsletter, nullptr);
  // Tab is checked through the focus policy here; the focus itself is set directly before Space is
  // pressed.
  EXPECT_NE(newsletter->focusPolicy() & Qt::TabFocus, 0);
  newsletter->setFocus();
  QTest::keyClick(newsletter, Qt::Key_Space);
  EXPECT_EQ(form.field(u"attr_newsletter"_s)->variantValue().toBool(), true);
  // Chips are named by their index, and chip_0 turns out to be the vegan option in the result
  // below. One chosen chip still gives a list, with one entry.
  auto* vegan = page->fieldWidget(u"diet"_s)->findChild<QWidget*>(u"chip_0"_s);
  ASSERT_NE(vegan, nullptr);
  vegan->setFocus();
  QTest::keyClick(vegan, Qt::Key_Space);
  EXPECT_EQ(page->attributes()["diet"], Json::parse(R"([{"value":"vegan","label":"Thuần chay"}])"));

  // The seat list opens with Space and finds "Quầy bar" by its first letter.
  QComboBox* seats = static_cast<DropdownField<int>*>(seat)->button();
  seats->setFocus();
  QTest::keyClick(seats, Qt::Key_Space);
  // The list has to be open before going on, because the next two keys are sent to its view and
  // not to the closed box.
  ASSERT_TRUE(seats->view()->isVisible());
  // Typing a letter moves to the entry that starts with it; the choice is made only with Return.
  QTest::keyClick(seats->view(), Qt::Key_Q);
  QTest::keyClick(seats->view(), Qt::Key_Return);
  EXPECT_EQ(page->attributes()["favourite_seat"],
            Json::parse(R"({"value":"bar","label":"Quầy bar"})"));
}

// The frame Tab focus draws is seen on the picture of a switch (no component) and of a check
// box (component "checkbox"), and goes with the focus.
TEST_F(DynamicAttributesFormTest, TheSwitchAndTheBoxDrawTheFocusFrame) {
  installFocusFrame(*qApp);
  // Added before the page is made, so it becomes a field. The checkbox component is what sets it
  // apart from newsletter, which is of the same kind but drawn as a switch.
  schema.definitions.push_back(CustomerAttributeDefinition::fromJson(Json::parse(
      R"({"id":"c","code":"consent","label":"Consent","type":"boolean","position":2,
          "description":"Agrees to be called","displayConfig":{"component":"checkbox"}})")));
  auto page = make(std::nullopt);
  page->resize(900, 1200);
  page->show();
  QApplication::setActiveWindow(page.get());
  // The lookup is by type as well as by name, so a toggle drawn with the other widget is not found
  // and fails the checks below.
  auto* sw = page->findChild<SwitchWidget*>(u"attr_newsletter"_s);
  auto* box = page->findChild<CheckBoxWidget*>(u"attr_consent"_s);
  ASSERT_NE(sw, nullptr) << "a yes/no attribute without a component is a switch";
  ASSERT_NE(box, nullptr);
  EXPECT_NE(page->findChild<QWidget*>(u"attr_consent_description"_s), nullptr);

  const QColor frame = color(AppColors::focusFrame);
  // Counts the pixels in the frame's colour over the toggle. The picture is taken from the page
  // and cut to the toggle's area, so a frame drawn on top by another child of the page is
  // included.
  auto framePixels = [&](QWidget* toggle) {
    QApplication::processEvents();
    const QImage picture =
        page->grab(QRect(toggle->mapTo(page.get(), QPoint(0, 0)), toggle->size())).toImage();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QColor c = picture.pixelColor(x, y);
        // The three channel differences are added up: 10 off in each gives 30 and counts, 15 off
        // in each gives 45 and does not. This lets slightly blended edge pixels through.
        if (std::abs(c.red() - frame.red()) + std::abs(c.green() - frame.green()) +
                std::abs(c.blue() - frame.blue()) <
            40)
          ++count;
      }
    return count;
  };
  for (QWidget* toggle : {static_cast<QWidget*>(sw), static_cast<QWidget*>(box)}) {
    const QString name = toggle->objectName();
    // Moves the focus off the toggle first, so the count that follows is taken without a frame.
    nickname(page.get())->setFocus(Qt::TabFocusReason);
    const int unfocused = framePixels(toggle);
    // Given as Tab focus because that is the focus the frame is drawn for.
    toggle->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->hasFocus(); }, 1000)) << name.toStdString();
    // Subtracting the first count removes pixels of the toggle that happen to have the frame's
    // colour. A 40 by 24 toggle must gain at least 64, its width plus its height.
    const int focused = framePixels(toggle);
    // Around the whole control: at least its outline once over.
    EXPECT_GE(focused - unfocused, toggle->width() + toggle->height()) << name.toStdString();
  }
}

// Phones: every shown field on a line of its own, in order, 8 apart, the whole width.
TEST_F(DynamicAttributesFormTest, OnPhonesOneFieldALineEightApart) {
  // Must be in force before the pages are built and stay so while they are measured; it ends with
  // the test.
  zelmora_test::ScopedCompactLayout compact;
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    // Set up again for each window size and undone at the end of the round, so one size does not
    // affect the next.
    zelmora_test::ScopedWindowScale scale(size);
    // Declared before the page, so it is destroyed after it, and new for each size so that no
    // fields are left from the last round.
    FormState pageForm;
    CustomerDynamicAttributesForm page({.definitions = schema.definitions,
                                        .presets = schema.presets,
                                        .customer = filledCustomer(),
                                        .form = &pageForm});
    page.setStyleSheet(u"background: white;"_s);
    page.resize(size.width() - 32, 2400);
    page.show();
    QApplication::processEvents();
    std::vector<QWidget*> fields;
    for (const char* code : {"newsletter", "nickname", "allergy_notes", "favourite_category"})
      fields.push_back(page.fieldWidget(QString::fromUtf8(code)));
    for (QWidget* field : fields) {
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->x(), 0);
      EXPECT_EQ(field->width(), page.width());
    }
    // Measured from the bottom of one field to the top of the next: a field at 0 that is 48 high
    // puts the next one at 56.
    EXPECT_EQ(fields[1]->y() - (fields[0]->y() + fields[0]->height()), 8)
        << "the two halves that share a row on wider screens";
    EXPECT_GT(fields[2]->y(), fields[1]->y());
    // Compared with an empty list instead of a count, so a failure prints the texts that were cut.
    EXPECT_EQ(zelmora_test::cutTexts(&page), QStringList());
    zelmora_test::saveShot(&page,
                           zelmora_test::sizedShotName(u"customer_attributes_phone"_s, size));
  }
}

TEST_F(DynamicAttributesFormTest, ScreensForReview) {
  const QString folder = zelmora_test::binPath(u"screenshots");
  // Creates missing parent folders too, and does no harm when the folder is already there.
  QDir().mkpath(folder);
  // Two fillings by two sizes give four pictures. The test itself fails only when a picture cannot
  // be written; how they look is left to whoever opens them.
  for (const bool filled : {false, true}) {
    for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
      FormState pageForm;
      CustomerDynamicAttributesForm page(
          {.definitions = schema.definitions,
           .presets = schema.presets,
           .customer = filled ? std::optional<Customer>(filledCustomer()) : std::nullopt,
           .form = &pageForm});
      page.setStyleSheet(u"background: white;"_s);
      page.resize(size);
      page.show();
      QApplication::processEvents();
      // The filling and the size go into the name, for example
      // customer_attributes_filled_1280x800.png, so the four pictures do not overwrite one
      // another.
      EXPECT_TRUE(zelmora_test::writePng(
          page.grab(),
          folder + u"/customer_attributes_%1_%2x%3.png"_s.arg(filled ? u"filled"_s : u"empty"_s)
                       .arg(size.width())
                       .arg(size.height())));
    }
  }
}

}  // namespace
}  // namespace zelmora
