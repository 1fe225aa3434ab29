#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "printer_bridge/src/commands/tsc/tsc_data_formatter.h"
#include "printer_bridge/src/commands/tsc/tsc_utils.h"
#include "printer_test_util.h"

using namespace printer_bridge;
using printer_test::ascii;
using printer_test::hex;

namespace {

class TscLabel : public ::testing::Test {
 protected:
  void SetUp() override { tsc.build(); }  // start from an empty shared buffer
  TscDataFormatter tsc;
};

TEST_F(TscLabel, WholeLabelByteForByte) {
  tsc.initialPrinter();
  tsc.sizeByMn(50, 30);
  tsc.direction();
  tsc.gapByMn();
  tsc.cls();
  tsc.text(QString::fromUtf8("  B\u00e1nh m\u00ec  "), 16, 16);
  tsc.print();
  tsc.cut();
  const QByteArray expected =
      hex("49 4e 49 54 49 41 4c 50 52 49 4e 54 45 52 20 0d 0a"                    // INITIALPRINTER
          "53 49 5a 45 20 35 30 2e 30 20 6d 6d 2c 33 30 2e 30 20 6d 6d 20 0d 0a"  // SIZE 50.0
                                                                                  // mm,30.0 mm
          "44 49 52 45 43 54 49 4f 4e 20 31 2e 30 20 0d 0a"                       // DIRECTION 1.0
          "47 41 50 20 33 2e 30 20 6d 6d 2c 30 2e 30 20 6d 6d 20 0d 0a"     // GAP 3.0 mm,0.0 mm
          "43 4c 53 20 0d 0a"                                               // CLS
          "54 45 58 54 20 31 36 2c 31 36 2c 22 32 22 2c 30 2c 31 2c 31 2c"  // TEXT 16,16,"2",0,1,1,
          "22 42 61 6e 68 20 6d 69 22 20 0d 0a"                             // "Banh mi"
          "50 52 49 4e 54 20 31 20 0d 0a"                                   // PRINT 1
          "43 55 54 20 0d 0a");                                             // CUT
  EXPECT_EQ(tsc.build().toHex(' '), expected.toHex(' '));
  EXPECT_TRUE(tsc.build().isEmpty());
}

TEST_F(TscLabel, SingleCommandsAndSizes) {
  tsc.cls();
  EXPECT_EQ(tsc.build(), ascii("CLS \r\n"));
  tsc.print();
  EXPECT_EQ(tsc.build(), ascii("PRINT 1 \r\n"));
  tsc.sizeByMn(40.5, 25.25);
  EXPECT_EQ(tsc.build(), ascii("SIZE 40.5 mm,25.25 mm \r\n"));
  tsc.sizeByMn(100000, 0.1);
  EXPECT_EQ(tsc.build(), ascii("SIZE 100000.0 mm,0.1 mm \r\n"));
}

TEST_F(TscLabel, AllFormattersShareOneBuffer) {
  TscDataFormatter other;
  tsc.cls();
  other.cut();
  EXPECT_EQ(tsc.build(), ascii("CLS \r\nCUT \r\n"));
  EXPECT_TRUE(other.build().isEmpty());
}

TEST_F(TscLabel, OutsideTextStaysInsideItsQuotedString) {
  // A customer name with ESC, GS, a double quote, a backslash and a line feed that would
  // otherwise start a second command.
  tsc.text(QString::fromLatin1("Bo\x1b@\x1dV \"Big\" \\ Tom\nPRINT 9"), 8, 40);
  EXPECT_EQ(tsc.build(),
            ascii("TEXT 8,40,\"2\",0,1,1,\"Bo @ V \\[\"]Big\\[\"] \\ Tom PRINT 9\" \r\n"));
  // \["] is the only escape the printer reads in a string, so a backslash goes out as itself and
  // prints as given, also before a quote, before "[" and last.
  tsc.text(QString::fromLatin1("C:\\lbl\\ \\\" \\[\"] a\\["), 8, 40);
  EXPECT_EQ(tsc.build(),
            ascii("TEXT 8,40,\"2\",0,1,1,\"C:\\lbl\\ \\\\[\"] \\[\\[\"]] a\\[\" \r\n"));
  tsc.text(QString::fromLatin1("\r\n \t x \x7f\r\n"), 0, 0);
  EXPECT_EQ(tsc.build(), ascii("TEXT 0,0,\"2\",0,1,1,\"x\" \r\n"));
  // Each run of control characters is one space, so the words of a note stay apart.
  tsc.text(QString::fromUtf8("No onion\r\n\r\nextra\tice\u2028\u0085end"), 0, 0);
  EXPECT_EQ(tsc.build(), ascii("TEXT 0,0,\"2\",0,1,1,\"No onion extra ice end\" \r\n"));
}

TEST_F(TscLabel, BitmapPrintsDarkPixelsAsClearedBits) {
  // 10 x 2: row 0 dark at 0, 2 (grey 127) and 9, a grey of 128 at 1 stays blank; row 1 white.
  QImage picture(10, 2, QImage::Format_Grayscale8);
  picture.fill(255);
  picture.setPixel(0, 0, qRgb(0, 0, 0));
  picture.setPixelColor(1, 0, QColor(128, 128, 128));
  picture.setPixelColor(2, 0, QColor(127, 127, 127));
  picture.setPixel(9, 0, qRgb(0, 0, 0));
  tsc.bitmap(3, 4, picture);
  EXPECT_EQ(tsc.build().toHex(' '),
            (ascii("BITMAP 3,4,2,2,0,") + hex("5f bf ff ff 0d 0a")).toHex(' '));
}

TEST(TscUtilsTest, DotsPerMillimetre) {
  const std::pair<int, int> cases[] = {{200, 8}, {203, 8}, {300, 12}, {600, 24}, {0, 0}};
  for (const auto& [dpi, dots] : cases) EXPECT_EQ(TscUtils::dpiToDotMm(dpi), dots) << dpi;
}

TEST(TscUtilsTest, RowPutsLeftThenBlanksThenRight) {
  EXPECT_EQ(TscUtils::textAsRow(20, "14/12/2026 0930", "#012"), "#012 14/12/2026 0930");
  EXPECT_EQ(TscUtils::textAsRow(20, "14-char-right!", "#012"), "#012  14-char-right!");
  EXPECT_EQ(TscUtils::textAsRow(20, "seventeen-chars!!", "#012"), "#012seventeen-chars!!");
}

}  // namespace
