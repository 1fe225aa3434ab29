// The material form in its sheet over a recording repository: the starting values, the purchase
// unit and recipe rows, the checks, the requests a save sends (money in cents, measures without
// ids, optional keys left out), the SKU test, one save at a time, keyboard, contrast, pictures.
#include <gtest/gtest.h>

#include <QtCore/QtMath>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <functional>

#include "app/basekit/masked_text_controller.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_detail_cubit.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_form_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/scale.h"
#include "tests/app/presentation/features/inventory/inventory_page_rig.h"
#include "tests/support/coro_gate.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace ingredient_form_test {

using Create = inventory_gql::CreateIngredientRequest;
using Update = inventory_gql::UpdateIngredientRequest;

// Records every call; answers `accept`, and holds the SKU test or the save at a gate when asked.
class RecordingIngredients final : public IngredientRepository {
 public:
  // Requests are stored before the wait at the gate, so a test can count a save that is still on
  // its way.
  std::vector<Create> creates;
  std::vector<Update> updates;
  QStringList skuTests;
  // Read after the gate has opened, as is the answer of the SKU test, so the value at that moment
  // decides and not the one at the time of the call.
  bool accept = true;
  bool taken = false;
  // Borrowed from the test's rig, which owns both gates. Null means that the call answers without
  // waiting.
  zelmora_test::CoroGate* skuGate = nullptr;
  zelmora_test::CoroGate* saveGate = nullptr;

  QCoro::Task<IngredientListModel> getIngredients(int, int, std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<bool> createIngredient(Create request) override {
    creates.push_back(request);
    if (saveGate) co_await saveGate->wait();
    co_return accept;
  }
  QCoro::Task<bool> updateIngredient(Update request) override {
    updates.push_back(request);
    if (saveGate) co_await saveGate->wait();
    co_return accept;
  }
  QCoro::Task<bool> deleteIngredient(QString) override { co_return true; }
  QCoro::Task<bool> isDuplicateSku(QString sku) override {
    skuTests << sku;
    if (skuGate) co_await skuGate->wait();
    co_return taken;
  }
};

// An empty code becomes a present but empty string, which is a different case from no code; a test
// that wants none has to reset the field itself.
UnitModel unit(const char* code, const char* name) {
  UnitModel u;
  u.code = QString::fromUtf8(code);
  u.name = QString::fromUtf8(name);
  return u;
}

// The order matters: the expected option lists of the unit pickers follow it.
const std::vector<UnitModel> kUnits = {unit("kg", "Kilogram"), unit("g", "Gram"),
                                       unit("l", "Liter"), unit("ml", "Milliliter")};

// Left out, canEdit stays absent, as in most stored measures here; the case of the locked row
// passes false.
IngredientRecipeMeasureModel measure(const char* code, double ratio,
                                     std::optional<bool> canEdit = std::nullopt) {
  return {.measureUnitCode = QString::fromUtf8(code), .ratio = ratio, .canEdit = canEdit};
}

// The cost is in cents, so 1250 reads as 12.50 in a dollar shop. The material is inactive because
// a new form starts active: an edit form that ignored the stored value would be noticed.
IngredientModel storedMilk() {
  IngredientModel m;
  m.id = u"m1"_s;
  m.name = u"Milk"_s;
  m.purchaseMeasureCode = u"l"_s;
  m.costPerUnit = 1250;
  m.warningStock = 12;
  m.sku = u"MILK-01"_s;
  m.active = false;
  m.recipeMeasures = std::vector{measure("l", 1), measure("ml", 1000)};
  return m;
}

// Opens the form as a sheet over the base rig's page and follows it until it closes. One rig may
// open several forms in turn: each gets a new cubit, but the repository stays, so the recorded
// requests add up.
class FormRig : public inventory_page_test::InventoryPageRig {
 public:
  explicit FormRig(Currency currency = Currency::usd) : InventoryPageRig(currency) {
    // This setting is static and outlives the rig, so the destructor puts null back; otherwise the
    // next test would work with the timers of a rig that is gone.
    InventoryModal::setSearchTimers(timers);
  }
  ~FormRig() {
    // A SKU test or save still held at a gate is let through first, so that its coroutine can end
    // while the gates, the cubit and the repository exist.
    if (skuGate.hasWaiters()) skuGate.open();
    if (saveGate.hasWaiters()) saveGate.open();
    // Closes what a test left open, down to the route named payment. The limit of three keeps a
    // route that does not go away from looping here for ever.
    for (int i = 0; i < 3 && root->top() && root->top()->settings().name != u"payment"_s; ++i) {
      root->pop();
      flush();
    }
    // The sheet's wait writes to this rig when it ends: it must end before the rig goes, not in
    // the next test's event loop.
    if (shown) EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 3000));
    InventoryModal::setSearchTimers(nullptr);
  }

  // Returns once the sheet is visible, its movement has settled and the queued calls have been
  // delivered, so that typing does not race with work left from the opening. If the form does not
  // appear, the failure is recorded and the result is null, which callers can assert on.
  IngredientFormWidget* open(std::optional<IngredientModel> ingredient = std::nullopt,
                             std::vector<UnitModel> units = kUnits) {
    cubit = std::make_shared<IngredientDetailCubit>(repository);
    // A QCoro task starts at once, so the sheet is already being shown when emplace returns. The
    // task is kept in the rig so that the destructor knows there is an end to wait for.
    shown.emplace(watch(std::move(ingredient), std::move(units)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form() && form()->isVisible(); }, 3000));
    EXPECT_TRUE(zelmora_test::waitUntilSettled(root));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return form();
  }
  // A new material's form with `name` typed and "kg" as its purchase unit: ready to save.
  IngredientFormWidget* openNamed(const QString& name) {
    IngredientFormWidget* opened = open();
    type(opened->nameField(), name);
    opened->onPurchaseMeasureChanged(u"kg"_s);
    return opened;
  }
  IngredientFormWidget* form() const { return root->findChild<IngredientFormWidget*>(); }
  // Sends real key presses instead of setting the text, so input filters and the money mask treat
  // each character as they would a user's. The old text goes first; an empty text therefore just
  // clears the field.
  void type(SingleTextField* field, const QString& text) {
    QLineEdit* input = field->input();
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
  }
  // Rows are found by object name, numbered from 0, and row 0 is the one of the purchase unit. The
  // form must be open, and a number past the last row gives null.
  QWidget* row(int i) const { return form()->findChild<QWidget*>(u"recipeRow%1"_s.arg(i)); }
  SingleTextField* ratio(int i) const {
    return row(i)->findChild<SingleTextField*>(u"recipeRatio"_s);
  }
  SelectBottomSheetWidget* rowUnit(int i) const {
    return row(i)->findChild<SelectBottomSheetWidget*>(u"recipeUnit"_s);
  }
  // Reads the line only while it would show within its frame, so a hidden line gives an empty
  // string. isVisibleTo leaves the frame's own ancestors out of the question, so it does not
  // matter whether they are on screen.
  QString rowUnitError(int i) const {
    auto* frame = row(i)->findChild<FormContainer*>(u"recipeUnitFrame"_s);
    return frame->errorLine()->isVisibleTo(frame) ? frame->errorLine()->text() : QString();
  }
  // Counts up to the first missing name, which relies on the form numbering its rows without gaps,
  // also after one was removed.
  int rows() const {
    int n = 0;
    while (form()->findChild<QWidget*>(u"recipeRow%1"_s.arg(n))) ++n;
    return n;
  }
  // The labels a row's unit sheet offers, read from the sheet it opens.
  QStringList offeredBy(SelectBottomSheetWidget* select) {
    // The sheet comes up on a later turn of the event loop, hence the wait. This function returns
    // a value, so it cannot use ASSERT, which needs a void one; a missing sheet is recorded and
    // gives an empty list.
    select->open();
    SelectOptionBottomContent* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = root->findChild<SelectOptionBottomContent*>()) != nullptr; }, 3000));
    QStringList labels;
    if (!sheet) return labels;
    for (int r = 0; r < sheet->model()->rowCount(); ++r)
      labels << sheet->model()->index(r).data(Qt::DisplayRole).toString();
    // Closes the sheet without a choice, so reading the options leaves the row as it was.
    root->pop();
    flush();
    return labels;
  }
  // Goes the way of a user: opens the sheet, finds the option by its shown label and chooses it. A
  // failed ASSERT leaves this helper but not the test that called it.
  void pick(SelectBottomSheetWidget* select, const QString& label) {
    select->open();
    SelectOptionBottomContent* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = root->findChild<SelectOptionBottomContent*>()) != nullptr; }, 3000));
    for (int r = 0; r < sheet->model()->rowCount(); ++r)
      if (sheet->model()->index(r).data(Qt::DisplayRole).toString() == label) {
        sheet->choose(r);
        flush();
        return;
      }
    ADD_FAILURE() << "no option " << label.toStdString();
  }
  void tapSave() { click(form()->saveButton()); }

  // Shared with the cubit, so the tests can read the recorded calls after the form has closed.
  std::shared_ptr<RecordingIngredients> repository = std::make_shared<RecordingIngredients>();
  std::shared_ptr<IngredientDetailCubit> cubit;
  zelmora_test::CoroGate skuGate;
  zelmora_test::CoroGate saveGate;
  bool closed = false;
  // Declared after the gates, the cubit and the flag, and so destroyed before them: the coroutine
  // inside refers to this rig and must not outlive what it uses.
  std::optional<QCoro::Task<>> shown;

 private:
  // The arguments are taken by value because the coroutine goes on after open() has returned;
  // references would point at values that are gone by then.
  QCoro::Task<> watch(std::optional<IngredientModel> ingredient, std::vector<UnitModel> units) {
    co_await IngredientFormWidget::show(page, cubit, std::move(ingredient), std::move(units),
                                        timers);
    // Reached when show() has finished, so the flag stands for the end of the sheet's task and not
    // just for a hidden widget. Tests flush the event loop before they read it.
    closed = true;
  }
};

// Turns the sent measures into pairs that compare in one step, in the order sent. It also checks
// that neither id key is present, so each test that compares measures proves that as well.
std::vector<std::pair<QString, double>> measuresOf(
    const std::vector<inventory_gql::RecipeMeasure>& m) {
  std::vector<std::pair<QString, double>> out;
  for (const auto& r : m) {
    EXPECT_FALSE(r.id.isPresent());
    EXPECT_FALSE(r.ingredientId.isPresent());
    out.emplace_back(r.measureUnitCode, r.ratio);
  }
  return out;
}

using Measures = std::vector<std::pair<QString, double>>;

// Of the five given units two stay: the one without a code and the one with an empty code drop
// out, and of the two with kg the first wins, which is why the name is Kilogram and not Kilo
// again.
TEST(IngredientFormTest, UnitRulesAndTypedDecimals) {
  UnitModel noCode = unit("", "Piece");
  noCode.code.reset();
  const std::vector<UnitModel> given = {unit("kg", "Kilogram"), noCode, unit("g", "Gram"),
                                        unit("kg", "Kilo again"), unit("", "Empty")};
  const std::vector<UnitModel> offered = uniqueIngredientUnits(given);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].name, u"Kilogram"_s);
  EXPECT_EQ(offered[1].code, u"g"_s);
  EXPECT_TRUE(validMeasureCode(offered, u"g"_s));
  EXPECT_FALSE(validMeasureCode(offered, u"l"_s));
  EXPECT_FALSE(validMeasureCode(offered, u""_s));
  EXPECT_FALSE(validMeasureCode(offered, std::nullopt));

  struct Label {
    const char* code;
    const char* name;
    const char* shown;
  };
  // Both parts are trimmed before they are judged. The brackets appear when code and name are both
  // left; with one of them empty the other stands alone, so a name of two spaces gives just ml.
  for (const Label& c : std::vector<Label>{{" kg ", " Kilogram ", "Kilogram (kg)"},
                                           {"", "Gram", "Gram"},
                                           {"ml", "  ", "ml"},
                                           {"", "", ""}}) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(unitDisplayName(unit(c.code, c.name)), QString::fromUtf8(c.shown));
  }

  struct Typed {
    const char* text;
    std::optional<double> value;
  };
  // A point may stand first or last and outer spaces are ignored. The comma and the exponent are
  // refused, although 1e3 is a number to Qt's own conversion. A minus passes here: that a ratio
  // must be above 0 is a separate check of the form.
  for (const Typed& c : std::vector<Typed>{{"1000", 1000.0},
                                           {" 0.5 ", 0.5},
                                           {"12.", 12.0},
                                           {".5", 0.5},
                                           {"-1", -1.0},
                                           {"abc", std::nullopt},
                                           {"1,5", std::nullopt},
                                           {"1e3", std::nullopt},
                                           {"", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseTypedDecimal(QString::fromUtf8(c.text)), c.value);
  }
}

TEST(IngredientFormTest, StartingValuesOfCreateAndEdit) {
  FormRig rig;
  IngredientFormWidget* form = rig.open();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->isEditing());
  EXPECT_EQ(form->findChild<ThemedLabel*>(u"ingredientFormTitle"_s)->text(),
            u"Create Ingredient"_s);
  EXPECT_EQ(form->saveButton()->label()->text(), u"Create"_s);
  EXPECT_EQ(form->costField()->input()->text(), QString());
  EXPECT_TRUE(form->activeSwitch()->value());
  EXPECT_TRUE(form->purchaseSelect()->showsHint());
  EXPECT_FALSE(form->recipeSection()->isVisible());
  // A tap outside the sheet closes it unsaved.
  rig.type(form->nameField(), u"Sugar"_s);
  // The point lies in the corner of the route's full area, away from the sheet's box, so the click
  // lands on the barrier behind it.
  QTest::mouseClick(rig.root->top()->widget(), Qt::LeftButton, {}, QPoint(5, 5));
  rig.flush();
  EXPECT_TRUE(rig.closed);
  EXPECT_TRUE(rig.repository->creates.empty());

  // Editing: the stored values, the cost in currency units; a stored measure whose unit is not
  // offered is dropped, and so is a unit offered twice.
  IngredientModel milk = storedMilk();
  // No offered unit has the code box, so this third measure must appear neither among the rows nor
  // in the request below.
  milk.recipeMeasures->push_back(measure("box", 6));
  std::vector<UnitModel> units = kUnits;
  units.push_back(unit("l", "Liter twice"));
  form = rig.open(milk, units);
  EXPECT_TRUE(form->isEditing());
  EXPECT_EQ(form->findChild<ThemedLabel*>(u"ingredientFormTitle"_s)->text(), u"Edit Ingredient"_s);
  EXPECT_EQ(form->saveButton()->label()->text(), u"Update"_s);
  EXPECT_EQ(form->nameField()->input()->text(), u"Milk"_s);
  // 1250 cents become 12.50. The plain numbers below keep one decimal instead: 12 shows as 12.0
  // and a ratio of 1000 as 1000.0.
  EXPECT_EQ(form->costField()->input()->text(), u"12.50"_s);
  EXPECT_EQ(form->warningStockField()->input()->text(), u"12.0"_s);
  EXPECT_EQ(form->skuField()->input()->text(), u"MILK-01"_s);
  EXPECT_FALSE(form->activeSwitch()->value());
  EXPECT_EQ(form->purchaseSelect()->selectedLabel(), u"Liter (l)"_s);
  EXPECT_TRUE(form->recipeSection()->isVisible());
  EXPECT_EQ(rig.rows(), 2);
  EXPECT_EQ(rig.ratio(1)->input()->text(), u"1000.0"_s);
  // Saved without a change, the shown texts have to give back the stored numbers: 12.50 becomes
  // 1250 cents again and 12.0 becomes 12.
  rig.tapSave();
  ASSERT_EQ(rig.repository->updates.size(), 1u);
  const Update& sent = rig.repository->updates[0];
  EXPECT_EQ(sent.id, u"m1"_s);
  EXPECT_EQ(sent.costPerUnit, inventory_gql::GqlField<double>(1250.0));
  EXPECT_EQ(sent.warningStock, inventory_gql::GqlField<double>(12.0));
  EXPECT_EQ(sent.active, inventory_gql::GqlField<bool>(false));
  EXPECT_EQ(measuresOf(sent.recipeMeasures), (Measures{{u"l"_s, 1.0}, {u"ml"_s, 1000.0}}));
  EXPECT_TRUE(rig.repository->skuTests.isEmpty()) << "editing never tests the SKU";
  rig.flush();
  EXPECT_TRUE(rig.closed);
}

TEST(IngredientFormTest, PurchaseUnitAndRecipeRows) {
  FormRig rig;
  IngredientFormWidget* form = rig.open();
  rig.type(form->nameField(), u"Sugar"_s);
  // Through the picker sheet: kg gives one locked row kg at 1 without a remove button.
  rig.pick(form->purchaseSelect(), u"Kilogram (kg)"_s);
  EXPECT_EQ(form->purchaseUnit(), u"kg"_s);
  EXPECT_TRUE(form->recipeSection()->isVisible());
  ASSERT_EQ(rig.rows(), 1);
  EXPECT_EQ(rig.rowUnit(0)->selectedLabel(), u"Kilogram (kg)"_s);
  // The first row stands for the purchase unit itself, whose ratio to itself is 1. That is why
  // neither its unit nor its ratio can be changed and why it cannot be removed.
  EXPECT_FALSE(rig.rowUnit(0)->field()->isEnabled());
  EXPECT_FALSE(rig.ratio(0)->input()->isEnabled());
  EXPECT_EQ(rig.ratio(0)->input()->text(), u"1"_s);
  EXPECT_EQ(rig.row(0)->findChild<QWidget*>(u"recipeRemove"_s), nullptr);

  // A second row offers every unit but those of other rows.
  rig.click(form->findChild<InkwellWidget*>(u"addRecipeMeasure"_s));
  ASSERT_EQ(rig.rows(), 2);
  // The new row takes the focus on its unit field, so keyboard users go on where the row was
  // added.
  EXPECT_TRUE(rig.rowUnit(1)->field()->hasFocus());
  // Missing from the list is kg, which the first row holds. Once this row has g, the third row is
  // offered just l and ml. The list is read each time from a newly opened sheet.
  EXPECT_EQ(rig.offeredBy(rig.rowUnit(1)),
            (QStringList{u"Gram (g)"_s, u"Liter (l)"_s, u"Milliliter (ml)"_s}));
  rig.pick(rig.rowUnit(1), u"Gram (g)"_s);
  rig.type(rig.ratio(1), u"1000"_s);
  form->addRecipeMeasure();
  EXPECT_EQ(rig.offeredBy(rig.rowUnit(2)), (QStringList{u"Liter (l)"_s, u"Milliliter (ml)"_s}));
  ASSERT_NE(rig.row(2)->findChild<InkwellWidget*>(u"recipeRemove"_s), nullptr);
  // The third row still has no unit and would block the save further down, so it goes again; this
  // also tries the remove button that the first row lacks.
  rig.click(rig.row(2)->findChild<InkwellWidget*>(u"recipeRemove"_s));
  EXPECT_EQ(rig.rows(), 2);

  // kg to l replaces the first row only; the g row keeps its typed ratio.
  form->onPurchaseMeasureChanged(u"l"_s);
  ASSERT_EQ(rig.rows(), 2);
  EXPECT_EQ(rig.rowUnit(0)->selectedLabel(), u"Liter (l)"_s);
  EXPECT_EQ(rig.rowUnit(1)->selectedLabel(), u"Gram (g)"_s);
  EXPECT_EQ(rig.ratio(1)->input()->text(), u"1000"_s);
  // Changed back before saving, so the request shows that two changes of the purchase unit left
  // one first row, kg at 1, and the typed 1000 for g.
  form->onPurchaseMeasureChanged(u"kg"_s);

  rig.tapSave();
  ASSERT_EQ(rig.repository->creates.size(), 1u);
  const Create& sent = rig.repository->creates[0];
  EXPECT_EQ(sent.name, u"Sugar"_s);
  EXPECT_EQ(sent.purchaseMeasureCode, u"kg"_s);
  EXPECT_EQ(measuresOf(sent.recipeMeasures), (Measures{{u"kg"_s, 1.0}, {u"g"_s, 1000.0}}));
  EXPECT_EQ(sent.active, inventory_gql::GqlField<bool>(true));
  // Nothing typed: the optional keys are left out, not sent as null.
  EXPECT_FALSE(sent.costPerUnit.isPresent());
  EXPECT_FALSE(sent.warningStock.isPresent());
  EXPECT_FALSE(sent.sku.isPresent());
  // The same rule in the JSON itself, where a null would still count as a contained key.
  const Json json = sent.toJson();
  EXPECT_FALSE(json.contains("costPerUnit"));
  EXPECT_FALSE(json.contains("sku"));
  rig.flush();
  EXPECT_TRUE(rig.closed);
}

TEST(IngredientFormTest, ChecksAndWhatASaveSends) {
  // Each case runs in the same steps: open the form, act, one tap on save, expect. A stored
  // material makes it an edit, none makes it a create; checks that need the state before the save
  // therefore sit in act.
  struct Case {
    const char* name;
    std::optional<IngredientModel> stored;
    std::function<void(FormRig&, IngredientFormWidget*)> act;
    std::function<void(FormRig&, IngredientFormWidget*)> expect;
  };
  // Leaves a form that would save as it stands, so that what a case changes afterwards is the one
  // reason for a refusal.
  const auto named = [](FormRig& rig, IngredientFormWidget* form) {
    rig.type(form->nameField(), u"Sugar"_s);
    form->onPurchaseMeasureChanged(u"kg"_s);
  };
  // The code gallon is not among the units the rigs offer by default, as when a unit was withdrawn
  // after the material was stored.
  IngredientModel oldUnit = storedMilk();
  oldUnit.purchaseMeasureCode = u"gallon"_s;
  oldUnit.recipeMeasures = std::vector{measure("gallon", 1), measure("ml", 3785)};
  IngredientModel locked = storedMilk();
  locked.recipeMeasures = std::vector{measure("l", 1), measure("ml", 1000, false)};
  IngredientModel longSku = storedMilk();
  longSku.sku = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;  // 26
  const std::vector<Case> cases = {
      {"a name of spaces", std::nullopt,
       [&](FormRig& rig, IngredientFormWidget* form) {
         // The name is typed twice on purpose: the spaces replace a valid one, so the purchase
         // unit is in order and the name alone is at fault.
         named(rig, form);
         rig.type(form->nameField(), u"   "_s);
       },
       [](FormRig& rig, IngredientFormWidget* form) {
         EXPECT_EQ(FormRig::errorOf(form->nameField()), u"Name is required"_s);
         EXPECT_TRUE(rig.repository->creates.empty());
       }},
      {"no purchase unit", std::nullopt,
       [](FormRig& rig, IngredientFormWidget* form) { rig.type(form->nameField(), u"Sugar"_s); },
       [](FormRig& rig, IngredientFormWidget* form) {
         EXPECT_EQ(form->purchaseFrame()->errorLine()->text(),
                   u"Purchase measure unit is required"_s);
         EXPECT_TRUE(form->purchaseFrame()->errorLine()->isVisibleTo(form));
         EXPECT_TRUE(rig.repository->creates.empty());
       }},
      {"ratios 0, -1 and abc, and a row without unit", std::nullopt,
       [&](FormRig& rig, IngredientFormWidget* form) {
         named(rig, form);
         for (const char* text : {"0", "-1", "abc"}) {
           form->addRecipeMeasure();
           const int last = rig.rows() - 1;
           // The first added row is number 1 and gets no unit. Row 2 gets g and row 3 gets l,
           // since two rows must not share one.
           if (last > 1) form->chooseRecipeUnit(last, last == 2 ? u"g"_s : u"l"_s);
           rig.type(rig.ratio(last), QString::fromUtf8(text));
         }
       },
       [](FormRig& rig, IngredientFormWidget*) {
         for (int i = 1; i <= 3; ++i)
           EXPECT_EQ(FormRig::errorOf(rig.ratio(i)), u"Ratio must be greater than 0"_s) << i;
         // Both checks of a row report at once: row 1 shows the missing unit next to its ratio
         // error, while row 2, with g chosen, shows the ratio error alone.
         EXPECT_EQ(rig.rowUnitError(1), u"Measure unit is required"_s);
         EXPECT_EQ(rig.rowUnitError(2), QString());
         EXPECT_TRUE(rig.repository->creates.empty());
       }},
      {"a SKU of spaces", std::nullopt,
       [&](FormRig& rig, IngredientFormWidget* form) {
         named(rig, form);
         rig.type(form->skuField(), u"   "_s);
       },
       [](FormRig& rig, IngredientFormWidget*) {
         // Trimmed, the spaces leave nothing, and an empty SKU counts as none: the server is not
         // asked about it and the key is left out of the request.
         EXPECT_TRUE(rig.repository->skuTests.isEmpty());
         ASSERT_EQ(rig.repository->creates.size(), 1u);
         EXPECT_FALSE(rig.repository->creates[0].sku.isPresent());
       }},
      {"a taken SKU", std::nullopt,
       [&](FormRig& rig, IngredientFormWidget* form) {
         named(rig, form);
         rig.type(form->skuField(), u" SUG-1 "_s);
         rig.repository->taken = true;
       },
       [](FormRig& rig, IngredientFormWidget* form) {
         // The outer spaces are gone before the server is asked, and the later create sends the
         // same trimmed text, so what was tested is what is stored.
         EXPECT_EQ(rig.repository->skuTests, QStringList{u"SUG-1"_s});
         EXPECT_EQ(FormRig::errorOf(form->skuField()), u"SKU already exists"_s);
         EXPECT_TRUE(rig.repository->creates.empty());
         // The next save clears the message and tests again.
         rig.repository->taken = false;
         rig.tapSave();
         EXPECT_EQ(rig.repository->skuTests.size(), 2);
         ASSERT_EQ(rig.repository->creates.size(), 1u);
         EXPECT_EQ(rig.repository->creates[0].sku, inventory_gql::GqlField<QString>(u"SUG-1"_s));
       }},
      {"a purchase unit no longer offered", oldUnit,
       [](FormRig&, IngredientFormWidget* form) {
         // A purchase unit that is not offered is treated as not chosen: the picker shows its hint
         // and the recipe rows stay hidden until there is a valid one.
         EXPECT_TRUE(form->purchaseSelect()->showsHint());
         EXPECT_FALSE(form->recipeSection()->isVisible());
       },
       [](FormRig& rig, IngredientFormWidget* form) {
         EXPECT_EQ(form->purchaseFrame()->errorLine()->text(),
                   u"Purchase measure unit is required"_s);
         EXPECT_TRUE(rig.repository->updates.empty());
         // Chosen again, the form sends the measures it kept: the gallon row is gone.
         form->onPurchaseMeasureChanged(u"l"_s);
         rig.tapSave();
         ASSERT_EQ(rig.repository->updates.size(), 1u);
         EXPECT_EQ(measuresOf(rig.repository->updates[0].recipeMeasures),
                   (Measures{{u"l"_s, 1.0}}));
       }},
      {"a measure the server locks", locked,
       [](FormRig& rig, IngredientFormWidget*) {
         // A canEdit of false locks the unit and the ratio and takes away the remove button, as on
         // the first row. The measure is still sent unchanged, since the request carries the list
         // of measures as a whole.
         EXPECT_FALSE(rig.rowUnit(1)->field()->isEnabled());
         EXPECT_FALSE(rig.ratio(1)->input()->isEnabled());
         EXPECT_EQ(rig.row(1)->findChild<QWidget*>(u"recipeRemove"_s), nullptr);
       },
       [](FormRig& rig, IngredientFormWidget*) {
         ASSERT_EQ(rig.repository->updates.size(), 1u);
         EXPECT_EQ(measuresOf(rig.repository->updates[0].recipeMeasures),
                   (Measures{{u"l"_s, 1.0}, {u"ml"_s, 1000.0}}));
       }},
      {"a stored SKU of 26 characters", longSku,
       [](FormRig&, IngredientFormWidget* form) {
         // The limit of 25 must not cut a stored text when the form opens: that would change the
         // SKU without the user's doing. The full text stays and the save reports it.
         EXPECT_EQ(form->skuField()->input()->text().size(), 26);
       },
       [](FormRig& rig, IngredientFormWidget* form) {
         EXPECT_EQ(FormRig::errorOf(form->skuField()), u"SKU must be 25 characters or less"_s);
         EXPECT_TRUE(rig.repository->updates.empty());
         // Typing cannot make it longer; shortened by one, it saves.
         form->skuField()->input()->setFocus();
         // Puts the cursor behind the last character with nothing selected; with a selection the
         // key would replace text instead of trying to add to it. The A is refused at 26, and
         // Backspace then leaves 25, the longest allowed.
         form->skuField()->input()->end(false);
         QTest::keyClick(form->skuField()->input(), Qt::Key_A);
         EXPECT_EQ(form->skuField()->input()->text().size(), 26);
         QTest::keyClick(form->skuField()->input(), Qt::Key_Backspace);
         rig.tapSave();
         EXPECT_EQ(rig.repository->updates.size(), 1u);
         // The SKU differs from the stored one by now, and even so an edit does not ask whether it
         // is taken.
         EXPECT_TRUE(rig.repository->skuTests.isEmpty());
       }},
      {"the purchase unit taken from another row", std::nullopt,
       [&](FormRig& rig, IngredientFormWidget* form) {
         named(rig, form);
         form->addRecipeMeasure();
         form->chooseRecipeUnit(1, u"g"_s);
         rig.type(rig.ratio(1), u"1000"_s);
         // The first row becomes g, which row 1 already holds. Row 1 gives its unit up, so g
         // cannot be sent twice, and the save asks the user for a new one.
         form->onPurchaseMeasureChanged(u"g"_s);
         EXPECT_TRUE(rig.rowUnit(1)->showsHint());
       },
       [](FormRig& rig, IngredientFormWidget*) {
         EXPECT_EQ(rig.rowUnitError(1), u"Measure unit is required"_s);
         EXPECT_TRUE(rig.repository->creates.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so that recorded requests and the answer set for a taken SKU do not
    // reach the next one.
    FormRig rig;
    IngredientFormWidget* form = rig.open(c.stored);
    ASSERT_NE(form, nullptr);
    c.act(rig, form);
    rig.tapSave();
    c.expect(rig, form);
  }
}

TEST(IngredientFormTest, MoneyAndQuantityFields) {
  struct Case {
    Currency currency;
    const char* typed;
    const char* shown;
    double cents;
  };
  // Typed digits fill the dollar amount from the right: 1250 shows as 12.50 and is sent as 1250
  // cents. The dong shows no decimals but is also sent times 100, so 120000 becomes 12000000. A
  // typed 0 is a value and is sent, unlike an empty field.
  for (const Case& c : std::vector<Case>{{Currency::usd, "1250", "12.50", 1250.0},
                                         {Currency::vnd, "120000", "120.000", 12000000.0},
                                         {Currency::usd, "0", "0.00", 0.0}}) {
    SCOPED_TRACE(c.typed);
    FormRig rig(c.currency);
    IngredientFormWidget* form = rig.openNamed(u"Condensed milk"_s);
    rig.type(form->costField(), QString::fromUtf8(c.typed));
    EXPECT_EQ(form->costField()->input()->text(), QString::fromUtf8(c.shown));
    // Warning stock takes digits and one point only.
    rig.type(form->warningStockField(), u"1x2.5.0"_s);
    // The x and the second point are refused as they are typed, which leaves 12.50, sent as 12.5.
    EXPECT_EQ(form->warningStockField()->input()->text(), u"12.50"_s);
    rig.tapSave();
    ASSERT_EQ(rig.repository->creates.size(), 1u);
    EXPECT_EQ(rig.repository->creates[0].costPerUnit, inventory_gql::GqlField<double>(c.cents));
    EXPECT_EQ(rig.repository->creates[0].warningStock, inventory_gql::GqlField<double>(12.5));
  }
  // A stored cost in the dong shop shows whole dong.
  FormRig rig(Currency::vnd);
  IngredientModel milk = storedMilk();
  // Divided by 100 this is 45000 dong, shown with a point between the thousands.
  milk.costPerUnit = 4500000;
  IngredientFormWidget* form = rig.open(milk);
  EXPECT_EQ(form->costField()->input()->text(), u"45.000"_s);
  // Cleared, the cost is left out.
  rig.type(form->costField(), QString());
  EXPECT_EQ(form->costField()->input()->text(), QString());
  rig.tapSave();
  ASSERT_EQ(rig.repository->updates.size(), 1u);
  EXPECT_FALSE(rig.repository->updates[0].costPerUnit.isPresent());
}

TEST(IngredientFormTest, OneSaveAtATimeAndWhatTheAnswerDoes) {
  {
    // Two taps while a slow SKU test runs: one test, one create.
    FormRig rig;
    rig.repository->skuGate = &rig.skuGate;
    IngredientFormWidget* form = rig.openNamed(u"Sugar"_s);
    rig.type(form->skuField(), u"SUG-1"_s);
    rig.tapSave();
    rig.tapSave();
    // The first save is still waiting for the SKU answer, so the second tap finds one under way
    // and does nothing.
    EXPECT_EQ(rig.repository->skuTests.size(), 1);
    // Opening the gate carries the waiting save on within this call, so the create is there on the
    // next line without a turn of the event loop.
    rig.skuGate.open();
    EXPECT_EQ(rig.repository->creates.size(), 1u);
    // The save has succeeded, but the sheet is not gone until the flush; a tap in between must not
    // create the material a second time.
    rig.tapSave();
    EXPECT_EQ(rig.repository->creates.size(), 1u);
    rig.flush();
    EXPECT_TRUE(rig.closed);
  }
  {
    // A refused save: the snack bar, the sheet stays with the typed text, the button works again.
    FormRig rig;
    rig.repository->accept = false;
    // The gate holds the answer back so that the state between the tap and the answer can be seen:
    // the form saving and its button loading.
    rig.repository->saveGate = &rig.saveGate;
    IngredientFormWidget* form = rig.openNamed(u"Sugar"_s);
    rig.tapSave();
    EXPECT_TRUE(form->isSaving());
    EXPECT_TRUE(form->saveButton()->isLoading());
    rig.saveGate.open();
    EXPECT_FALSE(form->isSaving());
    EXPECT_FALSE(form->saveButton()->isLoading());
    ASSERT_NE(SnackBar::current(form), nullptr);
    // Compares the full text, which does not depend on how much of it the label has room to show.
    EXPECT_EQ(SnackBar::current(form)->textLabel()->fullText(), u"Failed to save ingredient"_s);
    EXPECT_FALSE(rig.closed);
    EXPECT_EQ(form->nameField()->input()->text(), u"Sugar"_s);
    rig.repository->accept = true;
    // Without the gate the retry answers at once. It succeeds with the text that is still in the
    // form, so the two recorded creates stem from one filling in.
    rig.repository->saveGate = nullptr;
    rig.tapSave();
    EXPECT_EQ(rig.repository->creates.size(), 2u);
    rig.flush();
    EXPECT_TRUE(rig.closed);
  }
  {
    // Closed while the save runs: the late answer shows nothing.
    FormRig rig;
    rig.repository->accept = false;
    rig.repository->saveGate = &rig.saveGate;
    IngredientFormWidget* form = rig.openNamed(u"Sugar"_s);
    rig.tapSave();
    // Escape closes the sheet although a save is running. After the flush the form is deleted, so
    // its pointer is not used again and the search goes through the root.
    QTest::keyClick(form->nameField()->input(), Qt::Key_Escape);
    rig.flush();
    EXPECT_TRUE(rig.closed);
    EXPECT_EQ(rig.form(), nullptr);
    // The refusal arrives when there is no form left to show it. The resumed code must notice that
    // before it touches a widget, and no snack bar may appear elsewhere in the window.
    rig.saveGate.open();
    EXPECT_EQ(rig.root->findChild<SnackBar*>(), nullptr);
  }
  {
    // Closed during the SKU test: nothing is created.
    FormRig rig;
    rig.repository->skuGate = &rig.skuGate;
    IngredientFormWidget* form = rig.openNamed(u"Sugar"_s);
    rig.type(form->skuField(), u"SUG-1"_s);
    rig.tapSave();
    // The SKU is free here, so the answer would lead straight on to a create. That none is
    // recorded shows that the form's end is checked between the two calls.
    rig.root->pop();
    rig.flush();
    rig.skuGate.open();
    EXPECT_TRUE(rig.repository->creates.empty());
  }
}

TEST(IngredientFormTest, KeyboardContrastAndPictures) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    FormRig rig;
    rig.root->resize(size);
    IngredientFormWidget* form = rig.open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->nameField()->input()->hasFocus());
    // Looks the box up on each call, because several sheets open in turn during this test. The
    // cast is not checked: the top route has to be a modal frame at that time.
    const auto box = [&] { return static_cast<ModalFrame*>(rig.root->top()->widget())->box(); };
    // The share of the screen height may come out as a fraction, while widget heights are whole
    // pixels, so the limit is rounded up.
    EXPECT_LE(box()->height(), qCeil(Scale::sh(IngredientFormWidget::kMaxHeightShare)));
    rig.type(form->nameField(), u"Condensed milk"_s);
    form->onPurchaseMeasureChanged(u"kg"_s);
    form->addRecipeMeasure();
    form->chooseRecipeUnit(1, u"g"_s);
    rig.type(rig.ratio(1), u"1000"_s);
    rig.settle();

    // The sheet follows its rows on the next turns of the loop: measured once it has.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box()->height() == form->sizeHint().height(); }, 3000))
        << box()->height() << " against " << form->sizeHint().height();
    // Reading order: the pairs, the add button, the rows' enabled controls, the button.
    std::vector<QWidget*> expected = {form->nameField()->input(),
                                      form->costField()->input(),
                                      form->purchaseSelect()->field(),
                                      form->warningStockField()->input(),
                                      form->skuField()->input(),
                                      form->activeSwitch(),
                                      form->findChild<InkwellWidget*>(u"addRecipeMeasure"_s),
                                      rig.rowUnit(1)->field(),
                                      rig.ratio(1)->input(),
                                      rig.row(1)->findChild<InkwellWidget*>(u"recipeRemove"_s),
                                      form->saveButton()};
    // The controls of the first row are missing from the list above because disabled widgets take
    // no focus. The focus is set as if by Tab, so that the first step starts from a keyboard
    // focus.
    form->nameField()->input()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i < expected.size(); ++i) {
      // The key goes to whatever has the focus and not to the expected widget, so the walk follows
      // the form's real tab order.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), expected[i])
          << i << " " << payment_test::WidgetRig::focusName().toStdString() << " "
          << QApplication::focusWidget()->metaObject()->className();
      // Not every control draws the shared focus frame; where one does, the frame must be visible
      // and belong to the control that has just got the focus.
      if (showsFocusFrame(expected[i])) {
        ASSERT_NE(currentFocusFrame(), nullptr) << i;
        EXPECT_TRUE(currentFocusFrame()->isVisible()) << i;
        EXPECT_EQ(currentFocusFrame()->parentWidget(), expected[i]) << i;
      }
    }
    // The focused input shows its field border.
    form->skuField()->input()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(form->skuField()->frame()->isFocused());
    // Space on the switch turns it.
    form->activeSwitch()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->activeSwitch(), Qt::Key_Space);
    EXPECT_FALSE(form->activeSwitch()->value());
    // Turns the switch on again, so the picture and the save below have the form's usual state.
    QTest::keyClick(form->activeSwitch(), Qt::Key_Space);

    // Measured from the top: a label scrolled out of view would be read against the barrier.
    form->findChild<QScrollArea*>(u"ingredientFormScroll"_s)->verticalScrollBar()->setValue(0);
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(u"ingredient_form_create_%1x%2.png"_s.arg(size.width()).arg(size.height()));

    // Return in a field saves; the sheet closes.
    QTest::keyClick(form->nameField()->input(), Qt::Key_Return);
    ASSERT_EQ(rig.repository->creates.size(), 1u);
    rig.flush();
    EXPECT_TRUE(rig.closed);

    // Edit with a field error; Escape closes without saving.
    IngredientModel milk = storedMilk();
    milk.name = u"  "_s;
    form = rig.open(milk);
    // Moves the rig's throttle clock on by 300 ms without waiting, so that this save is not held
    // back as a repeat of the Return just before.
    rig.throttle.clock->advance(std::chrono::milliseconds(300));
    QTest::keyClick(form->skuField()->input(), Qt::Key_Return);
    EXPECT_EQ(FormRig::errorOf(form->nameField()), u"Name is required"_s);
    rig.settle();
    // With the content at the top, the name field and its error are in view for the contrast check
    // and the picture.
    form->findChild<QScrollArea*>(u"ingredientFormScroll"_s)->verticalScrollBar()->setValue(0);
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(u"ingredient_form_edit_error_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    QTest::keyClick(form->nameField()->input(), Qt::Key_Escape);
    rig.flush();
    EXPECT_TRUE(rig.closed);
    EXPECT_TRUE(rig.repository->updates.empty());

    // Many measures: the sheet stops at its share of the screen and its content scrolls.
    std::vector<UnitModel> many;
    IngredientModel big = storedMilk();
    // The purchase unit is one of the units made below, as otherwise the recipe rows would stay
    // hidden and there would be nothing to scroll.
    big.purchaseMeasureCode = u"u0"_s;
    big.recipeMeasures.emplace();
    for (int i = 0; i < 14; ++i) {
      // The byte array has to live through the calls below, which get bare pointers into it. The
      // codes run from u0 to u13, one for each measure, so none is dropped as unknown or double
      // and 14 rows remain.
      const QByteArray code = "u" + QByteArray::number(i);
      many.push_back(unit(code.constData(), code.constData()));
      big.recipeMeasures->push_back(measure(code.constData(), i + 1));
    }
    form = rig.open(big, many);
    // The sheet takes its height on later turns of the event loop, so they have to run before it
    // is measured.
    QTest::qWait(30);
    EXPECT_EQ(rig.rows(), 14);
    EXPECT_LE(box()->height(), qCeil(Scale::sh(IngredientFormWidget::kMaxHeightShare)));
    // A maximum above 0 means that the content is taller than its view, so the rows past the limit
    // are reached by scrolling and not by a sheet that grows on.
    EXPECT_GT(
        form->findChild<QScrollArea*>(u"ingredientFormScroll"_s)->verticalScrollBar()->maximum(),
        0);
  }
}

}  // namespace ingredient_form_test
}  // namespace zelmora
