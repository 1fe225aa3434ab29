#include "app/presentation/theme/theme.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <algorithm>

#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QString& loadedFamily() {
  static QString family;
  return family;
}

void loadBundledFonts() {
  if (!loadedFamily().isEmpty()) return;
  for (const auto* file : {":/assets/fonts/Inter-Regular.otf", ":/assets/fonts/Inter-Bold.otf"}) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    if (id >= 0 && loadedFamily().isEmpty()) {
      const auto families = QFontDatabase::applicationFontFamilies(id);
      if (!families.isEmpty()) loadedFamily() = families.front();
    }
  }
}

QString hex(QRgb argb) {
  return QColor::fromRgba(argb).name(QColor::HexArgb);
}

}  // namespace

QString Theme::fontFamily() {
  loadBundledFonts();
  return loadedFamily().isEmpty() ? u"DejaVu Sans"_s : loadedFamily();
}

TextStyle Theme::style(TextRole role) {
  switch (role) {
    case TextRole::displayLarge:
      return {32, true};
    case TextRole::displayMedium:
      return {24, true};
    case TextRole::displaySmall:
      return {18, true};
    case TextRole::headlineMedium:
      return {16, true};
    case TextRole::headlineSmall:
      return {14, true};
    case TextRole::titleLarge:
      return {22, false};
    case TextRole::titleMedium:
      return {16, false};
    case TextRole::titleSmall:
      return {14, false};
    case TextRole::bodyLarge:
      return {16, false};
    case TextRole::bodyMedium:
      return {14, false};
    case TextRole::bodySmall:
      return {12, false};
    case TextRole::labelLarge:
      return {14, false};
    case TextRole::labelMedium:
      return {12, false};
    case TextRole::labelSmall:
      return {11, false};
  }
  return {};
}

QFont Theme::font(double designSize, bool bold) {
  QFont font(fontFamily());
  font.setPixelSize(std::max(1, Scale::px(Scale::sp(designSize))));
  font.setBold(bold);
  return font;
}

QFont Theme::font(TextRole role) {
  const auto s = style(role);
  return font(s.size, s.bold);
}

QPalette Theme::palette() {
  QPalette p;
  p.setColor(QPalette::Window, color(AppColors::background));
  p.setColor(QPalette::WindowText, color(AppColors::text));
  p.setColor(QPalette::Base, color(AppColors::surface));
  p.setColor(QPalette::AlternateBase, color(AppColors::background));
  p.setColor(QPalette::Text, color(AppColors::text));
  p.setColor(QPalette::Button, color(AppColors::surface));
  p.setColor(QPalette::ButtonText, color(AppColors::text));
  p.setColor(QPalette::Highlight, color(AppColors::primary));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::PlaceholderText, color(AppColors::secondaryText));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, color(AppColors::secondaryText));
  p.setColor(QPalette::Disabled, QPalette::Text, color(AppColors::secondaryText));
  p.setColor(QPalette::Disabled, QPalette::WindowText, color(AppColors::secondaryText));
  return p;
}

QString Theme::styleSheet() {
  // Plain Qt widgets that the kit does not paint itself; variants by dynamic property.
  return uR"(
QWidget#screen { background: %1; }
QLineEdit, QTextEdit, QPlainTextEdit { background: %2; color: %3; border: 1px solid %4;
  border-radius: 8px; padding: 6px; selection-background-color: %5; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border-color: %5; }
QPushButton { background: %2; color: %3; border: 1px solid %4; border-radius: 8px;
  min-width: 88px; min-height: 36px; }
QPushButton[variant="primary"] { background: %5; color: white; border: none; font-weight: bold; }
QPushButton:disabled { background: %6; color: %7; border: none; }
QScrollBar:vertical { width: 6px; background: transparent; }
QScrollBar::handle:vertical { background: %4; border-radius: 3px; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; }
QMenu { background: #fff4f5f5; border-radius: 8px; }
)"_s.arg(hex(AppColors::background), hex(AppColors::surface), hex(AppColors::text),
         hex(AppColors::secondaryLabel), hex(AppColors::primary), hex(AppColors::disabled),
         hex(AppColors::secondaryText));
}

void Theme::apply(QApplication& app) {
  loadBundledFonts();
  app.setPalette(palette());
  app.setFont(font(TextRole::bodyMedium));
  app.setStyleSheet(styleSheet());
}

}  // namespace zelmora
