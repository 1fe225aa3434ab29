#include "app/presentation/kit/themed_label.h"

#include <algorithm>

#include "app/presentation/theme/scale.h"

namespace zelmora {

ThemedLabel::ThemedLabel(const QString& text, TextRole role, QWidget* parent)
    : ThemedLabel(text, role, color(Theme::style(role).color), parent) {}

ThemedLabel::ThemedLabel(const QString& text, TextRole role, QColor textColor, QWidget* parent)
    : QLabel(parent), role_(role), color_(textColor) {
  setTextFormat(Qt::PlainText);
  setText(text);
  restyle();
  // Built in place, it is not expected to move: its sheet at once, as its first polish needs it.
  if (parent) applySheet();
  followScale(this, [this] { restyle(); });
}

void ThemedLabel::setRole(TextRole role) {
  role_ = role;
  restyle();
}

void ThemedLabel::setTextColor(QColor textColor) {
  color_ = textColor;
  restyle();
}

void ThemedLabel::setUnscaledSize(double pixels) {
  size_ = pixels;
  restyle();
}

void ThemedLabel::setDesignSize(double size) {
  designSize_ = size;
  restyle();
}

void ThemedLabel::restyle() {
  QFont font =
      designSize_ > 0 ? Theme::font(designSize_, Theme::style(role_).bold) : Theme::font(role_);
  if (size_ > 0) font.setPixelSize(std::max(Theme::kMinTextPixels, Scale::px(size_)));
  setFont(font);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color_);
  setPalette(p);
  if (testAttribute(Qt::WA_WState_Polished) || !styleSheet().isEmpty()) applySheet();
}

void ThemedLabel::applySheet() {
  // Under the application's style sheet a palette alone may be overridden.
  // The same sheet again would still repolish the label.
  const QString sheet =
      QStringLiteral("color: %1; background: transparent;").arg(color_.name(QColor::HexArgb));
  if (sheet != styleSheet()) setStyleSheet(sheet);
}

bool ThemedLabel::event(QEvent* event) {
  // A label built alone takes its sheet with its first polish: one that carries a sheet is
  // polished again at every move of its ancestors, and a group of widgets built before it is
  // placed moves several times. A sheet its owner gave it meanwhile stays.
  if (event->type() == QEvent::Polish && styleSheet().isEmpty()) applySheet();
  return QLabel::event(event);
}

}  // namespace zelmora
