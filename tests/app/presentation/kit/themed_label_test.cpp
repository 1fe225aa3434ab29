/*
 * Puts a themed label into a host whose style sheet recolours every label, then counts pixels to
 * see whose colours were painted. The cases differ in when the label meets the sheet: at
 * construction, when laid out, after being shown alone, or with a new colour set once visible. The
 * sheet is set on the host before the label is placed, so each case has to hold out against an
 * active rule.
 */
#include "app/presentation/kit/themed_label.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QVBoxLayout>

#include <cstdlib>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Any two of these colours lie more than 48 apart in some channel, so with the tolerance below no
// pixel can count for two of them.
constexpr QRgb kLabelInk = 0xFF1B7F3A;
constexpr QRgb kLaterInk = 0xFF6A1B9A;
constexpr QRgb kHostFace = 0xFF2040C0;
constexpr QRgb kSheetInk = 0xFFFF0000;
constexpr QRgb kSheetFace = 0xFFFFFF00;

// Allows up to 23 of difference in each channel. Blended glyph edges mostly match nothing: halfway
// between the label ink and the host face, blue is 125, 67 away from both.
bool nearColour(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
         std::abs(qBlue(a) - qBlue(b)) < 24;
}

struct LabelPixels {
  int ink = 0;
  int sheetInk = 0;
  int sheetFace = 0;
  int hostFace = 0;
};

// Grabs the host and not the label, so that the face behind a see-through label is in the picture.
// The label must be a direct child of the host, because its geometry is used as host coordinates.
LabelPixels labelPixels(QWidget& host, const ThemedLabel& label, QRgb ink) {
  const QImage shot = host.grab(label.geometry()).toImage();
  LabelPixels seen;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb pixel = shot.pixel(x, y);
      seen.ink += nearColour(pixel, ink);
      seen.sheetInk += nearColour(pixel, kSheetInk);
      seen.sheetFace += nearColour(pixel, kSheetFace);
      seen.hostFace += nearColour(pixel, kHostFace);
    }
  return seen;
}

// A host whose own sheet paints every label yellow on red; a themed label keeps its ink on the
// host's face however it came into the host, and a colour given after it is shown.
TEST(ThemedLabelTest, KeepsItsInkAndNoFaceUnderAHostSheet) {
  struct Case {
    const char* name;
    std::function<ThemedLabel*(QWidget* host, QVBoxLayout* column)> place;
    bool recolour;
  } cases[] = {
      {"built in the host",
       [](QWidget* host, QVBoxLayout* column) {
         auto* label = new ThemedLabel(u"WWWW"_s, TextRole::titleLarge, QColor(kLabelInk), host);
         column->addWidget(label);
         return label;
       },
       false},
      {"built alone, then laid out",
       [](QWidget*, QVBoxLayout* column) {
         auto* label = new ThemedLabel(u"WWWW"_s, TextRole::titleLarge, QColor(kLabelInk));
         column->addWidget(label);
         return label;
       },
       false},
      {"shown alone first, then moved in",
       [](QWidget*, QVBoxLayout* column) {
         auto* label = new ThemedLabel(u"WWWW"_s, TextRole::titleLarge, QColor(kLabelInk));
         label->show();
         column->addWidget(label);
         // Moving a widget to a new parent hides it, hence the second show().
         label->show();
         return label;
       },
       false},
      {"recoloured once shown",
       [](QWidget* host, QVBoxLayout* column) {
         auto* label = new ThemedLabel(u"WWWW"_s, TextRole::titleLarge, QColor(kLabelInk), host);
         column->addWidget(label);
         return label;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    host.setObjectName(u"host"_s);
    host.setStyleSheet(u"#host { background: %1; } QLabel { color: %2; background: %3; }"_s.arg(
        QColor(kHostFace).name(), QColor(kSheetInk).name(), QColor(kSheetFace).name()));
    auto* column = new QVBoxLayout(&host);
    ThemedLabel* label = c.place(&host, column);
    host.resize(320, 120);
    host.show();
    QRgb ink = kLabelInk;
    if (c.recolour) {
      ink = kLaterInk;
      label->setTextColor(QColor(ink));
    }
    const LabelPixels seen = labelPixels(host, *label, ink);
    EXPECT_GT(seen.ink, 20);
    // More face than ink shows that the host shines through around the letters; the ink minimum
    // above rules out a label that painted no text.
    EXPECT_GT(seen.hostFace, seen.ink);
    EXPECT_EQ(seen.sheetInk, 0);
    EXPECT_EQ(seen.sheetFace, 0);
  }
}

}  // namespace
}  // namespace zelmora
