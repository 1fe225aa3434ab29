// Builds ESC/POS bytes for receipt, kitchen and dot-matrix printers. Text goes out as single
// bytes of Windows-1252, the table `reset` selects; no font is ever selected, and every line
// starts at column 0.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <optional>

#include "printer_bridge/src/esc_pos/enums.h"
#include "printer_bridge/src/esc_pos/pos_styles.h"

class QImage;

namespace printer_bridge {

class Generator {
 public:
  explicit Generator(PaperSize paperSize) : paperSize_(paperSize) {}

  PaperSize paperSize() const { return paperSize_; }

  void setMaxCharsPerLine(std::optional<int> value) { maxCharsPerLine_ = value; }
  // The columns of the paper default in place of the paper size's own (a printer whose head
  // holds fewer dots); none: by paper size.
  void setPaperColumns(std::optional<int> value) { paperColumns_ = value; }
  void setSupportColor(bool value) { supportColor_ = value; }
  // ESC ! sizes in font B (impact printers): the font goes on the wire with the first style,
  // so the rows are laid out and printed at the same columns.
  void setFontMode(bool value) {
    fontMode_ = value;
    fontOnWire_ = false;
  }
  void setEnableBigFont(bool value) { enableBigFont_ = value; }
  std::optional<int> maxCharsPerLine() const { return maxCharsPerLine_; }
  bool supportColor() const { return supportColor_; }
  bool fontMode() const { return fontMode_; }
  bool enableBigFont() const { return enableBigFont_; }

  // The style last put on the wire.
  const PosStyles& currentStyles() const { return currentStyles_; }

  QByteArray reset();
  QByteArray text(const QString& text, const PosStyles& styles = PosStyles::defaults());
  // `over` printed on top of `text` (a dot-matrix strike-through): both are cleaned like any
  // text, joined by the one carriage return this generator ever sends.
  QByteArray overprintedText(const QString& text, const QString& over,
                             const PosStyles& styles = PosStyles::defaults());
  QByteArray textAsRow(const QString& start = {}, const QString& end = {},
                       const QString& ch = QStringLiteral(" "),
                       const PosStyles& styles = PosStyles::defaults());
  QByteArray setStyles(const PosStyles& styles);
  QByteArray emptyLines(int n) const;
  QByteArray feed(int n) const;
  QByteArray cut() const;
  QByteArray beep(int n) const;
  QByteArray drawer() const;
  QByteArray rawBytes(const QByteArray& bytes) const;
  // Throws std::invalid_argument for an image wider than 65535 dots, before producing anything.
  QByteArray image(const QImage& image, PosAlign align = PosAlign::center);
  // Selects the table that `encode` writes for (Windows-1252), whatever the printer's factory
  // table is.
  QByteArray setGlobalCodeTable() const;
  QByteArray setGlobalFont() const { return {}; }
  // The table `encode` writes for holds this character as itself.
  static bool holds(char32_t u);

 private:
  int charsPerLine() const;
  // The columns of a line at the character width now on the wire.
  int columnsOnWire() const;
  QByteArray sizeCommand(const PosStyles& styles);
  // One Windows-1252 byte per printed column. Each run of control characters (line breaks, tabs,
  // C0/C1 codes, DEL) becomes one space, so outside text stays text and words stay apart.
  static QByteArray encode(const QString& text);
  static QByteArray intLowHigh(int value);

  PaperSize paperSize_;
  std::optional<int> maxCharsPerLine_;
  std::optional<int> paperColumns_;
  bool supportColor_ = false;
  bool fontMode_ = false;
  bool fontOnWire_ = false;  // font mode: ESC ! sent since the last reset
  bool enableBigFont_ = true;
  PosStyles currentStyles_;
};

}  // namespace printer_bridge
