/*
 * Parses a hex colour text by bringing it to eight AARRGGBB digits and reading them as one number.
 */
#include "app/presentation/kit/string_color.h"

namespace zelmora {

std::optional<QColor> toColor(const QString& text) {
  QString digits = text.trimmed();
  if (digits.startsWith(u'#')) digits.remove(0, 1);
  if (digits.isEmpty()) return std::nullopt;
  // Checked digit by digit because toUInt alone would also accept a sign or a "0x" prefix.
  for (const QChar c : digits) {
    const bool hex =
        (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (!hex) return std::nullopt;
  }
  // "FB7331" becomes "FFFB7331", full alpha in front.
  if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
  if (digits.size() != 8) return std::nullopt;
  bool ok = false;
  const uint argb = digits.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return QColor::fromRgba(argb);
}

}  // namespace zelmora
