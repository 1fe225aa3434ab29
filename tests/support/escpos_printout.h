// What a receipt printer would make of the ESC/POS bytes a test printer received: the text
// lines in order and the raster images, for assertions and for PNGs to look at.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <vector>

namespace zelmora_test {

// ESC p 0 3 0: the pulse that opens a cash drawer.
inline const QByteArray kDrawerKick = QByteArray::fromHex("1b70303330");

struct EscPosPrintout {
  // One entry per line feed (ESC d n gives n empty lines); an image stands as "[image WxH]".
  QStringList lines;
  // Consecutive bit-image bands (ESC * 33) joined into one image each, as wide as the widest
  // band; dots are black.
  std::vector<QImage> images;
  int cuts = 0;
  // Initialise commands (ESC @) seen.
  int resets = 0;
  // Cash drawer pulses (ESC p) seen.
  int drawerKicks = 0;
  // Bytes no known command or text accounts for.
  QByteArray unknown;

  // The non-empty lines, trailing blanks removed.
  QStringList textLines() const;
};

// Reads the stream as a printer with Windows-1252 text would; real-time status queries and the
// automatic-status switch are skipped.
EscPosPrintout readEscPos(const QByteArray& bytes);

// The printout drawn as paper `dots` wide: text lines in a fixed-pitch font of `columns` per
// line, images as printed; saved as a PNG at `path`.
void savePrintoutPng(const EscPosPrintout& out, int dots, int columns, const QString& path);

}  // namespace zelmora_test
