#include "app/presentation/widgets/order/fit_label.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QTextLayout>

#include <algorithm>

#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

// The lines `text` takes in `width` with `font`.
int linesFor(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int lines = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    ++lines;
  }
  layout.endLayout();
  return lines;
}

}  // namespace

FitLabel::FitLabel(const QString& text, TextRole role, QColor color, double minSize, int maxLines,
                   QWidget* parent)
    : ThemedLabel(text, role, color, parent),
      full_(text),
      role_(role),
      minSize_(minSize),
      maxLines_(maxLines) {
  setWordWrap(maxLines > 1);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  followScale(this, [this] { refit(); });
  refit();
}

void FitLabel::setFullText(const QString& text) {
  full_ = text;
  refit();
}

void FitLabel::setBaseSize(double size) {
  baseSize_ = size;
  refit();
}

QSize FitLabel::sizeHint() const {
  QFont base = Theme::font(role_);
  if (baseSize_ > 0) base.setPixelSize(std::max(1, Scale::px(Scale::sp(baseSize_))));
  const QFontMetrics metrics(base);
  return {metrics.horizontalAdvance(full_), metrics.height() * maxLines_};
}

QSize FitLabel::minimumSizeHint() const {
  return {0, QFontMetrics(font()).height()};
}

int FitLabel::smallestPixels() const {
  // Never below the theme's floor, whatever the label asks.
  return std::max(Theme::kMinTextPixels, Scale::px(Scale::sp(minSize_)));
}

int FitLabel::wholeWidth(const QFont& base) const {
  // The text at the smallest size it may take: one line whole, or the narrowest width that
  // holds it whole in its lines (the widest word alone would let a title take a line a word).
  QFont smallest = base;
  smallest.setPixelSize(
      std::max(Theme::kMinTextPixels, std::min(base.pixelSize(), smallestPixels())));
  const QFontMetrics metrics(smallest);
  const int oneLine = metrics.horizontalAdvance(full_) + 1;
  if (maxLines_ <= 1) return oneLine;
  int narrow = 0;
  for (const QString& word : full_.split(u' ', Qt::SkipEmptyParts))
    narrow = std::max(narrow, metrics.horizontalAdvance(word) + 1);
  int wide = std::max(narrow, oneLine);
  while (narrow < wide) {
    const int mid = (narrow + wide) / 2;
    if (linesFor(full_, smallest, mid) <= maxLines_)
      wide = mid;
    else
      narrow = mid + 1;
  }
  return narrow;
}

void FitLabel::resizeEvent(QResizeEvent* event) {
  ThemedLabel::resizeEvent(event);
  refit();
}

void FitLabel::refit() {
  QFont font = Theme::font(role_);
  if (baseSize_ > 0) font.setPixelSize(std::max(1, Scale::px(Scale::sp(baseSize_))));
  if (font.pixelSize() <= 0) font.setPixelSize(Scale::px(Scale::sp(14)));
  // Fitted with the size it is drawn at: never below the theme's floor.
  font.setPixelSize(std::max(Theme::kMinTextPixels, font.pixelSize()));
  // A minimum, not a hint: the label's policy lets layouts ignore its hints, and a layout that
  // squeezed it further would leave no choice but to cut digits off an amount.
  setMinimumWidth(wholeWidth(font));
  const int width = contentsRect().width();
  const int smallest = smallestPixels();
  bool fitted = true;
  if (width > 0) {
    int size = font.pixelSize();
    const auto fits = [&](const QFont& f) {
      if (maxLines_ <= 1) return QFontMetrics(f).horizontalAdvance(full_) <= width;
      return linesFor(full_, f, width) <= maxLines_;
    };
    while (size > smallest && !fits(font)) font.setPixelSize(--size);
    fitted = fits(font);
  }
  setUnscaledSize(font.pixelSize() > 0 ? font.pixelSize() : 0);
  // The text is never cut: what still does not fit at the smallest size wraps onto more lines.
  setWordWrap(maxLines_ > 1 || !fitted);
  if (text() != full_) setText(full_);
}

}  // namespace zelmora
