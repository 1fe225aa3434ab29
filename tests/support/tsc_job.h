#pragma once

// Reads what a label printer received back into stickers: the status queries left out, one
// sticker per CLS ... PRINT, each as the texts of its TEXT commands from top to bottom, the
// padding between a row's two ends squeezed to one blank.

#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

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

}  // namespace zelmora_test
