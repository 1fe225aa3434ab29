/*
 * Compares the bytes an ESC/POS Generator returns with printer commands written out by hand. The
 * generator remembers the styles it last sent and emits just the differences, so the order of
 * calls on one instance is part of what is expected, and reset clears that memory. Text goes
 * through the same steps in most tests: position, style changes, style end, cleaned and encoded
 * characters, line feed. Rows add padding to the width of the paper, and images are cut into bands
 * of 24 dots.
 */
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "printer_bridge/src/esc_pos/generator.h"
#include "printer_test_util.h"

using namespace printer_bridge;
using printer_test::ascii;
using printer_test::hex;

namespace {

// Goes through copyWith on the defaults, so a test names just the fields it changes.
PosStyles style(PosStyles::Changes changes) {
  return PosStyles::defaults().copyWith(changes);
}

// The bytes of reset are dropped on purpose: the tests need the state it leaves, with default
// styles on the wire, and their expected bytes start after it.
Generator thermal80() {
  Generator g(PaperSize::mm80);
  g.reset();
  return g;
}

// Compares hex dumps so that a failure shows readable bytes. It is a macro and not a function so
// that the failure is reported at the line of the test that used it.
#define EXPECT_BYTES(actual, expected) EXPECT_EQ((actual).toHex(' '), (expected).toHex(' '))

TEST(EscPosCommands, FixedCommandsAreExactBytes) {
  Generator g(PaperSize::mm80);
  // Feed puts its count in one byte, so 256 and -1 give no bytes at all, while 0 is still sent.
  // One beep command asks for at most nine beeps, so 12 is split into 9 and 3. Cut sends five line
  // feeds ahead of the cut command itself.
  const struct {
    const char* what;
    QByteArray actual;
    QByteArray expected;
  } cases[] = {
      {"reset selects Windows-1252", g.reset(), hex("1b 40 1b 74 10")},
      {"feed 3", g.feed(3), hex("1b 64 03")},
      {"feed 0", g.feed(0), hex("1b 64 00")},
      {"feed 255", g.feed(255), hex("1b 64 ff")},
      {"feed 256", g.feed(256), {}},
      {"feed -1", g.feed(-1), {}},
      {"cut", g.cut(), hex("0a 0a 0a 0a 0a 1d 56 30")},
      {"beep 2", g.beep(2), hex("1b 42 02 09")},
      {"beep 0", g.beep(0), {}},
      {"beep 12", g.beep(12), hex("1b 42 09 09 1b 42 03 09")},
      {"drawer", g.drawer(), hex("1b 70 30 33 30")},
      {"rawBytes", g.rawBytes(hex("01 02 1b")), hex("1c 2e 01 02 1b")},
      {"emptyLines 3", g.emptyLines(3), hex("0a 0a 0a")},
      {"emptyLines 0", g.emptyLines(0), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_BYTES(c.actual, c.expected);
  }
}

TEST(EscPosText, EmptyLineAfterResetIsPositionStyleEndAndLineFeed) {
  Generator g = thermal80();
  // 1b 24 00 00 returns to the left edge, 1c 2e ends the styles and 0a ends the line. No style
  // command appears because the default style is already in force after the reset.
  EXPECT_BYTES(g.text(""), hex("1b 24 00 00 1c 2e 0a"));
}

TEST(EscPosText, SameStyleTwiceSendsOnlyTheStyleEnd) {
  Generator g = thermal80();
  const PosStyles bold = style({.bold = true});
  EXPECT_BYTES(g.text("A", bold), hex("1b 24 00 00 1b 45 01 1c 2e 41 0a"));
  // Bold is already on at the printer, so 1b 45 01 is not repeated; the position and the style end
  // are sent for every line.
  EXPECT_BYTES(g.text("B", bold), hex("1b 24 00 00 1c 2e 42 0a"));
}

// The three flags are set on the generator before printing. styleBytes is what must stand between
// the position command and the text, and it includes the closing 1c 2e.
struct StyleCase {
  const char* what;
  bool fontMode;
  bool enableBigFont;
  bool supportColor;
  PosStyles style;
  QByteArray styleBytes;
};

TEST(EscPosText, StyleCommandsFollowTheGeneratorFlags) {
  const PosStyles centredBoldTall = style({.align = PosAlign::center, .bold = true, .height = 2});
  // GS ! carries width minus one in the high half of its byte and height minus one in the low
  // half, so 2x2 is 11 and width 2 alone is 10. ESC ! always has the 01 of font B here and adds 10
  // for height 2 or 20 for height 3; the width has no effect on it.
  const StyleCase cases[] = {
      {"thermal centred bold double height", false, true, false, centredBoldTall,
       hex("1b 61 31 1b 45 01 1d 21 01 1c 2e")},
      {"big font off", false, false, false, centredBoldTall, hex("1b 61 31 1b 45 01 1c 2e")},
      // ESC ! switches bold off too, so bold follows it.
      {"font mode: font B, tall", true, true, false, centredBoldTall,
       hex("1b 61 31 1b 21 11 1b 45 01 1c 2e")},
      {"font mode height 3", true, true, false, style({.height = 3, .width = 2}),
       hex("1b 21 21 1c 2e")},
      {"font mode without big fonts: font B at the normal size", true, false, false,
       centredBoldTall, hex("1b 61 31 1b 21 01 1b 45 01 1c 2e")},
      {"GS ! 2x2", false, true, false, style({.height = 2, .width = 2}), hex("1d 21 11 1c 2e")},
      {"GS ! width 2", false, true, false, style({.width = 2}), hex("1d 21 10 1c 2e")},
      {"right", false, true, false, style({.align = PosAlign::right}), hex("1b 61 32 1c 2e")},
      {"red with colour", false, true, true, style({.color = PosColor::red}),
       hex("1b 72 31 1c 2e")},
      {"red without colour", false, true, false, style({.color = PosColor::red}), hex("1c 2e")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new generator for each case, because styles remembered from the previous one would
    // suppress commands that this one expects.
    Generator g = thermal80();
    g.setFontMode(c.fontMode);
    g.setEnableBigFont(c.enableBigFont);
    g.setSupportColor(c.supportColor);
    EXPECT_BYTES(g.text("Hi", c.style), hex("1b 24 00 00") + c.styleBytes + ascii("Hi\n"));
  }
}

// Font mode (impact printers) puts font B on the wire with the first style, at every size, so
// the ticket prints at the columns it was laid out for; a reset asks for it again.
TEST(EscPosText, FontModeSelectsFontBFirstThenOnlyOnSizeChanges) {
  Generator g = thermal80();
  g.setFontMode(true);
  EXPECT_BYTES(g.setStyles(PosStyles::defaults()), hex("1b 21 01 1c 2e"));
  EXPECT_BYTES(g.setStyles(PosStyles::defaults()), hex("1c 2e"));
  EXPECT_BYTES(g.setStyles(style({.height = 2})), hex("1b 21 11 1c 2e"));
  EXPECT_BYTES(g.setStyles(PosStyles::defaults()), hex("1b 21 01 1c 2e"));
  // Font mode itself survives the reset; just the memory of what was sent is cleared, so the same
  // default style needs ESC ! again.
  g.reset();
  EXPECT_BYTES(g.setStyles(PosStyles::defaults()), hex("1b 21 01 1c 2e"));
  // Back to red and black with colour on, then back to the default style field by field.
  g.setSupportColor(true);
  EXPECT_BYTES(
      g.setStyles(style({.align = PosAlign::center, .bold = true, .color = PosColor::red})),
      hex("1b 61 31 1b 45 01 1b 72 31 1c 2e"));
  // Each field that goes back to its default sends its own command: alignment 1b 61 30, bold 1b 45
  // 00, colour 1b 72 30. The size did not change, so there is no ESC !.
  EXPECT_BYTES(g.setStyles(PosStyles::defaults()), hex("1b 61 30 1b 45 00 1b 72 30 1c 2e"));
}

TEST(EscPosText, BigFontOffKeepsTheRememberedSize) {
  Generator g = thermal80();
  g.setEnableBigFont(false);
  g.setStyles(style({.height = 2, .width = 2}));
  // With big fonts off the size is neither sent nor remembered. Had the generator recorded height
  // 2 here, the call below would see no change and leave out 1d 21 11.
  EXPECT_EQ(g.currentStyles().height, 1);
  g.setEnableBigFont(true);
  EXPECT_BYTES(g.setStyles(style({.height = 2, .width = 2})), hex("1d 21 11 1c 2e"));
}

TEST(EscPosText, ResetForgetsTheStyleOnTheWire) {
  Generator g = thermal80();
  // Called just for its effect on the remembered style; the bytes are not looked at.
  g.text("x", style({.bold = true, .height = 2}));
  EXPECT_BYTES(g.reset(), hex("1b 40 1b 74 10"));
  // Neither bold nor size is switched off here, because 1b 40 has already put the printer back to
  // its defaults and the remembered style went with it.
  EXPECT_BYTES(g.text("x"), hex("1b 24 00 00 1c 2e 78 0a"));
}

TEST(EscPosText, CopyWithClearsTheFlagsThatNeverReachThePrinter) {
  PosStyles s;
  s.reverse = s.underline = s.turn90 = true;
  // Reverse and turn90 are set both in the source and in the changes and still come out false,
  // while bold and underline pass through.
  const PosStyles copy =
      s.copyWith({.bold = true, .reverse = true, .turn90 = true, .underline = true});
  EXPECT_TRUE(copy.bold);
  EXPECT_FALSE(copy.reverse);
  EXPECT_TRUE(copy.underline);
  EXPECT_FALSE(copy.turn90);
  EXPECT_EQ(copy.align, PosAlign::left);
  // A change left out keeps the source's value, whereas an explicit false clears it, so the two
  // must stay distinguishable.
  EXPECT_TRUE(s.copyWith({}).underline);
  EXPECT_FALSE(s.copyWith({.underline = false}).underline);
}

TEST(EscPosText, UnderlineIsSwitchedOnAndOff) {
  Generator g = thermal80();
  EXPECT_BYTES(g.text("A", style({.underline = true})),
               hex("1b 24 00 00 1b 2d 01 1c 2e") + ascii("A\n"));
  EXPECT_BYTES(g.text("B", style({.underline = true})), hex("1b 24 00 00 1c 2e") + ascii("B\n"));
  // The default style has no underline, so the off command 1b 2d 00 goes out before the text.
  EXPECT_BYTES(g.text("C"), hex("1b 24 00 00 1b 2d 00 1c 2e") + ascii("C\n"));
  // After a reset the printer's underline is off, and so is the remembered one.
  g.text("D", style({.underline = true}));
  g.reset();
  EXPECT_BYTES(g.text("E"), hex("1b 24 00 00 1c 2e") + ascii("E\n"));
}

TEST(EscPosText, FontModeSizeChangeReappliesBoldAndUnderline) {
  // ESC ! also carries emphasis and underline, so it goes first and they follow it.
  Generator g = thermal80();
  g.setFontMode(true);
  const PosStyles boldUnderlined = style({.bold = true, .underline = true});
  EXPECT_BYTES(g.setStyles(boldUnderlined), hex("1b 21 01 1b 45 01 1b 2d 01 1c 2e"));
  // Bold and underline are unchanged from the call above, yet both are sent again, because the new
  // ESC ! byte has just switched them off at the printer.
  EXPECT_BYTES(g.setStyles(style({.bold = true, .height = 2, .underline = true})),
               hex("1b 21 11 1b 45 01 1b 2d 01 1c 2e"));
  // Dropping both while the size changes needs nothing beyond ESC !.
  EXPECT_BYTES(g.setStyles(PosStyles::defaults()), hex("1b 21 01 1c 2e"));
  EXPECT_BYTES(g.setStyles(PosStyles::defaults()), hex("1c 2e"));
}

TEST(EscPosEncoding, TypographicMarksBecomeAsciiLatin1StaysAndOthersBecomeQuestionMarks) {
  Generator g = thermal80();
  // Most marks turn into one character, but the ellipsis becomes three dots. The last character
  // takes two UTF-16 units in a QString and must still print as a single question mark, as the
  // letter before it does.
  const QString text = QString::fromUtf8(
      "caf\u00e9 \u2013 \u201cok\u201d \u2018a\u2019 \u2026\u00b4\u00bb\u00a0\u2022 \u1ea1 "
      "\U0001F355");
  EXPECT_BYTES(
      g.text(text),
      hex("1b 24 00 00 1c 2e") +
          hex("63 61 66 e9 20 2d 20 22 6f 6b 22 20 27 61 27 20 2e 2e 2e 27 22 20 2e 20 3f 20 3f") +
          hex("0a"));
}

TEST(EscPosEncoding, LatinSignsPrintFromWindows1252) {
  // In the printer's factory table these bytes would print as box-drawing characters.
  Generator g = thermal80();
  // The euro sign, the ligature, the trade mark sign and the next two letters lie outside Latin-1
  // but have Windows-1252 codes, 80, 8c, 99, 9a and 9f. The last letter has none and prints as a
  // question mark.
  const QString text =
      QString::fromUtf8("\u00bd\u00a3\u00b0\u20ac \u0152\u2122\u0161\u0178 \u0100");
  EXPECT_BYTES(g.text(text), hex("1b 24 00 00 1c 2e bd a3 b0 80 20 8c 99 9a 9f 20 3f 0a"));
}

TEST(EscPosEncoding, ControlRunsBecomeOneSpace) {
  // A run of control characters becomes one space, however long it is, but ordinary spaces beside
  // it are kept: "a \n b" prints three spaces, the middle one standing for the line feed. In the
  // commands row ESC, GS and DEL each turn into a space, and the three codes at the end share one.
  const struct {
    const char* what;
    QString text;
    QByteArray printed;
  } cases[] = {
      {"line feed", QStringLiteral("Extra shot\nNo sugar"), ascii("Extra shot No sugar")},
      {"carriage return and line feed", QStringLiteral("Extra shot\r\nNo sugar"),
       ascii("Extra shot No sugar")},
      {"tabs", QStringLiteral("Qty\t\t2\tLarge"), ascii("Qty 2 Large")},
      {"commands", QString::fromLatin1("Pho\x1b@\x1dV0\"Bo\"\x7fX\x10\x04\x01"),
       ascii("Pho @ V0\"Bo\" X ")},
      {"C1 codes and line separators", QString::fromUtf8("a\u0085b\u009b1m\u2028c"),
       ascii("a b 1m c")},
      {"spaces around a break stay", QStringLiteral("a \n b"), ascii("a   b")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Generator g = thermal80();
    EXPECT_BYTES(g.text(c.text), hex("1b 24 00 00 1c 2e") + c.printed + hex("0a"));
  }
  Generator g(PaperSize::mm58);
  g.reset();
  // Both texts and the fill are cleaned before they are measured. The start becomes " a" and the
  // end "b ", two columns each, and the GS given as fill becomes a space, so 32 - 4 = 28 of them
  // lie between.
  EXPECT_BYTES(
      g.textAsRow(QString::fromLatin1("\x1b"
                                      "a"),
                  QStringLiteral("b\n"), QString::fromLatin1("\x1d")),
      hex("1b 24 00 00 1c 2e") + ascii(" a") + QByteArray(28, ' ') + ascii("b ") + hex("0a"));
}

// The struck line's carriage return is the generator's own; one inside either text is cleaned
// like any control character, so outside text still cannot move the head.
TEST(EscPosEncoding, OverprintedTextJoinsTheCleanedPartsWithOneCarriageReturn) {
  Generator g = thermal80();
  EXPECT_BYTES(
      g.overprintedText(QStringLiteral("1  Pho"), QStringLiteral("------")),
      hex("1b 24 00 00 1c 2e") + ascii("1  Pho") + hex("0d") + ascii("------") + hex("0a"));
  // The return inside the first text and the return and line feed in the second each become one
  // space, so the only 0d left is the one that separates the two parts.
  const QByteArray hostile =
      g.overprintedText(QStringLiteral("a\rb\x1b@"), QStringLiteral("--\r\n--"));
  EXPECT_BYTES(hostile,
               hex("1b 24 00 00 1c 2e") + ascii("a b @") + hex("0d") + ascii("-- --") + hex("0a"));
  EXPECT_EQ(hostile.count('\r'), 1);
}

// An empty maxChars leaves the width to the paper: 32 characters on 58 mm, 45 on 76 mm and 48 on
// 80 mm. row is the printed line without the commands before it and the line feed after it.
struct RowCase {
  const char* what;
  PaperSize paper;
  std::optional<int> maxChars;
  QString start, end, ch;
  QByteArray row;
};

TEST(EscPosRows, RowsArePaddedToTheCharactersPerLine) {
  // Widths are counted on the characters that print, not on the source text. "Tea" with an
  // ellipsis takes 6 columns, so 32 - 6 - 5 = 21 spaces follow; the two-character fill goes in 14
  // times to make 28. Texts of 20 and 12 characters fill the line with no padding, and 30 and 5
  // run past it: they are printed whole, without fill and without being cut.
  const RowCase cases[] = {
      {"58 mm",
       PaperSize::mm58,
       {},
       "Total",
       "12.00",
       " ",
       ascii("Total") + QByteArray(22, ' ') + ascii("12.00")},
      {"40 fixed", PaperSize::mm58, 40, "Total", "12.00", " ",
       ascii("Total") + QByteArray(30, ' ') + ascii("12.00")},
      {"80 mm rule", PaperSize::mm80, {}, "", "", "-", QByteArray(48, '-')},
      {"a character beyond two bytes prints as one",
       PaperSize::mm58,
       {},
       QString::fromUtf8("\U0001F355 Pizza"),
       "1",
       " ",
       ascii("? Pizza") + QByteArray(24, ' ') + ascii("1")},
      {"76 mm rule", PaperSize::mm76, {}, "", "", "=", QByteArray(45, '=')},
      {"an ellipsis counts as the three dots it prints",
       PaperSize::mm58,
       {},
       QString::fromUtf8("Tea\u2026"),
       "12.00",
       " ",
       ascii("Tea...") + QByteArray(21, ' ') + ascii("12.00")},
      {"a fill of several characters still fills the line exactly",
       PaperSize::mm58,
       {},
       "ab",
       "cd",
       "-=",
       ascii("ab") + QByteArray("-=").repeated(14) + ascii("cd")},
      {"a fill that prints as three dots",
       PaperSize::mm58,
       {},
       "a",
       "b",
       QString::fromUtf8("\u2026"),
       ascii("a") + QByteArray(30, '.') + ascii("b")},
      {"no room",
       PaperSize::mm58,
       {},
       QString(20, 'a'),
       QString(12, 'b'),
       " ",
       QByteArray(20, 'a') + QByteArray(12, 'b')},
      {"too long",
       PaperSize::mm58,
       {},
       QString(30, 'a'),
       QString(5, 'b'),
       "*",
       QByteArray(30, 'a') + QByteArray(5, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Generator g(c.paper);
    g.reset();
    g.setMaxCharsPerLine(c.maxChars);
    EXPECT_BYTES(g.textAsRow(c.start, c.end, c.ch), hex("1b 24 00 00 1c 2e") + c.row + hex("0a"));
  }
  Generator g = thermal80();
  // Without arguments both texts are empty and the fill is a space, which gives a full line of 48
  // spaces.
  EXPECT_BYTES(g.textAsRow(), hex("1b 24 00 00 1c 2e") + QByteArray(48, ' ') + hex("0a"));
}

TEST(EscPosRows, WideCharactersHalveTheColumns) {
  // The number of columns follows the size really sent, not the style asked for. Width 2 halves 48
  // to 24, and 45 to 22, rounded down. With big fonts off, or with height 2 in font mode, the
  // width is not sent and the line keeps its 48 columns. Height 3 in font mode sends the
  // double-width bit, so it gets 24 though no width was requested.
  const struct {
    const char* what;
    PaperSize paper;
    bool fontMode;
    bool enableBigFont;
    PosStyles style;
    QByteArray styleBytes;
    int columns;
  } cases[] = {
      {"double width on 80 mm", PaperSize::mm80, false, true, style({.width = 2}),
       hex("1d 21 10 1c 2e"), 24},
      {"double size on 76 mm", PaperSize::mm76, false, true, style({.height = 2, .width = 2}),
       hex("1d 21 11 1c 2e"), 22},
      {"double height only", PaperSize::mm58, false, true, style({.height = 2}),
       hex("1d 21 01 1c 2e"), 32},
      {"big font off prints single width", PaperSize::mm80, false, false, style({.width = 2}),
       hex("1c 2e"), 48},
      {"ESC ! ignores the width", PaperSize::mm80, true, true, style({.height = 2, .width = 2}),
       hex("1b 21 11 1c 2e"), 48},
      {"ESC ! 20 is double width", PaperSize::mm80, true, true, style({.height = 3}),
       hex("1b 21 21 1c 2e"), 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Generator g(c.paper);
    g.reset();
    g.setFontMode(c.fontMode);
    g.setEnableBigFont(c.enableBigFont);
    // The two letters take one column each, so columns - 2 dots fill the rest.
    EXPECT_BYTES(g.textAsRow("A", "B", ".", c.style),
                 hex("1b 24 00 00") + c.styleBytes + ascii("A") + QByteArray(c.columns - 2, '.') +
                     ascii("B\n"));
  }
}

// 3 x 10 dots: column 0 all black; column 1 black at rows 0 and 9; column 2 transparent black
// at row 0, grey 127 at row 8 (dark enough) and grey 128 at row 9 (too light).
QImage smallPicture() {
  QImage img(3, 10, QImage::Format_ARGB32);
  img.fill(Qt::white);
  for (int y = 0; y < 10; ++y) img.setPixel(0, y, qRgb(0, 0, 0));
  img.setPixel(1, 0, qRgb(0, 0, 0));
  img.setPixel(1, 9, qRgb(10, 20, 30));
  // Its colour channels are black and only the alpha is zero, so a conversion that ignored
  // transparency would print a dot here.
  img.setPixel(2, 0, qRgba(0, 0, 0, 0));
  img.setPixel(2, 8, qRgb(127, 127, 127));
  img.setPixel(2, 9, qRgb(128, 128, 128));
  return img;
}

TEST(EscPosImage, SmallPictureBecomesOneHandComputedBand) {
  Generator g = thermal80();
  // Each column is three bytes with the top row in the highest bit. Ten black rows give ff c0 00,
  // rows 0 and 9 give 80 40 00, and row 8 alone gives 00 80 00. The 14 rows that the picture lacks
  // below its edge count as white.
  EXPECT_BYTES(g.image(smallPicture()),
               hex("1b 61 31 1c 2e"  // centred
                   "1b 33 18"        // line spacing of one band
                   "1b 2a 21 03 00"  // 24-dot double density, 3 columns
                   "ff c0 00  80 40 00  00 80 00"
                   "0a"
                   "1b 32"));  // default line spacing again
  // The centring goes into the remembered styles, so a later line that is left aligned knows it
  // has to switch it back.
  EXPECT_EQ(g.currentStyles().align, PosAlign::center);
}

TEST(EscPosImage, StripesFollowTheHeight) {
  // 2 x 30: a dot at (0, 25) lands in the second stripe, row 1; (1, 23) is the first stripe's last
  // row.
  QImage img(2, 30, QImage::Format_RGB32);
  img.fill(Qt::white);
  img.setPixel(0, 25, qRgb(0, 0, 0));
  img.setPixel(1, 23, qRgb(0, 0, 0));
  Generator g = thermal80();
  // Row 25 is row 1 of the second band, bit 40 of the first byte of column 0. Row 23 is the lowest
  // bit of the third byte, so column 1 of the first band ends in 01. Left is the default
  // alignment, so just the style end comes before the line spacing.
  EXPECT_BYTES(g.image(img, PosAlign::left), hex("1c 2e 1b 33 18"
                                                 "1b 2a 21 02 00 00 00 00 00 00 01 0a"
                                                 "1b 2a 21 02 00 40 00 00 00 00 00 0a"
                                                 "1b 32"));

  // Counts bands by their header, which holds the width of 4 columns. The picture is white, so its
  // data is all zeros and cannot look like a header.
  const auto stripesOf = [](int height) {
    QImage blank(4, height, QImage::Format_RGB32);
    blank.fill(Qt::white);
    Generator gen(PaperSize::mm80);
    return gen.image(blank, PosAlign::left).count(hex("1b 2a 21 04 00"));
  };
  EXPECT_EQ(stripesOf(1), 1);
  EXPECT_EQ(stripesOf(23), 1);
  EXPECT_EQ(stripesOf(24), 1);
  // One row beyond a full band needs a band of its own: the count is the height divided by 24,
  // rounded up.
  EXPECT_EQ(stripesOf(25), 2);
  EXPECT_EQ(stripesOf(48), 2);

  QImage receipt(576, 24, QImage::Format_RGB32);
  receipt.fill(Qt::black);
  const QByteArray bytes = Generator(PaperSize::mm80).image(receipt, PosAlign::left);
  // The width 576 is 0x0240 and is sent low byte first as 40 02. The header takes 5 bytes, and the
  // data after it 576 * 3 = 1728.
  const qsizetype first = bytes.indexOf(hex("1b 2a 21 40 02"));
  // indexOf returns -1 when the header is missing, and the offsets below would then point at the
  // wrong bytes.
  ASSERT_GE(first, 0);
  EXPECT_EQ(bytes.mid(first + 5, 1728), QByteArray(1728, char(0xff)));
  EXPECT_EQ(bytes.mid(first + 5 + 1728), hex("0a 1b 32"));  // no blank band after a full one
}

TEST(EscPosImage, FortyEightRowsAreTwoFullBands) {
  // 1 x 48: dots on rows 0, 23, 24 and 47, the first and last row of each band.
  QImage img(1, 48, QImage::Format_RGB32);
  img.fill(Qt::white);
  for (int y : {0, 23, 24, 47}) img.setPixel(0, y, qRgb(0, 0, 0));
  Generator g = thermal80();
  // Rows 23 and 24 are neighbours in the picture but belong to different bands. Each band
  // therefore has its first and last row set, 80 00 01, and a slip of one row at the boundary
  // would change both.
  EXPECT_BYTES(g.image(img, PosAlign::left), hex("1c 2e 1b 33 18"
                                                 "1b 2a 21 01 00 80 00 01 0a"
                                                 "1b 2a 21 01 00 80 00 01 0a"
                                                 "1b 32"));
}

TEST(EscPosImage, CentredImageAfterABoldLeftLineResetsBoldFirst) {
  Generator g = thermal80();
  g.text("Total", style({.bold = true}));
  QImage img(1, 1, QImage::Format_RGB32);
  img.fill(Qt::white);
  // An image is printed in the default style apart from its alignment, so the bold left over from
  // the text is switched off, after the alignment and before the line spacing.
  EXPECT_TRUE(g.image(img).startsWith(hex("1b 61 31 1b 45 00 1c 2e 1b 33 18")));
}

TEST(EscPosImage, TooWideImageProducesNothing) {
  Generator g = thermal80();
  // One more than the two width bytes of a band header can hold. The one-bit format keeps the row
  // at 8192 bytes.
  QImage img(65536, 1, QImage::Format_Mono);
  ASSERT_FALSE(img.isNull());
  EXPECT_THROW(g.image(img), std::invalid_argument);
  // The width must be refused before the styles change; otherwise the generator would remember a
  // centring that was never returned to the caller.
  EXPECT_EQ(g.currentStyles(), PosStyles::defaults());
}

// Every pixel format reads as the same dots as its ARGB32 form: grey and palette images take their
// own paths, the rest are converted. Sizes leave a partial band and a partial group of eight rows.
TEST(EscPosImage, EveryFormatGivesTheDotsOfItsArgb32Form) {
  QImage argb(37, 29, QImage::Format_ARGB32);
  // A fixed seed with unsigned arithmetic that wraps gives the same picture on every run, so a
  // failure can be repeated.
  quint32 seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) {
      // Drops the low eight bits, which repeat after short periods in this kind of generator.
      const quint32 v = next() >> 8;
      const int a = (y % 3 == 0) ? int(v >> 24) : 255;
      argb.setPixel(x, y, qRgba(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), a));
    }
  // Greys either side of the threshold, so the grey path's bound is exercised.
  for (int x = 0; x < argb.width(); ++x)
    argb.setPixel(x, 1, qRgb(126 + x % 4, 126 + x % 4, 126 + x % 4));

  const QImage gray =
      argb.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8);
  QList<QRgb> palette;
  // Every fifth palette entry takes its index as alpha, so entry 0 is fully transparent and entry
  // 100 partly so, while the rest are opaque. This makes the palette path deal with transparency
  // too.
  for (int i = 0; i < 256; ++i)
    palette.append(qRgba(i, 255 - i, (i * 7) & 0xFF, i % 5 == 0 ? i : 255));
  QImage indexed(argb.size(), QImage::Format_Indexed8);
  indexed.setColorTable(palette);
  for (int y = 0; y < indexed.height(); ++y)
    for (int x = 0; x < indexed.width(); ++x) indexed.setPixel(x, y, uint((x * 31 + y * 17) % 256));

  const QImage cases[] = {argb, argb.convertToFormat(QImage::Format_RGB32), gray, indexed,
                          argb.convertToFormat(QImage::Format_RGBA8888)};
  for (const QImage& img : cases) {
    SCOPED_TRACE(int(img.format()));
    // The indexed picture has alpha through its palette. Its reference therefore keeps an alpha
    // channel, since RGB32 would turn the transparent entries into opaque ones.
    const QImage reference =
        img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Both sides start from a new generator, so remembered styles cannot make the prefixes differ
    // and just the dots are compared.
    EXPECT_EQ(Generator(PaperSize::mm80).image(img, PosAlign::left),
              Generator(PaperSize::mm80).image(reference, PosAlign::left));
  }
  // The grey path's threshold: 127 prints, 128 does not.
  QImage two(2, 1, QImage::Format_Grayscale8);
  two.scanLine(0)[0] = 127;
  two.scanLine(0)[1] = 128;
  // The first column has its top bit set, 80 00 00, and the second stays empty. No reset is needed
  // first, as a new generator already starts from the default styles.
  EXPECT_BYTES(Generator(PaperSize::mm80).image(two, PosAlign::left),
               hex("1c 2e 1b 33 18 1b 2a 21 02 00 80 00 00 00 00 00 0a 1b 32"));
}

}  // namespace
