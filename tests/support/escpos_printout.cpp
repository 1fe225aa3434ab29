/*
 * Turns a captured ESC/POS byte stream into text lines, joined images and counters, and can draw
 * the result as a PNG. The reader walks the bytes once with a cursor: step() picks a branch by the
 * lead byte, hands ESC and GS sequences to escape() and group(), and the branch taken moves the
 * cursor past what it used. Text gathers in line_ and image bands in bands_ until something ends
 * them and they are flushed to the result. Drawing pairs the "[image " marker lines with the
 * images by order.
 */
#include "tests/support/escpos_printout.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <algorithm>
#include <cstring>

#include "tests/support/png_file.h"

namespace zelmora_test {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t GS = 0x1D;
constexpr uint8_t FS = 0x1C;
constexpr uint8_t DLE = 0x10;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR = 0x0D;
constexpr int kBandRows = 24;

// Differs from Latin-1 just for 0x80 to 0x9F, where 0x80 gives the euro sign; slots without a
// character hold U+FFFD. Other bytes map to the code point of the same number.
QChar fromCp1252(uint8_t b) {
  static constexpr char16_t upper[32] = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  if (b >= 0x80 && b < 0xA0) return QChar(upper[b - 0x80]);
  return QChar(b);
}

// Keeps a reference to the bytes, so they must outlive it, and serves one read(), which moves the
// result out.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}

  // Ends because step() moves i_ forward whatever the byte. A last line without a line feed is
  // kept if it has text.
  EscPosPrintout read() {
    while (i_ < bytes_.size()) step();
    endImage();
    if (!line_.isEmpty()) out_.lines.append(line_);
    return std::move(out_);
  }

 private:
  // Gives 0 past the end, so callers may look at the operands of a cut-off command without
  // checking the length first.
  uint8_t at(qsizetype k) const { return k < bytes_.size() ? static_cast<uint8_t>(bytes_[k]) : 0; }
  // Skips a command of `n` bytes in all; a cut-off one ends the stream.
  void skip(qsizetype n) { i_ = std::min(i_ + n, bytes_.size()); }

  void endLine() {
    endImage();
    out_.lines.append(line_);
    line_.clear();
  }

  void endImage() {
    if (bands_.empty()) return;
    // Images sent one after another join; the widest sets the width, so none is cut.
    int width = 0;
    for (const QImage& band : bands_) width = std::max(width, band.width());
    QImage image(width, static_cast<int>(bands_.size()) * kBandRows, QImage::Format_Grayscale8);
    // A narrower band leaves the right of its rows uncopied; without the fill those dots would be
    // random.
    image.fill(Qt::white);
    // Whole rows at a time: walks poll growing streams of receipt images on the program's thread.
    for (size_t b = 0; b < bands_.size(); ++b)
      for (int y = 0; y < kBandRows; ++y)
        std::memcpy(image.scanLine(static_cast<int>(b) * kBandRows + y), bands_[b].constScanLine(y),
                    static_cast<size_t>(bands_[b].width()));
    bands_.clear();
    // The marker reads the size, so it has to come before the image is moved away.
    out_.lines.append(QStringLiteral("[image %1x%2]").arg(image.width()).arg(image.height()));
    out_.images.push_back(std::move(image));
  }

  void band() {
    // ESC * m nL nH: 24-dot modes carry three bytes a column, 8-dot modes one.
    const int mode = at(i_ + 2);
    // The low byte comes first: 0x40 then 0x01 is 320 columns.
    const int width = at(i_ + 3) | (at(i_ + 4) << 8);
    const int perColumn = mode >= 32 ? 3 : 1;
    const qsizetype start = i_ + 5;
    QImage band(width, kBandRows, QImage::Format_Grayscale8);
    band.fill(Qt::white);
    // A cut-off band draws the columns that came.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes_.constData());
    const qsizetype end =
        std::min(bytes_.size(), start + static_cast<qsizetype>(width) * perColumn);
    uchar* rows[kBandRows];
    for (int y = 0; y < kBandRows; ++y) rows[y] = band.scanLine(y);
    // In a three-byte mode the fifth data byte (offset 4) gives x = 1 and k = 1, so its top bit
    // blackens row 8 of the second column. Modes with one byte a column fill rows 0 to 7 and leave
    // the rest white.
    for (qsizetype pos = start; pos < end; ++pos) {
      const uint8_t column = data[pos];
      if (column == 0) continue;
      const auto x = static_cast<int>((pos - start) / perColumn);
      const auto k = static_cast<int>((pos - start) % perColumn);
      for (int bit = 0; bit < 8; ++bit)
        if (column & (0x80 >> bit)) rows[k * 8 + bit][x] = 0;
    }
    skip(5 + static_cast<qsizetype>(width) * perColumn);
    // The band's own line feed belongs to the image.
    if (at(i_) == LF && i_ < bytes_.size()) ++i_;
    bands_.push_back(std::move(band));
  }

  void escape() {
    const uint8_t c = at(i_ + 1);
    switch (c) {
      case '@':
        ++out_.resets;
        skip(2);
        return;
      case '2':
        skip(2);
        return;
      case '$':
      case 'B':
        skip(4);
        return;
      case 'p':
        ++out_.drawerKicks;
        skip(5);
        return;
      case '*':
        band();
        return;
      case 'd': {
        // The first feed ends the pending text: with "abc" waiting, n = 3 gives "abc" and two
        // empty lines.
        const int n = at(i_ + 2);
        skip(3);
        for (int k = 0; k < n; ++k) endLine();
        return;
      }
      case '!':
      case 't':
      case 'E':
      case 'a':
      case 'r':
      case '-':
      case '3':
      case 'M':
      case 'G':
      case 'V':
      case '{':
        skip(3);
        return;
      default:
        // The operand count is not known here, so whatever follows these two bytes is read as
        // ordinary stream.
        out_.unknown.append(bytes_.mid(i_, 2));
        skip(2);
    }
  }

  void group() {
    const uint8_t c = at(i_ + 1);
    switch (c) {
      case 'V':
        ++out_.cuts;
        // Cut modes from 65 up carry one more byte, the feed before the cut.
        skip(at(i_ + 2) >= 65 ? 4 : 3);
        return;
      case '!':
      case 'a':
      case 'B':
        skip(3);
        return;
      case 'L':
      case 'W':
        skip(4);
        return;
      default:
        out_.unknown.append(bytes_.mid(i_, 2));
        skip(2);
    }
  }

  void step() {
    const uint8_t b = at(i_);
    // Text between bands ends the image; line feeds and spacing commands do not start text.
    if (b == ESC) {
      if (at(i_ + 1) != '*' && at(i_ + 1) != '3' && at(i_ + 1) != '2') endImage();
      escape();
    } else if (b == GS) {
      endImage();
      group();
    } else if (b == FS) {
      skip(at(i_ + 1) == '.' || at(i_ + 1) == '&' ? 2 : 3);
    } else if (b == DLE && at(i_ + 1) == 0x04) {
      skip(3);
    } else if (b == LF) {
      endLine();
      ++i_;
    } else if (b == CR) {
      ++i_;
    } else if (b < 0x20) {
      out_.unknown.append(static_cast<char>(b));
      ++i_;
    } else {
      endImage();
      line_.append(fromCp1252(b));
      ++i_;
    }
  }

  const QByteArray& bytes_;
  qsizetype i_ = 0;
  QString line_;
  std::vector<QImage> bands_;
  EscPosPrintout out_;
};

}  // namespace

// Leading blanks stay, as they carry the layout, and so do image markers.
QStringList EscPosPrintout::textLines() const {
  QStringList out;
  for (const QString& line : lines) {
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    if (end > 0) out.append(line.left(end));
  }
  return out;
}

EscPosPrintout readEscPos(const QByteArray& bytes) {
  return Reader(bytes).read();
}

void savePrintoutPng(const EscPosPrintout& out, int dots, int columns, const QString& path) {
  const auto isImage = [](const QString& line) {
    return line.startsWith(QStringLiteral("[image "));
  };
  const int lineHeight = 28;
  // Eight dots of margin above and below. This pass must choose between image and text just as the
  // drawing loop does, or the paper's height would not fit.
  int height = 16;
  size_t next = 0;
  for (const QString& line : out.lines)
    height += isImage(line) && next < out.images.size() ? out.images[next++].height() : lineHeight;
  QImage paper(dots, height, QImage::Format_RGB32);
  paper.fill(Qt::white);
  QPainter painter(&paper);
  QFont font(QStringLiteral("monospace"));
  font.setStyleHint(QFont::TypeWriter);
  // With 576 dots and 48 columns this is 18 pixels, for columns 12 dots wide. `columns` must not
  // be 0.
  font.setPixelSize(dots * 3 / columns / 2);  // a glyph a little narrower than a column
  painter.setFont(font);
  painter.setPen(Qt::black);
  int y = 8;
  next = 0;
  for (const QString& line : out.lines) {
    if (isImage(line) && next < out.images.size()) {
      painter.drawImage(0, y, out.images[next]);
      y += out.images[next++].height();
      continue;
    }
    painter.drawText(QRect(0, y, dots, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += lineHeight;
  }
  painter.end();
  zelmora_test::writePng(paper, path);
}

}  // namespace zelmora_test
