/*
 * Turns colour constants and text roles into what Qt needs to draw with: a font family with
 * fallbacks, scaled fonts, a palette, a style sheet and a table of colour pairs for contrast
 * checks. Font requests run from a role to its design size, through the current scale to pixels,
 * and then to the list of families, which loads the bundled files on first need. The family name
 * found and the fonts already built are kept in function-level statics for later calls.
 * Theme::apply installs the whole on the application and sets its font again at each change of
 * scale. It needs a living QApplication, as the font database does.
 */
#include "app/presentation/theme/theme.h"

#include <QtCore/QThread>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cmath>

#include "app/presentation/theme/crm_colors.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/gift_card_colors.h"
#include "app/presentation/theme/print_status_colors.h"
#include "app/presentation/theme/request_status_colors.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/stock_move_colors.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// An empty string means that no bundled file has given a family yet. The reference lets
// loadBundledFonts write the name in place, and the local static is built at first use, so no
// start-up order matters.
QString& loadedFamily() {
  static QString family;
  return family;
}

// Does nothing once a family is known. When neither file loads, the name stays empty and the next
// call tries both again. The loop goes on after the first success, so that the second file is
// registered with the font database too.
void loadBundledFonts() {
  if (!loadedFamily().isEmpty()) return;
  for (const auto* file : {":/assets/fonts/Inter-Regular.otf", ":/assets/fonts/Inter-Bold.otf"}) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    // addApplicationFont gives -1 on failure. The first file that loads names the family; a later
    // one only adds its face.
    if (id >= 0 && loadedFamily().isEmpty()) {
      const auto families = QFontDatabase::applicationFontFamilies(id);
      if (!families.isEmpty()) loadedFamily() = families.front();
    }
  }
}

// Writes the colour as #AARRGGBB, the alpha-first order that Qt style sheets read: 0xFFC0470B
// becomes "#ffc0470b". fromRgba keeps the alpha, which the plain QColor constructor would drop.
QString hex(QRgb argb) {
  return QColor::fromRgba(argb).name(QColor::HexArgb);
}

}  // namespace

QString Theme::fontFamily() {
  loadBundledFonts();
  // Without a bundled family the name falls back to one that is also last in the list of
  // fontFamilies.
  return loadedFamily().isEmpty() ? u"DejaVu Sans"_s : loadedFamily();
}

QStringList Theme::fontFamilies() {
  // Names from other countries (the country picker, staff and shop names) come in every
  // script; the bundled face covers Latin and Vietnamese only.
  static const QStringList fallbacks{u"Noto Sans"_s,         u"Noto Sans CJK SC"_s,
                                     u"Noto Sans CJK JP"_s,  u"Noto Sans CJK KR"_s,
                                     u"Noto Sans Khmer"_s,   u"Noto Sans Bengali"_s,
                                     u"Noto Sans Thai"_s,    u"Noto Sans Lao"_s,
                                     u"Noto Sans Myanmar"_s, u"Noto Sans Devanagari"_s,
                                     u"Noto Sans Arabic"_s,  u"Noto Sans Hebrew"_s,
                                     u"Noto Sans Symbols"_s, u"DejaVu Sans"_s};
  // The first name is the main face and the rest only fill in glyphs it lacks. A bundled family
  // outside the list gives fifteen names; the DejaVu Sans fallback gives fourteen, because the
  // check below skips its second mention.
  QStringList families{fontFamily()};
  // The order is kept, since earlier families win. With all the CJK fonts installed, Han
  // characters shared by the three languages take the SC shapes.
  for (const QString& family : fallbacks)
    if (!families.contains(family)) families << family;
  return families;
}

// Follows the WCAG formula. The order of the two colours does not matter, and alpha is ignored, so
// a translucent colour must be blended onto its background before it is passed in.
double contrastRatio(QRgb a, QRgb b) {
  const auto luminance = [](QRgb rgb) {
    const auto channel = [](int value) {
      // Undoes the sRGB curve for one channel. Values up to 10 take the straight part (10 / 255 is
      // about 0.0392), and 11 and above take the power; 255 gives exactly 1.
      const double v = value / 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white has luminance 1 and black 0. Green counts most and blue
    // least.
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // The lighter colour goes on top, so the result is never below 1. Black and white give 1.05 /
  // 0.05 = 21; the 0.05 also keeps the divisor above zero for black.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {
// The tile's face comes from the look's hue, not from its deepened text colour. The pairs below
// measure that text against this face.
QRgb moveTint(StockMoveColors::Look look, int percent) {
  return StockMoveColors::tintOverWhite(look.hue, percent);
}
}  // namespace

// The table is built at the first call and lives until the program ends, so callers may keep the
// reference. A combination of colours that is drawn but not listed here escapes the checks that
// walk the table, so a new one needs its own entry.
const std::vector<ContrastPair>& Theme::contrastPairs() {
  using namespace AppColors;
  // Each entry is a name, the foreground, the background and, for the 3:1 limit, a final true;
  // left out, it is false and the pair must reach 4.5:1. The outline 0xFF7D848B on white comes to
  // about 3.8, so it passes only with the flag. Unqualified names such as text come from
  // AppColors; the other palettes must be named in full.
  static const std::vector<ContrastPair> pairs{
      {"text on background", text, background},
      {"text on surface", text, surface},
      {"text on field", text, fieldFill},
      {"text on edit face", text, edit},
      {"secondary text on surface", secondaryText, surface},
      {"secondary text on background", secondaryText, background},
      {"secondary text on field", secondaryText, fieldFill},
      {"secondary text on disabled face", secondaryText, disabled},
      {"field label on field", secondaryLabel, fieldFill},
      {"field label on surface", secondaryLabel, surface},
      {"label on disabled face", disabledLabel, disabled},
      {"button title on primary", surface, primary},
      {"button title on destructive", surface, destructive},
      {"primary on outline-button face", primary, primaryLight},
      {"primary on surface", primary, surface},
      {"primary on field", primary, fieldFill},
      {"primary text on background", primaryText, background},
      {"primary text on surface", primaryText, surface},
      {"primary text on outline-button face", primaryText, primaryLight},
      {"error on surface", error, surface},
      {"error on field", error, fieldFill},
      {"destructive on surface", destructive, surface},
      {"success on surface", success, surface},
      {"info on surface", info, surface},
      {"placeholder on field", secondaryText, fieldFill},
      {"outline on surface", outline, surface, true},
      {"outline on background", outline, background, true},
      {"focus frame on surface", focusFrame, surface, true},
      {"focus frame on background", focusFrame, background, true},
      {"focus frame on field", focusFrame, fieldFill, true},
      {"focused field border on field", primary, fieldFill, true},
      {"error border on field", error, fieldFill, true},
      {"print progress on surface", printActive, surface},
      {"printed on surface", printSuccess, surface},
      {"print failure on surface", printFailed, surface},
      {"kitchen warning text on surface", KdsColors::yellowInk, surface},
      {"kitchen text on the warning header", KdsColors::text, 0xFFFFF9E9},
      {"kitchen text on the normal header", KdsColors::text, 0xFFFFF2EB},
      {"kitchen text on the urgent header", KdsColors::text, 0xFFFDEFE9},
      {"kitchen served text on surface", KdsColors::servedText, surface},
      {"kitchen option label on surface", KdsColors::labelGrey, surface},
      {"kitchen priority banner text", surface, KdsColors::banner, true},
      {"kitchen completed badge", surface, KdsColors::doneBadge},
      {"request requested", RequestStatusColors::requested.text,
       RequestStatusColors::requested.face},
      {"request requested on a row", RequestStatusColors::requested.text, surface},
      {"request approved", RequestStatusColors::approved.text, RequestStatusColors::approved.face},
      {"request approved on a row", RequestStatusColors::approved.text, surface},
      {"request confirmed", RequestStatusColors::confirmed.text,
       RequestStatusColors::confirmed.face},
      {"request confirmed on a row", RequestStatusColors::confirmed.text, surface},
      {"request rejected", RequestStatusColors::rejected.text, RequestStatusColors::rejected.face},
      {"request rejected on a row", RequestStatusColors::rejected.text, surface},
      {"gift-card value badge", surface, GiftCardColors::badgeFace},
      {"gift-card price and confirm", surface, GiftCardColors::orange},
      {"gift-card price on surface", GiftCardColors::orange, surface},
      {"gift-card name over the shaded picture", surface, GiftCardColors::shadeOverWhite},
      {"customer gold tier", CrmColors::gold.drawn, CrmColors::gold.background},
      {"customer silver tier", CrmColors::silver.drawn, CrmColors::silver.background},
      {"customer vip tier", CrmColors::vip.drawn, CrmColors::vip.background},
      {"customer platinum tier", CrmColors::platinum.drawn, CrmColors::platinum.background},
      {"customer avatar 0", CrmColors::avatars[0].drawn, CrmColors::avatars[0].background},
      {"customer avatar 1", CrmColors::avatars[1].drawn, CrmColors::avatars[1].background},
      {"customer avatar 2", CrmColors::avatars[2].drawn, CrmColors::avatars[2].background},
      {"customer avatar 3", CrmColors::avatars[3].drawn, CrmColors::avatars[3].background},
      {"customer avatar 4", CrmColors::avatars[4].drawn, CrmColors::avatars[4].background},
      {"customer avatar 5", CrmColors::avatars[5].drawn, CrmColors::avatars[5].background},
      {"customer birthday on surface", CrmColors::birthdayText, surface},
      {"customer muted text on surface", CrmColors::mutedText, surface},
      {"customer birthday on a selected row", CrmColors::birthdaySelectedText,
       CrmColors::selectedRow},
      {"customer primary button", surface, CrmColors::primaryButton},
      {"customer picker selected contact", CrmColors::selectedContact, AppColors::primaryLight},
      {"customer total icon", CrmColors::kpiTotal.drawn, CrmColors::kpiTotal.background, true},
      {"customer vip icon", CrmColors::kpiVip.drawn, CrmColors::kpiVip.background, true},
      {"customer today icon", CrmColors::kpiToday.drawn, CrmColors::kpiToday.background, true},
      {"customer birthday icon", CrmColors::kpiBirthday.drawn, CrmColors::kpiBirthday.background,
       true},
      {"movement import on its tile", StockMoveColors::importKind.text,
       moveTint(StockMoveColors::importKind, 12)},
      {"movement import on a card", StockMoveColors::importKind.text, surface},
      {"movement export on its tile", StockMoveColors::exportKind.text,
       moveTint(StockMoveColors::exportKind, 12)},
      {"movement export on a card", StockMoveColors::exportKind.text, surface},
      {"movement transfer on its tile", StockMoveColors::warehouseKind.text,
       moveTint(StockMoveColors::warehouseKind, 12)},
      {"movement transfer on a card", StockMoveColors::warehouseKind.text, surface},
      {"movement destruction on its tile", StockMoveColors::destructionKind.text,
       moveTint(StockMoveColors::destructionKind, 12)},
      {"movement destruction on a card", StockMoveColors::destructionKind.text, surface},
      {"movement lost on its tile", StockMoveColors::lostKind.text,
       moveTint(StockMoveColors::lostKind, 12)},
      {"movement lost on a card", StockMoveColors::lostKind.text, surface},
      {"movement balance on its tile", StockMoveColors::balanceKind.text,
       moveTint(StockMoveColors::balanceKind, 12)},
      {"movement balance on a card", StockMoveColors::balanceKind.text, surface},
      {"movement unknown on its tile", StockMoveColors::unknownKind.text,
       moveTint(StockMoveColors::unknownKind, 12)},
      {"movement unknown on a card", StockMoveColors::unknownKind.text, surface},
      {"movement quantity", StockMoveColors::quantityMetric.text, surface},
      {"movement unit cost", StockMoveColors::unitCostMetric.text, surface},
      {"movement total", StockMoveColors::totalMetric.text, surface},
      {"movement date", StockMoveColors::dateText, surface},
      {"movement legend", StockMoveColors::legendText, StockMoveColors::page},
      {"movement text on the page", text, StockMoveColors::page},
      {"movement receive action", StockMoveColors::receiveAction.text,
       moveTint(StockMoveColors::receiveAction, 8)},
      {"movement return action", StockMoveColors::returnAction.text,
       moveTint(StockMoveColors::returnAction, 8)},
  };
  return pairs;
}

// Sizes are design units, not pixels; font() scales them. Each entry sets only size and weight, so
// the colour keeps the default of TextStyle. The switch has no default label, which lets the
// compiler warn when a new role is not handled.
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
  // Reached only by a value outside the enumerators; it gives the defaults of TextStyle, 14 units
  // and not bold.
  return {};
}

// The font fits the scale at the time of the call and does not follow later changes, so a widget
// that holds one must ask again when the scale changes.
QFont Theme::font(double designSize, bool bold) {
  // The floor is applied after scaling, to the final pixel count: labelSmall, 11 units, is drawn
  // at 12 pixels when the scale would leave it at 11.
  const int pixels = std::max(kMinTextPixels, Scale::px(Scale::sp(designSize)));
  const auto make = [&] {
    QFont font;
    font.setFamilies(fontFamilies());
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
  };
  // A new font of fifteen families is looked up in the font database at its first use; the
  // copies of one kept font share that look-up. Kept on the interface's thread only, for ever.
  const QCoreApplication* app = QCoreApplication::instance();
  // The kept list has no lock, so a call from another thread, or one made before the application
  // object exists, builds its own font and leaves the list alone.
  if (!app || QThread::currentThread() != app->thread()) return make();
  // The family is part of the key because it can change: fonts made under the fallback name must
  // not be returned once a later attempt has loaded a bundled file.
  struct Kept {
    QString family;
    int pixels;
    bool bold;
    QFont font;
  };
  // Allocated and never deleted, so no QFont in it is destroyed during static clean-up, after the
  // application object has gone.
  static auto* kept = new std::vector<Kept>;
  const QString family = fontFamily();
  for (const Kept& k : *kept)
    if (k.pixels == pixels && k.bold == bold && k.family == family) return k.font;
  // Bounded: every scale the window took brings its own sizes.
  if (kept->size() >= 256) kept->clear();
  // The check above empties a full list first, so it never holds more than 256 fonts. Fonts handed
  // out earlier are copies and outlive the clearing.
  kept->push_back({family, pixels, bold, make()});
  return kept->back().font;
}

// Only size and weight reach the font. The style's colour is not part of a QFont, so whoever
// paints the text must set it.
QFont Theme::font(TextRole role) {
  const auto s = style(role);
  return font(s.size, s.bold);
}

// Gives widgets that draw from the palette the same colour roles that the style sheet uses.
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
  // setColor without a group writes the active, inactive and disabled groups alike, so these three
  // must come after the general calls or they would be overwritten.
  p.setColor(QPalette::Disabled, QPalette::ButtonText, color(AppColors::secondaryText));
  p.setColor(QPalette::Disabled, QPalette::Text, color(AppColors::secondaryText));
  p.setColor(QPalette::Disabled, QPalette::WindowText, color(AppColors::secondaryText));
  return p;
}

// One arg call fills %1 to %8 in the order of its arguments, so a new colour goes at the end with
// the next number. The disabled rule must stay below the primary one: both are equally specific
// and the later wins, which gives a disabled primary button the disabled face. Qt reads dynamic
// properties such as variant when it polishes a widget, so changing one later needs a repolish.
// Lengths are plain pixels and do not follow the scale.
QString Theme::styleSheet() {
  // Plain Qt widgets that the kit does not paint itself; variants by dynamic property.
  return uR"(
QWidget#screen { background: %1; }
QLineEdit, QTextEdit, QPlainTextEdit { background: %2; color: %3; border: 1px solid %4;
  border-radius: 8px; padding: 6px; selection-background-color: %5; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border-color: %5; }
QAbstractScrollArea[transparentArea="true"], QAbstractScrollArea[transparentArea="true"] > QWidget,
QAbstractScrollArea[transparentArea="true"] > QWidget > QWidget { background: transparent; }
QPushButton { background: %2; color: %3; border: 1px solid %4; border-radius: 8px;
  min-width: 88px; min-height: 40px; }
QPushButton:focus { border: 2px solid %8; }
QPushButton[variant="primary"] { background: %5; color: white; border: none; font-weight: bold; }
QPushButton:disabled { background: %6; color: %7; border: none; }
QScrollBar:vertical { width: 6px; background: transparent; }
QScrollBar::handle:vertical { background: %4; border-radius: 3px; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; }
QMenu { background: #fff4f5f5; border-radius: 8px; }
)"_s.arg(hex(AppColors::background), hex(AppColors::surface), hex(AppColors::text),
         hex(AppColors::outline), hex(AppColors::primary), hex(AppColors::disabled),
         hex(AppColors::secondaryText), hex(AppColors::focusFrame));
}

// May be called again: the palette, font and style sheet are replaced, and the scale handler is
// swapped rather than added.
void Theme::apply(QApplication& app) {
  loadBundledFonts();
  app.setPalette(palette());
  app.setFont(font(TextRole::bodyMedium));
  // Plain inputs and the other widgets without a font of their own read the application's: it
  // follows the window's scale as the kit's texts do.
  static QMetaObject::Connection following;
  // On the first call the connection is empty and this does nothing. On a later call it removes
  // the earlier handler, which would otherwise run beside the new one.
  QObject::disconnect(following);
  // The application is the context object, so Qt drops the connection when it is destroyed and the
  // captured reference is not used after that.
  following = QObject::connect(&Scale::instance(), &Scale::changed, &app,
                               [&app] { app.setFont(font(TextRole::bodyMedium)); });
  // The sheet holds colours and fixed pixels but no font size, so a change of scale needs only the
  // new font and the handler above leaves the sheet alone.
  app.setStyleSheet(styleSheet());
  installFocusFrame(app);
}

}  // namespace zelmora
