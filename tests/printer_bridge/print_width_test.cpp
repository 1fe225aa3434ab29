/*
 * Pins how many dots and text columns a paper size gets on a given printer series, and that the
 * row generator follows the column count it is given. The first test runs a table through
 * printWidthFor; the second moves one Generator through its two width settings and counts the
 * dashes it emits.
 */
#include "printer_bridge/src/models/print_width.h"

#include <gtest/gtest.h>

#include "printer_bridge/src/esc_pos/generator.h"

using namespace printer_bridge;

namespace {

TEST(PrintWidthTest, ByPaperAndHeadResolution) {
  const struct {
    PaperSize paper;
    PrinterSeries series;
    int dots;
    int columns;
  } cases[] = {
      {PaperSize::mm58, PrinterSeries::UNKNOWN, 384, 32},
      {PaperSize::mm80, PrinterSeries::UNKNOWN, 576, 48},
      {PaperSize::mm76, PrinterSeries::UNKNOWN, 576, 45},
      {PaperSize::mm80, PrinterSeries::TM_M30, 576, 48},
      {PaperSize::mm80, PrinterSeries::TM_T88, 512, 42},
      {PaperSize::mm80, PrinterSeries::TM_T90KP, 512, 42},
      {PaperSize::mm76, PrinterSeries::TM_T82, 512, 42},
      {PaperSize::mm58, PrinterSeries::TM_T88, 384, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toJson(c.series) + " " + std::to_string(static_cast<int>(c.paper)));
    EXPECT_EQ(printWidthFor(c.paper, c.series), (PrintWidth{c.dots, c.columns}));
  }
}

// Rows and rules follow the printer's columns; the dot-matrix 40 still wins while it is set.
TEST(PrintWidthTest, GeneratorRowsFollowThePaperColumns) {
  Generator generator(PaperSize::mm80);
  generator.setPaperColumns(42);
  const auto rule = [&generator] {
    // With both texts empty the fill character takes the whole row, so the number of dashes is the
    // row's width.
    const QByteArray row = generator.textAsRow({}, {}, QStringLiteral("-"));
    return static_cast<int>(row.count('-'));
  };
  EXPECT_EQ(rule(), 42);
  generator.setMaxCharsPerLine(40);
  EXPECT_EQ(rule(), 40);
  generator.setMaxCharsPerLine(std::nullopt);
  EXPECT_EQ(rule(), 42);
  // With neither setting left, mm80 falls back to 48.
  generator.setPaperColumns(std::nullopt);
  EXPECT_EQ(rule(), 48);
}

}  // namespace
