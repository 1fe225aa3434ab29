#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

namespace zelmora {

// How an image fills its box: contain keeps the aspect inside the box, cover keeps it and fills
// the box (cropped), fill stretches, fitHeight keeps it at the box's height (cropped or
// letterboxed at the sides).
enum class BoxFit { contain, cover, fill, fitHeight };

// The rectangle an image of `source` size is drawn into, centred in `box`.
inline QRectF fitRect(QSizeF source, const QRectF& box, BoxFit fit) {
  if (source.isEmpty() || fit == BoxFit::fill) return box;
  if (fit == BoxFit::fitHeight) {
    const double width = source.width() * box.height() / source.height();
    return {box.center().x() - width / 2, box.top(), width, box.height()};
  }
  QSizeF size = source.scaled(
      box.size(), fit == BoxFit::contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
  return {box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
          size.height()};
}

// An asset path as the design names it ("assets/icons/ic_add.svg") in the resources.
inline QString assetPath(const QString& path) {
  if (path.startsWith(u':') || path.startsWith(u'/')) return path;
  return QStringLiteral(":/") + path;
}

}  // namespace zelmora
