// The unit form in its sheet over a recording repository: the checks on submit, the duplicate
// code check of a new unit only, what a save sends, one submit at a time, a refused save, and
// keyboard, contrast and pictures.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/data/repositories/inventory/unit_repository.h"
#include "app/presentation/features/inventory/unit/bloc/unit_detail_cubit.h"
#include "app/presentation/features/inventory/unit/widgets/unit_form_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/app/presentation/features/inventory/inventory_page_rig.h"
#include "tests/support/coro_gate.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace unit_form_test {

// Records every call; the duplicate check answers whether the code is in `taken`, the saves
// answer `accept`; the check or the save waits at a gate when one is given.
class RecordingUnits final : public UnitRepository {
 public:
  // Calls are recorded before the gate and before the answer, so refused and still waiting saves
  // are in these lists too.
  std::vector<UnitModel> creates;
  std::vector<UnitModel> updates;
  QStringList checks;
  QStringList taken;
  bool accept = true;
  // Not owned; null means the call answers without waiting. The pointer is read when a call
  // arrives, so a change affects later calls.
  zelmora_test::CoroGate* checkGate = nullptr;
  zelmora_test::CoroGate* saveGate = nullptr;

  QCoro::Task<bool> createUnit(UnitModel unit) override {
    creates.push_back(unit);
    if (saveGate) co_await saveGate->wait();
    // Read after the wait: a held save answers with the value that accept has when the gate opens.
    co_return accept;
  }
  QCoro::Task<bool> updateUnit(UnitModel unit) override {
    updates.push_back(unit);
    if (saveGate) co_await saveGate->wait();
    co_return accept;
  }
  QCoro::Task<bool> deleteUnit(QString) override { co_return true; }
  QCoro::Task<bool> isDuplicateCode(QString code) override {
    checks << code;
    if (checkGate) co_await checkGate->wait();
    // An exact, case-sensitive match, also read after the wait.
    co_return taken.contains(code);
  }
};

// Carries a symbol, type, factor and delete flag on purpose: the update expected of a rename holds
// just id, name and code.
UnitModel storedBottle() {
  return {.id = u"u9"_s,
          .name = u"Bình"_s,
          .code = u"binh"_s,
          .symbol = u"b"_s,
          .type = TypeUnitEnum::createManual,
          .conversionFactor = 1.0,
          .canDelete = true};
}

// Owns the repository, the gates and the running sheet. Members are destroyed in reverse order, so
// the task in shown goes before the gates, cubit and repository that its form uses.
class FormRig : public inventory_page_test::InventoryPageRig {
 public:
  FormRig() : InventoryPageRig(Currency::vnd) {}
  // Lets calls still held at a gate run to their end while all members are alive; otherwise they
  // would stay suspended on a gate that is about to be destroyed.
  ~FormRig() {
    if (checkGate.hasWaiters()) checkGate.open();
    if (saveGate.hasWaiters()) saveGate.open();
  }
  // Can be called again on the same rig once the earlier sheet has closed: the flag and the cubit
  // start afresh, while the repository keeps its records. No unit opens the create form.
  UnitFormWidget* open(std::optional<UnitModel> unit = std::nullopt) {
    closed = false;
    cubit = std::make_shared<UnitDetailCubit>(repository);
    shown.emplace(watch(std::move(unit)));
    // show() hands back no form, so the form is looked up in the widget tree until it appears, for
    // at most three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form() && form()->isVisible(); }, 3000));
    EXPECT_TRUE(zelmora_test::waitUntilSettled(root));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return form();
  }
  // Searches anew on each call and gives null once the form has left the tree, so tapSave() needs
  // an open form.
  UnitFormWidget* form() const { return root->findChild<UnitFormWidget*>(); }
  void type(SingleTextField* field, const QString& text) { typeCommitted(field, text); }
  void tapSave() { click(form()->saveButton()); }

  std::shared_ptr<RecordingUnits> repository = std::make_shared<RecordingUnits>();
  std::shared_ptr<UnitDetailCubit> cubit;
  zelmora_test::CoroGate checkGate;
  zelmora_test::CoroGate saveGate;
  bool closed = false;
  std::optional<QCoro::Task<>> shown;

 private:
  // The await ends when the sheet closes, which is how the tests learn of it through closed. The
  // unit is taken by value because the coroutine outlives the call that started it.
  QCoro::Task<> watch(std::optional<UnitModel> unit) {
    co_await UnitFormWidget::show(page, cubit, std::move(unit), timers);
    closed = true;
  }
};

TEST(UnitFormTest, ChecksTheDuplicateCodeAndWhatASaveSends) {
  struct Case {
    const char* name;
    std::optional<UnitModel> stored;
    QString typedName;
    QString typedCode;  // ignored when editing: the code is locked
    // An empty error means that no message is expected under the field.
    QString nameError;
    QString codeError;
    QStringList checks;
    std::vector<UnitModel> creates;
    std::vector<UnitModel> updates;
  };
  // Both texts are trimmed before use: " binh  " is checked and sent as "binh". A name and code of
  // spaces become empty, so the required messages appear and the repository is not asked at all.
  const std::vector<Case> cases = {
      {"a new unit, spaces around both",
       std::nullopt,
       u"  Bình "_s,
       u" binh  "_s,
       {},
       {},
       {u"binh"_s},
       {{.name = u"Bình"_s, .code = u"binh"_s}},
       {}},
      {"a code taken",
       std::nullopt,
       u"Kilo"_s,
       u"KG"_s,
       {},
       u"Code already exists"_s,
       {u"KG"_s},
       {},
       {}},
      {"name and code of spaces",
       std::nullopt,
       u"   "_s,
       u"  "_s,
       u"Name is required"_s,
       u"Code is required"_s,
       {},
       {},
       {}},
      {"a rename: no check, the locked code sent with the new name",
       storedBottle(),
       u"Bình nhựa "_s,
       {},
       {},
       {},
       {},
       {},
       {{.id = u"u9"_s, .name = u"Bình nhựa"_s, .code = u"binh"_s}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormRig rig;
    rig.repository->taken = {u"KG"_s};
    UnitFormWidget* form = rig.open(c.stored);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->isEditing(), c.stored.has_value());
    EXPECT_EQ(form->findChild<ThemedLabel*>(u"unitFormTitle"_s)->text(),
              c.stored ? u"Edit Unit"_s : u"Create Unit"_s);
    EXPECT_EQ(form->codeField()->input()->isEnabled(), !c.stored.has_value());
    rig.type(form->nameField(), c.typedName);
    if (!c.stored) rig.type(form->codeField(), c.typedCode);
    // Becomes null by itself when the form is deleted, so a closed form is noticed without
    // touching a dangling pointer.
    const QPointer<UnitFormWidget> shown = form;
    rig.tapSave();
    rig.flush();
    const bool saved = !c.creates.empty() || !c.updates.empty();
    // A saved form closes and goes: its fields are read only while it stays.
    ASSERT_EQ(shown.isNull(), saved);
    if (!saved) {
      EXPECT_EQ(FormRig::errorOf(form->nameField()), c.nameError);
      EXPECT_EQ(FormRig::errorOf(form->codeField()), c.codeError);
    }
    EXPECT_EQ(rig.repository->checks, c.checks);
    EXPECT_EQ(rig.repository->creates, c.creates);
    EXPECT_EQ(rig.repository->updates, c.updates);
    EXPECT_EQ(rig.closed, saved);
    // The form is still open in this case, so it can go on with a second code, "KG2", which is not
    // in taken.
    if (c.codeError == u"Code already exists"_s) {
      // The next submit checks again: typing neither clears nor adds a message.
      rig.type(form->codeField(), u"KG2"_s);
      // The old message stays although the new code is free, because the check runs on submit.
      EXPECT_EQ(FormRig::errorOf(form->codeField()), c.codeError);
      rig.tapSave();
      rig.flush();
      EXPECT_EQ(rig.repository->checks, (QStringList{u"KG"_s, u"KG2"_s}));
      EXPECT_EQ(rig.repository->creates,
                (std::vector<UnitModel>{{.name = u"Kilo"_s, .code = u"KG2"_s}}));
      EXPECT_TRUE(rig.closed);
    }
  }
}

TEST(UnitFormTest, OneSubmitAtATimeAndARefusedSave) {
  {
    // Two quick taps while the check runs: one check, one create.
    FormRig rig;
    // Must be set before the tap, as the check looks for its gate when it starts.
    rig.repository->checkGate = &rig.checkGate;
    UnitFormWidget* form = rig.open();
    rig.type(form->nameField(), u"Bình"_s);
    rig.type(form->codeField(), u"binh"_s);
    rig.tapSave();
    // Arrives while the first submit waits at the gate and must be dropped, not queued.
    rig.tapSave();
    EXPECT_EQ(rig.repository->checks.size(), 1);
    rig.checkGate.open();
    // No flush has run yet, so the form can still be found although its save was accepted; this
    // late tap must not start a second round.
    rig.tapSave();
    rig.flush();
    EXPECT_EQ(rig.repository->checks.size(), 1);
    EXPECT_EQ(rig.repository->creates.size(), 1u);
    EXPECT_TRUE(rig.closed);
  }
  {
    // Refused: the spinner while it runs, then the snack bar, the text kept, the button again.
    FormRig rig;
    rig.repository->accept = false;
    // The check has no gate here, so the tap runs straight through it and stops in createUnit().
    rig.repository->saveGate = &rig.saveGate;
    UnitFormWidget* form = rig.open();
    rig.type(form->nameField(), u"Bình"_s);
    rig.type(form->codeField(), u"binh"_s);
    rig.tapSave();
    EXPECT_TRUE(form->isSaving());
    EXPECT_TRUE(form->saveButton()->isLoading());
    rig.saveGate.open();
    // No events are processed in between: opening the gate resumes the save, and the form leaves
    // its saving state within that call.
    EXPECT_FALSE(form->isSaving());
    EXPECT_FALSE(form->saveButton()->isLoading());
    ASSERT_NE(SnackBar::current(form), nullptr);
    EXPECT_EQ(SnackBar::current(form)->textLabel()->fullText(), u"Failed to save unit"_s);
    EXPECT_FALSE(rig.closed);
    EXPECT_EQ(form->nameField()->input()->text(), u"Bình"_s);
    EXPECT_EQ(form->codeField()->input()->text(), u"binh"_s);
    rig.repository->accept = true;
    rig.repository->saveGate = nullptr;
    rig.tapSave();
    rig.flush();
    // Two creates: the refused attempt and the accepted one.
    EXPECT_EQ(rig.repository->creates.size(), 2u);
    EXPECT_TRUE(rig.closed);
  }
  {
    // Closed during the check: nothing is saved.
    FormRig rig;
    rig.repository->checkGate = &rig.checkGate;
    UnitFormWidget* form = rig.open();
    rig.type(form->nameField(), u"Bình"_s);
    rig.type(form->codeField(), u"binh"_s);
    rig.tapSave();
    QTest::keyClick(form->nameField()->input(), Qt::Key_Escape);
    rig.flush();
    EXPECT_TRUE(rig.closed);
    // The check now answers that the code is free, which would lead to a create if the closed form
    // still went on.
    rig.checkGate.open();
    EXPECT_TRUE(rig.repository->creates.empty());
  }
}

TEST(UnitFormTest, KeyboardContrastAndPictures) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    FormRig rig;
    // Resized before opening, so the sheet is laid out for this window size from the start.
    rig.root->resize(size);
    UnitFormWidget* form = rig.open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->nameField()->input()->hasFocus());
    const std::vector<QWidget*> order = {form->nameField()->input(), form->codeField()->input(),
                                         form->saveButton()};
    // Starts at 1 because the name field already has the focus when the form opens.
    for (std::size_t i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
      // The shared frame is asked for just where a widget uses it; the code field's own focus mark
      // is checked below.
      if (showsFocusFrame(order[i])) {
        ASSERT_NE(currentFocusFrame(), nullptr) << i;
        EXPECT_TRUE(currentFocusFrame()->isVisible()) << i;
      }
    }
    // The walk ended on the save button, so the focus goes back to a field for Return to act on.
    form->codeField()->input()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(form->codeField()->frame()->isFocused());
    // Return with empty fields shows both messages; pictures of the empty and the error form.
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(u"unit_form_create_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    QTest::keyClick(form->codeField()->input(), Qt::Key_Return);
    EXPECT_EQ(FormRig::errorOf(form->nameField()), u"Name is required"_s);
    // Lets running animations end, so contrast and picture show the messages at rest.
    rig.settle();
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(u"unit_form_errors_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    // Return in a filled field saves and the sheet closes.
    rig.type(form->nameField(), u"Bình"_s);
    rig.type(form->codeField(), u"binh"_s);
    // QTest::keyClick knows nothing of the rig's throttle clock, so it is moved on by hand between
    // the two submits.
    rig.throttle.clock->advance(std::chrono::milliseconds(300));
    QTest::keyClick(form->codeField()->input(), Qt::Key_Return);
    rig.flush();
    EXPECT_EQ(rig.repository->creates.size(), 1u);
    EXPECT_TRUE(rig.closed);

    // Edit: the locked code is skipped by Tab; Escape closes without saving.
    form = rig.open(storedBottle());
    EXPECT_EQ(form->nameField()->input()->text(), u"Bình"_s);
    QTest::keyClick(form->nameField()->input(), Qt::Key_Tab);
    // One Tab instead of two, since the disabled code field takes no focus.
    EXPECT_EQ(QApplication::focusWidget(), form->saveButton());
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(u"unit_form_edit_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    QTest::keyClick(form->nameField()->input(), Qt::Key_Escape);
    rig.flush();
    // open() had reset the flag, so true here comes from this Escape and not from the earlier
    // save.
    EXPECT_TRUE(rig.closed);
    EXPECT_TRUE(rig.repository->updates.empty());
  }
}

}  // namespace unit_form_test
}  // namespace zelmora
