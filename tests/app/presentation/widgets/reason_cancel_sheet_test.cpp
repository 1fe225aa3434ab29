// The "Reason" sheet: an empty reason is refused and keeps the sheet, any other text (spaces
// too) goes on untrimmed and closes it, the limit holds, and it works by keyboard.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsEffect>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/sheets/reason_cancel_widget.h"
#include "app/presentation/widgets/sheets/table_order_modal.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using cart_test::qs;

// Opens the sheet over a blank page and records both ways it can answer: `reasons` gets the text
// each time the callback runs, `shown` turns done when the sheet's task ends. A test needs both,
// because a confirm may call back and still leave the sheet open. The callback captures `this`, so
// the rig has to stay in place for as long as the sheet can call it.
struct ReasonSheetRig : payment_test::WidgetRig {
  // `window`: the sheet built in a window of that size, at its scale.
  explicit ReasonSheetRig(std::optional<QSize> window = std::nullopt) {
    // Comes before the mount and the sheet, so that both are built with the window size already
    // set.
    if (window) zelmora_test::useWindowSize(root, *window);
    mount(new QWidget);
    shown = zelmora_test::start(
        TableOrderModal::showReasonModal(page, [this](const QString& r) { reasons.push_back(r); }));
  }
  // Depth 1 is the page alone, so a sheet needs at least 2. The cast gives null when something
  // other than a bottom sheet is on top, so callers get null instead of a wrong widget.
  BaseBottomSheet* sheet() const {
    return root->depth() > 1 && root->top() ? dynamic_cast<BaseBottomSheet*>(root->top()->widget())
                                            : nullptr;
  }
  ReasonCancelWidget* body() const {
    return sheet() ? sheet()->findChild<ReasonCancelWidget*>() : nullptr;
  }
  // Waits for the sheet's entry (its texts are dimmed until then).
  void waitShown() {
    // A failed ASSERT leaves only this helper and the test runs on, so a test that can't go on
    // without the body checks `body()` itself.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // One enabled opacity effect below 1 anywhere under the root keeps the wait going; a
          // disabled effect doesn't count. The body is asked for last, so a root with nothing
          // fading but no sheet either isn't taken as ready.
          for (QWidget* w : root->findChildren<QWidget*>())
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
                fade && fade->isEnabled() && fade->opacity() < 1)
              return false;
          return body() != nullptr;
        },
        3000));
    // Delivers the layout requests still queued, so the positions and sizes read next are up to
    // date.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  // Runs the event loop until the task is done, for 3 seconds at most; a plain read of `done`
  // could come before the events that finish it.
  bool closed() {
    return QTest::qWaitFor([&] { return shown->done; }, 3000);
  }

  std::vector<QString> reasons;
  std::shared_ptr<zelmora_test::TaskOutcome<void>> shown;
};

TEST(ReasonCancelSheet, TitleTextsAndTheTypedReasonOrARefusal) {
  const struct {
    const char* name;
    QString typed;
    std::vector<QString> reasons;
    bool closes;
    std::vector<QString> toasts;
  } cases[] = {
      {"empty", QString(), {}, false, {qs("Reason is required!")}},
      {"spaces only, untrimmed", qs("   "), {qs("   ")}, true, {}},
      {"a reason", qs(" Guest left "), {qs(" Guest left ")}, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReasonSheetRig rig;
    rig.waitShown();
    ASSERT_NE(rig.body(), nullptr);
    auto* title = rig.sheet()->titleRow()->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), qs("Reason"));
    EXPECT_EQ(rig.body()->field()->placeholderText(), qs("Input your reason..."));
    EXPECT_EQ(rig.body()->buttons()->confirmButton()->text(), qs("Confirm"));
    EXPECT_EQ(rig.body()->buttons()->cancelButton()->text(), qs("Cancel"));
    EXPECT_LT(rig.body()->buttons()->cancelButton()->x(),
              rig.body()->buttons()->confirmButton()->x())
        << "Cancel on the left";
    // An empty string sends no key at all, so the "empty" case goes to Confirm with an untouched
    // field.
    QTest::keyClicks(rig.body()->field(), c.typed);
    rig.click(rig.body()->buttons()->confirmButton());
    EXPECT_EQ(rig.reasons, c.reasons);
    EXPECT_EQ(payment_test::toastTextsOf(rig.root), c.toasts);
    if (c.closes) {
      EXPECT_TRUE(rig.closed());
    } else {
      EXPECT_FALSE(rig.shown->done) << "the sheet stays for another try";
      EXPECT_NE(rig.body(), nullptr);
      // Cancel ends the refused case. The list is still empty afterwards, which covers both the
      // refusal and the Cancel.
      rig.click(rig.body()->buttons()->cancelButton());
      ASSERT_TRUE(rig.closed());
      EXPECT_TRUE(rig.reasons.empty()) << "Cancel never calls back";
    }
  }
}

TEST(ReasonCancelSheet, TheTwoHundredFirstCharacterIsNotTaken) {
  ReasonSheetRig rig;
  rig.waitShown();
  WrappingLineEdit* field = rig.body()->field();
  field->setFocus();
  QTest::keyClicks(field, QString(199, u'a'));
  EXPECT_EQ(rig.body()->counter()->text(), qs("199/200"));
  // With 199 characters in, "b" takes place 200 and "c" and "d" are dropped: the start of the
  // typed text is kept, not the end.
  QTest::keyClicks(field, qs("bcd"));
  EXPECT_EQ(field->toPlainText(), QString(199, u'a') + u'b');
  EXPECT_EQ(rig.body()->counter()->text(), qs("200/200"));
  // This text arrives without key events, so the limit has to act on the field's content and not
  // just on key presses: 300 characters become 200.
  field->setPlainText(QString(300, u'z'));  // a paste
  EXPECT_EQ(field->toPlainText(), QString(200, u'z'));
}

// Built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(ReasonCancelSheet, AtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    ReasonSheetRig rig(size);
    rig.waitShown();
    zelmora_test::edgeShot(rig.root, qs("reason_cancel_sheet"));
    rig.root->pop();
    ASSERT_TRUE(rig.closed());
  }
}

TEST(ReasonCancelSheet, ByKeyboardTabReturnAndEscapeWithReadableTexts) {
  {
    ReasonSheetRig rig;
    rig.waitShown();
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(qs("reason_cancel_sheet.png"));
    ReasonCancelWidget* body = rig.body();
    // Two steps give three names, because the walk lists the field it starts from as well.
    const QStringList walk = payment_test::WidgetRig::tabWalk(body->field(), 2);
    EXPECT_EQ(walk, (QStringList{qs("reasonInput"), qs("cancelButton"), qs("confirmButton")}));
    body->field()->setFocus();
    QTest::keyClicks(body->field(), qs("Wrong table"));
    // The field wraps its text, yet Return must not add a line break: the reason arrives as "Wrong
    // table" exactly.
    QTest::keyClick(body->field(), Qt::Key_Return);
    EXPECT_EQ(rig.reasons, std::vector<QString>{qs("Wrong table")});
    EXPECT_TRUE(rig.closed()) << "Return confirms";
  }
  {
    ReasonSheetRig rig;
    rig.waitShown();
    rig.body()->field()->setFocus();
    QTest::keyClicks(rig.body()->field(), qs("typed, then left"));
    // Sent to whatever holds the focus after typing, as a real key press would be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(rig.closed()) << "Escape closes";
    EXPECT_TRUE(rig.reasons.empty());
  }
}

// On a phone the buttons stand one above the other, "Confirm" first and first after the field
// by Tab, inside the phone's smaller padding; a confirmed reason leaves the sheet to its caller,
// which closes it once its action went through.
TEST(ReasonCancelSheet, OnAPhoneConfirmStandsFirstAndTheSheetWaitsForTheCaller) {
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    SCOPED_TRACE(size.width());
    // Declared before the rig, so the sheet is built in the compact layout and is destroyed before
    // that layout is switched back.
    zelmora_test::ScopedCompactLayout compact;
    ReasonSheetRig rig(size);
    rig.waitShown();
    ReasonCancelWidget* body = rig.body();
    ASSERT_NE(body, nullptr);
    ButtonContainer* confirm = body->buttons()->confirmButton();
    ButtonContainer* cancel = body->buttons()->cancelButton();
    // The + 1 lets the buttons touch: with Confirm at 0 and 48 high, a Cancel at 48 passes, as 48
    // < 49, while one at 47 overlaps and fails.
    EXPECT_LT(confirm->y() + confirm->height(), cancel->y() + 1) << "Confirm above Cancel";
    EXPECT_EQ(confirm->x(), cancel->x());
    EXPECT_EQ(confirm->width(), cancel->width());
    const int pad = Scale::px(Scale::w(16));
    // Mapped into the body's coordinates, as `pos()` would be relative to the field's own parent.
    const QRect field(body->findChild<QWidget*>(qs("reasonField"))->mapTo(body, QPoint(0, 0)),
                      body->findChild<QWidget*>(qs("reasonField"))->size());
    EXPECT_EQ(field.left(), pad);
    // `QRect::right()` is the last column inside the rectangle, hence the - 1: a body 360 wide
    // with a field at 16, 328 wide, has right 343 and a gap of 360 - 343 - 1 = 16.
    EXPECT_EQ(body->width() - field.right() - 1, pad);
    EXPECT_GT(rig.sheet()->findChild<QWidget*>(qs("sheet"))->height(), size.height() / 2 - 1)
        << "half the window at least";
    EXPECT_EQ(payment_test::WidgetRig::tabWalk(body->field(), 2),
              (QStringList{qs("reasonInput"), qs("confirmButton"), qs("cancelButton")}));
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    zelmora_test::edgeShot(rig.root, qs("reason_cancel_sheet_phone"));

    body->field()->setFocus();
    QTest::keyClicks(body->field(), qs("Guest left"));
    rig.click(confirm);
    EXPECT_EQ(rig.reasons, std::vector<QString>{qs("Guest left")});
    // Lets a close that the click might have queued take effect before `done` is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.shown->done) << "open until the caller closes it";
    EXPECT_EQ(body->field()->toPlainText(), qs("Guest left"));
    // The test plays the caller here: the pop is what ends the task.
    rig.root->pop();
    ASSERT_TRUE(rig.closed());
  }
}

}  // namespace
}  // namespace zelmora
