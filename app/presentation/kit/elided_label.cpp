#include "app/presentation/kit/elided_label.h"

#include <QtCore/QStringList>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextLayout>
#include <algorithm>

namespace zelmora {

ElidedLabel::ElidedLabel(const QString& text, TextRole role, int maxLines, QWidget* parent)
    : ThemedLabel({}, role, parent), full_(text), maxLines_(std::max(1, maxLines)) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  refit();
}

ElidedLabel::ElidedLabel(const QString& text, TextRole role, QColor color, int maxLines,
                         QWidget* parent)
    : ThemedLabel({}, role, color, parent), full_(text), maxLines_(std::max(1, maxLines)) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  refit();
}

void ElidedLabel::setFullText(const QString& text) {
  full_ = text;
  refit();
}

void ElidedLabel::setWhole(bool whole) {
  if (whole_ == whole) return;
  whole_ = whole;
  wholeHint_ = {};
  if (!whole) setMinimumWidth(0);
  refit();
}

QString ElidedLabel::elide(const QString& text, const QFont& font, int width, int maxLines) {
  const QFontMetrics metrics(font);
  if (width <= 0) return text;
  QString flat = text;
  if (maxLines == 1) return metrics.elidedText(flat.replace(u'\n', u' '), Qt::ElideRight, width);
  // A text that fits keeps its spaces (the line breaking below trims each line).
  if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= width) return text;
  // A text layout breaks lines at line separators only, not at line feeds.
  QString laid = text;
  laid.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(laid, font);
  layout.beginLayout();
  QStringList lines;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (static_cast<int>(lines.size()) == maxLines - 1) {
      // The last allowed line takes the rest of the text, cut.
      QString rest = laid.mid(line.textStart());
      lines << metrics.elidedText(rest.replace(QChar::LineSeparator, u' '), Qt::ElideRight, width);
      break;
    }
    lines << laid.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines.join(u'\n');
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  const int lines = std::max(1, static_cast<int>(text().count(u'\n')) + 1);
  // The rounded advance can fall a fraction short of what elidedText needs: a label laid out
  // at its hint would then cut its own text ("10.0%" shown as "10.0…").
  int width = metrics.horizontalAdvance(full_);
  if (maxLines_ == 1 && !full_.contains(u'\n')) {
    const int limit = width + 4;
    while (width < limit && metrics.elidedText(full_, Qt::ElideRight, width) != full_) ++width;
  }
  return {width, metrics.lineSpacing() * std::min(lines, maxLines_)};
}

QSize ElidedLabel::minimumSizeHint() const {
  return {0, QFontMetrics(font()).lineSpacing()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  ThemedLabel::resizeEvent(event);
  refit();
}

void ElidedLabel::changeEvent(QEvent* event) {
  ThemedLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) refit();
}

void ElidedLabel::refit() {
  const QString shown = whole_ ? full_ : elide(full_, font(), contentsRect().width(), maxLines_);
  if (whole_ && sizeHint() != wholeHint_) {
    // The font or the text needs other room now. A minimum, not a hint: the label's policy
    // lets layouts ignore its hints.
    wholeHint_ = sizeHint();
    setMinimumWidth(wholeHint_.width());
  }
  if (shown != text()) {
    QLabel::setText(shown);
    updateGeometry();
  }
}

}  // namespace zelmora
