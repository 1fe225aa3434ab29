#pragma once

// Reads what a label printer received back into stickers: the status queries left out, one
// sticker per CLS ... PRINT, each as the texts of its TEXT commands from top to bottom, the
// padding between a row's two ends squeezed to one blank.

#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <algorithm>
#include <utility>
#include <vector>

namespace zelmora_test {

struct TscSticker {
  QStringList texts;
  QString joined() const { return texts.join(QStringLiteral(" | ")); }
};

inline std::vector<TscSticker> readTscStickers(QByteArray job) {
  job.replace(QByteArray("\x1B!?", 3), QByteArray());
  static const QRegularExpression text(
      QStringLiteral(R"re(^TEXT (\d+),(\d+),"[^"]*",\d+,\d+,\d+,"(.*)" ?$)re"));
  static const QRegularExpression blanks(QStringLiteral(" {2,}"));
  std::vector<TscSticker> stickers;
  std::vector<std::pair<int, QString>> open;
  bool inSticker = false;
  for (const QByteArray& raw : job.split('\n')) {
    const QString line = QString::fromLatin1(raw).trimmed();
    if (line == QStringLiteral("CLS")) {
      inSticker = true;
      open.clear();
      continue;
    }
    if (line == QStringLiteral("PRINT 1,1") || line.startsWith(QStringLiteral("PRINT "))) {
      if (!inSticker) continue;
      std::stable_sort(open.begin(), open.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      TscSticker sticker;
      for (auto& [y, value] : open)
        sticker.texts << value.trimmed().replace(blanks, QStringLiteral(" "));
      stickers.push_back(std::move(sticker));
      inSticker = false;
      continue;
    }
    const QRegularExpressionMatch m = text.match(line);
    if (inSticker && m.hasMatch()) open.emplace_back(m.captured(2).toInt(), m.captured(3));
  }
  return stickers;
}

// A TSC job split into its BITMAP pictures and the command text around their data.
struct TscPictureJob {
  std::vector<QImage> pictures;
  QByteArray commands;
};

inline TscPictureJob readTscPictures(const QByteArray& job) {
  TscPictureJob out;
  const QByteArray word("BITMAP ");
  qsizetype from = 0;
  for (qsizetype at = job.indexOf(word); at >= 0; at = job.indexOf(word, from)) {
    qsizetype p = at + word.size();
    std::vector<int> numbers;
    while (numbers.size() < 5) {
      const qsizetype comma = job.indexOf(',', p);
      numbers.push_back(job.mid(p, comma - p).toInt());
      p = comma + 1;
    }
    out.commands += job.mid(from, p - from);
    const int rowBytes = numbers[2];
    const int height = numbers[3];
    QImage picture(rowBytes * 8, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < rowBytes * 8; ++x) {
        const auto byte = static_cast<uchar>(job[p + y * rowBytes + x / 8]);
        // A set bit is a blank dot.
        picture.setPixel(x, y, (byte & (0x80 >> (x % 8))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
      }
    out.pictures.push_back(picture);
    from = p + static_cast<qsizetype>(rowBytes) * height;
  }
  out.commands += job.mid(from);
  return out;
}

}  // namespace zelmora_test
