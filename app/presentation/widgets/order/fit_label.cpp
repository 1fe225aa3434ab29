#include "app/presentation/widgets/order/fit_label.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QTextLayout>

#include "app/presentation/kit/elided_label.h"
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

void FitLabel::resizeEvent(QResizeEvent* event) {
  ThemedLabel::resizeEvent(event);
  refit();
}

void FitLabel::refit() {
  QFont font = Theme::font(role_);
  if (baseSize_ > 0) font.setPixelSize(std::max(1, Scale::px(Scale::sp(baseSize_))));
  const int width = contentsRect().width();
  const int smallest = std::max(1, Scale::px(Scale::sp(minSize_)));
  if (width > 0) {
    int size = font.pixelSize() > 0 ? font.pixelSize() : Scale::px(Scale::sp(14));
    font.setPixelSize(size);
    const auto fits = [&](const QFont& f) {
      if (maxLines_ <= 1) return QFontMetrics(f).horizontalAdvance(full_) <= width;
      return linesFor(full_, f, width) <= maxLines_;
    };
    while (size > smallest && !fits(font)) font.setPixelSize(--size);
  }
  setUnscaledSize(font.pixelSize() > 0 ? font.pixelSize() : 0);
  setText(width > 0 ? ElidedLabel::elide(full_, font, width, maxLines_) : full_);
}

}  // namespace zelmora
