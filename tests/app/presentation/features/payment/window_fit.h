#pragma once

// What a window would cut off of a screen: an input showing only part of its text, a label cut
// with an ellipsis or narrower than its text, a button outside the window. One line each.

#include <QtCore/QStringList>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"

namespace zelmora_test {

inline QStringList cutTexts(QWidget* within) {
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
  for (auto* label : within->findChildren<zelmora::ThemedLabel*>()) {
    if (!label->isVisible()) continue;
    if (auto* elided = qobject_cast<zelmora::ElidedLabel*>(label)) {
      if (elided->text() != elided->fullText())
        cut << elided->fullText() + QStringLiteral(" (elided)");
      continue;
    }
    if (label->wordWrap() || label->text().contains(u'\n')) continue;
    if (label->contentsRect().width() < label->fontMetrics().horizontalAdvance(label->text()))
      cut << label->text();
  }
  const QRect window = within->window()->rect();
  for (auto* button : within->findChildren<zelmora::ButtonContainer*>()) {
    if (!button->isVisible()) continue;
    const QRect shown(button->mapTo(within->window(), QPoint(0, 0)), button->size());
    if (!window.contains(shown))
      cut << button->objectName() + QStringLiteral(" outside the window");
  }
  return cut;
}

}  // namespace zelmora_test
