/*
 * Tests the tip controls, the signature pad and the sheet that joins them, through real clicks,
 * keys and pointer events. TipRig and SheetRig mount one widget in the shared window and collect
 * what its callback hands over, so a test acts and then compares the whole list of reports.
 * Amounts are hundredths of the currency's main unit, for dong as well, so 2000 is $20.00. Two
 * virtual clocks move apart: a rig click advances the tap throttle, while animations wait for the
 * timers to be advanced.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <memory>

#include "app/basekit/masked_text_controller.h"
#include "app/presentation/features/payment/widgets/adjust_tip_widget.h"
#include "app/presentation/features/payment/widgets/signature_bottom_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/signature_pad.h"
#include "app/presentation/kit/themed_label.h"
#include "payment_fakes.h"
#include "payment_widget_rig.h"

namespace zelmora {
namespace {

using namespace payment_test;

// ---- tip adjustment -------------------------------------------------------------------------

struct TipRig : WidgetRig {
  TipRig(double amount, std::optional<double> initTip, Currency currency = Currency::usd,
         std::vector<int> percents = {10, 15, 20})
      : WidgetRig(currency, std::move(percents)) {
    // The callback appends to this rig, so reported keeps every tip in order, and a report too
    // many or too few fails the comparison.
    widget = mount(new AdjustTipWidget(
        amount, [this](double tip) { reported.push_back(tip); }, initTip, setting, timers));
  }
  // This body runs before the base destructor, so the widget goes while the settings, timers and
  // reported list it was given still exist. Qt takes a deleted child out of its parent, so the
  // window does not delete it again.
  ~TipRig() { delete widget; }

  // Returns null when the shop's settings offer no such percentage, which one test relies on.
  QWidget* percent(int p) const {
    return widget->findChild<QWidget*>(qs("tip_") + QString::number(p));
  }

  AdjustTipWidget* widget = nullptr;
  std::vector<double> reported;
};

TEST(AdjustTip, TotalsShowTheInitialTipWhichIsNeverReported) {
  TipRig r(2000, 200);
  EXPECT_TRUE(r.reported.empty());
  EXPECT_EQ(r.widget->selection(), std::nullopt);
  EXPECT_EQ(r.widget->totalsText(), qs("Total: $22.00 ($20.00 + $2.00 tip)"));
  r.click(r.percent(10));
  EXPECT_EQ(r.reported, std::vector<double>{200});
  // Selections count from the left: 0 is no tip, then come the percentages, then the custom field.
  // With three percentages the custom field is 4, with none it is 1.
  EXPECT_EQ(r.widget->selection(), 1);
  // The callback gets the new 200 alone, but the totals add it to the initial 200: 2000 + 400 is
  // $24.00.
  EXPECT_EQ(r.widget->totalsText(), qs("Total: $24.00 ($20.00 + $4.00 tip)"));
  r.click(r.widget->noTipButton());
  EXPECT_EQ(r.reported, (std::vector<double>{200, 0}));
  EXPECT_EQ(r.widget->selection(), 0);
  // No tip clears just the tip chosen here, so the initial $2.00 stays in the total.
  EXPECT_EQ(r.widget->totalsText(), qs("Total: $22.00 ($20.00 + $2.00 tip)"));
}

TEST(AdjustTip, PercentagesRoundHalfAwayToTheCurrencysUnit) {
  struct Case {
    const char* name;
    double amount;
    int percent;
    Currency currency;
    double tip;
  };
  // Dollars round to 1 and dong to 100, as a dong has no smaller unit. 15 % of 5255500 is 788325,
  // which becomes 788300; 10 % of 1234500 is 123450, exactly half way, and goes up to 123500.
  const std::vector<Case> cases = {
      {"dollars: 351.75 cents", 2345, 15, Currency::usd, 352},
      {"dollars: an exact half", 2350, 15, Currency::usd, 353},
      {"dong: 7,883.25 đ is 7,883 đ", 5255500, 15, Currency::vnd, 788300},
      {"dong: 1,234.5 đ is 1,235 đ", 1234500, 10, Currency::vnd, 123500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AdjustTipWidget::percentTip(c.amount, c.percent, c.currency), c.tip);
    // Currency and percentages are fixed when a rig is built, so each case gets its own. The click
    // shows that the button reports the same tip as the static calculation.
    TipRig r(c.amount, std::nullopt, c.currency, {c.percent});
    r.click(r.percent(c.percent));
    EXPECT_EQ(r.reported, std::vector<double>{c.tip});
  }
}

TEST(AdjustTip, TheCustomFieldReportsOnFocusAndOnEveryDigitInCents) {
  struct Case {
    const char* name;
    Currency currency;
    const char* keys;
    std::vector<double> reported;
    const char* text;
  };
  // The leading 0 in each list is the report made on focus, before a key is typed. In dollars each
  // digit shifts the amount left, so 5 is 0.05 and 50 is 0.50; in dong the digits are whole units,
  // so 5 is 500 and 50 is 5000. The thirteen keys of the last case give 1 + 12 reports, as the
  // refused digit adds none.
  const std::vector<Case> cases = {
      {"dollars fill from the right", Currency::usd, "50", {0, 5, 50}, "0.50"},
      {"dong are whole", Currency::vnd, "50", {0, 500, 5000}, "50"},
      // A 13th whole digit is refused; the amount stays.
      {"thirteen whole digits",
       Currency::vnd,
       "1234567890123",
       {0, 100, 1200, 12300, 123400, 1234500, 12345600, 123456700, 1234567800, 12345678900,
        123456789000, 1234567890100, 12345678901200},
       "123.456.789.012"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TipRig r(2000, 200, c.currency);
    r.click(r.widget->customInput());
    ASSERT_TRUE(r.widget->customInput()->hasFocus());
    QTest::keyClicks(r.widget->customInput(), qs(c.keys));
    EXPECT_EQ(r.reported, c.reported);
    EXPECT_EQ(r.widget->customController()->text(), qs(c.text));
    EXPECT_EQ(r.widget->selection(), 4);
  }
}

TEST(AdjustTip, FocusGivesTheCustomFieldTheRowAndBlurBringsNoTipBack) {
  TipRig r(2000, std::nullopt, Currency::usd, {});
  EXPECT_TRUE(r.widget->percentButtons().empty());
  EXPECT_EQ(r.percent(10), nullptr);
  EXPECT_TRUE(r.widget->noTipButton()->isVisible());
  r.click(r.widget->customInput());
  EXPECT_EQ(r.reported, std::vector<double>{0});
  EXPECT_EQ(r.widget->selection(), 1);
  // The click moved just the throttle clock, so the animation starts here. After 100 ms it is
  // partway and the button still shows; after 200 ms the value is 0 and the button is hidden.
  r.timers->advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(r.widget->noTipButton()->isVisible());
  EXPECT_GT(r.widget->flexValue(), 0);
  EXPECT_LT(r.widget->flexValue(), 100);
  r.timers->advance(std::chrono::milliseconds(100));
  EXPECT_EQ(r.widget->flexValue(), 0);
  EXPECT_FALSE(r.widget->noTipButton()->isVisible());
  // Losing focus runs the same animation backwards, from 0 to 100, and the button must be visible
  // again before it can be clicked.
  r.widget->customInput()->clearFocus();
  r.timers->advance(AdjustTipWidget::kFlexDuration);
  EXPECT_EQ(r.widget->flexValue(), 100);
  ASSERT_TRUE(r.widget->noTipButton()->isVisible());
  r.click(r.widget->noTipButton());
  // Two zeros in all: the focus gave the first, so the blur and the click together may add just
  // one.
  EXPECT_EQ(r.reported, (std::vector<double>{0, 0}));
  EXPECT_EQ(r.widget->selection(), 0);
}

// ---- signature pad --------------------------------------------------------------------------

QByteArray png(const QImage& image) {
  QByteArray bytes;
  // The buffer writes straight into bytes and must be open for writing before the image is saved
  // to it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(SignaturePadExport, TheImageIsTheStrokesBoundsPlusFourOnEverySide) {
  SignaturePad pad;
  EXPECT_TRUE(pad.isEmpty());
  // Without strokes there are no bounds to export, so the image is null and the PNG has no bytes.
  EXPECT_TRUE(pad.toImage().isNull());
  EXPECT_TRUE(pad.toPng().isEmpty());
  pad.addStroke({QPointF(10, 20), QPointF(110, 60)});
  const QImage image = pad.toImage();
  // The bounds are 100 x 40, and 4 on each side makes 108 x 48. The strokes are moved by (-6,
  // -16), which puts (10, 20) at (4, 4).
  ASSERT_EQ(image.size(), QSize(108, 48));
  EXPECT_TRUE(image.hasAlphaChannel());
  for (QPoint corner : {QPoint(0, 0), QPoint(107, 0), QPoint(0, 47), QPoint(107, 47)})
    EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
  // The stroke runs from (4, 4) to (104, 44), black.
  for (QPoint on : {QPoint(4, 4), QPoint(54, 24), QPoint(103, 43)}) {
    const QRgb p = image.pixel(on);
    EXPECT_EQ(qAlpha(p), 255) << on.x() << "," << on.y();
    EXPECT_EQ(qRed(p) + qGreen(p) + qBlue(p), 0) << on.x() << "," << on.y();
  }
  // Far from the line stays clear.
  EXPECT_EQ(qAlpha(image.pixel(4, 40)), 0);

  const QImage decoded = QImage::fromData(pad.toPng(), "PNG");
  EXPECT_EQ(decoded.size(), QSize(108, 48));
  // Fractional bounds are cut to whole pixels.
  SignaturePad fractional;
  // The bounds are 10.4 x 5.25; with the margins 18.4 x 13.25, cut to 18 x 13.
  fractional.addStroke({QPointF(0.5, 0.25), QPointF(10.9, 5.5)});
  EXPECT_EQ(fractional.toImage().size(), QSize(18, 13));
}

TEST(SignaturePadInput, APointerStrokeIsRecordedAndUndoRemovesTheLastStroke) {
  WidgetRig rig;
  auto* pad = rig.mount(new SignaturePad);
  pad->setFixedSize(300, 200);
  int changes = 0;
  QObject::connect(pad, &SignaturePad::changed, [&changes] { ++changes; });
  // A mouse event names the button that changed and, apart from it, the buttons held afterwards. A
  // move therefore has no button but a held left one, and a release has the left button with none
  // held.
  const auto send = [pad](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), pad->mapToGlobal(QPointF(at)), button, buttons, {});
    QApplication::sendEvent(pad, &event);
  };
  send(QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, {60, 70}, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {90, 80}, Qt::LeftButton, Qt::NoButton);
  // A move without a button draws nothing.
  send(QEvent::MouseMove, {150, 150}, Qt::NoButton, Qt::NoButton);
  ASSERT_EQ(pad->strokes().size(), 1u);
  EXPECT_EQ(pad->strokes()[0],
            (SignaturePad::Stroke{QPointF(20, 30), QPointF(60, 70), QPointF(90, 80)}));
  // Press, move and release each signal one change; the move without a held button adds none.
  EXPECT_EQ(changes, 3);
  pad->addStroke({QPointF(5, 5)});
  // A stroke of one point counts towards the bounds: from (5, 5) to (90, 80) is 85 x 75, and the
  // margins make 93 x 83.
  EXPECT_EQ(pad->toImage().size(), QSize(93, 83));
  pad->undo();
  ASSERT_EQ(pad->strokes().size(), 1u);
  pad->undo();
  EXPECT_TRUE(pad->isEmpty());
  // Undo on an empty pad must do nothing, not even signal a change.
  const int before = changes;
  pad->undo();
  EXPECT_EQ(changes, before);

  // A finger signs the same way.
  // The test owns the device it creates.
  const std::unique_ptr<QPointingDevice> finger(QTest::createTouchDevice());
  // Each touch sequence is a temporary that sends its event at the end of the statement. The id 0
  // in all three makes them one finger, hence one stroke.
  QTest::touchEvent(pad, finger.get()).press(0, QPoint(10, 10));
  QTest::touchEvent(pad, finger.get()).move(0, QPoint(40, 20));
  QTest::touchEvent(pad, finger.get()).release(0, QPoint(50, 30));
  ASSERT_EQ(pad->strokes().size(), 1u);
  EXPECT_EQ(pad->strokes()[0].front(), QPointF(10, 10));
  EXPECT_EQ(pad->strokes()[0].back(), QPointF(50, 30));
  delete pad;
}

// ---- signature sheet ------------------------------------------------------------------------

struct SheetRig : WidgetRig {
  SheetRig(double amount, std::optional<double> initTip, std::optional<QString> lastFour,
           std::optional<QString> reference)
      : WidgetRig(Currency::usd, {10, 15, 20}) {
    sheet = new SignatureBottomSheet(
        [this](const QString& signature, double tip) {
          submitted.push_back({signature, tip});
        },
        amount, std::move(lastFour), std::move(reference), initTip, setting, timers);
    // The sheet asks for nearly the whole height of the 800 pixel window.
    sheet->setMinimumHeight(760);
    mount(sheet);
    // sign() works out its points from the size of the pad, so the layout has to be done before a
    // test can use it.
    settle();
  }
  // Deleted first for the same reason as in TipRig: its callback writes to submitted, and it was
  // given the settings and timers.
  ~SheetRig() { delete sheet; }

  // Draws one slanted stroke whose points follow the pad's size: on a pad of 400 x 300 it runs
  // from (100, 150) to (200, 100). The events go straight to the pad, and the throttle clock does
  // not move.
  void sign() {
    SignaturePad* pad = sheet->pad();
    const QPoint from(pad->width() / 4, pad->height() / 2);
    const QPoint to(pad->width() / 2, pad->height() / 3);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), pad->mapToGlobal(QPointF(from)),
                      Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(pad, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), pad->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(pad, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), pad->mapToGlobal(QPointF(to)),
                        Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(pad, &release);
  }

  struct Submitted {
    QString signature;
    double tip;
  };
  SignatureBottomSheet* sheet = nullptr;
  std::vector<Submitted> submitted;
};

TEST(SignatureSheet, AStrokeEnablesConfirmAndHidesTheHintAndUndoReversesBoth) {
  SheetRig r(2000, std::nullopt, qs("4242"), qs("A1B2C3"));
  EXPECT_FALSE(r.sheet->isSigned());
  EXPECT_TRUE(r.sheet->signHere()->isVisible());
  EXPECT_EQ(r.sheet->signHere()->text(), qs("Sign Here"));
  // Unsigned, the click must hand over nothing; the same is checked again after undo has emptied
  // the pad.
  r.click(r.sheet->confirmButton());
  EXPECT_TRUE(r.submitted.empty());

  r.sign();
  EXPECT_TRUE(r.sheet->isSigned());
  EXPECT_FALSE(r.sheet->signHere()->isVisible());
  EXPECT_NE(r.sheet->confirmButton()->faceColor(),
            r.sheet->confirmButton()->options().disabledColor);
  r.click(r.sheet->undoButton());
  EXPECT_TRUE(r.sheet->pad()->isEmpty());
  EXPECT_FALSE(r.sheet->isSigned());
  EXPECT_TRUE(r.sheet->signHere()->isVisible());
  EXPECT_EQ(r.sheet->confirmButton()->faceColor(),
            r.sheet->confirmButton()->options().disabledColor);
  r.click(r.sheet->confirmButton());
  EXPECT_TRUE(r.submitted.empty());
}

TEST(SignatureSheet, ConfirmHandsOverTheSignaturePngAndOnlyTheTipChosenHere) {
  struct Case {
    const char* name;
    std::optional<double> initTip;
    const char* percent;  // none: the tip controls are left alone
    double tip;
  };
  // The tip handed over leaves the initial one out: untouched controls give 0 even with an initial
  // 200, and 15 % of 2000 is 300 whether or not there was one.
  const std::vector<Case> cases = {
      {"untouched tip with an initial tip", 200, nullptr, 0},
      {"15 % of 2000", std::nullopt, "tip_15", 300},
      {"15 % with an initial tip", 200, "tip_15", 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetRig r(2000, c.initTip, std::nullopt, std::nullopt);
    if (c.percent) r.click(r.sheet->tips()->findChild<QWidget*>(qs(c.percent)));
    r.sign();
    r.click(r.sheet->confirmButton());
    ASSERT_EQ(r.submitted.size(), 1u);
    EXPECT_EQ(r.submitted[0].tip, c.tip);
    const QString text = r.submitted[0].signature;
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    EXPECT_EQ(bytes, r.sheet->pad()->toPng());
    // The image is encoded a second time by the helper above, so the signature is compared with
    // more than the pad's own PNG.
    EXPECT_EQ(bytes, png(r.sheet->pad()->toImage()));
    EXPECT_EQ(text.size() % 4, 0);
    // Base64 turns 3 bytes into 4 characters and fills the last group with equals signs: 100 bytes
    // leave a remainder of 1 and need two, 101 need one, 102 need none. The two checks below allow
    // exactly that number.
    const qsizetype padding = (3 - bytes.size() % 3) % 3;
    EXPECT_TRUE(text.endsWith(QString(padding, u'='))) << text.right(4).toStdString();
    EXPECT_NE(text.at(text.size() - padding - 1), u'=');
    // A second try sends the same strokes again.
    r.click(r.sheet->confirmButton());
    // The rig's click advances the throttle clock, so the second tap is not dropped as a repeat.
    // The sheet keeps its strokes after confirming.
    ASSERT_EQ(r.submitted.size(), 2u);
    EXPECT_EQ(r.submitted[1].signature, text);
  }
}

TEST(SignatureSheet, TheConsentNamesTheCardAndReferenceOrDashes) {
  {
    SheetRig r(2000, std::nullopt, std::nullopt, std::nullopt);
    const QString text = r.sheet->consent()->text();
    // A missing value is shown as dashes in brackets; the card number in the block below stands
    // without brackets.
    EXPECT_TRUE(text.contains(qs("Card ending in (----). Reference code (----).")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(qs("Privacy Statement")));
    EXPECT_TRUE(text.endsWith(qs("and direct Quellix to share my information with the merchant.")));
  }
  {
    // What the payment peer sends is shown as text, never read as markup.
    SheetRig r(2000, std::nullopt, qs("4242"), qs("<b>R1</b>"));
    const QString text = r.sheet->consent()->text();
    // The label's text is its markup source, so the angle brackets of the reference must appear
    // there as entities.
    EXPECT_TRUE(text.contains(qs("Card ending in 4242. Reference code &lt;b&gt;R1&lt;/b&gt;.")))
        << text.toStdString();
  }
}

TEST(SignatureSheet, KeyboardReachesEveryControlReturnConfirmsAndTextsAreReadable) {
  SheetRig r(2000, 200, qs("4242"), qs("A1B2C3"));
  // Five tabs give six names, the starting one included. The custom field is listed by the name of
  // its field, since focusName() looks two parents up from an inner input.
  const QStringList walk = r.tabWalk(r.sheet->tips()->findChild<QWidget*>(qs("tip_10")), 5);
  EXPECT_EQ(walk, QStringList({qs("tip_10"), qs("tip_15"), qs("tip_20"), qs("noTip"),
                               qs("customTipInput"), qs("undo")}));
  // Space picks a percentage.
  r.sheet->tips()->findChild<QWidget*>(qs("tip_20"))->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  // 20 % of 2000; the initial 200 is not part of tip().
  EXPECT_EQ(r.sheet->tip(), 400);
  // Return confirms once signed.
  r.sign();
  // Return is pressed inside the custom tip field, so confirming must work while a text input has
  // the focus.
  r.sheet->tips()->customInput()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(r.sheet->tips()->customInput(), Qt::Key_Return);
  // A key press, unlike the rig's click, does not advance the throttle clock, so it is moved by
  // hand before the next tap.
  r.throttle.clock->advance(std::chrono::milliseconds(300));
  ASSERT_EQ(r.submitted.size(), 1u);
  // Contrast is measured after the animations have ended, as colours halfway through a change
  // could give a false result.
  r.settle();
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
  // The chosen percentage (orange face) is readable too.
  r.click(r.sheet->tips()->findChild<QWidget*>(qs("tip_15")));
  r.settle();
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
  r.screenshot(qs("signature_sheet.png"));
}

}  // namespace
}  // namespace zelmora
