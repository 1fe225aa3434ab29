/*
 * Prepares a window at a given size and scale, lets its layout settle, saves its picture and lists
 * what does not fit. The scale is one shared instance, so the scoped types put the design size
 * back when they end. An edge shot ties the steps together: it saves the picture first, then fails
 * if the list of cut parts is not empty.
 */
#include "tests/app/presentation/kit/window_shots.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora_test {

void useWindowSize(QWidget* window, QSize size) {
  // The scale changes before the resize, so that whatever reacts to the new size already finds the
  // new scale.
  zelmora::Scale::instance().setWindowSize(size);
  window->resize(size);
}

ScopedWindowScale::ScopedWindowScale(QSize size) {
  zelmora::Scale::instance().setWindowSize(size);
}

ScopedWindowScale::~ScopedWindowScale() {
  // Returns to the design size, not to the size found at construction, so nested scopes do not
  // restore one another.
  zelmora::Scale::instance().setWindowSize(zelmora::Scale::kDesignSize);
}

ScopedCompactLayout::ScopedCompactLayout() {
  // Held in an optional so that the destructor can end the flag before it touches the scale; a
  // plain member would go only after the destructor's body.
  flag_.emplace(true);
}

ScopedCompactLayout::~ScopedCompactLayout() {
  // The flag first, so that the design scale put back is the desktop's.
  flag_.reset();
  zelmora::Scale::instance().setWindowSize(zelmora::Scale::kDesignSize);
}

// GoogleTest accepts only letters, digits and underscores in such a name, which is why an "x"
// joins the numbers.
std::string edgeSizeName(const testing::TestParamInfo<QSize>& info) {
  return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}

QString sizedShotName(const QString& stem, QSize size) {
  return stem + QStringLiteral("_%1x%2.png").arg(size.width()).arg(size.height());
}

// Measures each visible part by its font and its box, and adds a line for each problem, so one
// label can appear several times. Hidden parts are skipped.
QStringList cutTexts(QWidget* within) {
  QStringList cut;
  for (auto* input : within->findChildren<QLineEdit*>()) {
    if (!input->isVisible() || input->text().isEmpty()) continue;
    const QMargins m = input->textMargins();
    // A line edit keeps two pixels free beside its text.
    const int need =
        input->fontMetrics().horizontalAdvance(input->text()) + m.left() + m.right() + 4;
    if (input->contentsRect().width() < need)
      cut << QStringLiteral("\"%1\" in %2 of %3")
                 .arg(input->text())
                 .arg(input->contentsRect().width())
                 .arg(need);
  }
  // Texts, inputs and buttons in a scrolled list may lie below its fold; the list itself may not.
  const auto scrolled = [](QWidget* w) {
    // Looks at all ancestors, not just the parent, because content usually sits some levels below
    // its scroll area.
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
      if (qobject_cast<QAbstractScrollArea*>(up)) return true;
    return false;
  };
  for (auto* label : within->findChildren<zelmora::ThemedLabel*>()) {
    if (!label->isVisible()) continue;
    if (label->parentWidget() && !label->parentWidget()->rect().contains(label->geometry()))
      cut << QStringLiteral("%1 \"%2\" (beyond its box %3)")
                 .arg(label->objectName(), label->text(), label->parentWidget()->objectName());
    // Lines taller than the label spill over what lies below it.
    const int lines = static_cast<int>(label->text().count(u'\n')) + 1;
    // A wrapping label is asked for the height its present width needs; otherwise the explicit
    // lines are counted, so "a\nb" needs two font heights. One pixel of shortfall is let pass
    // below.
    const int tall = label->wordWrap() ? label->heightForWidth(label->contentsRect().width())
                                       : lines * label->fontMetrics().height();
    if (!label->text().isEmpty() && label->contentsRect().height() + 1 < tall)
      cut << label->text() +
                 QStringLiteral(" (%1 of %2 high)").arg(label->contentsRect().height()).arg(tall);
    if (auto* elided = qobject_cast<zelmora::ElidedLabel*>(label)) {
      // A label of several lines breaks its text; only an ellipsis it added loses words.
      const bool ellipsis =
          elided->text().contains(QChar(0x2026)) && !elided->fullText().contains(QChar(0x2026));
      // An ellipsis that belongs to the full text is not a cut. Without line breaks, any
      // difference between the shown and the full text counts as one.
      if (ellipsis || (!elided->text().contains(u'\n') && elided->text() != elided->fullText()))
        cut << elided->fullText() + QStringLiteral(" (elided)");
      continue;
    }
    // The width of the whole string says nothing about a text on several lines; the height check
    // above has covered it.
    if (label->wordWrap() || label->text().contains(u'\n')) continue;
    // A rich text is measured by what it shows, not by its markup.
    const QString shown = label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text())
                              ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                              : label->text();
    if (label->contentsRect().width() < label->fontMetrics().horizontalAdvance(shown))
      cut << label->text();
  }
  QWidget* window = within->window();
  const QRect inside = window->rect();
  const auto outside = [&](QWidget* w) {
    // Maps to window coordinates first, as a widget's own geometry is relative to its parent. Even
    // one pixel beyond an edge counts as outside.
    return !inside.contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
  };
  for (auto* button : within->findChildren<zelmora::ButtonContainer*>())
    if (button->isVisible() && !scrolled(button) && outside(button))
      cut << button->objectName() + QStringLiteral(" outside the window");
  // Goes over plain QLabels too, which the measuring loop above does not reach.
  for (auto* label : within->findChildren<QLabel*>())
    if (label->isVisible() && !label->text().trimmed().isEmpty() && !scrolled(label) &&
        outside(label))
      cut << QStringLiteral("\"%1\" outside the window").arg(label->text());
  for (auto* input : within->findChildren<QLineEdit*>())
    if (input->isVisible() && !scrolled(input) && outside(input))
      cut << input->objectName() + QStringLiteral(" (input) outside the window");
  // A scroll area nested in another is let off like other scrolled content, so the outermost one
  // is what must fit.
  for (auto* area : within->findChildren<QAbstractScrollArea*>())
    if (area->isVisible() && !scrolled(area) && outside(area))
      cut << area->objectName() + QStringLiteral(" (list) outside the window");
  return cut;
}

void saveShot(QWidget* window, const QString& fileName) {
  // A label that wraps anew once laid out asks for another pass: a few, as the loop would run.
  for (int pass = 0; pass < 3; ++pass) {
    // Queued calls go first because they may change texts and so ask for a layout, which the next
    // line then carries out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(zelmora_test::writePng(window->grab(), folder + u'/' + fileName))
      << fileName.toStdString();
}

void edgeShot(QWidget* window, const QString& stem) {
  const QString name = sizedShotName(stem, window->size());
  saveShot(window, name);
  // Measured after the shot, whose passes have settled the layout; the picture is also there to
  // look at when this check fails.
  const QStringList cut = cutTexts(window);
  EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ": " << cut.join(u"; ").toStdString();
}

}  // namespace zelmora_test
